/*
 * Blends matched entries of a workload with their counterparts in the paired previous workload and
 * submits the results for upload. Each stage works in two steps: interpolate() reads the source
 * arrays and match records and writes separate interpolated arrays, then upload() submits those,
 * so it must follow interpolate() for the same input. The source arrays are not changed, so the
 * same frame can be blended again at another weight. Entries without a match show their current
 * values. The uploader comes from setup(), which has to run before the first upload.
 */
#include "dlr/app/interpolation_stages.h"

#include <algorithm>
#include <cmath>

#include "dlr/app/workload_queue.h"
#include "dlr/display_lists/transform_math.h"

namespace DLR {

namespace {

// Turns an index out of range into null, so callers can fold a missing record and a bounds test
// into one check. The pointer is valid until the vector is resized.
template <typename T>
const T *at(const std::vector<T> &items, size_t index) {
    return index < items.size() ? &items[index] : nullptr;
}

// The range is counted in elements, with stride giving their size, and is cut to what the vector
// holds: a count of 10 over 8 items uploads 8. The entry keeps a raw pointer to the vector's data,
// so the vector must not be resized or cleared while the upload is still to be read.
template <typename T>
BufferUpload wholeArray(const std::vector<T> &items, uint64_t count, BufferUploadTarget &target) {
    BufferUpload upload;
    upload.data = items.data();
    upload.begin = 0;
    upload.end = std::min<uint64_t>(count, items.size());
    upload.stride = sizeof(T);
    upload.bufferFlags = rhi::RenderBufferFlag::STORAGE;
    upload.target = &target;
    return upload;
}

// With matrices composed as view * proj, the first column yields clip-space x, so this stretches
// or narrows the picture horizontally and leaves y, depth and w alone.
void scaleColumn0(float4x4 &m, float a) {
    for (int r = 0; r < 4; r++) {
        m[r].x *= a;
    }
}

// The aspect correction of a projection entry: 1, or one over the scale for
// projections that fill the pair's width and are wider than high.
float aspectFactor(const Workload &w, const FramebufferPair &pair, const Projection &projection, float aspectRatioScale) {
    const uint32_t r = projection.transformIndex;
    uint8_t mode = 0;
    // A missing index or group leaves mode at 0, which means the rectangle below decides.
    if (const uint32_t *group = at(w.transformGroupIndices, r)) {
        if (const TransformGroup *g = at(w.transformGroups, *group)) {
            mode = g->aspectMode;
        }
    }
    // Mode 2 forces the correction and other non-zero modes forbid it, both without looking at the
    // rectangle. A scale of 4/3 gives a factor of 0.75.
    if (mode == 2) {
        return 1.0f / aspectRatioScale;
    }
    if (mode != 0) {
        return 1.0f;
    }
    FixedRect rect = projection.scissorRect;
    if (projection.usesIndexedTriangles()) {
        const RSPViewport *v = at(w.rspViewports, r);
        // Four clip ratios belong to each viewport, so entry 2 needs 12 values. If the viewport or
        // the ratios are missing, the scissor alone is used.
        if (v != nullptr && 4 * size_t(r) + 3 < w.viewportClipRatios.size()) {
            const int16_t *c = &w.viewportClipRatios[4 * size_t(r)];
            auto edge = [](float translate, int16_t ratio, float scale) {
                // Converts an edge to quarter pixels, the unit of the scissor rectangle. With
                // translate and scale both 160, a ratio of 1 gives 0 and a ratio of -1 gives 320 *
                // 4 = 1280.
                return int32_t(std::lroundf((translate - float(ratio) * scale) * 4.0f));
            };
            const int32_t x0 = edge(v->translate[0], c[0], v->scale[0]);
            const int32_t y0 = edge(v->translate[1], c[1], v->scale[1]);
            const int32_t x1 = edge(v->translate[0], c[2], v->scale[0]);
            const int32_t y1 = edge(v->translate[1], c[3], v->scale[1]);
            // The signs of ratio and scale decide which corner comes out smaller, so the corners
            // are ordered before they form a rectangle.
            rect = rect.intersection(FixedRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)));
        }
    }
    // Nothing visible remains, so there is no shape to judge and the projection stays uncorrected.
    if (rect.isEmpty()) {
        return 1.0f;
    }
    const uint16_t *value = at(w.viewportValues, r);
    // The rectangle has to reach both side edges of the pair: 320 by 240 across a pair 320 wide is
    // corrected, while a narrower inset keeps its proportions. Equal height and width don't
    // qualify, as the comparison is strict.
    const bool spansPair = rect.ulx <= pair.scissorRect.ulx && rect.lrx >= pair.scissorRect.lrx;
    if (value != nullptr && *value == 2048 && spansPair && rect.height(true, true) < rect.width(true, true)) {
        return 1.0f / aspectRatioScale;
    }
    return 1.0f;
}

