// A change on a page of the settings, then a quit from there: the header's
// quit icon, the window's close or a signal from the system. Once the
// program has ended, the page's file holds the change, as leaving the page
// would have written it: the General page's Rumble Strength, a cleared row
// of the Controls page, the Sound page's Main Volume, a mod's own setting
// (whose page covers the header's icons). A Graphics change not applied
// asks first, as the page's close does. The program's window under Xvfb,
// keys and clicks through the X server's test extension.
#include <X11/keysym.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "settings_files.h"
#include "shot_boxes.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;
using nlohmann::json;

bool lit(const uint8_t* p) { return *std::max_element(p, p + 3) >= 140; }
// The outlines of the question's Apply (green) and Discard (red).
bool green(const uint8_t* p) { return p[1] >= 140 && p[1] - p[0] >= 60 && p[1] - p[2] >= 60; }
bool red(const uint8_t* p) { return p[0] >= 140 && p[0] - p[1] >= 60 && p[0] - p[2] >= 60; }
// The warm outline of "Configure".
bool warm(const uint8_t* p) { return p[0] >= 180 && p[0] - p[2] >= 80; }

// The header's two icons at its right end, quit then close: light pixels in
// the modal's top strip right of its tabs, in two runs of columns.
std::vector<Box> header_icons(const rhi_test::Screenshot& s) {
    std::vector<Box> icons;
    const uint32_t x0 = s.width * 80 / 100, y0 = s.height * 3 / 100, y1 = s.height * 15 / 100;
    for (uint32_t x = x0; x < s.width; x++) {
        const Box column = find_pixels(s, x, y0, x + 1, y1, lit);
        if (column.count == 0) continue;
        if (icons.empty() || x > icons.back().x1 + 6) icons.push_back({});
        for (uint32_t y = column.y0; y <= column.y1; y++)
            if (lit(s.at(x, y))) icons.back().add(x, y);
    }
    return icons;
}

// A change on a page, and what is wrong with the page's file once the
// program has ended.
struct Page {
    const char* name;
    std::function<void()> change;
    std::function<std::string(const json&)> fault;
    fs::path file;
    bool quit_icon_shown = true;  // a mod's options cover the header
};

