// Channel class 1: the voice start's pan, volume and pitch, the control
// changes on sounding slots, the timers, stop and silence, cut notes and
// the bank set-up.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

// These callees are recorded and not run, so their effects on slots and counts do not happen here.
// A test that needs such an effect writes the field itself.
ZRV_FAKE(func_80096EC8)
ZRV_FAKE(func_80097010)
ZRV_FAKE(func_80097100)
ZRV_FAKE(func_80097190)
ZRV_FAKE(func_80097230)
ZRV_FAKE(func_80092724)
ZRV_FAKE(func_800929C4)
ZRV_FAKE(func_80092838)
ZRV_FAKE(func_800928FC)
ZRV_FAKE(func_80092B2C)
ZRV_FAKE(func_8008FA5C)

namespace {

constexpr uint32_t kDriver = 0x80400000, kChannels = 0x80401000, kSlots = 0x80402000, kTime = 0x80403000;
constexpr uint32_t kLayer = 0x80404000, kWave = 0x80405000, kSynth = 0x80407000, kVoices = 0x80408000;
constexpr uint32_t kEvent = 0x80409000, kPlayers = 0x8040A000, kBank = 0x8040B000, kBankData = 0x8040C004;

// Floats sit in guest words as bit patterns, and comparing the patterns makes a check exact.
uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

class SynthChannels : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x802B2220) = kDriver;
        m.w(0x802B2224) = kPlayers;
        m.w(0x802B2228) = kChannels;
        m.w(0x802B222C) = kSlots;
        // The number of slots; the bank set-up test sees this word filled from 0x800F7B4C.
        m.w(0x802B2230) = 3;
        m.w(0x802B2238) = kTime;
        m.w(0x800F8670) = kSynth;
        m.w(0x802AFE00) = kVoices;
        m.w(kTime) = 1000;
        m.w(0x800F7D40) = bits(0.5f);
        // The frequency ratio of one cent up, and below it the ratio of one cent down. 1200 steps
        // of the first come to about 2, an octave.
        m.w(0x800F97B4) = bits(1.0005779f);
        m.w(0x800F97B8) = bits(0.9994225f);
        // Three different scales, so the cents in a result show which constant was read. The voice
        // start turns a bend into cents with 1/64, the bend event with 1/16.
        put_double(0x800F97C0, 1.0 / 64);
        put_double(0x800F97C8, 1.0 / 32);
        put_double(0x800F97D0, 1.0 / 16);
        m.bu(0x800F7D2C) = 255;
        m.bu(0x800F7D30) = 255;
        m.bu(0x800F7D34) = 1;
        m.w(0x800F7D3C) = 0;
        for (uint32_t i = 0; i < 3; ++i) m.w(slot(i)) = 0x00010000 | i << 8;
        // Bit 0x01 set means that hold is off; the hold event clears it while hold is on.
        m.w(kChannels) = 0x81000001;  // in use, own index 0, player 0, kind 1
        m.bu(kChannels + 0x0D) = 127;
        m.bu(kChannels + 0x0E) = 64;
        m.hu(kChannels + 0x06) = 0;
        m.bu(kChannels + 0x11) = 0;
        m.w(kChannels + 0x34) = kEvent;
        m.bu(kLayer + 1) = 127;  // volume
        m.bu(kLayer + 2) = 64;   // pan offset
        m.bu(kLayer + 4) = 60;   // root key
        m.bu(kLayer + 5) = 0;
        // The bend range downwards, and in the next byte the range upwards: a bend of 64 is
        // multiplied by 12, one of -64 by 2.
        m.bu(kLayer + 8) = 2;
        m.bu(kLayer + 9) = 12;
        m.hu(kLayer + 0x0C) = 20;  // attack ms
        m.bu(kLayer + 0x12) = 128;
        m.w(kWave + 0x14) = 0;
    }
    // The guest keeps the high word of a double at the lower address.
    void put_double(uint32_t at, double d) {
        const uint64_t u = std::bit_cast<uint64_t>(d);
        m.w(at) = uint32_t(u >> 32);
        m.w(at + 4) = uint32_t(u);
    }
    static uint32_t slot(uint32_t i) { return kSlots + 20 * i; }
    static uint32_t voice(uint32_t i) { return kVoices + 28 * i; }
    // Slot i sounding on channel 0.
    void sounding(uint32_t i, uint8_t key = 60, uint8_t velocity = 127) {
        m.bu(slot(i)) = 0x80;
        m.bu(slot(i) + 3) = 0;
        m.bu(slot(i) + 5) = key;
        m.bu(slot(i) + 6) = velocity;
        m.bu(slot(i) + 7) = 0;
        m.w(slot(i) + 8) = kLayer;
        m.w(slot(i) + 0x0C) = kWave;
        m.bu(kChannels + 0x11) += 1;
    }
    // The first start since the last reset, so a test that loops over cases must reset the fakes
    // before each one.
    FakeCall start_call() { return fakes().calls_of("func_80097010").at(0); }
    uint32_t start_stack(int k) {
        // The fake saw the stack words sp+0x10, +0x14; the rest are read back.
        return m.w(uint32_t(Caller::kFrameSp) - 0x20 + 0x10 + 4 * k);
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(SynthChannels, VoiceStartTakesPanVolumeAndPitch) {
    sounding(1);
    c.call(func_800913A4, {slot(1)});
    const FakeCall alloc = fakes().calls_of("func_80096EC8").at(0);
    EXPECT_EQ(alloc.a[0], kSynth);
    EXPECT_EQ(alloc.a[1], voice(1));
    EXPECT_EQ(m.hu(alloc.a[2]), 100);
    const FakeCall start = start_call();
    EXPECT_EQ(start.a[2], kWave);
    EXPECT_EQ(start.a[3], bits(0.5f)) << "no bend, the root key, no tuning: the pitch factor";
    // 260 x 127 x 127 x 127 >> 14, where 260 is the master volume 255 plus 5 and the three 127s
    // are velocity, layer volume and channel volume.
    EXPECT_EQ(start.stack[0], 32506u);
    EXPECT_EQ(start.stack[1], 64u);
    EXPECT_EQ(start_stack(3), 20000u) << "attack microseconds";
}

TEST_F(SynthChannels, PanIsClampedAndFixedWithoutStereo) {
    struct Case {
        uint8_t stereo, offset, channel_pan;
        uint32_t pan;
    };
    // With stereo the pan is channel pan + layer offset - 64, held to 0..127: 0 + 0 - 64 gives 0,
    // 127 + 127 - 64 = 190 gives 127, and 30 + 70 - 64 gives 36. Without stereo it is 64 whatever
    // the inputs.
    const Case cases[] = {{1, 0, 0, 0}, {1, 127, 127, 127}, {1, 70, 30, 36}, {0, 127, 127, 64}};
    for (const Case& k : cases) {
        fakes().reset();
        sounding(0);
        m.bu(0x800F7D34) = k.stereo;
        m.bu(kLayer + 2) = k.offset;
        m.bu(kChannels + 0x0E) = k.channel_pan;
        c.call(func_800913A4, {slot(0)});
        EXPECT_EQ(start_call().stack[1], k.pan) << int(k.offset) << " " << int(k.channel_pan);
    }
}

TEST_F(SynthChannels, BendAndKeySetThePitch) {
    // Two keys above the root key 60, which makes 200 cents before the bend is added.
    sounding(0, 62);
    m.h(kChannels + 0x06) = 64;  // up: 64 × 12 / 64 = 12 cents
    c.call(func_800913A4, {slot(0)});
    const float up = std::bit_cast<float>(start_call().a[3]);
    float expected = 1.0f, base = 1.0005779f;
    // 212 is 200 for the keys plus 12 for the bend. The power is built by repeated squaring, 4 +
    // 16 + 64 + 128, since another order of multiplication could round differently and fail the
    // exact comparison.
    for (uint32_t n = 212; n != 0; n >>= 1, base *= base) {
        if (n & 1) expected *= base;
    }
    EXPECT_EQ(up, 0.5f * expected);
    // A bend event re-pitches with the follow scale; a repeat does nothing.
    fakes().reset();
    // The event holds the bend low byte first: 0xC0 and 0xFF make 0xFFC0, which is -64 as a signed
    // halfword.
    m.bu(kEvent + 1) = 0xC0;  // -64
    m.bu(kEvent + 2) = 0xFF;
    c.call(func_80091D54, {kChannels});
    EXPECT_EQ(m.h(kChannels + 0x06), -64);
    ASSERT_EQ(fakes().calls_of("func_80097100").size(), 1u);  // -64 × 2 / 16 = -8 cents, +200
    c.call(func_80091D54, {kChannels});
    EXPECT_EQ(fakes().calls_of("func_80097100").size(), 1u);
}

TEST_F(SynthChannels, ControlChangesReachOnlyChangedValues) {
    sounding(0);
    sounding(2);
    // 127 is the volume and 64 the pan that SetUp gave the channel, so neither event changes
    // anything.
    m.bu(kEvent + 1) = 127;
    c.call(func_80092008, {kChannels});  // the same volume
    m.bu(kEvent + 1) = 64;
    c.call(func_8009223C, {kChannels});  // the same pan
    EXPECT_TRUE(fakes().calls.empty());
    m.bu(kEvent + 1) = 100;
    c.call(func_80092008, {kChannels});
    const auto volumes = fakes().calls_of("func_80097190");
    // Slot 1 is free and gets no update, so the second call belongs to slot 2.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1].a[1], voice(2));
    EXPECT_EQ(volumes[0].a[2], uint32_t((260 * 127 * 127 * 100) >> 14));
    // The ramp time in microseconds, so the volume moves over 1 ms.
    EXPECT_EQ(volumes[0].a[3], 1000u);
    m.bu(0x800F7D34) = 0;
    m.bu(kEvent + 1) = 10;
    c.call(func_8009223C, {kChannels});
    EXPECT_EQ(m.bu(kChannels + 0x0E), 10);
    EXPECT_TRUE(fakes().calls_of("func_80097230").empty()) << "no stereo: the channel field only";
}

TEST_F(SynthChannels, HoldReleasesTheHeldNotes) {
    sounding(0);
    sounding(1);
    // Marks slot 1 as a note whose note off came during hold. Slot 0 has no mark and must go on
    // sounding when hold ends.
    m.bu(slot(1) + 7) = 1;
    m.bu(kEvent + 1) = 1;
    c.call(func_800923E0, {kChannels});
    EXPECT_EQ(m.bu(kChannels) & 1, 0);
    m.bu(kEvent + 1) = 0;
    c.call(func_800923E0, {kChannels});
    EXPECT_EQ(m.bu(kChannels) & 1, 1);
    const auto released = fakes().calls_of("func_800928FC");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].a[0], slot(1));
    EXPECT_EQ(m.bu(slot(1) + 7), 0);
}

