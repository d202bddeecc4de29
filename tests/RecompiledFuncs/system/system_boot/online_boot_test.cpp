// Two boot programs in lockstep over loopback: one hosts (player 1), one
// joins (player 2), each with its own data folder and its own scripted
// controller. Each writes a line per logic tick (online_boot.h); the two
// games must agree on every tick both played in the session: the buttons,
// the phase, the fighters and the state hash that the session compares
// every 120 ticks.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boot_paths.h"
#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

namespace fs = std::filesystem;
using child_program::Folder;
using child_program::RunResult;

constexpr uint32_t kDelay = 3;  // the host's default input delay
constexpr uint32_t kHashInterval = 120;

struct Tick {
    unsigned n = 0, local = 0, p1 = 0, p2 = 0, phase = 0, tens = 0, units = 0, hash = 0;
    int x1 = 0, x2 = 0;
    bool alone = false;  // played without a session
    std::string line;
    // What both games play: the line from the buttons on.
    std::string both_play() const { return line.substr(line.find(", buttons")); }
};

std::vector<Tick> read_ticks(const fs::path& file) {
    std::vector<Tick> all;
    std::istringstream in(child_program::read_text(file));
    for (std::string line; std::getline(in, line);) {
        Tick t;
        if (std::sscanf(line.c_str(),
                        "tick %u: local %X, buttons %X %X, phase %u, fighters %d %d, round clock %1u%1u, hash %X",
                        &t.n, &t.local, &t.p1, &t.p2, &t.phase, &t.x1, &t.x2, &t.tens, &t.units, &t.hash) != 10 ||
            t.n != all.size()) {
            break;  // a line cut by the end of the run
        }
        t.line = line;
        t.alone = line.ends_with(", alone");
        all.push_back(t);
    }
    return all;
}

// The lines holding a text.
std::vector<std::string> lines_with(const std::string& out, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// The values in the order they first show.
template <typename F>
std::vector<int> first_shown(const std::vector<Tick>& all, F value) {
    std::vector<int> order;
    for (const Tick& t : all) {
        if (order.empty() || order.back() != value(t)) {
            order.push_back(value(t));
        }
    }
    return order;
}

// The files of a data folder: their sizes and a hash of their contents.
using Files = std::map<std::string, std::pair<size_t, size_t>>;

// One side: its folder (program, image, data folder), its run and its log.
struct Side {
    std::unique_ptr<Folder> folder;
    Files stored;  // the data folder after the ROM's import
    Folder::Started run;
    std::unique_ptr<boot_report::PressLine> presses;  // the side's player's presses, and its quit
    RunResult result;
    std::vector<Tick> ticks;
    fs::path tick_file() const { return folder->dir() / "ticks.txt"; }

    Files data_files() const {
        Files files;
        const fs::path data = folder->dir() / "bin" / "zrv_data";
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(data)) {
            // A store's lock file ("<file>.lock", empty) only serialises saves.
            if (e.is_regular_file() && e.path().extension() != ".lock") {
                const std::string text = child_program::read_text(e.path());
                files[fs::relative(e.path(), data).string()] = {text.size(), std::hash<std::string>{}(text)};
            }
        }
        return files;
    }
};

