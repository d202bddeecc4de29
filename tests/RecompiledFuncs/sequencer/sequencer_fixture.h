/*
 * Builds a small driver state at fixed guest addresses, so that derived tests can run the real
 * event handlers over byte scripts. SetUp writes the tables and records first and calls
 * func_8008FA04 on the driver last. A test then fills a Script and hands it to start, which copies
 * its bytes and label offsets into guest memory and readies a channel; step moves the driver on.
 * Results are read back from that memory through m, which c shares. A call to start has to follow
 * SetUp, because it adds to counts that SetUp has put at their starting values.
 */
#pragma once
// A sound driver in guest memory for the script tests: the driver record,
// one player with up to four channels of class 0, the class and common
// event tables bound to the real handlers, an event length table, and a
// builder of scripts with their labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "event_lengths.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

namespace seq {

using kit::fakes;

inline constexpr uint32_t kDriver = 0x802AFEC8, kPlayers = 0x80400000, kChannels = 0x80401000;
inline constexpr uint32_t kBank = 0x80403300, kDirectory = 0x80403400, kMarkers = 0x80403500;
inline constexpr uint32_t kClass0 = 0x80403600, kIndex = 0x80403700, kSwitches = 0x80403800;
inline constexpr uint32_t kCounters = 0x80403900, kStacks = 0x80404000, kLabels = 0x80405000;
inline constexpr uint32_t kScripts = 0x80410000, kLengths = 0x800F7BE0, kCommon = 0x800F7C7C;
inline constexpr uint32_t kStackEntries = 4;

// Channel record fields and flags.
enum : uint32_t {
    kFlags = 0x00, kProgram = 0x04, kBend = 0x06, kDelta = 0x08, kVolume = 0x0D, kPan = 0x0E, kTimebase = 0x14,
    kTempo = 0x16, kLabelCount = 0x18, kRate = 0x1C, kFraction = 0x20, kSince = 0x24, kTick = 0x28,
    kEndTick = 0x2C, kStart = 0x30, kScript = 0x34, kLabelTable = 0x38, kStackBase = 0x3C, kStackPointer = 0x40,
    kStackEnd = 0x44,
};
// Bits of the byte at kFlags. Bit 0x01 has no name here, but start sets it too.
enum : uint8_t { kInUse = 0x80, kAllocated = 0x20, kStopped = 0x10, kEndSet = 0x08, kLoops = 0x04, kMoved = 0x02 };

// A script: deltas and events, with labels at events.
struct Script {
    std::vector<uint8_t> bytes;
    // Byte offsets into bytes, not event numbers.
    std::vector<uint32_t> labels;

