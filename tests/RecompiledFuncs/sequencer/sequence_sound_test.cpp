// A note on, a bend and a note off played from a script through the real
// driver tick, voice slots, channel class 1 and synthesizer voices: the
// updates reach the envelope mixer on the ticks the deltas give, and the
// slot times out after its release.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "sequencer_fixture.h"

using namespace kit;
using namespace seq;

ZRV_FAKE(func_80088714)
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80099FD0)
ZRV_FAKE(func_8008CEE0)
ZRV_FAKE(func_8008CF40)
ZRV_FAKE(func_8008BA10)
ZRV_FAKE(func_8008D1E0)
ZRV_FAKE(func_80089888)
ZRV_FAKE(func_800898AC)
ZRV_FAKE(func_80096A90)
ZRV_FAKE(func_8009A560)
ZRV_FAKE(mixer_param)

namespace {

constexpr uint32_t kClass1 = 0x80403A00, kSlotArray = 0x80403C00, kSynthBank = 0x80403D00, kBankData = 0x80403E00;
constexpr uint32_t kSynthDriver = 0x80480000, kPhysical = 0x80481000, kUpdates = 0x80482000;
constexpr uint32_t kSynthVoices = 0x80483000, kMixer = 0x80485000, kMixerParam = 0x80380200, kBuffer = 0x80600000;

constexpr uint32_t kClass1Addresses[19] = {
    0x800916D8, 0x8009199C, 0x800919A4, 0x80091ADC, 0x80091AE4, 0x80091AEC, 0x80091B84, 0x80091D28, 0x80091D4C, 0x80091D54,
    0x80091FF8, 0x80092000, 0x80092008, 0x8009223C, 0x800923E0, 0x80092518, 0x8009266C, 0x80092D68, 0x80092EE8};
zrv_func_t* const kClass1Funcs[19] = {
    func_800916D8, func_8009199C, func_800919A4, func_80091ADC, func_80091AE4, func_80091AEC, func_80091B84,
    func_80091D28, func_80091D4C, func_80091D54, func_80091FF8, func_80092000, func_80092008, func_8009223C,
    func_800923E0, func_80092518, func_8009266C, func_80092D68, func_80092EE8};

uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

class SequenceSound : public Sequencer {
protected:
    void SetUp() override {
        Sequencer::SetUp();
        for (int i = 0; i < 19; ++i) {
            zrv::overlays::add_loaded_function(int32_t(kClass1Addresses[i]), kClass1Funcs[i]);
            m.w(kClass1 + 4 * i) = kClass1Addresses[i];
        }
        zrv::overlays::add_loaded_function(int32_t(kMixerParam), mixer_param);
        m.w(0x800F7B14) = kClass1;
        m.w(0x802AFEEC) = kDriver;
        m.w(0x800F7AB8) = 1;
        m.w(0x800F7B54) = 1;
        m.w(0x800F7B58) = 1;
        m.w(0x800F7B4C) = 2;
        m.w(0x800F7B7C) = 1;
        m.w(0x800F7B78) = 0;
        m.w(0x800F7B80) = 0;
        m.w(0x800F7BCC) = 0;
        m.w(0x800F7BD0) = 0x802AFF50;
        m.w(kPlayers) = 0;
        m.w(kIndex) = 0xFFFFFFFF;
        m.w(kDriver + 4) = 0;
        m.w(kDriver) = 0x800F7B78;
        m.w(kDriver + 0x14) = kSynthBank;
        m.w(kDriver + 0x20) = kSlotArray;
        for (uint32_t i = 0; i < 2; ++i) m.w(kSlotArray + 20 * i) = 0x00010000 | i << 8;
        // Sound settings and the game's constants.
        m.bu(0x800F7D2C) = 255;
        m.bu(0x800F7D30) = 255;
        m.bu(0x800F7D34) = 1;
        m.w(0x800F7D3C) = 0;
        m.w(0x800F7D40) = bits(0.5f);
        m.w(0x800F97B4) = bits(1.0005779f);
        const uint64_t scale = std::bit_cast<uint64_t>(1.0 / 8192);
        m.w(0x800F97D0) = uint32_t(scale >> 32);
        m.w(0x800F97D4) = uint32_t(scale);
        const uint64_t usec = std::bit_cast<uint64_t>(1000000.0);
        m.w(0x800F97F0) = uint32_t(usec >> 32);
        m.w(0x800F97F4) = uint32_t(usec);
        m.w(0x802B24A8) = 0;
        // Synthesizer bank: one program of one layer on one wave.
        m.hu(kSynthBank + 4) = 1;
        m.hu(kSynthBank + 8) = 1;
        m.hu(kSynthBank + 0x0C) = 1;
        m.hu(kSynthBank + 0x10) = 0;
        m.w(kSynthBank + 0x18) = kBankData;
        m.w(kBankData) = 0x01000000;  // program 0: one layer from layer 0
        const uint32_t layer = kBankData + 8, wave = kBankData + 32;
        m.w(layer) = 0x057F4000;       // priority 5, volume 127, pan offset 64
        m.w(layer + 4) = 0x3C000000;   // root key 60, fine tune 0
        m.w(layer + 8) = 0x0202007F;   // bend ranges 2 and 2
        m.bu(layer + 6) = 0;
        m.bu(layer + 7) = 127;
        m.hu(layer + 0x0A) = 0;
        m.hu(layer + 0x0C) = 0;        // attack ms
        m.hu(layer + 0x0E) = 0;        // decay ms
        m.hu(layer + 0x10) = 100;      // release ms
        m.bu(layer + 0x12) = 128;
        m.bu(layer + 0x13) = 64;
        m.w(wave) = 0x1000;
        m.w(wave + 8) = 0;
        m.w(wave + 0x0C) = 0;           // tuning
        m.w(wave + 0x10) = 0xFFFFFFFF;  // no loop
        m.w(kBankData + 56) = 0;        // loop header
        m.w(kBankData + 60) = 0;
        // Synthesizer driver with two free physical voices.
        m.w(0x800F8670) = kSynthDriver;
        m.w(0x802AFE00) = kSynthVoices;
        for (uint32_t i = 0; i < 0x60; i += 4) m.w(kSynthDriver + i) = 0;
        for (uint32_t i = 0; i < 2 * 28; i += 4) m.w(kSynthVoices + i) = 0;
        m.w(kSynthDriver + 0x44) = 32000;
        for (uint32_t i = 0; i < 8; ++i) {
            m.w(kUpdates + 28 * i) = m.w(kSynthDriver + 0x2C);
            m.w(kSynthDriver + 0x2C) = kUpdates + 28 * i;
        }
        m.w(kMixer + 8) = kMixerParam;
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t p = kPhysical + 220 * i;
            m.w(p + 0x08) = 0;
            m.w(p + 0x0C) = kMixer;
            m.w(p + 0xD8) = 0;
            c.call(func_80096570, {p, kSynthDriver + 0x04});
        }
        fakes().on("mixer_param", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t u = uint32_t(ctx->r6);
            updates.push_back({int(m.w(0x800F7B74)), m.hu(u + 8), m.w(u + 0x0C), m.hu(u + 0x10)});
        });
        c.call(func_800916D8, {kDriver});
    }
    struct Update {
        int tick;
        uint32_t type, value, ramp;
    };
    std::vector<Update> updates;
};

