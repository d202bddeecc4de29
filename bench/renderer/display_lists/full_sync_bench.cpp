// A full sync of a workload of 1,000 draw calls over four framebuffer pairs
// (render to RAM off, no GPU objects: the CPU side only), against the
// interpretation of the F3DEX2 list that produced the workload.
#include <benchmark/benchmark.h>

#include "list_memory.h"

namespace {

using namespace dlr_bench;

constexpr uint32_t PairCount = 4, CallsPerPair = 250;

struct Scene : ListMemory {
    // Per pair: a colour image, the matrices, then calls of two triangles
    // each, split by a primitive colour change; vertices reloaded every
    // eighth call.
    Scene() : ListMemory(1 << 21) {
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
