// Scrolling in the program's window, end to end: the controls page of the
// settings modal at 1280 x 720 under Xvfb, drawn on lavapipe, driven by the
// wheel, clicks and keys through the X server's test extension and probed
// in screenshots: the list stays in its box and its last row and the page's
// footer are reached.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

constexpr uint32_t kWidth = 1280, kHeight = 720;

// The pointer through the test extension, in the window's coordinates.
void pointer_to(XServer& x, Window w, int px, int py) {
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), px, py, &rx, &ry, &child);
    XTestFakeMotionEvent(x.display(), DefaultScreen(x.display()), rx, ry, CurrentTime);
    XSync(x.display(), False);
}
void button(XServer& x, unsigned number, bool down) {
    XTestFakeButtonEvent(x.display(), number, down ? True : False, CurrentTime);
    XSync(x.display(), False);
}
void click(XServer& x, Window w, int px, int py) {
    x.focus(w);
    pointer_to(x, w, px, py);
    std::this_thread::sleep_for(100ms);
    button(x, 1, true);
    std::this_thread::sleep_for(50ms);
    button(x, 1, false);
}
// One notch of the wheel: X's buttons 4 (up) and 5 (down).
void wheel(XServer& x, bool down) {
    button(x, down ? 5 : 4, true);
    button(x, down ? 5 : 4, false);
}

bool same(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int i = 0; i < 3; i++)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

// How many pixels of the rectangle differ between the shots.
size_t differing(const rhi_test::Screenshot& a, const rhi_test::Screenshot& b, uint32_t x0, uint32_t y0, uint32_t x1,
                 uint32_t y1, int tolerance = 2) {
    if (a.width != b.width || a.height != b.height) return size_t(-1);
    size_t n = 0;
    for (uint32_t y = y0; y < y1; y++)
        for (uint32_t x = x0; x < x1; x++) n += !same(a.at(x, y), b.at(x, y), tolerance);
    return n;
}

constexpr uint8_t kBackground[3] = {2, 7, 18};  // the theme's first background

std::string launcher_fault(const rhi_test::Screenshot& s) {
    if (s.width != kWidth || s.height != kHeight)
        return "the window is " + std::to_string(s.width) + "x" + std::to_string(s.height);
    size_t background = 0;
    for (uint32_t y = 0; y < s.height; y++)
        for (uint32_t x = 0; x < s.width; x++) background += same(s.at(x, y), kBackground, 4);
    return background > size_t(s.width) * s.height / 2 ? "" : "the window does not show the launcher's background";
}

// Rows of the rectangle (fractions of the window) that hold text: pixels
// off the launcher's background, in runs of rows.
struct Band {
    int y0, y1;
};
std::vector<Band> text_bands(const rhi_test::Screenshot& s, double fx0, double fy0, double fx1, double fy1) {
    std::vector<Band> bands;
    bool in = false;
    for (uint32_t y = uint32_t(fy0 * s.height); y < uint32_t(fy1 * s.height); y++) {
        size_t text = 0;
        for (uint32_t x = uint32_t(fx0 * s.width); x < uint32_t(fx1 * s.width); x++)
            text += !same(s.at(x, y), kBackground, 60);
        if (text > 2 && !in) bands.push_back({int(y), int(y)});
        if (text > 2) bands.back().y1 = int(y);
        in = text > 2;
    }
    return bands;
}

// The list's scroll bar: the column where only its track and its bar show
// (the base sheet's PrimaryL at 0.05 and 0.1 over the page), its ends and
// the bar's.
struct ScrollBar {
    bool found = false;
    int x = 0, top = 0, bottom = 0, thumb_top = 0, thumb_bottom = 0;
};
constexpr uint8_t kTrack[3] = {13, 18, 29}, kThumb[3] = {29, 35, 51};

ScrollBar find_bar(const rhi_test::Screenshot& s) {
    ScrollBar best;
    size_t best_thumb = 0;
    for (uint32_t x = 0; x < s.width / 2; x++) {
        ScrollBar b;
        size_t count = 0, thumb = 0;
        for (uint32_t y = 0; y < s.height; y++) {
            const bool is_track = same(s.at(x, y), kTrack, 3), is_thumb = same(s.at(x, y), kThumb, 3);
            if (!is_track && !is_thumb) continue;
            if (count++ == 0) b.top = int(y);
            b.bottom = int(y);
            if (is_thumb) {
                if (thumb++ == 0) b.thumb_top = int(y);
                b.thumb_bottom = int(y);
            }
        }
        // The bar's middle column, clear of its rounded ends.
        if (thumb >= 20 && count > 200 && thumb > best_thumb) {
            best = b;
            best.found = true;
            best.x = int(x);
            best_thumb = thumb;
        }
    }
    return best;
}

