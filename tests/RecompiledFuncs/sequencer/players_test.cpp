// Sequence players: opening over a work buffer, parameter blocks applied
// and read back, and the operations on all channels of a player.
#include <gtest/gtest.h>

#include "sequencer_fixture.h"

using namespace kit;
using namespace seq;

// Calls the player functions directly and checks the channel, player and driver records they leave
// in guest memory. Functions that take a player handle find their player and channels through
// faked lookups, so a test queues answers with lookups() before such a call. The opening tests
// call free_records() first where a free player is needed, then set the layout with func_8008EE10
// and open with func_8008EE34. Parameter blocks start with a mask word whose bits choose the items
// to apply or read back.
ZRV_FAKE(func_80088714)
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80099FD0)
// The first part's lookups, as their own texts say.
ZRV_FAKE(func_8008CEE0)
ZRV_FAKE(func_8008CF40)
ZRV_FAKE(func_8008BA10)
ZRV_FAKE(func_8008D1E0)
ZRV_FAKE(func_80089888)
ZRV_FAKE(func_800898AC)
ZRV_FAKE(silence)
ZRV_FAKE(class_event)

namespace {

constexpr uint32_t kBuffer = 0x80600000, kParams = 0x80500000, kSilence = 0x80370B00, kClassEvent = 0x80370C00;

class Players : public Sequencer {
protected:
    void SetUp() override {
        Sequencer::SetUp();
        m.w(0x802AFEEC) = kDriver;
        m.w(0x800F7B54) = 2;
        m.w(0x800F7B14) = kClass0;
        m.w(0x800F7AB8) = 1;
        m.w(kPlayers + 24) = 0xC0000000;  // player 2: in use
        zrv::overlays::add_loaded_function(int32_t(kSilence), silence);
        zrv::overlays::add_loaded_function(int32_t(kClassEvent), class_event);
        // These are the real functions, registered under the addresses in their names so that
        // calls through guest pointers reach them. The second column indexes funcs, so both lists
        // must keep the same order.
        const uint32_t ops[][2] = {{0x8008E140, 0}, {0x8008E1A4, 1}, {0x8008E208, 2}, {0x8008E260, 3}};
        zrv_func_t* funcs[] = {func_8008E140, func_8008E1A4, func_8008E208, func_8008E260};
        for (auto& op : ops) zrv::overlays::add_loaded_function(int32_t(op[0]), funcs[op[1]]);
        // The hooks only note which handle and position were asked for; the answers come from
        // lookups().
        fakes().on("func_8008CEE0", [this](uint8_t*, zrv_context* ctx) { player_for = uint32_t(ctx->r4); });
        fakes().on("func_8008CF40", [this](uint8_t*, zrv_context* ctx) {
            lookup_position = uint32_t(ctx->r5);
        });
    }
    // Player 1 answers for handle 1; channel lookups answer `found`.
    void lookups(uint32_t found = 0) {
        // Drops answers left from an earlier call, so that a new `found` takes effect at once.
        fakes().results.clear();
        for (int i = 0; i < 64; ++i) {
            fakes().script("func_8008CEE0", {kPlayers});
            fakes().script("func_8008CF40", {found});
        }
    }
    // Undoes the fixture's player 1 and empties the index, which gives the opening tests one free
    // player. Player 2 stays in use.
    void free_records() {
        m.w(kPlayers) = 0;
        m.w(kPlayers + 4) = 0;
        m.w(kIndex) = 0xFFFFFFFF;
        m.bu(kDriver + 4) = 0;
        m.bu(kDriver + 5) = 0;
        for (uint32_t i = 0; i < 4; ++i) m.bu(channel(i) + 0x01) = uint8_t(i);  // set at start-up
    }
    uint32_t player_for = 0, lookup_position = 0;
};

TEST_F(Players, OpenLaysOutChannelsByKind) {
    free_records();
    // The arguments are the label slots per channel, then the number of channels of kinds 0, 1 and
    // 2. Each channel here gets 512 bytes with its 4 slots of 4 bytes in front, so the second
    // starts at 512 + 16 = 528 and has 512 - 16 = 496 bytes for its track.
    c.call(func_8008EE10, {4, 2, 1, 0});
    EXPECT_EQ(c.call(func_8008EE34, {kBuffer, 512, 2048}), 1u);
    const uint32_t starts[] = {kBuffer + 16, kBuffer + 528, kBuffer + 1040};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t ch = channel(i);
        EXPECT_EQ(m.bu(ch + 0x03), i < 2 ? 0 : 1) << "kind of " << i;
        EXPECT_EQ(m.bu(kIndex + i), i);
        EXPECT_EQ(m.w(ch + kStart), starts[i]);
        EXPECT_EQ(m.w(ch + kLabelTable), starts[i] - 16);
        EXPECT_EQ(m.w(ch + 0x4C), 496u);
        // A new track is a delta of 0 followed by the end event 0x22, so a channel holds a valid
        // empty script before anything is written to it.
        EXPECT_EQ(m.bu(starts[i]) << 8 | m.bu(starts[i] + 1), 0x0022);
        EXPECT_EQ(m.w(ch + kScript), starts[i] + 1);
        EXPECT_EQ(m.bu(ch + kFlags), 0xB1);
        EXPECT_EQ(m.bu(ch + 0x10), 1);
        EXPECT_EQ(m.bu(ch + kVolume), 127);
        EXPECT_EQ(m.bu(ch + kPan), 64);
        EXPECT_EQ(m.w(ch + kRate), 131072u);
    }
    EXPECT_EQ(m.bu(kIndex + 3), 0xFF);
    EXPECT_EQ(m.bu(channel(3) + kFlags), 0);
    EXPECT_EQ(m.w(kPlayers) >> 24, 0xC0u);
    EXPECT_EQ(m.h(kPlayers + 2), -1);
    EXPECT_EQ(m.bu(kPlayers + 4), 3);
    EXPECT_EQ(m.bu(kDriver + 4), 1);
    EXPECT_EQ(m.bu(kDriver + 5), 3);
    // Stays 0 when the caller brings the buffer; a null buffer sets it to 1, as the failure test
    // shows.
    EXPECT_EQ(m.w(0x800F7B00), 0u);
    EXPECT_EQ(m.w(0x800F7B04), kBuffer);
    EXPECT_EQ(m.w(0x800F7B08), 2048u);
    EXPECT_EQ(m.w(0x800F7B84), 0u);
}

