// The renderer's debugger on the boot program's game frames, in its window
// under Xvfb on lavapipe (with the validation layer), driven by the pointer
// and read back from screenshots: the developer window's text is found and
// read with Dear ImGui's own default font, glyph by glyph. In developer
// mode F1 opens the developer window over the attract loop's demonstration
// fights on arena 0; its debugger pauses on a frame that shows a fighter
// and counts the frame's draw calls; a right click on the fighter picks
// the calls under it, the first opens its details: a rectangle of the
// fighter's width around the point, whose texture tile is the fighters'
// picture (8-bit colour indexes, 48 texels wide) and dumps as a PNG (in a
// character's colour) and as the texture memory through the program's save
// dialogs; the picture stays while paused, and after Resume the display
// lists reach the debugger again. F1 at the launcher opens the developer
// window over it.
// With ZRV_KEEP_SCREENSHOTS the screenshots probed are kept.
#include <X11/keysym.h>
#include <imgui.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

#include <cstdio>
#include <fstream>
#include <functional>

#include "boot_report.h"
#include "game_image.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;
namespace sp = game_image::sprites;

// Text as Dear ImGui draws it with its default font: every glyph is whole
// pixels of full or no cover, 7 pixels apart, so a line of white text is
// found exactly.
struct TextAt {
    int x = -1, y = -1;
    bool found() const { return x >= 0; }
};
struct Box {
    int x0 = 0, y0 = 0, x1 = 1 << 20, y1 = 1 << 20;
};

class ScreenText {
public:
    using At = TextAt;

    ScreenText() {
        font_ = atlas_.AddFontDefault();
        atlas_.GetTexDataAsAlpha8(&texels_, &atlas_width_, &atlas_height_);
    }

    // Where the text's line starts (its top left) in the box, the first
    // place from the top; not found when it is nowhere.
    At find(const rhi_test::Screenshot& s, const std::string& text, Box box = {}) const {
        const std::vector<At> all = find_all(s, text, box, 1);
        return all.empty() ? At{} : all.front();
    }
    std::vector<At> find_all(const rhi_test::Screenshot& s, const std::string& text, Box box = {},
                             size_t most = 64) const {
        const Mask m = mask(text);
        std::vector<At> found;
        const int x1 = std::min(box.x1, int(s.width) - m.width), y1 = std::min(box.y1, int(s.height) - m.height);
        for (int y = std::max(box.y0, 0); y <= y1 && found.size() < most; y++) {
            for (int x = std::max(box.x0, 0); x <= x1 && found.size() < most; x++) {
                if (matches(s, m, x, y)) found.push_back({x, y});
            }
        }
        return found;
    }

    // The numbers drawn from the cell right after the text found at `at`
    // on, one space apart: at most `count`, fewer where a cell holds no
    // digit.
    std::vector<long> numbers_after(const rhi_test::Screenshot& s, At at, const std::string& text,
                                    size_t count = 1) const {
        std::vector<long> numbers;
        for (int x = at.x + kAdvance * int(text.size()); numbers.size() < count; x += kAdvance) {
            std::string token;
            for (;; x += kAdvance) {
                char found = 0;
                for (char c : std::string("-0123456789")) {
                    if (found == 0 && matches(s, mask(std::string(1, c)), x, at.y)) found = c;
                }
                if (found == 0) break;
                token += found;
            }
            if (token.empty() || token == "-") break;
            numbers.push_back(std::stol(token));
        }
        return numbers;
    }
    long number_after(const rhi_test::Screenshot& s, At at, const std::string& text) const {
        const std::vector<long> n = numbers_after(s, at, text);
        return n.empty() ? -1 : n.front();
    }

    // The middle of the found text.
    static std::pair<int, int> middle(At at, const std::string& text) {
        return {at.x + kAdvance * int(text.size()) / 2, at.y + kLine / 2};
    }

    static constexpr int kAdvance = 7, kLine = 13;

private:
    // The text's pixels: those the glyphs cover and those they leave.
    struct Mask {
        int width = 0, height = 0;
        std::vector<std::pair<int, int>> on, off;
    };

