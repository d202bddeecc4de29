// Interpreting an F3DEX2 list of vertex loads, triangles and state changes,
// against a dispatch loop over the same commands through empty handlers.
#include <benchmark/benchmark.h>

#include "list_memory.h"

namespace {

using namespace dlr_bench;

// Writes one list of exactly 10,000 commands into guest memory and runs it two ways: through the
// interpreter with a real state and workload behind it, and through a bare table indexed by each
// command's top byte. Both report CommandCount items per iteration, so the difference in rate is
// the work the real handlers do.
constexpr uint32_t CommandCount = 10000;

struct Scene : ListMemory {

    Scene() : ListMemory(1 << 20) {
        uint32_t a = ListAddress;
        command(a, 0xFF100000 | 319, 0x100000);  // colour image
        command(a, 0xDC080008, ViewportAddress);
        command(a, 0xDA380007, MatrixAddress);  // projection load
        command(a, 0xDA380003, MatrixAddress);  // model-view load
        // Four commands are already written and the end command follows the loop, so the total is
        // 4 + 9,995 + 1 = 10,000. The baseline steps by that count and would read past the list if
        // it were shorter.
        uint32_t i = 4;
        for (; i < CommandCount - 1; i++) {
            switch (i % 10) {
            // Here i is a multiple of 10, so i % 24 is at most 22 and the eight vertices end at
            // 29, within the 32 that ListMemory fills.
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
        // Emptying the workload keeps its data from piling up over the iterations; this and the
        // microcode load stay outside the timing.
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
    // Gives the empty body an effect the compiler must keep, so the calls are not dropped.
    benchmark::DoNotOptimize(*dl);
}

void BM_EmptyHandlerDispatch(benchmark::State &bench) {
    Scene scene;
    DLR::CommandFunction table[256];
    // The index is the top byte of a command word, 0 to 255, so with all 256 entries filled no
    // command can hit a null pointer.
    for (DLR::CommandFunction &f : table) {
        f = &emptyHandler;
    }
    auto *list = reinterpret_cast<DLR::DisplayList *>(&scene.rdram[ListAddress]);
    for (auto _ : bench) {
        DLR::DisplayList *dl = list;
        // The count ends this loop, since the end command's handler is empty too; the loop header
        // moves dl because no handler does.
        for (uint32_t i = 0; i < CommandCount; i++, dl++) {
            table[dl->w0 >> 24](nullptr, &dl);
        }
        benchmark::DoNotOptimize(dl);
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * CommandCount);
}
BENCHMARK(BM_EmptyHandlerDispatch);

}  // namespace
