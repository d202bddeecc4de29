#pragma once
// Frame matching: which transform, texture tile and look-at record of the
// newest workload continues which one of the frame before. The workload
// thread groups the frame's projections into cameras, matches transforms by
// explicit group id, pairs the camera groups of the two frames and their draw
// calls, scores the candidate transforms, tiles and look-at records, and
// uploads the vertex and texture-coordinate deltas it wrote.
#include <array>
#include <cstdint>
#include <vector>

#include "dlr/common/vector_types.h"
#include "dlr/display_lists/interpolated_transform.h"
#include "dlr/frame/frame_records.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/gpu_core/render_worker.h"

namespace DLR {

struct WorkloadQueue;

struct FrameMatchingFlags {
    bool uploaded = false;
    bool tilesChanged = false;
    bool lookAtsChanged = false;
};

struct ProjectionRef {
    uint32_t workloadCursor = 0;
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;

    friend bool operator==(const ProjectionRef &, const ProjectionRef &) = default;
};

// Projections with one camera and one target; the first member stands for
// the group in every comparison. Never empty.
using ProjectionGroup = std::vector<ProjectionRef>;

struct TileMatch {
    float4 velocity;  // per-frame change of uls, ult, lrs, lrt
    float4 base;      // the coordinates minus the velocity in force before this frame
    bool matched = false;
};

struct LookAtMatch {
    float4 deltaX;  // change of the x direction, w = 0
    float4 deltaY;
    bool matched = false;
};

// The match lists of one workload slot.
struct WorkloadMatching {
    std::vector<TransformMatch> viewTransformMatches;   // per projection transform
    std::vector<TransformMatch> worldTransformMatches;  // per world transform
    std::vector<TileMatch> tileMatches;                 // per RDP tile
    std::vector<LookAtMatch> lookAtMatches;             // per look-at record
    // Per element of the previous workload: already matched.
    std::vector<bool> previousWorldUsed;
    std::vector<bool> previousTilesUsed;
    std::vector<bool> previousLookAtsUsed;
    uint32_t previousCursor = 0;
    bool valid = false;  // the lists were prepared for this frame

    // Empty and invalid; storage is kept.
    void reset();
};

struct FrameMatching {
    std::vector<WorkloadMatching> workloads;  // four after grouping, by workload cursor
    std::vector<ProjectionGroup> perspectiveGroups;
    std::vector<ProjectionGroup> orthographicGroups;
    std::vector<uint32_t> workloadCursors;  // the frame's workloads, in order given
    bool matched = false;  // only then are `workloads` the next frame's previous state
};

struct MatchCandidate {
    uint32_t current = 0;
    uint32_t previous = 0;
    float score = 0.0f;
};

struct ModelPairScore {
    float distance = 3.4028235e38f;
    float rotation = 3.4028235e38f;
    float screen = 3.4028235e38f;
    bool valid = false;
};

// Where the deltas of one workload slot go on the GPU; null skips the upload.
struct DeltaUploadTargets {
    BufferUploadTarget *velocities = nullptr;
    BufferUploadTarget *texcoordVelocities = nullptr;
};

// Positions and texture coordinates changed under matched transforms.
struct DeltaFlags {
    bool positions = false;
    bool texcoords = false;
};

// Whether two framebuffer pairs, each (cursor, pair index), draw to the same
// colour (and, when both use depth, depth) image.
bool compatiblePairs(const WorkloadQueue &queue, uint32_t cursorA, uint32_t pairA, uint32_t cursorB, uint32_t pairB);
bool sameProjectionGroup(const WorkloadQueue &queue, const ProjectionGroup &group, const ProjectionRef &ref);
// Puts ref into the first group that accepts it, else into a new group.
void addToGroup(const WorkloadQueue &queue, const ProjectionRef &ref, std::vector<ProjectionGroup> &groups);
// The world transforms of the workload by explicit id, and those with id 0.
void buildTransformIdMap(Workload &workload);
// The screen, space and orientation distance of two world transforms, each
// seen through its view-projection; state is the previous match's.
ModelPairScore scoreModelPair(const float4x4 &currentWorld, const float4x4 &currentCamera, const float4x4 &previousWorld,
                              const float4x4 &previousCamera, const InterpolatedTransform *state);
// The content key of a draw call under the hash of its matrix-group ids.
uint64_t drawCallKey(const DrawCall &call, uint32_t groupIdHash);

// The passes with the workload thread's scratch, which is reused from frame to
// frame (cleared, never shrunk).
class FrameMatcher {
public:
    // Rebuilds frame for the given workload cursors.
    void groupProjections(FrameMatching &frame, WorkloadQueue &queue, const uint32_t *cursors, uint32_t count);
    // Matches current against previous and uploads the deltas it wrote, for
    // workload slot c to targets[c], with uploader on worker's device.
    FrameMatchingFlags matchFrom(FrameMatching &current, RenderWorker *worker, WorkloadQueue &queue, FrameMatching &previous,
                                 BufferUploader *uploader, const std::array<DeltaUploadTargets, 4> &targets);

    // The uploads of the last matchFrom that wrote deltas.
    const std::vector<BufferUpload> &lastDeltaUploads() const { return deltaUploads; }

private:
    // A draw call of a group's member: member index, draw index and flags.
    struct KeyEntry {
        uint64_t key = 0;
        uint32_t packed = 0;
        uint32_t anyTileTwo = 0;
    };
    using IndexPair = std::pair<uint32_t, uint32_t>;

    struct MatchContext {
        FrameMatching *current = nullptr;
        FrameMatching *previous = nullptr;
        WorkloadQueue *queue = nullptr;
        FrameMatchingFlags *flags = nullptr;
    };

    void matchModelTransform(Workload &current, Workload &previous, WorkloadMatching &w, const WorkloadMatching *p,
                             uint32_t currentIndex, uint32_t previousIndex, DeltaFlags &flags);
    void noteChangedDeltas(uint32_t cursor, const DeltaFlags &flags);
    void matchProjectionGroups(const MatchContext &context, const std::vector<ProjectionGroup> &currentGroups,
                               const std::vector<ProjectionGroup> &previousGroups);
    void matchGroupPair(const MatchContext &context, const ProjectionGroup &currentGroup, const ProjectionGroup &previousGroup);
    void collectDrawCallKeys(uint32_t memberIndex, const Workload &workload, const Projection &projection,
                             std::vector<KeyEntry> &keys);
    void assignWorldCandidates(Workload &kc, Workload &kp, WorkloadMatching &w, const WorkloadMatching *wp,
                               const float4x4 &currentCamera, const float4x4 &previousCamera, uint32_t cursor);
    void assignTiles(const Workload &kc, const Workload &kp, WorkloadMatching &w, const WorkloadMatching *wp, bool &changed);
    void assignLookAts(const Workload &kc, const Workload &kp, WorkloadMatching &w, bool &changed);

    std::vector<ProjectionGroup> spareGroups;
    std::array<bool, 4> deltaChanged = {};
    std::array<DeltaFlags, 4> changedDeltas = {};
    std::vector<BufferUpload> deltaUploads;
    std::vector<MatchCandidate> groupCandidates;
    std::vector<bool> currentGroupsUsed;
    std::vector<bool> previousGroupsUsed;
    std::vector<KeyEntry> currentKeys;
    std::vector<KeyEntry> previousKeys;
    std::vector<IndexPair> worldPairs;
    std::vector<IndexPair> tilePairs;
    std::vector<IndexPair> lookAtPairs;
    std::vector<MatchCandidate> worldCandidates;
};

}  // namespace DLR