    Mask mask(const std::string& text) const {
        Mask m;
        m.width = kAdvance * int(text.size());
        m.height = kLine + 2;
        std::vector<uint8_t> cover(size_t(m.width) * m.height, 0);
        int pen = 0;
        for (char c : text) {
            const ImFontGlyph* g = font_->FindGlyph(ImWchar(c));
            const int gx = int(g->X0), gy = int(g->Y0), w = int(g->X1 - g->X0), h = int(g->Y1 - g->Y0);
            const int u = int(g->U0 * atlas_width_ + 0.5f), v = int(g->V0 * atlas_height_ + 0.5f);
            for (int j = 0; j < h; j++) {
                for (int i = 0; i < w; i++) {
                    const int x = pen + gx + i, y = gy + j;
                    if (x >= 0 && x < m.width && y >= 0 && y < m.height && texels_[(v + j) * atlas_width_ + u + i] > 127)
                        cover[size_t(y) * m.width + x] = 1;
                }
            }
            pen += int(g->AdvanceX);
        }
        // The covered pixels first, so that most places fail at once.
        for (int y = 0; y < m.height; y++) {
            for (int x = 0; x < m.width; x++) (cover[size_t(y) * m.width + x] ? m.on : m.off).push_back({x, y});
        }
        return m;
    }

    static bool white(const uint8_t* p) { return std::min({p[0], p[1], p[2]}) >= 190; }

    bool matches(const rhi_test::Screenshot& s, const Mask& m, int x, int y) const {
        if (x < 0 || y < 0 || x + m.width > int(s.width) || y + m.height > int(s.height)) return false;
        for (const auto& [i, j] : m.on) {
            if (!white(s.at(uint32_t(x + i), uint32_t(y + j)))) return false;
        }
        for (const auto& [i, j] : m.off) {
            if (white(s.at(uint32_t(x + i), uint32_t(y + j)))) return false;
        }
        return true;
    }

    ImFontAtlas atlas_;
    ImFont* font_ = nullptr;
    unsigned char* texels_ = nullptr;
    int atlas_width_ = 0, atlas_height_ = 0;
};

const ScreenText& screen_text() {
    static const ScreenText text;
    return text;
}

// The game's 320 x 240 screen in the window: scaled to the window's height
// or width, whichever is less, and centred; the window point in the middle
// of the game's pixel (x, y).
std::pair<int, int> window_point(const rhi_test::Screenshot& s, double x, double y) {
    const double scale = std::min(s.width / 320.0, s.height / 240.0);
    return {int((s.width - 320 * scale) / 2 + (x + 0.5) * scale), int((s.height - 240 * scale) / 2 + (y + 0.5) * scale)};
}
bool near(const uint8_t* p, uint16_t colour) {
    const int c[3] = {int(sp::channel(colour, 11)), int(sp::channel(colour, 6)), int(sp::channel(colour, 1))};
    return std::abs(p[0] - c[0]) <= 12 && std::abs(p[1] - c[1]) <= 12 && std::abs(p[2] - c[2]) <= 12;
}

// The fighters' band on the game's screen: their pictures are 64 high
// from y 0, 48 wide.
constexpr double kFighterMiddleY = 32;
constexpr int kFighterWidth = 48;

int fighter_drawn(const rhi_test::Screenshot& s);

