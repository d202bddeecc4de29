// The UI in the program's window, end to end: the synthetic test game
// without a stored ROM under Xvfb, drawn on lavapipe, driven by keys
// through the X server's test extension and by the test program's virtual
// pad, probed in screenshots of the window; two mods from packages the test
// writes.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "windowed_fixture.h"
#include "zip_fixture.h"

// After gtest, whose names Xlib's macros would take.
#include <X11/XKBlib.h>

namespace {
using namespace windowed_test;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBackground{2, 7, 18};  // the theme's first background
constexpr Rgb kFirstMod{230, 0, 200}, kSecondMod{110, 230, 0}, kGameThumbnail{0, 200, 220}, kModeMod{240, 240, 0};

bool near(const uint8_t* p, Rgb c, int tolerance) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// A part of the window in fractions of its size.
struct Region {
    double x0, y0, x1, y1;
};
constexpr Region kWhole{0, 0, 1, 1};
constexpr Region kTabHeader{0.03, 0.06, 0.6, 0.13};  // the settings modal's tab names

template <typename F>
void for_each_pixel(const rhi_test::Screenshot& s, Region r, F f) {
    for (uint32_t y = uint32_t(r.y0 * s.height); y < uint32_t(r.y1 * s.height); y++)
        for (uint32_t x = uint32_t(r.x0 * s.width); x < uint32_t(r.x1 * s.width); x++) f(x, y, s.at(x, y));
}

// The share of the region's pixels that differ between two shots by more
// than the tolerance in a channel.
double share_differing(const rhi_test::Screenshot& a, const rhi_test::Screenshot& b, Region r, int tolerance) {
    if (a.width != b.width || a.height != b.height) return 1;
    size_t differing = 0, all = 0;
    for_each_pixel(a, r, [&](uint32_t x, uint32_t y, const uint8_t* p) {
        all++;
        if (!near(p, {b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2]}, tolerance)) differing++;
    });
    return all == 0 ? 0 : double(differing) / double(all);
}

// Where the colour shows: how many pixels, and their mean row.
struct Spot {
    size_t count = 0;
    double row = 0;
};
Spot spot(const rhi_test::Screenshot& s, Rgb colour) {
    Spot out;
    for_each_pixel(s, kWhole, [&](uint32_t, uint32_t y, const uint8_t* p) {
        if (near(p, colour, 12)) {
            out.count++;
            out.row += y;
        }
    });
    if (out.count != 0) out.row /= double(out.count);
    return out;
}

// The selected tab's name, drawn in the theme's warm colour, among the
// others' grey: how many pixels, and their mean column as a share of the
// width.
struct Highlight {
    size_t count = 0;
    double column = 0;
};
Highlight tab_highlight(const rhi_test::Screenshot& s) {
    Highlight out;
    for_each_pixel(s, kTabHeader, [&](uint32_t x, uint32_t, const uint8_t* p) {
        if (p[0] >= 200 && p[0] - p[2] >= 120) {
            out.count++;
            out.column += x;
        }
    });
    if (out.count != 0) out.column /= double(out.count) * s.width;
    return out;
}

// What the launcher's probes find wrong with the shot of a window of the
// size; empty when they all hold.
std::string launcher_fault_at(const rhi_test::Screenshot& s, uint32_t width, uint32_t height) {
    if (s.width != width || s.height != height)
        return "the window is " + std::to_string(s.width) + "x" + std::to_string(s.height);
    size_t background = 0, text = 0, other_colour = 0;
    const Rgb first{s.rgb[0], s.rgb[1], s.rgb[2]};
    for_each_pixel(s, kWhole, [&](uint32_t, uint32_t, const uint8_t* p) {
        background += near(p, kBackground, 4);
        other_colour += !near(p, first, 0);
    });
    // The framebuffer copy of an idle launcher is one colour.
    if (other_colour == 0) return "the window shows one colour";
    if (background < size_t(s.width) * s.height / 2) return "the window does not show the launcher's background";
    // The entries: a centred column over the lower half.
    for_each_pixel(s, {0.35, 0.45, 0.65, 0.8}, [&](uint32_t, uint32_t, const uint8_t* p) {
        text += !near(p, kBackground, 40);
    });
    if (text < 500) return "the entry column shows no text";
    return "";
}
std::string launcher_fault(const rhi_test::Screenshot& s) { return launcher_fault_at(s, 1600, 900); }

