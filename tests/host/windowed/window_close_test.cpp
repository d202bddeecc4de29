// The window's close and a signal from the system against what the UI has
// on hand: the Mods page's "Install Mods" chooser open, or a click that
// changed a setting just before. The program's window under Xvfb, keys and
// clicks through the X server's test extension.
#include <X11/keysym.h>

#include <nlohmann/json.hpp>

#include "settings_files.h"
#include "shot_boxes.h"
#include "window_mode_probe.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;
using nlohmann::json;

constexpr const char* kChooser = "Open";
// Longer than any quit takes here, far shorter than a program that waits
// on its own dialog.
constexpr auto kQuitTime = 60s;

// The theme's primary blue: the "Install Mods" button at the footer's left.
bool primary(const uint8_t* p) { return p[2] >= 150 && p[2] - p[0] >= 100; }

class WindowClose : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }
    void start_afresh(XServer& x, const std::string& name) {
        for (const char* stored : {"general.json", "graphics.json"})
            for (const char* end : {"", ".bak"}) fs::remove(data() / (stored + std::string(end)));
        pad_reports_ = 0;
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(name + " launcher", launcher_entries_fault));
        w_ = x.find(title_);
    }
    // The launcher's Settings at the General page.
    void open_general() {
        keys(w_, {XK_Down, XK_Down, XK_Return});
        ASSERT_TRUE(wait_settings("tab 0")) << settings();
    }
    // From General to the Mods page with the pad, and the page's "Install
    // Mods" button found on the screen.
    void open_mods(const std::string& name, Box& install) {
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
        for (int tab = 1; tab <= 4; tab++) {
            ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
            ASSERT_TRUE(wait_settings("tab " + std::to_string(tab))) << settings();
        }
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(name + " mods", [&](const rhi_test::Screenshot& s) {
            install = find(s, 0, 0.75, 0.5, 1, primary);
            return install.count > 200 ? std::string() : "no Install Mods button";
        }));
    }
    // A fresh program on the Mods page.
    void start_on_the_mods_page(XServer& x, const std::string& name, Box& install) {
        ASSERT_NO_FATAL_FAILURE(start_afresh(x, name));
        ASSERT_NO_FATAL_FAILURE(open_general());
        ASSERT_NO_FATAL_FAILURE(open_mods(name, install));
    }
    void kill_left_program() {
        if (game_ > 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
            game_ = -1;
        }
    }
    int ended(std::chrono::seconds within) {
        const int status = wait_for_exit(within);
        if (pad_ >= 0) close(pad_);
        pad_ = -1;
        return status;
    }
    Window w_ = 0;
};

// Rumble Strength raised on General, the Mods page's "Install Mods" pressed,
// then a quit while its chooser is open: the program ends within the quit's
// time (with the signal's status for SIGTERM), the chooser gone, and the
// General file holds the change.
TEST_F(WindowClose, AQuitWhileTheInstallChooserIsOpenEndsTheProgram) {
    struct Quit {
        const char* name;
        std::function<void(XServer&)> send;
        int status;
    };
    const Quit quits[] = {
        {"SIGTERM", [this](XServer&) { ASSERT_EQ(kill(game_, SIGTERM), 0); }, 128 + SIGTERM},
        {"the window's close", [this](XServer& x) { x.request_close(w_); }, 0},
    };
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const Quit& quit : quits) {
        SCOPED_TRACE(quit.name);
        ASSERT_NO_FATAL_FAILURE(start_afresh(x, quit.name));
        ASSERT_NO_FATAL_FAILURE(open_general());
        const std::string before = reported("values");
        keys(w_, {XK_Down, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
        Box install;
        ASSERT_NO_FATAL_FAILURE(open_mods(quit.name, install));
        EXPECT_NE(reported("values"), before) << "the change was not taken";
        click_at(w_, install.mid_x(), install.mid_y());
        const Window chooser = x.wait_for(kChooser);
        ASSERT_NE(chooser, 0u) << "no chooser\n" << read_text(file("stderr.txt"));
        // The UI goes on beside the chooser: the pad's report takes its lock.
        EXPECT_NE(reported("values"), "");
        std::string error;
        if (x.screenshot(title_, shot, error)) keep(shot, std::string(quit.name) + " with the chooser");
        ASSERT_NO_FATAL_FAILURE(quit.send(x));
        EXPECT_EQ(ended(kQuitTime), quit.status) << read_text(file("stderr.txt"));
        EXPECT_EQ(x.find(kChooser), 0u) << "the chooser stayed";
        const json general = read_json(data() / "general.json");
        EXPECT_GT(number(general, "rumble_strength", 25), 25) << read_text(data() / "general.json");
        kill_left_program();
    }
}

// A fatal error of the UI's in a frame (as a mod's misuse of the UI gives)
// waits on its box, the frame holding the UI's lock. Behind the Install Mods
// chooser, SIGTERM ends the program; shown on its own, the window's close
// does (it asked the UI first and waited for good). Each within the quit's
// time, with the fatal error's status and its line, no chooser or box left.
TEST_F(WindowClose, AQuitWhileAFatalBoxWaitsEndsTheProgram) {
    struct Case {
        const char* name;
        bool chooser;
    };
    const Case cases[] = {{"behind the chooser, SIGTERM", true}, {"shown, the window's close", false}};
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box install;
        ASSERT_NO_FATAL_FAILURE(start_on_the_mods_page(x, c.name, install));
        if (c.chooser) {
            click_at(w_, install.mid_x(), install.mid_y());
            ASSERT_NE(x.wait_for(kChooser), 0u) << "no chooser\n" << read_text(file("stderr.txt"));
        }
        ASSERT_NO_FATAL_FAILURE(pad("fatal"));
        size_t at = 0;
        ASSERT_TRUE(wait_for_output("[fatal] in the frame", at)) << "no frame updated the element";
        if (c.chooser) {
            ASSERT_EQ(kill(game_, SIGTERM), 0);
        } else {
            ASSERT_NE(x.wait_for(kTitle), 0u) << "no box\n" << read_text(file("stderr.txt"));
            x.request_close(w_);
        }
        EXPECT_EQ(ended(kQuitTime), 1) << read_text(file("stderr.txt"));
        EXPECT_EQ(x.find(kChooser), 0u) << "the chooser stayed";
        EXPECT_EQ(x.find(kTitle), 0u) << "the box stayed";
        EXPECT_NE(read_text(file("stdout.txt")).find("[ERROR] Fatal error in mod - Internal error in UI context.", at),
                  std::string::npos)
            << read_text(file("stdout.txt")).substr(at);
        kill_left_program();
    }
}

// Two presses of the pad's A on "Install Mods", the second before the
// chooser shows, and a third while it is open: one chooser, and once it is
// closed no other comes after it.
TEST_F(WindowClose, PadPressesOnInstallModsOpenOneChooser) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    Box install;
    ASSERT_NO_FATAL_FAILURE(start_on_the_mods_page(x, "presses", install));
    ASSERT_NO_FATAL_FAILURE(pad("focus install mods"));
    ASSERT_NO_FATAL_FAILURE(pad("tap a"));
    ASSERT_NO_FATAL_FAILURE(pad("tap a"));
    const Window chooser = x.wait_for(kChooser);
    ASSERT_NE(chooser, 0u) << "no chooser\n" << read_text(file("stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(pad("tap a"));
    ASSERT_NO_FATAL_FAILURE(pad("handled"));
    x.key(chooser, XK_Escape);
    // The dialog thread runs what was queued behind the chooser, then says
    // so; a second chooser would show first.
    const std::string line = "dialogs\n";
    ASSERT_EQ(write(pad_, line.data(), line.size()), ssize_t(line.size()));
    bool idle = false;
    Window again = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 300s;
         !idle && again == 0 && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
        idle = read_text(file("stdout.txt")).find("[pad] dialogs\n", pad_reports_) != std::string::npos;
        const Window shown = x.find(kChooser);
        again = shown != chooser ? shown : 0;
    }
    EXPECT_EQ(again, 0u) << "a second chooser showed";
    EXPECT_TRUE(idle || again != 0) << "the chooser never closed";
    if (again != 0) x.key(again, XK_Escape);
    kill_left_program();
}

