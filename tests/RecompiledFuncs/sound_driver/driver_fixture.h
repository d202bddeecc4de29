#pragma once
// A sound driver loaded from a synthetic bank, on the real porting layer,
// command queue and tick: the cartridge read copies from the test's ROM
// image; the channel types' handlers, the sound count, the channel runner
// and the synthesizer's save, restore and block routines are recording
// fakes at the driver's edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

namespace drv {

using kit::fakes;

// Tuning: 4 slots, 6 channels, 4 voices, 3 markers, per-slot areas of 4
// and 4 bytes, channel lists of 4, stacks of 4 words.
inline constexpr uint32_t kSlots = 4, kChannels = 6, kVoices = 4, kMarkers = 3, kListLength = 4, kWords = 4;
inline constexpr uint32_t kBankRom = 0x00100000, kBankData = 0x40, kMagic = 0x53424E4B;
inline constexpr uint32_t kWork = 0x80500000, kWorkSize = 0x4000;
inline constexpr uint32_t kTable = 0x80380000, kTracks = 0x80381000, kHeaders = 0x80382000, kStreams = 0x80383000;
inline constexpr uint32_t kTypeTables = 0x80390000, kHandlerBase = 0x80391000;
inline constexpr uint32_t kInstance = 0x802AFEC8, kLoaded = 0x800F7AB8, kStarted = 0x800F7AB4;
inline constexpr uint32_t kFade = 0x800F7D38;

// Handler entries of both channel types that the driver calls.
enum Handler : uint32_t { kBankStart = 0, kBankEnd = 1, kStop = 5, kSave = 6, kEvent9 = 9, kEvent12 = 12, kEvent13 = 13 };

// One handler call: type, entry, a0, the event bytes at the channel's
// stream position and the fade time at the call.
struct HandlerCall {
    uint32_t type, entry, a0;
    uint8_t event[3];
    uint32_t fade;
};

inline std::vector<uint8_t>& rom() {
    static std::vector<uint8_t> r;
    return r;
}
inline std::vector<HandlerCall>& handler_calls() {
    static std::vector<HandlerCall> c;
    return c;
}
inline uint32_t& sound_count() {
    static uint32_t n = 4;
    return n;
}

inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (24 - 8 * i));
}

class Driver : public testing::Test {
protected:
    void SetUp() override;

    // The bank file: header (magic, version, loader kind, data size),
    // information, data.
    static void write_bank(uint32_t version = 2, uint8_t kind = 0) {
        std::vector<uint8_t>& r = rom();
        r.assign(kBankRom + 0x38 + kBankData, 0);
        put32(r, kBankRom, kMagic);
        put32(r, kBankRom + 4, version);
        r[kBankRom + 0x10] = kind;
        put32(r, kBankRom + 0x18, kBankData);
        for (uint32_t i = 0; i < kBankData; ++i) r[kBankRom + 0x38 + i] = uint8_t(0xA0 + i);
    }

    uint32_t load(uint32_t rom_address = kBankRom, uint32_t memory = kWork, uint32_t size = kWorkSize) {
        const uint32_t ok = c.call(func_80089E1C, {rom_address, memory, size});
        m.w(0x802AFE80 + 0x20) = kTable;  // the sound-table loader's part
        return ok;
    }

    // Sound n: `tracks` tracks (class, volume, bit set per track), or no
    // track list.
    void sound(uint32_t n, int16_t tracks, bool listed = true) {
        const uint32_t e = kTable + 16 * n;
        m.h(e) = tracks;
        m.w(e + 0x0C) = listed ? kTracks + 0x100 * n : 0;
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t t = kTracks + 0x100 * n + 12 * k, h = kHeaders + 0x100 * n + 0x20 * k;
            m.w(t) = h;
            m.w(t + 4) = 0x80384000 + k;
            m.w(t + 8) = kStreams + 0x100 * n + 0x10 * k;
            m.bu(h) = uint8_t(k & 1);   // class
            m.bu(h + 1) = 0x11;         // send
            m.h(h + 2) = 0x222;         // program
            m.h(h + 4) = 0x333;         // bend
            m.bu(h + 6) = uint8_t(100 + k);
            m.bu(h + 7) = 64;
            m.bu(h + 9) = 0x08;
            m.h(h + 0x0A) = 120;
            m.hu(h + 0x0C) = 120;
            m.h(h + 0x0E) = 7;
            m.w(h + 0x10) = 0x44;
            m.bu(kStreams + 0x100 * n + 0x10 * k) = 0x81;  // delta 128
            m.bu(kStreams + 0x100 * n + 0x10 * k + 1) = 0x00;
        }
    }

    uint32_t slot(uint32_t i) const { return m.w(kInstance + 0x18) + 0x18 * i; }
    uint32_t channel(uint32_t i) const { return m.w(kInstance + 0x1C) + 0x50 * i; }
    std::vector<uint32_t> listed(uint32_t s) const {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < kListLength; ++k) out.push_back(m.bu(m.w(s + 0x0C) + k));
        return out;
    }
    std::vector<HandlerCall> calls_of(uint32_t entry) const {
        std::vector<HandlerCall> out;
        for (const HandlerCall& h : handler_calls()) {
            if (h.entry == entry) out.push_back(h);
        }
        return out;
    }
    // The queued opcodes.
    std::vector<uint32_t> queued() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < m.w(0x800F7BCC); ++i) out.push_back(m.bu(0x802B1F50 + i));
        return out;
    }
    uint32_t queued_word(uint32_t k) const { return m.w(0x802AFF50 + 4 * k); }
    // One driver tick with tick work on: the queue replayed.
    void tick() { c.call(func_8008F4D8); }

    kit::GameMemory m;
    kit::Caller c{m};
};

}  // namespace drv
