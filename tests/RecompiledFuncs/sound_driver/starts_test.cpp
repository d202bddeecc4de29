// Starting sounds: channels taken in table order, set up from their track
// headers and a parameter block; prepared sounds started and cancelled;
// refused starts; blocks applied to playing channels through events.
#include "driver_fixture.h"

using namespace drv;
using kit::fakes;

namespace {

constexpr uint32_t kParams = 0x80398000;

// A start returns a handle counted from 1, so handle 1 belongs to slot(0). The slot lists the
// channels it took, and byte 0 of a slot or channel has 0x80 set while it is taken.
class Starts : public Driver {
protected:
    // The mask selects which fields take effect: 0 selects none, 0x1FF the nine low bits. The
    // values differ from those the track headers supply, so a channel field shows which source it
    // came from.
    void block(uint32_t mask) {
        m.w(kParams) = mask;
        m.bu(kParams + 4) = 90;       // volume
        m.bu(kParams + 5) = 20;       // pan
        m.h(kParams + 6) = 0x0555;    // +0x04
        m.h(kParams + 8) = 0x1234;    // +0x06
        m.bu(kParams + 0x0A) = 3;     // bit 3 of 0x08: held
        m.bu(kParams + 0x0B) = 0x66;  // +0x0C
        m.hu(kParams + 0x0C) = 60;    // rate factor B
        m.w(kParams + 0x10) = 500;    // limit
    }
};

TEST_F(Starts, ThreeTracksOnTwoFreeChannels) {
    // With 0, 2, 3 and 5 marked taken, the search finds only 1 and 4, so the third track goes
    // without a channel.
    for (uint32_t i : {0u, 2u, 3u, 5u}) m.bu(channel(i)) = 0x80;
    EXPECT_EQ(c.call(func_8008AA30, {0}), 1u);
    const uint32_t s = slot(0);
    EXPECT_EQ(listed(s), (std::vector<uint32_t>{1, 4, 0xFF, 0xFF}));
    EXPECT_EQ(m.bu(s + 4), 2u);
    EXPECT_EQ(m.bu(s + 5), 2u);
    EXPECT_EQ(m.bu(s), 0x80u);
    EXPECT_EQ(m.bu(s + 1), 1u);
    EXPECT_EQ(m.h(s + 2), 0);
    EXPECT_EQ(m.bu(s + 6), 0x80u);
    EXPECT_EQ(m.bu(s + 7), 0x40u);
    // The driver's own totals: one sound, two channels. The four channels marked by hand were
    // never counted.
    EXPECT_EQ(m.bu(kInstance + 4), 1u);
    EXPECT_EQ(m.bu(kInstance + 5), 2u);
    // Track 0 on channel 1, track 1 on channel 4.
    EXPECT_EQ(m.bu(channel(1) + 3), 0u);
    EXPECT_EQ(m.bu(channel(4) + 3), 1u);
    EXPECT_EQ(m.bu(channel(4) + 0x0D), 101u);
    EXPECT_EQ(m.bu(channel(4) + 2), 0u);
    EXPECT_EQ(m.w(channel(4) + 0x30), kStreams + 0x10);
}

TEST_F(Starts, ChannelSetUpFromTheHeaderThenTheBlock) {
    EXPECT_EQ(c.call(func_8008C520, {1, 77}), 1u);
    const uint32_t ch = channel(0);
    EXPECT_EQ(m.bu(ch), 0x81u);
    EXPECT_EQ(m.bu(ch + 0x0C), 0x11u);
    EXPECT_EQ(m.bu(ch + 0x0D), 100u);
    EXPECT_EQ(m.bu(ch + 0x0E), 64u);
    EXPECT_EQ(m.bu(ch + 0x0F), 0x08u);
    EXPECT_EQ(m.bu(ch + 0x10), 1u);
    EXPECT_EQ(m.h(ch + 0x04), 0x222);
    EXPECT_EQ(m.h(ch + 0x06), 0x333);
    EXPECT_EQ(m.h(ch + 0x18), 7);
    EXPECT_EQ(m.h(ch + 0x1A), 7);
    EXPECT_EQ(m.w(ch + 0x1C), 131072u) << "120 x 120 x 65536 / 60 / 120";
    EXPECT_EQ(m.w(ch + 0x08), 128u);
    EXPECT_EQ(m.w(ch + 0x34), kStreams + 0x100 + 2);
    EXPECT_EQ(m.w(ch + 0x38), 0x80384000u);
    EXPECT_EQ(m.w(ch + 0x40), m.w(ch + 0x3C));
    EXPECT_EQ(m.w(ch + 0x48), 0x44u);
    EXPECT_EQ(m.w(slot(0) + 8), 77u);

    c.call(func_8008AC9C, {1});
    tick();
    block(0x1FF);
    EXPECT_EQ(c.call(func_8008C568, {1, 0, kParams}), 2u);
    const uint32_t b = channel(1);
    EXPECT_EQ(m.bu(b + 0x0D), 90u);
    EXPECT_EQ(m.bu(b + 0x0E), 20u);
    EXPECT_EQ(m.h(b + 0x04), 0x0555);
    EXPECT_EQ(m.h(b + 0x06), 0x1234);
    EXPECT_EQ(m.bu(b + 0x0C), 0x66u);
    EXPECT_EQ(m.hu(b + 0x16), 60u);
    // A factor of 60 in place of 120 halves the result: 120 x 60 x 65536 / 60 / 120 = 65536.
    EXPECT_EQ(m.w(b + 0x1C), 65536u);
    EXPECT_EQ(m.w(b + 0x2C), 500u);
    // This is 0xCD against the 0x81 of the plain start above: the block added 0x4C, of which 0x40
    // is the held bit.
    EXPECT_EQ(m.bu(b), 0x80 | 0x40 | 0x08 | 0x04 | 0x01) << "held, limit, loop";
    // Bit 3 of a bit set without it: not held.
    m.bu(kParams + 0x0A) = 2;
    EXPECT_EQ(c.call(func_8008C568, {1, 0, kParams}), 3u);
    EXPECT_EQ(m.bu(channel(2)) & 0x40, 0);
}

TEST_F(Starts, PreparedSoundWaitsUntilStarted) {
    const uint32_t h = c.call(func_8008CFE0, {1});
    ASSERT_EQ(h, 1u);
    // The first call answers 1 and leaves the sound waiting, with 0x40 still in the slot and no
    // channel counted as playing. The second call, further down, answers 2 and lets the channel
    // run.
    EXPECT_EQ(c.call(func_8008D038, {h}), 1u);
    EXPECT_EQ(m.bu(slot(0)), 0x80u | 0x40u);
    EXPECT_EQ(m.bu(slot(0) + 5), 0u);
    EXPECT_EQ(m.bu(channel(0)) & 0x30, 0x30);
    EXPECT_EQ(c.call(func_8008CF40, {h, 0}), channel(0));
    EXPECT_EQ(c.call(func_8008CF40, {h, 1}), 0u) << "empty list entry";
    EXPECT_EQ(c.call(func_8008CEE0, {0}), 0u);
    EXPECT_EQ(c.call(func_8008CEE0, {5}), 0u);
    c.call(func_8008D1E0, {h, kParams});
    // One listed channel must give exactly one application; the empty list entries produce no
    // calls.
    const auto applied = fakes().calls_of("func_8008E2FC");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].a[0], channel(0));
    EXPECT_EQ(applied[0].a[1], kParams);
    EXPECT_EQ(c.call(func_8008D038, {h}), 2u);
    EXPECT_EQ(m.bu(channel(0)) & 0x50, 0) << "resumed";
    EXPECT_EQ(m.bu(slot(0) + 5), 1u);
    // A started sound is no prepared handle.
    EXPECT_EQ(c.call(func_8008D038, {c.call(func_8008AA30, {1})}), 0u);
}

