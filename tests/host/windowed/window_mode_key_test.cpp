// F11 with the settings' Graphics tab open: the window changes its mode and
// the open tab's "Window Mode" row shows the new choice selected (white,
// underlined) at once; probed in screenshots of the program's window under
// Xvfb, drawn on lavapipe. Under a window manager every toggle, F11 or
// Alt+Enter, changes the window at once whatever the pointer does.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "window_mode_probe.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

class WindowModeKey : public GraphicsTabProgram {
protected:
    void SetUp() override {
        GraphicsTabProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }

    // The launcher under openbox, then the settings' Graphics tab showing
    // the window's mode, Windowed.
    void open_graphics_under_window_manager(XServer& x) {
        std::string error;
        ASSERT_TRUE(x.start_window_manager(error)) << error;
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
        ASSERT_NO_FATAL_FAILURE(open_graphics(x));
    }

    // The window manager's close request, and the program's end.
    void close_program(XServer& x) {
        x.request_close(x.find(title_));
        EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
    }
};

// The launcher, Settings from its keys, the next tab (Graphics) from the
// pad's right shoulder; then F11 twice with the tab open.
TEST_F(WindowModeKey, TheOpenGraphicsTabShowsTheModeF11Chose) {
    XServer x(dir_, "1920x1080x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(open_graphics(x));

    for (int choice : {1, 0}) {
        x.key(x.find(title_), XK_F11);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(choice == 1 ? "fullscreen" : "windowed again",
                                              [&](const rhi_test::Screenshot& s) { return window_mode_fault(s, choice); },
                                              20s));
    }
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Alt+Enter to the window with the keyboard focus.
void alt_enter(XServer& x) {
    const KeyCode alt_key = XKeysymToKeycode(x.display(), XK_Alt_L), enter = XKeysymToKeycode(x.display(), XK_Return);
    XTestFakeKeyEvent(x.display(), alt_key, True, CurrentTime);
    XTestFakeKeyEvent(x.display(), enter, True, CurrentTime);
    XTestFakeKeyEvent(x.display(), enter, False, CurrentTime);
    XTestFakeKeyEvent(x.display(), alt_key, False, CurrentTime);
    XSync(x.display(), False);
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
            alt_enter(x);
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

// A state of the window manager's own, asked for as a pager, its title
// bar or a key of its own asks: a _NET_WM_STATE client message to the root
// window adding or removing the states.
void window_manager_state(XServer& x, Window w, bool on, const char* state, const char* other = nullptr) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x.display(), "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = long(XInternAtom(x.display(), state, False));
    e.xclient.data.l[2] = other != nullptr ? long(XInternAtom(x.display(), other, False)) : 0;
    e.xclient.data.l[3] = 2;
    XSendEvent(x.display(), DefaultRootWindow(x.display()), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XSync(x.display(), False);
}
void window_manager_full_screen(XServer& x, Window w, bool on) {
    window_manager_state(x, w, on, "_NET_WM_STATE_FULLSCREEN");
}

// The window's _NET_WM_STATE as the window manager set it, and its size:
// "maximised WxH", "full screen WxH" or "restored WxH".
std::string window_state(XServer& x, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool full = false, tall = false, wide = false;
    if (XGetWindowProperty(x.display(), w, XInternAtom(x.display(), "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success && data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; i++) {
            full = full || atoms[i] == XInternAtom(x.display(), "_NET_WM_STATE_FULLSCREEN", False);
            tall = tall || atoms[i] == XInternAtom(x.display(), "_NET_WM_STATE_MAXIMIZED_VERT", False);
            wide = wide || atoms[i] == XInternAtom(x.display(), "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        }
        XFree(data);
    }
    XWindowAttributes a{};
    XGetWindowAttributes(x.display(), w, &a);
    return std::string(full ? "full screen " : tall && wide ? "maximised " : "restored ") + std::to_string(a.width) +
           "x" + std::to_string(a.height);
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

// Under openbox, a maximised window put in the window manager's full
// screen and taken out of it by F11, Alt+Enter, the window manager itself
// or the Graphics tab's Windowed (applied): maximised again each time, the
// tab showing Windowed.
TEST_F(WindowModeKey, AMaximisedWindowLeavesTheWindowManagersFullScreenMaximised) {
    XServer x(dir_, "1920x1080x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(open_graphics_under_window_manager(x));
    const Window w = x.find(title_);
    window_manager_state(x, w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    std::string maximised;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("maximised", [&](const rhi_test::Screenshot& s) {
        maximised = window_state(x, w);
        if (maximised.rfind("maximised ", 0) != 0) return "the window is " + maximised;
        return window_mode_fault(s, 0);
    }));
    // The tab's rows are probed unless the choice is -1.
    const auto in_state = [&](const std::string& want, int choice) {
        return [&x, w, want, choice](const rhi_test::Screenshot& s) {
            const std::string seen = window_state(x, w);
            if (seen.rfind(want, 0) != 0) return "the window is " + seen;
            return choice < 0 ? "" : window_mode_fault(s, choice);
        };
    };
    const struct {
        const char* way;
        std::function<void()> leave;
        int shown;  // the tab's Window Mode after it: Windowed, or focused
    } ways[] = {
        {"F11", [&] { x.key(w, XK_F11); }, 0},
        {"Alt+Enter", [&] { alt_enter(x); }, 0},
        {"the window manager", [&] { window_manager_full_screen(x, w, false); }, 0},
        // Window Mode is the third row the keys reach; Windowed is left of
        // Fullscreen, and the tab's own key applies it. The focused choice
        // is drawn in the focus colour, which the probe does not read.
        {"the Graphics tab", [&] { keys(w, {XK_Down, XK_Down, XK_Down, XK_Left, XK_Return, XK_f}); }, -1},
    };
    for (const auto& way : ways) {
        window_manager_full_screen(x, w, true);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string("full screen before ") + way.way, in_state("full screen 1920x1080", 1)));
        x.focus(w);
        way.leave();
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string("left by ") + way.way, in_state(maximised, way.shown)));
        // Still so once the program has shown it.
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string("still after ") + way.way, in_state(maximised, way.shown)));
    }
    close_program(x);
}

// Under openbox, the window manager's full screen and F11 20 ms after it,
// ten times: whichever the program takes first, the window and the
// Graphics tab show one mode, and one more F11 then changes it.
TEST_F(WindowModeKey, F11RightAfterTheWindowManagersChangeLeavesWindowAndTabAgreed) {
    XServer x(dir_, "1920x1080x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(open_graphics_under_window_manager(x));
    const Window w = x.find(title_);
    const auto agreed = [&](const rhi_test::Screenshot& s) { return window_mode_fault(s, covers_screen(x, w) ? 1 : 0); };
    for (int round = 0; round < 10; round++) {
        const bool full = covers_screen(x, w);
        window_manager_full_screen(x, w, !full);
        std::this_thread::sleep_for(20ms);
        x.key(w, XK_F11);
        const std::string what = "round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(what, agreed));
        // The window manager and the program have had their say by the
        // time the tab is drawn again.
        std::this_thread::sleep_for(500ms);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(what + " again", agreed));
    }
    const bool full = covers_screen(x, w);
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("one more F11", [&](const rhi_test::Screenshot& s) {
        if (covers_screen(x, w) == full) return std::string("the window kept its mode");
        return window_mode_fault(s, full ? 0 : 1);
    }));
    close_program(x);
}

}  // namespace