class BootDebugger : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        const std::vector<uint8_t> rom = game_image::make_rom();
        std::ofstream(dir_ / "game.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
        fs::create_directories(saves());
        title_ = kTitle;
    }

    fs::path saves() const { return dir_ / "saves"; }

    // The program in developer mode on the display, its save dialogs
    // answered in the saves folder; its window, or 0.
    Window start_game(XServer& x, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& extra = {}, const std::string& title = kTitle) {
        x_ = &x;
        std::map<std::string, std::string> e = {
            {"DISPLAY", x.name()}, {"ZRV_DEV_MODE", "1"}, {"ZRV_BOOT_SAVE_FOLDER", saves().string()}};
        e.insert(extra.begin(), extra.end());
        game_ = start(args, env(e));
        title_ = title;
        window_ = game_ > 0 ? x.wait_for(title_, 60s) : 0;
        return window_;
    }

    // A click of the button at the window's point: the pointer there first,
    // so that the frame that sees the press sees it over the point.
    void click(std::pair<int, int> at, unsigned button = 1) {
        x_->focus(window_);
        x_->pointer(window_, at.first, at.second);
        std::this_thread::sleep_for(150ms);
        x_->button(button, true);
        std::this_thread::sleep_for(80ms);
        x_->button(button, false);
    }

    // A click at the middle of the text once two shots in a row show it at
    // the same place (a window that still scrolls or moves is not clicked).
    void click_text(const std::string& what, const std::string& label, Box box = {}, unsigned button = 1) {
        TextAt last;
        wait_for_shot(what, [&](const rhi_test::Screenshot& s) {
            const TextAt at = screen_text().find(s, label, box);
            const bool same = at.found() && at.x == last.x && at.y == last.y;
            last = at;
            return same ? "" : "no \"" + label + "\" at rest";
        });
        if (last.found()) click(ScreenText::middle(last, label), button);
    }

    // A file of the saves folder with the extension that the check takes
    // (a dump written), within the time.
    bool wait_for_save(const std::string& extension, const std::function<bool(const fs::path&)>& check,
                       std::chrono::seconds within) {
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            for (const auto& entry : fs::directory_iterator(saves())) {
                if (entry.path().extension() == extension && check(entry.path())) return true;
            }
        }
        return false;
    }

    // A shot in which the text is found (in the box); where.
    ScreenText::At wait_for_text(const std::string& what, const std::string& label, Box box = {},
                                 std::chrono::seconds within = 60s) {
        ScreenText::At at;
        wait_for_shot(what, [&](const rhi_test::Screenshot& s) {
            at = screen_text().find(s, label, box);
            return at.found() ? "" : "no \"" + label + "\"";
        }, within);
        return at;
    }

    // A shot in which the text is found, the region under the pointer
    // scrolled a notch of the wheel down (or up) after each shot without
    // it, once the window has shown the notch before (or a few seconds
    // passed); where.
    TextAt scroll_to_text(const std::string& what, const std::string& label, std::pair<int, int> region,
                          bool down = true, int notches = 40) {
        TextAt at;
        std::string error;
        for (int n = 0; n <= notches && x_->screenshot(title_, shot, error); n++) {
            at = screen_text().find(shot, label);
            if (at.found()) break;
            const rhi_test::Screenshot before = shot;
            x_->pointer(window_, region.first, region.second);
            x_->button(down ? 5 : 4, true);
            x_->button(down ? 5 : 4, false);
            for (auto deadline = std::chrono::steady_clock::now() + 5s;
                 std::chrono::steady_clock::now() < deadline && x_->screenshot(title_, shot, error) &&
                 changed(before, shot, 0, 0, shot.width / 3, shot.height) == 0;
                 std::this_thread::sleep_for(50ms)) {
            }
        }
        keep(shot, std::to_string(++shots_) + "-" + what);
        EXPECT_TRUE(at.found()) << "no \"" << label << "\" in " << what;
        return at;
    }

    // The fighters' band right of `left` (above `band`) the same in the
    // shots of two seconds.
    void still(const std::string& what, uint32_t left, uint32_t band) {
        std::string error;
        rhi_test::Screenshot first;
        ASSERT_TRUE(x_->screenshot(title_, first, error)) << error;
        size_t n = 0;
        for (auto until = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < until && n == 0;
             std::this_thread::sleep_for(100ms)) {
            ASSERT_TRUE(x_->screenshot(title_, shot, error)) << error;
            n = changed(first, shot, left, 0, shot.width, band);
        }
        keep(shot, std::to_string(++shots_) + "-" + what);
        EXPECT_EQ(n, 0u) << what << ": pixels changed";
    }

    // The attract loop's demonstration fights on arena 0 until a shot shows
    // a fighter; then F1: the developer window, and its Debugger tab. On a
    // loaded machine the attract loop takes minutes to reach its fight, so
    // the wait is as long as the window tests' and the program's own limit
    // (--seconds, which ends it by the clock) outlasts the test's steps.
    void to_the_debugger(XServer& x) {
        ASSERT_NE(start_game(x, {"--rom", "game.z64", "--seconds", "560"},
                             {{"ZRV_BOOT_DEMO_ARENAS", "0"}, {"ZRV_INPUT_SCRIPT", "0-1:P2"}}), 0u)
            << read_text(dir_ / "stderr.txt");
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("fight", [&](const rhi_test::Screenshot& s) {
            return fighter_drawn(s) >= 0 ? "" : "no fighter within 300 s";
        }, 300s));
        x.key(window_, XK_F1);
        ASSERT_NO_FATAL_FAILURE(click_text("developer-window", "Debugger"));
    }

    Window window_ = 0;
};

