// How the UI looks in the program's window at the two window sizes a
// 1280 x 800 and a 1920 x 1080 screen give: the launcher's highlighted
// entry, the settings' selected choices with their underlines and the
// switches with their outlines, probed in screenshots of the window.
#include <X11/keysym.h>

#include <algorithm>
#include <functional>

#include "windowed_fixture.h"
#include "zip_fixture.h"

namespace {
using namespace windowed_test;

struct Size {
    const char* screen;
    int screen_width, screen_height;
    uint32_t width, height;  // of the window the screen gives
};
constexpr Size kSizes[] = {{"1280x800x24", 1280, 800, 1280, 720}, {"1920x1080x24", 1920, 1080, 1600, 900}};

struct Box {
    uint32_t x0, y0, x1, y1;  // inclusive
};

// Lit: a line or text drawn in a light or saturated colour, not the
// backgrounds' dark blues.
bool lit(const uint8_t* p) { return *std::max_element(p, p + 3) >= 100; }
bool white(const uint8_t* p) { return p[0] >= 250 && p[1] >= 250 && p[2] >= 250; }
// The theme's primary blue, as a switch that is on draws it.
bool primary(const uint8_t* p) { return p[2] >= 150 && p[2] - p[0] >= 100; }
// The focus pulse's warm colour, as the focused launcher entry's text.
bool warm(const uint8_t* p) { return p[0] >= 200 && p[0] - p[2] >= 100; }
// The Elevated background over the launcher's (a light blue at 10 %).
bool elevated(const uint8_t* p) { return p[0] >= 14 && p[0] <= 28 && p[2] >= 32 && p[2] <= 46; }

// The 8-connected groups of the pixels of the region that pass, as boxes.
std::vector<Box> groups(const rhi_test::Screenshot& s, Box region, const std::function<bool(const uint8_t*)>& pass,
                        std::vector<size_t>* counts = nullptr) {
    const uint32_t w = region.x1 - region.x0 + 1, h = region.y1 - region.y0 + 1;
    std::vector<int> seen(size_t(w) * h, 0);
    std::vector<Box> out;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            if (seen[size_t(y) * w + x] || !pass(s.at(region.x0 + x, region.y0 + y))) continue;
            Box b{x, y, x, y};
            size_t count = 0;
            std::vector<std::pair<uint32_t, uint32_t>> todo{{x, y}};
            seen[size_t(y) * w + x] = 1;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                count++;
                b = {std::min(b.x0, px), std::min(b.y0, py), std::max(b.x1, px), std::max(b.y1, py)};
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = int(px) + dx, ny = int(py) + dy;
                        if (nx < 0 || ny < 0 || nx >= int(w) || ny >= int(h)) continue;
                        int& mark = seen[size_t(ny) * w + size_t(nx)];
                        if (mark || !pass(s.at(region.x0 + uint32_t(nx), region.y0 + uint32_t(ny)))) continue;
                        mark = 1;
                        todo.push_back({uint32_t(nx), uint32_t(ny)});
                    }
            }
            out.push_back({region.x0 + b.x0, region.y0 + b.y0, region.x0 + b.x1, region.y0 + b.y1});
            if (counts) counts->push_back(count);
        }
    return out;
}

// Boxes closer than the gap merged, for the letters of one word.
std::vector<Box> words(std::vector<Box> letters, uint32_t gap) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < letters.size() && !merged; i++)
            for (size_t j = i + 1; j < letters.size() && !merged; j++) {
                const Box a = letters[i], b = letters[j];
                if (a.x0 > b.x1 + gap || b.x0 > a.x1 + gap || a.y0 > b.y1 + gap || b.y0 > a.y1 + gap) continue;
                letters[i] = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                letters.erase(letters.begin() + long(j));
                merged = true;
            }
    }
    return letters;
}

std::string where(const Box& b) { return std::to_string(b.x0) + "," + std::to_string(b.y0); }