TEST_F(Starts, CancellingAPreparedSoundStopsItsChannelsAndKeepsTheSlot) {
    const uint32_t h = c.call(func_8008CFE0, {0});
    c.call(func_8008D0A8, {h});
    const auto stops = calls_of(kStop);
    // Sound 0 has three tracks and finds the table free, so it holds channels 0 to 2; each gets
    // one stop, in list order.
    ASSERT_EQ(stops.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stops[i].a0, channel(i));
        EXPECT_EQ(stops[i].type, 1u);
        EXPECT_EQ(m.bu(channel(i)) & 0x20, 0);
    }
    // The prepared bit 0x40 is gone but the slot stays taken, and the handle no longer starts
    // anything.
    EXPECT_EQ(m.bu(slot(0)), 0x80u);
    EXPECT_EQ(c.call(func_8008D038, {h}), 0u);
}

TEST_F(Starts, RefusedStartsTakeNothing) {
    EXPECT_EQ(c.call(func_8008AA30, {2}), 0u) << "no track list";
    EXPECT_EQ(c.call(func_8008AA30, {9}), 0u) << "past the table";
    EXPECT_EQ(c.call(func_8008AA30, {3}), 0u) << "no tracks";
    // Table entries are 16 bytes and begin with the track count as a signed halfword; read
    // unsigned, -2 would be 65534 and pass for a valid count.
    m.h(kTable + 16 * 3) = -2;
    EXPECT_EQ(c.call(func_8008AA30, {3}), 0u) << "a negative track count";
    EXPECT_EQ(c.call(func_8008CFE0, {2}), 0u);
    EXPECT_EQ(m.bu(kInstance + 4), 0u);
    EXPECT_EQ(m.bu(kInstance + 5), 0u);
    for (uint32_t i = 0; i < kChannels; ++i) m.bu(channel(i)) = 0x80;
    EXPECT_EQ(c.call(func_8008AA30, {1}), 0u) << "no free channel";
    EXPECT_EQ(m.w(slot(0)), 0u) << "the slot stays free";
    // The word sets byte 0 of each slot to 0x80, the taken mark. The channels are freed again so
    // that the lack of a slot is the only ground for refusal.
    for (uint32_t i = 0; i < kSlots; ++i) m.w(slot(i)) = 0x80000000;
    for (uint32_t i = 0; i < kChannels; ++i) m.bu(channel(i)) = 0;
    EXPECT_EQ(c.call(func_8008AA30, {1}), 0u) << "no free slot";
    EXPECT_EQ(m.bu(kInstance + 5), 0u);
}

