#pragma once
// A synthetic audio task in guest memory: a data segment with the command
// jump table and chosen constants, a command list and the task record.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "guestos/os_task.h"
#include "guestmem/guest_memory.h"

namespace audio_test {

// Physical addresses of the task's pieces.
inline constexpr uint32_t kData = 0x100000;     // data segment (0xF80 bytes)
inline constexpr uint32_t kTask = 0x110000;     // task record
inline constexpr uint32_t kList = 0x120000;     // command list
inline constexpr uint32_t kSamples = 0x130000;  // sample data
inline constexpr uint32_t kStates = 0x140000;   // state records
inline constexpr uint32_t kOutput = 0x150000;   // output buffer
inline constexpr uint32_t kBook = 0x160000;     // codebooks and coefficients
inline constexpr uint32_t kCheckedEnd = 0x170000;

// The handler entries of opcodes 0-15 as the data segment's table names them.
inline constexpr uint16_t kEntries[16] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0,
                                          0x12EC, 0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};

inline uint64_t cmd(uint32_t opcode, uint32_t flags, uint32_t low, uint32_t w1) {
    return uint64_t((opcode << 24) | (flags << 16) | (low & 0xFFFF)) << 32 | w1;
}

// Guest memory by physical address.
struct GuestView {
    uint8_t* base;
    uint8_t* rdram() const { return base; }
    uint8_t& b(uint32_t physical) const { return base[physical ^ 3]; }
    void w16(uint32_t p, uint32_t v) const { b(p) = uint8_t(v >> 8), b(p + 1) = uint8_t(v); }
    void w32(uint32_t p, uint32_t v) const { zrv::mem_wu(base, zrv::kGuestBase + p) = v; }
    uint32_t r16(uint32_t p) const { return uint32_t(b(p)) << 8 | b(p + 1); }
    uint32_t r32(uint32_t p) const { return zrv::mem_wu(base, zrv::kGuestBase + p); }
    const guestos::OSTask* task(uint32_t p) const { return reinterpret_cast<const guestos::OSTask*>(base + p); }
};

// Fills a task in guest memory: the data segment and the list, then lets
// the test add what its commands read.
struct Task {
    std::vector<uint16_t> segment = std::vector<uint16_t>(0xF80 / 2, 0);  // halfwords of the data segment
    std::vector<uint64_t> commands;
    std::function<void(const GuestView&)> extra;

    void set(uint32_t dmem, std::initializer_list<int> halfwords) {
        for (int h : halfwords) {
            segment[dmem / 2] = uint16_t(h);
            dmem += 2;
        }
    }
    Task() {
        for (int op = 0; op < 16; op++) segment[0x010 / 2 + op] = kEntries[op];
    }

    void write(const GuestView& g) const {
        for (size_t i = 0; i < segment.size(); i++) g.w16(kData + 2 * uint32_t(i), segment[i]);
        for (size_t i = 0; i < commands.size(); i++) {
            g.w32(kList + 8 * uint32_t(i), uint32_t(commands[i] >> 32));
            g.w32(kList + 8 * uint32_t(i) + 4, uint32_t(commands[i]));
        }
        for (uint32_t i = 0; i < 16; i++) g.w32(kTask + 4 * i, 0);
        g.w32(kTask + 0x00, 2);
        g.w32(kTask + 0x18, zrv::kGuestBase + kData);
        g.w32(kTask + 0x30, zrv::kGuestBase + kList);
        g.w32(kTask + 0x34, uint32_t(commands.size() * 8));
        if (extra) extra(g);
    }
};


// A data segment whose constants make the commands do what their names
// say, one segment for every command: element 0 = 1 (resampling's
// multiplier in every lane), G = 0x20 and W = 0x800 in elements 4 and 5
// (codes come out at their scale), element 6 = 0x7FFF (mixed outputs kept),
// codes moved to bits 12-15, unit resampling steps and a linear coefficient
// table, start volumes at weight 1, an even ramp.
inline void default_segment(Task& t) {
    t.set(0x000, {1, 1, 1, 1, 0x20, 0x800, 0x7FFF, 1});
    t.set(0x030, {0xF000, 0x0F00, 0x00F0, 0x000F, 1, 16, 256, 4096});
    t.set(0x040, {2, 4, 6, 8, 10, 12, 14, 16});
    t.set(0x050, {1, 1, 1, 1, 1, 1, 1, 1});
    t.set(0x060, {0, 0, 2, 0, 8, 0, 0, 0});
    t.set(0x070, {1, 0, 0, 0, 1, 0, 0, 0});
    t.set(0x080, {0, 1, 0, 0, 0, 1, 0, 0});
    t.set(0x090, {0, 0, 1, 0, 0, 0, 1, 0});
    t.set(0x0A0, {0, 0, 0, 1, 0, 0, 0, 1});
    for (int i = 0; i < 8; i++) t.segment[0x0B0 / 2 + i] = uint16_t((i + 1) * 0x1FFF);
    for (int row = 0; row < 64; row++) {
        t.set(0x0C0 + 8 * uint32_t(row), {0, 0x7FFF - row * 0x1FF, row * 0x1FF, 0});
    }
}

// Segments 1-4: samples, states, output, codebooks.
inline void set_segments(Task& t) {
    t.commands.push_back(cmd(7, 0, 0, 0x01000000 | kSamples));
    t.commands.push_back(cmd(7, 0, 0, 0x02000000 | kStates));
    t.commands.push_back(cmd(7, 0, 0, 0x03000000 | kOutput));
    t.commands.push_back(cmd(7, 0, 0, 0x04000000 | kBook));
}

}  // namespace audio_test