// The lit pixels along a row, and down a column, within [from, to].
uint32_t lit_along(const rhi_test::Screenshot& s, uint32_t y, uint32_t from, uint32_t to,
                   bool (*pass)(const uint8_t*) = lit) {
    uint32_t n = 0;
    for (uint32_t x = from; x <= to; x++) n += pass(s.at(x, y));
    return n;
}
uint32_t lit_down(const rhi_test::Screenshot& s, uint32_t x, uint32_t from, uint32_t to,
                  bool (*pass)(const uint8_t*) = lit) {
    uint32_t n = 0;
    for (uint32_t y = from; y <= to; y++) n += pass(s.at(x, y));
    return n;
}

// The settings page's selected choices are its white words: each has a
// row under it lit all along, within a few pixels. Empty when every one
// does and there are at least the given number.
std::string underline_fault(const rhi_test::Screenshot& s, size_t at_least) {
    const Box page{0, s.height * 15 / 100, s.width / 2, s.height * 92 / 100};
    const std::vector<Box> choices = words(groups(s, page, white), s.height / 100);
    if (choices.size() < at_least) return std::to_string(choices.size()) + " selected choices shown";
    for (const Box& c : choices) {
        const uint32_t width = c.x1 - c.x0 + 1;
        bool found = false;
        for (uint32_t y = c.y1 + 1; y <= c.y1 + s.height / 60 && !found; y++)
            found = lit_along(s, y, c.x0, c.x1) == width;
        if (!found) return "the selected choice at " + where(c) + " has no underline";
    }
    return "";
}

// A switch that is on: its outline is a blue capsule around its knob
// (64 by 36 dp, or 144 by 72 for a large one) whose straight edges are lit
// all along. Empty when there is one.
std::string outline_fault(const rhi_test::Screenshot& s) {
    const double dp = s.height / 1080.0;
    std::vector<size_t> counts;
    const std::vector<Box> blue = groups(s, {0, 0, s.width - 1, s.height - 1}, primary, &counts);
    for (size_t i = 0; i < blue.size(); i++) {
        const Box& b = blue[i];
        const double w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        // A ring: a track's shape, few of its pixels lit.
        if (h < 30 * dp || w < 1.6 * h || w > 2.2 * h || counts[i] > size_t(w * h / 3)) continue;
        const uint32_t from = b.x0 + uint32_t(h / 2), to = b.x1 - uint32_t(h / 2);
        for (uint32_t x = from; x <= to; x++)
            if (lit_down(s, x, b.y0, b.y0 + 1, primary) == 0 || lit_down(s, x, b.y1 - 1, b.y1, primary) == 0)
                return "the switch's outline at " + where(b) + " has a gap at column " + std::to_string(x);
        return "";
    }
    return "no switch outline among " + std::to_string(blue.size()) + " blue shapes";
}

// The rows of the column that are mostly Elevated, in bands.
std::vector<std::pair<uint32_t, uint32_t>> elevated_bands(const rhi_test::Screenshot& s, const Box& column) {
    std::vector<std::pair<uint32_t, uint32_t>> bands;
    for (uint32_t y = column.y0; y <= column.y1; y++) {
        if (lit_along(s, y, column.x0, column.x1, elevated) < (column.x1 - column.x0) / 3) continue;
        if (bands.empty() || y > bands.back().second + 1) bands.push_back({y, y});
        bands.back().second = y;
    }
    return bands;
}

