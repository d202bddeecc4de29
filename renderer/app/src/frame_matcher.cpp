// The per-frame matching pass: match lists prepared per workload, world
// transforms matched by explicit id, the camera groups handed on, and the
// deltas uploaded.
#include <algorithm>
#include <cmath>

#include <xxhash.h>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"

namespace DLR {

namespace {

// Groups with this id enter neither the id map nor the unmatched list, so the merge by id in
// matchFrom passes over them.
constexpr uint32_t AutomaticId = TransformGroup::DefaultId;

struct VertexRange {
    uint32_t start = 0;
    uint32_t count = 0;
};

// The vertices recorded under world transform i: up to the next
// transform's start, the last one up to the vertex count.
VertexRange vertexRange(const Workload &w, uint32_t i) {
    const uint32_t vertexCount = static_cast<uint32_t>(w.worldIndices.size());
    // A transform without a recorded start has an empty range at 0.
    if (i >= w.worldVertexStarts.size()) {
        return {};
    }
    // Both ends are clamped to the vertex count and a reversed range becomes empty. Starts of 0, 4
    // and 4 with 10 vertices give counts of 4, 0 and 6.
    const uint32_t start = std::min(w.worldVertexStarts[i], vertexCount);
    const uint32_t end = i + 1 < w.worldVertexStarts.size() ? std::min(w.worldVertexStarts[i + 1], vertexCount) : vertexCount;
    return {start, end > start ? end - start : 0};
}

// Tells whether the array covers the whole range. A start of 4 and a count of 6 with 3 components
// need 30 floats. The sum is widened to 64 bits first, so it cannot wrap.
bool holds(const std::vector<float> &array, VertexRange range, uint32_t components) {
    return (static_cast<uint64_t>(range.start) + range.count) * components <= array.size();
}

// Reads the floats in place with no bounds check, so callers test the range with holds first. The
// hash covers bit patterns: 0.0 and -0.0 count as different, while two empty ranges hash alike.
uint64_t hashRange(const std::vector<float> &array, VertexRange range, uint32_t components) {
    return XXH3_64bits(array.data() + static_cast<size_t>(range.start) * components,
                       static_cast<size_t>(range.count) * components * sizeof(float));
}

// A texture-coordinate delta brought within half a wrap period.
float wrapDelta(float d, float period) {
    // A period of 0 turns wrapping off. With a period of 32, a delta of 30 becomes -2, while one
    // of exactly 16 stays as it is.
    if (period != 0.0f && std::fabs(d) > period * 0.5f) {
        d -= std::round(d / period) * period;
    }
    return d;
}

const TransformGroup &worldGroup(const Workload &w, uint32_t i) {
    return w.transformGroups[w.worldGroupIndices[i]];
}

}  // namespace

// Sorts the workload's transforms by how they may be matched: explicit ids with orderMode 0 go to
// the id map, id 0 goes to the unmatched list. An explicit id with another orderMode lands in
// neither.
void buildTransformIdMap(Workload &workload) {
    workload.transformIdMap.clear();
    workload.unmatchedTransforms.clear();
    // Each index must be valid in both arrays, because worldGroup looks the group up without a
    // check.
    const uint32_t count = static_cast<uint32_t>(std::min(workload.worldTransforms.size(), workload.worldGroupIndices.size()));
    for (uint32_t i = 0; i < count; i++) {
        const TransformGroup &group = worldGroup(workload, i);
        if (group.id == AutomaticId) {
            continue;
        }
        if (group.id == 0) {
            workload.unmatchedTransforms.push_back(i);
        } else if (group.orderMode == 0) {
            workload.transformIdMap.emplace_back(group.id, i);
        }
    }
    // The merge in matchFrom needs ascending ids. A stable sort also keeps equal ids in transform
    // order, so the first use of an id in one frame meets the first use in the other.
    std::stable_sort(workload.transformIdMap.begin(), workload.transformIdMap.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

// Links transform a of the current workload k to transform b of the previous workload q, then
// derives per-vertex deltas where the group's modes ask for them. The caller must have sized the
// match lists, and p may be null when the previous frame has no matching to continue from.
void FrameMatcher::matchModelTransform(Workload &k, Workload &q, WorkloadMatching &w, const WorkloadMatching *p, uint32_t a,
                                       uint32_t b, DeltaFlags &flags) {
    TransformMatch &s = w.worldTransformMatches[a];
    // Carries on the state that the previous frame kept for the same transform, so the comparisons
    // below extend it. Without it they work on the blank match assigned by matchFrom.
    if (p != nullptr && b < p->worldTransformMatches.size()) {
        s.transform = p->worldTransformMatches[b].transform;
    }
    const float4x4 &mc = k.worldTransforms[a];
    const float4x4 &mp = q.worldTransforms[b];
    const TransformGroup &g = worldGroup(k, a);
    s.transform.compareTranslation(mp, mc, g.positionMode);
    s.transform.compareRotation(mp, mc, g.rotationMode, g.scaleMode, g.skewMode);
    s.transform.setExtraMode(g.perspectiveMode);
    s.transform.pushDecomposition(mc, g.decompose);
    s.previousIndex = b;
    s.matched = true;
    w.previousWorldUsed[b] = true;

    const VertexRange cr = vertexRange(k, a);
    const VertexRange pr = vertexRange(q, b);
    // Vertices are paired by position in their ranges, which needs equal counts. The transform
    // match recorded above stands even when the deltas are skipped.
    if (cr.count != pr.count) {
        return;
    }
    const uint32_t n = cr.count;
    // Hashes that are not computed stay equal at 0, so positions that cannot be compared count as
    // unchanged.
    uint64_t hc = 0, hp = 0;
    const bool positionsHeld = holds(k.posFloats, cr, 3) && holds(q.posFloats, pr, 3);
    // texcoordMode 2 needs the position hashes too, because it skips its deltas when the positions
    // have changed.
    if ((g.vertexMode != 0 || g.texcoordMode == 2) && positionsHeld) {
        hc = hashRange(k.posFloats, cr, 3);
        hp = hashRange(q.posFloats, pr, 3);
    }
    if (g.vertexMode != 0 && hc != hp && holds(k.velFloats, cr, 3)) {
        for (uint32_t v = 0; v < n * 3; v++) {
            // The delta is current minus previous: 5.0 after 3.5 stores 1.5. The two ranges may
            // start at different offsets, so each side uses its own start.
            k.velFloats[cr.start * 3 + v] = k.posFloats[cr.start * 3 + v] - q.posFloats[pr.start * 3 + v];
        }
        flags.positions = true;
    }
    if (g.texcoordMode == 0) {
        return;
    }
    if (holds(k.tcFloats, cr, 2) && holds(q.tcFloats, pr, 2) && holds(k.tcVelFloats, cr, 2)) {
        const uint64_t tc = hashRange(k.tcFloats, cr, 2);
        const uint64_t tp = hashRange(q.tcFloats, pr, 2);
        if (!(g.texcoordMode == 2 && hc != hp) && tc != tp && n != 0) {
            for (uint32_t v = 0; v < n; v++) {
                for (uint32_t c = 0; c < 2; c++) {
                    const uint32_t i = (cr.start + v) * 2 + c;
                    const float d = k.tcFloats[i] - q.tcFloats[(pr.start + v) * 2 + c];
                    k.tcVelFloats[i] = wrapDelta(d, k.texcoordPeriod[static_cast<int>(c)]);
                }
            }
        }
    }
    flags.texcoords = true;
}

// Gathers flags per workload cursor. They are combined with or, so a later call without changes
// cannot cancel an upload noted earlier.
void FrameMatcher::noteChangedDeltas(uint32_t cursor, const DeltaFlags &flags) {
    if (!flags.positions && !flags.texcoords) {
        return;
    }
    deltaChanged[cursor] = true;
    changedDeltas[cursor].positions = changedDeltas[cursor].positions || flags.positions;
    changedDeltas[cursor].texcoords = changedDeltas[cursor].texcoords || flags.texcoords;
}

// Matches the current frame against the previous one in three steps: by explicit id, by projection
// group, and then by uploading the deltas that changed. Both frames must have been grouped, and
// the previous workloads must still hold the sorted id maps that an earlier call built.
FrameMatchingFlags FrameMatcher::matchFrom(FrameMatching &current, RenderWorker *worker, WorkloadQueue &queue,
                                           FrameMatching &previous, BufferUploader *uploader,
                                           const std::array<DeltaUploadTargets, 4> &targets) {
    FrameMatchingFlags result;
    current.matched = true;
    deltaChanged = {};
    changedDeltas = {};
    current.workloads.resize(WorkloadQueue::RingSize);

    // Every current workload gets its id map, so that the next frame can
    // match against it even when this one has no partner.
    for (uint32_t c : current.workloadCursors) {
        buildTransformIdMap(queue.workloads[c]);
    }
    // Workloads pair up by position. With current cursors 3 and 4 and a single previous cursor,
    // only 3 gets a partner and the matching of 4 is not marked valid.
    const size_t pairedCount = std::min(current.workloadCursors.size(), previous.workloadCursors.size());
    for (size_t i = 0; i < pairedCount; i++) {
        const uint32_t c = current.workloadCursors[i];
        const uint32_t p = previous.workloadCursors[i];
        Workload &kc = queue.workloads[c];
        Workload &kp = queue.workloads[p];
        WorkloadMatching &w = current.workloads[c];
        w.previousCursor = p;
        w.valid = true;
        // Assigning blank entries makes each transform, tile and look-at start unmatched. The
        // match lists follow the current workload's sizes, while the used lists below follow the
        // previous one's.
        w.viewTransformMatches.assign(kc.viewProjTransforms.size(), TransformMatch{});
        w.worldTransformMatches.assign(kc.worldTransforms.size(), TransformMatch{});
        w.tileMatches.assign(kc.rdpTiles.size(), TileMatch{});
        w.lookAtMatches.assign(kc.rspLookAt.size(), LookAtMatch{});
        w.previousWorldUsed.assign(kp.worldTransforms.size(), false);
        w.previousTilesUsed.assign(kp.rdpTiles.size(), false);
        w.previousLookAtsUsed.assign(kp.rspLookAt.size(), false);

        const WorkloadMatching *pw = nullptr;
        // History is taken only from a frame that went through matching itself and whose workload
        // had a partner. Otherwise pw stays null and the matches start fresh.
        if (previous.matched && p < previous.workloads.size() && previous.workloads[p].valid) {
            pw = &previous.workloads[p];
        }

        // Equal ids pair up in order, in a merge of the two sorted maps.
        DeltaFlags flags;
        auto ci = kc.transformIdMap.begin();
        auto pi = kp.transformIdMap.begin();
        // With current ids 2, 5, 5 and previous ids 5, 5, 9, the 2 is skipped, the two 5s pair in
        // order and the 9 is left over. A surplus duplicate on either side gets no partner here.
        while (ci != kc.transformIdMap.end() && pi != kp.transformIdMap.end()) {
            if (ci->first < pi->first) {
                ++ci;
            } else if (pi->first < ci->first) {
                ++pi;
            } else {
                matchModelTransform(kc, kp, w, pw, ci->second, pi->second, flags);
                ++ci;
                ++pi;
            }
        }
        noteChangedDeltas(c, flags);
        for (uint32_t index : kc.unmatchedTransforms) {
            w.worldTransformMatches[index] = TransformMatch{};
        }
    }

    const MatchContext context{&current, &previous, &queue, &result};
    // This comes after the id merges of all paired workloads, so the explicit matches and the used
    // marks are already in place. Perspective and orthographic groups are kept apart.
    matchProjectionGroups(context, current.perspectiveGroups, previous.perspectiveGroups);
    matchProjectionGroups(context, current.orthographicGroups, previous.orthographicGroups);

    if (std::none_of(deltaChanged.begin(), deltaChanged.end(), [](bool changed) { return changed; })) {
        return result;
    }
    deltaUploads.clear();
    // Queues the whole array, not just the ranges that changed. The upload holds a pointer into
    // the vector, so the vector must not be resized while the upload still reads it. A null target
    // queues nothing.
    auto addUpload = [&](const std::vector<float> &array, BufferUploadTarget *target) {
        if (target == nullptr) {
            return;
        }
        BufferUpload upload;
        upload.data = array.data();
        upload.begin = 0;
        upload.end = array.size();
        upload.stride = sizeof(float);
        upload.bufferFlags = rhi::RenderBufferFlag::FORMATTED;
        upload.viewFormats.assign(1, rhi::RenderFormat::R32_FLOAT);
        upload.target = target;
        deltaUploads.push_back(std::move(upload));
    };
    // The cursor indexes the flags, the workloads and the upload targets alike, so the targets
    // must be listed in ring order.
    for (uint32_t c = 0; c < WorkloadQueue::RingSize; c++) {
        if (!deltaChanged[c]) {
            continue;
        }
        if (changedDeltas[c].positions) {
            addUpload(queue.workloads[c].velFloats, targets[c].velocities);
        }
        if (changedDeltas[c].texcoords) {
            addUpload(queue.workloads[c].tcVelFloats, targets[c].texcoordVelocities);
        }
    }
    if (uploader != nullptr && !deltaUploads.empty()) {
        uploader->submit(worker, deltaUploads);
        // Set only after a real submit, so that a caller can tell from it whether there is an
        // upload to wait for.
        result.uploaded = true;
    }
    return result;
}

}  // namespace DLR
