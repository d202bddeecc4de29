#pragma once
// The sound program's cartridge image: the system-layer boot image grown to
// hold what the audio side reads of the game's data (tuning values, the
// driver's handler, replay, event-length and class tables, the magic word,
// the synthesizer's constants, the microcode's data segment), a sound bank
// at 0xA8F550 with one program on one raw 16-bit wave, a sequence bank at
// 0xAA7070 whose entry 0 plays note 60 on one track, and the wave's
// samples at the sample base 0xAB4370.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boot_game.h"
#include "event_lengths.h"
#include "synthetic_task.h"

namespace sound_game {

inline constexpr uint32_t kRomSize = 0xAD0000;
inline constexpr uint32_t kSoundBank = 0xA8F550, kSequenceBank = 0xAA7070, kSampleBase = 0xAB4370;
inline constexpr uint32_t kMagic = 0x53424E4B;
inline constexpr uint32_t kWaveBytes = 88200;  // two seconds
inline constexpr int16_t kAmplitude = 8000;
inline constexpr uint32_t kClass0Table = 0x800B0000, kClass1Table = 0x800B0100;

// The driver's routines the game data names by address.
inline constexpr uint32_t kClass0[19] = {
    0x8008FA04, 0x8008FA3C, 0x8008FA44, 0x8008FA4C, 0x8008FA54, 0x8008FA5C, 0x8008FBD8, 0x8008FBE0, 0x8008FC08, 0x8008FC10,
    0x8008FC34, 0x8008FC3C, 0x8008FC44, 0x8008FC60, 0x8008FC7C, 0x8008FC84, 0x8008FC8C, 0x8008FC94, 0x8008FC9C};
inline constexpr uint32_t kClass1[19] = {
    0x800916D8, 0x8009199C, 0x800919A4, 0x80091ADC, 0x80091AE4, 0x80091AEC, 0x80091B84, 0x80091D28, 0x80091D4C, 0x80091D54,
    0x80091FF8, 0x80092000, 0x80092008, 0x8009223C, 0x800923E0, 0x80092518, 0x8009266C, 0x80092D68, 0x80092EE8};
inline constexpr uint32_t kCommon[17] = {
    0x8008FCA4, 0x8008FDC8, 0x8008FEA8, 0x8008FF94, 0x80090060, 0x8009012C, 0x8009016C, 0x80090308, 0x800904C0,
    0x80090650, 0x80090788, 0x80090A18, 0x80090A7C, 0x80090B04, 0x80090B70, 0x80090BCC, 0x80090CE4};
// Replay entries of opcodes 0-14 (4 and 5 are not issued here).
inline constexpr uint32_t kReplays[15] = {0x8008B090, 0x8008ACE4, 0x8008B5A0, 0x8008B7E0, 0, 0, 0x8008BB78, 0x8008BE3C,
                                          0x8008C08C, 0x8008C35C, 0x8008CC64, 0x8008C860, 0x8008B0B4, 0x8008AD18,
                                          0x8008CC98};

// A square wave of period 50 samples.
inline int16_t sample(uint32_t i) {
    return (i / 25) % 2 == 0 ? kAmplitude : int16_t(-kAmplitude);
}

struct Writer {
    std::vector<uint8_t>& rom;
    void b(uint32_t at, uint32_t v) { rom[at] = uint8_t(v); }
    void h(uint32_t at, uint32_t v) { b(at, v >> 8), b(at + 1, v); }
    void w(uint32_t at, uint32_t v) { h(at, v >> 16), h(at + 2, v); }
    void f(uint32_t at, float v) { w(at, std::bit_cast<uint32_t>(v)); }
    void d(uint32_t at, double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        w(at, uint32_t(bits >> 32)), w(at + 4, uint32_t(bits));
    }
    // By guest address in the copied code and data.
    static uint32_t g(uint32_t address) { return address - 0x80000000u; }
};

inline std::vector<uint8_t> make_rom() {
    std::vector<uint8_t> rom = boot_game::make_rom();
    rom.resize(kRomSize, 0);
    Writer o{rom};
    using W = Writer;

    // Tuning before the start-up's changes: fetch buffers, requests, size
    // and spare set there; 2 keep-frames; 4 + 4 voices; 40 + 24 updates;
    // 4 slots; 3 + 5 channels; areas of 4 and 4; 2 markers; lists of 4;
    // stacks of 8 words.
    const uint32_t tuning[14] = {0, 0, 0, 0, 2, 4, 40, 4, 3, 4, 4, 2, 4, 8};
    for (uint32_t i = 0; i < 14; ++i) o.w(W::g(0x800F7B38 + 4 * i), tuning[i]);
    o.w(W::g(0x800F7B10), kClass0Table);
    o.w(W::g(0x800F7B14), kClass1Table);
    for (uint32_t i = 0; i < 19; ++i) {
        o.w(W::g(kClass0Table + 4 * i), kClass0[i]);
        o.w(W::g(kClass1Table + 4 * i), kClass1[i]);
    }
    for (uint32_t i = 0; i < 17; ++i) o.w(W::g(0x800F7C7C + 4 * i), kCommon[i]);
    for (uint32_t code = 0; code < 0x30; ++code) o.b(W::g(0x800F7BE0 + code), seq::length_of(uint8_t(code)));
    for (uint32_t i = 0; i < 15; ++i) o.w(W::g(0x800F7B90 + 4 * i), kReplays[i]);
    o.w(W::g(0x800F97A0), kMagic);
    o.w(W::g(0x800F97A8), kMagic);
    // Master levels, stereo, the synthesizer's constants.
    o.b(W::g(0x800F7D2C), 255);
    o.b(W::g(0x800F7D30), 255);
    o.b(W::g(0x800F7D34), 1);
    o.f(W::g(0x800F97B0), 22050.0f);
    o.f(W::g(0x800F97B4), 1.0005779f);
    o.f(W::g(0x800F97B8), 0.99942247f);
    o.d(W::g(0x800F97C0), 1.0 / 8192);
    o.d(W::g(0x800F97C8), 1.0 / 8192);
    o.d(W::g(0x800F97D0), 1.0 / 8192);
    o.d(W::g(0x800F97F0), 1e6);
    o.d(W::g(0x800F97F8), 1e6);
    for (uint32_t i = 0; i < 128; ++i) o.h(W::g(0x800F8950 + 2 * i), i * 258);
    for (uint32_t j = 0; j < 8; ++j) o.d(W::g(0x800F8A50 + 8 * j), std::log2((8 + j) / 16.0));
    o.d(W::g(0x800F99C0), 0.6931471805599453);
    o.d(W::g(0x800F99C8), 65536.0);
    o.d(W::g(0x800F99A8), 2.0);
    o.f(W::g(0x800F99B0), 2.0f);
    // The microcode's data segment.
    audio_test::Task task;
    audio_test::default_segment(task);
    for (uint32_t i = 0; i < 0x800 / 2; ++i) o.h(W::g(0x800FA330 + 2 * i), task.segment[i]);

    // Sound bank: header, information (1 program, 1 layer, 1 wave), data.
    const uint32_t s = kSoundBank;
    o.w(s, kMagic);
    o.w(s + 4, 2);
    o.w(s + 0x18, 64);
    o.h(s + 0x20 + 4, 1);
    o.h(s + 0x20 + 8, 1);
    o.h(s + 0x20 + 0x0C, 1);
    const uint32_t data = s + 0x38, layer = data + 8, wave = data + 32;
    o.b(data, 1);  // program 0: one layer from layer 0
    o.b(layer + 0x00, 5);
    o.b(layer + 0x01, 127);
    o.b(layer + 0x02, 64);
    o.b(layer + 0x04, 60);
    o.b(layer + 0x07, 127);
    o.b(layer + 0x08, 2);
    o.b(layer + 0x09, 2);
    o.h(layer + 0x10, 100);  // release ms
    o.b(layer + 0x12, 127);
    o.b(layer + 0x13, 127);
    o.w(wave + 0x04, kWaveBytes);
    o.b(wave + 0x08, 1);  // raw 16-bit
    o.w(wave + 0x10, 0xFFFFFFFF);

    // Sequence bank: one entry of one track: note 60 at once, off 2000
    // ticks later, then the end.
    const uint8_t stream[] = {0x00, 0x11, 60, 127, 0x9F, 0x40, 0x12, 60, 0x0A, 0x22};
    const uint32_t q = kSequenceBank, track = q + 0x30;
    o.h(q + 0x0C, 1);
    o.w(q + 0x18, 16);
    o.h(q + 0x20, 1);
    o.w(q + 0x20 + 4, 20 + sizeof stream);
    o.b(track + 0x06, 127);
    o.b(track + 0x07, 64);
    o.h(track + 0x0A, 120);
    o.h(track + 0x0C, 120);
    o.w(track + 0x10, sizeof stream);
    for (uint32_t i = 0; i < sizeof stream; ++i) o.b(track + 20 + i, stream[i]);

    for (uint32_t i = 0; i < kWaveBytes / 2; ++i) o.h(kSampleBase + 2 * i, uint16_t(sample(i)));
    return rom;
}

}  // namespace sound_game
