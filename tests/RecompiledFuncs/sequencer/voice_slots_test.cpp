// Voice slots: start and end, fades and release, the sustain volume,
// allocation with stealing by priority, and note on, note off and the
// effect-send event of channel class 1.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

// The voice start is recorded and not run; tests see it as the slot address it was given.
ZRV_FAKE(func_800913A4)
ZRV_FAKE(func_800972C0)
ZRV_FAKE(func_80097340)
ZRV_FAKE(func_800973F0)
ZRV_FAKE(func_80097190)
ZRV_FAKE(func_80097230)
ZRV_FAKE(func_8008FA5C)

namespace {

constexpr uint32_t kDriver = 0x80400000, kChannels = 0x80401000, kSlots = 0x80402000, kTime = 0x80403000;
constexpr uint32_t kPrograms = 0x80404000, kLayers = 0x80405000, kWaves = 0x80406000, kSynth = 0x80407000;
constexpr uint32_t kVoices = 0x80408000, kEvent = 0x80409000;

class VoiceSlots : public testing::Test {
protected:
    // Also called in the middle of a test to begin a new case, so it must put back the slot and
    // count fields that a case changes.
    void SetUp() override {
        fakes().reset();
        m.w(0x802B2220) = kDriver;
        m.w(0x802B2228) = kChannels;
        m.w(0x802B222C) = kSlots;
        m.w(0x802B2230) = 3;
        m.w(0x802B2238) = kTime;
        m.w(0x802B223C) = kPrograms;
        m.w(0x802B2240) = kLayers;
        m.w(0x802B2244) = kWaves;
        m.w(0x800F8670) = kSynth;
        m.w(0x802AFE00) = kVoices;
        m.w(kTime) = 1000;
        // Clears bytes 4 to 7 in one write, among them the count of busy slots at offset 6.
        m.w(kDriver + 4) = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            m.w(slot(i)) = 0x00010000 | i << 8;  // byte 1 = 1, voice index i
        }
        for (uint32_t i = 0; i < 2; ++i) {
            // Flag 0x01 is clear, which means that hold is on; a note off only marks its slots
            // until a test sets the bit.
            m.w(channel(i)) = 0x80000000 | i << 16;  // in use, own index i
            m.bu(channel(i) + 0x0D) = 127;
            m.bu(channel(i) + 0x11) = 0;
        }
    }
    static uint32_t slot(uint32_t i) { return kSlots + 20 * i; }
    static uint32_t channel(uint32_t i) { return kChannels + 80 * i; }
    static uint32_t layer(uint32_t i) { return kLayers + 20 * i; }
    static uint32_t voice(uint32_t i) { return kVoices + 28 * i; }
    // A busy slot of channel 0.
    void busy(uint32_t i, uint8_t priority, uint32_t time, bool releasing = false, uint8_t key = 60) {
        m.bu(slot(i)) = uint8_t(0x80 | (releasing ? 0x40 : 0));
        m.bu(slot(i) + 3) = 0;
        m.bu(slot(i) + 4) = priority;
        m.bu(slot(i) + 5) = key;
        m.bu(slot(i) + 7) = 0;
        m.w(slot(i) + 8) = layer(0);
        m.w(slot(i) + 0x10) = time;
        m.bu(channel(0) + 0x11) += 1;
    }
    // The slot of the latest voice start, or 0 if there was none; no slot has address 0.
    uint32_t started() {
        const auto calls = fakes().calls_of("func_800913A4");
        return calls.empty() ? 0 : calls.back().a[0];
    }
    // The new slot takes its priority from the layer, so the priority goes there. Channel 1 asks
    // while the busy slots belong to channel 0, which makes a stolen slot recognisable by its
    // owner byte. 64 is the key and 90 the velocity.
    void allocate(uint8_t priority) {
        m.bu(layer(1)) = priority;
        c.call(func_80092B2C, {channel(1), layer(1), kWaves, 64}, {90});
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(VoiceSlots, StartFillsTheSlotAndCountsIt) {
    m.bu(slot(1)) = 0x45;  // releasing, low bits 0x05
    m.bu(layer(2)) = 9;
    m.bu(channel(1) + 0x11) = 2;
    c.call(func_80092674, {slot(1), channel(1), layer(2), kWaves + 24}, {61, 100});
    // The low bits 0x05 survive, the releasing bit 0x40 goes, and busy 0x80 and attack 0x20 come
    // in: 0x80 + 0x20 + 0x05.
    EXPECT_EQ(m.bu(slot(1)), 0xA5);
    EXPECT_EQ(m.bu(slot(1) + 3), 1);
    EXPECT_EQ(m.bu(slot(1) + 4), 9);
    EXPECT_EQ(m.bu(slot(1) + 5), 61);
    EXPECT_EQ(m.bu(slot(1) + 6), 100);
    EXPECT_EQ(m.w(slot(1) + 8), layer(2));
    EXPECT_EQ(m.w(slot(1) + 0x0C), kWaves + 24);
    EXPECT_EQ(m.w(slot(1) + 0x10), 1000u);
    EXPECT_EQ(m.bu(channel(1) + 0x11), 3);
    EXPECT_EQ(m.bu(kDriver + 6), 1);
    EXPECT_EQ(started(), slot(1));
}

TEST_F(VoiceSlots, AllocationStealsByPriorityReleaseAndAge) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint32_t>> slots;  // priority, time, releasing; {} = free
        uint8_t priority;
        int stolen;  // slot index, -1 none
        bool free;
    };
    // The new note has priority 5. In the last row slot 0 is the first candidate with time 100;
    // slot 1 has a lower priority but the later time 900 and is passed over, and slot 2 with time
    // 50 is taken. In the third row every slot is above 5, so no voice starts.
    const Case cases[] = {
        {"same priority: the older", {{3, 500, 0}, {3, 300, 0}, {7, 0, 0}}, 5, 1, false},
        {"a later releasing 5 beats a 3", {{3, 100, 0}, {5, 900, 1}, {7, 0, 0}}, 5, 1, false},
        {"below every busy slot", {{6, 100, 0}, {6, 50, 1}, {7, 0, 0}}, 5, -1, false},
        {"a free slot first", {{1, 100, 0}, {}, {1, 50, 0}}, 5, 1, true},
        {"the time rule passes over a lower priority", {{4, 100, 0}, {2, 900, 0}, {3, 50, 0}}, 5, 2, false},
    };
    for (const Case& k : cases) {
        SetUp();
        for (uint32_t i = 0; i < 3; ++i) {
            if (k.slots[i].empty()) {
                m.bu(slot(i)) = 0;
            } else {
                busy(i, uint8_t(k.slots[i][0]), k.slots[i][1], k.slots[i][2] != 0);
            }
        }
        allocate(k.priority);
        EXPECT_EQ(started(), k.stolen < 0 ? 0 : slot(uint32_t(k.stolen))) << k.what;
        const auto stops = fakes().calls_of("func_800972C0");
        // A busy voice is stopped once before its slot is reused; a free slot needs no stop.
        EXPECT_EQ(stops.size(), k.stolen < 0 || k.free ? 0u : 1u) << k.what;
        if (!stops.empty()) {
            EXPECT_EQ(stops[0].a[0], kSynth);
            EXPECT_EQ(stops[0].a[1], voice(uint32_t(k.stolen)));
        }
        if (k.stolen >= 0) {
            EXPECT_EQ(m.bu(slot(uint32_t(k.stolen)) + 3), 1) << "now channel 1's";
            EXPECT_EQ(m.bu(slot(uint32_t(k.stolen)) + 6), 90);
        }
    }
}

