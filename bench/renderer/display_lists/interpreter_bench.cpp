// Interpreting an F3DEX2 list of vertex loads, triangles and state changes,
// against a dispatch loop over the same commands through empty handlers.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"

namespace {

constexpr uint32_t CommandCount = 10000;
constexpr uint32_t ListAddress = 0x20000, VertexAddress = 0x10000, MatrixAddress = 0x1000;
constexpr uint32_t ViewportAddress = 0x2000, Text = 0x80000, Data = 0x82000;

struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload &writeWorkload() override { return workload; }
    void advanceWriteCursor() override {}
};

struct Scene {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(1 << 20);

    void putHalf(uint32_t address, int16_t value) {
        rdram[address ^ 3] = uint8_t(uint16_t(value) >> 8);
        rdram[(address + 1) ^ 3] = uint8_t(value);
    }
    void command(uint32_t &address, uint32_t w0, uint32_t w1) {
        std::memcpy(&rdram[address], &w0, 4);
        std::memcpy(&rdram[address + 4], &w1, 4);
        address += 8;
    }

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
        command(a, 0xFF100000 | 319, 0x100000);  // colour image
        command(a, 0xDC080008, ViewportAddress);
        command(a, 0xDA380007, MatrixAddress);  // projection load
        command(a, 0xDA380003, MatrixAddress);  // model-view load
        uint32_t i = 4;
        for (; i < CommandCount - 1; i++) {
            switch (i % 10) {
            case 0: command(a, 0x01000000 | 8 << 12 | 8 << 1, VertexAddress + 16 * (i % 24)); break;
            case 1: command(a, 0x05000204, 0); break;
            case 2: command(a, 0x06060402, 0x00080A0C); break;
            case 3: command(a, 0xD9FFFFFF, i & 0x200); break;
            case 4: command(a, 0xFA000000, 0xFF0000FF + i); break;
            case 5: command(a, 0xFC121824, 0xFF33FFFF ^ (i & 16)); break;
            case 6: command(a, 0xE3001001, 0x00100000 * (i & 1)); break;
            case 7: command(a, 0x05000A0C, 0); break;
            case 8: command(a, 0xFB000000, i); break;
            default: command(a, 0x06000204, 0x00060A0C); break;
            }
        }
        command(a, 0xDF000000, 0);
    }
};

std::vector<DLR::GBISegmentHash> rowFor(const uint8_t *bytes, uint32_t size) {
    return {{size, XXH3_64bits(bytes, size), {&DLR::GBIDatabase[62]}}};
}

void BM_InterpretF3DEX2List(benchmark::State &bench) {
    Scene scene;
    OneWorkload queue;
    uint32_t mi = 0;
    DLR::State state(scene.rdram.data(), &mi, [] {});
    state.context.workloadQueue = &queue;
    DLR::Interpreter interpreter(rowFor(&scene.rdram[Text], 0x1390), rowFor(&scene.rdram[Data], 0x420));
    interpreter.setState(&state);
    auto *list = reinterpret_cast<DLR::DisplayList *>(&scene.rdram[ListAddress]);
    for (auto _ : bench) {
        bench.PauseTiming();
        queue.workload.reset();
        state.rsp->reset();
        interpreter.loadMicrocode(Text, Data, true);
        bench.ResumeTiming();
        interpreter.processDisplayLists(ListAddress, list);
        benchmark::DoNotOptimize(queue.workload.faceIndices.data());
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * CommandCount);
}
BENCHMARK(BM_InterpretF3DEX2List);

// The baseline: the same commands through a table of empty handlers.
__attribute__((noinline)) void emptyHandler(DLR::State *, DLR::DisplayList **dl) {
    benchmark::DoNotOptimize(*dl);
}

void BM_EmptyHandlerDispatch(benchmark::State &bench) {
    Scene scene;
    DLR::CommandFunction table[256];
    for (DLR::CommandFunction &f : table) {
        f = &emptyHandler;
    }
    auto *list = reinterpret_cast<DLR::DisplayList *>(&scene.rdram[ListAddress]);
    for (auto _ : bench) {
        DLR::DisplayList *dl = list;
        for (uint32_t i = 0; i < CommandCount; i++, dl++) {
            table[dl->w0 >> 24](nullptr, &dl);
        }
        benchmark::DoNotOptimize(dl);
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * CommandCount);
}
BENCHMARK(BM_EmptyHandlerDispatch);

}  // namespace