// A fighter drawn in the shot: the game's x of the middle of the first
// run of a fighter's width, along the fighters' band right of the
// developer window, of neither the arena's colour nor black; -1 for none
// (or when the arena's colour is not where the band ends).
int fighter_drawn(const rhi_test::Screenshot& s) {
    const uint16_t arena = sp::screen_colour(sp::scene_record_colour(0));
    const auto [ax, ay] = window_point(s, 318, 200);
    if (!near(s.at(uint32_t(ax), uint32_t(ay)), arena)) return -1;
    int run = 0;
    for (int x = 0; x < 320; x++) {
        const auto [wx, wy] = window_point(s, x, kFighterMiddleY);
        const uint8_t* p = s.at(uint32_t(wx), uint32_t(wy));
        run = wx > int(s.width / 4) && !near(p, arena) && !near(p, 0) ? run + 1 : 0;
        if (run == kFighterWidth / 2) return x;
    }
    return -1;
}

TEST_F(BootDebugger, TheDebuggerListsTheFightersDrawCallsAndDumpsTheirTexture) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(to_the_debugger(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_text("debugger", "Pause (F4)"));

    // Paused on a frame that shows player 2's fighter, with its draw calls
    // counted; a frame caught before the fighters were drawn is resumed
    // and paused again.
    long draw_calls = -1;
    TextAt resume;
    for (int attempt = 0;; attempt++) {
        ASSERT_LT(attempt, 8) << "no paused frame showed player 2's fighter";
        TextAt pause;
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("running", [&](const rhi_test::Screenshot& s) {
            pause = screen_text().find(s, "Pause (F4)");
            if (!pause.found()) return std::string("no \"Pause (F4)\"");
            return std::string(fighter_drawn(s) >= 0 ? "" : "no fighter");
        }));
        click(ScreenText::middle(pause, "Pause (F4)"));
        ASSERT_NO_FATAL_FAILURE(resume = wait_for_text("paused", "Resume (F4)"));
        const TextAt calls = screen_text().find(shot, "Draw calls: ");
        draw_calls = calls.found() ? screen_text().number_after(shot, calls, "Draw calls: ") : -1;
        if (fighter_drawn(shot) >= 0 && draw_calls > 0) break;
        click(ScreenText::middle(resume, "Resume (F4)"));
        ASSERT_NO_FATAL_FAILURE(wait_for_text("resumed", "Pause (F4)"));
    }
    EXPECT_GT(draw_calls, 0);

    // A right click on player 2's fighter: the popup of the calls under it,
    // nearest first, at the pointer.
    const int picked_x = fighter_drawn(shot);
    const auto fighter = window_point(shot, picked_x, kFighterMiddleY);
    click(fighter, 3);
    const Box popup{fighter.first - 4, fighter.second - 4, fighter.first + 24, fighter.second + 40};
    TextAt entry;
    ASSERT_NO_FATAL_FAILURE(entry = wait_for_text("picked", "Framebuffers #0", popup));
    const TextAt call = screen_text().find(shot, "Call #", {entry.x, entry.y, entry.x + 800, entry.y});
    ASSERT_TRUE(call.found());
    const long picked = screen_text().number_after(shot, call, "Call #");
    EXPECT_GE(picked, 0);
    EXPECT_LT(picked, draw_calls);

    // The first entry opens the debugger's tree at its call: a rectangle
    // of the fighter's picture, 48 wide, where the game places player 2.
    click(ScreenText::middle(entry, "Framebuffers #0"));
    TextAt tile;
    ASSERT_NO_FATAL_FAILURE(tile = wait_for_text("selected", "Texture tile #0:"));
    const TextAt rect = screen_text().find(shot, "Rect: ");
    ASSERT_TRUE(rect.found());
    const std::vector<long> edges = screen_text().numbers_after(shot, rect, "Rect: ", 4);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_LE(edges[0], picked_x * 4) << "the rectangle holds the point picked (10.2)";
    EXPECT_GE(edges[2], picked_x * 4);
    EXPECT_EQ(edges[2] - edges[0], kFighterWidth * 4) << "the rectangle's width (10.2)";

    // Its texture tile: 8-bit colour indexes, sampled 48 texels wide and
    // the band's rows high (each counting its last texel).
    ASSERT_NO_FATAL_FAILURE(click_text("open-tile", "Texture tile #0:"));
    TextAt sample;
    ASSERT_NO_FATAL_FAILURE(sample = wait_for_text("tile", "Sample Width "));
    const long width = screen_text().number_after(shot, sample, "Sample Width ");
    const long height = screen_text().number_after(shot, screen_text().find(shot, "Sample Height "), "Sample Height ");
    EXPECT_EQ(width, 49);
    EXPECT_EQ(height, (edges[3] - edges[1]) / 4 + 1);
    const Box below{tile.x, tile.y, int(shot.width), int(shot.height)};
    EXPECT_TRUE(screen_text().find(shot, "G_IM_FMT_CI", below).found());
    EXPECT_TRUE(screen_text().find(shot, "G_IM_SIZ_8b", below).found());

    // Its dumps through the program's save dialogs (a click lost on a
    // loaded machine is given again): the PNG of the tile's size, its
    // texels the picture's index in one opaque colour, and the texture
    // memory with the picture's index.
    ASSERT_NO_FATAL_FAILURE(scroll_to_text("dump-buttons", "Dump PNG", ScreenText::middle(tile, "Texture tile #0:")));
    int w = 0, h = 0;
    std::map<uint32_t, size_t> colours;
    const auto decoded = [&](const fs::path& path) {
        int channels = 0;
        uint8_t* p = stbi_load(path.c_str(), &w, &h, &channels, 4);
        if (p == nullptr) return false;
        for (size_t i = 0; i < size_t(w) * h; i++) {
            colours[uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3]]++;
        }
        stbi_image_free(p);
        return true;
    };
    bool dumped = false;
    for (int attempt = 0; attempt < 3 && !dumped; attempt++) {
        ASSERT_NO_FATAL_FAILURE(click_text("dump-png", "Dump PNG"));
        dumped = wait_for_save(".png", decoded, 30s);
    }
    ASSERT_TRUE(dumped) << "no PNG dump";
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // The picture's colour is a character's, from its palette: opaque.
    const auto most = std::max_element(colours.begin(), colours.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const uint8_t colour[3] = {uint8_t(most->first >> 24), uint8_t(most->first >> 16), uint8_t(most->first >> 8)};
    bool a_character = false;
    for (uint32_t c = 0; c < game_image::kCharacters; c++) a_character = a_character || near(colour, sp::character_colour(c));
    EXPECT_TRUE(a_character) << "the picture's colour " << std::hex << most->first << " is no character's";
    EXPECT_EQ(most->first & 0xFF, 0xFFu) << "the picture's colour is opaque";
    EXPECT_GE(most->second, size_t(48 * (height - 1))) << "texels in the picture's colour";
    dumped = false;
    const auto memory = [&](const fs::path& path) {
        const std::string bytes = read_text(path);
        return bytes.size() == 4096 && size_t(std::count(bytes.begin(), bytes.end(), '\1')) >= size_t(48 * (height - 1));
    };
    for (int attempt = 0; attempt < 3 && !dumped; attempt++) {
        ASSERT_NO_FATAL_FAILURE(click_text("dump-tmem", "Dump TMEM"));
        dumped = wait_for_save(".bin", memory, 30s);
    }
    EXPECT_TRUE(dumped) << "no texture memory dump of 4096 bytes with the picture's index";

    // While paused the picture stays; Resume: the display lists reach the
    // debugger again, whose pair shows their count going on.
    x.pointer(window_, int(shot.width) - 20, int(shot.height) - 20);
    const uint32_t band = uint32_t(window_point(shot, 0, 64).second), left = shot.width / 3;
    ASSERT_NO_FATAL_FAILURE(still("paused", left, band));
    ASSERT_NO_FATAL_FAILURE(
        scroll_to_text("back-to-resume", "Resume (F4)", ScreenText::middle(tile, "Texture tile #0:"), false));
    const std::string counter = "Display List Counter: ";
    const long lists = screen_text().number_after(shot, screen_text().find(shot, counter), counter);
    ASSERT_GT(lists, 0);
    ASSERT_NO_FATAL_FAILURE(click_text("resume", "Resume (F4)"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("resumed", [&](const rhi_test::Screenshot& s) {
        if (!screen_text().find(s, "Pause (F4)").found()) return std::string("no \"Pause (F4)\"");
        const long now = screen_text().number_after(s, screen_text().find(s, counter), counter);
        return now > lists ? "" : "the display lists stay at " + std::to_string(now);
    }));
}

// Paused through the debugger, the game runs on without drawing, at its
// rate: over the seconds of the pause its retraces, clock and logic ticks
// go on, and the clock and the ticks keep up with at least half of the
// retraces of those same seconds (drawing, before, it plays fewer: under
// the developer window a few a second on a loaded machine). Each second's
// report takes the three from one tick, so their ratio is the game's own
// whatever share of the machine it has; seconds, which the load stretches
// and which a game that stood for a while reports as the last tick left
// them, are never compared with each other.
TEST_F(BootDebugger, WhilePausedTheGameRunsOn) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(to_the_debugger(x));
    ASSERT_NO_FATAL_FAILURE(click_text("debugger", "Pause (F4)"));
    ASSERT_NO_FATAL_FAILURE(wait_for_text("paused", "Resume (F4)"));
    const std::vector<boot_report::Second> before = boot_report::seconds(read_text(dir_ / "stdout.txt"));
    constexpr size_t kSeconds = 4;
    ASSERT_FALSE(before.empty());

    // The seconds reported from the pause on.
    std::vector<boot_report::Second> paused;
    for (auto deadline = std::chrono::steady_clock::now() + 120s;
         paused.size() <= kSeconds && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(200ms)) {
        const std::vector<boot_report::Second> all = boot_report::seconds(read_text(dir_ / "stdout.txt"));
        paused.assign(all.begin() + std::ptrdiff_t(before.size()), all.end());
    }
    ASSERT_GT(paused.size(), kSeconds) << read_text(dir_ / "stdout.txt");
    ASSERT_NO_FATAL_FAILURE(wait_for_text("still-paused", "Resume (F4)"));
    const boot_report::Second& first = paused.front();
    const boot_report::Second& last = paused.back();
    const int64_t retraces = int64_t(last.retrace) - first.retrace;
    const int64_t clock = int64_t(last.clock) - first.clock, ticks = int64_t(last.tick) - first.tick;
    SCOPED_TRACE("seconds " + std::to_string(first.n) + " to " + std::to_string(last.n) + ": " +
                 std::to_string(retraces) + " retraces, the clock " + std::to_string(clock) + ", " +
                 std::to_string(ticks) + " ticks");
    EXPECT_GT(retraces, 0);
    EXPECT_GT(clock, 0);
    EXPECT_GT(ticks, 0);
    EXPECT_GE(2 * clock, retraces);
    EXPECT_GE(2 * ticks, retraces);
}

