// The start request: the title start, challenger entries that keep the
// playing player's state, the pause menu's conditions, re-entry by match
// kind, the entering-player search, and the selection loop.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled guest code of func_80036AB8 and func_800371C0 on a test's own guest memory,
// with the routines they call replaced by fakes. A case seeds memory, makes the request, and is
// judged by three things: the fake that ended the run, the logged calls in order, and the memory
// left behind. Faked routines that must not return leave by a GuestExit, which run_to_exit turns
// into the fake's name. The call log is shared by the whole program, so it has to be reset before
// a case is run.
ZRV_FAKE(func_8008B048)
ZRV_FAKE(func_8003A770)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_80038914)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006D380)
ZRV_FAKE(func_8003AC90)
ZRV_FAKE(func_8003A09C)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8003ACD8)
ZRV_FAKE(func_8003AEB8)
ZRV_FAKE(func_800035EC)
ZRV_FAKE(func_80031644)
ZRV_FAKE(func_80010830)
ZRV_FAKE_NORETURN(func_800063A8)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)

[[noreturn]] void pause_self(uint8_t*) {
    // Written by hand, so it has to log itself to show up in names(). The throw is needed because
    // a [[noreturn]] function may not return to the guest code.
    kit::fakes().calls.push_back({"pause_self", {0, 0, 0, 0}, {0, 0}});
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0, kPhase = 0x80169924, kKind = 0x8015D610;
constexpr uint32_t kResetEntries = 0x80169922, kFinish = 0x802575D8, kWinner = 0x802576A8;
constexpr uint32_t kTens = 0x8014C3D6, kUnits = 0x8014C3D8, kPause = 0x801B3D00;
constexpr uint32_t kContinues = 0x8016991C, kUnlimited = 0x8016991E, kButtons = 0x8014C374;
const uint32_t kProc = process_record(3);

class MatchEntry : public testing::Test {
protected:
    // The loops below also call this by hand, so that names() holds the calls of one case. In
    // guest memory it writes just the current process and the clock, at 99; a new case should
    // write the other values it depends on.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(kTens) = 9;
        m.hu(kUnits) = 9;
    }
    // The start request of player `index` in `phase`; the fake that ended it.
    std::string request(uint16_t phase, uint32_t index) {
        m.hu(kPhase) = phase;
        // The first argument is the address of the player's state and has to agree with the index:
        // index 1 goes with kState2.
        return c.run_to_exit(func_80036AB8, {index == 0 ? kState1 : kState2, index});
    }
    std::vector<std::string> names() const { return fakes().names(); }
    GameMemory m;
    // Built from m, so m must stay declared above it: members are initialised in declaration
    // order.
    Caller c{m};
};

TEST_F(MatchEntry, TheTitleOrMatchOverScreensGiveWayToTheSelectionOfAPlayerInState0) {
    for (uint16_t phase : {1, 11}) {
        SetUp();
        m.hu(kResetEntries) = 1;
        // Distinct nonzero seeds: a 0 afterwards proves a write, and the 7 that survives proves
        // player 2's side was left alone.
        m.hu(0x802576C8) = 5;
        m.hu(0x802576C0) = 6;
        m.hu(0x802576CC) = 7;
        EXPECT_EQ(request(phase, 0), "process_exec") << phase;
        // The whole list is compared, so an extra, missing or moved call fails. func_8003A770 is
        // due twice, before and after func_80038914.
        EXPECT_EQ(names(), (std::vector<std::string>{"func_8008B048", "func_8003A770", "func_8006D2FC", "func_80093DF0",
                                                     "func_80038914", "func_8003A770", "func_800035EC", "func_80031644",
                                                     "process_exec"}));
        EXPECT_EQ(fakes().calls_of("func_80093DF0")[0].a[0], 0u);
        EXPECT_EQ(m.hu(0x8014C3E4), 1);
        EXPECT_EQ(m.hu(0x8025760C), 1);
        EXPECT_EQ(m.hu(kProc + proc::kKind), 7);
        EXPECT_EQ(m.hu(0x802576C8), 0);
        EXPECT_EQ(m.hu(0x802576C0), 0);
        EXPECT_EQ(m.hu(0x802576CC), 7) << "player 2's counters stay";
        // process_exec is a fake and starts nothing, so the next step is read from the process
        // record: the word at +8 is the entry to continue at.
        EXPECT_EQ(m.w(kProc + 8), 0x800372ECu);
        EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    }
}

