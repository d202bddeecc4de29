// Sound requests: stereo placement from the screen position, the table
// bound of table sounds, the record handed to the driver, the sound
// switch, kind lists and the temporary swaps of kind and process.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

struct Played {
    uint32_t sound, select, pan;
};
std::vector<Played> g_played;

constexpr uint32_t kViewX = 0x8015D6D8;
constexpr uint32_t kSoundOff = 0x801B3D08;
constexpr uint32_t kAltSwitch = 0x8014C3B8;
constexpr uint32_t kMain = 0x800A1AA8, kMainEnd = 0x800A1CE0;
constexpr uint32_t kSecond = 0x800A1C20, kSecondEnd = 0x800A1CE4;
constexpr uint32_t kKindLists = 0x800A1ED4;
constexpr uint32_t kKindList3 = 0x80400000, kKindList7 = 0x80400100;
const uint32_t kProc = process_record(0), kOpponentProc = process_record(1);
const uint32_t kObject = object_record(0), kOpponent = object_record(1);

}  // namespace

// The driver's play: records the sound and the selected fields of its record.
extern "C" void func_8008AA50(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8008AA50", rdram, ctx);
    const uint32_t rec = uint32_t(ctx->r5);
    g_played.push_back({uint32_t(ctx->r4), zrv::mem_wu(rdram, rec), zrv::mem_bu(rdram, rec + 5)});
    fakes().leave("func_8008AA50", ctx);
}
ZRV_FAKE(func_8008AC9C)
ZRV_FAKE(func_8006E490)

namespace {

class SoundRequests : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_played.clear();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + proc::kOwner) = kObject;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kOpponentProc + proc::kOwner) = kOpponent;
        place(kObject, 160, 1);
        place(kOpponent, 0, 1);
        m.hu(kObject + 0x38) = 3;
        m.hu(kOpponent + 0x38) = 7;
        m.w(kKindLists + 4 * 3) = kKindList3;
        m.w(kKindLists + 4 * 7) = kKindList7;
        for (uint32_t i = 0; i < 16; ++i) {
            m.hu(kKindList3 + 2 * i) = uint16_t(0x8300 + i);  // bit 15 plays no part here
            m.hu(kKindList7 + 2 * i) = uint16_t(0x0700 + i);
        }
        // Two main entries (positional 5, centred 7), one past the end.
        m.hu(kMain) = 0x8005;
        m.hu(kMain + 2) = 0x0007;
        m.hu(kMain + 4) = 0x8123;
        m.w(kMainEnd) = kMain + 4;
        m.hu(kSecond) = 0x8009;
        m.w(kSecondEnd) = kSecond + 2;
    }
    void place(uint32_t object, int16_t x, uint32_t flags) {
        m.h(object + 0x14) = x;
        m.w(object + 0x24) = flags;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(SoundRequests, PanFollowsTheScreenPositionWithADivisorOf159) {
    struct Case {
        int16_t x, view_x;
        uint32_t flags, pan;
    } cases[] = {
        {0, 0, 1, 32},     {160, 0, 1, 64},  {319, 0, 1, 96},  {400, 0, 1, 96},  {-1, 0, 1, 32},
        {1400, 1000, 0, 96},  // view_x + 400
        {990, 1000, 0, 32},   // left of the screen
        {1160, 1000, 0, 64},  {160, 1000, 1, 64},  // screen-fixed: view_x ignored
        {158, 0, 1, 63},      // (158 * 128 / 159) / 4 + 32
        {-32000, 32000, 0, 96},  // the difference wraps to 16 bits: 1536
    };
    for (const Case& k : cases) {
        place(kObject, k.x, k.flags);
        m.h(kViewX) = k.view_x;
        EXPECT_EQ(c.call(func_8000590C), k.pan) << k.x << " " << k.view_x;
    }
}

TEST_F(SoundRequests, TableSoundsPlayBeforeTheEndAndAlwaysReturnTheEntry) {
    place(kObject, 0, 1);  // a screen edge
    struct Case {
        uint32_t index, table, v0;
        bool played;
        uint32_t pan;
    } cases[] = {
        {0, 0, 5, true, 32},          // positional: panned
        {1, 0, 7, true, 64},          // not positional: centred even at the edge
        {2, 0, 0x123, false, 0},      // at the end word: nothing, v0 masked
        {0x10001, 0, 7, true, 64},    // index taken as 16 bits
        {0, 1, 9, true, 32},          // second table
        {1, 1, 0x0007, false, 0},     // second table ends after one entry (reads past it)
    };
    m.hu(kSecond + 2) = 0x0007;
    for (const Case& k : cases) {
        g_played.clear();
        EXPECT_EQ(c.call(func_800054A8, {k.index, k.table}), k.v0) << k.index;
        if (k.played) {
            ASSERT_EQ(g_played.size(), 1u) << k.index;
            EXPECT_EQ(g_played[0].sound, k.v0);
            EXPECT_EQ(g_played[0].select, 2u);
            EXPECT_EQ(g_played[0].pan, k.pan);
        } else {
            EXPECT_TRUE(g_played.empty()) << k.index;
        }
    }
}

TEST_F(SoundRequests, SoundOffSilencesPlaysButNotStopsOrResults) {
    m.hu(kSoundOff) = 1;
    EXPECT_EQ(c.call(func_800054A8, {0, 0}), 5u);
    c.call(func_80005760, {2});
    c.call(func_800057C0, {2});
    EXPECT_TRUE(g_played.empty());
    ASSERT_EQ(fakes().calls_of("func_8008AC9C").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8008AC9C")[0].a[0], 0xFFFF8302u);  // signed, not masked
}

TEST_F(SoundRequests, KindSoundsUseTheKindListAndRestoreSwaps) {
    place(kObject, 319, 1);
    c.call(func_80005760, {4});
    c.call(func_800058B0, {1, 7});  // kind 7 for the call
    c.call(func_80005810, {2});     // the opponent's kind, the current object's pan
    fakes().script("func_8006E490", {3});
    c.call(func_80005868, {4, 10});  // 10 + 3 - 1
    ASSERT_EQ(g_played.size(), 4u);
    EXPECT_EQ(g_played[0].sound, 0x0304u);
    EXPECT_EQ(g_played[1].sound, 0x0701u);
    EXPECT_EQ(g_played[2].sound, 0x0702u);
    EXPECT_EQ(g_played[3].sound, 0x030Cu);
    for (const Played& p : g_played) {
        EXPECT_EQ(p.pan, 96u);
    }
    EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 4u);
    EXPECT_EQ(m.hu(kObject + 0x38), 3);
    EXPECT_EQ(m.hu(kOpponent + 0x38), 7);
}

TEST_F(SoundRequests, SwitchedRequestsAndTheOpponentsProcess) {
    c.call(func_80005708, {0, 1});
    c.call(func_800056B0, {1, 2});
    m.hu(kAltSwitch) = 1;
    c.call(func_80005708, {0, 1});
    c.call(func_800056B0, {1, 2});
    c.call(func_800055E4, {0});  // panned by the opponent's object at x 0
    ASSERT_EQ(g_played.size(), 5u);
    EXPECT_EQ(g_played[0].sound, 5u);
    EXPECT_EQ(g_played[1].sound, 0x0301u);
    EXPECT_EQ(g_played[2].sound, 7u);
    EXPECT_EQ(g_played[3].sound, 0x0302u);
    EXPECT_EQ(g_played[4].sound, 5u);
    EXPECT_EQ(g_played[4].pan, 32u);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
}

}  // namespace