// The tab headers' labels, left to right: runs of columns in the header's
// band that hold light text, apart by more than a letter's gap; the
// brightest is the active tab's (white or the focus pulse's warm colour at
// full strength, the others white at 60 %).
struct Label {
    uint32_t x0, x1;
    int brightest;
};
std::vector<Label> header_labels(const rhi_test::Screenshot& s) {
    std::vector<Label> labels;
    const uint32_t y0 = uint32_t(kTabHeader.y0 * s.height), y1 = uint32_t(kTabHeader.y1 * s.height);
    for (uint32_t x = 0; x < s.width; x++) {
        int light = 0;
        for (uint32_t y = y0; y < y1; y++) light = std::max(light, int(*std::max_element(s.at(x, y), s.at(x, y) + 3)));
        if (light < 100) continue;
        if (labels.empty() || x > labels.back().x1 + 12) labels.push_back({x, x, 0});
        labels.back().x1 = x;
        labels.back().brightest = std::max(labels.back().brightest, light);
    }
    // The modal's border is a line, no label.
    std::erase_if(labels, [](const Label& l) { return l.x1 - l.x0 < 4; });
    return labels;
}
int active_label(const std::vector<Label>& labels, size_t count) {
    int active = -1;
    for (size_t i = 0; i < labels.size() && i < count; i++)
        if (active < 0 || labels[i].brightest > labels[size_t(active)].brightest) active = int(i);
    return active;
}

class WindowedUi : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        // The program's assets beside it, with a thumbnail of the test's.
        link_assets("thumbnail.png");
        write_png(dir_ / "bin" / "assets" / "thumbnail.png", kGameThumbnail);
        // Two mods whose load order is not their files' order.
        fs::create_directories(data() / "mods");
        write_mod("a.zrm", "second_mod", kSecondMod);
        write_mod("b.zrm", "first_mod", kFirstMod);
        std::ofstream(data() / "mods.json") << R"({"enabled_mods": ["first_mod", "second_mod"], )"
                                               R"("mod_order": ["first_mod", "second_mod"]})";
    }

    static void write_png(const fs::path& path, Rgb c) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 16; i++) pixels.insert(pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
        stbi_write_png(path.c_str(), 16, 16, 3, pixels.data(), 16 * 3);
    }
    void write_mod(const std::string& file, const std::string& id, Rgb thumbnail, bool game_mode = false) {
        struct Zip : zrv::mods::test::PackageFolder {
            using PackageFolder::write_zip;
        };
        const fs::path png = dir_ / (id + ".png");
        write_png(png, thumbnail);
        Zip::write_zip(data() / "mods" / file,
                       {{"mod.json", R"({"game_id": "synth", "id": ")" + id + R"(", "display_name": ")" + id +
                                         R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0", )"
                                         R"("custom_gamemode": )" + (game_mode ? "true" : "false") + "}"},
                        {"thumb.png", read_text(png)}});
    }

    // A click of the left button at the point of the window, the pointer
    // then away again.
    void click(Window w, int x, int y) {
        Display* d = x_->display();
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &left, &top, &child);
        XTestFakeMotionEvent(d, -1, left + x, top + y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XTestFakeMotionEvent(d, -1, 2, 2, CurrentTime);
        XSync(d, False);
    }
};

