// Grouping of a frame's projections into cameras that draw to one target.
#include <algorithm>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"
#include "dlr/display_lists/transform_math.h"

namespace DLR {

namespace {

// Differences up to and including this limit count as equal: the view test rejects only above it
// and the projection test accepts at it.
constexpr float SameMatrixLimit = 1e-6f;

const FramebufferPair &pairOf(const WorkloadQueue &queue, uint32_t cursor, uint32_t pairIndex) {
    return queue.workloads[cursor].framebufferPairs[pairIndex];
}

const Projection &projectionOf(const WorkloadQueue &queue, const ProjectionRef &ref) {
    return pairOf(queue, ref.workloadCursor, ref.pairIndex).projections[ref.projectionIndex];
}

}  // namespace

// Clears the lists without releasing their storage. Dropping valid matters most, because matchFrom
// reads a previous matching only while that flag is set.
void WorkloadMatching::reset() {
    viewTransformMatches.clear();
    worldTransformMatches.clear();
    tileMatches.clear();
    lookAtMatches.clear();
    previousWorldUsed.clear();
    previousTilesUsed.clear();
    previousLookAtsUsed.clear();
    previousCursor = 0;
    valid = false;
}

// A pair is compatible with itself without a look at its fields. Depth addresses are compared only
// when both pairs read or write depth, so a pair without depth fits partners with different depth
// addresses. The relation is therefore not transitive, and the order in which pairs arrive can
// shape the groups.
bool compatiblePairs(const WorkloadQueue &queue, uint32_t cursorA, uint32_t pairA, uint32_t cursorB, uint32_t pairB) {
    if (cursorA == cursorB && pairA == pairB) {
        return true;
    }
    const FramebufferPair &a = pairOf(queue, cursorA, pairA);
    const FramebufferPair &b = pairOf(queue, cursorB, pairB);
    const bool aDepth = a.depthRead != 0 || a.depthWrite != 0;
    const bool bDepth = b.depthRead != 0 || b.depthWrite != 0;
    if (aDepth && bDepth && a.depthAddress != b.depthAddress) {
        return false;
    }
    return a.colorAddress == b.colorAddress && a.colorFormat == b.colorFormat && a.colorSiz == b.colorSiz &&
           a.colorWidth == b.colorWidth;
}

// Compares against the group's first member only, so the group must not be empty. That first
// member stays the reference for later candidates, which keeps small matrix differences from
// adding up along a chain of members.
bool sameProjectionGroup(const WorkloadQueue &queue, const ProjectionGroup &group, const ProjectionRef &ref) {
    const ProjectionRef &g = group.front();
    if (!compatiblePairs(queue, g.workloadCursor, g.pairIndex, ref.workloadCursor, ref.pairIndex)) {
        return false;
    }
    const Workload &gw = queue.workloads[g.workloadCursor];
    const Workload &rw = queue.workloads[ref.workloadCursor];
    // One index picks both the view and the projection matrix, each time in the workload that the
    // reference itself names.
    const uint32_t gt = projectionOf(queue, g).transformIndex;
    const uint32_t rt = projectionOf(queue, ref).transformIndex;
    if (matrixDifference(gw.viewTransforms[gt], rw.viewTransforms[rt]) > SameMatrixLimit) {
        return false;
    }
    return matrixDifference(gw.projTransforms[gt], rw.projTransforms[rt]) <= SameMatrixLimit;
}

void addToGroup(const WorkloadQueue &queue, const ProjectionRef &ref, std::vector<ProjectionGroup> &groups) {
    for (ProjectionGroup &group : groups) {
        if (sameProjectionGroup(queue, group, ref)) {
            group.push_back(ref);
            return;
        }
    }
    groups.push_back(ProjectionGroup{ref});
}

void FrameMatcher::groupProjections(FrameMatching &frame, WorkloadQueue &queue, const uint32_t *cursors, uint32_t count) {
    // Grouping starts the frame over: until matchFrom sets this again, a later frame takes no
    // transform history from it.
    frame.matched = false;
    // Emptied groups keep their storage for the next frame's groups.
    for (std::vector<ProjectionGroup> *groups : {&frame.perspectiveGroups, &frame.orthographicGroups}) {
        for (ProjectionGroup &group : *groups) {
            group.clear();
            spareGroups.push_back(std::move(group));
        }
        groups->clear();
    }
    // The order of the cursors matters, since matchFrom pairs the workloads of two frames by their
    // position in this list.
    frame.workloadCursors.assign(cursors, cursors + count);

    for (uint32_t c = 0; c < count; c++) {
        const uint32_t cursor = cursors[c];
        const Workload &workload = queue.workloads[cursor];
        // The counter and the vector can differ in size, so the smaller one bounds the loop. The
        // projections below are bounded the same way.
        const uint32_t pairCount = std::min<uint32_t>(workload.framebufferPairCount, workload.framebufferPairs.size());
        for (uint32_t p = 0; p < pairCount; p++) {
            const FramebufferPair &pair = workload.framebufferPairs[p];
            const uint32_t projectionCount = std::min<uint32_t>(pair.projectionCount, pair.projections.size());
            for (uint32_t j = 0; j < projectionCount; j++) {
                const uint32_t type = pair.projections[j].type;
                std::vector<ProjectionGroup> *groups = type == Projection::Perspective    ? &frame.perspectiveGroups
                                                       : type == Projection::Orthographic ? &frame.orthographicGroups
                                                                                          : nullptr;
                // Projections of other types join no group and get no scene lights here.
                if (groups == nullptr) {
                    continue;
                }
                const ProjectionRef ref{cursor, p, j};
                // The first group that fits wins, even if a later one would fit too.
                auto found = std::find_if(groups->begin(), groups->end(),
                                          [&](const ProjectionGroup &group) { return sameProjectionGroup(queue, group, ref); });
                if (found != groups->end()) {
                    found->push_back(ref);
                    continue;
                }
                if (spareGroups.empty()) {
                    groups->emplace_back();
                } else {
                    groups->push_back(std::move(spareGroups.back()));
                    spareGroups.pop_back();
                }
                // A reused group was emptied before it was stored, so this reference becomes its
                // front and decides who may join.
                groups->back().push_back(ref);
            }
        }
    }

    // The frame's lights go after the projection's own, also when the same
    // workload is grouped again.
    for (const ProjectionGroup &group : frame.perspectiveGroups) {
        for (const ProjectionRef &ref : group) {
            Workload &workload = queue.workloads[ref.workloadCursor];
            Projection &projection = workload.framebufferPairs[ref.pairIndex].projections[ref.projectionIndex];
            // The count is saved once, before scene lights are added. With 2 own lights and 3
            // scene lights, a second grouping goes back from 5 to 2 and then pushes 3 again,
            // instead of growing to 8.
            if (projection.ownLightCount == Projection::NoLightCount) {
                projection.ownLightCount = projection.lights.count;
            }
            projection.lights.count = projection.ownLightCount;
            for (const LightRecord &light : workload.sceneLights) {
                projection.lights.push(light);
            }
        }
    }

    // There is one entry per ring slot, not per workload of the frame, because the entries are
    // looked up by workload cursor.
    frame.workloads.resize(WorkloadQueue::RingSize);
    for (WorkloadMatching &matching : frame.workloads) {
        matching.reset();
    }
}

}  // namespace DLR
