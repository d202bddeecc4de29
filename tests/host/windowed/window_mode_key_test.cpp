// F11 with the settings' Graphics tab open: the window changes its mode and
// the open tab's "Window Mode" row shows the new choice selected (white,
// underlined) at once; probed in screenshots of the program's window under
// Xvfb, drawn on lavapipe.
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

}  // namespace