TEST_F(Players, KindTwoTakesTheRestOfTheBuffer) {
    free_records();
    c.call(func_8008EE10, {2, 1, 0, 1});
    EXPECT_EQ(c.call(func_8008EE34, {kBuffer, 512, 2048}), 1u);
    EXPECT_EQ(m.bu(channel(1) + 0x03), 2);
    EXPECT_EQ(m.w(channel(1) + kStart), kBuffer + 512 + 8);
    // The kind 0 channel uses 512 bytes and the 2 label slots take 8, which leaves 2048 - 512 - 8
    // = 1528.
    EXPECT_EQ(m.w(channel(1) + 0x4C), 2048u - 512 - 8);
}

TEST_F(Players, OpenFailuresLeaveTheRecords) {
    c.call(func_8008EE10, {4, 2, 1, 0});
    // Every player in use (the fixture's player 1 and player 2).
    EXPECT_EQ(c.call(func_8008EE34, {kBuffer, 512, 2048}), 0u);
    EXPECT_EQ(m.bu(channel(0) + kFlags), 0);
    // Every channel in use.
    free_records();
    for (uint32_t i = 0; i < 4; ++i) m.bu(channel(i) + kFlags) = kInUse;
    EXPECT_EQ(c.call(func_8008EE34, {kBuffer, 512, 2048}), 0u);
    // Player 1 was free this time, so a failed search for channels must not leave it claimed.
    EXPECT_EQ(m.w(kPlayers), 0u);
    EXPECT_EQ(m.bu(kDriver + 4), 0);
    // No work buffer: the driver's allocator never has one.
    for (uint32_t i = 0; i < 4; ++i) m.bu(channel(i) + kFlags) = 0;
    EXPECT_EQ(c.call(func_8008EE34, {0, 512, 2048}), 0u);
    EXPECT_EQ(m.w(0x800F7B00), 1u);
    EXPECT_EQ(m.w(0x800F7B04), 0u);
    EXPECT_EQ(m.bu(channel(0) + kFlags), 0);
    EXPECT_EQ(m.w(0x800F7B84), 0u);
    // A buffer address is put in by hand to show that func_8008EDA0 clears it. The size is kept,
    // so func_8008EE00 still answers 2048.
    m.w(0x800F7B04) = kBuffer;
    c.call(func_8008EDA0);
    EXPECT_EQ(m.w(0x800F7B00), 0u);
    EXPECT_EQ(m.w(0x800F7B04), 0u);
    EXPECT_EQ(c.call(func_8008EE00), 2048u);
}