// A choice clicked on a page and the window's close sent at once: the close
// comes after the click. On General the change is in the file once the
// program has ended; on Graphics the page's question shows, and Discard
// ends the program.
TEST_F(WindowClose, ACloseRightAfterAClickComesAfterTheClick) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    // The choice of the radio row beside the selected one: the row's text
    // right of its underline, else left of it.
    auto other_choice = [&](size_t row, size_t rows, int& px, int& py) {
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("radio rows", [&](const rhi_test::Screenshot& s) -> std::string {
            const std::vector<Underline> lines = underlines(s);
            if (lines.size() != rows) return std::to_string(lines.size()) + " underlines:" + describe(lines);
            const Underline& l = lines[row];
            const uint32_t width = l.x1 - l.x0, gap = s.width / 100;
            const bool right = text_light(s, l.y, l.x1 + gap, l.x1 + gap + width) >= 150;
            const bool left = l.x0 > width + gap && text_light(s, l.y, l.x0 - gap - width, l.x0 - gap) >= 150;
            if (!right && !left) return "no other choice beside the selected one";
            px = int(right ? l.x1 + gap + width / 2 : l.x0 - gap - width / 2);
            py = int(l.y) - int(s.height / 60);
            return "";
        }));
    };

    // General: the last radio row is the two-player mode.
    ASSERT_NO_FATAL_FAILURE(start_afresh(x, "general"));
    ASSERT_NO_FATAL_FAILURE(open_general());
    int px = 0, py = 0;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("general rows", [](const rhi_test::Screenshot& s) {
        return underlines(s).empty() ? std::string("no radio rows") : "";
    }));
    const size_t general_rows = underlines(shot).size();
    ASSERT_NO_FATAL_FAILURE(other_choice(general_rows - 1, general_rows, px, py));
    x.click(w_, px, py);
    x.request_close(w_);
    EXPECT_EQ(ended(kQuitTime), 0) << read_text(file("stderr.txt"));
    const json general = read_json(data() / "general.json");
    EXPECT_TRUE(general.is_object() && general.value("two_players", "") == "On") << read_text(data() / "general.json");

    // Graphics: a Resolution clicked and not applied.
    ASSERT_NO_FATAL_FAILURE(start_afresh(x, "graphics"));
    ASSERT_NO_FATAL_FAILURE(open_general());
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    ASSERT_TRUE(wait_settings("tab 1")) << settings();
    ASSERT_NO_FATAL_FAILURE(other_choice(0, kRadioRows, px, py));
    x.click(w_, px, py);
    x.request_close(w_);
    std::string shown;
    bool ended_early = false;
    for (auto deadline = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(100ms)) {
        ended_early = waitpid(game_, nullptr, WNOHANG) == game_;
        if (ended_early || ((shown = reported("prompt")) != "hidden" && !shown.empty() && shown.rfind(" | ", 0) != 0))
            break;
    }
    if (ended_early) game_ = -1;
    ASSERT_FALSE(ended_early) << "the program ended without asking";
    EXPECT_EQ(shown.substr(0, shown.find(" | ")), "Graphics options have unapplied changes.");
    // The question's Apply (green) and Discard (red) outlines in the middle.
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("graphics asked", [](const rhi_test::Screenshot& s) {
        auto green = [](const uint8_t* p) { return p[1] >= 140 && p[1] - p[0] >= 60 && p[1] - p[2] >= 60; };
        auto red = [](const uint8_t* p) { return p[0] >= 140 && p[0] - p[1] >= 60 && p[0] - p[2] >= 60; };
        const bool both = find(s, 0.3, 0.5, 0.5, 0.65, green).count > 50 && find(s, 0.5, 0.5, 0.7, 0.65, red).count > 50;
        return both ? std::string() : "no Apply and Discard in the middle";
    }));
    keys(w_, {XK_Return});
    EXPECT_EQ(ended(kQuitTime), 0) << read_text(file("stderr.txt"));
}

}  // namespace
