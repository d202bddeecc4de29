// The end of a match when nobody plays on, the match reset and the
// per-fight reset, with the real stage rotation and ladder reset.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled routines that end a match, reset it, clear the code symbols and set up a
// fight, each against prepared guest memory. Values due to be cleared are first set non-zero, so a
// zero afterwards proves a write. Fakes record the outside calls, which lets the tests check
// order, arguments and slept ticks, while the stage rotation and the ladder reset run as real
// code. The match-over routine leaves through process_exec and does not return, so it needs
// run_to_exit where the others use call.
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006EF00)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_80002094)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006EECC)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_80036054)
ZRV_FAKE(func_8000370C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)

[[noreturn]] void pause_self(uint8_t*) {
    // Throwing leaves the recompiled code at once, as a function that may not return has to. The
    // exit name reaches run_to_exit, so a run that stopped here would report "pause_self" instead
    // of the expected "process_exec".
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kFlow = process_record(7);

class MatchReset : public testing::Test {
protected:
    // The loops below also call this by hand between passes. It drops the recorded calls and ticks
    // and makes kFlow the current process, but leaves the rest of guest memory alone: inputs must
    // be written again for each pass, and counters carry over.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kFlow;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(MatchReset, MatchOverShowsTheCodeScreenOrTheShortEnding) {
    for (bool unlocked : {false, true}) {
        SetUp();
        m.hu(0x80169924) = 2;
        m.hu(0x801D7D20) = 1;
        m.h(0x80257694) = 7;
        m.hu(0x80169938) = 1;
        m.hu(0x80169BD0) = 2;
        m.w(0x802576AC) = 0x80400000;
        m.hu(0x80257656) = 1;
        // Of the flags set here this alone differs between the passes, so it selects the ending: 1
        // gives the code screen with its text and 320 ticks of sleep, 0 gives the single call to
        // func_80036054.
        m.hu(0x80257658) = unlocked ? 1 : 0;
        EXPECT_EQ(c.run_to_exit(func_800387B8), "process_exec");
        EXPECT_EQ(m.hu(0x80169924), 11);
        EXPECT_EQ(m.hu(0x801D7D20), 0);
        EXPECT_EQ(m.h(0x80257694), 0);
        EXPECT_EQ(m.hu(0x80169938), 0);
        EXPECT_EQ(m.hu(0x80169BD0), 0);
        EXPECT_EQ(m.w(0x802576AC), 0u);  // the ladder reset
        EXPECT_EQ(m.h(0x8016991C), 5);
        // Both endings share these nine calls, part for three calls or one, and meet again at the
        // last func_8005A570 before process_exec.
        std::vector<std::string> want = {"func_8006EF00", "func_8005A570", "func_80002094", "func_8005A570",
                                         "func_80005A90", "func_8006C810", "func_8006D2FC", "func_8006EECC",
                                         "func_8005A570"};
        if (unlocked) {
            want.insert(want.end(), {"func_80008E30", "func_80004220", "func_8005A88C"});
        } else {
            want.push_back("func_80036054");
        }
        want.insert(want.end(), {"func_8005A570", "process_exec"});
        EXPECT_EQ(fakes().names(), want);
        // The expected list holds four of these calls in either pass, and all must carry the same
        // pair of arguments.
        for (const FakeCall& f : fakes().calls_of("func_8005A570")) {
            EXPECT_EQ(f.a[0], 0u);
            EXPECT_EQ(f.a[1], 0x8000u);
        }
        EXPECT_EQ(fakes().calls_of("func_80002094")[0].a[0], 32u);
        EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 617u);
        if (unlocked) {
            EXPECT_EQ(fakes().calls_of("func_80008E30")[0].a[0], 18u);
            auto text = fakes().calls_of("func_80004220")[0];
            EXPECT_EQ(text.a[0], 0x800A7614u);
            EXPECT_EQ(text.a[2], 74u);
            EXPECT_EQ(fakes().ticks, 320u);
        }
        // These words lie in the record of the current process. Two of them must point back into
        // that same record, so a routine that worked on another process would fail here.
        EXPECT_EQ(m.w(kFlow + 8), 0x80071F0Cu);
        EXPECT_EQ(m.w(kFlow + 12), kFlow + 0x3A0);
        EXPECT_EQ(m.w(kFlow + 16), kFlow + 0x3A0);
    }
}