TEST_F(Players, LengthItemStopsTheChannelAtTheEndTick) {
    const uint32_t ch = start(0, Script().d(100).e({0x22}));
    // Bit 6 selects the length item at offset 0x10. At two track ticks per step the clock reads 2,
    // 4 and 6, so the third step stops the channel long before its delta of 100 has run out.
    m.w(kParams) = 0x40;
    m.w(kParams + 0x10) = 6;
    c.call(func_8008E2FC, {ch, kParams});
    EXPECT_EQ(m.w(ch + kEndTick), 6u);
    c.call(func_80090CEC);
    c.call(func_80090CEC);
    EXPECT_EQ(m.bu(ch + kFlags) & kStopped, 0);
    c.call(func_80090CEC);
    EXPECT_NE(m.bu(ch + kFlags) & kStopped, 0) << "current tick 6 reached the end tick";

    // Read back from a channel without an end tick or loop: bits 6 and 7 go.
    m.bu(ch + kFlags) &= uint8_t(~kEndSet);
    m.bu(ch + 0x0F) = 0x21;
    m.w(kParams) = 0xFF;
    c.call(func_8008E568, {ch, kParams});
    // The mask word is both request and answer: the caller learns from it which fields were
    // filled.
    EXPECT_EQ(m.w(kParams), 0x3Fu);
    EXPECT_EQ(m.bu(kParams + 4), 0);  // the fixture's volume
    EXPECT_EQ(m.bu(kParams + 0x0A), 0x21);
    EXPECT_EQ(m.hu(kParams + 0x0C), 120);
}