TEST_F(SequenceSound, NoteOnBendAndNoteOffReachTheVoice) {
    c.call(func_8008EE10, {0, 1, 0, 0});
    ASSERT_EQ(c.call(func_8008EE34, {kBuffer, 256, 256}), 1u);
    const uint32_t ch = channel(0);
    ASSERT_EQ(m.bu(ch + 0x10), 1);
    // The script: note 60 at once, a bend of 4096 ten ticks on, the note
    // off ten ticks later, the end forty ticks after.
    Script s;
    s.d(0).e({0x11, 60, 100}).d(10).e({0x09, 0x00, 0x10}).d(10).e({0x12, 60}).d(40).e({0x22});
    const uint32_t start = m.w(ch + kStart);
    for (size_t k = 0; k < s.bytes.size(); ++k) m.bu(start + uint32_t(k)) = s.bytes[k];
    m.w(ch + kScript) = start + 1;
    m.w(ch + kDelta) = 0;
    m.bu(ch + kFlags) &= uint8_t(~kStopped);  // started
    m.bu(kPlayers + 5) = 1;
    m.bu(kPlayers + 1) = 1;

    for (int k = 0; k < 40; ++k) c.call(func_8008F4D8);

    const uint32_t v = (260 * 100 * 127 * 127) >> 14;
    float cent = 1.0005779f;
    const std::vector<std::vector<uint32_t>> expected = {
        {1, 13, bits(0.5f)},                 // start: the pitch factor
        {2, 11, uint32_t(int16_t((v * 64) >> 7))},  // sustain after the attack
        {5, 7, bits(0.5f * cent)},           // 4096 x 2 / 8192 = 1 cent
        {10, 11, 0},                         // released over 100 ms
        {23, 15, 0},                         // 100 ms after the note off (83 ms): past 183
    };
    ASSERT_GE(updates.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(updates[i].tick, int(expected[i][0])) << "update " << i;
        EXPECT_EQ(updates[i].type, expected[i][1]) << "update " << i;
        if (expected[i][1] != 15) { EXPECT_EQ(updates[i].value, expected[i][2]) << "update " << i; }
    }
    EXPECT_EQ(updates[0].ramp, v) << "the start volume";
    EXPECT_EQ(m.bu(kSlotArray), 0) << "the slot ended";
    EXPECT_EQ(m.bu(ch + 0x11), 0);
    EXPECT_NE(m.bu(ch + kFlags) & kStopped, 0) << "the end of the track at driver tick 30";
    EXPECT_EQ(m.bu(kPlayers + 1), 0);
    EXPECT_EQ(m.w(0x800F7B84), 0u);
}

}  // namespace
