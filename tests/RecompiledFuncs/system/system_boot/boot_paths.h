#pragma once
// The ways a boot run's presses take the game from its power-on into a
// round, each press made until the screen it brings up shows in the
// reports, however late a busy machine brings that screen up.
#include <functional>
#include <string>
#include <vector>

#include "boot_report.h"

namespace boot_paths {

using boot_report::Second;

// A press and the screen it brings up.
struct Step {
    const char* what;
    std::string line;
    std::function<bool(const Second&)> shown;
};

// The selection screen has closed: both sides chosen, the match flow on.
inline bool selection_closed(const Second& s) {
    return s.phase == 13 || s.phase == 6 || s.phase == 7 || s.phase == 9 || s.phase == 2;
}

// The title (arena 24, or the next title screen's 43): the attract loop
// after the power-on, where a start press opens the select menu.
inline bool title_shown(const Second& s) {
    return s.arena == 24 || s.arena == 43;
}

// The power-on screen of a game with one controller takes A; the title
// follows.
inline const Step kPastThePowerOn = {"the title", "0-12:P1+A", title_shown};

// From the attract loop into the selection screen of a one-on-one:
// player 1's start opens the select menu, and A held over one of the
// menu's polls (every 12 ticks) confirms the one-on-one; player 1 is then
// entering (state 3).
inline std::vector<Step> into_the_selection() {
    return {{"the select menu", "0-12:P1+START", [](const Second& s) { return s.phase == 20; }},
            {"the one-on-one", "0-20:P1+A", [](const Second& s) { return s.side1 == 3; }}};
}

// On the selection screen: player 1 chooses the cell right of its start
// (value 1); with `two_players` player 2 joins (it then waits on its start
// cell, value 5) and chooses the cell left of it (value 4). Each move is
// one press, made again only once the game has played it without moving.
inline std::vector<Step> choosing(bool two_players) {
    std::vector<Step> steps;
    if (two_players) {
        steps.push_back({"player 2's join", "0-12:P2+START", [](const Second& s) { return s.side2 == 3; }});
    }
    steps.push_back({"player 1's move", "0-6:P1+DR", [](const Second& s) { return s.choice1 > 0; }});
    steps.push_back({"player 1's choice", "0-6:P1+L",
                     [](const Second& s) { return s.side1 == 4 || selection_closed(s); }});
    if (two_players) {
        steps.push_back({"player 2's move", "0-6:P2+DL",
                         [](const Second& s) { return s.choice2 >= 0 && s.choice2 != 5; }});
        steps.push_back({"player 2's choice", "0-6:P2+L",
                         [](const Second& s) { return s.side2 == 4 || selection_closed(s); }});
    }
    return steps;
}

// The steps from the attract loop to the match of a two-player game (the
// second controller there from the start), or of a one-player one.
inline std::vector<Step> into_the_match(bool two_players) {
    std::vector<Step> steps = into_the_selection();
    for (Step& s : choosing(two_players)) steps.push_back(std::move(s));
    return steps;
}

// Presses the steps in order on a run; "" once each screen came, else the
// one that never did (the run ended first).
inline std::string press_through(boot_report::PressedRun& run, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (!run.press_until(step.line, boot_report::second_shows(step.shown))) {
            return std::string(step.what) + " never came with " + step.line;
        }
    }
    return "";
}

// The round's clock has started: the fighters answer their pads.
inline bool round_running(const Second& s) {
    return s.phase == 2 && 10 * s.tens + s.units < 99;
}

}  // namespace boot_paths
