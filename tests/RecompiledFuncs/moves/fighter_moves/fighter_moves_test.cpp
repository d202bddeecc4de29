// The end of a move and its restart entries, the preamble, the character
// change, the hand-over entry and the diagonal jump with its hook.
#include <gtest/gtest.h>

#include <algorithm>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Each test places one process block and its object in fake game memory, calls a single routine
// and then checks the memory and the ordered log of faked calls. Answers a routine asks for are
// scripted by function name, and handlers set with on() add side effects such as a new floor
// height. Routines that end in a no-return fake leave by a GuestExit exception, so they run
// through run_to_exec, run_to_exit or EXPECT_THROW instead of a plain call. Tests that loop over
// cases call SetUp again by hand, because the memory belongs to the fixture and lasts for the
// whole test.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE_NORETURN(func_80058728)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006E554)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8007A44C)
ZRV_FAKE(func_8007A570)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8003FBDC)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80051DD0)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006168C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80076C78)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_800054A8)

namespace {

constexpr uint32_t kBlock = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
// Only a key for the function table: JumpHookAndSounds registers a host function under this
// address, so the indirect call through the block's word at +0x3CC can find it.
constexpr uint32_t kComputerHook = 0x80412340;

class Moves : public testing::Test {
protected:
    // It clears the fakes' log and scripts but not the memory: words that are not written here
    // keep what an earlier loop pass left in them, so a case has to set every other word it
    // depends on.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kOwn;
        m.hu(kBlock + 0x3FA) = 0;
        m.hu(kBlock + 0x412) = 0;
        m.hu(kBlock + 0x3F8) = 180;
    }
    // Runs a routine that ends in the process exec; a0 of the exec.
    uint32_t run_to_exec(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        // The routine is called directly after prepare so that the exit can be caught here with
        // its a0. Leaving through a different no-return fake is caught as well and then fails on
        // the name.
        c.prepare(args);
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "process_exec");
            return e.a0;
        }
        ADD_FAILURE() << "no exec";
        return 0;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Moves, EndOfAMoveRestartsAtTheIdleEntryItsFlagsChoose) {
    // The command word starts as 7 in every case, so a write to it shows: flags 0x01 alone replace
    // it with 1, while 0x41 and 0x00 leave the 7.
    const struct { uint16_t flags; uint32_t entry; uint16_t command; } cases[] = {
        {0x41, 0x8005C9F8, 7}, {0x01, 0x8003C45C, 1}, {0x00, 0x8005DEA8, 7}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kBlock + 0x3FA) = k.flags;
        m.hu(kBlock + 0x412) = 7;
        // 0x4000 is the answer for a fighter on the ground, and 0x8000 the one for a fighter in
        // the air. Yes and no are given as 0x8000 and 0x4000 by other scripted answers here too.
        fakes().script("func_8003E07C", {0x4000u});
        EXPECT_EQ(run_to_exec(func_8004C13C, {kOwn}), kBlock + 8);
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003E07C", "func_8003DB54", "func_8006C3B0",
                                                             "func_8006E554", "process_exec"}));
        EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kOwn);
        // The exec is given the address of these words: the entry first, then two words that both
        // point at the block's +0x3A0, here 0x8012D6C8. A restart thus begins with an empty stack,
        // whatever depth the move had reached.
        EXPECT_EQ(m.w(kBlock + 0x08), k.entry);
        EXPECT_EQ(m.w(kBlock + 0x0C), kBlock + 0x3A0);
        EXPECT_EQ(m.w(kBlock + 0x10), kBlock + 0x3A0);
        EXPECT_EQ(m.hu(kBlock + 0x412), k.command);
    }
    // In the air the fall takes over for good: its get-up restarts the process.
    SetUp();
    // This path must leave before the block is touched, so the log holds just the ground check and
    // the fall, with no exec after them.
    fakes().script("func_8003E07C", {0x8000u});
    EXPECT_EQ(c.run_to_exit(func_8004C13C, {kOwn}), "func_80058728");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003E07C", "func_80058728"}));
    EXPECT_EQ(fakes().calls_of("func_80058728").at(0).a[0], kOwn);
}

