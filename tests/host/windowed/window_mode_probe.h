#pragma once
// The Graphics tab's "Window Mode" row in a screenshot of the program's
// window: which choice is selected (white, underlined).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "windowed_fixture.h"
#include "x_server.h"

namespace windowed_test {

// A selected choice's underline: a run of white or light grey pixels in
// the page's left half, longer than any bar of a letter and shorter than
// the modal's rules.
struct Underline {
    uint32_t y, x0, x1;
};
inline std::vector<Underline> underlines(const rhi_test::Screenshot& s) {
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
inline int text_light(const rhi_test::Screenshot& s, uint32_t y, uint32_t x0, uint32_t x1) {
    int light = 0;
    for (uint32_t row = y - std::min(y, s.height / 30); row + s.height / 200 < y; row++)
        for (uint32_t x = x0; x <= x1; x++) light = std::max(light, int(*std::max_element(s.at(x, row), s.at(x, row) + 3)));
    return light;
}

inline std::string describe(const std::vector<Underline>& lines) {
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
inline std::string window_mode_fault(const rhi_test::Screenshot& s, int choice) {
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

// The pad program with the settings' Graphics tab opened from the
// launcher.
class GraphicsTabProgram : public ShotProgram {
protected:
    // Settings from the launcher's keys once it shows, then the next tab
    // (Graphics) from the pad's right shoulder, once it shows the window's
    // mode, Windowed.
    void open_graphics(XServer& x) {
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
        for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(x.find(title_), k);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("general", [](const rhi_test::Screenshot& s) {
            return underlines(s).empty() ? std::string("no settings page") : "";
        }));
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
        ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
        ASSERT_NO_FATAL_FAILURE(
            wait_for_shot("graphics", [](const rhi_test::Screenshot& s) { return window_mode_fault(s, 0); }));
    }
};

}  // namespace windowed_test