TEST_F(VoiceSlots, NoteOnStartsEveryLayerWhoseRangeHoldsTheKey) {
    m.hu(channel(0) + 0x04) = 2;
    // A program takes 4 bytes, so program 2 is at offset 8: the layer count in its first byte, the
    // first layer's index in the halfword at 2.
    m.bu(kPrograms + 8) = 2;        // program 2: two layers from layer 3
    m.hu(kPrograms + 8 + 2) = 3;
    // Key 55 lies in both ranges and starts two slots; key 70 lies only in the second.
    const uint8_t ranges[][2] = {{0, 60}, {50, 127}};
    for (uint32_t i = 0; i < 2; ++i) {
        m.bu(layer(3 + i)) = 4;
        m.bu(layer(3 + i) + 6) = ranges[i][0];
        m.bu(layer(3 + i) + 7) = ranges[i][1];
        // The index of the layer's wave. Waves are 24 bytes apart, so 5 leads to kWaves + 120.
        m.hu(layer(3 + i) + 0x0A) = uint16_t(5 + i);
    }
    m.w(channel(0) + 0x34) = kEvent;
    m.bu(kEvent) = 0x11;
    m.bu(kEvent + 1) = 55;
    m.bu(kEvent + 2) = 77;
    c.call(func_80092D68, {channel(0)});
    ASSERT_EQ(fakes().calls_of("func_800913A4").size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m.w(slot(i) + 8), layer(3 + i));
        EXPECT_EQ(m.w(slot(i) + 0x0C), kWaves + 24 * (5 + i));
        EXPECT_EQ(m.bu(slot(i) + 5), 55);
        EXPECT_EQ(m.bu(slot(i) + 6), 77);
    }
    m.bu(kEvent + 1) = 70;
    c.call(func_80092D68, {channel(0)});
    EXPECT_EQ(m.w(slot(2) + 8), layer(4)) << "only the second layer's range holds 70";
    // The fakes were not reset, so this is the two starts of the first note plus one.
    EXPECT_EQ(fakes().calls_of("func_800913A4").size(), 3u);
}

