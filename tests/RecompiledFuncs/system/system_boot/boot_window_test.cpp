// The boot program in its window: the game's own frames through the
// renderer on lavapipe (with the validation layer) under Xvfb, read back
// in screenshots. The title, the select menu and the selection screen show
// their scenes' colours, the demonstration fight its arena's, and a
// two-player round its arena's and each fighter's own, probed at points of
// the game's 320 x 240 screen mapped into the window (the fighters' points
// from the positions the game reports); player 1's walk moves its fighter
// on the screen; in developer mode F1 shows the developer window over the game.
// With ZRV_KEEP_SCREENSHOTS the screenshots probed are kept.
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "boot_report.h"
#include "game_image.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;
namespace sp = game_image::sprites;

struct Rgb {
    int r, g, b;
};
Rgb rgb(uint16_t c) {
    return {int(sp::channel(c, 11)), int(sp::channel(c, 6)), int(sp::channel(c, 1))};
}
Rgb scene(uint32_t n) {
    return rgb(sp::screen_colour(sp::scene_record_colour(n)));
}
bool near(const uint8_t* p, Rgb c) {
    return std::abs(p[0] - c.r) <= 12 && std::abs(p[1] - c.g) <= 12 && std::abs(p[2] - c.b) <= 12;
}
std::string text(const uint8_t* p) {
    char t[32];
    std::snprintf(t, sizeof t, "(%d, %d, %d)", p[0], p[1], p[2]);
    return t;
}

// The game's screen in the window: 320 x 240 scaled to the window's height
// or width, whichever is less, and centred.
struct Mapping {
    double scale = 1, x0 = 0, y0 = 0;
    explicit Mapping(const rhi_test::Screenshot& s) {
        scale = std::min(s.width / 320.0, s.height / 240.0);
        x0 = (s.width - 320 * scale) / 2;
        y0 = (s.height - 240 * scale) / 2;
    }
    // The window pixel at the middle of the game's pixel (x, y).
    const uint8_t* at(const rhi_test::Screenshot& s, double x, double y) const {
        return s.at(uint32_t(x0 + (x + 0.5) * scale), uint32_t(y0 + (y + 0.5) * scale));
    }
};

// The points a probe wants in their colours; "" when all are.
struct Point {
    double x, y;
    Rgb colour;
    const char* what;
};
std::string probe(const rhi_test::Screenshot& s, const std::vector<Point>& points) {
    const Mapping m(s);
    for (const Point& p : points) {
        const uint8_t* px = m.at(s, p.x, p.y);
        if (!near(px, p.colour)) {
            return std::string(p.what) + " at " + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + " is " +
                   text(px);
        }
    }
    return "";
}

// The boot program is the shot fixture's program (its pad's schedule is
// not used: the game reads its input script, and the presses the test sends
// as it goes).
class BootWindow : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        link_assets();
        game_image::write_rom(dir_ / "game.z64");
        title_ = kTitle;
    }
    void TearDown() override {
        if (presses_ >= 0) close(presses_);
        ShotProgram::TearDown();
    }

    // The game on the display with the input script and the FIFO of the
    // test's presses; its window, or 0. The run's --seconds outlast every
    // wait of a test (the fixture ends the game with the test).
    Window start_game(XServer& x, const std::string& script, const std::map<std::string, std::string>& extra = {}) {
        x_ = &x;
        const fs::path fifo = dir_ / "presses";
        if (mkfifo(fifo.c_str(), 0600) != 0) return 0;
        // Opened for reading too, so it never waits for the game's end.
        presses_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        std::map<std::string, std::string> e = {
            {"DISPLAY", x.name()}, {"ZRV_INPUT_SCRIPT", script}, {"ZRV_BOOT_PRESSES", fifo.string()}};
        // A frame limit the tests run under is the game's too.
        if (const char* fps = std::getenv("ZRV_FPS")) e["ZRV_FPS"] = fps;
        e.insert(extra.begin(), extra.end());
        game_ = start({"--rom", "game.z64", "--seconds", "1800"}, env(e));
        return game_ > 0 && presses_ >= 0 ? x.wait_for(kTitle) : 0;
    }

    // Presses (a script line keyed by the game's ticks from now) for the game.
    void press(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(presses_, text.data(), text.size()), ssize_t(text.size()));
    }

    // The press again every period until a second the game reports from
    // then on shows the next screen: a busy machine, or a frame limit,
    // brings each screen up later than its VIs at full speed.
    void press_until(const std::string& next, const std::string& line,
                     const std::function<bool(const boot_report::Second&)>& shown,
                     std::chrono::milliseconds every = 1000ms) {
        const size_t before = boot_report::seconds(read_text(dir_ / "stdout.txt")).size();
        for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;) {
            ASSERT_NO_FATAL_FAILURE(press(line));
            for (auto until = std::chrono::steady_clock::now() + every; std::chrono::steady_clock::now() < until;
                 std::this_thread::sleep_for(100ms)) {
                const std::vector<boot_report::Second> s = boot_report::seconds(read_text(dir_ / "stdout.txt"));
                if (s.size() > before && std::any_of(s.begin() + std::ptrdiff_t(before), s.end(), shown)) return;
            }
        }
        FAIL() << next << " never came with " << line << "\n" << read_text(dir_ / "stdout.txt");
    }

    // Player 1's way to the title (the power-on screen takes A), then to
    // the select menu (the title's start).
    void to_the_title() {
        ASSERT_NO_FATAL_FAILURE(press_until("the title", "0-12:P1+A", [](const boot_report::Second& s) {
            return s.arena == 24 || s.arena == 43;
        }));
    }
    void to_the_select_menu() {
        ASSERT_NO_FATAL_FAILURE(
            press_until("the select menu", "0-12:P1+START", [](const boot_report::Second& s) { return s.phase == 20; }));
    }
    // A held over one of the menu's polls (every 12 ticks) confirms the
    // one-on-one; player 1 is then entering (state 3).
    void confirm_the_one_on_one() {
        ASSERT_NO_FATAL_FAILURE(
            press_until("the one-on-one", "0-20:P1+A", [](const boot_report::Second& s) { return s.side1 == 3; }));
    }

    // The game's latest fight line, if it has reported one.
    bool latest_fight(boot_report::FightLine& line) const {
        const std::vector<boot_report::FightLine> all = boot_report::fight_lines(read_text(dir_ / "stdout.txt"));
        if (all.empty()) return false;
        line = all.back();
        return true;
    }

    // The longest a screen may take to come up: a frame limit of 10 a second
    // runs the game at a sixth of its speed, and a busy machine slower.
    static constexpr std::chrono::seconds kPatience{300};
    int presses_ = -1;
};

// Player 2's controller is there from the start (it joins on the selection
// screen, or never: a one-player game against the computer).
const std::string kSecondPad = "0-1:P2";

// Each screen's colour over the whole game screen, corners and middle.
std::vector<Point> whole_screen(Rgb colour, const char* what) {
    return {{1, 1, colour, what}, {318, 1, colour, what}, {1, 238, colour, what}, {318, 238, colour, what},
            {160, 120, colour, what}};
}

// The select menu over arena 42, which waits for a choice.
std::string select_menu_fault(const rhi_test::Screenshot& s) {
    return probe(s, whole_screen(scene(42), "the select menu's colour"));
}

TEST_F(BootWindow, TheTitleTheSelectMenuAndTheSelectionScreenShowTheirColours) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, kSecondPad);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    // The title (arena 24), the select menu over arena 42, the selection
    // screen's scene.
    ASSERT_NO_FATAL_FAILURE(to_the_title());
    wait_for_shot("title", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(24), "the title's colour"));
    }, kPatience);
    ASSERT_NO_FATAL_FAILURE(to_the_select_menu());
    wait_for_shot("select-menu", select_menu_fault, kPatience);
    ASSERT_NO_FATAL_FAILURE(confirm_the_one_on_one());
    wait_for_shot("selection", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(sp::kSelectionColour), "the selection screen's colour"));
    }, kPatience);
}

