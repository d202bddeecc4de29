// Keys pressed in the program's window while a modal dialog holds the UI
// thread, end to end: the real file chooser from the launcher's "Load ROM"
// under Xvfb, drawn on lavapipe, keys through the X server's test
// extension. None of them is acted on once the chooser closes.
#include <X11/keysym.h>

#include "window_mode_probe.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

constexpr const char* kChooser = "Open";

class DialogInput : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }

    // Whether the window has left the display within the time (a chooser
    // opened again is another window).
    bool gone(Window w, std::chrono::seconds within) {
        auto shown = [&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(x_->display(), w, &a) != 0 && a.map_state == IsViewable;
        };
        for (auto deadline = std::chrono::steady_clock::now() + within;
             shown() && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        return !shown();
    }

    // Return on "Load ROM" (the launcher's focused entry), the key pressed
    // in the window while the chooser is open, Escape in the chooser; no
    // chooser comes back.
    void keys_during_the_chooser(Window w, KeySym key, int presses) {
        x_->key(w, XK_Return);
        const Window chooser = x_->wait_for(kChooser);
        ASSERT_NE(chooser, 0u) << read_text(dir_ / "stderr.txt");
        for (int i = 0; i < presses; i++) {
            x_->key(w, key);
            std::this_thread::sleep_for(20ms);
        }
        std::this_thread::sleep_for(1s);
        x_->key(chooser, XK_Escape);
        ASSERT_TRUE(gone(chooser, 300s)) << "Escape did not close the chooser";
        // What a replayed key did would show within this time.
        for (auto until = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < until;) {
            ASSERT_EQ(x_->find(kChooser), 0u) << "the chooser came back";
            std::this_thread::sleep_for(100ms);
        }
    }
};

// F11 (which switches the window mode) and Return (which opens the chooser
// again) pressed while the chooser is open are not acted on after it: the
// Graphics tab still shows the window windowed, and no chooser comes back.
// A Return afterwards opens the chooser as before.
TEST_F(DialogInput, KeysPressedWhileTheChooserIsOpenAreNotActedOnAfterIt) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    const Window w = x.find(title_);

    // Three F11 acted on would leave the window mode at Fullscreen.
    ASSERT_NO_FATAL_FAILURE(keys_during_the_chooser(w, XK_F11, 3));
    // The settings from the launcher's keys, the next tab (Graphics) from
    // the pad's right shoulder.
    for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(w, k);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("general", [](const rhi_test::Screenshot& s) {
        return underlines(s).empty() ? std::string("no settings page") : "";
    }));
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    ASSERT_NO_FATAL_FAILURE(
        wait_for_shot("still windowed", [](const rhi_test::Screenshot& s) { return window_mode_fault(s, 0); }));
    x.key(w, XK_Escape);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher again", launcher_entries_fault));

    ASSERT_NO_FATAL_FAILURE(keys_during_the_chooser(w, XK_Return, 10));

    // A key after the chooser is handled.
    x.key(w, XK_Return);
    const Window chooser = x.wait_for(kChooser);
    ASSERT_NE(chooser, 0u) << "Return after the chooser did nothing";
    x.key(chooser, XK_Escape);
    ASSERT_TRUE(gone(chooser, 300s));
    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace
