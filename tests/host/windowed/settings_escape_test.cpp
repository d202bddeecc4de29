// Escape closes the settings in the program's window whatever came before
// it: a key, the pointer moved far enough to switch to mouse navigation
// (which takes the focus away), a short move, the player assignment closed
// by a click or by Return. An open list, a stopped player assignment and
// the Graphics page's question take Escape first. At 1280 x 720 under Xvfb,
// keys and the pointer through the X server's test extension; whether the
// settings are open is read from the program (the pad's "texts"), and shown
// in screenshots.
#include <X11/keysym.h>

#include <functional>

#include "settings_files.h"
#include "shot_boxes.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

// The theme's primary blue, as the outlines of "Assign players" and of the
// assignment's buttons draw it.
bool primary(const uint8_t* p) { return p[2] >= 150 && p[2] - p[0] >= 100; }
bool light(const uint8_t* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }
// The warm outline of a card's Edit Profile.
bool warm(const uint8_t* p) { return p[0] >= 180 && p[0] - p[2] >= 80; }

class SettingsEscape : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
        // Two players, so that the controls page offers the assignment.
        fs::create_directories(data());
        std::ofstream(data() / "general.json") << R"({"two_players": "On"})";
    }

    using ShotProgram::keys;
    void keys(std::initializer_list<KeySym> list) { keys(w_, list); }
    // Along the overlay's left margin, which holds nothing to hover: the
    // far point is 180 px from the near one, the short one 50.
    void pointer_far() {
        far_ = !far_;
        x_->pointer(w_, 12, far_ ? 200 : 20);
        std::this_thread::sleep_for(200ms);
    }
    void pointer_short() {
        x_->pointer(w_, 12, far_ ? 150 : 70);
        std::this_thread::sleep_for(200ms);
    }
    void click(int px, int py) {
        x_->click(w_, px, py);
        std::this_thread::sleep_for(100ms);
    }

    // From the launcher (its first entry focused, or none after the
    // pointer): the entry that many steps down.
    void launcher_entry(int steps, const std::string& tab) {
        for (int i = 0; i < steps; i++) keys({XK_Down});
        keys({XK_Return});
        ASSERT_TRUE(wait_settings(tab)) << "the settings did not open at " << tab << ": " << settings();
    }

    // The players' page with "Assign players" pressed; with join, the
    // keyboard joins and confirm is the assignment's "Confirm" to press.
    void open_assignment(bool join, Box& confirm) {
        ASSERT_NO_FATAL_FAILURE(launcher_entry(1, "tab 2"));
        Box assign;
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("players", [&](const rhi_test::Screenshot& s) -> std::string {
            assign = find(s, 0.7, 0.12, 1, 0.25, primary);
            return assign.count > 200 ? "" : "no Assign players";
        }));
        page_ = shot;
        click(assign.mid_x(), assign.mid_y());
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("assignment", [&](const rhi_test::Screenshot& s) -> std::string {
            return find(s, 0.3, 0.38, 0.7, 0.56, light).count > 100 ? "" : "no players' cards in the middle";
        }));
        if (!join) return;
        keys({XK_space});
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("joined", [&](const rhi_test::Screenshot& s) -> std::string {
            confirm = find(s, 0.3, 0.3, 0.7, 0.7, primary);
            return confirm.count > 100 ? "" : "no Confirm to press";
        }));
    }
    // Escape stops the running assignment: the dialog stays, without Confirm.
    void stop_assignment() {
        keys({XK_Escape});
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("stopped", [&](const rhi_test::Screenshot& s) -> std::string {
            if (find(s, 0.3, 0.38, 0.7, 0.56, light).count <= 100) return "no players' cards in the middle";
            return find(s, 0.3, 0.3, 0.7, 0.7, primary).count < 20 ? "" : "Confirm is still shown";
        }));
    }
    // The assignment closes at the first event after its commit: the
    // pointer moves far until the overlay is gone.
    void close_assignment() {
        auto gone = [&](const rhi_test::Screenshot& s) { return std::memcmp(s.at(4, 4), page_.at(4, 4), 3) == 0; };
        std::string error;
        for (int i = 0; i < 50 && (!x_->screenshot(title_, shot, error) || !gone(shot)); i++) pointer_far();
        ASSERT_TRUE(gone(shot)) << "the assignment stayed open";
        keep(shot, "assignment closed");
    }

    // The program on the X server, at its launcher, the pad attached.
    void start_at_launcher(XServer& x) {
        ASSERT_NE(x.display(), nullptr) << "no X server could be started";
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
        w_ = x.find(title_);
        ASSERT_NO_FATAL_FAILURE(pad("attach"));
    }
    // One Escape closes the settings: the launcher again.
    void close_settings() {
        keys({XK_Escape});
        ASSERT_TRUE(wait_settings("no page")) << "Escape left the settings open";
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher again", launcher_entries_fault));
    }
    // The window's close ends the program well.
    void close_window() {
        x_->request_close(w_);
        EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
    }

    Window w_ = 0;
    bool far_ = false;
    rhi_test::Screenshot page_;
};