// The launcher, the settings modal from its keys, the mod menu from the
// pad, and the end when the window closes; every screenshot the UI's.
TEST_F(WindowedUi, LauncherSettingsAndModMenu) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    // Without a stored ROM.
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_fault));
    const rhi_test::Screenshot launcher = shot;

    // Down, Down and Return on "Settings": the modal at "general", its
    // overlay and panel over most of the window (the panel's colour is a
    // shade off the launcher's background).
    const Window w = x.find(title_);
    for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(w, k);
    auto modal_fault = [&](const rhi_test::Screenshot& s) -> std::string {
        return share_differing(launcher, s, kWhole, 1) > 0.6 ? "" : "no modal over the launcher";
    };
    // "General" is the first tab, at the header's left.
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("general", [&](const rhi_test::Screenshot& s) -> std::string {
        if (const std::string fault = modal_fault(s); !fault.empty()) return fault;
        const Highlight h = tab_highlight(s);
        return h.count > 200 && h.column < 0.15 ? "" : "the first tab is not the selected one";
    }));
    const Highlight general = tab_highlight(shot);
    // The engine's F17, which the pad's right shoulder presses (a keyboard's
    // F17 reaches the engine as no key): the next tab, the selected tab's
    // look moves right along the header.
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("next tab", [&](const rhi_test::Screenshot& s) -> std::string {
        if (const std::string fault = modal_fault(s); !fault.empty()) return fault;
        const Highlight h = tab_highlight(s);
        return h.count > 200 && h.column > general.column + 0.05 ? "" : "the selected tab has not moved";
    }));
    // Escape closes it: the launcher again.
    x.key(w, XK_Escape);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher again", launcher_fault));

    // The pad's d-pad from the first entry, which the launcher focuses
    // again, and A on "Mods": the mod menu with both thumbnails in load
    // order, top to bottom.
    for (int i = 0; i < 3; i++) ASSERT_NO_FATAL_FAILURE(pad("tap dpdown"));
    ASSERT_NO_FATAL_FAILURE(pad("tap a"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("mod menu", [&](const rhi_test::Screenshot& s) -> std::string {
        const Spot first = spot(s, kFirstMod), second = spot(s, kSecondMod);
        if (first.count < 1000 || second.count < 1000)
            return "thumbnails shown: " + std::to_string(first.count) + " and " + std::to_string(second.count) +
                   " pixels";
        return first.row < second.row ? "" : "the thumbnails are not in load order";
    }));
    // The pad's menu toggle (its Back button; the menus' back, X, goes to
    // the tab header) closes it.
    ASSERT_NO_FATAL_FAILURE(pad("tap back"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher after the mods", launcher_fault));

    // The window manager's close request ends the program.
    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The launcher shows the game's thumbnail in its game mode chooser: with
// the ROM given (and stored) and a game-mode mod enabled, "Start Game"
// opens it, the game's row first; Escape goes back.
TEST_F(WindowedUi, TheGameModeChooserShowsTheGamesThumbnail) {
    write_mod("c.zrm", "mode_mod", kModeMod, true);
    std::ofstream(data() / "mods.json", std::ios::trunc)
        << R"({"enabled_mods": ["first_mod", "second_mod", "mode_mod"]})";
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_shown(x, {"--rom", "synthetic.z64"}, kTitle));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_fault));
    const Window w = x.find(title_);
    x.key(w, XK_Return);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("chooser", [&](const rhi_test::Screenshot& s) -> std::string {
        const Spot game = spot(s, kGameThumbnail), mode = spot(s, kModeMod);
        if (game.count < 1000 || mode.count < 1000)
            return "thumbnails shown: " + std::to_string(game.count) + " and " + std::to_string(mode.count) + " pixels";
        return game.row < mode.row ? "" : "the game's row is not the first";
    }));
    x.key(w, XK_Escape);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher again", launcher_fault));
    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The settings modal on a small screen: a click at the centre of each tab
// header switches to that tab, the last two at the row's right end too.
TEST_F(WindowedUi, AClickOnEachTabHeaderSwitchesToItsTab) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    auto launcher = [](const rhi_test::Screenshot& s) { return launcher_fault_at(s, 1280, 720); };
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher));
    const Window w = x.find(title_);
    for (KeySym k : {XK_Down, XK_Down, XK_Return}) x.key(w, k);
    std::vector<Label> labels;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("general", [&](const rhi_test::Screenshot& s) -> std::string {
        labels = header_labels(s);
        if (labels.size() < 5) return std::to_string(labels.size()) + " labels in the header";
        return active_label(labels, 5) == 0 ? "" : "the first tab is not the active one";
    }));
    const int y = int((kTabHeader.y0 + kTabHeader.y1) / 2 * shot.height);
    for (int tab : {4, 3, 1, 0, 2}) {
        click(w, int(labels[size_t(tab)].x0 + labels[size_t(tab)].x1) / 2, y);
        ASSERT_NO_FATAL_FAILURE(
            wait_for_shot("tab " + std::to_string(tab), [&](const rhi_test::Screenshot& s) -> std::string {
                const int active = active_label(header_labels(s), 5);
                return active == tab ? "" : "the active tab is " + std::to_string(active);
            }));
    }
    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The focused entry's text pulses on an idle launcher at 1280 x 720: after
