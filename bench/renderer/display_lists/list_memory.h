#pragma once
// Guest memory for the display-list benchmarks: the vertices, matrix,
// viewport and microcode bytes their F3DEX2 lists use, and the helpers that
// write commands; a workload producer with one workload.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>
#include <vector>

#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"

namespace dlr_bench {

constexpr uint32_t ListAddress = 0x20000, VertexAddress = 0x10000, MatrixAddress = 0x1000;
constexpr uint32_t ViewportAddress = 0x2000, Text = 0x80000, Data = 0x82000;

struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload &writeWorkload() override { return workload; }
    void advanceWriteCursor() override {}
};

struct ListMemory {
    std::vector<uint8_t> rdram;

    explicit ListMemory(size_t size) : rdram(size) {
        for (uint32_t i = 0; i < 32; i++) {
            putHalf(VertexAddress + 16 * i, int16_t(i * 7));
            putHalf(VertexAddress + 16 * i + 2, int16_t(i % 5 * 11));
        }
        for (int e = 0; e < 16; e++) {
            putHalf(MatrixAddress + 2 * e, int16_t(e % 5 == 0 ? 1 : 0));
        }
        const int16_t viewport[8] = {640, 480, 511, 0, 640, 480, 511, 0};
        for (int i = 0; i < 8; i++) {
            putHalf(ViewportAddress + 2 * i, viewport[i]);
        }
        for (uint32_t i = 0; i < 0x2000; i++) {
            rdram[Text + i] = uint8_t(i * 13);
            rdram[Data + i] = uint8_t(i * 29);
        }
    }
    void putHalf(uint32_t address, int16_t value) {
        rdram[address ^ 3] = uint8_t(uint16_t(value) >> 8);
        rdram[(address + 1) ^ 3] = uint8_t(value);
    }
    void command(uint32_t &address, uint32_t w0, uint32_t w1) {
        std::memcpy(&rdram[address], &w0, 4);
        std::memcpy(&rdram[address + 4], &w1, 4);
        address += 8;
    }
};

// The microcode row of F3DEX2 for the bytes at Text or Data.
inline std::vector<DLR::GBISegmentHash> rowFor(const uint8_t *bytes, uint32_t size) {
    return {{size, XXH3_64bits(bytes, size), {&DLR::GBIDatabase[62]}}};
}

}  // namespace dlr_bench
