// matchFrom on a frame of 256 automatic world transforms of 32 still
// vertices each, one draw call per transform, against the baseline of
// hashing both frames' positions once, the least a match of still geometry
// costs.
#include <benchmark/benchmark.h>

#include <array>

#include <xxhash.h>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"
#include "workload_builder.h"

namespace {

// Builds two workloads that differ only in the x offset of their transforms, groups the
// projections of each once, then times matching the second against the first. The baseline reads
// the position arrays of the same two workloads. Both count 256 items per iteration, so their item
// rates compare directly.
constexpr uint32_t Transforms = 256;
constexpr uint32_t Vertices = 32;

// Transform t sits at x = 10t + offset: between offsets 0 and 1, transform 3 moves from 30 to 31,
// far nearer its old place than its neighbour at 40. The vertices ignore the offset and carry t as
// their y, so they are equal across frames but differ between transforms.
void buildFrame(DLR::Workload &workload, float offset) {
    match_test::WorkloadBuilder b(workload);
    const uint32_t camera = b.addCamera(DLR::float4x4::identity(), DLR::float4x4::identity());
    b.addPair(0x100000);
    b.addProjection(DLR::Projection::Perspective, camera);
    const uint32_t g = b.addGroup(match_test::group(DLR::TransformGroup::DefaultId, 1));
    std::vector<match_test::Vertex> vertices(Vertices);
    for (uint32_t t = 0; t < Transforms; t++) {
        for (uint32_t v = 0; v < Vertices; v++) {
            vertices[v] = {float(v), float(t), 0.0f, 0.0f, 0.0f};
        }
        const uint16_t index = uint16_t(b.addWorld(match_test::translation(float(t) * 10.0f + offset, 0, 0), g, vertices));
        b.addCall(index, index, t + 1);
    }
}

struct Frames {
    DLR::WorkloadQueue queue;
    DLR::FrameMatcher matcher;
    DLR::FrameMatching records[2];
    std::array<DLR::DeltaUploadTargets, 4> targets = {};

    Frames() {
        buildFrame(queue.workloads[0], 0.0f);
        buildFrame(queue.workloads[1], 1.0f);
        uint32_t cursor = 0;
        matcher.groupProjections(records[0], queue, &cursor, 1);
        cursor = 1;
        matcher.groupProjections(records[1], queue, &cursor, 1);
    }
};

void BM_MatchFrom(benchmark::State &state) {
    Frames frames;
    for (auto _ : state) {
        // Set anew before each call, so that every iteration starts with the earlier record marked
        // as matched.
        frames.records[0].matched = true;
        benchmark::DoNotOptimize(
            frames.matcher.matchFrom(frames.records[1], nullptr, frames.queue, frames.records[0], nullptr, frames.targets));
    }
    state.SetItemsProcessed(state.iterations() * Transforms);
}
BENCHMARK(BM_MatchFrom);

void BM_HashBothFrames(benchmark::State &state) {
    Frames frames;
    for (auto _ : state) {
        for (uint32_t c = 0; c < 2; c++) {
            const std::vector<float> &positions = frames.queue.workloads[c].posFloats;
            for (uint32_t t = 0; t < Transforms; t++) {
                // Takes three floats per vertex with the transforms back to back: transform 2
                // starts at float 192 and covers 96 floats, 384 bytes.
                benchmark::DoNotOptimize(XXH3_64bits(positions.data() + t * Vertices * 3, Vertices * 3 * sizeof(float)));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Transforms);
}
BENCHMARK(BM_HashBothFrames);

}  // namespace