// The rotation index starts at 12, where a plain step would give 13. The reset must instead land
// on entry 0 and copy its stage, 23, to 0x80257684. The halfwords at 0x802576BC and 0x8014C330
// restart at 1, not 0.
TEST_F(MatchReset, MatchResetStartsTheRotationAndTheCounters) {
    m.hu(0x800A76A8) = 23;  // the rotation's first stage
    m.hu(0x8015D654) = 12;
    m.hu(0x802576BC) = 40;
    m.hu(0x8014C330) = 3;
    for (uint32_t a : {0x8025772Cu, 0x80257634u, 0x801B3D08u, 0x80257528u, 0x802576A4u, 0x802576A8u, 0x80169928u,
                       0x80169938u, 0x80169BD0u, 0x802576C0u, 0x802576C8u, 0x802576C4u, 0x802576CCu, 0x80169C8Au,
                       0x801699B8u, 0x80169C70u, 0x801699B0u}) {
        m.hu(a) = 9;
    }
    for (uint32_t a : {0x80169984u, 0x8016994Cu, 0x80169958u, 0x801699C0u, 0x80169C58u, 0x80169BF4u, 0x80169C08u,
                       0x80169C90u}) {
        m.w(a) = 0x80123456;
    }
    c.call(func_80038914);
    EXPECT_EQ(m.hu(0x8015D654), 0);
    EXPECT_EQ(m.hu(0x80257684), 23);
    EXPECT_EQ(m.hu(0x802576BC), 1);
    EXPECT_EQ(m.hu(0x8014C330), 1);
    for (uint32_t a : {0x8025772Cu, 0x80257634u, 0x801B3D08u, 0x80257528u, 0x802576A4u, 0x802576A8u, 0x80169928u,
                       0x80169938u, 0x80169BD0u, 0x802576C0u, 0x802576C8u, 0x802576C4u, 0x802576CCu, 0x80169C8Au,
                       0x801699B8u, 0x80169C70u, 0x801699B0u}) {
        EXPECT_EQ(m.hu(a), 0) << std::hex << a;
    }
    for (uint32_t a : {0x80169984u, 0x8016994Cu, 0x80169958u, 0x801699C0u, 0x80169C58u, 0x80169BF4u, 0x80169C08u,
                       0x80169C90u}) {
        EXPECT_EQ(m.w(a), 0u) << std::hex << a;
    }
    // Not every pointer is cleared: these two receive the same fixed address.
    EXPECT_EQ(m.w(0x80169954), 0x800A7D90u);
    EXPECT_EQ(m.w(0x80169C00), 0x800A7D90u);
}

TEST_F(MatchReset, CodeSymbolsAndTheirWordClear) {
    // One halfword more than the routine clears is filled, so a loop running too far would show.
    for (uint32_t i = 0; i < 7; ++i) {
        m.hu(0x8015D660 + 2 * i) = 5;
    }
    m.w(0x80156AC4) = 3;
    c.call(func_80039784);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m.hu(0x8015D660 + 2 * i), 0);
    }
    EXPECT_EQ(m.hu(0x8015D66C), 5);  // past the six symbols
    EXPECT_EQ(m.w(0x80156AC4), 0u);
}

TEST_F(MatchReset, EachFightCountsARoundEmptiesTheRingsAndStartsProcess12) {
    // Both counters are set once, outside the loop, because they must carry over from fight to
    // fight. Four fights are needed to see 0x802576F2 return from 3 to 1 while 0x802576A4 goes on
    // to 4.
    m.hu(0x802576A4) = 0;
    m.hu(0x802576F2) = 0;
    const uint32_t rings[] = {0x801699C8, 0x80169A28, 0x80169A88, 0x80169AE8,
                              0x80169CA0, 0x80169D10, 0x80169E08, 0x80169E78};
    std::vector<uint16_t> cycle;
    for (int fight = 0; fight < 4; ++fight) {
        SetUp();
        for (uint32_t r : rings) {
            for (uint32_t i = 0; i <= 20; ++i) {
                m.w(r + 4 * i) = 0xABCD0000 + i;
            }
        }
        m.w(0x8012C6A4) = 77;
        m.hu(0x801B3D00) = 4;
        m.hu(0x802576A8) = 2;
        m.hu(0x80169FA0) = 3;
        m.hu(0x80169F98) = 3;
        m.w(0x802576D0) = 5;
        m.hu(0x8025775A) = 5;
        m.w(0x80156AC4) = 1;
        m.w(0x80156A7C) = 1;
        m.w(0x80156ABC) = 1;
        m.hu(0x80169B46) = 1;
        m.hu(0x80156C7A) = 1;
        c.call(func_800397AC);
        cycle.push_back(m.hu(0x802576F2));
        EXPECT_EQ(m.hu(0x802576A4), fight + 1);
        for (uint32_t r : rings) {
            // An empty ring is not all zeros: its first word is 1 and the 20 words after it are 0.
            EXPECT_EQ(m.w(r), 1u);
            for (uint32_t i = 1; i <= 20; ++i) {
                EXPECT_EQ(m.w(r + 4 * i), 0u);
            }
        }
        // Tens and units of the fight clock, so a fight starts at 99.
        EXPECT_EQ(m.h(0x8014C3D6), 9);
        EXPECT_EQ(m.h(0x8014C3D8), 9);
        for (uint32_t a : {0x801B3D00u, 0x802576A8u, 0x80169FA0u, 0x80169F98u, 0x8025775Au, 0x80169B46u,
                           0x80156C7Au}) {
            EXPECT_EQ(m.hu(a), 0) << std::hex << a;
        }
        for (uint32_t a : {0x8012C6A4u, 0x802576D0u, 0x80156AC4u, 0x80156A7Cu, 0x80156ABCu}) {
            EXPECT_EQ(m.w(a), 0u) << std::hex << a;
        }
        EXPECT_EQ(m.hu(0x801699C4), 32);
        EXPECT_EQ(m.hu(0x801699C6), 206);
        EXPECT_EQ(m.hu(0x80169A20), 212);
        EXPECT_EQ(m.hu(0x80169A22), 212);
        EXPECT_EQ(m.bu(0x8025766C), 0xFF);
        // The match reset leaves this halfword at 0; setting up a fight raises it to 1.
        EXPECT_EQ(m.hu(0x80257528), 1);
        auto start = fakes().calls_of("func_8005A380");
        // SetUp emptied the record at the top of the pass, so this counts one fight's starts and
        // not the sum of all so far.
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].a[0], 12u);
        EXPECT_EQ(start[0].a[1], 0x8003AAD4u);
        EXPECT_EQ(fakes().calls_of("func_8000370C").size(), 1u);
    }
    EXPECT_EQ(cycle, (std::vector<uint16_t>{1, 2, 3, 1}));
}

}  // namespace