class SettingsQuit : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
        fs::create_directories(data() / "mods" / "first_mod");
        std::ofstream(data() / "mods" / "first_mod" / "mod.json")
            << R"({"game_id": "synth", "id": "first_mod", "display_name": "first_mod", "version": "1.0.0", )"
               R"("authors": ["me"], "minimum_zrv_version": "0.1.0", "config_schema": {"options": [)"
               R"({"id": "power", "name": "Power", "type": "Number", "min": 0, "max": 100, "step": 1, )"
               R"("precision": 0, "default": 10}]}})";
        std::ofstream(data() / "mods.json") << R"({"enabled_mods": ["first_mod"], "mod_order": ["first_mod"]})";
    }

    // From the launcher, the entry that many steps down: the settings open
    // at the tab.
    void open_settings(int steps, const std::string& tab) {
        for (int i = 0; i < steps; i++) keys(w_, {XK_Down});
        keys(w_, {XK_Return});
        ASSERT_TRUE(wait_settings(tab)) << "the settings did not open at " << tab << ": " << settings();
    }
    // From the General page (the launcher's Settings) to the tab the pad's
    // right shoulder reaches in that many steps.
    void open_tab_by_pad(int steps) {
        ASSERT_NO_FATAL_FAILURE(open_settings(2, "tab 0"));
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
        for (int tab = 1; tab <= steps; tab++) {
            ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
            ASSERT_TRUE(wait_settings("tab " + std::to_string(tab))) << "tab " << tab << " did not open: " << settings();
        }
    }
    Page general_page() {
        return {"General",
                [this] {
                    ASSERT_NO_FATAL_FAILURE(open_settings(2, "tab 0"));
                    keys(w_, {XK_Down, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
                },
                [](const json& j) -> std::string {
                    return number(j, "rumble_strength", 25) > 25 ? "" : "Rumble Strength not raised";
                },
                data() / "general.json"};
    }
    Page controls_page() {
        return {"Controls",
                [this] {
                    ASSERT_NO_FATAL_FAILURE(open_settings(1, "tab 2"));
                    keys(w_, {XK_Down, XK_Right, XK_Right, XK_Return});
                },
                [](const json& j) -> std::string {
                    return cleared_inputs(j, "Controller").size() == 1 ? "" : "no row cleared";
                },
                data() / "controls.json"};
    }
    // Once the program holds a change the pad's "values" did not show.
    void wait_for_change(const std::string& before) {
        std::string now;
        for (auto deadline = std::chrono::steady_clock::now() + 300s;
             (now = reported("values")) == before && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_NE(now, before) << "the program never held the change";
    }
    // A fresh start on the launcher, the files of the pages gone.
    void start_afresh(XServer& x, const std::string& name) {
        for (const char* stored :
             {"general.json", "graphics.json", "controls.json", "sound.json", "mod_config/first_mod.json"})
            for (const char* end : {"", ".bak"}) fs::remove(data() / (stored + std::string(end)));
        pad_reports_ = 0;
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(name + " launcher", launcher_entries_fault));
        w_ = x.find(title_);
    }
    void expect_ended(int status, const Page& page) {
        EXPECT_EQ(wait_for_exit(), status) << read_text(file("stderr.txt"));
        if (pad_ >= 0) close(pad_);
        pad_ = -1;
        const json seen = read_json(page.file);
        EXPECT_EQ(page.fault(seen), "") << page.file.filename() << " holds " << read_text(page.file);
    }

    // The header's quit icon, pressed where the screen shows it.
    void press_quit_icon() {
        std::vector<Box> icons;
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("header icons", [&](const rhi_test::Screenshot& s) -> std::string {
            icons = header_icons(s);
            return icons.size() >= 2 ? "" : std::to_string(icons.size()) + " icons at the header's right end";
        }));
        const Box& quit = icons[icons.size() - 2];
        click_at(w_, quit.mid_x(), quit.mid_y());
    }
    Window w_ = 0;
};

TEST_F(SettingsQuit, AQuitFromTheSettingsKeepsThePagesChange) {
    const fs::path mod_file = data() / "mod_config" / "first_mod.json";
    const Page pages[] = {
        general_page(),
        controls_page(),
        {"a mod's options",
         [this] {
             ASSERT_NO_FATAL_FAILURE(open_settings(3, "tab 4"));
             Box configure;
             ASSERT_NO_FATAL_FAILURE(wait_for_shot("mods", [&](const rhi_test::Screenshot& s) -> std::string {
                 configure = find(s, 0.6, 0.7, 1, 0.85, warm);
                 return configure.count > 100 ? "" : "no Configure";
             }));
             click_at(w_, configure.mid_x(), configure.mid_y());
             ASSERT_NO_FATAL_FAILURE(wait_for_shot("mod's options", [&](const rhi_test::Screenshot& s) -> std::string {
                 const bool covered = find(s, 0.6, 0.7, 1, 0.85, warm).count < configure.count / 2;
                 return covered ? "" : "the mod's options are not shown";
             }));
             keys(w_, {XK_Down, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
         },
         [](const json& j) -> std::string { return number(j, "power", 10) > 10 ? "" : "Power not raised"; },
         mod_file, false},
    };
    struct Quit {
        const char* name;
        std::function<void(XServer&)> press;
        bool icon;
    };
    const Quit quits[] = {
        {"the quit icon", [this](XServer&) { ASSERT_NO_FATAL_FAILURE(press_quit_icon()); }, true},
        {"the window's close", [this](XServer& x) { x.request_close(w_); }, false},
    };

    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const Page& page : pages) {
        for (const Quit& quit : quits) {
            if (quit.icon && !page.quit_icon_shown) continue;
            const std::string name = std::string(page.name) + ", then " + quit.name;
            SCOPED_TRACE(name);
            ASSERT_NO_FATAL_FAILURE(start_afresh(x, name));
            ASSERT_NO_FATAL_FAILURE(page.change());
            std::string error;
            if (x.screenshot(title_, shot, error)) keep(shot, name + " changed");
            ASSERT_NO_FATAL_FAILURE(quit.press(x));
            expect_ended(0, page);
        }
    }
}

// The same changes, then the signal of a log-out (SIGHUP), of a stop from
// outside (SIGTERM) or of Ctrl+C (SIGINT): the program ends as after a quit,
// with the signal's status. The signal comes once the program holds the
// change.
TEST_F(SettingsQuit, ASignalEndsAsAQuitAndKeepsThePagesChange) {
    struct Case {
        Page page;
        int signal;
    };
    const Case cases[] = {
        {general_page(), SIGTERM},
        {controls_page(), SIGINT},
        {{"Sound",
          [this] {
              ASSERT_NO_FATAL_FAILURE(open_tab_by_pad(3));
              keys(w_, {XK_Down, XK_Left, XK_Left, XK_Left});
          },
          [](const json& j) -> std::string {
              return number(j, "main_volume", 100) < 100 ? "" : "Main Volume not lowered";
          },
          data() / "sound.json"},
         SIGHUP},
    };
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const Case& c : cases) {
        const std::string name = std::string(c.page.name) + ", then " + strsignal(c.signal);
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(start_afresh(x, name));
        const std::string before = reported("values");
        ASSERT_NO_FATAL_FAILURE(c.page.change());
        ASSERT_NO_FATAL_FAILURE(wait_for_change(before));
        ASSERT_EQ(kill(game_, c.signal), 0);
        expect_ended(128 + c.signal, c.page);
    }
}

