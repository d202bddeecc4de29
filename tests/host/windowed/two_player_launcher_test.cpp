// The two-player option set up from the launcher, end to end under Xvfb,
// drawn on lavapipe and driven by keys and clicks through the X server's
// test extension: with "Two-player mode" on, the controls page shows the
// players and "Assign players", whose modal opens; turned off, the page is
// the single-player one again. Probed in screenshots of the window.
#include <X11/keysym.h>

#include <algorithm>

#include "shot_boxes.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

// The theme's primary blue, as the outline of "Assign players" and of the
// assignment's "Confirm" draws it.
bool primary(const uint8_t* p) { return p[2] >= 150 && p[2] - p[0] >= 100; }
bool light(const uint8_t* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }
// The danger colour of the binding rows' trash buttons.
bool danger(const uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; }

// "Assign players": its outline at the right of the page's header, below
// the tabs.
Box assign_button(const rhi_test::Screenshot& s) { return find(s, 0.7, 0.12, 1, 0.25, primary); }

// What is wrong with the controls page for the look; empty when it shows
// it. Single-player: the binding rows with their trash buttons and no
// "Assign players"; two players: that button over the players' cards and
// no rows.
std::string controls_fault(const rhi_test::Screenshot& s, bool two_players) {
    const size_t trash = find(s, 0, 0.1, 0.6, 0.9, danger).count, button = assign_button(s).count;
    const std::string seen = " (" + std::to_string(trash) + " trash pixels, " + std::to_string(button) +
                             " of the button's outline)";
    if (two_players) return trash == 0 && button > 200 ? "" : "not the players' page" + seen;
    return trash > 500 && button == 0 ? "" : "not the single-player page" + seen;
}

class TwoPlayerLauncher : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }


    // From the launcher: the settings' General tab, the two-player row's
    // choice (its selected one has the focus) to the other, back to the
    // launcher, and its "Controls". Each run of keys waits for the screen
    // that takes it: keys sent before it is up are lost on a busy machine.
    void set_option_and_open_controls(Window w, bool on) {
        const std::string step = on ? "on" : "off";
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher before " + step, launcher_entries_fault, 300s));
        keys(w, {XK_Down, XK_Down, XK_Return});
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(
            "settings " + step,
            [](const rhi_test::Screenshot& s) { return launcher_entries_fault(s).empty() ? "still the launcher" : ""; },
            300s));
        keys(w, {XK_Down, XK_Down, XK_Down, XK_Down, KeySym(on ? XK_Right : XK_Left), XK_Return});
        keys(w, {XK_Escape});
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher after " + step, launcher_entries_fault, 300s));
        keys(w, {XK_Down, XK_Return});
    }
};

TEST_F(TwoPlayerLauncher, TheOptionTurnedOnInTheLauncherGivesThePlayersPage) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_shown(x, {"--rom", "synthetic.z64"}, kTitle));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    const Window w = x.find(kTitle);

    ASSERT_NO_FATAL_FAILURE(set_option_and_open_controls(w, true));
    ASSERT_NO_FATAL_FAILURE(
        wait_for_shot("players", [](const rhi_test::Screenshot& s) { return controls_fault(s, true); }, 300s));
    const rhi_test::Screenshot players = shot;

    // "Assign players" clicked: its modal over the page, the overlay over
    // everything and the players' small cards in the middle, whose icons
    // (the next player's and the awaited one's) are light.
    const Box button = assign_button(players);
    click_at(w, int(button.x0 + button.x1) / 2, int(button.y0 + button.y1) / 2);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("assignment", [&](const rhi_test::Screenshot& s) -> std::string {
        if (changed(players, s, 0, 0, s.width, s.height) < size_t(s.width) * s.height / 2) return "no overlay";
        return find(s, 0.3, 0.38, 0.7, 0.56, light).count > 100 ? "" : "no players' cards in the middle";
    }));
    // The keyboard joins as the first player, which is all two-player mode
    // needs: "Confirm" can be pressed, and closes the modal.
    keys(w, {XK_space});
    Box confirm;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("joined", [&](const rhi_test::Screenshot& s) -> std::string {
        confirm = find(s, 0.3, 0.3, 0.7, 0.7, primary);
        return confirm.count > 100 ? "" : "no Confirm to press";
    }));
    click_at(w, int(confirm.x0 + confirm.x1) / 2, int(confirm.y0 + confirm.y1) / 2);
    // The modal closes at the first event after the commit: the pointer
    // moved until it has. The overlay's colour shows around the settings.
    auto overlay_gone = [&](const rhi_test::Screenshot& s) { return std::memcmp(s.at(4, 4), players.at(4, 4), 3) == 0; };
    std::string error;
    for (int i = 0; i < 50 && (!x.screenshot(kTitle, shot, error) || !overlay_gone(shot)); i++) {
        x.pointer(w, 10 + i % 2, 10);
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("assigned", [&](const rhi_test::Screenshot& s) -> std::string {
        return overlay_gone(s) ? controls_fault(s, true) : "the modal is still there";
    }));

    // Off again: the single-player page, though a player is assigned.
    keys(w, {XK_Escape});
    ASSERT_NO_FATAL_FAILURE(set_option_and_open_controls(w, false));
    ASSERT_NO_FATAL_FAILURE(
        wait_for_shot("single player", [](const rhi_test::Screenshot& s) { return controls_fault(s, false); }, 300s));

    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace
