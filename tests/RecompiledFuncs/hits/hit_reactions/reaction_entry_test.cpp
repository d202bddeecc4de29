// The reaction entry by kind with its hooks and the special characters'
// tables, the set-up's effects, the move histories, the corner push and
// the push split, the freeze check and the impact.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Tests the entry shared by the reactions and its helpers by calling them directly and reading the
// names and arguments logged by the fakes. Routines that the code reaches through pointers are
// registered at made-up guest addresses and log themselves under short names, so hooks and table
// entries appear in the same log as direct calls. Calls that do not return are caught as
// GuestExit. The owner stored as player 1's object in the fixture decides which move history a
// fighter uses.
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_80057790)
ZRV_FAKE(func_8006C684)
ZRV_FAKE(func_8006C740)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8005A16C)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000531C)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
// Guest addresses for the test's own hooks. They mean nothing until SetUp registers a function at
// each.
constexpr uint32_t kAirborne = 0x80410000, kPre = 0x80410100, kSpecial30 = 0x80410200, kSpecial31 = 0x80410300;
// Six halfwords take 12 bytes, so the first history ends at 0x802576DC, four bytes short of the
// second.
constexpr uint32_t kHistory1 = 0x802576D0, kHistory2 = 0x802576E0;

// Reads the pointer to the running process, which the code under test switches for a while when it
// acts for the opponent.
uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

// Logs a hook under its short name with the same enter and leave steps as a declared fake, so
// scripts and actions can be attached to that name.
void routine(const char* name, uint8_t* rdram, zrv_context* ctx) {
    fakes().enter(name, rdram, ctx);
    fakes().leave(name, ctx);
}

}  // namespace

// The back-wall test as its text has it: push_speed 0x40000, a scripted answer.
extern "C" void func_8006D0AC(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D0AC", rdram, ctx);
    // Written to whichever process is current at the time of the call, not to a fixed fighter.
    zrv::mem_wu(rdram, current(rdram) + 0x420) = 0x40000;
    fakes().leave("func_8006D0AC", ctx);
    // Tested after leave so that a scripted answer stands. A zero answer becomes 0x4000, which the
    // callers take as "not cornered".
    if (ctx->r2 == 0) {
        ctx->r2 = 0x4000;
    }
}

namespace {

class Entry : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        // Makes the first fighter player 1. MoveHistories depends on it: this owner selects the
        // first history and the other fighter the second.
        m.w(addr::kPlayer1Object) = kOA;
        // The cast keeps the address bits but makes the number negative, the signed 32-bit form of
        // an address from 0x80000000 up.
        zrv::overlays::add_loaded_function(int32_t(kAirborne), [](uint8_t* r, zrv_context* c) { routine("airborne", r, c); });
        zrv::overlays::add_loaded_function(int32_t(kPre), [](uint8_t* r, zrv_context* c) { routine("pre", r, c); });
        zrv::overlays::add_loaded_function(int32_t(kSpecial30), [](uint8_t* r, zrv_context* c) { routine("special 30", r, c); });
        zrv::overlays::add_loaded_function(int32_t(kSpecial31), [](uint8_t* r, zrv_context* c) { routine("special 31", r, c); });
    }
    GameMemory m;
    Caller c{m};
};

// The calls made by the set-up, in order. Tables write "setup" for them and the test expands it.
const std::vector<std::string> kSetUp = {"func_8006C684", "func_8006D288", "func_8000F9B0", "func_8006D1CC",
                                         "func_8003DB54"};

// Kind 0 runs the set-up and sets the action to 0x503; kind 1 runs it, clears the combo hits and
// never asks whether the fighter is airborne; kind 2 skips it. The kind is taken from the low 16
// bits, so 0x10000 acts as 0. The airborne hook runs on the answer 0x8000 and comes before the
// other hook.
TEST_F(Entry, KindsHooksAndTheFrozenFighter) {
    struct Case {
        uint32_t kind;
        uint32_t airborne_answer;
        std::vector<std::string> calls;
        uint16_t action;
    } cases[] = {
        {0, 0x8000, {"setup", "func_800704D8", "func_8003E07C", "airborne", "pre"}, 0x503},
        {0x10000, 0x4000, {"setup", "func_800704D8", "func_8003E07C", "pre"}, 0x503},
        {1, 0x8000, {"setup", "func_8006C740", "func_800704D8", "pre"}, 9},
        {2, 0x8000, {"func_800704D8", "func_8003E07C", "airborne", "pre"}, 9},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Values that the entry does not produce itself, so a field left alone can be told from
        // one that was written.
        m.hu(kA + fighter::kActionCode) = 9;
        m.hu(kA + fighter::kComboHits) = 4;
        fakes().script("func_8003E07C", {k.airborne_answer});
        c.call(func_80057538, {k.kind, kAirborne, 0, kPre});
        std::vector<std::string> want;
        for (const std::string& s : k.calls) {
            if (s == "setup") {
                want.insert(want.end(), kSetUp.begin(), kSetUp.end());
            } else {
                want.push_back(s);
            }
        }
        EXPECT_EQ(fakes().names(), want) << k.kind;
        EXPECT_EQ(m.hu(kA + fighter::kActionCode), k.action);
        EXPECT_EQ(m.hu(kA + fighter::kComboHits), k.kind == 1 ? 0u : 4u);
    }
    fakes().reset();
    // With null hooks the log ends at func_800704D8: neither hook is called, and the airborne
    // question is not asked either.
    c.call(func_80057538, {0, 0, 0, 0});
    EXPECT_EQ(fakes().names().back(), "func_800704D8") << "no hooks given";

    fakes().reset();
    // Bit 0x8000 in this word marks the frozen fighter. The entry then leaves through
    // func_8006D628 before any set-up, even though hooks and an index are given.
    m.w(kOA + 0x24) = 0x8000;
    c.prepare({0, kAirborne, 1, kPre});
    EXPECT_THROW(func_80057538(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D628"}));
}

TEST_F(Entry, SpecialCharactersTables) {
    // Fills slot 5 of the two tables of routine addresses, four bytes to a slot: 0x800A9DC4 for
    // character 30 and 0x800A9E10 for 31.
    m.w(0x800A9DB0 + 4 * 5) = kSpecial30;
    m.w(0x800A9DFC + 4 * 5) = kSpecial31;
    struct Case {
        uint16_t character;
        uint32_t index;
        bool becomes31;
        std::vector<std::string> specials;
    } cases[] = {
        {30, 0x10000, false, {}},
        {30, 5, false, {"special 30"}},
        {31, 5, false, {"special 31"}},
        {30, 5, true, {"special 30", "special 31"}},
        {12, 5, false, {}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kOA + fobj::kCharacter) = k.character;
        if (k.becomes31) {
            // The first special routine turns the owner into character 31. The entry reads the
            // character again for its second check, so both routines run.
            fakes().on("special 30", [](uint8_t* rdram, zrv_context*) { zrv::mem_hu(rdram, kOA + 0x38) = 31; });
        }
        // Kind 2 with null hooks keeps the set-up and the hooks out of the run.
        c.call(func_80057538, {2, 0, k.index, 0});
        std::vector<std::string> got;
        for (const std::string& n : fakes().names()) {
            if (n.rfind("special", 0) == 0) {
                got.push_back(n);
            }
        }
        EXPECT_EQ(got, k.specials) << k.character << " " << k.index;
        // Drops the action tied to "special 30" so that it cannot change the character in a later
        // case.
        fakes().actions.clear();
    }
}

// The chain hit is marked when control bit 0x8 is set and the sequence value is 0; a sequence of 6
// or a missing bit prevents it. Bit 0x4 is added to the control bits in the three cases alike.
TEST_F(Entry, SetUpStopsTheFighterAndMarksTheChainHit) {
    for (auto [bits, sequence, marked] : {std::tuple{0x8, 0, true}, {0x8, 6, false}, {0x0, 0, false}}) {
        m.hu(0x8025762C) = 0;
        m.h(0x802575D8) = int16_t(sequence);
        m.hu(kA + fighter::kControlBits) = uint16_t(bits);
        m.w(kOA + fobj::kAccelY) = 0x1234;
        // All ones shows which bits the set-up clears: 0x100, 0x80, 0x20 and 0x4, together 0x1A4.
        // The run from zero at the end shows which it sets, 0x10 and 0x8.
        m.w(kOA + 0x24) = 0xFFFFFFFF;
        m.hu(kA + fighter::kMoveSlot) = 3;
        m.hu(kA + fighter::kHits404) = 3;
        c.call(func_80058014);
        EXPECT_EQ(m.hu(0x8025762C), marked ? 1u : 0u) << bits << " " << sequence;
        EXPECT_EQ(m.hu(kA + fighter::kControlBits), bits | 0x4u);
        EXPECT_EQ(m.w(kOA + fobj::kAccelY), 0u);
        EXPECT_EQ(m.w(kOA + 0x24), ~0x1A4u);
        EXPECT_EQ(m.hu(kA + fighter::kMoveSlot), 0u);
        EXPECT_EQ(m.hu(kA + fighter::kHits404), 0u);
    }
    EXPECT_EQ(fakes().calls_of("func_8006D1CC").at(0).a[0], kOA);
    EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kOA);
    m.w(kOA + 0x24) = 0;
    c.call(func_80058014);
    EXPECT_EQ(m.w(kOA + 0x24), 0x18u);
}

TEST_F(Entry, MoveHistories) {
    for (uint32_t i = 0; i < 6; ++i) {
        m.hu(kHistory1 + 2 * i) = uint16_t(10 + i);
        m.hu(kHistory2 + 2 * i) = uint16_t(20 + i);
    }
    m.hu(kA + fighter::kMoveId) = 99;
    // Puts the fighter's move id, 99, in front and shifts the rest back by one place, so 14
    // becomes the last entry and 15 drops out.
    c.call(func_800580D8);
    std::vector<uint16_t> h1, h2;
    for (uint32_t i = 0; i < 6; ++i) {
        h1.push_back(m.hu(kHistory1 + 2 * i));
        h2.push_back(m.hu(kHistory2 + 2 * i));
    }
    EXPECT_EQ(h1, (std::vector<uint16_t>{99, 10, 11, 12, 13, 14})) << "the old entry 5 is lost";
    EXPECT_EQ(h2, (std::vector<uint16_t>{20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(m.hu(kHistory1 + 12), 0u) << "nothing past the six";

    // The opponent (any owner but player 1's object) uses player 2's history.
    c.call(func_8005769C, {0xFFFF0123});
    EXPECT_EQ(m.hu(kB + fighter::kMoveId), 0x123u);
    EXPECT_EQ(m.hu(kHistory2), 0x123u);
    EXPECT_EQ(m.hu(kHistory2 + 2), 20u);
    // The call works on the opponent and has to put the current process back before it returns.
    EXPECT_EQ(current(m.rdram()), kA);
    EXPECT_EQ(m.hu(kHistory1), 99u);
}

TEST_F(Entry, ReactionTableRoutine) {
    // Selects entry 3 of the table at 0x800A8D94, which is 12 bytes in.
    m.w(kA + 0x440) = 3;
    m.w(0x800A8D94 + 12) = kPre;
    c.call(func_800571D4);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"pre"}));
}

// func_80057370 pushes whenever the fighter is cornered, even at zero hits. func_80057350 also
// wants at least one combo hit. A push restarts the opponent's process at 0x80057390.
TEST_F(Entry, CornerPushByHitsAndThePushSplit) {
    struct Case {
        zrv_func_t* f;
        uint32_t cornered;
        uint16_t hits;
        bool pushes;
    } cases[] = {
        {func_80057370, 0x8000, 0, true},  {func_80057370, 0x4000, 5, false}, {func_80057350, 0x8000, 0, false},
        {func_80057350, 0x8000, 1, true},  {func_80057350, 0x4000, 1, false},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kA + fighter::kComboHits) = k.hits;
        fakes().script("func_8006D0AC", {k.cornered});
        c.call(k.f);
        EXPECT_EQ(fakes().calls_of("func_8006D0AC").at(0).a[0], kA);
        const auto restarts = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(restarts.size(), k.pushes ? 1u : 0u) << k.hits;
        if (k.pushes) {
            EXPECT_EQ(restarts[0].a[0], kB);
            EXPECT_EQ(restarts[0].a[1], 0x80057390u);
        }
    }
    fakes().reset();
    fakes().script("func_8006D0AC", {0x8000});
    m.hu(kA + fighter::kComboHits) = 1;
    c.prepare();
    // This variant does the same corner push and then goes on into func_80057790, which does not
    // return.
    EXPECT_THROW(func_80057768(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D0AC", "func_8006D3B4", "func_80057790"}));

    fakes().reset();
    c.call(func_80057330);
    EXPECT_EQ(fakes().calls_of("func_8005A16C").at(0).a[0], 1u);

    // Push split: cornered, the attacker (reset into the routine) is pushed.
    fakes().reset();
    // One answer for each of the three calls below. There is no reset between them, so the pushes
    // are read at positions 0, 1 and 2 of the log.
    fakes().script("func_8006D0AC", {0x8000, 0x4000, 0x8000});
    c.call(func_80058A94, {0x11111, 0x22222, 0x80057390});
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[0], 0u);
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80057390u);
    FakeCall push = fakes().calls_of("func_8006EBB0").at(0);
    EXPECT_EQ((std::vector<uint32_t>{push.a[0], push.a[1], push.a[2]}), (std::vector<uint32_t>{kB, kOB, 0x22222}));
    // The second answer is 0x4000, so the fighter itself is pushed, at 0x30000, and the opponent's
    // process is not reset.
    c.call(func_80057308);
    push = fakes().calls_of("func_8006EBB0").at(1);
    EXPECT_EQ((std::vector<uint32_t>{push.a[0], push.a[1], push.a[2]}), (std::vector<uint32_t>{kA, kOA, 0x30000}));
    c.call(func_80058A94, {0x11111, 0x22222, 0});
    EXPECT_EQ(fakes().calls_of("func_8006D730").size(), 1u) << "no routine: no reset";
    EXPECT_EQ(fakes().calls_of("func_8006EBB0").at(2).a[0], kB);
}

// With the fighter's own number at 2, the results 0, 3 and 2 let the check return, while 1 and 4
// freeze it. Control bit 0x40 freezes it even when the result is 0.
TEST_F(Entry, FreezeCheck) {
    m.hu(kA + 0x40C) = 2;
    struct Case {
        uint16_t bits, result;
        bool returns;
    } cases[] = {{0, 0, true}, {0, 3, true}, {0, 2, true}, {0, 1, false}, {0, 4, false}, {0x40, 0, false}};
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kA + fighter::kControlBits) = k.bits;
        m.hu(0x802576A8) = k.result;
        // Freezing turns 0x11 into 0x8001: bit 0x10 is cleared, 0x8000 added and 0x1 kept. The
        // added bit is the one that makes the entry leave at once.
        m.w(kOA + 0x24) = 0x11;
        c.prepare();
        if (k.returns) {
            c.call(func_80058B18);
            EXPECT_EQ(m.w(kOA + 0x24), 0x11u) << k.result;
        } else {
            EXPECT_THROW(func_80058B18(m.rdram(), &c.ctx()), GuestExit) << k.bits << " " << k.result;
            EXPECT_EQ(m.w(kOA + 0x24), 0x8001u);
        }
    }
    fakes().reset();
    c.call(func_80058BA0);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8002A750", "func_8000531C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 6u);
    EXPECT_EQ(fakes().calls[0].a[1], 6u);
}

}  // namespace