// A Resolution chosen on the Graphics page and not applied, then the quit
// icon or the window's close: the page's question shows, and the program
// ends after either answer; Apply writes the change first, Discard drops it.
TEST_F(SettingsQuit, AQuitFromGraphicsAsksAboutItsUnappliedChange) {
    struct Case {
        const char* name;
        std::function<void(XServer&)> quit;
        const char* answer;
        std::initializer_list<KeySym> keys;
        bool written;
    };
    const Case cases[] = {
        {"the quit icon, then Apply", [this](XServer&) { ASSERT_NO_FATAL_FAILURE(press_quit_icon()); }, "Apply",
         {XK_Left, XK_Return}, true},
        {"the window's close, then Discard", [this](XServer& x) { x.request_close(w_); }, "Discard", {XK_Return},
         false},
    };
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start_afresh(x, c.name));
        ASSERT_NO_FATAL_FAILURE(open_tab_by_pad(1));
        const std::string before = reported("values");
        keys(w_, {XK_Down, XK_Left, XK_Return});
        ASSERT_NO_FATAL_FAILURE(wait_for_change(before));
        ASSERT_NO_FATAL_FAILURE(c.quit(x));
        std::string shown;
        bool ended = false;
        for (auto deadline = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            ended = waitpid(game_, nullptr, WNOHANG) == game_;
            // A prompt just shown has its texts from its next update.
            if (ended || ((shown = reported("prompt")) != "hidden" && !shown.empty() && shown.rfind(" | ", 0) != 0))
                break;
        }
        if (ended) game_ = -1;
        ASSERT_FALSE(ended) << "the program ended without asking";
        EXPECT_EQ(shown.substr(0, shown.find(" | ")), "Graphics options have unapplied changes.");
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string(c.name) + " asked", [](const rhi_test::Screenshot& s) {
            const bool both = find(s, 0.3, 0.5, 0.5, 0.65, green).count > 50 && find(s, 0.5, 0.5, 0.7, 0.65, red).count > 50;
            return both ? std::string() : "no Apply and Discard in the middle";
        }));
        keys(w_, c.keys);
        const bool written = c.written;
        expect_ended(0, {"Graphics",
                         {},
                         [written](const json& j) -> std::string {
                             const bool changed = j.is_object() && j.value("res_option", "Auto") != "Auto";
                             if (changed == written) return "";
                             return written ? "the applied Resolution not written" : "the discarded Resolution written";
                         },
                         data() / "graphics.json"});
    }
}

}  // namespace
