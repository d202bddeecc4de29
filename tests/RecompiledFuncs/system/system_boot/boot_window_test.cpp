// The boot program in its window: the game's own frames through the
// renderer on lavapipe (with the validation layer) under Xvfb, read back
// in screenshots. The title, the select menu and the selection screen show
// their scenes' colours, and the demonstration fight its arena's, probed at
// points of the game's 320 x 240 screen mapped into the window; in
// developer mode F1 shows the developer window over the game.
// With ZRV_KEEP_SCREENSHOTS the screenshots probed are kept.
#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <functional>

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

class BootWindow : public WindowedProgram {
protected:
    void SetUp() override {
        WindowedProgram::SetUp();
        const std::vector<uint8_t> rom = game_image::make_rom();
        std::ofstream(dir_ / "game.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    }
    void TearDown() override {
        if (game_ > 0 && waitpid(game_, nullptr, WNOHANG) == 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        WindowedProgram::TearDown();
    }

    // The game on the display with the input script; its window, or 0.
    Window start_game(XServer& x, const std::string& script, unsigned seconds,
                      const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> e = {{"DISPLAY", x.name()}, {"ZRV_INPUT_SCRIPT", script}};
        e.insert(extra.begin(), extra.end());
        game_ = start({"--rom", "game.z64", "--seconds", std::to_string(seconds)}, env(e));
        return game_ > 0 ? x.wait_for(kTitle) : 0;
    }

    // Screenshots until the probe finds nothing wrong within the time; the
    // last one is kept in shot.
    void wait_for_shot(XServer& x, const std::string& what,
                       const std::function<std::string(const rhi_test::Screenshot&)>& check,
                       std::chrono::seconds within = 30s) {
        std::string fault, error;
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            if (!x.screenshot(kTitle, shot, error, 5s)) {
                fault = error;
                continue;
            }
            fault = check(shot);
            if (fault.empty()) break;
        }
        keep(shot, std::to_string(++shots_) + "-" + what);
        ASSERT_EQ(fault, "") << what << "\n" << read_text(dir_ / "stderr.txt");
    }

    pid_t game_ = -1;
    int shots_ = 0;
    rhi_test::Screenshot shot;
};

// From the title to the selection screen, as the headless boot test plays
// it: player 1 opens the select menu and confirms the one-on-one, player 2
// joins on the selection screen.
const std::string kToTheSelection = "0-1:P2,240:P1+START,420-440:P1+A,600:P2+START";

// Each screen's colour over the whole game screen, corners and middle.
std::vector<Point> whole_screen(Rgb colour, const char* what) {
    return {{1, 1, colour, what}, {318, 1, colour, what}, {1, 238, colour, what}, {318, 238, colour, what},
            {160, 120, colour, what}};
}

TEST_F(BootWindow, TheTitleTheSelectMenuAndTheSelectionScreenShowTheirColours) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, kToTheSelection, 120);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    // The title (arena 24), the select menu over arena 42, the selection
    // screen's scene.
    wait_for_shot(x, "title", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(24), "the title's colour"));
    });
    wait_for_shot(x, "select-menu", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(42), "the select menu's colour"));
    });
    wait_for_shot(x, "selection", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(sp::kSelectionColour), "the selection screen's colour"));
    });
}

// The attract loop's demonstration is a fight of characters 0 and 1 on
// arena 0: the arena's colour fills the screen while the fighters' sprites
// are drawn over it (clear until the fighters take a palette slot).
TEST_F(BootWindow, TheDemonstrationFightShowsItsArenasColour) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, "120:P1+A", 120);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    wait_for_shot(x, "demonstration", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(0), "the demonstration arena's colour"));
    });
}

// In developer mode F1 shows the developer window at the top left over the
// game, the select menu waiting for a choice, whose colour stays right of
// it; F1 again gives the menu back as it was.
TEST_F(BootWindow, InDeveloperModeF1ShowsTheDeveloperWindowOverTheGame) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_game(x, "0-1:P2,240:P1+START", 120, {{"ZRV_DEV_MODE", "1"}});
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    wait_for_shot(x, "select-menu", [](const rhi_test::Screenshot& s) {
        return probe(s, whole_screen(scene(42), "the select menu's colour"));
    });
    const rhi_test::Screenshot before = shot;
    x.key(w, XK_F1);
    wait_for_shot(x, "developer-window", [&](const rhi_test::Screenshot& s) {
        return changed(before, s, 0, 0, s.width / 3, s.height / 3) > 20000 ? "" : "the developer window never showed";
    });
    EXPECT_EQ(probe(shot, {{300, 120, scene(42), "the menu right of the developer window"},
                           {300, 230, scene(42), "the menu right of the developer window"}}),
              "");
    x.key(w, XK_F1);
    wait_for_shot(x, "closed", [&](const rhi_test::Screenshot& s) {
        return changed(before, s, 0, 0, s.width, s.height) == 0 ? "" : "the developer window stayed";
    });
}

}  // namespace