// At the launcher (no game given, none stored, the window's title says
// so) F1 opens the developer window over the launcher's picture, and F1
// again closes it.
TEST_F(BootDebugger, AtTheLauncherF1OpensTheDeveloperWindow) {
    link_assets();
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NE(start_game(x, {}, {},
                         std::string(kTitle) + " - No ROM is stored in " + data().string() +
                             ": choose Load ROM, or start with --rom <file>."),
              0u) << read_text(dir_ / "stderr.txt");
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", [](const rhi_test::Screenshot& s) {
        for (uint32_t y = 0; y < s.height; y += 8) {
            for (uint32_t x = 0; x < s.width; x += 8) {
                if (std::memcmp(s.at(x, y), s.at(0, 0), 3) != 0) return std::string();
            }
        }
        return std::string("the launcher is not drawn");
    }));
    x.key(window_, XK_F1);
    ASSERT_NO_FATAL_FAILURE(wait_for_text("developer-window", "Game editor"));
    EXPECT_TRUE(screen_text().find(shot, "Configuration").found());
    x.key(window_, XK_F1);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("closed", [](const rhi_test::Screenshot& s) {
        return screen_text().find(s, "Game editor").found() ? "the developer window stayed" : "";
    }));
}

// At the launcher the developer window's "Load pack" (on its Textures tab)
// opens the real chooser; SIGTERM, and the window's close, then end the program within a
// minute with its status, the chooser gone.
TEST_F(BootDebugger, AQuitWhileADeveloperWindowChooserIsOpenEndsTheProgram) {
    link_assets();
    struct Quit {
        const char* name;
        bool signal;
        int status;
    };
    const Quit quits[] = {{"SIGTERM", true, 128 + SIGTERM}, {"the window's close", false, 0}};
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const Quit& quit : quits) {
        SCOPED_TRACE(quit.name);
        x_ = &x;
        title_ = std::string(kTitle) + " - No ROM is stored in " + data().string() +
                 ": choose Load ROM, or start with --rom <file>.";
        // The developer window whole on the screen, its Textures tab's
        // buttons with it.
        const fs::path renderer_folder = dir_ / "xdg" / "dlr";
        fs::create_directories(renderer_folder);
        std::ofstream(renderer_folder / "dlr-imgui.ini") << "[Window][Game editor]\nPos=60,60\nSize=520,640\nCollapsed=0\n";
        // No save folder: every dialog is the real one.
        game_ = start({}, env({{"DISPLAY", x.name()}, {"ZRV_DEV_MODE", "1"}}));
        window_ = game_ > 0 ? x.wait_for(title_) : 0;
        ASSERT_NE(window_, 0u) << read_text(dir_ / "stderr.txt");
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string(quit.name) + " launcher", [](const rhi_test::Screenshot& s) {
            return std::memcmp(s.at(s.width / 2, s.height / 2), s.at(0, 0), 3) != 0 ? "" : "the launcher is not drawn";
        }));
        x.key(window_, XK_F1);
        ASSERT_NO_FATAL_FAILURE(wait_for_text(std::string(quit.name) + " developer window", "Game editor"));
        ASSERT_NO_FATAL_FAILURE(click_text(std::string(quit.name) + " textures tab", "Textures"));
        ASSERT_NO_FATAL_FAILURE(click_text(std::string(quit.name) + " load pack", "Load pack"));
        ASSERT_NE(x.wait_for("Open", 60s), 0u) << "no chooser\n" << read_text(dir_ / "stderr.txt");
        if (quit.signal) {
            ASSERT_EQ(kill(game_, SIGTERM), 0);
        } else {
            x.request_close(window_);
        }
        const int status = exit_status_within(game_, 60s);
        if (status >= 0) game_ = -1;
        EXPECT_EQ(status, quit.status) << read_text(dir_ / "stderr.txt");
        EXPECT_EQ(x.find("Open"), 0u) << "the chooser stayed";
        if (game_ > 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
            game_ = -1;
        }
    }
}

}  // namespace
