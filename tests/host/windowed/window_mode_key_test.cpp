// F11 with the settings' Graphics tab open: the window changes its mode and
// the open tab's "Window Mode" row shows the new choice selected (white,
// underlined) at once; probed in screenshots of the program's window under
// Xvfb, drawn on lavapipe.
#include <X11/keysym.h>

#include <algorithm>

#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

// A selected choice's underline: a run of white or light grey pixels in
// the page's left half, longer than any bar of a letter and shorter than
// the modal's rules.
struct Underline {
    uint32_t y, x0, x1;
};
std::vector<Underline> underlines(const rhi_test::Screenshot& s) {
    std::vector<Underline> found;
    for (uint32_t y = s.height / 7; y < s.height * 6 / 7; y++) {
        uint32_t run = 0;
        for (uint32_t x = 0; x <= s.width / 2; x++) {
            const uint8_t* p = s.at(x, y);
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            if (x < s.width / 2 && low > 60 && high - low < 40) {
                run++;
                continue;
            }
            if (run >= s.width / 64 && run < s.width / 4) {
                const Underline line{y, x - run, x - 1};
                // A line two pixels thick is one underline.
                const bool same = !found.empty() && found.back().y + 1 >= y && found.back().x0 < line.x1 &&
                                  line.x0 < found.back().x1;
                if (!same) found.push_back(line);
            }
            run = 0;
        }
    }
    return found;
}

// The brightest channel of the choice's text, just above its underline.
int text_light(const rhi_test::Screenshot& s, uint32_t y, uint32_t x0, uint32_t x1) {
    int light = 0;
    for (uint32_t row = y - std::min(y, s.height / 30); row + s.height / 200 < y; row++)
        for (uint32_t x = x0; x <= x1; x++) light = std::max(light, int(*std::max_element(s.at(x, row), s.at(x, row) + 3)));
    return light;
}

std::string describe(const std::vector<Underline>& lines) {
    std::string text;
    for (const Underline& l : lines)
        text += " (y " + std::to_string(l.y) + ", x " + std::to_string(l.x0) + "-" + std::to_string(l.x1) + ")";
    return text;
}

// The Graphics tab's radio rows, top to bottom: Resolution, Downsampling
// Quality, Aspect Ratio, Window Mode, Framerate, MS Anti-Aliasing and HUD
// Placement, each with its selected choice underlined.
constexpr size_t kRadioRows = 7, kWindowModeRow = 3;

// What is wrong with the Window Mode row for the selected choice (0
// Windowed, the row's first, or 1 Fullscreen); empty when it shows it:
// the underline under that choice, its text white and the other's not.
std::string window_mode_fault(const rhi_test::Screenshot& s, int choice) {
    const std::vector<Underline> lines = underlines(s);
    if (lines.size() != kRadioRows) return std::to_string(lines.size()) + " underlines:" + describe(lines);
    uint32_t left = s.width;
    for (const Underline& l : lines) left = std::min(left, l.x0);
    const Underline& mode = lines[kWindowModeRow];
    const bool first = mode.x0 <= left + 2;
    if (first != (choice == 0))
        return std::string("the underline is under ") + (first ? "Windowed" : "Fullscreen") + ":" + describe(lines);
    if (text_light(s, mode.y, mode.x0, mode.x1) < 230) return "the underlined choice's text is not white";
    // The other choice: right of the first one, or from the row's left.
    const uint32_t gap = s.width / 100;
    const int other = first ? text_light(s, mode.y, mode.x1 + gap, mode.x1 + (mode.x1 - mode.x0))
                            : text_light(s, mode.y, left, mode.x0 - gap);
    if (other >= 230) return "the choice that is not underlined has white text too";
    return "";
}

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
    x_ = &x;
    // The pointer away from where the window opens: it hovers nothing.
    XWarpPointer(x.display(), 0, DefaultRootWindow(x.display()), 0, 0, 0, 0, 2, 2);
    XSync(x.display(), False);
    ASSERT_NO_FATAL_FAILURE(start_with_pad({}, x));
    title_ = std::string(kTitle) + " - No ROM is stored in " + data().string() +
             ": choose Load ROM, or start with --rom <file>.";
    ASSERT_NE(x.wait_for(title_, 60s), 0u) << read_text(dir_ / "stderr.txt");
    // The launcher's entries: light text in a column in the lower middle.
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", [](const rhi_test::Screenshot& s) {
        size_t text = 0;
        for (uint32_t y = s.height * 45 / 100; y < s.height * 80 / 100; y++)
            for (uint32_t x = s.width * 35 / 100; x < s.width * 65 / 100; x++) text += s.at(x, y)[0] > 150;
        return text > 500 ? "" : std::string("no launcher entries");
    }));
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
