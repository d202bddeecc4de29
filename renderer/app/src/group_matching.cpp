// Camera groups of two frames paired greedily by similarity; inside a pair,
// the camera's own state, and draw calls paired by a content key that
// propose candidate world transforms, tiles and look-at records.
#include <algorithm>
#include <cstring>

#include <xxhash.h>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"
#include "dlr/display_lists/transform_math.h"

namespace DLR {

namespace {

// Groups with this id have no identity of their own: their matrices are paired by draw call
// content and position instead of by id.
constexpr uint32_t AutomaticId = TransformGroup::DefaultId;
// Both bits have to be set in the geometry mode of both calls before their look-at records are
// paired; one alone is not enough.
constexpr uint32_t LightingBits = 0x20000 | 0x40000;

const Projection &projectionOf(const WorkloadQueue &queue, const ProjectionRef &ref) {
    return queue.workloads[ref.workloadCursor].framebufferPairs[ref.pairIndex].projections[ref.projectionIndex];
}

// The matrix range is inclusive at both ends, so 5 to 7 counts 3. A maximum below the minimum
// marks a call without matrices; testing that first keeps the subtraction from going negative and
// turning into a huge unsigned count.
uint32_t worldCount(const DrawCall &call) {
    return call.maxWorldMatrix < call.minWorldMatrix ? 0u : uint32_t(call.maxWorldMatrix - call.minWorldMatrix) + 1;
}

// Bit 30 of an entry's packed word says that at least one matrix of the call may be paired by
// order. It doesn't say which one, so matchGroupPair tests each matrix again.
bool automaticEntry(uint32_t packed) {
    return (packed & (1u << 30)) != 0;
}

// Bit 31 says that at least one group of the call has a non-zero tile mode; without it on both
// sides no tiles are paired.
bool tileEntry(uint32_t packed) {
    return (packed & (1u << 31)) != 0;
}

// The look-at record of a call's first vertex.
bool firstLookAt(const Workload &w, const DrawCall &call, uint32_t &index) {
    // A call may point past the index or vertex data; it then has no look-at record and index is
    // left untouched.
    if (call.faceIndicesStart >= w.faceIndices.size()) {
        return false;
    }
    const uint32_t vertex = w.faceIndices[call.faceIndicesStart];
    if (vertex >= w.lookAtIndices.size()) {
        return false;
    }
    // The record number sits above the two low bits, so a stored 13 means record 3.
    index = uint32_t(w.lookAtIndices[vertex]) >> 2;
    return true;
}

}  // namespace

// Two calls are taken as the same object when combiner, other modes, geometry mode, triangle count
// and group ids all agree. The fields are copied into 28 gapless bytes (8 + 5 * 4), so padding in
// DrawCall can't reach the hash. Changing the layout is harmless as long as both frames are keyed
// by the same code.
uint64_t drawCallKey(const DrawCall &call, uint32_t groupIdHash) {
    uint8_t record[28];
    std::memcpy(record, &call.colorCombiner, 8);
    std::memcpy(record + 8, &call.otherMode.L, 4);
    std::memcpy(record + 12, &call.otherMode.H, 4);
    std::memcpy(record + 16, &call.geometryMode, 4);
    std::memcpy(record + 20, &call.triangleCount, 4);
    std::memcpy(record + 24, &groupIdHash, 4);
    return XXH3_64bits(record, sizeof(record));
}

// Appends one entry per draw call, without clearing keys, so that the members of a group can be
// collected one after another. The packed word leads back to the call: 10 bits of member, 20 bits
// of call number, then the two flags. Member 2, call 5 packs to 2 + 5 * 1024 = 5122 before the
// flags are added.
void FrameMatcher::collectDrawCallKeys(uint32_t memberIndex, const Workload &workload, const Projection &projection,
                                       std::vector<KeyEntry> &keys) {
    // The smaller of the recorded count and the stored calls bounds the loop, so an entry can't
    // refer to a call that isn't there.
    const uint32_t callCount = std::min<uint32_t>(projection.drawCallCount, projection.drawCalls.size());
    for (uint32_t n = 0; n < callCount; n++) {
        const DrawCall &call = projection.drawCalls[n];
        uint32_t h = 0;
        bool automatic = false, tile = false, tileTwo = false;
        const uint32_t count = worldCount(call);
        for (uint32_t k = 0; k < count; k++) {
            const uint32_t j = call.minWorldMatrix + k;
            if (j >= workload.worldGroupIndices.size()) {
                break;
            }
            const TransformGroup &group = workload.transformGroups[workload.worldGroupIndices[j]];
            // The multiplication makes the hash depend on order: ids 1, 2 give 35, while 2, 1 give
            // 67. Calls that use the same groups in another order thus get different keys.
            h = (h * 33) ^ group.id;
            // An id of 0 never qualifies, whatever its order mode; an explicit id does so when its
            // order mode is 1.
            automatic = automatic || group.id == AutomaticId || (group.id != 0 && group.orderMode == 1);
            tile = tile || group.tileMode != 0;
            tileTwo = tileTwo || group.tileMode == 2;
        }
        const uint32_t packed = (memberIndex & 0x3FF) | ((n & 0xFFFFF) << 10) | (uint32_t(automatic) << 30) |
                                (uint32_t(tile) << 31);
        keys.push_back({drawCallKey(call, h), packed, uint32_t(tileTwo)});
    }
}

// Scores each current group against each previous one by their front members, lower meaning more
// alike, then accepts pairs from the lowest score up. There is no upper limit: with scores 0.1 for
// (0,0), 0.15 for (1,0), 0.2 for (0,1) and 5 for (1,1), the first and the last are accepted.
// Groups must not be empty, since front() is read at once.
void FrameMatcher::matchProjectionGroups(const MatchContext &context, const std::vector<ProjectionGroup> &currentGroups,
                                         const std::vector<ProjectionGroup> &previousGroups) {
    const WorkloadQueue &queue = *context.queue;
    groupCandidates.clear();
    for (uint32_t i = 0; i < currentGroups.size(); i++) {
        const ProjectionRef &gi = currentGroups[i].front();
        const Workload &wi = queue.workloads[gi.workloadCursor];
        const uint32_t ti = projectionOf(queue, gi).transformIndex;
        for (uint32_t j = 0; j < previousGroups.size(); j++) {
            const ProjectionRef &gj = previousGroups[j].front();
            const Workload &wj = queue.workloads[gj.workloadCursor];
            const uint32_t tj = projectionOf(queue, gj).transformIndex;
            const float score = matrixDifference(wi.projTransforms[ti], wj.projTransforms[tj]) +
                                matrixDifference(wi.viewTransforms[ti], wj.viewTransforms[tj]);
            groupCandidates.push_back({i, j, score});
        }
    }
    currentGroupsUsed.assign(currentGroups.size(), false);
    previousGroupsUsed.assign(previousGroups.size(), false);
    // A stable sort keeps equal scores in the order generated, by current and then previous index,
    // so ties resolve the same way on each run.
    std::stable_sort(groupCandidates.begin(), groupCandidates.end(),
                     [](const MatchCandidate &a, const MatchCandidate &b) { return a.score < b.score; });
    for (const MatchCandidate &candidate : groupCandidates) {
        // A group enters at most one pair. With three current and two previous groups, one current
        // group stays without a partner.
        if (currentGroupsUsed[candidate.current] || previousGroupsUsed[candidate.previous]) {
            continue;
        }
        matchGroupPair(context, currentGroups[candidate.current], previousGroups[candidate.previous]);
        currentGroupsUsed[candidate.current] = true;
        previousGroupsUsed[candidate.previous] = true;
    }
}

// Works in three steps: settle the camera of each member, collect and sort draw call keys of both
// sides, then walk equal keys to propose index pairs for the assign methods. The results go into
// the matching record of the front member's workload.
void FrameMatcher::matchGroupPair(const MatchContext &context, const ProjectionGroup &u, const ProjectionGroup &v) {
    if (u.empty() || v.empty()) {
        return;
    }
    WorkloadQueue &queue = *context.queue;
    const uint32_t currentCursor = u.front().workloadCursor;
    const uint32_t previousCursor = v.front().workloadCursor;
    WorkloadMatching &w = context.current->workloads[currentCursor];
    if (!w.valid) {
        // Not paired with a workload of the previous frame.
        return;
    }
    const FrameMatching &previous = *context.previous;
    // Stays null when the previous frame was not matched itself; cameras then start without
    // inherited transform state.
    const WorkloadMatching *wp = nullptr;
    if (previous.matched && previousCursor < previous.workloads.size() && previous.workloads[previousCursor].valid) {
        wp = &previous.workloads[previousCursor];
    }
    currentKeys.clear();
    previousKeys.clear();

    // The camera of each member; members after the first matched one share
    // its entry.
    constexpr uint32_t None = 0xFFFFFFFF;
    uint32_t reference = None;
    for (uint32_t i = 0; i < u.size(); i++) {
        const Workload &mw = queue.workloads[u[i].workloadCursor];
        const uint32_t t = projectionOf(queue, u[i]).transformIndex;
        // Done ahead of the camera tests because their early exits would otherwise drop this
        // member's draw calls from the matching.
        collectDrawCallKeys(i, mw, projectionOf(queue, u[i]), currentKeys);
        if (t >= w.viewTransformMatches.size()) {
            continue;
        }
        if (reference != None) {
            w.viewTransformMatches[t] = w.viewTransformMatches[reference];
            continue;
        }
        // Cameras are compared by position in the group: member i here with member i there. A
        // longer current group has no counterpart for its tail.
        if (i >= v.size()) {
            continue;
        }
        const Workload &qw = queue.workloads[v[i].workloadCursor];
        const uint32_t tq = projectionOf(queue, v[i]).transformIndex;
        TransformMatch &s = w.viewTransformMatches[t];
        // An entry settled earlier is kept as it is and serves as the reference for the members
        // that follow.
        if (s.matched) {
            reference = t;
            continue;
        }
        const TransformGroup &g = mw.transformGroups[mw.transformGroupIndices[t]];
        const TransformGroup &gq = qw.transformGroups[qw.transformGroupIndices[tq]];
        // These defaults serve automatic groups. An explicit id brings its own modes and must be
        // equal in both frames; id 0 fails both tests and stays unmatched.
        uint8_t decompose = 0, position = 1, rotation = 1, scale = 1, skew = 1;
        if (g.id != 0 && g.id != AutomaticId) {
            decompose = g.decompose;
            position = g.positionMode;
            rotation = g.rotationMode;
            scale = g.scaleMode;
            skew = g.skewMode;
            s.matched = g.id == gq.id;
        } else {
            s.matched = g.id == AutomaticId;
        }
        if (!s.matched) {
            // Clears state left from an earlier match, so a later one can't continue from it.
            s.transform = InterpolatedTransform{};
            continue;
        }
        // Continues from the state the previous frame ended with; the comparisons below then
        // update this copy and leave the previous record alone.
        if (wp != nullptr && tq < wp->viewTransformMatches.size()) {
            s.transform = wp->viewTransformMatches[tq].transform;
        }
        const float4x4 &vc = mw.viewTransforms[t];
        const float4x4 &vp = qw.viewTransforms[tq];
        s.transform.compareTranslation(vp, vc, position);
        s.transform.compareRotation(vp, vc, rotation, scale, skew);
        s.transform.pushDecomposition(vc, decompose);
        s.previousIndex = tq;
        reference = t;
    }
    // A loop of its own, since the previous group may have more or fewer members than the current
    // one.
    for (uint32_t i = 0; i < v.size(); i++) {
        collectDrawCallKeys(i, queue.workloads[v[i].workloadCursor], projectionOf(queue, v[i]), previousKeys);
    }

    // Draw calls of equal keys, in key order and then in the order collected.
    auto byKey = [](const KeyEntry &a, const KeyEntry &b) { return a.key < b.key; };
    std::stable_sort(currentKeys.begin(), currentKeys.end(), byKey);
    std::stable_sort(previousKeys.begin(), previousKeys.end(), byKey);
    worldPairs.clear();
    tilePairs.clear();
    lookAtPairs.clear();
    Workload &kc = queue.workloads[currentCursor];
    Workload &kp = queue.workloads[previousCursor];
    auto previousBegin = previousKeys.begin();
    for (const KeyEntry &ec : currentKeys) {
        // Both lists are sorted, so the search can resume where the last one ended. It stops at
        // the start of an equal run, not behind it, so a second current call with the same key
        // sees the whole run again: two current and three previous calls give six combinations.
        previousBegin = std::lower_bound(previousBegin, previousKeys.end(), ec, byKey);
        const ProjectionRef &mc = u[ec.packed & 0x3FF];
        const DrawCall &dc = projectionOf(queue, mc).drawCalls[(ec.packed >> 10) & 0xFFFFF];
        const Workload &dcw = queue.workloads[mc.workloadCursor];
        for (auto ep = previousBegin; ep != previousKeys.end() && ep->key == ec.key; ++ep) {
            const ProjectionRef &mp = v[ep->packed & 0x3FF];
            const DrawCall &dp = projectionOf(queue, mp).drawCalls[(ep->packed >> 10) & 0xFFFFF];
            const Workload &dpw = queue.workloads[mp.workloadCursor];

            const uint32_t n = worldCount(dc);
            // Matrices are paired by their place in the call, which makes sense only if both calls
            // use equally many.
            if (n != 0 && n == worldCount(dp) && automaticEntry(ec.packed) && automaticEntry(ep->packed)) {
                for (uint32_t k = 0; k < n; k++) {
                    const uint32_t a = dc.minWorldMatrix + k;
                    const uint32_t b = dp.minWorldMatrix + k;
                    if (a >= kc.worldGroupIndices.size() || b >= kp.worldGroupIndices.size() || a >= kc.worldTransforms.size() ||
                        b >= kp.worldTransforms.size()) {
                        break;
                    }
                    const TransformGroup &ga = kc.transformGroups[kc.worldGroupIndices[a]];
                    const TransformGroup &gb = kp.transformGroups[kp.worldGroupIndices[b]];
                    // The call's flag may come from a neighbouring matrix, so the condition is
                    // repeated here for this one, along with equal ids.
                    if (ga.id == gb.id && (ga.id == AutomaticId || (ga.id != 0 && ga.orderMode == 1))) {
                        worldPairs.emplace_back(a, b);
                    }
                }
            }
            if (dc.tileCount != 0 && dc.tileCount == dp.tileCount && tileEntry(ec.packed) && tileEntry(ep->packed)) {
                for (uint32_t k = 0; k < dc.tileCount; k++) {
                    const uint32_t a = dc.tileIndex + k;
                    const uint32_t b = dp.tileIndex + k;
                    if (a >= kc.rdpTiles.size() || b >= kp.rdpTiles.size()) {
                        break;
                    }
                    // When both calls carry a tile mode of 2, tiles must also agree in copy id. A
                    // tile without a draw tile record counts as id 0, and so matches another one
                    // with id 0.
                    if (ec.anyTileTwo != 0 && ep->anyTileTwo != 0) {
                        const uint64_t keyA = a < kc.drawTiles.size() ? kc.drawTiles[a].tileCopyId : 0;
                        const uint64_t keyB = b < kp.drawTiles.size() ? kp.drawTiles[b].tileCopyId : 0;
                        if (keyA != keyB) {
                            continue;
                        }
                    }
                    tilePairs.emplace_back(a, b);
                }
            }
            uint32_t a = 0, b = 0;
            // The order matters: a and b are compared with the record counts only after
            // firstLookAt has filled them.
            if ((dc.geometryMode & LightingBits) == LightingBits && (dp.geometryMode & LightingBits) == LightingBits &&
                firstLookAt(dcw, dc, a) && firstLookAt(dpw, dp, b) && a < kc.rspLookAt.size() && b < kp.rspLookAt.size()) {
                lookAtPairs.emplace_back(a, b);
            }
        }
    }
    // Several calls can share a matrix, tile or record and then propose the same pair repeatedly.
    // unique removes only neighbours, hence the sort: (4,7), (2,3), (4,7) leaves (4,7) once.
    for (std::vector<IndexPair> *pairs : {&worldPairs, &tilePairs, &lookAtPairs}) {
        std::sort(pairs->begin(), pairs->end());
        pairs->erase(std::unique(pairs->begin(), pairs->end()), pairs->end());
    }

    const Workload &cameraWorkload = queue.workloads[currentCursor];
    const Workload &previousCameraWorkload = queue.workloads[previousCursor];
    // The front members stand for the whole groups here as they did in the scoring, with cameras
    // taken from the source arrays and not from interpolated ones.
    const float4x4 &currentCamera = cameraWorkload.viewProjTransforms[projectionOf(queue, u.front()).transformIndex];
    const float4x4 &previousCamera = previousCameraWorkload.viewProjTransforms[projectionOf(queue, v.front()).transformIndex];
    assignWorldCandidates(kc, kp, w, wp, currentCamera, previousCamera, currentCursor);
    assignTiles(kc, kp, w, wp, context.flags->tilesChanged);
    assignLookAts(kc, kp, w, context.flags->lookAtsChanged);
}

}  // namespace DLR