TEST_F(Starts, BeforeAnyBankNoSoundStarts) {
    m.w(0x802AFEEC) = 0;  // no driver instance yet
    sound_count() = 0;
    EXPECT_EQ(c.call(func_8008AA30, {0}), 0u);
    EXPECT_EQ(c.call(func_8008AA50, {1, kParams}), 0u);
}

TEST_F(Starts, ASoundWithMoreTracksThanTheListHoldsFillsTheList) {
    // Raises sound 1 from one track to six, while the list holds four. A fifth entry would spill
    // into the area behind the list, which the last check reads.
    m.h(kTable + 16) = 6;
    EXPECT_EQ(c.call(func_8008AA30, {1}), 1u);
    EXPECT_EQ(listed(slot(0)), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m.bu(slot(0) + 4), 4u);
    EXPECT_EQ(m.bu(channel(4)), 0u);
    EXPECT_EQ(m.w(m.w(slot(0) + 0x0C) + 4), 0u) << "the next area untouched";
}

TEST_F(Starts, BlockOnAPlayingChannelGoesThroughItsEventHandlers) {
    c.call(func_8008AA30, {1});
    // Kept to show at the end that the handlers ran without moving the stream position; a shifted
    // one would make the track read on from the wrong place.
    const uint32_t ch = channel(0), position = m.w(ch + 0x34);
    block(0);
    c.call(func_8008C5BC, {ch, kParams});
    c.call(func_8008C5BC, {ch, 0});
    EXPECT_TRUE(handler_calls().empty());
    block(0x1FF);
    c.call(func_8008C5BC, {ch, kParams});
    const auto& calls = handler_calls();
    ASSERT_EQ(calls.size(), 3u);
    const struct {
        uint32_t entry;
        // An event is its number followed by operand bytes: 90 and 20 are the block's volume and
        // pan, and 0x1234 arrives low byte first.
        uint8_t event[3];
    } want[] = {{kEvent12, {12, 90, 0}}, {kEvent13, {13, 20, 0}}, {kEvent9, {9, 0x34, 0x12}}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].entry, want[i].entry);
        EXPECT_EQ(calls[i].a0, ch);
        for (int b = 0; b < 3; ++b) EXPECT_EQ(calls[i].event[b], want[i].event[b]) << i << " byte " << b;
    }
    EXPECT_EQ(m.w(ch + 0x34), position);
    EXPECT_EQ(m.h(ch + 0x04), 0x0555);
    EXPECT_EQ(m.bu(ch + 0x0C), 0x11u) << "bit 0x100 only at start";
    EXPECT_EQ(m.w(ch + 0x1C), 65536u);
    EXPECT_EQ(m.bu(ch) & 0x4C, 0x4C);
}

}  // namespace