// The mean blue of the rectangle.
double mean_blue(const rhi_test::Screenshot& s, const Box& r) {
    double sum = 0;
    for (uint32_t y = r.y0; y <= r.y1; y++)
        for (uint32_t x = r.x0; x <= r.x1; x++) sum += s.at(x, y)[2];
    return sum / double((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
}

class WindowedLook : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
        // One enabled mod, for the mods tab's switch.
        struct Zip : zrv::mods::test::PackageFolder {
            using PackageFolder::write_zip;
        };
        fs::create_directories(data() / "mods");
        Zip::write_zip(data() / "mods" / "a.zrm",
                       {{"mod.json", R"({"game_id": "synth", "id": "a_mod", "display_name": "A mod", )"
                                     R"("version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0"})"}});
        std::ofstream(data() / "mods.json") << R"({"enabled_mods": ["a_mod"]})";
    }

    // The program without a stored ROM on a screen of the size (a window of
    // any size when the size gives none), the pointer
    // where the X server puts it at its start (the screen's middle, over the
    // window), the launcher's five entries shown.
    void start_launcher(XServer& x, const Size& size) {
        x_ = &x;
        XWarpPointer(x.display(), 0, DefaultRootWindow(x.display()), 0, 0, 0, 0, size.screen_width / 2,
                     size.screen_height / 2);
        XSync(x.display(), False);
        ASSERT_NO_FATAL_FAILURE(start_with_pad({}, x));
        title_ = std::string(kTitle) + " - No ROM is stored in " + data().string() +
                 ": choose Load ROM, or start with --rom <file>.";
        ASSERT_NE(x.wait_for(title_, 60s), 0u) << read_text(dir_ / "stderr.txt");
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", [&](const rhi_test::Screenshot& s) -> std::string {
            if (size.width != 0 && (s.width != size.width || s.height != size.height))
                return "the window is " + std::to_string(s.width) + "x" + std::to_string(s.height);
            return words(groups(s, entries(s), lit), s.height / 50).size() == 5 ? "" : "no launcher entries";
        }));
    }
    void stop(Window w) {
        x_->request_close(w);
        EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
        close(pad_);
        pad_ = -1;
        pad_reports_ = 0;
    }
    // The faults of texts and icons that the pad reports of the settings
    // modal, once its report is of a window of the size showing the tab,
    // with texts.
    void page_faults(const std::string& size, int tab, std::string& faults) {
        const std::string wanted = "[texts] " + size + " tab " + std::to_string(tab) + ": ";
        std::string report;
        for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(200ms)) {
            const size_t from = read_text(dir_ / "stdout.txt").size();
            ASSERT_NO_FATAL_FAILURE(pad("texts"));
            const std::string out = read_text(dir_ / "stdout.txt").substr(from);
            report = out.substr(0, out.find("[pad] texts"));
            const size_t at = report.find(wanted);
            if (at == std::string::npos || report.compare(at + wanted.size(), 2, "0 ") == 0) continue;
            faults.clear();
            for (size_t line = 0; line < at; line = report.find('\n', line) + 1)
                faults += report.substr(line, report.find('\n', line) - line + 1);
            return;
        }
        FAIL() << "no texts of tab " << tab << " at " << size << ": " << report;
    }
    // The launcher's column of entries.
    static Box entries(const rhi_test::Screenshot& s) {
        return {s.width / 5, s.height * 35 / 100, s.width * 4 / 5, s.height * 80 / 100};
    }
};

// From a fresh start, Down moves the launcher's highlight from "Load ROM"
// to "Controls": one entry shows the Elevated background, the one with the
// focused entry's warm text; then the settings' General, Graphics and Mods
// tabs show every selected choice underlined and the mod's switch with
// its whole outline.
TEST_F(WindowedLook, OneHighlightedEntryUnderlinedChoicesAndOutlinedSwitches) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.screen);
        const std::string at = std::to_string(size.width);
        XServer x(dir_, size.screen);
        ASSERT_NE(x.display(), nullptr) << "no X server could be started";
        ASSERT_NO_FATAL_FAILURE(start_launcher(x, size));
        const Window w = x.find(title_);
        x.key(w, XK_Down);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("down " + at, [](const rhi_test::Screenshot& s) -> std::string {
            const Box column = entries(s);
            const auto bands = elevated_bands(s, column);
            if (bands.size() != 1) return std::to_string(bands.size()) + " entries highlighted";
            const std::vector<Box> text = words(groups(s, column, warm), s.height / 50);
            if (text.size() != 1) return std::to_string(text.size()) + " focused entries";
            if (text[0].y0 < bands[0].first || text[0].y1 > bands[0].second)
                return "the highlighted entry is not the focused one";
            // "Controls", the second entry: one entry's text above it.
            const std::vector<Box> above =
                words(groups(s, {column.x0, column.y0, column.x1, bands[0].first - 1}, lit), s.height / 50);
            return above.size() == 1 ? "" : std::to_string(above.size()) + " entries above the focused one";
        }));

        // Down and Return on "Settings": the General tab.
        x.key(w, XK_Down);
        x.key(w, XK_Return);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("general " + at, [](const rhi_test::Screenshot& s) {
            return underline_fault(s, 2);
        }));
        // The pad's right shoulder steps through the tabs: Graphics, then
        // Controls, Sound and Mods.
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
        ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("graphics " + at, [](const rhi_test::Screenshot& s) {
            return underline_fault(s, 4);
        }));
        for (int i = 0; i < 3; i++) ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("mods " + at, outline_fault));
        stop(w);
    }
}

// The pointer on an entry's title or on a button's text hovers it as it
// does beside the text: each of the launcher's entries shows the one
// Elevated band, and the mod menu's "Install Mods" its hovered background.
// Going back and forth between the text and beside it, every shot shows
// the hovered look.
TEST_F(WindowedLook, AnEntryOrAButtonStaysHoveredOverItsText) {
    const Size& size = kSizes[0];
    XServer x(dir_, size.screen);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_launcher(x, size));
    const Window w = x.find(title_);
    std::vector<Box> titles = words(groups(shot, entries(shot), lit), shot.height / 50);
    ASSERT_EQ(titles.size(), 5u);
    std::sort(titles.begin(), titles.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0; });
    using Probe = std::function<std::string(const rhi_test::Screenshot&)>;
    // Shots one after another, each of which must pass.
    auto every_shot = [&](const std::string& what, const Probe& probe) {
        std::string error;
        for (int i = 0; i < 4; i++) {
            ASSERT_TRUE(x.screenshot(title_, shot, error)) << error;
            const std::string fault = probe(shot);
            if (!fault.empty()) keep(shot, what);
            ASSERT_EQ(fault, "") << what;
        }
    };
    // Back and forth between the two points, with shots after each move.
    auto back_and_forth = [&](const std::string& what, int x0, int x1, int y, const Probe& probe) {
        for (int round = 0; round < 3; round++) {
            x.pointer(w, x0, y);
            ASSERT_NO_FATAL_FAILURE(every_shot(what + " beside the text", probe));
            x.pointer(w, x1, y);
            ASSERT_NO_FATAL_FAILURE(every_shot(what + " on the text", probe));
        }
    };

    for (size_t i = 0; i < titles.size(); i++) {
        const Box t = titles[i];
        const std::string entry = "entry " + std::to_string(i);
        auto hovered = [&](const rhi_test::Screenshot& s) -> std::string {
            const auto bands = elevated_bands(s, entries(s));
            if (bands.size() != 1) return std::to_string(bands.size()) + " entries highlighted";
            return t.y0 >= bands[0].first && t.y1 <= bands[0].second ? "" : "another entry is highlighted";
        };
        const int middle = int(t.x0 + t.x1) / 2, y = int(t.y0 + t.y1) / 2;
        x.pointer(w, middle, y);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(entry + " title", hovered));
        // Beside the title: the entry's own box, as its band shows it above
        // the title.
        uint32_t left = t.x0;
        while (left > 0 && elevated(shot.at(left - 1, t.y0 - 3))) left--;
        ASSERT_LT(left + 20, t.x0) << entry << " has no band beside its title";
        ASSERT_NO_FATAL_FAILURE(back_and_forth(entry, int(left) + 10, middle, y, hovered));
    }

    // "Mods" opens the mod menu; "Install Mods" is the Primary button at the
    // left of its footer, its border a wide blue ring (the mod's switch
    // above it is a short one).
    const Box mods = titles[3];
    x.pointer(w, int(mods.x0 + mods.x1) / 2, int(mods.y0 + mods.y1) / 2);
    x.button(1, true);
    x.button(1, false);
    x.pointer(w, 2, 2);
    Box button{};
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("mod menu", [&](const rhi_test::Screenshot& s) -> std::string {
        const Box footer{0, s.height * 3 / 4, s.width / 2, s.height - 1};
        for (const Box& b : groups(s, footer, primary)) {
            const uint32_t width = b.x1 - b.x0 + 1, height = b.y1 - b.y0 + 1;
            if (height < s.height / 30 || width < 3 * height) continue;
            button = b;
            return "";
        }
        return "no Install Mods button";
    }));
    const int y = int(button.y0 + button.y1) / 2;
    // A strip of the button's padding, left of its text.
    const Box strip{button.x0 + 4, uint32_t(y - 4), button.x0 + 10, uint32_t(y + 4)};
    const double rest = mean_blue(shot, strip);
    x.pointer(w, int(button.x0) + 8, y);
    double hover = 0;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("install hovered", [&](const rhi_test::Screenshot& s) -> std::string {
        hover = mean_blue(s, strip);
        return hover > rest + 15 ? "" : "the button is not hovered: blue " + std::to_string(hover);
    }));
    ASSERT_NO_FATAL_FAILURE(back_and_forth("install", int(button.x0) + 8, int(button.x0 + button.x1) / 2, y,
                                           [&](const rhi_test::Screenshot& s) -> std::string {
                                               const double blue = mean_blue(s, strip);
                                               return std::abs(blue - hover) <= 3
                                                          ? ""
                                                          : "the button's blue is " + std::to_string(blue) +
                                                                ", hovered " + std::to_string(hover) + ", at rest " +
                                                                std::to_string(rest);
                                           }));
    stop(w);
}

// A small window under a window manager: it can't be made smaller than its
// least size, 640 x 480, and there, as in a window as narrow and taller,
// no text or icon of any settings tab lies over another, past the modal's
// border, cut at the side or out of its button: the header's tabs and
// icons, the page and its footers (the pad reads them back from the
// layout).
TEST_F(WindowedLook, EveryPartOfTheSettingsIsWholeAtTheLeastSize) {
    // The window manager's frame leaves the window a size of its own.
    const Size size{kSizes[0].screen, kSizes[0].screen_width, kSizes[0].screen_height, 0, 0};
    XServer x(dir_, size.screen);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    std::string error;
    ASSERT_TRUE(x.start_window_manager(error)) << error;
    ASSERT_NO_FATAL_FAILURE(start_launcher(x, size));
    const Window w = x.find(title_);
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    // Down, Down and Return on "Settings": the General tab.
    for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(w, k);
    // Asked for, and what the window manager leaves of it.
    struct Ask {
        unsigned width, height;
        const char* given;
    };
    constexpr Ask asks[] = {{240, 300, "640x480"}, {400, 700, "640x700"}};
    bool forwards = true;
    for (const Ask& ask : asks) {
        const std::string at = ask.given;
        XResizeWindow(x.display(), w, ask.width, ask.height);
        XSync(x.display(), False);
        // The pad's shoulders step through the five tabs, there and back.
        for (int step = 0; step < 5; step++) {
            const int tab = forwards ? step : 4 - step;
            std::string faults;
            ASSERT_NO_FATAL_FAILURE(page_faults(at, tab, faults));
            EXPECT_EQ(faults, "") << "tab " << tab << " at " << at;
            if (!faults.empty() && x.screenshot(title_, shot, error))
                keep(shot, "tab " + std::to_string(tab) + " " + at);
            if (step < 4) {
                ASSERT_NO_FATAL_FAILURE(pad(forwards ? "tap rightshoulder" : "tap leftshoulder"));
            }
        }
        forwards = !forwards;
    }
    stop(w);
}

}  // namespace