TEST_F(VoiceSlots, NoteOffReleasesOrMarksHeld) {
    m.hu(layer(0) + 0x10) = 250;  // release time
    busy(0, 3, 10, false, 60);
    busy(1, 3, 10, false, 61);
    // The same key, but already releasing: the note off must not release it again, so the calls
    // checked below are those of slot 0 alone.
    busy(2, 3, 10, true, 60);
    m.w(channel(0) + 0x34) = kEvent;
    m.bu(kEvent + 1) = 60;
    c.call(func_80092EE8, {channel(0)});  // hold on (flag 0x01 clear)
    EXPECT_EQ(m.bu(slot(0) + 7), 1);
    EXPECT_EQ(m.bu(slot(0)), 0x80) << "still sounding";
    EXPECT_TRUE(fakes().calls.empty());

    // Hold is now off, so the same event releases the slot.
    m.bu(channel(0)) |= 0x01;
    c.call(func_80092EE8, {channel(0)});
    EXPECT_EQ(m.bu(slot(0)), 0xC0);
    // The current time 1000 plus the release of 250 ms.
    EXPECT_EQ(m.w(slot(0) + 0x10), 1250u);
    EXPECT_EQ(m.bu(slot(1)), 0x80) << "another key";
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800973F0", "func_80097190"}));
    EXPECT_EQ(fakes().calls[0].a[2], 0u);
    EXPECT_EQ(fakes().calls[1].a[2], 0u);
    // Layer times are in milliseconds, voice ramps in microseconds.
    EXPECT_EQ(fakes().calls[1].a[3], 250000u);

    // A fade of 0 ms ends at the current driver time.
    c.call(func_80092838, {slot(1), 0});
    EXPECT_EQ(m.w(slot(1) + 0x10), 1000u);
    EXPECT_EQ(m.bu(slot(1)), 0xC0);
}