TEST_F(Moves, PreambleWithAndWithoutTheGroundStep) {
    for (zrv_func_t* f : {func_80050420, func_800504A0}) {
        SetUp();
        m.h(kOwn + 0x18) = 120;  // in the air
        m.w(kOwn + 0x24) = 0x100;
        c.call(f, {kOwn});
        // This is the one difference between the two routines: func_80050420 replaces y 120 with
        // the ground level 180 from the block's +0x3F8, and func_800504A0 leaves the 120.
        EXPECT_EQ(m.h(kOwn + 0x18), f == func_80050420 ? 180 : 120);
        // Bit 4 is added to the flags that are already there: 0x100 becomes 0x104.
        EXPECT_EQ(m.w(kOwn + 0x24), 0x104u);
        EXPECT_EQ(m.hu(kBlock + 0x3FA), 0x10u);
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003DB54", "func_8006D1CC", "func_8003E170",
                                                             "func_8000F9B0", "func_8003DA3C"}));
        EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[0], kOwn);
        EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[1], 0x800A7D90u);
    }
}

TEST_F(Moves, CharacterChange) {
    // 11 is the value that must not bring a func_8002A820 call; 14 and 22 each bring one, with a0
    // 31.
    for (uint32_t target : {14u, 22u, 11u}) {
        SetUp();
        // The floor of the new character, as func_8000F978 sets it.
        fakes().on("func_8000F978", [](uint8_t* rdram, zrv_context*) { zrv::mem_h(rdram, kOwn + 0x18) = 150; });
        // The upper half of a0 is filled on purpose. For target 14 the argument is 0x1000E, and
        // the object and the later calls must still see 14.
        c.prepare({0x10000 | target});
        EXPECT_THROW(func_80050318(m.rdram(), &c.ctx()), GuestExit);  // the end of the move
        EXPECT_EQ(m.hu(kOwn + 0x38), target);
        EXPECT_EQ(m.hu(kBlock + 0x3F6), 0x0401u);
        EXPECT_EQ(m.hu(kBlock + 0x3F8), 150u) << "the ground level follows the new floor";
        EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);
        const auto select = fakes().calls_of("func_8000F910");
        ASSERT_EQ(select.size(), 2u);
        EXPECT_EQ(select[0].a[0], 1u);
        EXPECT_EQ(select[0].a[1], target);
        EXPECT_EQ(select[1].a[0], 0u);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 4u);
        EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 4u);
        EXPECT_EQ(fakes().calls_of("func_8003FBDC").at(0).a[0], target);
        EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], 0x80156A40u);
        const auto companions = fakes().calls_of("func_8002A820");
        EXPECT_EQ(companions.size(), target == 11 ? 0u : 1u);
        if (!companions.empty()) {
            EXPECT_EQ(companions[0].a[0], 31u);
        }
        EXPECT_EQ(fakes().names().back(), "process_exec");
    }
}

TEST_F(Moves, AttackAndHandOverEntries) {
    EXPECT_EQ(run_to_exec(func_8004FAE4), kBlock + 8);
    EXPECT_EQ(fakes().calls_of("func_8007A44C").size(), 1u);
    SetUp();
    run_to_exec(func_8004FB24);
    EXPECT_EQ(fakes().calls_of("func_8007A570").size(), 1u);

    // No flow process in state 19: a restart at 0x8005C300, nothing else.
    SetUp();
    // The word starts as 1 so that both outcomes can be told apart: it stays 1 on the plain
    // restart and becomes 3 on the hand-over.
    m.hu(0x802576A8) = 1;
    fakes().script("func_80051DD0", {0x4000});
    run_to_exec(func_80052044);
    EXPECT_EQ(m.w(kBlock + 0x08), 0x8005C300u);
    EXPECT_EQ(m.hu(0x802576A8), 1u);
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
    SetUp();
    // The process at +0x420 is passed on to func_8006D3B4 together with entry 0x80039110, while
    // the calling process itself restarts at 0x800393D4.
    m.w(kBlock + 0x420) = 0x80140000;
    fakes().script("func_80051DD0", {0x8000});
    run_to_exec(func_80052044);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[0], 0x80140000u);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[1], 0x80039110u);
    EXPECT_EQ(m.hu(0x802576A8), 3u);
    EXPECT_EQ(m.hu(0x80156A34), 1u);
    EXPECT_EQ(m.w(kBlock + 0x08), 0x800393D4u);
}