// Down, "Controls" shows its warm text in several shades within a second,
// and nothing else in the window changes from shot to shot.
TEST_F(WindowedUi, TheFocusedEntrysPulseKeepsChangingAndNothingElse) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", [](const rhi_test::Screenshot& s) {
        return launcher_fault_at(s, 1280, 720);
    }));
    x.key(x.find(title_), XK_Down);
    // The entry's text where it is strongest: the pixel of the most red.
    constexpr Region kEntries{0.3, 0.45, 0.7, 0.8};
    auto strongest = [&](const rhi_test::Screenshot& s) {
        Rgb best{0, 0, 0};
        for_each_pixel(s, kEntries, [&](uint32_t, uint32_t, const uint8_t* p) {
            if (p[0] - p[2] >= 90 && p[0] > best.r) best = {p[0], p[1], p[2]};
        });
        return best;
    };
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("pulse", [&](const rhi_test::Screenshot& s) -> std::string {
        return strongest(s).r >= 240 ? "" : "no entry shows the warm text";
    }));
    const rhi_test::Screenshot first = shot;
    // Ten shots at least, and more until three shades are seen: a busy
    // machine draws few frames in a second.
    std::set<int> blues;
    uint32_t x0 = first.width, y0 = first.height, x1 = 0, y1 = 0;
    std::string error;
    for (auto [i, deadline] = std::pair{0, std::chrono::steady_clock::now() + 300s};
         (i < 10 || blues.size() < 3) && std::chrono::steady_clock::now() < deadline; i++) {
        std::this_thread::sleep_for(90ms);
        ASSERT_TRUE(x.screenshot(title_, shot, error)) << error;
        ASSERT_EQ(shot.width, first.width);
        blues.insert(strongest(shot).b);
        for_each_pixel(shot, kWhole, [&](uint32_t px, uint32_t py, const uint8_t* p) {
            if (std::memcmp(p, first.at(px, py), 3) == 0) return;
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        });
    }
    keep(shot, "pulse later");
    EXPECT_GE(blues.size(), 3u) << "the pulse's shades";
    // What changed lies inside the "Controls" entry's row.
    ASSERT_LE(x0, x1) << "nothing changed";
    EXPECT_GE(x0, 1280u * 3 / 10);
    EXPECT_LE(x1, 1280u * 7 / 10);
    EXPECT_GE(y0, 720u * 45 / 100);
    EXPECT_LE(y1, 720u * 55 / 100);
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The text typed into the window through the test extension, shifted
// where its characters need it.
void type(XServer& x, Window w, const std::string& text) {
    Display* d = x.display();
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (const char c : text) {
        const KeySym symbol = c == '/' ? XK_slash : c == '.' ? XK_period : c == '_' ? XK_underscore
                            : c == '-' ? XK_minus : KeySym(c);
        const KeyCode code = XKeysymToKeycode(d, symbol);
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != symbol;
        x.focus(w);
        if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(20ms);
    }
}

// A path typed into a GTK file chooser's location field: the "/" opens the
// field, and keys typed while GTK opens it are lost, so the rest goes in
// once the chooser shows it. The field's text is then checked (Ctrl+A
// selects it whole, and GTK makes it the primary selection) and typed
// again over the selection while it is not the path. Returns the text the
// field last held.
std::string type_location(XServer& x, Window chooser, const rhi_test::Screenshot& drawn, const std::string& path,
                          std::chrono::seconds within) {
    type(x, chooser, path.substr(0, 1));
    steady(x, chooser, &drawn, "the chooser's location field", within);
    type(x, chooser, path.substr(1));
    std::string held;
    for (int tries = 0; tries < 3 && held != path; ++tries) {
        if (tries > 0) type(x, chooser, path);
        held = select_all_until(x, chooser, [&](const std::string& t) { return t == path; }, within / 4);
    }
    return held;
}

// The share of the window's pixels outside the box, in the screen's shot,
// that are light as GTK's windows are (the launcher is dark).
double light_around(XServer& x, Window w, Window box, const rhi_test::Screenshot& screen) {
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    auto rect = [&](Window window) {
        XWindowAttributes a{};
        Rect r;
        Window child = 0;
        XGetWindowAttributes(x.display(), window, &a);
        XTranslateCoordinates(x.display(), window, DefaultRootWindow(x.display()), 0, 0, &r.x, &r.y, &child);
        r.w = a.width, r.h = a.height;
        return r;
    };
    const Rect window = rect(w), over = rect(box);
    size_t light = 0, around = 0;
    for (int py = std::max(0, window.y); py < std::min(int(screen.height), window.y + window.h); py++)
        for (int px = std::max(0, window.x); px < std::min(int(screen.width), window.x + window.w); px++) {
            if (px >= over.x && px < over.x + over.w && py >= over.y && py < over.y + over.h) continue;
            const uint8_t* p = screen.at(uint32_t(px), uint32_t(py));
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
            around++;
        }
    return around != 0 ? double(light) / double(around) : 1.0;
}