    // Appends a delta as groups of seven bits, highest group first, with 0x80 set on every byte
    // but the last. 200 is 1 x 128 + 72 and becomes 0x81 0x48. Zero still takes one byte, because
    // the loop body runs before the test, and five groups hold any 32-bit value.
    Script& d(uint32_t v) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = uint8_t(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (n-- > 0) {
            bytes.push_back(uint8_t(groups[n] | (n != 0 ? 0x80 : 0)));
        }
        return *this;
    }
    // The first byte is the event code, so the list must not be empty. A wrong length is reported
    // as a failure, but the bytes are appended all the same.
    Script& e(std::initializer_list<uint8_t> event) {
        EXPECT_EQ(event.size(), length_of(*event.begin())) << "event 0x" << std::hex << int(*event.begin());
        bytes.insert(bytes.end(), event);
        return *this;
    }
    // The next event is label n.
    Script& label() {
        // Records the offset of whatever byte is appended next, so call it after d() and before
        // e() to mark the event and not its delta.
        labels.push_back(uint32_t(bytes.size()));
        return *this;
    }
};

// The real class-0 table (entries 0-18) and common table (0x13-0x23).
inline zrv_func_t* const kClass0Funcs[19] = {
    func_8008FA04, func_8008FA3C, func_8008FA44, func_8008FA4C, func_8008FA54, func_8008FA5C, func_8008FBD8,
    func_8008FBE0, func_8008FC08, func_8008FC10, func_8008FC34, func_8008FC3C, func_8008FC44, func_8008FC60,
    func_8008FC7C, func_8008FC84, func_8008FC8C, func_8008FC94, func_8008FC9C};
// Entry i must be the address of kClass0Funcs[i], because SetUp pairs the two arrays by index.
inline constexpr uint32_t kClass0Addresses[19] = {
    0x8008FA04, 0x8008FA3C, 0x8008FA44, 0x8008FA4C, 0x8008FA54, 0x8008FA5C, 0x8008FBD8, 0x8008FBE0, 0x8008FC08, 0x8008FC10,
    0x8008FC34, 0x8008FC3C, 0x8008FC44, 0x8008FC60, 0x8008FC7C, 0x8008FC84, 0x8008FC8C, 0x8008FC94, 0x8008FC9C};
inline zrv_func_t* const kCommonFuncs[17] = {
    func_8008FCA4, func_8008FDC8, func_8008FEA8, func_8008FF94, func_80090060, func_8009012C,
    func_8009016C, func_80090308, func_800904C0, func_80090650, func_80090788, func_80090A18,
    func_80090A7C, func_80090B04, func_80090B70, func_80090BCC, func_80090CE4};
inline constexpr uint32_t kCommonAddresses[17] = {
    0x8008FCA4, 0x8008FDC8, 0x8008FEA8, 0x8008FF94, 0x80090060, 0x8009012C, 0x8009016C, 0x80090308, 0x800904C0,
    0x80090650, 0x80090788, 0x80090A18, 0x80090A7C, 0x80090B04, 0x80090B70, 0x80090BCC, 0x80090CE4};

class Sequencer : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        for (int i = 0; i < 19; ++i) {
            zrv::overlays::add_loaded_function(int32_t(kClass0Addresses[i]), kClass0Funcs[i]);
            m.w(kClass0 + 4 * i) = kClass0Addresses[i];
        }
        for (int i = 0; i < 17; ++i) {
            zrv::overlays::add_loaded_function(int32_t(kCommonAddresses[i]), kCommonFuncs[i]);
            m.w(kCommon + 4 * i) = kCommonAddresses[i];
        }
        for (uint32_t code = 0; code < 0x30; ++code) {
            m.bu(kLengths + code) = length_of(uint8_t(code));
        }
        m.w(0x800F7B10) = kClass0;
        m.w(0x800F7B58) = 4;
        m.w(0x800F7B5C) = 4;
        m.w(0x800F7B60) = 4;
        m.w(0x800F7B64) = 4;
        m.w(0x800F7B84) = 0;
        m.w(kDriver + 0x04) = 0x01000000;  // players in use 1, nothing else
        // This word also covers bytes 0x0A and 0x0B, so it has to be cleared before they are set.
        m.w(kDriver + 0x08) = 0;
        m.bu(kDriver + 0x0A) = 4;
        m.bu(kDriver + 0x0B) = uint8_t(kStackEntries);
        m.w(kDriver + 0x0C) = kBank;
        m.w(kBank + 0x20) = kDirectory;
        m.w(kDriver + 0x10) = kMarkers;
        m.w(kDriver + 0x18) = kPlayers;
        m.w(kDriver + 0x1C) = kChannels;
        for (uint32_t i = 0; i < 4 * 80; i += 4) m.w(kChannels + i) = 0;
        for (uint32_t i = 0; i < 4 * 8; i += 4) m.w(kMarkers + i) = 0;
        // Player 0: in use and valid, playing, bank entry 0, no channel yet.
        m.w(kPlayers) = 0xC0010000;
        m.w(kPlayers + 4) = 0;
        m.w(kPlayers + 0x0C) = kIndex;
        m.w(kPlayers + 0x10) = kSwitches;
        m.w(kPlayers + 0x14) = kCounters;
        // Four bytes of 0xFF; start replaces byte i with the number of the channel at that
        // position.
        m.w(kIndex) = 0xFFFFFFFF;
        m.w(kSwitches) = 0xFFFFFFFF;
        m.w(kCounters) = 0xFFFFFFFF;
        m.hu(kDirectory) = 0;
        c.call(func_8008FA04, {kDriver});
    }

    static uint32_t channel(uint32_t i) { return kChannels + 80 * i; }

    // Channel i of player 0 at position i, playing `s` at rate 2.0 per tick.
    uint32_t start(uint32_t i, const Script& s, uint8_t extra_flags = 0) {
        const uint32_t ch = channel(i);
        const uint32_t at = kScripts + 0x1000 * i;
        for (size_t k = 0; k < s.bytes.size(); ++k) m.bu(at + uint32_t(k)) = s.bytes[k];
        m.bu(ch + kFlags) = uint8_t(kInUse | kAllocated | 0x01 | extra_flags);
        m.bu(ch + 0x01) = uint8_t(i);
        m.bu(ch + 0x02) = 0;
        m.bu(ch + 0x10) = 0;
        m.hu(ch + kTimebase) = 120;
        m.hu(ch + kTempo) = 120;
        // 2.0 with 16 fraction bits: 2 x 65536.
        m.w(ch + kRate) = 131072;
        m.hu(ch + kLabelCount) = uint16_t(s.labels.size());
        const uint32_t labels = kLabels + 0x100 * i;
        for (size_t k = 0; k < s.labels.size(); ++k) m.w(labels + 4 * uint32_t(k)) = s.labels[k];
        m.w(ch + kLabelTable) = labels;
        m.w(ch + kStart) = at;
        m.w(ch + kStackBase) = kStacks + 0x40 * i;
        // The stack starts empty, with the pointer at its base; the end lies 16 bytes on, four
        // entries of four bytes.
        m.w(ch + kStackPointer) = kStacks + 0x40 * i;
        m.w(ch + kStackEnd) = kStacks + 0x40 * i + 4 * kStackEntries;
        // Reads the first delta into kDelta and returns the address after it, so kScript points at
        // the first event. The script bytes must already be in guest memory.
        m.w(ch + kScript) = c.call(func_8008F8C0, {at, ch + kDelta});
        m.bu(kIndex + i) = uint8_t(i);
        m.bu(kPlayers + 4) += 1;
        m.bu(kPlayers + 5) += 1;
        m.bu(kDriver + 5) += 1;
        m.hu(kDirectory) += 1;
        return ch;
    }

    // Points the channel at byte `offset` of its script, no flags moved.
    void at_event(uint32_t ch, uint32_t offset) {
        m.w(ch + kScript) = m.w(ch + kStart) + offset;
        m.bu(ch + kFlags) &= uint8_t(~kMoved);
        m.w(ch + kDelta) = 0x55;
    }

    void step() { c.call(func_80090CEC); }

    kit::GameMemory m;
    // Built from m, so it must stay declared after it.
    kit::Caller c{m};
};

}  // namespace seq
