// A full sync of a workload of 1,000 draw calls over four framebuffer pairs
// (render to RAM off, no GPU objects: the CPU side only), against the
// interpretation of the F3DEX2 list that produced the workload.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"

namespace {

constexpr uint32_t PairCount = 4, CallsPerPair = 250;
constexpr uint32_t ListAddress = 0x20000, VertexAddress = 0x10000, MatrixAddress = 0x1000;
constexpr uint32_t ViewportAddress = 0x2000, Text = 0x80000, Data = 0x82000;

struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload &writeWorkload() override { return workload; }
    void advanceWriteCursor() override {}
};

struct Scene {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(1 << 21);

    void putHalf(uint32_t address, int16_t value) {
        rdram[address ^ 3] = uint8_t(uint16_t(value) >> 8);
        rdram[(address + 1) ^ 3] = uint8_t(value);
    }
    void command(uint32_t &address, uint32_t w0, uint32_t w1) {
        std::memcpy(&rdram[address], &w0, 4);
        std::memcpy(&rdram[address + 4], &w1, 4);
        address += 8;
    }

    // Per pair: a colour image, the matrices, then calls of two triangles
    // each, split by a primitive colour change; vertices reloaded every
    // eighth call.
    Scene() {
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
        uint32_t a = ListAddress;
        command(a, 0xDC080008, ViewportAddress);
        command(a, 0xE3001001, 0);                      // one cycle
        command(a, 0xFC121824, 0xFF33FFFF);
        command(a, 0xE2001D00, 0x00000030);              // depth compare and update
        for (uint32_t p = 0; p < PairCount; p++) {
            command(a, 0xFF100000 | 319, 0x100000 + p * 0x40000);  // colour image
            command(a, 0xFE000000, 0x300000);
            command(a, 0xDA380007, MatrixAddress);  // projection load
            command(a, 0xDA380003, MatrixAddress);  // model-view load
            for (uint32_t c = 0; c < CallsPerPair; c++) {
                if (c % 8 == 0) {
                    command(a, 0x01000000 | 16 << 12 | 16 << 1, VertexAddress + 16 * (c % 16));
                }
                command(a, 0xFA000000, 0xFF0000FF + c);
                command(a, 0x06000204, 0x00060A0C);  // two triangles
            }
        }
        command(a, 0xDF000000, 0);
    }
};

std::vector<DLR::GBISegmentHash> rowFor(const uint8_t *bytes, uint32_t size) {
    return {{size, XXH3_64bits(bytes, size), {&DLR::GBIDatabase[62]}}};
}

struct Bench {
    Scene scene;
    uint32_t mi = 0;
    OneWorkload queue;
    DLR::EmulatorConfiguration emulator;
    DLR::EnhancementConfiguration enhancements;
    DLR::UserConfiguration user;
    DLR::State state{scene.rdram.data(), &mi, [] {}};
    DLR::Interpreter interpreter{rowFor(&scene.rdram[Text], 0x1000), rowFor(&scene.rdram[Data], 0x800)};

    Bench() {
        emulator.framebuffer.renderToRAM = false;
        state.context.workloadQueue = &queue;
        state.context.emulatorConfig = &emulator;
        state.context.enhancementConfig = &enhancements;
        state.context.userConfig = &user;
        interpreter.setState(&state);
    }

    void interpret() {
        state.rsp->reset();
        interpreter.loadMicrocode(Text, Data, true);
        interpreter.processDisplayLists(ListAddress, reinterpret_cast<DLR::DisplayList *>(&scene.rdram[ListAddress]));
    }
};

// The baseline: interpreting the list.
void BM_InterpretList(benchmark::State &s) {
    Bench bench;
    uint32_t calls = 0;
    for (auto _ : s) {
        bench.interpret();
        s.PauseTiming();
        bench.state.flush();
        calls = bench.queue.workload.drawCallCounter;
        bench.state.fullSync();
        s.ResumeTiming();
    }
    s.counters["calls"] = double(calls);
}
BENCHMARK(BM_InterpretList)->Unit(benchmark::kMicrosecond);

void BM_FullSync(benchmark::State &s) {
    Bench bench;
    uint32_t calls = 0, pairs = 0;
    for (auto _ : s) {
        s.PauseTiming();
        bench.interpret();
        bench.state.flush();
        calls = bench.queue.workload.drawCallCounter;
        pairs = bench.queue.workload.framebufferPairCount;
        s.ResumeTiming();
        bench.state.fullSync();
    }
    s.counters["calls"] = double(calls);
    s.counters["pairs"] = double(pairs);
}
BENCHMARK(BM_FullSync)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