// "Load ROM" with a file of another game shows one GTK message box over
// the window with the launcher's text, the launcher drawn again behind it
// (not the closed chooser's picture), and Enter closes it; a build without
// the ROM hash says instead that it can't check a ROM. The file's path is
// typed into the real file chooser.
TEST_F(WindowedUi, LoadRomWithAWrongFileShowsOneMessageBox) {
    std::vector<uint8_t> other = synthetic::make_rom("ANOTHER GAME");
    std::ofstream(dir_ / "other.z64", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
    struct Case {
        const char* program;
        std::string notice, text;
    };
    const std::string no_hash =
        "This build has no ROM hash for Synthetic Test Game, so no ROM can be checked: configure it with "
        "-DZRV_ROM_XXH3=<hash> (and -DZRV_ROM_SHA1=<digest>), see the README.";
    const Case cases[] = {
        {PAD_GAME_PATH, "No ROM is stored in " + data().string() + ": choose Load ROM, or start with --rom <file>.",
         "This ROM is not the correct game."},
        {PAD_GAME_UNHASHED_PATH, no_hash, no_hash},
    };
    // Each case's waits end within its share of ctest's limit, saying what
    // they waited for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const auto deadline = std::chrono::steady_clock::now() + 130s;
        auto left = [&] {
            return std::max(5s, std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()));
        };
        fs::copy_file(c.program, exe_, fs::copy_options::overwrite_existing);
        XServer x(dir_);
        ASSERT_NE(x.display(), nullptr) << "no X server could be started";
        ASSERT_NO_FATAL_FAILURE(start_shown(x, {}, std::string(kTitle) + " - " + c.notice, left()));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_fault, left()));
        const rhi_test::Screenshot launcher = shot;
        const Window w = x.find(title_);
        // By keys: Return on "Load ROM", the path typed into the chooser
        // and Return there.
        x.key(w, XK_Return);
        const Window chooser = x.wait_for("Open", left());
        ASSERT_NE(chooser, 0u) << "waited for the chooser until the case's 130 s were up";
        // Keys go to a chooser that has drawn itself, and Return once its
        // field holds the path.
        const rhi_test::Screenshot drawn = steady(x, chooser, nullptr, "the chooser", left());
        const std::string path = (dir_ / "other.z64").string();
        ASSERT_EQ(type_location(x, chooser, drawn, path, left()), path) << "the chooser's location field";
        x.key(chooser, XK_Return);

        // The box has the program's name for its title.
        const Window box = x.wait_for(kTitle, left());
        ASSERT_NE(box, 0u) << "waited for the message box until the case's 130 s were up\n"
                           << read_text(dir_ / "stdout.txt") << read_text(dir_ / "stderr.txt");
        rhi_test::Screenshot screen, seen;
        std::string error;
        ASSERT_TRUE(rhi_test::screenshotWindow(x.name(), DefaultRootWindow(x.display()), screen, error)) << error;
        keep(screen, std::string("box over the window ") + (c.text == no_hash ? "unhashed" : "hashed"));
        // Behind the box the launcher is drawn again: the closed chooser's
        // light picture is gone from the window around the box.
        EXPECT_LT(light_around(x, w, box, screen), 0.05) << "the chooser's picture stays behind the box";
        ASSERT_TRUE(x.screenshot(kTitle, seen, error, left())) << error;
        // GTK's light box with dark text, over the window's middle.
        expect_a_message_box(x, box, seen);

        // Enter closes it; the launcher stays, and no second box comes.
        x.key(box, XK_Return);
        while (x.find(kTitle) != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
        EXPECT_EQ(x.find(kTitle), 0u) << "the box is still there";
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(x.find(kTitle), 0u) << "a second box";
        // Its text once on the console: the box's "[ERROR]" line.
        const std::string out = read_text(dir_ / "stdout.txt"), copy = "[ERROR] " + c.text + "\n";
        const size_t at = out.find(copy);
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find(copy, at + 1), std::string::npos) << out;
        EXPECT_EQ(read_text(dir_ / "stderr.txt").find(c.text), std::string::npos) << read_text(dir_ / "stderr.txt");
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher after the box", launcher_fault, left()));
        x.request_close(w);
        EXPECT_EQ(wait_for_exit(left()), 0) << "waited for the program's end\n" << read_text(dir_ / "stderr.txt");
        close(pad_);
        pad_ = -1;
        pad_reports_ = 0;
    }
}

}  // namespace
