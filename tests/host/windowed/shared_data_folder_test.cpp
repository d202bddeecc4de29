// Two programs on one data folder, each in its window on an X server of its
// own, driven by keys and clicks through the X server's test extension: each
// changes a different setting of every store they share (the General page's,
// the Graphics page's, which are applied, the controls, the mod list and a
// mod's own settings), their saves taking
// turns (A, then B, then A again), and both quit at their window's close.
// Every change of each is in the files at the end.
#include <X11/keysym.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "lock_holder.h"
#include "settings_files.h"
#include "shot_boxes.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;
using nlohmann::json;

// The theme's primary blue, as a switch that is on draws its outline; the
// warm outline of "Configure"; light text.
bool primary(const uint8_t* p) { return p[2] >= 150 && p[2] - p[0] >= 100; }
bool warm(const uint8_t* p) { return p[0] >= 180 && p[0] - p[2] >= 80; }
bool lit(const uint8_t* p) { return *std::max_element(p, p + 3) >= 100; }

// The settings' Mods tab as it is seen: the switch of the selected mod (when
// it is on), "Configure" beside it, and the names in the list.
struct ModsTab {
    Box on_switch, configure;
    std::vector<Box> names;
};
ModsTab mods_tab(const rhi_test::Screenshot& s) {
    ModsTab tab;
    tab.on_switch = find(s, 0.33, 0.7, 0.6, 0.85, primary);
    tab.configure = find(s, 0.6, 0.7, 1, 0.85, warm);
    // The names: runs of rows with light text right of the thumbnails.
    const uint32_t x0 = s.width / 10, x1 = s.width / 3;
    for (uint32_t y = s.height * 13 / 100; y < s.height * 45 / 100; y++) {
        if (find_pixels(s, x0, y, x1, y + 1, lit).count == 0) continue;
        if (tab.names.empty() || y > tab.names.back().y1 + 8) tab.names.push_back({});
        for (uint32_t x = x0; x < x1; x++)
            if (lit(s.at(x, y))) tab.names.back().add(x, y);
    }
    return tab;
}

// The mods mods.json lists as enabled, in one line.
std::string enabled_mods(const json& mods) {
    return mods.is_object() && mods.contains("enabled_mods") ? mods["enabled_mods"].dump() : "";
}