TEST_F(SynthChannels, TimersEndFadedSlotsAndSustainAttackedOnes) {
    sounding(0);
    sounding(1);
    sounding(2);
    // Three busy slots, set by hand because sounding does not touch this count.
    m.bu(kDriver + 6) = 3;
    // 0x80 is busy, 0x40 releasing and 0x20 in the attack. A releasing slot ends once its time is
    // strictly below the current 1000, so 999 ends slot 0 while 1000 leaves slot 1 alone.
    m.bu(slot(0)) = 0xC0;
    m.w(slot(0) + 0x10) = 999;  // past
    m.bu(slot(1)) = 0xC0;
    m.w(slot(1) + 0x10) = 1000;  // not past yet
    m.bu(slot(2)) = 0xA0;
    m.w(slot(2) + 0x10) = 979;  // attack of 20 ms ends at 999 < 1000
    c.call(func_800919A4);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80092724", "func_800929C4"}));
    EXPECT_EQ(fakes().calls[1].a[0], slot(2));
}

TEST_F(SynthChannels, SilenceRecordsCutNotesUpTo32AndStopWaitsForTheLastSlot) {
    sounding(0, 61, 90);
    m.bu(0x800F7D38) = 0;
    m.w(0x800F7D38) = 50;
    m.hu(kPlayers + 2) = 7;
    c.call(func_800910D4, {1});
    // The count of recorded notes. At 31 there is room for one more of the 32 entries.
    m.w(0x802B22A0) = 31;
    c.call(func_80091B84, {kChannels});
    EXPECT_EQ(m.w(0x802B22A0), 32u);
    // Entries take 16 bytes. The 32 of them end at 0x802B24A8, the word that the bank set-up adds
    // to wave addresses, so a 33rd would overwrite it.
    const uint32_t e = 0x802B22A8 + 16 * 31;
    EXPECT_EQ(m.hu(e), 7);
    EXPECT_EQ(m.bu(e + 4), 61);
    EXPECT_EQ(m.bu(e + 5), 90);
    EXPECT_EQ(m.w(e + 8), kLayer);
    const auto fades = fakes().calls_of("func_80092838");
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].a[1], 50u);
    // The fade is a fake, so slot 0 still counts as sounding and is silenced a second time.
    c.call(func_80091B84, {kChannels});
    EXPECT_EQ(m.w(0x802B22A0), 32u) << "a 33rd cut note is not recorded";

    // Stop with a slot still sounding: stopped and counted off, not freed.
    m.w(kPlayers + 4) = 0x00010000;  // one playing channel
    m.bu(kPlayers + 1) = 1;
    c.call(func_80091AEC, {kChannels});
    EXPECT_EQ(m.bu(kChannels) & 0x10, 0x10);
    EXPECT_EQ(m.bu(kPlayers + 5), 0);
    EXPECT_EQ(m.bu(kPlayers + 1), 0);
    EXPECT_TRUE(fakes().calls_of("func_8008FA5C").empty());
    // The stopped flag 0x10 is already set, which keeps the playing count from going down again.
    c.call(func_80091AEC, {kChannels});
    EXPECT_EQ(m.bu(kPlayers + 5), 0) << "not counted off twice";
    // The last slot is taken off by hand; only with this count at 0 does a stop free the channel.
    m.bu(kChannels + 0x11) = 0;
    c.call(func_80091AEC, {kChannels});
    EXPECT_EQ(fakes().calls_of("func_8008FA5C").size(), 1u);

    // The recorded note starts again once.
    fakes().reset();
    // 7 is the halfword that the silence copied from the player at offset 2. The first call uses
    // the entry up, so the second finds nothing to start.
    c.call(func_80091110, {7, 0, kChannels});
    c.call(func_80091110, {7, 0, kChannels});
    const auto again = fakes().calls_of("func_80092B2C");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].a[1], kLayer);
    EXPECT_EQ(again[0].a[3], 61u);
    EXPECT_EQ(again[0].stack[0], 90u);
}