// The attract loop's demonstration is a fight of characters 0 and 1 on
// arena 0: the arena's colour fills the screen around the fighters.
TEST_F(BootWindow, TheDemonstrationFightShowsItsArenasColour) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, kSecondPad);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    ASSERT_NO_FATAL_FAILURE(to_the_title());
    wait_for_shot("demonstration", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(0), "the demonstration arena's colour"));
    }, kPatience);
}

// A fighter's sprite on the screen: 48 wide and 64 high, its left edge the
// fighter's x from the fixed camera's (the stage's view) and the drawing
// origin's 2, hanging below y 0; drawn in bands of 18 rows.
double sprite_left(int x) {
    return x - game_image::kStageView + 2;
}
double sprite_middle(int x) {
    return sprite_left(x) + 24;
}
constexpr double kSpriteMiddleY = 32;

// The round's probe at the game's latest positions: the arena's colour in
// the corners and below the fighters, and each fighter's colour (of the
// characters chosen, as the game reports them) down its middle, inside its
// bands and on both sides of each band's edge, and with `corners` at both
// ends of its top row, the picture's first and last texels of a row. ""
// when all hold, else what is wrong.
std::string round_probe(const rhi_test::Screenshot& s, const boot_report::FightLine& at,
                        const uint32_t (&characters)[2], bool corners) {
    const Rgb arena = scene(0);
    std::vector<Point> points = {{1, 120, arena, "the arena's colour"},   {318, 120, arena, "the arena's colour"},
                                 {1, 238, arena, "the arena's colour"},   {318, 238, arena, "the arena's colour"},
                                 {160, 150, arena, "the arena's colour"}};
    const char* what[2] = {"player 1's fighter", "player 2's fighter"};
    for (int p = 0; p < 2; ++p) {
        const Rgb colour = rgb(sp::character_colour(characters[p]));
        for (double y : {0.0, 10.0, 17.0, 18.0, kSpriteMiddleY, 35.0, 36.0, 53.0, 54.0, 63.0}) {
            points.push_back({sprite_middle(at.x[p]), y, colour, what[p]});
        }
        if (corners) {
            points.push_back({sprite_left(at.x[p]) + 1, 0, colour, what[p]});
            points.push_back({sprite_left(at.x[p]) + 46, 0, colour, what[p]});
        }
    }
    return probe(s, points);
}

// A two-player round on arena 0 (the image's arena for them) of the
// characters the players chose (1 and 4 as the test plays it: each moves
// one cell from its start; two others when a move goes further, but never
// the same two: the players start on cells 0 and 5): the arena's colour
// around both fighters, each drawn in its own character's colour where the
// game places it. Player 1 opens the select menu and confirms the
// one-on-one, player 2 joins on the selection screen, then each moves and
// confirms (its side done, state 4; the last one's state may turn 1 before
// a second reports it, as the selection closes). Once the round is up,
// player 1 holds left: its fighter is drawn where it has walked to and the
// arena shows where it stood at the round's start (24 pixels left of the
// middle; the first shot may come after the walk began).
TEST_F(BootWindow, ATwoPlayerRoundShowsItsArenaAndFightersAndPlayerOnesWalk) {
    using boot_report::Second;
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, kSecondPad);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    ASSERT_NO_FATAL_FAILURE(to_the_title());
    ASSERT_NO_FATAL_FAILURE(to_the_select_menu());
    ASSERT_NO_FATAL_FAILURE(confirm_the_one_on_one());
    ASSERT_NO_FATAL_FAILURE(press_until("player 2's join", "0-12:P2+START", [](const Second& s) { return s.side2 == 3; }));
    const auto closed = [](const Second& s) { return s.phase == 13 || s.phase == 6 || s.phase == 7 || s.phase == 2; };
    ASSERT_NO_FATAL_FAILURE(
        press_until("player 1's move", "0-6:P1+DR", [](const Second& s) { return s.choice1 > 0; }, 2000ms));
    ASSERT_NO_FATAL_FAILURE(press_until("player 1's choice", "0-6:P1+L", [&](const Second& s) {
        return s.side1 == 4 || closed(s);
    }, 2000ms));
    ASSERT_NO_FATAL_FAILURE(press_until("player 2's move", "0-6:P2+DL", [](const Second& s) {
        return s.choice2 >= 0 && s.choice2 != 5;
    }, 2000ms));
    ASSERT_NO_FATAL_FAILURE(press_until("player 2's choice", "0-6:P2+L", [&](const Second& s) {
        return s.side2 == 4 || closed(s);
    }, 2000ms));
    boot_report::FightLine start;
    uint32_t chosen[2] = {0, 0};
    wait_for_shot("round", [&](const rhi_test::Screenshot& s) {
        if (!latest_fight(start) || start.phase != 2) return std::string("the round has not started");
        const std::vector<boot_report::Second> seconds = boot_report::seconds(read_text(dir_ / "stdout.txt"));
        if (seconds.empty() || seconds.back().phase != 2) return std::string("no second of the round reported");
        chosen[0] = uint32_t(seconds.back().choice1);
        chosen[1] = uint32_t(seconds.back().choice2);
        return round_probe(s, start, chosen, true);
    }, kPatience);
    EXPECT_NE(chosen[0], chosen[1]) << "the fighters' colours would not tell their palettes apart";
    ASSERT_NO_FATAL_FAILURE(press("0-1200:P1+DL"));
    boot_report::FightLine walked;
    wait_for_shot("walked", [&](const rhi_test::Screenshot& s) {
        constexpr int kStartX = -24;
        if (!latest_fight(walked)) return std::string("no fight line");
        if (walked.x[0] > kStartX - 40)
            return "player 1 has not walked: x " + std::to_string(walked.x[0]) + ", phase " +
                   std::to_string(walked.phase) + " at " + std::to_string(walked.ms) + " ms";
        const std::string fault = round_probe(s, walked, chosen, false);
        return fault.empty() ? probe(s, {{sprite_middle(kStartX), kSpriteMiddleY, scene(0), "where player 1 stood"}})
                             : fault;
    }, kPatience);
}