TEST_F(SettingsEscape, OnePressClosesTheSettingsAfterKeysPointerOrTheAssignment) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    const rhi_test::Screenshot launcher = shot;
    w_ = x.find(title_);
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 720u);

    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"Down", [&] { keys({XK_Down}); }},
        {"Down, then the pointer", [&] { keys({XK_Down}); pointer_far(); }},
        {"Up, then the pointer twice", [&] { keys({XK_Up}); pointer_far(); pointer_far(); }},
        {"Down, then a short move", [&] { keys({XK_Down}); pointer_short(); }},
        {"the pointer, a key, the pointer", [&] { pointer_far(); keys({XK_Down}); pointer_far(); }},
        {"the assignment confirmed by a click",
         [&] {
             Box confirm;
             ASSERT_NO_FATAL_FAILURE(open_assignment(true, confirm));
             click(confirm.mid_x(), confirm.mid_y());
             ASSERT_NO_FATAL_FAILURE(close_assignment());
         }},
        {"the assignment kept by Return, then the pointer",
         [&] {
             // All players committed: "Keep players" has the focus.
             Box unused;
             ASSERT_NO_FATAL_FAILURE(open_assignment(false, unused));
             keys({XK_Return});
             ASSERT_NO_FATAL_FAILURE(close_assignment());
             pointer_far();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool assignment = std::string(c.name).find("assignment") != std::string::npos;
        if (!assignment) {
            ASSERT_NO_FATAL_FAILURE(launcher_entry(2, "tab 0"));
        }
        ASSERT_NO_FATAL_FAILURE(c.before());
        ASSERT_NE(settings(), "no page");
        keys({XK_Escape});
        const bool closed = wait_settings("no page");
        std::string error;
        if (!closed && x.screenshot(title_, shot, error)) keep(shot, std::string(c.name) + " still open");
        ASSERT_TRUE(closed) << "one Escape left the settings open";
        // The launcher again, without the settings' overlay around it.
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(c.name, [&](const rhi_test::Screenshot& s) -> std::string {
            if (std::memcmp(s.at(4, 4), launcher.at(4, 4), 3) != 0) return "the overlay is still shown";
            return launcher_entries_fault(s);
        }));
    }

    x.request_close(w_);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The players' page with the keyboard assigned to the first player, whose
// card's Profile list then opens at a click, covering its Edit Profile
// button: the first Escape, or the pad's Back, closes only the list, the
// page staying; the next Escape closes the settings.
TEST_F(SettingsEscape, AnOpenListTakesTheFirstEscapeOrBack) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NO_FATAL_FAILURE(start_at_launcher(x));
    Box confirm;
    ASSERT_NO_FATAL_FAILURE(open_assignment(true, confirm));
    click(confirm.mid_x(), confirm.mid_y());
    ASSERT_NO_FATAL_FAILURE(close_assignment());

    // The first card's Edit Profile, outlined warm; its list lies above it.
    auto edit_profile = [](const rhi_test::Screenshot& s) { return find(s, 0, 0.55, 0.5, 0.8, warm); };
    Box edit;
    struct Case {
        const char* name;
        std::function<void()> close_list;
    };
    const Case cases[] = {
        {"Escape", [&] { keys({XK_Escape}); }},
        {"Escape again", [&] { keys({XK_Escape}); }},
        {"the pad's Back", [&] { ASSERT_NO_FATAL_FAILURE(pad("tap x")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            ASSERT_NO_FATAL_FAILURE(launcher_entry(1, "tab 2"));
        }
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("players", [&](const rhi_test::Screenshot& s) -> std::string {
            edit = edit_profile(s);
            return edit.count > 100 ? "" : "no Edit Profile";
        }));
        click(edit.mid_x(), int(edit.y0) - int(32 * shot.height / 1080));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("list open", [&](const rhi_test::Screenshot& s) -> std::string {
            return edit_profile(s).count < edit.count / 4 ? "" : "the list does not cover Edit Profile";
        }));
        ASSERT_NO_FATAL_FAILURE(c.close_list());
        // Until the list has gone from the shown page, or the page itself.
        std::string state, error;
        bool closed = false;
        for (auto deadline = std::chrono::steady_clock::now() + 300s;
             !closed && (state = settings()) == "tab 2" && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            closed = x.screenshot(title_, shot, error) && edit_profile(shot).count > edit.count / 2;
        keep(shot, std::string(c.name) + " once");
        ASSERT_EQ(state, "tab 2") << "the first press closed the settings";
        ASSERT_TRUE(closed) << "the list is still open";
        ASSERT_NO_FATAL_FAILURE(close_settings());
    }
    close_window();
}

