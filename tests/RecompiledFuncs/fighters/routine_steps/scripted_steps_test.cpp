// The closing chain, the animation-tick loop, the floor placement and the
// marker kill of the scripted routines.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the scripted routines on a process that is linked to its object, its opponent's object and
// its opponent's process. The steps tested on their own elsewhere, such as the closing step and
// the helper start, are fakes here, so a test sees only when they are called and with what. Sleeps
// add to a tick count, which lets the tests check pauses exactly.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_80026E84)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_80005204)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kOpponentProc = kProc + 0x450;
constexpr uint32_t kMarker = kProc + 2 * 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

class Scripted : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Scripted, ClosingChainRestartsOnTheLow16BitsAndOtherwiseIdles) {
    // 0x10000 has a zero low half and so counts as 0: the chain restarts. Only the row with 1 ends
    // in the idle call.
    const struct { uint32_t flag; const char* exit; } cases[] = {
        {0, "process_exec"}, {0x10000, "process_exec"}, {1, "func_8006D628"}};
    for (const auto& k : cases) {
        fakes().reset();
        EXPECT_EQ(c.run_to_exit(func_80019F60, {k.flag}), k.exit) << k.flag;
        EXPECT_EQ(fakes().calls[0].name, "func_80026FC4");
    }
    // Written by the restarting rows and still there after the idle one, as resetting the fakes
    // does not touch guest memory.
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
}

TEST_F(Scripted, TickLoopOfZeroRuns65536Ticks) {
    // Only the low half counts, here 0. The counter is lowered before it is tested, so it wraps to
    // 0xFFFF and reaches 0 again on tick 65536.
    c.call(func_80019D00, {0x10000});
    EXPECT_EQ(fakes().ticks, 65536u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 65536u);
    fakes().reset();
    c.call(func_80019D00, {3});
    EXPECT_EQ(fakes().ticks, 3u);
}

TEST_F(Scripted, FloorPlacementPutsTheObjectOnTheFloorLine) {
    m.h(0x802576CE) = 200;
    m.h(kObject + 0x48) = 40;
    EXPECT_EQ(c.call(func_8001A08C), kObject);
    EXPECT_EQ(m.h(kObject + 0x18), 153);
}

TEST_F(Scripted, MarkerKillRemovesOneMarkerOfTheOpponentWhenItsBitIsSet) {
    // Two markers on the opponent's object and one on another object.
    const uint32_t others[] = {kMarker, kMarker + 0x450, kMarker + 0x8A0};
    // The list is linked through the first word of each record and ends at 0. All three records
    // have id 54, so the object at +0x418 decides: the first is passed over, the second is
    // removed, and the third stays because the search stops at one.
    m.w(addr::kProcessListHead) = others[0];
    m.w(others[0]) = others[1];
    m.w(others[1]) = others[2];
    m.w(others[2]) = 0;
    for (uint32_t p : others) {
        m.hu(p + 0x40C) = 54;
    }
    m.w(others[0] + 0x418) = 0x80392000;
    m.w(others[1] + 0x418) = kOpponent;
    m.w(others[2] + 0x418) = kOpponent;
    m.hu(kOpponent + 0x50) = 0x11;
    // The clear bit goes first, while the 0x11 it must leave alone is still in place.
    for (uint16_t bits : {0x000, 0x800}) {
        fakes().reset();
        m.hu(kOpponentProc + 0x3FA) = bits;
        c.call(func_8001A0C0);
        const auto removed = fakes().calls_of("func_8005A488");
        if (bits == 0) {
            EXPECT_TRUE(removed.empty());
            EXPECT_EQ(m.hu(kOpponent + 0x50), 0x11);
        } else {
            ASSERT_EQ(removed.size(), 1u);
            EXPECT_EQ(removed[0].a[0], others[1]);
            EXPECT_EQ(m.hu(kOpponent + 0x50), 0x10);
        }
    }
}

TEST_F(Scripted, LeadInPausesBeforeTheSoundUnlessGameState1) {
    // The frame record reached through the script gives palette 0x800B0000.
    const uint32_t base = 0x80400000, script = 0x80401000;
    m.w(kObject + 0x58) = base;
    m.w(kProc + 0x41C) = script;
    // The script word is an offset from the base: 0x80400020 holds 0x100, which leads to the
    // record at 0x80400100, and its word at +12 is the palette.
    m.w(script) = 0x20;
    m.w(base + 0x20) = 0x100;
    m.w(base + 0x100 + 12) = 0x800B0000;
    // Both routines sleep 32 ticks longer in state 2 than in state 1: 66 against 34, and 72
    // against 40.
    const struct { uint16_t state; zrv_func_t* f; uint32_t a0; uint64_t ticks; } cases[] = {
        {2, func_80019D94, 10, 32 + 8 + 16 + 10}, {1, func_80019D94, 10, 8 + 16 + 10},
        {1, func_80019E74, 0, 32 + 8}, {2, func_80019E74, 0, 64 + 8}};
    for (const auto& k : cases) {
        fakes().reset();
        m.hu(0x80169924) = k.state;
        // Cleared for each row, so that the 0x20 seen below comes from this run.
        m.hu(kProc + 0x3FA) = 0;
        c.call(k.f, {k.a0});
        EXPECT_EQ(fakes().ticks, k.ticks);
        const auto palette = fakes().calls_of("func_8006D5DC");
        ASSERT_EQ(palette.size(), 1u);
        EXPECT_EQ(palette[0].a[0], 0x800B0000u);
        EXPECT_EQ(palette[0].a[1], kObject);
        EXPECT_EQ(m.w(kProc + 0x440), kObject);
        EXPECT_EQ(m.hu(kProc + 0x3FA), 0x20);
    }
}

TEST_F(Scripted, LoadedImageOpeningFacesRequestsTheSongAndFlashes) {
    m.w(kObject + 0x24) = 0x11;
    uint32_t flash_param = 0;
    // The helper's parameter goes through +0x440 of the starting process, so it must be in place
    // by the time of the start.
    fakes().on("func_8002A820", [&](uint8_t*, zrv_context*) { flash_param = m.w(kProc + 0x440); });
    c.call(func_80016F44);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D1CC", "func_80005A90", "func_8005A88C",
                                                          "func_800054A8", "func_8002A820", "func_8005A88C"}));
    EXPECT_EQ(fakes().calls[0].a[0], kObject);
    EXPECT_EQ(fakes().calls[1].a[0], 584u);
    EXPECT_EQ(fakes().calls[2].a[0], 32u);
    EXPECT_EQ(fakes().calls[3].a[0], 140u);
    EXPECT_EQ(fakes().calls[3].a[1], 0u);
    EXPECT_EQ(fakes().calls[4].a[0], 30u);
    EXPECT_EQ(fakes().calls[5].a[0], 8u);
    EXPECT_EQ(flash_param, kObject);
    // Bit 0x10 gives way to 0x20 and the low bit is kept.
    EXPECT_EQ(m.w(kObject + 0x24), 0x21u);
}

}  // namespace