// The page around the bar: where the modal ends below it, the footer's row
// and its toggle.
struct Page {
    ScrollBar bar;
    int modal_bottom = 0, footer_y = 0, toggle_x = 0;
};
Page find_page(const rhi_test::Screenshot& s) {
    Page p;
    p.bar = find_bar(s);
    if (!p.bar.found) return p;
    // The overlay's colour, above the modal, shows again below it.
    const uint32_t column = s.width * 9 / 10;  // inside the modal, right of the list
    const uint8_t* overlay = s.at(column, 5);
    int y = int(s.height) - 1;
    while (y > p.bar.bottom && same(s.at(column, uint32_t(y)), overlay, 2)) y--;
    p.modal_bottom = y;
    p.footer_y = (p.bar.bottom + p.modal_bottom) / 2;
    // The toggle's knob, in the theme's warm colour, at the footer's left.
    int sum = 0, n = 0;
    for (uint32_t x = 0; x < s.width / 4; x++) {
        const uint8_t* c = s.at(x, uint32_t(p.footer_y));
        if (c[0] > 200 && c[1] > 110 && c[1] < 180 && c[2] < 60) sum += int(x), n++;
    }
    p.toggle_x = n != 0 ? sum / n : 0;
    return p;
}

// Nothing of the list outside its box: the rows below the modal show the
// overlay over the launcher, as above the modal (the menu's hints aside,
// at the left).
std::string outside_fault(const rhi_test::Screenshot& s, const Page& p) {
    const uint8_t* overlay = s.at(s.width - 10, 5);
    for (uint32_t y = uint32_t(p.modal_bottom + 2); y < s.height; y++)
        for (uint32_t x = s.width / 5; x < s.width; x++)
            if (!same(s.at(x, y), overlay, 2))
                return "drawn below the modal at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

// The centre of the lowest trash button wholly inside the list: the
// danger colour of its ring, right of the bindings.
std::pair<int, int> lowest_trash(const rhi_test::Screenshot& s, const Page& p) {
    std::vector<Band> rings;
    bool in = false;
    int column = 0;
    for (int y = p.bar.top; y <= p.bar.bottom; y++) {
        int red = 0;
        for (int x = p.bar.x - 80; x < p.bar.x; x++) {
            const uint8_t* c = s.at(uint32_t(x), uint32_t(y));
            if (c[0] > 150 && c[1] < 90 && c[2] < 90) red++, column = x;
        }
        if (red != 0 && !in) rings.push_back({y, y});
        if (red != 0) rings.back().y1 = y;
        in = red != 0;
    }
    for (auto it = rings.rbegin(); it != rings.rend(); ++it)
        if (it->y1 < p.bar.bottom - 2 && it->y1 - it->y0 > 10) return {column - 15, (it->y0 + it->y1) / 2};
    return {0, 0};
}

// The columns, with a margin, where the theme's warm colour (the selected
// tab's) shows between the rows y0 and y1.
std::pair<int, int> warm_columns(const rhi_test::Screenshot& s, uint32_t y0, uint32_t y1) {
    int x0 = int(s.width), x1 = 0;
    for (uint32_t y = y0; y < y1; y++)
        for (uint32_t x = 0; x < s.width; x++) {
            const uint8_t* c = s.at(x, y);
            if (c[0] > 200 && c[0] - c[2] > 100) x0 = std::min(x0, int(x)), x1 = std::max(x1, int(x));
        }
    return {std::max(0, x0 - 20), std::min(int(s.width), x1 + 20)};
}

// The bright pixels of the binding glyphs in a row, between x0 and x1.
size_t glyphs(const rhi_test::Screenshot& s, int row_y, int x0, int x1) {
    size_t n = 0;
    for (int y = row_y - 12; y <= row_y + 12; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t* c = s.at(uint32_t(x), uint32_t(y));
            n += c[0] > 150 && c[1] > 150 && c[2] > 150;
        }
    return n;
}

class WindowedScroll : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
        title_ = kTitle;
    }

    // The program on the X server, the pointer in its corner, and the
    // launcher's entry clicked: its window and the launcher's shot.
    void open_from_launcher(XServer& x, size_t entry, Window& w, rhi_test::Screenshot& launcher) {
        ASSERT_NE(x.display(), nullptr) << "no X server could be started";
        x_ = &x;
        XWarpPointer(x.display(), 0, DefaultRootWindow(x.display()), 0, 0, 0, 0, 2, 2);
        XSync(x.display(), False);
        ASSERT_NO_FATAL_FAILURE(start_with_pad({"--rom", "synthetic.z64"}, x));
        ASSERT_NE(x.wait_for(kTitle), 0u) << read_text(dir_ / "stderr.txt");
        w = x.find(kTitle);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_fault));
        launcher = shot;
        const std::vector<Band> entries = text_bands(launcher, 0.3, 0.35, 0.7, 0.8);
        ASSERT_GE(entries.size(), 4u);
        click(x, w, int(kWidth / 2), (entries[entry].y0 + entries[entry].y1) / 2);
    }

    // A shot once two in a row agree: the window has settled. The focused
    // tab's pulse above the list (page's bar top) never settles, so its
    // columns of the header are left out.
    void settled(const std::string& what, const Page& page) {
        rhi_test::Screenshot last;
        wait_for_shot(what, [&](const rhi_test::Screenshot& s) -> std::string {
            if (last.rgb.empty() || last.width != s.width || last.height != s.height) {
                last = s;
                return "still changing";
            }
            const uint32_t header = uint32_t(std::max(0, page.bar.top - 2));
            const auto [a0, a1] = warm_columns(s, 0, header);
            const auto [b0, b1] = warm_columns(last, 0, header);
            const int x0 = std::min(a0, b0), x1 = std::max(a1, b1);
            const size_t pulse = x0 < x1 ? differing(last, s, uint32_t(x0), 0, uint32_t(x1), header, 0) : 0;
            const bool same_as_last = differing(last, s, 0, 0, s.width, s.height, 0) == pulse;
            last = s;
            return same_as_last ? "" : "still changing";
        });
    }
};

