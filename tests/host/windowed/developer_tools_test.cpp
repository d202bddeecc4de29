// The renderer's developer tools in the windowed program: the synthetic test
// game in developer mode draws a scripted display list (two overlapping
// quads over a grey fill) under Xvfb on lavapipe; F1 shows the developer
// window over the picture and F1 again removes it, also where the picture
// stands still.
// With ZRV_KEEP_SCREENSHOTS the three pictures are kept.
#include <X11/keysym.h>

#include <functional>

#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

bool near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

// Pixels of the scene's colours: the grey fill, red A and blue B.
struct Colours {
    size_t grey = 0, red = 0, blue = 0;
};
Colours count(const rhi_test::Screenshot& s) {
    Colours c;
    for (uint32_t y = 0; y < s.height; y++) {
        for (uint32_t x = 0; x < s.width; x++) {
            const uint8_t* p = s.at(x, y);
            // The fill's grey, whatever the window's colour curve makes of it.
            c.grey += near(p, p[1], p[1], p[1]) && p[1] > 40 && p[1] < 200;
            c.red += near(p, 255, 0, 0);
            c.blue += near(p, 0, 0, 255);
        }
    }
    return c;
}

// Whether the fill reaches both sides of the window: on a busy machine the
// first frames, which may stand still for seconds, show the game's 4:3
// picture between black bars before the widescreen one takes their place.
bool fills_the_width(const rhi_test::Screenshot& s) {
    for (const uint32_t x : {s.width / 50, s.width - 1 - s.width / 50}) {
        const uint8_t* p = s.at(x, s.height / 2);
        if (!near(p, p[1], p[1], p[1]) || p[1] <= 40 || p[1] >= 200) return false;
    }
    return true;
}

// The synthetic game built with the scripted display list (the test may
// put the plain one in its place).
class DeveloperTools : public WindowedProgram {
protected:
    void SetUp() override {
        WindowedProgram::SetUp();
        fs::copy_file(SCRIPTED_DL_GAME_PATH, exe_, fs::copy_options::overwrite_existing);
    }
    // The plain synthetic game in the scripted one's place, whose picture
    // stands still, black, started in developer mode on the display.
    void start_the_plain_game(XServer& x) {
        fs::copy_file(SYNTHETIC_GAME_PATH, exe_, fs::copy_options::overwrite_existing);
        ASSERT_NE(x.display(), nullptr) << "no X server could be started";
        ASSERT_NE(start_in_developer_mode(x), 0u) << read_text(dir_ / "stderr.txt");
    }
    void TearDown() override {
        if (game_ > 0 && waitpid(game_, nullptr, WNOHANG) == 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        WindowedProgram::TearDown();
    }

    // The first screenshot within the time that passes the check; the last
    // one taken otherwise (or none).
    bool shot_where(XServer& x, const std::function<bool(const rhi_test::Screenshot&)>& check,
                    rhi_test::Screenshot& shot, std::chrono::seconds within = 300s) {
        std::string error;
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(200ms)) {
            if (x.screenshot(kTitle, shot, error, 5s) && check(shot)) return true;
        }
        return false;
    }

    // The program in developer mode on the display; its window, or 0. It
    // runs until the fixture ends it: a loaded machine may take minutes to
    // show the picture.
    Window start_in_developer_mode(XServer& x) {
        game_ = start({"--rom", "synthetic.z64", "--seconds", "3600"}, env({{"DISPLAY", x.name()}, {"ZRV_DEV_MODE", "1"}}));
        return game_ > 0 ? x.wait_for(kTitle) : 0;
    }

    // F1 on the program's window, seen to land: the test listens for the
    // window's key presses on its own connection, and a press the X server
    // handed elsewhere (the focus not yet on the window) is pressed again,
    // saying so. The window is looked up again for each press.
    void press_f1(XServer& x) {
        Display* d = x.display();
        for (int press = 1;; ++press) {
            const Window w = x.wait_for(kTitle);
            ASSERT_NE(w, 0u) << "the program's window is gone";
            XSelectInput(d, w, KeyPressMask);
            x.key(w, XK_F1);
            XEvent seen{};
            bool landed = false;
            for (auto until = std::chrono::steady_clock::now() + 5s; !landed && std::chrono::steady_clock::now() < until;
                 std::this_thread::sleep_for(20ms)) {
                XSync(d, False);
                while (XCheckWindowEvent(d, w, KeyPressMask, &seen)) {
                    landed = landed || seen.xkey.keycode == XKeysymToKeycode(d, XK_F1);
                }
            }
            XSelectInput(d, w, NoEventMask);
            if (landed) return;
            ASSERT_LT(press, 5) << "F1 never reached the program's window";
            std::printf("[test] F1 did not reach the program's window (press %d); pressing again\n", press);
        }
    }