TEST_F(Moves, DiagonalJump) {
    // The expected speed and selector come from the four arguments 5, 6, 0x30000 and 0x50000.
    // Facing 0x10 takes selector 5 and facing 0 takes 6. The larger speed needs the old cursor
    // inside the new script, before its last word, and the switch set to 1; left of the opponent
    // the speed is negated, so 0x30000 becomes 0xFFFD0000.
    struct Case {
        const char* what;
        uint32_t character_30_31, old_cursor, alt_switch, left_of;
        uint16_t facing;
        uint32_t speed, selector, status;
    };
    // The jump script from 0x80280000, its last word at 0x80280020.
    const Case cases[] = {
        {"plain", 0x4000, 0x80270000, 1, 0x4000, 0x10, 0x30000, 5, 0x800A7DA4},
        {"inside the script", 0x4000, 0x80280010, 1, 0x4000, 0, 0x50000, 6, 0x800A7DA4},
        {"inside, switch off", 0x4000, 0x80280010, 0, 0x4000, 0, 0x30000, 6, 0x800A7DA4},
        {"on the last word", 0x4000, 0x80280020, 1, 0x4000, 0, 0x30000, 6, 0x800A7DA4},
        {"left of the opponent", 0x4000, 0x80270000, 1, 0x8000, 0, 0xFFFD0000, 6, 0x800A7DA4},
        {"character 30 or 31", 0x8000, 0x80280010, 1, 0x4000, 0, 0x30000, 6, 0x800A7D90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        m.w(kBlock + 0x41C) = k.old_cursor;
        m.hu(0x80169FA6) = uint16_t(k.alt_switch);
        m.hu(kOwn + 0x50) = k.facing;
        // A negative x shows that the 16-bit value is sign-extended when it is saved in the 32-bit
        // word at +0x3E8.
        m.h(kOwn + 0x14) = -40;
        fakes().script("func_8006168C", {k.character_30_31});
        fakes().script("func_8000F910", {0x80280000});
        fakes().script("func_8000D244", {0x80280020});
        fakes().script("func_8006D228", {k.left_of});
        c.prepare({5, 6, 0x30000, 0x50000});
        EXPECT_THROW(func_8003DD84(m.rdram(), &c.ctx()), GuestExit);
        // The old script cursor is kept at +0x434, since selecting the jump's animation comes with
        // a new script.
        EXPECT_EQ(m.w(kBlock + 0x434), k.old_cursor);
        const FakeCall arc = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ(arc.a[0], kOwn);
        EXPECT_EQ(arc.a[1], k.speed);
        // As 16.16 fixed point this is -8.5 pixels a tick, upward because y grows downward; the
        // next argument, 0x6CCC, is about 0.425 and pulls it back down.
        EXPECT_EQ(arc.a[2], 0xFFF78000u);
        EXPECT_EQ(arc.a[3], 0x6CCCu);
        EXPECT_EQ(arc.stack[0], 3u);
        EXPECT_EQ(arc.stack[1], k.selector);
        const auto status = fakes().calls_of("func_8003DA3C");
        ASSERT_EQ(status.size(), 2u);
        EXPECT_EQ(status[0].a[1], 0x800A7D90u);
        EXPECT_EQ(status[1].a[1], k.status);
        EXPECT_EQ(m.hu(kBlock + 0x3F6), 0x0308u);
        EXPECT_EQ(int32_t(m.w(kBlock + 0x3E8)), -40);
        // The hook is only handed over here. The flight routine func_8006EC50, faked in this test,
        // is what reads +0x438 and installs it.
        EXPECT_EQ(m.w(kBlock + 0x438), 0x8003DF50u);
        // The first sound is due after 4 ticks; JumpHookAndSounds starts its countdown from the
        // same value.
        EXPECT_EQ(m.w(kBlock + 0x444), 4u);
        // For character 30 or 31 no animation is selected, so there is no new script to compare
        // the cursor with and the speed stays at 0x30000.
        EXPECT_EQ(fakes().calls_of("func_8000F910").size(), k.character_30_31 == 0x8000 ? 0u : 1u);
        // The landing, then the end of the move (its first call).
        const auto names = fakes().names();
        const auto arc_at = std::find(names.begin(), names.end(), "func_8006EC50");
        ASSERT_LT(arc_at + 2, names.end());
        EXPECT_EQ(arc_at[1], "func_80076C78");
        EXPECT_EQ(arc_at[2], "func_8003E07C");
        EXPECT_EQ(names.back(), "process_exec");
    }
}

}  // namespace