TEST_F(Players, BlockItemsReachTheChannelThroughItsClass) {
    // Slot 6 of the class table is called to silence a channel; the fake counts those calls.
    m.w(kClass0 + 4 * 6) = kSilence;
    const uint32_t ch = start(0, Script().d(100).e({0x22}));
    const uint32_t script = m.w(ch + kScript);
    m.w(kParams) = 0xBF;  // items 0-5 and 7
    m.bu(kParams + 4) = 100;
    m.bu(kParams + 5) = 10;
    m.hu(kParams + 6) = 0x1234;
    m.h(kParams + 8) = -5;
    // 34 is 32 + 2, and only the low part counts: it selects bit 2, which is set in the channel's
    // mask of 0x04 below.
    m.bu(kParams + 0x0A) = 34;  // bit 2 of the mute mask
    m.hu(kParams + 0x0C) = 150;
    m.bu(ch + 0x0F) = 0x04;
    // With this timebase, tempo 150 gives a rate of 2.0, so the check shows that the rate was
    // computed anew from both.
    m.hu(ch + kTimebase) = 96;
    // The mask leaves out bit 6, so the block has to clear this flag, while bit 7 sets the loop
    // flag.
    m.bu(ch + kFlags) |= kEndSet;
    c.call(func_8008E2FC, {ch, kParams});
    EXPECT_EQ(m.bu(ch + kVolume), 100);
    EXPECT_EQ(m.bu(ch + kPan), 10);
    EXPECT_EQ(m.hu(ch + kProgram), 0x34) << "class 0 keeps the program's low byte";
    EXPECT_EQ(m.h(ch + kBend), -5);
    EXPECT_EQ(m.hu(ch + kTempo), 150);
    EXPECT_EQ(m.w(ch + kRate), 131072u);
    EXPECT_EQ(m.bu(ch + kFlags) & (0x40 | kEndSet | kLoops), 0x40 | kLoops);
    EXPECT_EQ(fakes().calls_of("silence").size(), 1u);
    // Items run as immediate events from a scratch buffer, so the script pointer must be back in
    // the track afterwards.
    EXPECT_EQ(m.w(ch + kScript), script);
    EXPECT_EQ(m.bu(0x802AFF00), 0x09) << "the last immediate event, in the scratch buffer";
    // Without the mute bit the flag goes; no block clears end and loop only.
    m.bu(ch + 0x0F) = 0;
    m.w(kParams) = 0x10;
    c.call(func_8008E2FC, {ch, kParams});
    EXPECT_EQ(m.bu(ch + kFlags) & 0x40, 0);
    c.call(func_8008E2FC, {ch, 0});
    EXPECT_EQ(m.bu(ch + kFlags) & kLoops, 0);
}

TEST_F(Players, AdvanceSilencesAndRunsTheDueEventsButNotes) {
    m.w(kClass0 + 4 * 6) = kSilence;
    m.w(kClass0 + 4 * 0x11) = kClassEvent;
    m.w(kClass0 + 4 * 0x12) = kClassEvent;
    // The volume falls on tick 3, the two note events on 5 and 6 and the end on 26; channel b has
    // its pan and its end on 30.
    const uint32_t a = start(0, Script().d(3).e({0x0C, 50}).d(2).e({0x11, 1, 2}).d(1).e({0x12, 3}).d(20).e({0x22}));
    const uint32_t b = start(1, Script().d(30).e({0x0D, 5}).d(0).e({0x22}));
    m.w(a + kFraction) = 0x8000;
    lookups();
    // Advancing by 0 still silences both channels and clears the fraction, but it runs no event
    // and leaves the deltas whole.
    EXPECT_EQ(c.call(func_8008DDB8, {1, 0}), 0u);
    EXPECT_EQ(fakes().calls_of("silence").size(), 2u);
    EXPECT_EQ(m.bu(a + kVolume), 0);
    EXPECT_EQ(m.w(a + kDelta), 3u);
    EXPECT_EQ(m.w(b + kDelta), 30u);
    EXPECT_EQ(m.w(a + kFraction), 0u);
    EXPECT_EQ(player_for, 1u);

    lookups();
    EXPECT_EQ(c.call(func_8008DDB8, {1, 10}), 10u);
    EXPECT_EQ(m.bu(a + kVolume), 50);
    EXPECT_TRUE(fakes().calls_of("class_event").empty());
    // The notes are not played, yet their deltas count: the end at 26 is 16 ticks from tick 10.
    EXPECT_EQ(m.w(a + kDelta), 16u);
    EXPECT_EQ(m.bu(b + kPan), 0);

    // A seek from the start: both channels stop at their ends (26 and 30).
    lookups();
    // The answer is the furthest tick reached, 30 from channel b, although 40 was asked for and
    // channel a ended at 26.
    EXPECT_EQ(c.call(func_8008DF18, {1, 40}), 30u);
    EXPECT_EQ(m.bu(b + kPan), 5);
    EXPECT_EQ(m.w(a + kTick), 26u);
    EXPECT_EQ(m.w(0x800F7B84), 0u);
}