class SharedDataFolder : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
        // Two mods as folders: the first enabled, with two settings of its
        // own; the second not.
        write_mod("first_mod", R"(, "config_schema": {"options": [)"
                               R"({"id": "power", "name": "Power", "type": "Number", "min": 0, "max": 100, )"
                               R"("step": 1, "precision": 0, "default": 10}, )"
                               R"({"id": "speed", "name": "Speed", "type": "Number", "min": 0, "max": 100, )"
                               R"("step": 1, "precision": 0, "default": 10}]})");
        write_mod("second_mod", "");
        std::ofstream(data() / "mods.json") << R"({"enabled_mods": ["first_mod"], )"
                                               R"("mod_order": ["first_mod", "second_mod"]})";
        b_.files = "b-";
        ASSERT_EQ(mkfifo((dir_ / "b-pad").c_str(), 0600), 0);
    }
    void TearDown() override {
        if (b_.pad >= 0) close(b_.pad);
        if (b_.game > 0 && waitpid(b_.game, nullptr, WNOHANG) == 0) {
            kill(b_.game, SIGKILL);
            waitpid(b_.game, nullptr, 0);
        }
        ShotProgram::TearDown();
    }

    void write_mod(const std::string& id, const std::string& more) {
        fs::create_directories(data() / "mods" / id);
        std::ofstream(data() / "mods" / id / "mod.json")
            << R"({"game_id": "synth", "id": ")" << id << R"(", "display_name": ")" << id
            << R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0")" << more << "}";
    }

    // The document of the file once the test holds for it, within the time.
    json wait_for_file(const fs::path& path, const std::string& what, const std::function<bool(const json&)>& done) {
        json seen;
        for (auto deadline = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            seen = read_json(path);
            if (done(seen)) return seen;
        }
        ADD_FAILURE() << what << ": " << path.filename() << " holds " << read_text(path) << "\n"
                      << read_text(file("stderr.txt"));
        return seen;
    }

    // The settings' Graphics page, the tab after General (the pad's right
    // shoulder): the keys there, then its own key for Apply, which saves it.
    void apply_graphics(Window w, std::initializer_list<KeySym> list, const std::string& what) {
        ASSERT_NO_FATAL_FAILURE(open_settings(w, 2, "tab 0"));
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
        ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
        ASSERT_TRUE(wait_settings("tab 1")) << "the Graphics page did not open: " << settings();
        keys(w, list);
        keys(w, {XK_f});
        ASSERT_NO_FATAL_FAILURE(close_settings(w, what));
    }

    // From the launcher, the entry that many steps down: the settings open
    // at the tab.
    void open_settings(Window w, int steps, const std::string& tab) {
        for (int i = 0; i < steps; i++) keys(w, {XK_Down});
        keys(w, {XK_Return});
        ASSERT_TRUE(wait_settings(tab)) << "the settings did not open at " << tab << ": " << settings();
    }
    // Escape closes them, which saves the page shown: the launcher again.
    void close_settings(Window w, const std::string& what) {
        keys(w, {XK_Escape});
        ASSERT_TRUE(wait_settings("no page")) << "the settings stayed open";
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(what, launcher_entries_fault));
    }
    // The launcher's "Mods": the settings at their Mods tab, the first mod
    // selected and on, both mods' names in the list.
    ModsTab open_mods(Window w, const std::string& what) {
        ModsTab tab;
        EXPECT_NO_FATAL_FAILURE(open_settings(w, 3, "tab 4"));
        EXPECT_NO_FATAL_FAILURE(wait_for_shot(what, [&](const rhi_test::Screenshot& s) -> std::string {
            tab = mods_tab(s);
            if (tab.names.size() != 2) return std::to_string(tab.names.size()) + " names in the list";
            if (tab.configure.count < 100) return "no Configure";
            return tab.on_switch.count > 100 ? "" : "the first mod's switch is not on";
        }));
        return tab;
    }
    // "Configure" pressed: the mod's settings over the tab, its Back
    // focused; the slider that many rows down up five steps; Escape closes
    // them, which saves them.
    void configure(Window w, const ModsTab& tab, int row, const std::string& what) {
        auto configure_shown = [&](const rhi_test::Screenshot& s) {
            return find_pixels(s, tab.configure.x0, tab.configure.y0, tab.configure.x1 + 1, tab.configure.y1 + 1, warm)
                       .count > tab.configure.count / 2;
        };
        click_at(w, tab.configure.mid_x(), tab.configure.mid_y());
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(what, [&](const rhi_test::Screenshot& s) -> std::string {
            return configure_shown(s) ? "the mod's settings are not shown" : "";
        }));
        for (int i = 0; i < row; i++) keys(w, {XK_Down});
        keys(w, {XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Escape});
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(what + " closed", [&](const rhi_test::Screenshot& s) -> std::string {
            return configure_shown(s) ? "" : "the mod's settings are still shown";
        }));
    }

    OtherProgram b_;
};