// Null covers both a cursor without a record and a record that isn't valid, so callers need one
// test.
const WorkloadMatching *pairedMatch(const FrameMatching &frame, uint32_t cursor) {
    const WorkloadMatching *s = at(frame.workloads, cursor);
    return s != nullptr && s->valid ? s : nullptr;
}

// One upload per paired workload of the array its stage wrote; submitted
// only when there is one.
template <typename T>
void uploadPaired(const InterpolationInput &input, std::vector<BufferUpload> &uploads, BufferUploader &uploader,
                  std::vector<T> Workload::*written, const std::vector<T> Workload::*source, Destination destination) {
    uploads.clear();
    for (uint32_t cursor : input.currentMatch->workloadCursors) {
        // Must agree with the test in the interpolate methods of the stages that use this: they
        // skip unpaired workloads, whose interpolated arrays may still hold values of an earlier
        // frame.
        if (pairedMatch(*input.currentMatch, cursor) != nullptr) {
            Workload &w = input.workloadQueue->workloads[cursor];
            uploads.push_back(wholeArray(w.*written, (w.*source).size(), w.gpuBuffer(destination)));
        }
    }
    if (!uploads.empty()) {
        uploader.submit(input.worker, uploads);
    }
}

}  // namespace

// Normals need this matrix to stay perpendicular to their surface under uneven scaling: a scale of
// 2 along x becomes 0.5. The matrix must be invertible for the result to have meaning.
float4x4 inverseTranspose(const float4x4 &m) {
    const float4x4 inverse = inverse4x4(m);
    float4x4 result;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            result[r][c] = inverse[c][r];
        }
    }
    return result;
}

// May be called again for another device. The old uploader is held until the new one exists and is
// released last.
void InterpolationStage::setup(rhi::RenderDevice *device) {
    std::unique_ptr<BufferUploader> previous = std::move(uploader);
    uploader = std::make_unique<BufferUploader>(device);
    previous.reset();
}

// Passes on the list the stage's upload() has just filled; it is not cleared here, so each
// upload() starts by clearing it.
void InterpolationStage::submit(const InterpolationInput &input) {
    uploader->submit(input.worker, uploads);
}

// Gives each camera entry two blended versions, one at the current and one at the previous frame
// weight, with aspect correction and the free camera applied on the way. Starts from copies of the
// sources, then overwrites the entries that the projection groups refer to.
void TransformInterpolationStage::interpolate(const InterpolationInput &input) {
    WorkloadQueue &queue = *input.workloadQueue;
    FrameMatching &current = *input.currentMatch;
    for (uint32_t cursor : current.workloadCursors) {
        Workload &w = queue.workloads[cursor];
        // The copies give entries that no group reaches their unblended values. They also size the
        // arrays, so an index checked against the source arrays below is valid in these too.
        w.interpolatedViewTransforms = w.viewTransforms;
        w.prevViewTransforms = w.viewTransforms;
        w.interpolatedProjTransforms = w.projTransforms;
        w.prevProjTransforms = w.projTransforms;
        w.interpolatedViewProjTransforms = w.viewProjTransforms;
        w.prevViewProjTransforms = w.viewProjTransforms;
    }
    auto blendList = [&](const std::vector<ProjectionGroup> &lists, bool perspective) {
        for (uint32_t j = 0; j < lists.size(); j++) {
            for (const ProjectionRef &ref : lists[j]) {
                Workload &w = queue.workloads[ref.workloadCursor];
                if (ref.pairIndex >= w.framebufferPairs.size()) {
                    continue;
                }
                const FramebufferPair &pair = w.framebufferPairs[ref.pairIndex];
                if (ref.projectionIndex >= pair.projections.size()) {
                    continue;
                }
                const Projection &projection = pair.projections[ref.projectionIndex];
                const uint32_t r = projection.transformIndex;
                // An entry skipped here keeps the copied values from above, without aspect
                // correction.
                if (projection.scissorRect.isNull() || r >= w.viewTransforms.size() || r >= w.projTransforms.size() ||
                    r >= w.viewProjTransforms.size()) {
                    continue;
                }
                const float a = aspectFactor(w, pair, projection, input.aspectRatioScale);
                float4x4 &view = w.interpolatedViewTransforms[r];
                float4x4 &proj = w.interpolatedProjTransforms[r];
                // Several projections can share one entry. Starting from the source again keeps
                // the correction from piling up: 0.75 applied twice would give 0.5625.
                view = w.viewTransforms[r];
                proj = w.projTransforms[r];
                w.interpolatedViewProjTransforms[r] = w.viewProjTransforms[r];
                const bool freeCamera = w.freeCameraEnabled;
                // The replacement applies to one perspective group, picked by its index in the
                // list. The flag itself also turns off blending for the whole workload, through
                // the test further down.
                if (freeCamera && perspective && projection.type == Projection::Perspective && w.freeCameraListIndex == j) {
                    view = w.freeCameraView;
                    proj = w.freeCameraProj;
                }
                // Comes after the replacement so that the free camera's projection is corrected as
                // well.
                scaleColumn0(proj, a);
                const WorkloadMatching *s = at(current.workloads, ref.workloadCursor);
                const TransformMatch *t = s != nullptr && s->valid ? at(s->viewTransformMatches, r) : nullptr;
                // A reference has to bind to something, so without a record it names workload 0; t
                // is null in that case and the workload is not read.
                const Workload &previous = queue.workloads[s != nullptr ? s->previousCursor % WorkloadQueue::RingSize : 0];
                if (t != nullptr && !freeCamera && t->matched && t->previousIndex < previous.viewTransforms.size() &&
                    t->previousIndex < previous.projTransforms.size()) {
                    const float4x4 &pv = previous.viewTransforms[t->previousIndex];
                    // A copy, because the previous workload must keep its own matrix. It gets the
                    // same factor as the current projection, so the blend doesn't drift between
                    // two aspect ratios.
                    float4x4 pp = previous.projTransforms[t->previousIndex];
                    scaleColumn0(pp, a);
                    // view and proj refer to the output entries and are overwritten by the first
                    // blend. Without these copies the second blend would start from an already
                    // blended matrix: going from 0 to 10 at weight 0.5, it would see 5 as its end
                    // instead of 10.
                    const float4x4 cv = view;
                    const float4x4 cp = proj;
                    view = t->transform.interpolate(input.curFrameWeight, pv, cv, true);
                    w.prevViewTransforms[r] = t->transform.interpolate(input.prevFrameWeight, pv, cv, true);
                    // If neither translation nor rotation is interpolated, the projection isn't
                    // blended either; proj already holds the current one and the previous version
                    // gets the same.
                    if (t->transform.interpolateTranslation || t->transform.interpolateRotation) {
                        proj = lerpMatrix(pp, cp, input.curFrameWeight);
                        w.prevProjTransforms[r] = lerpMatrix(pp, cp, input.prevFrameWeight);
                    } else {
                        w.prevProjTransforms[r] = cp;
                    }
                } else {
                    // Both versions are equal here, so an unmatched or free camera shows no
                    // movement between them.
                    w.prevViewTransforms[r] = view;
                    w.prevProjTransforms[r] = proj;
                }
                // Multiplied anew from the blended parts rather than blended itself, so the
                // product agrees with the view and projection stored beside it.
                w.interpolatedViewProjTransforms[r] = view * proj;
                w.prevViewProjTransforms[r] = w.prevViewTransforms[r] * w.prevProjTransforms[r];
            }
        }
    };
    blendList(current.perspectiveGroups, true);
    blendList(current.orthographicGroups, false);
}

// Covers unpaired workloads too: their arrays were filled as well and may carry an aspect
// correction or the free camera. The previous-frame matrices are not uploaded by this stage.
void TransformInterpolationStage::upload(const InterpolationInput &input) {
    uploads.clear();
    for (uint32_t cursor : input.currentMatch->workloadCursors) {
        Workload &w = input.workloadQueue->workloads[cursor];
        uploads.push_back(wholeArray(w.interpolatedViewProjTransforms, w.viewProjTransforms.size(),
                                     w.gpuBuffer(Destination::ViewProjTransforms)));
    }
    submit(input);
}

// Rebuilds the three output arrays from empty by appending, so each matrix must append exactly one
// element to every array to keep the index it has in worldTransforms.
void WorldInterpolationStage::interpolate(const InterpolationInput &input) {
    WorkloadQueue &queue = *input.workloadQueue;
    FrameMatching &current = *input.currentMatch;
    for (uint32_t cursor : current.workloadCursors) {
        Workload &w = queue.workloads[cursor];
        w.interpolatedWorldTransforms.clear();
        w.invTWorldTransforms.clear();
        w.prevWorldTransforms.clear();
        const WorkloadMatching *s = at(current.workloads, cursor);
        // An unpaired workload gets just its inverse transposes. The other two arrays stay empty,
        // and upload() sends worldTransforms in their place.
        if (s == nullptr || !s->valid) {
            for (const float4x4 &cur : w.worldTransforms) {
                w.invTWorldTransforms.push_back(inverseTranspose(cur));
            }
            continue;
        }
        const Workload &previous = queue.workloads[s->previousCursor % WorkloadQueue::RingSize];
        for (uint32_t m = 0; m < w.worldTransforms.size(); m++) {
            const float4x4 &cur = w.worldTransforms[m];
            const TransformMatch *t = at(s->worldTransformMatches, m);
            // The match may name an entry the previous workload doesn't hold; such a matrix is
            // treated as unmatched.
            if (t != nullptr && t->matched && t->previousIndex < previous.worldTransforms.size()) {
                const float4x4 &prev = previous.worldTransforms[t->previousIndex];
                const float4x4 iw = t->transform.interpolate(input.curFrameWeight, prev, cur, true);
                w.interpolatedWorldTransforms.push_back(iw);
                // Derived from the blended matrix and not from the current one, so that lighting
                // follows the pose that is drawn.
                w.invTWorldTransforms.push_back(inverseTranspose(iw));
                w.prevWorldTransforms.push_back(t->transform.interpolate(input.prevFrameWeight, prev, cur, true));
            } else {
                // Still appended without a match: leaving it out would shift all later matrices by
                // one.
                w.interpolatedWorldTransforms.push_back(cur);
                w.invTWorldTransforms.push_back(inverseTranspose(cur));
                w.prevWorldTransforms.push_back(cur);
            }
        }
    }
}

void WorldInterpolationStage::upload(const InterpolationInput &input) {
    uploads.clear();
    FrameMatching &current = *input.currentMatch;
    for (uint32_t cursor : current.workloadCursors) {
        Workload &w = input.workloadQueue->workloads[cursor];
        const uint64_t count = w.worldTransforms.size();
        const WorkloadMatching *s = at(current.workloads, cursor);
        const bool valid = s != nullptr && s->valid;
        // Has to use the same condition as interpolate(), since the blended arrays are empty for
        // unpaired workloads. Those send worldTransforms to both the current and the previous
        // buffer, which amounts to no motion.
        uploads.push_back(wholeArray(valid ? w.interpolatedWorldTransforms : w.worldTransforms, count,
                                     w.gpuBuffer(Destination::WorldTransforms)));
        uploads.push_back(wholeArray(valid ? w.prevWorldTransforms : w.worldTransforms, count,
                                     w.gpuBuffer(Destination::PrevWorldTransforms)));
        uploads.push_back(wholeArray(w.invTWorldTransforms, count, w.gpuBuffer(Destination::InvTWorldTransforms)));
    }
    submit(input);
}

// Moves the four edges of each matched tile from the start stored in its match towards the current
// values. The previous workload isn't needed, as the match already holds the start.
void InterpolationStageC::interpolate(const InterpolationInput &input) {
    FrameMatching &current = *input.currentMatch;
    const float t = input.curFrameWeight;
    for (uint32_t cursor : current.workloadCursors) {
        const WorkloadMatching *s = pairedMatch(current, cursor);
        if (s == nullptr) {
            continue;
        }
        Workload &w = input.workloadQueue->workloads[cursor];
        // Copying first carries over the fields that aren't blended and the tiles without a match.
        w.interpolatedRdpTiles = w.rdpTiles;
        for (uint32_t i = 0; i < w.rdpTiles.size(); i++) {
            const TileMatch *match = at(s->tileMatches, i);
            if (match == nullptr || !match->matched) {
                continue;
            }
            const RDPTile &tile = w.rdpTiles[i];
            RDPTile &blended = w.interpolatedRdpTiles[i];
            const float4 &start = match->base;
            // A start of 8 and a current edge of 16 give 10 at weight 0.25; weight 1 gives 16. The
            // current value is read from the source array, not from the copy being written.
            blended.uls = start.x + (tile.uls - start.x) * t;
            blended.ult = start.y + (tile.ult - start.y) * t;
            blended.lrs = start.z + (tile.lrs - start.z) * t;
            blended.lrt = start.w + (tile.lrt - start.w) * t;
        }
    }
}

void InterpolationStageC::upload(const InterpolationInput &input) {
    uploadPaired(input, uploads, *uploader, &Workload::interpolatedRdpTiles, &Workload::rdpTiles, Destination::RdpTiles);
}

// Works backwards from the current record: the match stores the change between frames, and the
// part not yet reached at this weight is taken off.
void InterpolationStageD::interpolate(const InterpolationInput &input) {
    FrameMatching &current = *input.currentMatch;
    const float remaining = 1.0f - input.curFrameWeight;
    for (uint32_t cursor : current.workloadCursors) {
        const WorkloadMatching *s = pairedMatch(current, cursor);
        if (s == nullptr) {
            continue;
        }
        Workload &w = input.workloadQueue->workloads[cursor];
        // Records without a match stay at these current values.
        w.interpolatedRspLookAt = w.rspLookAt;
        for (uint32_t i = 0; i < w.rspLookAt.size(); i++) {
            const LookAtMatch *match = at(s->lookAtMatches, i);
            if (match == nullptr || !match->matched) {
                continue;
            }
            const float dx[3] = {match->deltaX.x, match->deltaX.y, match->deltaX.z};
            const float dy[3] = {match->deltaY.x, match->deltaY.y, match->deltaY.z};
            for (int k = 0; k < 3; k++) {
                // With a current value of 1, a delta of 0.4 and weight 0.75, a quarter of the
                // change remains, giving 1 - 0.25 * 0.4 = 0.9. At weight 1 nothing is subtracted.
                w.interpolatedRspLookAt[i].x[k] = w.rspLookAt[i].x[k] - remaining * dx[k];
                w.interpolatedRspLookAt[i].y[k] = w.rspLookAt[i].y[k] - remaining * dy[k];
            }
        }
    }
}

// The count comes from the source array, which has the same length as the copy that interpolate()
// made of it.
void InterpolationStageD::upload(const InterpolationInput &input) {
    uploadPaired(input, uploads, *uploader, &Workload::interpolatedRspLookAt, &Workload::rspLookAt, Destination::RspLookAt);
}

}  // namespace DLR