// It logs itself as the fakes do, so names() shows that it ran and in which order.
extern "C" void computer_hook(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("computer_hook", rdram, ctx);
    fakes().leave("computer_hook", ctx);
}

namespace {

TEST_F(Moves, JumpHookAndSounds) {
    zrv::overlays::add_loaded_function(int32_t(kComputerHook), computer_hook);
    // Computer-steered: its routine, nothing else.
    m.w(kBlock + 0x3CC) = kComputerHook;
    fakes().script("func_8006CD44", {0x4000});
    c.call(func_8003DF50);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006CD44", "computer_hook"}));

    // Human-steered: sounds after 4 ticks, then every 12, 7 for side 1.
    m.hu(kOwn + 0x30) = 1;
    // The countdown is reloaded with 12 after a sound, which from 4 gives ticks 4, 16 and 28
    // within the 30 that are run.
    m.w(kBlock + 0x444) = 4;
    m.w(kBlock + 0x3D8) = 0x8003DF50;
    m.h(kOwn + 0x18) = 100;
    m.w(kOwn + 0x10) = 0xFFFF0000;  // rising
    std::vector<int> sound_ticks;
    for (int tick = 1; tick <= 30; ++tick) {
        // The reset empties the log so that one tick's sound can be seen alone. The countdown
        // lives in game memory and carries on from tick to tick.
        fakes().reset();
        fakes().script("func_8006CD44", {0x8000});
        c.call(func_8003DF50);
        if (!fakes().calls_of("func_800054A8").empty()) {
            sound_ticks.push_back(tick);
            EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 7u);
        }
    }
    EXPECT_EQ(sound_ticks, (std::vector<int>{4, 16, 28}));
    EXPECT_EQ(m.w(kBlock + 0x3D8), 0x8003DF50u) << "rising: the hook stays";

    // Falling near the ground: the status back, the hook cleared.
    const struct { int16_t y; uint32_t vy; bool cleared; } near[] = {
        {161, 0x10000, true}, {160, 0x10000, false}, {170, 0, false}, {199, 0x10000, true}};
    for (const auto& k : near) {
        fakes().reset();
        fakes().script("func_8006CD44", {0x8000});
        m.w(kBlock + 0x3D8) = 0x8003DF50;
        m.h(kOwn + 0x18) = k.y;
        m.w(kOwn + 0x10) = k.vy;
        c.call(func_8003DF50);
        EXPECT_EQ(m.w(kBlock + 0x3D8) == 0, k.cleared) << k.y;
        EXPECT_EQ(fakes().calls_of("func_8003DA3C").size(), k.cleared ? 1u : 0u);
    }
}

}  // namespace