// The assignment stopped by Escape with nobody committed, "Keep players"
// shown but disabled: the next Escape, or the pad's Back, leaves the dialog
// as that button would, the settings staying open and nobody committed (the
// next "Assign players" starts afresh, with Confirm to press once a key
// joins).
TEST_F(SettingsEscape, AStoppedAssignmentWithNobodyCommittedLeavesAtEscapeOrBack) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NO_FATAL_FAILURE(start_at_launcher(x));

    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Escape", [&] { keys({XK_Escape}); }},
        {"the pad's Back", [&] { ASSERT_NO_FATAL_FAILURE(pad("tap x")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box confirm;
        ASSERT_NO_FATAL_FAILURE(open_assignment(true, confirm));
        ASSERT_NO_FATAL_FAILURE(stop_assignment());
        // The Escape that stopped it leaves the dialog open: "Reassign", which
        // has the focus, starts afresh at Return, and a key joins again (one
        // pressed before the new start joins nobody).
        keys({XK_Return});
        bool joined = false;
        std::string error;
        for (auto deadline = std::chrono::steady_clock::now() + 300s;
             !joined && std::chrono::steady_clock::now() < deadline;) {
            keys({XK_space});
            joined = x.screenshot(title_, shot, error) && find(shot, 0.3, 0.3, 0.7, 0.7, primary).count > 100;
        }
        keep(shot, std::string(c.name) + " joined again");
        ASSERT_TRUE(joined) << "no Confirm after Reassign: the dialog closed";
        ASSERT_NO_FATAL_FAILURE(stop_assignment());
        ASSERT_NO_FATAL_FAILURE(c.leave());
        ASSERT_NO_FATAL_FAILURE(close_assignment());
        EXPECT_EQ(settings(), "tab 2") << "the settings closed with the dialog";
        ASSERT_NO_FATAL_FAILURE(close_settings());
    }
    Box confirm;
    ASSERT_NO_FATAL_FAILURE(open_assignment(true, confirm));
    close_window();
}

// The Graphics page's question about a change not applied has its focus on
// "Discard": Escape takes that button, so the change is dropped and the
// settings close.
TEST_F(SettingsEscape, EscapeAtTheGraphicsQuestionDiscards) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NO_FATAL_FAILURE(start_at_launcher(x));
    ASSERT_NO_FATAL_FAILURE(launcher_entry(2, "tab 0"));
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    ASSERT_TRUE(wait_settings("tab 1")) << "the Graphics page did not open: " << settings();
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("graphics", [](const rhi_test::Screenshot&) { return std::string(); }));
    const rhi_test::Screenshot page = shot;
    keys({XK_Down, XK_Left, XK_Return});  // another Resolution, not applied
    keys({XK_Escape});
    // The question's backdrop over the page.
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("question", [&](const rhi_test::Screenshot& s) -> std::string {
        return std::memcmp(s.at(4, 4), page.at(4, 4), 3) != 0 ? "" : "no question over the page";
    }));
    keys({XK_Escape});
    const bool closed = wait_settings("no page");
    std::string error;
    if (!closed && x.screenshot(title_, shot, error)) keep(shot, "question still shown");
    ASSERT_TRUE(closed) << "Escape left the question open";
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher again", launcher_entries_fault));
    const nlohmann::json graphics = read_json(data() / "graphics.json");
    EXPECT_TRUE(!graphics.is_object() || graphics.value("res_option", "Auto") == "Auto")
        << "the change was applied: " << graphics;
    close_window();
}

}  // namespace