TEST_F(MatchEntry, AChallengerDuringAFightKeepsThePlayingPlayersStateAcrossTheMatchReset) {
    m.hu(kState1) = 1;
    m.hu(kState2) = 0;
    m.hu(0x8025772A) = 0x1234;
    // Stands in for the reset by wiping both states. Player 1 can read 1 afterwards only if the
    // request writes it back after this call.
    fakes().on("func_80038914", [&](uint8_t*, zrv_context*) {
        m.hu(kState1) = 0;
        m.hu(kState2) = 0;
    });
    EXPECT_EQ(request(2, 1), "process_exec");
    EXPECT_EQ(names(), (std::vector<std::string>{"func_8006C810", "func_8006D380", "func_8003AC90", "func_80038914",
                                                 "func_800035EC", "func_80031644", "process_exec"}));
    EXPECT_EQ(m.hu(kState1), 1);
    EXPECT_EQ(m.hu(kState2), 3);
    EXPECT_EQ(m.hu(0x8016992C), 1);
    EXPECT_EQ(m.hu(0x802576C6), 0xFFFF);
    EXPECT_EQ(m.hu(0x8025772A), 0);
    EXPECT_EQ(m.w(kProc + 8), 0x800372ECu);
}

TEST_F(MatchEntry, ChallengerEntryIsRefusedToAPlayingPlayerAndWhileTheFinishMarkerIsUp) {
    for (uint16_t phase : {5, 6, 7}) {
        SetUp();
        m.hu(kState1) = 1;
        EXPECT_EQ(request(phase, 0), "func_8005A69C");
        EXPECT_EQ(names(), std::vector<std::string>{"func_8005A69C"});
        SetUp();
        m.h(kFinish) = 1;
        EXPECT_EQ(request(phase, 1), "func_8005A69C");
        EXPECT_EQ(names(), std::vector<std::string>{"func_8005A69C"});
        SetUp();
        // -1 is nonzero as well but lets the entry through, so the marker blocks as a positive
        // signed value; a plain nonzero check would fail here.
        m.h(kFinish) = -1;
        EXPECT_EQ(request(phase, 1), "process_exec") << phase;
    }
}

TEST_F(MatchEntry, ThePauseMenuOpensOnlyWithTheClockRunningAndNoDecidedWindow) {
    struct Case {
        const char* name;
        uint16_t tens, units, winner, pause;
        bool opens;
    };
    // The rows 30 and 01 show that one nonzero digit is enough, and winner 1 does not block. The
    // rows that stay closed each break a single condition: clock 00, winner 3, or a nonzero pause
    // value.
    const Case cases[] = {
        {"running", 3, 0, 0, 0, true},  {"units only", 0, 1, 1, 0, true}, {"clock 00", 0, 0, 0, 0, false},
        {"winner 3", 5, 5, 3, 0, false}, {"paused", 5, 5, 0, 5, false},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kState2) = 1;
        m.hu(kTens) = k.tens;
        m.hu(kUnits) = k.units;
        m.hu(kWinner) = k.winner;
        m.hu(kPause) = k.pause;
        // The request ends in the same fake whether or not the menu opens, so only the call list
        // below tells the two apart.
        EXPECT_EQ(request(2, 1), "func_8005A69C") << k.name;
        if (k.opens) {
            EXPECT_EQ(names(), (std::vector<std::string>{"func_8003ACD8", "func_8003AEB8", "func_8005A69C"})) << k.name;
            EXPECT_EQ(fakes().calls_of("func_8003ACD8")[0].a[0], 1u);
            EXPECT_EQ(fakes().calls_of("func_8003AEB8")[0].a[0], 1u);
        } else {
            EXPECT_EQ(names(), std::vector<std::string>{"func_8005A69C"}) << k.name;
        }
    }
}

TEST_F(MatchEntry, PhasesWithoutAStartActionEndTheProcess) {
    for (uint16_t phase : {0, 8, 9, 10, 12, 15, 19, 20, 21}) {
        SetUp();
        EXPECT_EQ(request(phase, 0), "func_8005A69C") << phase;
        EXPECT_EQ(names(), std::vector<std::string>{"func_8005A69C"}) << phase;
        EXPECT_EQ(m.hu(0x8025760C), 1);
    }
    // In phase 3 these states have no action either; states 2 and 3 do, and have their own tests
    // below.
    for (uint16_t state : {1, 4, 5}) {
        SetUp();
        m.hu(kState1) = state;
        EXPECT_EQ(request(3, 0), "func_8005A69C") << state;
        EXPECT_EQ(names(), std::vector<std::string>{"func_8005A69C"}) << state;
    }
}

TEST_F(MatchEntry, APlayerInState0DuringTheMatchStartJoinsThroughTheSecondPlayersEntry) {
    // The state is not written here, so state 0 rests on what a new GameMemory holds.
    EXPECT_EQ(request(4, 1), "func_800063A8");
    EXPECT_EQ(fakes().calls_of("func_800063A8")[0].a[0], kState2);
    EXPECT_TRUE(fakes().calls_of("func_80031644").empty());
}

TEST_F(MatchEntry, APlayerOutOfTheGameReEntersByMatchKind) {
    struct Case {
        const char* name;
        uint16_t kind;
        uint32_t players;
        int16_t continues;
        uint16_t unlimited;
        const char* end;
        uint16_t state;
    };
    // Kind 0 needs one of three things: somebody playing, a continue left, or unlimited continues,
    // which count even at -1. Kinds 1 and 4 need none of them. The bracket also restarts the
    // process, but at another entry and with the state still 2.
    const Case cases[] = {
        {"kind 0, nothing left", 0, 0, 0, 0, "func_8005A69C", 2},
        {"kind 0, continues", 0, 0, 1, 0, "process_exec", 3},
        {"kind 0, unlimited", 0, 0, -1, 1, "process_exec", 3},
        {"kind 0, somebody plays", 0, 1, 0, 0, "process_exec", 3},
        {"kind 1", 1, 0, 0, 0, "process_exec", 3},
        {"kind 4", 4, 0, 0, 0, "process_exec", 3},
        {"bracket", 2, 0, 0, 0, "process_exec", 2},
        {"kind 3", 3, 0, 0, 0, "pause_self", 2},
        {"kind 5", 5, 0, 0, 0, "pause_self", 2},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kState1) = 2;
        m.hu(kKind) = k.kind;
        m.h(kContinues) = k.continues;
        m.hu(kUnlimited) = k.unlimited;
        fakes().script("func_8003A09C", {k.players});
        EXPECT_EQ(request(3, 0), k.end) << k.name;
        EXPECT_EQ(m.hu(kState1), k.state) << k.name;
        if (std::string(k.end) == "process_exec") {
            EXPECT_EQ(m.w(kProc + 8), k.kind == 2 ? 0x80038138u : 0x800372ECu) << k.name;
        }
        EXPECT_EQ(m.hu(0x8025760C), 1);
    }
}

