// F11 with the settings' Graphics tab open: the window changes its mode and
// the open tab's "Window Mode" row shows the new choice selected (white,
// underlined) at once; probed in screenshots of the program's window under
// Xvfb, drawn on lavapipe. Under a window manager every toggle, F11 or
// Alt+Enter, changes the window at once whatever the pointer does.
#include <X11/keysym.h>

#include "window_mode_probe.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

class WindowModeKey : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }

    // The launcher under openbox, then the settings' Graphics tab showing
    // the window's mode, Windowed.
    void open_graphics_under_window_manager(XServer& x) {
        std::string error;
        ASSERT_TRUE(x.start_window_manager(error)) << error;
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
        for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(x.find(title_), k);
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
        ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
        ASSERT_NO_FATAL_FAILURE(
            wait_for_shot("graphics", [](const rhi_test::Screenshot& s) { return window_mode_fault(s, 0); }));
    }
};

// The launcher, Settings from its keys, the next tab (Graphics) from the
// pad's right shoulder; then F11 twice with the tab open.
TEST_F(WindowModeKey, TheOpenGraphicsTabShowsTheModeF11Chose) {
    XServer x(dir_, "1920x1080x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    const Window w = x.find(title_);
    for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(w, k);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("general", [](const rhi_test::Screenshot& s) {
        return underlines(s).empty() ? std::string("no settings page") : "";
    }));
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("graphics", [](const rhi_test::Screenshot& s) { return window_mode_fault(s, 0); }));

    for (int choice : {1, 0}) {
        x.key(x.find(title_), XK_F11);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(choice == 1 ? "fullscreen" : "windowed again",
                                              [&](const rhi_test::Screenshot& s) { return window_mode_fault(s, choice); },
                                              20s));
    }
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Whether the window covers the 1920 x 1080 screen, as full screen does.
bool covers_screen(XServer& x, Window w) {
    XWindowAttributes a{};
    int left = 0, top = 0;
    Window child = 0;
    if (XGetWindowAttributes(x.display(), w, &a) == 0) return false;
    XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &left, &top, &child);
    return left == 0 && top == 0 && a.width == 1920 && a.height == 1080;
}

// Under openbox, with the pointer having crossed the window before: F11,
// F11 again in full screen (where no pointer event can come), Alt+Enter and
// F11 each switch the window within three seconds, with no pointer event
// after the key, and the Graphics tab then shows the window's mode.
TEST_F(WindowModeKey, EveryToggleChangesTheWindowUnderAWindowManager) {
    XServer x(dir_, "1920x1080x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(open_graphics_under_window_manager(x));
    const Window w = x.find(title_);
    // The pointer into the window and out again.
    x.pointer(w, 300, 300);
    std::this_thread::sleep_for(300ms);
    XWarpPointer(x.display(), 0, DefaultRootWindow(x.display()), 0, 0, 0, 0, 2, 2);
    XSync(x.display(), False);
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(covers_screen(x, w));

    for (const bool alt : {false, false, true, false}) {
        const bool full = !covers_screen(x, w);
        if (alt) {
            const KeyCode alt_key = XKeysymToKeycode(x.display(), XK_Alt_L), enter = XKeysymToKeycode(x.display(), XK_Return);
            XTestFakeKeyEvent(x.display(), alt_key, True, CurrentTime);
            XTestFakeKeyEvent(x.display(), enter, True, CurrentTime);
            XTestFakeKeyEvent(x.display(), enter, False, CurrentTime);
            XTestFakeKeyEvent(x.display(), alt_key, False, CurrentTime);
            XSync(x.display(), False);
        } else {
            const KeyCode f11 = XKeysymToKeycode(x.display(), XK_F11);
            XTestFakeKeyEvent(x.display(), f11, True, CurrentTime);
            XTestFakeKeyEvent(x.display(), f11, False, CurrentTime);
            XSync(x.display(), False);
        }
        const std::string what = std::string(alt ? "Alt+Enter" : "F11") + (full ? " to full screen" : " to windowed");
        bool changed = false;
        for (auto deadline = std::chrono::steady_clock::now() + 3s; !changed && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(20ms))
            changed = covers_screen(x, w) == full;
        ASSERT_TRUE(changed) << what << ": the window did not change";
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(what, [&](const rhi_test::Screenshot& s) {
            return window_mode_fault(s, full ? 1 : 0);
        }));
    }
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The window manager's own full screen, asked for as a pager or a key of
// its own asks: a _NET_WM_STATE client message to the root window.
void window_manager_full_screen(XServer& x, Window w, bool on) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x.display(), "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = long(XInternAtom(x.display(), "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 2;
    XSendEvent(x.display(), DefaultRootWindow(x.display()), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XSync(x.display(), False);
}

// Under openbox, the window manager's full screen and its return to a
// window each show on the Graphics tab, and one F11 then leaves the full
// screen the window manager chose.
TEST_F(WindowModeKey, TheGraphicsTabAndF11FollowTheWindowManagersMode) {
    XServer x(dir_, "1920x1080x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(open_graphics_under_window_manager(x));
    const Window w = x.find(title_);
    const auto in_mode = [&](bool full) {
        return [&x, w, full](const rhi_test::Screenshot& s) {
            if (covers_screen(x, w) != full) return std::string("the window is not in its mode yet");
            return window_mode_fault(s, full ? 1 : 0);
        };
    };
    for (const bool full : {true, false, true}) {
        window_manager_full_screen(x, w, full);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(full ? "window manager's full screen" : "window manager's window",
                                              in_mode(full)));
    }
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("F11 to windowed", in_mode(false)));
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("F11 to full screen", in_mode(true)));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace
