// Candidate world transforms scored and assigned from the best score down;
// tiles matched with a scroll velocity that survives texture wrap-around;
// look-at records matched with the change of both directions.
#include <algorithm>
#include <cmath>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"

namespace DLR {

namespace {

// The largest finite float. A strict less-than against it is false for infinity and for NaN alike,
// so one comparison sifts out both.
constexpr float LargestFloat = 3.4028235e38f;

// The triple product of the first three rows, which leaves the translation row out; a negative
// sign means the transform mirrors.
float determinant3(const float4x4 &m) {
    return dot3(xyz(m[0]), cross3(xyz(m[1]), xyz(m[2])));
}

float4 transformRow(const float4 &row, const float4x4 &m) {
    float4 r;
    for (int c = 0; c < 4; c++) {
        r[c] = row.x * m[0][c] + row.y * m[1][c] + row.z * m[2][c] + row.w * m[3][c];
    }
    // Divided by w to get the projected point. A w within 1e-6 of zero would blow the result up,
    // so the row then stays undivided.
    if (std::fabs(r.w) >= 1e-6f) {
        r = r * (1.0f / r.w);
    }
    return r;
}

// The remainder by the period, made non-negative; x itself without a period.
float wrapped(float x, int32_t period) {
    if (period == 0) {
        return x;
    }
    const float p = static_cast<float>(period);
    // fmod keeps the sign of x: with a period of 32, -3 stays -3 and becomes 29 below.
    float r = std::fmod(x, p);
    if (r < 0.0f) {
        r += p;
    }
    return r;
}

// The tile's corners are left out on purpose, as they are what changes when a texture scrolls.
bool sameTileSetup(const RDPTile &a, const RDPTile &b) {
    return a.fmt == b.fmt && a.siz == b.siz && a.stride == b.stride && a.masks == b.masks && a.maskt == b.maskt &&
           a.shifts == b.shifts && a.shiftt == b.shiftt && a.cms == b.cms && a.cmt == b.cmt;
}

}  // namespace

// Three separate terms, smaller being better; the caller adds them up. Without a state the
// previous transform is taken to have stood still.
ModelPairScore scoreModelPair(const float4x4 &mc, const float4x4 &cc, const float4x4 &mp, const float4x4 &cp,
                              const InterpolatedTransform *state) {
    ModelPairScore result;
    // A transform that became mirrored never matches.
    if (determinant3(mp) * determinant3(mc) < 0.0f) {
        return result;
    }
    const float3 velocity = state != nullptr ? xyz(state->lastTranslationDelta) : float3();
    // Measured from where the last movement would have carried it: from x 10 with a last delta of
    // 2, a transform now at 13 is 1 away, not 3.
    result.distance = length3(xyz(mc[3]) - (xyz(mp[3]) + velocity));
    float rotation = 0.0f;
    for (int r = 0; r < 3; r++) {
        const float3 a = xyz(mc[r]);
        const float3 b = xyz(mp[r]);
        // One minus the cosine between the matching axes, so scale doesn't count: 0 for the same
        // direction, 2 for the opposite, at most about 6 for the three rows.
        rotation += 1.0f - dot3(a / length3(a), b / length3(b));
    }
    result.rotation = rotation;
    // Each translation goes through its own frame's camera, so this term also holds the camera's
    // movement.
    result.screen = length3(xyz(transformRow(mc[3], cc)) - xyz(transformRow(mp[3], cp)));
    result.valid = true;
    return result;
}

void FrameMatcher::assignWorldCandidates(Workload &kc, Workload &kp, WorkloadMatching &w, const WorkloadMatching *wp,
                                         const float4x4 &currentCamera, const float4x4 &previousCamera, uint32_t cursor) {
    worldCandidates.clear();
    for (const IndexPair &pair : worldPairs) {
        const InterpolatedTransform *state = nullptr;
        if (wp != nullptr && pair.second < wp->worldTransformMatches.size()) {
            state = &wp->worldTransformMatches[pair.second].transform;
        }
        const ModelPairScore s =
            scoreModelPair(kc.worldTransforms[pair.first], currentCamera, kp.worldTransforms[pair.second], previousCamera, state);
        if (!s.valid) {
            continue;
        }
        // An infinite or undefined term is left out.
        float score = 0.0f;
        for (float term : {s.distance, s.rotation, s.screen}) {
            if (term < LargestFloat) {
                score += term;
            }
        }
        worldCandidates.push_back({pair.first, pair.second, score});
    }
    // Stable, so that equal scores keep the order of worldPairs and the same input gives the same
    // matches.
    std::stable_sort(worldCandidates.begin(), worldCandidates.end(),
                     [](const MatchCandidate &a, const MatchCandidate &b) { return a.score < b.score; });
    DeltaFlags flags;
    for (const MatchCandidate &candidate : worldCandidates) {
        if (!w.worldTransformMatches[candidate.current].matched && !w.previousWorldUsed[candidate.previous]) {
            matchModelTransform(kc, kp, w, wp, candidate.current, candidate.previous, flags);
        }
    }
    if (!worldCandidates.empty()) {
        noteChangedDeltas(cursor, flags);
    }
}

// Pairs are taken in the order of tilePairs, without a score: the first that fits claims both
// tiles. changed is only ever raised here, so the caller sets its starting value.
void FrameMatcher::assignTiles(const Workload &kc, const Workload &kp, WorkloadMatching &w, const WorkloadMatching *wp,
                               bool &changed) {
    for (const IndexPair &pair : tilePairs) {
        const uint32_t a = pair.first, b = pair.second;
        TileMatch &s = w.tileMatches[a];
        if (s.matched || w.previousTilesUsed[b]) {
            continue;
        }
        const RDPTile &tc = kc.rdpTiles[a];
        const RDPTile &tp = kp.rdpTiles[b];
        if (!sameTileSetup(tc, tp)) {
            continue;
        }
        if (wp != nullptr && b < wp->tileMatches.size()) {
            // Brings over the velocity learnt up to the previous frame, which the prediction below
            // needs.
            s = wp->tileMatches[b];
        }
        const float current[4] = {tc.uls, tc.ult, tc.lrs, tc.lrt};
        const float previous[4] = {tp.uls, tp.ult, tp.lrs, tp.lrt};
        bool moved = false;
        for (int k = 0; k < 4; k++) {
            const bool alongS = k % 2 == 0;
            const int32_t mask = alongS ? tc.masks : tc.maskt;
            const int32_t clamp = alongS ? tc.cms : tc.cmt;
            const int32_t period = 4 * mask;
            const float d = current[k] - previous[k];
            // With a mask of 8 the period is 32: from 30 at velocity 4, 34 wraps to 2, so a
            // current 2 is as predicted and the velocity stays 4 although d is -28.
            const bool predicted = clamp == 0 && wrapped(std::round(current[k]), period) ==
                                                     wrapped(std::round(previous[k] + s.velocity[k]), period);
            s.base[k] = current[k] - s.velocity[k];
            // A jump of half a period or more may be a wrap, so its difference is not taken as a
            // velocity.
            if (!predicted && std::fabs(d) < 2.0f * static_cast<float>(mask)) {
                s.velocity[k] = d;
            }
            moved = moved || d != 0.0f;
        }
        s.matched = true;
        w.previousTilesUsed[b] = true;
        changed = changed || moved;
    }
}

void FrameMatcher::assignLookAts(const Workload &kc, const Workload &kp, WorkloadMatching &w, bool &changed) {
    for (const IndexPair &pair : lookAtPairs) {
        LookAtMatch &s = w.lookAtMatches[pair.first];
        if (s.matched || w.previousLookAtsUsed[pair.second]) {
            continue;
        }
        const RSPLookAt &c = kc.rspLookAt[pair.first];
        const RSPLookAt &p = kp.rspLookAt[pair.second];
        // The fourth component is 0 because these are changes of directions, which have no
        // translation.
        s.deltaX = {c.x[0] - p.x[0], c.x[1] - p.x[1], c.x[2] - p.x[2], 0.0f};
        s.deltaY = {c.y[0] - p.y[0], c.y[1] - p.y[1], c.y[2] - p.y[2], 0.0f};
        s.matched = true;
        w.previousLookAtsUsed[pair.second] = true;
        changed = true;
    }
}

}  // namespace DLR