TEST_F(SharedDataFolder, EachProgramsChangesOfEveryStoreAreInTheFilesAfterBothQuit) {
    XServer xa(dir_, "1280x800x24"), xb(dir_, "1280x800x24");
    ASSERT_NE(xa.display(), nullptr) << "no X server could be started";
    ASSERT_NE(xb.display(), nullptr) << "no X server could be started";
    // Both started before either changes anything.
    ASSERT_NO_FATAL_FAILURE(start_without_rom(xa));
    switch_program(b_);
    ASSERT_NO_FATAL_FAILURE(start_without_rom(xb));
    const Window wb = xb.find(title_);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("B launcher", launcher_entries_fault));
    switch_program(b_);
    const Window wa = xa.find(title_);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("A launcher", launcher_entries_fault));

    // A: the General page's Rumble Strength up five steps from 25, the
    // Graphics page's Resolution changed, the controls' first row cleared,
    // the first mod off.
    ASSERT_NO_FATAL_FAILURE(open_settings(wa, 2, "tab 0"));
    keys(wa, {XK_Down, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
    ASSERT_NO_FATAL_FAILURE(close_settings(wa, "A general saved"));
    const double rumble = number(wait_for_file(data() / "general.json", "A's rumble", [](const json& j) {
        return number(j, "rumble_strength", 25) != 25;
    }), "rumble_strength", 25);
    // Resolution, the first row, from Auto to the choice left of it.
    ASSERT_NO_FATAL_FAILURE(apply_graphics(wa, {XK_Down, XK_Left, XK_Return}, "A graphics saved"));
    const json graphics_a = wait_for_file(data() / "graphics.json", "A's resolution", [](const json& j) {
        return j.is_object() && j.value("res_option", "Auto") != "Auto";
    });
    ASSERT_NO_FATAL_FAILURE(open_settings(wa, 1, "tab 2"));
    keys(wa, {XK_Down, XK_Right, XK_Right, XK_Return});
    ASSERT_NO_FATAL_FAILURE(close_settings(wa, "A controls saved"));
    const json controls_a = wait_for_file(data() / "controls.json", "A's binding", [](const json& j) {
        return cleared_inputs(j, "Controller").size() == 1;
    });
    const ModsTab mods_a = open_mods(wa, "A mods");
    click_at(wa, mods_a.on_switch.mid_x(), mods_a.on_switch.mid_y());
    wait_for_file(data() / "mods.json", "A's switch", [](const json& j) { return enabled_mods(j) == "[]"; });

    // B, which read the files before A's saves: the Joystick Deadzone up
    // five steps from 5, the Graphics page's next row (Aspect Ratio) changed,
    // the second row cleared, the second mod on and the first mod's Speed up
    // five.
    switch_program(b_);
    ASSERT_NO_FATAL_FAILURE(open_settings(wb, 2, "tab 0"));
    keys(wb, {XK_Down, XK_Down, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
    ASSERT_NO_FATAL_FAILURE(close_settings(wb, "B general saved"));
    const double deadzone = number(wait_for_file(data() / "general.json", "B's deadzone", [](const json& j) {
        return number(j, "joystick_deadzone", 5) != 5;
    }), "joystick_deadzone", 5);
    // The row below that can change, its choice left of the one it holds.
    ASSERT_NO_FATAL_FAILURE(apply_graphics(wb, {XK_Down, XK_Down, XK_Left, XK_Return}, "B graphics saved"));
    std::string graphics_b;  // the option B changed
    const json graphics_after_b = wait_for_file(data() / "graphics.json", "B's graphics", [&](const json& j) {
        for (const auto& [id, value] : graphics_a.items())
            if (id != "res_option" && j.is_object() && j.value(id, value) != value) graphics_b = id;
        return !graphics_b.empty();
    });
    ASSERT_NO_FATAL_FAILURE(open_settings(wb, 1, "tab 2"));
    keys(wb, {XK_Down, XK_Down, XK_Right, XK_Right, XK_Return});
    ASSERT_NO_FATAL_FAILURE(close_settings(wb, "B controls saved"));
    const json controls_b = wait_for_file(data() / "controls.json", "B's binding", [&](const json& j) {
        return cleared_inputs(j, "Controller") != cleared_inputs(controls_a, "Controller");
    });
    const ModsTab mods_b = open_mods(wb, "B mods");
    click_at(wb, mods_b.names[1].mid_x(), mods_b.names[1].mid_y());
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("B second mod", [&](const rhi_test::Screenshot& s) -> std::string {
        return mods_tab(s).on_switch.count == 0 ? "" : "the second mod is not selected";
    }));
    click_at(wb, mods_b.on_switch.mid_x(), mods_b.on_switch.mid_y());
    wait_for_file(data() / "mods.json", "B's switch", [](const json& j) {
        return enabled_mods(j).find("second_mod") != std::string::npos;
    });
    // The first mod's second setting.
    click_at(wb, mods_b.names[0].mid_x(), mods_b.names[0].mid_y());
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("B first mod", [&](const rhi_test::Screenshot& s) -> std::string {
        return mods_tab(s).on_switch.count > 100 ? "" : "the first mod is not selected";
    }));
    ASSERT_NO_FATAL_FAILURE(configure(wb, mods_b, 2, "B configure"));
    const fs::path mod_settings = data() / "mod_config" / "first_mod.json";
    const double speed = number(wait_for_file(mod_settings, "B's speed", [](const json& j) {
        return number(j, "speed", 10) != 10;
    }), "speed", 10);

    // A again, which read the files before B's saves: the first mod's
    // Power up five.
    switch_program(b_);
    ASSERT_NO_FATAL_FAILURE(configure(wa, mods_a, 1, "A configure"));
    const double power = number(wait_for_file(mod_settings, "A's power", [](const json& j) {
        return number(j, "power", 10) != 10;
    }), "power", 10);

    // Both quit at their window's close.
    xa.request_close(wa);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(file("stderr.txt"));
    switch_program(b_);
    xb.request_close(wb);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(file("stderr.txt"));

    // Each program's change of every store.
    const json general = read_json(data() / "general.json");
    EXPECT_EQ(number(general, "rumble_strength", 25), rumble) << general;
    EXPECT_EQ(number(general, "joystick_deadzone", 5), deadzone) << general;
    const json graphics = read_json(data() / "graphics.json");
    EXPECT_EQ(graphics.value("res_option", ""), graphics_a.value("res_option", "")) << graphics;
    EXPECT_EQ(graphics.value(graphics_b, json()), graphics_after_b.value(graphics_b, json())) << graphics;
    std::set<std::string> both = cleared_inputs(controls_a, "Controller");
    both.merge(cleared_inputs(controls_b, "Controller"));
    EXPECT_EQ(both.size(), 2u) << "each program cleared a row of its own";
    EXPECT_EQ(cleared_inputs(read_json(data() / "controls.json"), "Controller"), both);
    EXPECT_EQ(enabled_mods(read_json(data() / "mods.json")), R"(["second_mod"])");
    const json settings = read_json(mod_settings);
    EXPECT_EQ(number(settings, "power", 10), power) << settings;
    EXPECT_EQ(number(settings, "speed", 10), speed) << settings;
}

// Another program holds the General page's file locked for 10 s (as one
// stopped in a debugger would) while Rumble Strength changes and the page
// closes, which saves it: the window goes on taking keys and redrawing, the
// settings opening and closing again, the file stays as it was while the
// other program holds it, and the change is in it once that program lets go.
TEST_F(SharedDataFolder, ASaveWhileAnotherProgramHoldsTheFileLeavesTheWindowAnswering) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    const rhi_test::Screenshot launcher = shot;
    const auto settings_drawn = [&](const rhi_test::Screenshot& s) -> std::string {
        return changed(s, launcher, 0, 0, s.width, s.height) > size_t(s.width) * s.height / 20
                   ? ""
                   : "the settings are not drawn";
    };
    const fs::path general = data() / "general.json";
    ASSERT_EQ(number(read_json(general), "rumble_strength", 25), 25);

    zrvtest::LockHolder holder(fs::path(general.string() + ".lock"));
    ASSERT_TRUE(holder.held());
    const auto held_until = std::chrono::steady_clock::now() + 10s;
    ASSERT_NO_FATAL_FAILURE(open_settings(w, 2, "tab 0"));
    keys(w, {XK_Down, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
    ASSERT_NO_FATAL_FAILURE(close_settings(w, "saved while locked"));
    do {
        ASSERT_NO_FATAL_FAILURE(open_settings(w, 2, "tab 0"));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("settings while locked", settings_drawn));
        ASSERT_NO_FATAL_FAILURE(close_settings(w, "launcher while locked"));
    } while (std::chrono::steady_clock::now() < held_until);
    EXPECT_EQ(number(read_json(general), "rumble_strength", 25), 25) << "written while another program held it";
    holder.let_go();
    wait_for_file(general, "the change after the lock", [](const json& j) {
        return number(j, "rumble_strength", 25) != 25;
    });
    EXPECT_NE(read_text(file("stderr.txt")).find("general.json is locked by another program"), std::string::npos)
        << read_text(file("stderr.txt"));

    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(file("stderr.txt"));
}

// The program started with journals beside general.json, controls.json and
// mods.json, as other programs, a crash or a person may have left them:
// before each valid one, one whose kind is a number, one whose data is a
// list, an empty one and a FIFO. It starts, shows its launcher and ends
// with status 0; every valid journal is written and gone, the others stay
// as they are, and no save is said to have failed.
TEST_F(SharedDataFolder, AStartWithJournalsOfEveryKindBesideItsFilesWritesTheValidOnes) {
    const fs::path general = data() / "general.json", controls = data() / "controls.json",
                   mods = data() / "mods.json";
    const auto name = [](const fs::path& path, const char* order) {
        return fs::path(path.string() + "." + order + ".journal");
    };
    std::vector<fs::path> valid, bad;
    const auto beside = [&](const fs::path& path, const json& journal) {
        json text = journal;
        text["file"] = fs::absolute(path).string();
        bad.push_back(name(path, "0000000000000001000000000000aaa1"));
        std::ofstream(bad.back()) << json{{"file", text["file"]}, {"kind", 5}, {"base", {}}, {"data", {}}}.dump();
        bad.push_back(name(path, "0000000000000001000000000000aaa2"));
        json listed = text;
        listed["data"] = json::array({1});
        std::ofstream(bad.back()) << listed.dump();
        bad.push_back(name(path, "0000000000000001000000000000aaa3"));
        std::ofstream(bad.back()).flush();
        bad.push_back(name(path, "0000000000000001000000000000aaa4"));
        ASSERT_EQ(mkfifo(bad.back().c_str(), 0600), 0);
        valid.push_back(name(path, "0000000000000002000000000000bbbb"));
        std::ofstream(valid.back()) << text.dump();
    };
    beside(general, {{"kind", "store"}, {"base", json::object()},
                     {"data", {{"document", {{"rumble_strength", 40}}}, {"mod_store", false}}}});
    beside(controls, {{"kind", "controls"}, {"base", nullptr},
                      {"data", {{"document", {{"version", 1}}}, {"unread_base", false}}}});
    const json mods_now = read_json(mods);
    json mods_then = mods_now;
    mods_then["enabled_mods"] = {"first_mod", "second_mod"};
    beside(mods, {{"kind", "mods"}, {"base", mods_now}, {"data", {{"document", mods_then}}}});
    ASSERT_FALSE(HasFatalFailure());

    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    x.request_close(w);
    const std::string said = read_text(file("stderr.txt"));
    EXPECT_EQ(wait_for_exit(), 0) << said;
    for (const fs::path& journal : valid) EXPECT_FALSE(fs::exists(journal)) << journal;
    for (const fs::path& journal : bad) {
        std::error_code error;
        EXPECT_NE(fs::symlink_status(journal, error).type(), fs::file_type::not_found) << journal;
    }
    EXPECT_EQ(number(read_json(general), "rumble_strength", 25), 40);
    EXPECT_TRUE(read_json(controls).is_object());
    EXPECT_EQ(enabled_mods(read_json(mods)), R"(["first_mod","second_mod"])");
    EXPECT_EQ(read_text(file("stderr.txt")).find("Couldn't save"), std::string::npos) << read_text(file("stderr.txt"));
}

}  // namespace