// In developer mode F1 shows the developer window at the top left over the
// game, the select menu waiting for a choice, whose colour stays right of
// it; F1 again gives the menu back as it was.
TEST_F(BootWindow, InDeveloperModeF1ShowsTheDeveloperWindowOverTheGame) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, kSecondPad, {{"ZRV_DEV_MODE", "1"}});
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    ASSERT_NO_FATAL_FAILURE(to_the_title());
    ASSERT_NO_FATAL_FAILURE(to_the_select_menu());
    wait_for_shot("select-menu", select_menu_fault, kPatience);
    const rhi_test::Screenshot before = shot;
    x.key(w, XK_F1);
    wait_for_shot("developer-window", [&](const rhi_test::Screenshot& s) {
        return changed(before, s, 0, 0, s.width / 3, s.height / 3) > 20000 ? "" : "the developer window never showed";
    });
    EXPECT_EQ(probe(shot, {{300, 120, scene(42), "the menu right of the developer window"},
                           {300, 230, scene(42), "the menu right of the developer window"}}),
              "");
    x.key(w, XK_F1);
    wait_for_shot("closed", [&](const rhi_test::Screenshot& s) {
        return changed(before, s, 0, 0, s.width, s.height) == 0 ? "" : "the developer window stayed";
    });
}

// The window manager's close during the game opens the quit prompt over
// the select menu (which waits for a choice), and its "Quit" ends the
// program with status 0 at once, long before the run's --seconds: the
// game's report stops with the game, and nothing waits for the run's time.
TEST_F(BootWindow, QuitInTheQuitPromptEndsTheProgramAtOnce) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, kSecondPad);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    ASSERT_NO_FATAL_FAILURE(to_the_title());
    ASSERT_NO_FATAL_FAILURE(to_the_select_menu());
    wait_for_shot("select-menu", select_menu_fault, kPatience);
    x.request_close(w);
    wait_for_shot("quit prompt", [](const rhi_test::Screenshot& s) {
        return probe(s, {{1, 1, scene(42), ""}}).empty() ? "no quit prompt over the menu" : "";
    });
    // The prompt's focus starts on "Cancel"; "Quit" is left of it.
    x.key(w, XK_Left);
    x.key(w, XK_Return);
    EXPECT_EQ(wait_for_exit(30s), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace
