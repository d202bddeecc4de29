// Loading vertices through the geometry processor's vertex command, against
// a plain copy and conversion of the same bytes to floats.
#include <benchmark/benchmark.h>

#include <vector>

#include "dlr/display_lists/state.h"

namespace {

// Fills guest memory with vertices, an identity matrix, a viewport and lights, then reads the same
// 10,000 vertices two ways. One sets up the geometry processor once and issues vertex commands of
// up to 32 vertices, the other decodes the fields straight into vectors. Both empty their output
// between iterations with the timer paused and report items per vertex.
constexpr uint32_t VertexCount = 10000;
constexpr uint32_t CommandSize = 32;
constexpr uint32_t VertexAddress = 0x10000;
constexpr uint32_t MatrixAddress = 0x1000;
constexpr uint32_t ViewportAddress = 0x2000;
constexpr uint32_t LightAddress = 0x3000;

// Hands out the same workload on every call and never advances, so the vertices of all commands
// gather in one place until the benchmark resets it.
struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload &writeWorkload() override { return workload; }
    void advanceWriteCursor() override {}
};

// Guest memory holding the vertices (console byte order) and what the
// vertex command reads besides them.
struct Scene {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(1 << 20);

    // Within each 32-bit word the bytes lie in reverse: console address 0x10000 is stored at index
    // 0x10003, and 0x10003 at 0x10000. Whatever reads this memory by bytes has to apply the same
    // XOR.
    void putByte(uint32_t address, uint8_t value) { rdram[address ^ 3] = value; }
    void putHalf(uint32_t address, int16_t value) {
        putByte(address, uint8_t(uint16_t(value) >> 8));
        putByte(address + 1, uint8_t(value));
    }

    Scene() {
        for (uint32_t i = 0; i < VertexCount; i++) {
            const uint32_t a = VertexAddress + 16 * i;
            putHalf(a, int16_t(i % 200));
            putHalf(a + 2, int16_t(i % 97));
            putHalf(a + 4, int16_t(-int32_t(i % 53)));
            putHalf(a + 8, int16_t(i * 3));
            putHalf(a + 10, int16_t(i * 5));
            for (uint32_t c = 0; c < 4; c++) {
                putByte(a + 12 + c, uint8_t(i + c));
            }
        }
        for (int e = 0; e < 16; e++) {  // identity, integer halves first
            // Elements 0, 5, 10 and 15 are the diagonal. The 32 bytes of fractional halves that
            // follow keep the zeros the vector was created with.
            putHalf(MatrixAddress + 2 * e, int16_t(e % 5 == 0 ? 1 : 0));
        }
        const int16_t viewport[8] = {640, 480, 511, 0, 640, 480, 511, 0};
        for (int i = 0; i < 8; i++) {
            putHalf(ViewportAddress + 2 * i, viewport[i]);
        }
        for (uint32_t l = 0; l < 3; l++) {
            for (uint32_t b = 0; b < 16; b++) {
                putByte(LightAddress + 16 * l + b, uint8_t(40 * (l + 1) + b));
            }
        }
    }
};

void BM_VertexCommands(benchmark::State &bench) {
    Scene scene;
    OneWorkload queue;
    uint32_t mi = 0;
    DLR::State state(scene.rdram.data(), &mi, [] {});
    state.context.workloadQueue = &queue;
    DLR::RSP &rsp = *state.rsp;
    // Sets the meaning of the bits passed to matrixFromAddress below: 1 | 2 loads the projection
    // matrix, and 2 alone loads the model-view matrix. The flags therefore come before those
    // calls.
    rsp.matrixProjectionFlag = 1;
    rsp.matrixLoadFlag = 2;
    rsp.matrixPushFlag = 4;
    rsp.setViewport(ViewportAddress, 0x800, 0, 0);
    rsp.matrixFromAddress(MatrixAddress, 1 | 2);
    rsp.matrixFromAddress(MatrixAddress, 2);
    rsp.setGeometryMode(0x00020000);  // lighting
    rsp.setLightCount(2);
    // One light more than the count of two: by the console's convention the ambient light follows
    // the directional ones.
    for (uint32_t l = 0; l < 3; l++) {
        rsp.setLight(l, LightAddress + 16 * l);
    }
    for (auto _ : bench) {
        bench.PauseTiming();
        queue.workload.reset();
        // The processor outlives the workload's reset, so its projection index is cleared as well;
        // a kept one would refer to data the reset has dropped.
        rsp.projectionIndex = -1;
        rsp.lightsChanged = true;
        bench.ResumeTiming();
        for (uint32_t first = 0; first < VertexCount; first += CommandSize) {
            // 10,000 is no multiple of 32: after 312 full commands the last starts at vertex 9,984
            // and loads 16.
            const uint32_t count = std::min(CommandSize, VertexCount - first);
            rsp.setVertex(VertexAddress + 16 * first, count, 0);
        }
        benchmark::DoNotOptimize(queue.workload.posScreen.data());
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * VertexCount);
}
BENCHMARK(BM_VertexCommands);

// The least any vertex load does: the bytes in console order read and
// converted to floats (position, texture coordinates, colour).
void BM_PlainCopyAndConversion(benchmark::State &bench) {
    Scene scene;
    std::vector<float> positions, texcoords;
    std::vector<uint8_t> colors;
    const uint8_t *rdram = scene.rdram.data();
    // The step through int16_t restores the sign: bytes 0xFF and 0xFB give 65,531 unsigned and -5
    // as the result.
    auto half = [rdram](uint32_t a) { return int16_t(uint16_t(rdram[a ^ 3] << 8 | rdram[(a + 1) ^ 3])); };
    for (auto _ : bench) {
        bench.PauseTiming();
        // clear() keeps the capacity, so after the first iteration the inserts no longer pay for
        // allocation.
        positions.clear();
        texcoords.clear();
        colors.clear();
        bench.ResumeTiming();
        for (uint32_t i = 0; i < VertexCount; i++) {
            // A vertex takes 16 bytes: three position halves at 0, two texture halves at 8 and
            // four colour bytes at 12. Bytes 6 and 7 are skipped.
            const uint32_t a = VertexAddress + 16 * i;
            positions.insert(positions.end(), {float(half(a)), float(half(a + 2)), float(half(a + 4))});
            texcoords.insert(texcoords.end(), {float(half(a + 8)), float(half(a + 10))});
            for (uint32_t c = 0; c < 4; c++) {
                colors.push_back(rdram[(a + 12 + c) ^ 3]);
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(colors.data());
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * VertexCount);
}
BENCHMARK(BM_PlainCopyAndConversion);

}  // namespace