TEST_F(MatchEntry, TheEnteringPlayersSelectionResumesOnItsValueAndStartBit) {
    const uint32_t found = process_record(20), record = 0x80300000;
    struct Case {
        const char* name;
        uint16_t kind;
        uint32_t index;
        std::vector<uint32_t> ids;   // tried, in order
        std::vector<uint32_t> hits;  // v0 of each try
        uint16_t sub, value;
        uint32_t buttons;
        bool resumes;
    };
    // To resume, sub must be 14, and value and button must both belong to the player: 23 with
    // 0x1000 for player 1, 26 with 0x10000000, the same bit 16 places up, for player 2. Kind 0
    // tries one id, kind 1 up to two, kind 4 goes on to a third, and the bracket tries none.
    const Case cases[] = {
        {"kind 0 player 1", 0, 0, {13}, {found}, 14, 23, 0x1000, true},
        {"kind 0 player 2", 0, 1, {14}, {found}, 14, 26, 0x10000000, true},
        {"kind 1 second id", 1, 1, {15, 16}, {0, found}, 14, 26, 0x10000000, true},
        {"kind 4 third id", 4, 0, {13, 14, 17}, {0, 0, found}, 14, 23, 0x1000, true},
        {"none found", 1, 0, {13, 14}, {0, 0}, 14, 23, 0x1000, false},
        {"other sub-state", 0, 0, {13}, {found}, 13, 23, 0x1000, false},
        {"other value", 0, 0, {13}, {found}, 14, 26, 0x1000, false},
        {"other player's bit", 0, 0, {13}, {found}, 14, 23, 0x10000000, false},
        {"bracket", 2, 0, {}, {}, 14, 23, 0x1000, false},
    };
    for (const Case& k : cases) {
        SetUp();
        (k.index == 0 ? m.hu(kState1) : m.hu(kState2)) = 3;
        m.hu(kKind) = k.kind;
        m.hu(found + 0x414) = k.sub;
        // The value is reached in two steps: the found process holds a pointer at +0x3E0, and the
        // first halfword it points to is compared.
        m.w(found + 0x3E0) = record;
        m.hu(record) = k.value;
        m.w(kButtons) = k.buttons;
        // One scripted result per expected try. The search stops at the first nonzero one, so {0,
        // found} means exactly two tries.
        for (uint32_t v : k.hits) {
            fakes().script("func_8005A614", {v});
        }
        // Resumed or not, the requesting process ends here; the difference shows in the
        // func_8006D3B4 calls.
        EXPECT_EQ(request(3, k.index), "func_8005A69C") << k.name;
        const auto tried = fakes().calls_of("func_8005A614");
        ASSERT_EQ(tried.size(), k.ids.size()) << k.name;
        for (size_t i = 0; i < tried.size(); ++i) {
            EXPECT_EQ(tried[i].a[0], k.ids[i]) << k.name;
            EXPECT_EQ(tried[i].a[1], 0xFFFFu);
        }
        const auto resumed = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(resumed.size(), k.resumes ? 1u : 0u) << k.name;
        if (k.resumes) {
            EXPECT_EQ(resumed[0].a[0], found);
            EXPECT_EQ(resumed[0].a[1], 0x800086F8u);
        }
    }
}

TEST_F(MatchEntry, TheOptionsScreenSendsTheSelectionRoundAgain) {
    fakes().on("func_80031644", [&](uint8_t*, zrv_context*) {
        // The running call is already in the log, so the size is 1 on the first pass. That pass
        // leaves kind 3, which leads to func_80010830 and a second pass; kind 1 then lets the
        // selection finish.
        m.hu(kKind) = fakes().calls_of("func_80031644").size() == 1 ? 3 : 1;
    });
    m.w(0x8015D638) = 9;
    // The index is the low half, 1; the filled upper half would upset code that used the whole
    // register.
    c.prepare({kState2, 0xFFFF0001});
    // Called directly rather than through run_to_exit, so the exit of process_exec has to be
    // caught here. A plain return would still fail, as process_exec would be absent from the list
    // below.
    try {
        func_800371C0(m.rdram(), &c.ctx());
    } catch (const GuestExit&) {
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"func_800035EC", "func_80031644", "func_80010830", "func_800035EC",
                                                 "func_80031644", "process_exec"}));
    EXPECT_EQ(m.hu(kKind), 1);
    EXPECT_EQ(m.w(0x8015D638), 0u);
    EXPECT_EQ(m.hu(kProc + proc::kKind), 7);
    EXPECT_EQ(m.w(kProc + 8), 0x800372ECu);
}

}  // namespace