// On the controls page at 1280 x 720 the binding list scrolls inside its
// box: the wheel and the arrow keys bring its last row into view, its rows
// never draw below the modal or over the tab header, and the footer's
// device toggle and "Reset to defaults" answer clicks and keys.
TEST_F(WindowedScroll, TheControlsPageScrollsInItsBox) {
    XServer x(dir_, "1280x720x24");
    Window w = 0;
    rhi_test::Screenshot launcher;
    // The launcher's second entry, "Controls", opened: the settings modal
    // at its controls page, the list at its top.
    ASSERT_NO_FATAL_FAILURE(open_from_launcher(x, 1, w, launcher));
    Page page;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("controls", [&](const rhi_test::Screenshot& s) -> std::string {
        if (differing(launcher, s, 0, 0, kWidth, kHeight) < kWidth * kHeight / 2) return "no modal";
        page = find_page(s);
        if (!page.bar.found) return "no scroll bar";
        return page.bar.thumb_top == page.bar.top ? "" : "the list is not at its top";
    }));
    ASSERT_NO_FATAL_FAILURE(settled("controls settled", page));
    const rhi_test::Screenshot top = shot;
    page = find_page(top);
    EXPECT_EQ(outside_fault(top, page), "");
    EXPECT_LT(page.bar.thumb_bottom, page.bar.bottom - 20) << "the list fits: nothing to scroll";
    const int list_x0 = 44, list_x1 = page.bar.x - 6;  // the rows, left of the bar
    const int middle = (page.bar.top + page.bar.bottom) / 2;

    // The wheel over the rows: the list's end, the last row in view above
    // the footer; still nothing outside the box.
    pointer_to(x, w, 150, middle);
    for (int i = 0; i < 40; i++) wheel(x, true);
    pointer_to(x, w, kWidth - 200, middle);  // over the description, hovering no row
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("wheel to the end", [&](const rhi_test::Screenshot& s) -> std::string {
        const Page p = find_page(s);
        return p.bar.found && p.bar.thumb_bottom == p.bar.bottom ? "" : "the list is not at its end";
    }));
    ASSERT_NO_FATAL_FAILURE(settled("end", page));
    const rhi_test::Screenshot end = shot;
    EXPECT_EQ(outside_fault(end, page), "");
    EXPECT_GT(differing(top, end, list_x0, page.bar.top, list_x1, page.bar.bottom), 5000u) << "the rows moved";
    // The tab header as it was, but for the selected tab's pulse.
    const auto [tab_x0, tab_x1] = warm_columns(top, 0, page.bar.top - 2);
    EXPECT_EQ(differing(top, end, 0, 0, uint32_t(tab_x0), page.bar.top - 2) +
                  differing(top, end, uint32_t(tab_x1), 0, kWidth, page.bar.top - 2),
              0u)
        << "nothing drawn over the tab header";

    // The last row's trash button clears its bindings; "Reset to defaults"
    // clicked brings them back.
    const auto trash = lowest_trash(end, page);
    ASSERT_GT(trash.second, 0);
    // The row's bindings, between its name and its trash button.
    const int cells_x0 = list_x0 + (list_x1 - list_x0) * 2 / 5, cells_x1 = trash.first - 25;
    ASSERT_GT(glyphs(end, trash.second, cells_x0, cells_x1), 10u) << "the last row shows no binding";
    auto cleared = [&](const rhi_test::Screenshot& s) -> std::string {
        return glyphs(s, trash.second, cells_x0, cells_x1) == 0 ? "" : "the row's bindings are still shown";
    };
    click(x, w, trash.first, trash.second);
    pointer_to(x, w, kWidth - 200, middle);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("cleared", cleared));
    // The button sits at the footer's right end, as wide as its text.
    click(x, w, int(kWidth * 0.87), page.footer_y);
    pointer_to(x, w, kWidth - 200, middle);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("reset by a click", [&](const rhi_test::Screenshot& s) -> std::string {
        return differing(end, s, list_x0, page.bar.top, list_x1, page.bar.bottom) == 0 ? "" : "not reset";
    }));

    // Back to the top by the wheel; the device toggle clicked shows the
    // keyboard's bindings.
    pointer_to(x, w, 150, middle);
    for (int i = 0; i < 40; i++) wheel(x, false);
    pointer_to(x, w, kWidth - 200, middle);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("wheel to the top", [&](const rhi_test::Screenshot& s) -> std::string {
        const Page p = find_page(s);
        return p.bar.found && p.bar.thumb_top == p.bar.top ? "" : "the list is not at its top";
    }));
    ASSERT_GT(page.toggle_x, 0) << "no toggle in the footer";
    click(x, w, page.toggle_x, page.footer_y);
    pointer_to(x, w, kWidth - 200, middle);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("keyboard", [&](const rhi_test::Screenshot& s) -> std::string {
        return differing(top, s, list_x0, page.bar.top, list_x1, page.bar.bottom) > 200 ? "" : "still the pad's";
    }));

    // Down by keys, one row at a time, until the list reaches its end: the
    // list follows the focus to the last row.
    int presses = 0;
    for (bool at_end = false; !at_end && presses < 60; presses++) {
        x.key(w, XK_Down);
        std::string error;
        for (int tries = 0; tries < 5 && !at_end; tries++) {
            std::this_thread::sleep_for(50ms);
            if (!x.screenshot(kTitle, shot, error)) continue;
            const ScrollBar b = find_bar(shot);
            at_end = b.found && b.thumb_bottom == b.bottom;
        }
    }
    keep(shot, std::to_string(++shots_) + "-keys to the end");
    ASSERT_LT(presses, 60) << "the keys never brought the last row into view";
    EXPECT_GT(presses, 10) << "one row at a time";
    EXPECT_EQ(outside_fault(shot, page), "");
    // On to the footer, left to the toggle, Return: the pad's bindings, a
    // longer list (the menu's inputs too), its bar as short as at first.
    const int pad_thumb = page.bar.thumb_bottom - page.bar.thumb_top;
    for (KeySym k : {XK_Down, XK_Left, XK_Left, XK_Return}) {
        x.key(w, k);
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("toggled by keys", [&](const rhi_test::Screenshot& s) -> std::string {
        const ScrollBar b = find_bar(s);
        return b.found && std::abs(b.thumb_bottom - b.thumb_top - pad_thumb) <= 1 ? "" : "not the pad's list";
    }));
    // Up to the last row, right to its trash button, Return: cleared; down
    // to the footer, right to "Reset to defaults", Return: reset.
    for (KeySym k : {XK_Up, XK_Right, XK_Right, XK_Return}) {
        x.key(w, k);
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("cleared by keys", cleared));
    for (KeySym k : {XK_Down, XK_Right, XK_Return}) {
        x.key(w, k);
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("reset by keys", [&](const rhi_test::Screenshot& s) -> std::string {
        return differing(end, s, list_x0, page.bar.top, list_x1, page.bar.bottom) == 0 ? "" : "not reset";
    }));

    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// With 1,000 mods (folders with their manifests) the mod menu's list
