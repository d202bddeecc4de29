// Random sound picks: every fixed list plays only its own entries, voice
// groups play and stop the object's row, kinds without voices do nothing.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled pick routines on a game memory built by the fixture, with the random draw,
// the play and the stop replaced by recording fakes. A test scripts the draws, calls a routine and
// compares the entry addresses handed to the play, or the values handed to the stop, with ones
// worked out by hand. The pan is faked separately because its result depends on who owns the
// current process at that moment.
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_80005590)
ZRV_FAKE(func_8008AC9C)

namespace {

uint32_t g_object_at_pan = 0;
constexpr uint32_t kGroups = 0x800A19D4, kRows = 0x800A19FC;
constexpr uint32_t kGroup2 = 0x80400000;  // 3 entries a row
const uint32_t kProc = process_record(0);
const uint32_t kObject = object_record(0), kOpponent = object_record(1);

}  // namespace

// The pan of the current object: records which object that is.
extern "C" void func_8000590C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000590C", rdram, ctx);
    g_object_at_pan = zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + proc::kOwner);
    fakes().leave("func_8000590C", ctx);
    // An arbitrary pan that the list test looks for again as the play's second argument.
    ctx->r2 = 77;
}

namespace {

class SoundPicks : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + proc::kOwner) = kObject;
        m.w(kProc + 0x3BC) = kOpponent;
        m.hu(kObject + 0x38) = 4;
        m.hu(kOpponent + 0x38) = 6;
        // Rows are signed halfwords indexed by the object's kind; -1 marks a kind without voices.
        m.h(kRows + 2 * 4) = 1;
        m.h(kRows + 2 * 6) = 2;
        m.h(kRows + 2 * 5) = -1;
        // Groups 0, 2 and 6 share one table, so expected addresses all start from the same base.
        m.w(kGroups + 4 * 2) = kGroup2;
        m.w(kGroups + 4 * 0) = kGroup2;
        m.w(kGroups + 4 * 6) = kGroup2;
        m.hu(kGroup2) = 3;
        // Three rows of three entries follow the count. Bit 15 is set in each, which makes sign
        // extension visible when a row is stopped.
        for (uint32_t i = 0; i < 9; ++i) {
            m.hu(kGroup2 + 2 + 2 * i) = uint16_t(0x8100 + i);
        }
    }
    // The play's first argument is the address of the picked entry, not the sound number stored
    // there.
    std::vector<uint32_t> played() const {
        std::vector<uint32_t> out;
        for (const FakeCall& f : fakes().calls_of("func_80005590")) {
            out.push_back(f.a[0]);
        }
        return out;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(SoundPicks, EveryFixedListPlaysOnlyItsOwnEntries) {
    struct List {
        zrv_func_t* f;
        uint32_t list, n;
    } lists[] = {
        {func_8000518C, 0x800A1A3C, 4}, {func_800051B4, 0x800A1A44, 5}, {func_800051DC, 0x800A1A50, 2},
        {func_80005204, 0x800A1A54, 2}, {func_8000522C, 0x800A1A58, 2}, {func_80005254, 0x800A1A5C, 3},
        {func_8000527C, 0x800A1A64, 2}, {func_800052A4, 0x800A1A68, 5}, {func_800052F4, 0x800A1A74, 2},
        {func_8000531C, 0x800A1A78, 4}, {func_80005344, 0x800A1A80, 4}, {func_8000536C, 0x800A1A88, 2},
        {func_80005394, 0x800A1A8C, 3}, {func_800053BC, 0x800A1A94, 3}, {func_800053E4, 0x800A1A9C, 4},
        {func_8000540C, 0x800A1AA4, 2},
    };
    for (const List& l : lists) {
        // Draws count from 1: in the list at 0x800A1A44, draw 5 picks 0x800A1A4C, the last of
        // five.
        for (uint32_t r = 1; r <= l.n; ++r) {
            // Drops the previous pick's calls, which the counts of one below rely on.
            fakes().reset();
            fakes().script("func_8006E490", {r});
            c.call(l.f);
            ASSERT_EQ(fakes().calls_of("func_8006E490").size(), 1u);
            EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], l.n) << std::hex << l.list;
            ASSERT_EQ(played().size(), 1u);
            EXPECT_EQ(played()[0], l.list + 2 * (r - 1)) << std::hex << l.list << " r " << r;
            EXPECT_EQ(fakes().calls_of("func_80005590")[0].a[1], 77u);
        }
    }
}

TEST_F(SoundPicks, VoiceOfAGroupPlaysTheObjectsRow) {
    fakes().script("func_8006E490", {2, 3});
    c.call(func_80004FE4, {2});  // kind 4: row 1
    EXPECT_EQ(g_object_at_pan, kObject);
    c.call(func_80005140, {2});  // the opponent's kind 6: row 2, panned by the opponent
    EXPECT_EQ(g_object_at_pan, kOpponent);
    // The owner the pan saw was only in place during the call.
    EXPECT_EQ(m.w(kProc + proc::kOwner), kObject);
    // Count halfword, then row, then draw: row 1 skips 6 bytes and draw 2 another 2; row 2 skips
    // 12 and draw 3 another 4.
    EXPECT_EQ(played(), (std::vector<uint32_t>{kGroup2 + 2 + 6 + 2, kGroup2 + 2 + 12 + 4}));
    EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 3u);
    EXPECT_EQ(m.w(kProc + 0x428), 3u);
}

TEST_F(SoundPicks, StopARowInOrderAndKindsWithoutVoices) {
    c.call(func_8000507C, {2, kOpponent});
    std::vector<uint32_t> stopped;
    for (const FakeCall& f : fakes().calls_of("func_8008AC9C")) {
        stopped.push_back(f.a[0]);
    }
    // Kind 6 selects row 2, entries 6 to 8, passed sign-extended.
    EXPECT_EQ(stopped, (std::vector<uint32_t>{0xFFFF8106, 0xFFFF8107, 0xFFFF8108}));
    EXPECT_EQ(m.w(kProc + 0x42C), 0u);
    fakes().reset();
    m.hu(kOpponent + 0x38) = 5;  // no voice in any group
    c.call(func_8000507C, {2, kOpponent});
    m.hu(kObject + 0x38) = 5;
    c.call(func_80004FE4, {2});
    EXPECT_TRUE(fakes().calls_of("func_8008AC9C").empty());
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundPicks, CombinedPicks) {
    // Draws are used in call order: 2 for the fixed list, then 1 for each group, giving the first
    // entry of row 1.
    fakes().script("func_8006E490", {2, 1, 1});
    c.call(func_800052CC);  // the list at 0x800A1A88, then group 0
    c.call(func_80005434);  // group 6
    EXPECT_EQ(played(), (std::vector<uint32_t>{0x800A1A8A, kGroup2 + 2 + 6, kGroup2 + 2 + 6}));
}

}  // namespace