class OnlineBoot : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> rom = game_image::make_rom();
        for (auto [side, name] : {std::pair{&host_, "host"}, std::pair{&guest_, "guest"}}) {
            side->folder = std::make_unique<Folder>(std::string("zrv_online_boot_") + name, BOOT_GAME_PATH, rom);
            ASSERT_EQ(side->folder->run({"--import", side->folder->rom_path().string(), "--headless"}).status, 0);
            side->stored = side->data_files();
        }
    }

    // A side left running by a failed step goes with the test.
    void TearDown() override {
        for (Side* side : {&host_, &guest_}) {
            if (side->run.pid > 0) {
                kill(side->run.pid, SIGKILL);
                Folder::wait(side->run);
            }
        }
    }

    // Starts the host on a free loopback port, then the guest on it; each
    // side's player presses through its presses FIFO.
    void start(unsigned seconds, const std::vector<std::string>& host_switches = {},
               const std::vector<std::string>& guest_switches = {}) {
        for (Side* side : {&host_, &guest_}) {
            side->presses = std::make_unique<boot_report::PressLine>(side->folder->dir() / "presses");
        }
        std::vector<std::string> switches = host_switches;
        switches.push_back(host_.presses->presses());
        switches.push_back("ZRV_BOOT_TICKS=" + host_.tick_file().string());
        host_.run = host_.folder->start({"--headless", "--seconds", std::to_string(seconds), "--host", "0",
                                         "--loopback", "--net-wait", "30"},
                                        switches);
        ASSERT_GT(host_.run.pid, 0);
        const std::string port = listening_port();
        ASSERT_FALSE(port.empty()) << child_program::read_text(host_.run.out);
        // The guest runs a little longer, so it sees the host leave.
        guest_.run = guest_.folder->start({"--headless", "--seconds", std::to_string(seconds + 2), "--join",
                                           "127.0.0.1:" + port},
                                          with(guest_switches, {"ZRV_BOOT_TICKS=" + guest_.tick_file().string(),
                                                                guest_.presses->presses()}));
        ASSERT_GT(guest_.run.pid, 0);
    }

    // A press of a side's player (its first controller, "P1") until the
    // side's reports show `shown`; false when its run ended first.
    static bool press_until(Side& side, const std::string& line, const boot_report::Shown& shown) {
        return boot_report::press_until(side.run, *side.presses, line, shown);
    }

    // From the title into the match: the host's player opens the select menu,
    // confirms the one-on-one, moves right and confirms; the guest's joins on
    // the selection screen, moves left and confirms (boot_paths.h, player 2's
    // presses made on the guest's first controller). "" or the screen that
    // never came.
    std::string into_the_match() {
        if (!boot_report::wait_for_second(host_.run, boot_paths::title_shown)) {
            return "the title never came";
        }
        for (const boot_paths::Step& step : boot_paths::into_the_match(true)) {
            std::string line = step.line;
            const size_t p2 = line.find("P2+");
            Side& side = p2 == std::string::npos ? host_ : guest_;
            if (p2 != std::string::npos) line.replace(p2, 3, "P1+");
            if (!press_until(side, line, boot_report::second_shows(step.shown))) {
                return std::string(step.what) + " never came with " + line;
            }
        }
        return boot_report::wait_for_second(host_.run, boot_paths::round_running) ? "" : "the round never ran";
    }

    // Ends both runs once the test has seen what it waits for: the host's
    // first, then the guest's once it has seen the host leave.
    void quit_both() {
        host_.presses->quit();
        EXPECT_TRUE(Folder::follow(guest_.run, [](const std::string& out) {
            return out.find("[online] connection lost") != std::string::npos;
        }));
        guest_.presses->quit();
    }

    static std::vector<std::string> with(std::vector<std::string> switches, const std::vector<std::string>& more) {
        switches.insert(switches.end(), more.begin(), more.end());
        return switches;
    }

    // The port from the host's "hosting on port" line.
    std::string listening_port() const {
        const std::string head = "[online] hosting on port ";
        for (int i = 0; i < 3000; ++i) {
            const std::string out = child_program::read_text(host_.run.out);
            if (const size_t at = out.find(head); at != std::string::npos && out.find(',', at) != std::string::npos) {
                return out.substr(at + head.size(), out.find(',', at) - at - head.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }

    // Waits until `done` holds for the side's ticks, or its run has ended.
    static bool wait_for(const Side& side, const std::function<bool(const std::vector<Tick>&)>& done) {
        return Folder::follow(side.run, [&](const std::string&) { return done(read_ticks(side.tick_file())); });
    }

    void finish() {
        for (Side* side : {&host_, &guest_}) {
            side->result = Folder::wait(side->run);
            side->run.pid = -1;
            side->ticks = read_ticks(side->tick_file());
        }
    }

    // No fault, nothing untranslated, the session's opening line.
    static void expect_clean_run(const Side& side, int player) {
        const RunResult& r = side.result;
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err.find("not translated"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[host] signal"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Failed to find function"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("[online] connected: player " + std::to_string(player) + ", input delay 3 ticks"),
                  std::string::npos)
            << r.out;
    }

    // The ticks a side played in the session: those before its first tick
    // alone.
    static size_t in_session(const Side& side) {
        return size_t(std::find_if(side.ticks.begin(), side.ticks.end(), [](const Tick& t) { return t.alone; }) -
                      side.ticks.begin());
    }

    // The ticks both games played in the session. The side that leaves
    // first may have played up to the input delay and one more tick than
    // its partner, who plays those ticks alone once it has read the leave.
    size_t played_together() const {
        const size_t host = in_session(host_), guest = in_session(guest_);
        EXPECT_LE(std::max(host, guest) - std::min(host, guest), kDelay + 1)
            << "host " << host << ", guest " << guest;
        return std::min(host, guest);
    }

    // The ticks both games played in the session agree line for line; their
    // number.
    size_t expect_same_ticks() const {
        const size_t both = played_together();
        for (size_t t = 0; t < both; ++t) {
            if (host_.ticks[t].both_play() != guest_.ticks[t].both_play()) {
                ADD_FAILURE() << "the games differ at tick " << t << ":\n host:  " << host_.ticks[t].line
                              << "\n guest: " << guest_.ticks[t].line;
                break;
            }
        }
        return both;
    }

    Side host_, guest_;
};

// From the power-on through the menus and the selection screen into the
// first round, whose clock counts down; in the round player 2 walks left,
// scripted on the guest, and its fighter moves on both sides by the same
// amount on the same ticks, from the tick the walk is played on. Every tick's
// buttons are each side's local buttons of 3 ticks before, and the two
// games pass the same phases with the same state on every tick.
TEST_F(OnlineBoot, FromThePowerOnIntoTheFirstRoundBothGamesAgreeOnEveryTick) {
    // Once the round runs the guest's player walks left until its fighter
    // has gone 10 pixels, and both run until the round's clock has counted
    // down 3 seconds from its start.
    start(900);
    std::string fault = into_the_match();
    if (fault.empty() && !press_until(guest_, "0-40:P1+DL", [](const std::string& since) {
            const std::vector<boot_report::FightLine> f = boot_report::fight_lines(since);
            return std::any_of(f.begin(), f.end(), [](const boot_report::FightLine& l) { return l.x[1] < 24 - 10; });
        })) {
        fault = "player 2's walk never came";
    }
    if (fault.empty() && !wait_for(host_, [](const std::vector<Tick>& all) {
            const auto round = std::find_if(all.begin(), all.end(), [](const Tick& t) { return t.phase == 2; });
            return round != all.end() && all.back().phase == 2 &&
                   int(10 * round->tens + round->units) - int(10 * all.back().tens + all.back().units) >= 3;
        })) {
        fault = "the round's clock did not count down";
    }
    ASSERT_EQ(fault, "") << child_program::read_text(host_.run.out);
    quit_both();
    finish();
    expect_clean_run(host_, 1);
    expect_clean_run(guest_, 2);
    for (const Side* side : {&host_, &guest_}) {
        EXPECT_TRUE(lines_with(side->result.out, "DESYNC").empty()) << side->result.out;
    }
    // The host's run ends first and it leaves in order; the guest plays on
    // alone to the end of its own.
    EXPECT_EQ(lines_with(host_.result.out, "[online] online - player 1, 0 desyncs").size(), 1u) << host_.result.out;
    EXPECT_EQ(lines_with(guest_.result.out, "[online] connection lost"),
              std::vector<std::string>{
                  "[online] connection lost (partner left) - the other player's controls are released"});
    EXPECT_EQ(lines_with(guest_.result.out, "[online] partner disconnected, 0 desyncs").size(), 1u);
    const size_t both = expect_same_ticks();
    ASSERT_GT(both, 1000u);
    std::printf("[online boot] %zu ticks agree (%zu hashed ticks)\n", both, (both + kHashInterval - 1) / kHashInterval);

    const std::vector<Tick>& ticks = host_.ticks;
    for (size_t t = 0; t < both; ++t) {
        if (t < kDelay) {
            EXPECT_EQ(ticks[t].p1 | ticks[t].p2, 0u) << t;
        } else {
            ASSERT_EQ(ticks[t].p1, host_.ticks[t - kDelay].local) << t;
            ASSERT_EQ(ticks[t].p2, guest_.ticks[t - kDelay].local) << t;
        }
    }
    // Both sides' presses were played (the guest's start press among them).
    EXPECT_TRUE(std::any_of(ticks.begin(), ticks.begin() + both,
                            [](const Tick& t) { return t.p2 == game_image::input::kStart; }));

    std::vector<int> passed;
    for (int phase : first_shown({ticks.begin(), ticks.begin() + both}, [](const Tick& t) { return int(t.phase); })) {
        if (std::find(passed.begin(), passed.end(), phase) == passed.end()) {
            passed.push_back(phase);
        }
    }
    EXPECT_EQ(passed, (std::vector<int>{1, 20, 4, 13, 9, 6, 7, 2})) << ticks[both - 1].line;
    int first_clock = -1, last_clock = -1;
    for (size_t t = 0; t < both; ++t) {
        if (ticks[t].phase == 2) {
            last_clock = int(10 * ticks[t].tens + ticks[t].units);
            first_clock = first_clock < 0 ? last_clock : first_clock;
        }
    }
    EXPECT_GE(first_clock - last_clock, 3) << ticks[both - 1].line;

    const auto round = std::find_if(ticks.begin(), ticks.begin() + both, [](const Tick& t) { return t.phase == 2; });
    const auto walk = std::find_if(round, ticks.begin() + both, [](const Tick& t) { return t.p2 != 0; });
    ASSERT_NE(walk, ticks.begin() + both) << "no walk in the round";
    const auto moved = std::find_if(round, ticks.begin() + both, [&](const Tick& t) { return t.x2 != round->x2; });
    ASSERT_NE(moved, ticks.begin() + both) << "player 2's fighter stood";
    EXPECT_GE(moved - walk, 0) << moved->line;
    EXPECT_LE(moved - walk, 2) << moved->line;
    EXPECT_LT(moved->x2, round->x2);
    EXPECT_LT(ticks[both - 1].x2, round->x2 - 10) << ticks[both - 1].line;
}

// The host changes one byte of the state it hashes after tick 300: the
// next checked tick (360) differs on both sides, each says so, and the
// session goes on in lockstep (the byte stays, so every later check
// differs too); nothing is corrected.
TEST_F(OnlineBoot, AByteChangedOnOneSideIsADesyncAtTheNextCheckedTick) {
    // The host's player opens the select menu, and both run until both have
    // played 600 ticks.
    start(900, {"ZRV_BOOT_POKE=300:0x8014C3FE:0xA5"});
    const bool played = press_until(host_, "0-12:P1+START", boot_report::second_shows([](const boot_report::Second& s) {
                            return s.phase == 20;
                        })) &&
                        wait_for(host_, [](const std::vector<Tick>& t) { return t.size() > 600; }) &&
                        wait_for(guest_, [](const std::vector<Tick>& t) { return t.size() > 600; });
    ASSERT_TRUE(played) << child_program::read_text(host_.run.out);
    quit_both();
    finish();
    expect_clean_run(host_, 1);
    expect_clean_run(guest_, 2);
    EXPECT_NE(host_.result.out.find("[boot] tick 300: the byte at 0x8014C3FE is now 0xA5"), std::string::npos);
    std::vector<std::string> reported[2];
    for (int s = 0; s < 2; ++s) {
        const Side& side = s == 0 ? host_ : guest_;
        reported[s] = lines_with(side.result.out, "[online] DESYNC at tick ");
        ASSERT_GE(reported[s].size(), 1u) << side.result.out;
        for (size_t k = 0; k < reported[s].size(); ++k) {
            EXPECT_EQ(reported[s][k], "[online] DESYNC at tick " + std::to_string(360 + 120 * k) +
                                          " (the two games differ)");
        }
        EXPECT_EQ(lines_with(side.result.out, ", " + std::to_string(reported[s].size()) + " desyncs").size(), 1u)
            << side.result.out;
    }
    // The host's last line is its status: the last desync.
    const unsigned last = 360 + 120 * unsigned(reported[0].size() - 1);
    EXPECT_EQ(lines_with(host_.result.out, "[online] online - ").back(),
              "[online] online - DESYNC at tick " + std::to_string(last) + ", " + std::to_string(reported[0].size()) +
                  " desyncs");
    // The same buttons and phases on both sides throughout; the hashes
    // agree up to the changed byte and differ from then on.
    const size_t both = played_together();
    ASSERT_GT(both, 480u);
    for (size_t t = 0; t < both; ++t) {
        const Tick &h = host_.ticks[t], &g = guest_.ticks[t];
        ASSERT_EQ(h.line.substr(h.line.find(", buttons"), h.line.find(", hash") - h.line.find(", buttons")),
                  g.line.substr(g.line.find(", buttons"), g.line.find(", hash") - g.line.find(", buttons")))
            << t;
        ASSERT_EQ(h.hash == g.hash, t <= 300) << t;
    }
}

// The guest is killed a second into the round while its player holds
// the pad's left. The host says the connection is lost and goes on alone:
// player 2 stands (no buttons) and the round's clock runs on; it ends as
// its run ends. Neither data folder has a file changed or broken.
TEST_F(OnlineBoot, TheJoiningSideKilledMidFightLeavesTheHostPlayingAlone) {
    // Once the round runs the guest's player holds left; the guest is killed
    // once it has played 60 ticks of it, and the host runs on until it has
    // played 200 ticks alone and its round's clock has counted down 2
    // seconds more.
    start(900);
    std::string fault = into_the_match();
    if (fault.empty()) {
        guest_.presses->press("0-99999:P1+DL");
        if (!wait_for(guest_, [](const std::vector<Tick>& all) {
                return std::count_if(all.begin(), all.end(),
                                     [](const Tick& t) { return t.p2 == game_image::input::kLeft; }) >= 60;
            })) {
            fault = "the walk never came";
        }
    }
    if (!fault.empty()) {
        const std::vector<Tick> ticks = read_ticks(guest_.tick_file());
        FAIL() << "the guest's round did not come (" << fault << "); its last tick: "
               << (ticks.empty() ? "none" : ticks.back().line) << "\n" << child_program::read_text(guest_.run.err);
    }
    kill(guest_.run.pid, SIGKILL);
    const size_t killed_at = read_ticks(guest_.tick_file()).size();
    EXPECT_TRUE(wait_for(host_, [&](const std::vector<Tick>& all) {
        const auto clock = [](const Tick& t) { return int(10 * t.tens + t.units); };
        return all.size() > killed_at + 200 && clock(all.back()) < clock(all[killed_at]) - 2;
    }));
    host_.presses->quit();
    finish();
    expect_clean_run(host_, 1);
    EXPECT_EQ(guest_.result.status, 128 + SIGKILL);
    const std::vector<std::string> lost = lines_with(host_.result.out, "[online] connection lost (");
    ASSERT_EQ(lost.size(), 1u) << host_.result.out;
    const std::string reason = lost[0].substr(26, lost[0].find(')') - 26);
    EXPECT_TRUE(reason == "partner closed the game" || reason == "network error" || reason == "send failed") << reason;
    EXPECT_EQ(lost[0], "[online] connection lost (" + reason + ") - the other player's controls are released");
    EXPECT_NE(host_.result.out.find("[online] partner disconnected, 0 desyncs"), std::string::npos) << host_.result.out;

    // The host played the guest's inputs as long as they came (the last
    // few may go with the connection), then player 2 without buttons.
    const std::vector<Tick>& ticks = host_.ticks;
    const size_t both = std::min(ticks.size(), guest_.ticks.size());
    size_t same = 0;
    while (same < both && ticks[same].both_play() == guest_.ticks[same].both_play()) {
        ++same;
    }
    EXPECT_GE(same + 2 * kDelay, both) << ticks[same].line << "\n" << guest_.ticks[same].line;
    EXPECT_TRUE(std::any_of(ticks.begin(), ticks.begin() + same,
                            [](const Tick& t) { return t.p2 == game_image::input::kLeft; }));
    ASSERT_GT(ticks.size(), both + 120) << "the host stopped with its partner";
    // Inputs the guest sent ahead may still come after its last tick.
    for (size_t t = same; t < ticks.size(); ++t) {
        if (t < both || t > both + kDelay) {
            ASSERT_EQ(ticks[t].p2, 0u) << ticks[t].line;
        }
        ASSERT_EQ(ticks[t].phase, 2u) << ticks[t].line;
    }
    const Tick &at_kill = ticks[both], &end = ticks.back();
    EXPECT_LT(10 * end.tens + end.units, 10 * at_kill.tens + at_kill.units - 1) << end.line;

    // The only file a run writes is the mod state at the game's start: the
    // killed guest's is the host's, and both keep the stored image.
    const Files files = guest_.data_files();
    EXPECT_EQ(files, host_.data_files());
    EXPECT_EQ(files.at("test.syslayer.z64"), guest_.stored.at("test.syslayer.z64"));
    EXPECT_EQ(files.size(), guest_.stored.size() + 1);
}

// The phases of a match in the order they come, runs collapsed, from the
// first round on: those of `match` passed in its order, the round clock at
// the end of each run of phase 2, and "phase@tick" of each run.
struct MatchPhases {
    std::vector<int> passed, clocks_at_round_end;
    std::string runs;
};

MatchPhases match_phases(const std::vector<Tick>& ticks, const std::vector<int>& match) {
    MatchPhases m;
    std::vector<int> phases;
    for (size_t t = 0; t < ticks.size(); ++t) {
        if (phases.empty() ? ticks[t].phase == 2 : phases.back() != int(ticks[t].phase)) {
            if (!phases.empty() && phases.back() == 2) {
                m.clocks_at_round_end.push_back(int(10 * ticks[t - 1].tens + ticks[t - 1].units));
            }
            phases.push_back(int(ticks[t].phase));
            m.runs += " " + std::to_string(ticks[t].phase) + "@" + std::to_string(t);
        }
    }
    for (int phase : phases) {
        if (m.passed.size() < match.size() && phase == match[m.passed.size()]) {
            m.passed.push_back(phase);
        }
    }
    return m;
}

// A whole match online, from the power-on: both sides run with player 2's
// energy in the first round lowered to one kick (the same switches on both,
// so both games stay one). The host's player kicks once the first round's
// clock runs, and once in round 2. Round 1 ends by a knock-out, round 2
// when its clock runs out (00) with player 1 ahead; the round ends (phase 5)
// and the match with it; the loser's continue countdown follows (phase 3),
// which the host's held A hurries. Both games play every tick alike, phases
// and state hashes included.
TEST_F(OnlineBoot, AWholeMatchBothGamesAgreeOnEveryTick) {
    const std::vector<std::string> switches = {"ZRV_BOOT_P2_ENERGY=16", "ZRV_TEST_GOD=1"};
    const std::vector<int> match = {2, 5, 7, 2, 5, 3};
    // The host's run lasts until both games have passed the match's phases
    // (at most three times the match's 92 seconds of ticks, a deadline of 15
    // minutes): the guest may log its ticks behind the host's, and only the
    // ticks both logged are compared. The guest's lasts until it has seen
    // the host leave.
    start(900, switches, switches);
    // A kick that took player 2's energy below `energy` (a knock-out's line
    // may show the round's end already).
    const auto kicked = [](unsigned energy) {
        return [energy](const std::string& since) {
            const std::vector<boot_report::FightLine> f = boot_report::fight_lines(since);
            return std::any_of(f.begin(), f.end(),
                               [&](const boot_report::FightLine& l) { return l.energy[1] < energy; });
        };
    };
    const auto phase = [](unsigned p) { return [p](const boot_report::Second& s) { return s.phase == p; }; };
    std::string fault = into_the_match();
    if (fault.empty() && !press_until(host_, "0-6:P1+B", kicked(1))) fault = "the knock-out never came";
    if (fault.empty() && !(boot_report::wait_for_second(host_.run, phase(5)) &&
                           boot_report::wait_for_second(host_.run, boot_paths::round_running))) {
        fault = "round 2 never ran";
    }
    if (fault.empty() && !press_until(host_, "0-6:P1+B", kicked(166))) fault = "the kick of round 2 never came";
    if (fault.empty() && !boot_report::wait_for_second(host_.run, phase(3))) fault = "the countdown never came";
    if (fault.empty()) host_.presses->press("0-100:P1+A");
    const auto passed = [&](const std::vector<Tick>& t) {
        return match_phases(t, match).passed == match || t.size() > 3 * 92 * 60;
    };
    EXPECT_EQ(fault, "") << child_program::read_text(host_.run.out);
    EXPECT_TRUE(fault.empty() && wait_for(host_, passed) && wait_for(guest_, passed));
    quit_both();
    finish();
    expect_clean_run(host_, 1);
    expect_clean_run(guest_, 2);
    for (const Side* side : {&host_, &guest_}) {
        EXPECT_TRUE(lines_with(side->result.out, "DESYNC").empty()) << side->result.out;
    }
    const size_t both = expect_same_ticks();
    const std::vector<Tick> ticks(host_.ticks.begin(), host_.ticks.begin() + both);
    const MatchPhases m = match_phases(ticks, match);
    const std::vector<int>& clocks_at_round_end = m.clocks_at_round_end;
    const std::string& runs = m.runs;
    EXPECT_EQ(m.passed, match) << runs << "\n" << ticks.back().line;
    ASSERT_GE(clocks_at_round_end.size(), 2u) << runs;
    EXPECT_GT(clocks_at_round_end[0], 85) << "a knock-out";
    EXPECT_EQ(clocks_at_round_end[1], 0) << "time over";
    std::printf("[online boot] %zu ticks agree (%zu hashed ticks); phases from the first round:%s\n", both,
                (both + kHashInterval - 1) / kHashInterval, runs.c_str());
}

}  // namespace