TEST_F(SynthChannels, BankSetUpLaysOutTheArraysAndReadiesTheWaves) {
    m.w(kDriver + 0x14) = kBank;
    m.w(kDriver + 0x18) = kPlayers;
    m.w(kDriver + 0x1C) = kChannels;
    m.w(kDriver + 0x20) = kSlots;
    m.w(kDriver + 0x00) = 0x800F7B78;
    m.w(0x800F7B4C) = 5;
    m.hu(kBank + 4) = 3;   // programs
    m.hu(kBank + 8) = 1;   // layers
    m.hu(kBank + 0x0C) = 2;  // waves
    m.hu(kBank + 0x10) = 1;  // items
    m.w(kBank + 0x18) = kBankData;
    // The data pointer 0x8040C004 is rounded up to a multiple of 8, and so is the end of an array:
    // three programs of 4 bytes take 16, not 12, and one layer of 20 bytes takes 24. The two waves
    // are 24 bytes each.
    const uint32_t programs = 0x8040C008, layers = programs + 16, waves = layers + 24, items = waves + 48;
    const uint32_t q = items + 8, loops16 = q + 8;
    m.hu(q + 2) = 2;
    m.hu(q + 4) = 1;
    // Two loops of 16 bytes, then one of 48, come before the blocks.
    const uint32_t loops48 = loops16 + 32, blocks = loops48 + 48;
    // Added to a wave's address, which is why wave 0 goes from 0x1000 to 0x1100.
    m.w(0x802B24A8) = 0x100;
    // Wave 0: type 1, loop 1; wave 1: type 0, no loop.
    m.w(waves) = 0x1000;
    m.bu(waves + 8) = 1;
    m.w(waves + 0x0C) = 25;
    m.w(waves + 0x10) = 1;
    m.w(waves + 24) = 0x2000;
    m.bu(waves + 24 + 8) = 0;
    m.w(waves + 24 + 0x0C) = uint32_t(-30);
    m.w(waves + 24 + 0x10) = 0xFFFFFFFF;
    c.call(func_800916D8, {kDriver});
    EXPECT_EQ(m.w(0x802B223C), programs);
    EXPECT_EQ(m.w(0x802B2240), layers);
    EXPECT_EQ(m.w(0x802B2244), waves);
    EXPECT_EQ(m.w(0x802B2248), items);
    EXPECT_EQ(m.w(0x802B224C), q);
    EXPECT_EQ(m.w(0x802B2254), loops48);
    EXPECT_EQ(m.w(0x802B2258), blocks);
    EXPECT_EQ(m.w(0x802B2230), 5u);
    EXPECT_EQ(m.w(0x802B2238), 0x800F7B78u);
    EXPECT_EQ(m.w(waves), 0x1100u);
    EXPECT_EQ(m.bu(waves + 9), 1);
    // The tuning moves from 0x0C to 0x14, because 0x0C then takes the pointer to the loop. Loop 1
    // of the 16-byte kind lies 16 bytes into its array.
    EXPECT_EQ(m.w(waves + 0x14), 25u);
    EXPECT_EQ(m.w(waves + 0x0C), loops16 + 16);
    // A wave without a loop points at this fixed record, outside the bank.
    EXPECT_EQ(m.w(waves + 24 + 0x0C), 0x802B2270u);
    EXPECT_EQ(m.w(waves + 24 + 0x10), blocks + 264);
    EXPECT_EQ(m.w(waves + 24 + 0x14), uint32_t(-30));
    EXPECT_EQ(m.w(0x802B24D0), 2u);
}

TEST_F(SynthChannels, PitchFactorAndCentPowers) {
    m.w(0x800F97B0) = bits(32000.0f);
    c.call(func_80091090, {32000});
    EXPECT_EQ(m.w(0x800F7D40), bits(1.0f));
    struct Case {
        int32_t cents;
    };
    for (int32_t cents : {0, 1, -1, 1200, -1200, 7}) {
        c.ctx().r4 = kit::sx(uint32_t(cents));
        // The result comes back in f0, so it is read from the context after a direct call. The
        // cents go into r4 sign-extended.
        func_80091340(m.rdram(), &c.ctx());
        // Negative cents raise the one-cent-down ratio to the absolute value, with no division, so
        // the expected value has to start from the same constant to match exactly.
        float expected = 1.0f, base = cents >= 0 ? 1.0005779f : 0.9994225f;
        for (uint32_t n = uint32_t(std::abs(cents)); n != 0; n >>= 1, base *= base) {
            if (n & 1) expected *= base;
        }
        EXPECT_EQ(c.ctx().f0.fl, expected) << cents;
    }
}

}  // namespace