TEST_F(Players, TempoRewindAndStopCoverEveryChannel) {
    const uint32_t a = start(0, Script().d(3).e({0x22})), b = start(1, Script().d(4).e({0x22}));
    // Only the first channel gets 96. With its own timebase, b would come out at another rate for
    // tempo 150.
    m.hu(a + kTimebase) = 96;
    lookups();
    c.call(func_8008D6B8, {1, 0x10096});  // the low halfword: 150
    for (uint32_t ch : {a, b}) {
        EXPECT_EQ(m.hu(ch + kTempo), 150);
        EXPECT_EQ(m.w(ch + kRate), 131072u) << "the first channel's timebase gives every rate";
    }
    // Moves the clock, the fraction and the pointer away from their start values, so that the
    // rewind has something to undo.
    for (uint32_t ch : {a, b}) {
        m.w(ch + kTick) = 9;
        m.w(ch + kFraction) = 7;
        m.w(ch + kScript) += 1;
    }
    lookups();
    EXPECT_EQ(c.call(func_8008D810, {1}), 0u);
    EXPECT_EQ(m.w(a + kTick), 0u);
    EXPECT_EQ(m.w(b + kFraction), 0u);
    EXPECT_EQ(m.w(b + kScript), m.w(b + kStart) + 1);
    EXPECT_EQ(m.w(b + kDelta), 4u);
    lookups();
    c.call(func_8008D5A4, {1});
    // The AND of both flag bytes keeps kStopped only if both channels have it.
    EXPECT_NE(m.bu(a + kFlags) & m.bu(b + kFlags) & kStopped, 0);
    // An unknown handle does nothing.
    fakes().results.clear();
    // The rewind answers 0 for a known handle too, so the untouched 5 is what shows that nothing
    // happened.
    m.w(a + kTick) = 5;
    EXPECT_EQ(c.call(func_8008D810, {9}), 0u);
    EXPECT_EQ(m.w(a + kTick), 5u);
    EXPECT_EQ(c.call(func_8008E070, {9}), 0u);
}

TEST_F(Players, ChannelStartUnstopsAndAppliesTheBlock) {
    const uint32_t ch = start(0, Script().d(3).e({0x22}));
    lookups(ch);
    // Bit 7 alone is the loop item, which needs no further field in the block.
    m.w(kParams) = 0x80;
    c.call(func_8008D318, {1, 2, kParams});
    EXPECT_EQ(lookup_position, 2u);
    const auto unstop = fakes().calls_of("func_8008BA10");
    ASSERT_EQ(unstop.size(), 1u);
    EXPECT_EQ(unstop[0].a[0], ch);
    EXPECT_EQ(unstop[0].a[1], kPlayers);
    EXPECT_NE(m.bu(ch + kFlags) & kLoops, 0);
    c.call(func_8008D2F8, {1});
    // The short form hands on a null block.
    EXPECT_EQ(fakes().calls_of("func_8008D1E0").back().a[1], 0u);
    // The entry checks answer 1 only when every named bank entry is loaded.
    fakes().reset();
    // The first entry is found (5) and the second is not (0), so both are looked up and the answer
    // is 0.
    fakes().script("func_800898AC", {5, 0});
    EXPECT_EQ(c.call(func_8008F888, {1, 2}), 0u);
    EXPECT_EQ(fakes().calls_of("func_800898AC")[1].a[0], 2u);
    fakes().script("func_800898AC", {0});
    EXPECT_EQ(c.call(func_8008F888, {1, 2}), 0u);
    EXPECT_EQ(fakes().calls_of("func_800898AC").size(), 3u) << "a1 is checked only when a0 is loaded";
    fakes().script("func_800898AC", {7});
    // A found entry may answer with any nonzero value, here 7, but the check itself returns 1.
    EXPECT_EQ(c.call(func_8008F840, {1}), 1u);
}

}  // namespace