TEST_F(VoiceSlots, SustainVolumeFollowsTheFormula) {
    struct Case {
        uint8_t kind, master0, master_other, velocity, layer_volume, sustain;
        uint16_t decay;
        int32_t volume;
    };
    // The volume is (master + 5) x velocity x layer volume x channel volume >> 14, scaled by
    // sustain / 128. Row one: 260 x 127 x 127 x 127 >> 14 = 32506, halved by a sustain of 64 to
    // 16253. Row three: 5 x 127 x 127 x 127 >> 14 = 625. Kind 0 uses the first master, kind 1 the
    // other.
    const Case cases[] = {
        {0, 255, 0, 127, 127, 64, 30, 16253},
        {1, 0, 255, 127, 127, 128, 0, 32506},
        {1, 255, 0, 127, 127, 128, 5, 625},  // the other kinds' master (0) counts as 5
    };
    for (const Case& k : cases) {
        fakes().reset();
        busy(0, 3, 10);
        m.bu(slot(0)) = 0xA0;
        m.bu(slot(0) + 6) = k.velocity;
        m.bu(layer(0) + 1) = k.layer_volume;
        m.bu(layer(0) + 0x13) = k.sustain;
        m.hu(layer(0) + 0x0E) = k.decay;
        m.bu(channel(0) + 3) = k.kind;
        m.bu(0x800F7D2C) = k.master0;
        m.bu(0x800F7D30) = k.master_other;
        c.call(func_800929C4, {slot(0)});
        ASSERT_EQ(fakes().calls.size(), 1u);
        EXPECT_EQ(int32_t(fakes().calls[0].a[2]), k.volume);
        EXPECT_EQ(fakes().calls[0].a[3], k.decay * 1000u);
        // The attack bit 0x20 is gone, so the timers will not start the sustain a second time.
        EXPECT_EQ(m.bu(slot(0)), 0x80);
    }
}

TEST_F(VoiceSlots, EndingTheLastSlotOfAStoppedChannelFreesIt) {
    struct Case {
        uint8_t channel_flags;
        bool freed;
    };
    // 0x90 is in use and stopped, so the channel is freed with its last slot. 0xD0 has 0x40 set as
    // well, which prevents that, and 0x80 is not stopped.
    const Case cases[] = {{0x90, true}, {0xD0, false}, {0x80, false}};
    for (const Case& k : cases) {
        fakes().reset();
        // Set before busy adds one, so that the slot is the channel's last in every case.
        m.bu(channel(0) + 0x11) = 0;
        busy(0, 3, 10, true);
        m.bu(kDriver + 6) = 1;
        m.bu(channel(0)) = k.channel_flags;
        c.call(func_80092724, {slot(0)});
        EXPECT_EQ(m.bu(slot(0)), 0);
        EXPECT_EQ(m.bu(kDriver + 6), 0);
        EXPECT_EQ(m.bu(channel(0) + 0x11), 0);
        EXPECT_EQ(fakes().calls_of("func_8008FA5C").size(), k.freed ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_80097340").size(), 1u);
    }
}

TEST_F(VoiceSlots, EffectSendIsPostedOnlyWhenItChanges) {
    busy(0, 3, 10);
    busy(2, 3, 10);
    // A sounding slot of another channel, which must get no post when channel 0 changes its send.
    m.bu(slot(1)) = 0x80;
    m.bu(slot(1) + 3) = 1;  // channel 1's
    m.bu(channel(0) + 0x0C) = 40;
    m.w(channel(0) + 0x34) = kEvent;
    // Equal to the send the channel already has, so nothing is posted.
    m.bu(kEvent + 1) = 40;
    c.call(func_80092518, {channel(0)});
    EXPECT_TRUE(fakes().calls.empty());
    m.bu(kEvent + 1) = 41;
    c.call(func_80092518, {channel(0)});
    EXPECT_EQ(m.bu(channel(0) + 0x0C), 41);
    const auto posts = fakes().calls_of("func_80097230");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].a[1], voice(0));
    EXPECT_EQ(posts[1].a[1], voice(2));
    EXPECT_EQ(posts[1].a[2], 41u);
}

}  // namespace