    // F1 shows the developer window at the top left over the picture, the
    // rest of which stays; F1 again gives the picture back as it was. The
    // game runs on until the fixture ends it. A press that reached the
    // window but shows nothing for 90 s (a loaded machine shows it within
    // 40) was lost on the program's side: it is pressed again, saying so.
    void toggle_developer_window(XServer& x, const rhi_test::Screenshot& picture) {
        const uint32_t wide = picture.width, high = picture.height;
        rhi_test::Screenshot tools;
        // A loaded machine may show a frame caught mid-way: the first shot
        // with the window and the picture right of it whole counts.
        bool shown = false, whole = false;
        auto seen = [&](const rhi_test::Screenshot& s) {
            shown = shown || changed(picture, s, 0, 0, wide / 3, high / 3) > 20000;
            return shown && changed(picture, s, wide / 2, 0, wide, high) == 0;
        };
        for (int press = 1; press <= 3 && !shown; ++press) {
            if (press > 1) std::printf("[test] no developer window 90 s after F1 press %d; pressing again\n", press - 1);
            ASSERT_NO_FATAL_FAILURE(press_f1(x));
            whole = shot_where(x, seen, tools, 90s);
        }
        // Shown, but not yet whole within that press's time.
        if (shown && !whole) whole = shot_where(x, seen, tools, 210s);
        keep(tools, "developer-window");
        ASSERT_TRUE(shown) << "the developer window never showed after three presses\n" << read_text(dir_ / "stderr.txt");
        EXPECT_TRUE(whole) << "the picture right of it changed: " << changed(picture, tools, wide / 2, 0, wide, high);

        ASSERT_NO_FATAL_FAILURE(press_f1(x));
        rhi_test::Screenshot closed;
        const bool gone = shot_where(x, [&](const rhi_test::Screenshot& s) {
            return changed(picture, s, 0, 0, wide, high) == 0;
        }, closed);
        keep(closed, "closed");
        EXPECT_TRUE(gone) << "the developer window stayed";
    }

    pid_t game_ = -1;
};

TEST_F(DeveloperTools, F1ShowsTheDeveloperWindowOverThePictureAndF1HidesIt) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const Window w = start_in_developer_mode(x);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");

    // The scene: a grey fill with the red quad and the blue one, A over B.
    // Two shots in a row that agree: the picture as it stays.
    rhi_test::Screenshot picture, last;
    const bool drawn = shot_where(x, [&](const rhi_test::Screenshot& s) {
        const Colours c = count(s);
        const bool same = !last.rgb.empty() && changed(last, s, 0, 0, s.width, s.height) == 0;
        last = s;
        return same && c.grey > 100000 && c.red > 10000 && c.blue > 10000 && fills_the_width(s);
    }, picture);
    keep(picture, "picture");
    ASSERT_TRUE(drawn) << read_text(dir_ / "stderr.txt");
    toggle_developer_window(x, picture);
}

// The case: the plain synthetic game's display list draws nothing
// the renderer knows, so its picture stands still and no full sync presents
// early; the developer window is drawn all the same.
TEST_F(DeveloperTools, TheDeveloperWindowIsDrawnOverAPictureThatStandsStill) {
    XServer x(dir_);
    ASSERT_NO_FATAL_FAILURE(start_the_plain_game(x));
    rhi_test::Screenshot first, picture;
    std::string error;
    ASSERT_TRUE(x.screenshot(kTitle, first, error)) << error;
    // Two shots a second apart that agree: the picture stands still.
    const bool still = shot_where(x, [&](const rhi_test::Screenshot& s) {
        const bool same = changed(first, s, 0, 0, s.width, s.height) == 0;
        first = s;
        std::this_thread::sleep_for(1s);
        return same;
    }, picture);
    keep(picture, "picture");
    ASSERT_TRUE(still);
    toggle_developer_window(x, picture);
}

// F1 pressed as soon as the window shows, before the renderer has drawn a
// frame (a loaded machine shows the window black for many seconds): the
// press is kept, and the developer window comes once it can be drawn.
TEST_F(DeveloperTools, AnF1PressedBeforeTheFirstFrameShowsTheDeveloperWindow) {
    XServer x(dir_);
    ASSERT_NO_FATAL_FAILURE(start_the_plain_game(x));
    ASSERT_NO_FATAL_FAILURE(press_f1(x));
    // The plain game's picture is black: the developer window is what
    // lights the top left.
    rhi_test::Screenshot tools;
    const bool shown = shot_where(x, [&](const rhi_test::Screenshot& s) {
        rhi_test::Screenshot black = s;
        std::fill(black.rgb.begin(), black.rgb.end(), uint8_t(0));
        return changed(black, s, 0, 0, s.width / 3, s.height / 3) > 20000;
    }, tools);
    keep(tools, "developer-window");
    EXPECT_TRUE(shown) << "the developer window never showed after an early F1\n" << read_text(dir_ / "stderr.txt");
}

}  // namespace