// follows the wheel while the window shows it: 4,000 notches down (more
// than its 1,000 entries take) bring it to its end, where more move
// nothing, and as many up back to its top.
TEST_F(WindowedScroll, TheWheelScrollsAThousandEntryModList) {
    for (int i = 0; i < 1000; i++) {
        const std::string id = "mod" + std::to_string(1000 + i);
        fs::create_directories(data() / "mods" / id);
        std::ofstream(data() / "mods" / id / "mod.json")
            << R"({"game_id": "synth", "id": ")" << id << R"(", "display_name": "Mod )" << i
            << R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0"})";
    }
    XServer x(dir_, "1280x720x24");
    Window w = 0;
    rhi_test::Screenshot launcher;
    // The launcher's fourth entry, "Mods": the list at its left, its first
    // entry selected.
    ASSERT_NO_FATAL_FAILURE(open_from_launcher(x, 3, w, launcher));
    pointer_to(x, w, kWidth - 200, kHeight / 2);  // over the details, hovering no entry
    constexpr uint32_t kListX0 = 50, kListX1 = 420, kListY0 = 100, kListY1 = 595;
    auto list_moved = [&](const rhi_test::Screenshot& a, const rhi_test::Screenshot& b) {
        return differing(a, b, kListX0, kListY0, kListX1, kListY1) > 0;
    };
    // A shot once two in a row agree over the list.
    auto list_settled = [&](const std::string& what) {
        rhi_test::Screenshot last;
        wait_for_shot(what, [&](const rhi_test::Screenshot& s) -> std::string {
            const bool same_as_last = !last.rgb.empty() && !list_moved(last, s);
            last = s;
            return same_as_last ? "" : "still changing";
        });
    };
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("mod menu", [&](const rhi_test::Screenshot& s) -> std::string {
        return differing(launcher, s, 0, 0, kWidth, kHeight) > kWidth * kHeight / 2 ? "" : "no modal";
    }));
    ASSERT_NO_FATAL_FAILURE(list_settled("mod menu settled"));
    const rhi_test::Screenshot top = shot;

    auto notches = [&](bool down, int count) {
        pointer_to(x, w, int(kListX0 + kListX1) / 2, int(kListY0 + kListY1) / 2);
        for (int i = 0; i < count; i++) wheel(x, down);
        pointer_to(x, w, kWidth - 200, kHeight / 2);
    };
    // The list's scroll position as the program reports it, and whether
    // it is at its end.
    auto scroll = [&](float& at, float& end) {
        pad("mod list");
        const std::string out = read_text(file("stdout.txt"));
        const size_t line = out.rfind("[mod list] ");
        at = -1, end = 0;
        return line != std::string::npos && std::sscanf(out.c_str() + line, "[mod list] %f of %f", &at, &end) == 2 &&
               end > 0 && at >= end - 0.5f;
    };
    // Down to the end: further notches move nothing. The wheel's notches
    // are handled over many frames on a loaded machine, so the end is the
    // one the program reports.
    notches(true, 4000);
    float at = 0, end = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 200s; !scroll(at, end);) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "waited 200 s for the mod list to reach its end: at " << at << " of " << end;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_NO_FATAL_FAILURE(list_settled("end"));
    const rhi_test::Screenshot at_end = shot;
    notches(true, 10);
    ASSERT_NO_FATAL_FAILURE(list_settled("past the end"));
    EXPECT_FALSE(list_moved(at_end, shot)) << "the list was not at its end";
    EXPECT_TRUE(scroll(at, end)) << "at " << at << " of " << end;
    // Up again to the top, as it was.
    notches(false, 4000);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("wheel to the top", [&](const rhi_test::Screenshot& s) -> std::string {
        return list_moved(top, s) ? "the list is not at its top" : "";
    }));

    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace
