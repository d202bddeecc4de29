// The geometry processor's matrices, projections, extra matrices and matrix
// groups, and their recording into the workload.
#include <cmath>
#include <cstring>

#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/state.h"
#include "dlr/display_lists/transform_math.h"
#include "dlr/framebuffers/framebuffer.h"

namespace DLR {

// Returns false and leaves m untouched when the 64 bytes are not in guest memory, so callers drop
// the command and keep their current matrix.
bool RSP::readMatrix(uint32_t address, float4x4 &m) const {
    const uint8_t *source = state->fromRDRAM(fromSegmentedMasked(address), 64);
    if (source == nullptr) {
        return false;
    }
    matrixFromFixedPoint(source, m);
    return true;
}

// Loads or multiplies a matrix onto the projection or the model-view stack and returns its
// physical address. New matrices multiply from the left, so they apply to a vertex before what is
// already there. The push flag has no effect on projection matrices.
uint32_t RSP::matrix(uint32_t address, uint32_t params, const float4x4 &m) {
    const uint32_t physical = fromSegmentedMasked(address);
    if ((params & matrixProjectionFlag) != 0) {
        const int32_t top = projectionStackSize - 1;
        if ((params & matrixLoadFlag) != 0) {
            mergedProjStack[top] = m;
            const float w = m[3][3];
            // A corner value of 0 is a plain perspective matrix and 1 a plain orthographic or
            // affine one; both are taken whole as the projection. Any other value, such as 250,
            // points to a view already multiplied in, which is split off.
            if (std::fabs(w) >= 1e-6f && std::fabs(1.0f - w) >= 1e-6f) {
                splitViewProjection(m, viewStack[top], projStack[top]);
            } else {
                projStack[top] = m;
                viewStack[top] = float4x4::identity();
            }
        } else {
            mergedProjStack[top] = m * mergedProjStack[top];
            // A last column of 0, 0, 0, 1 marks a camera movement, which belongs to the view. An
            // identity or a matrix with a perspective part goes to the projection.
            const bool affine = m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
            if (affine && !(m == float4x4::identity())) {
                viewStack[top] = m * viewStack[top];
            } else {
                projStack[top] = m * projStack[top];
            }
        }
        projectionSegmentedAddresses[top] = address;
        projectionPhysicalAddresses[top] = physical;
        projectionChanged = true;
        // The inverse is not recomputed here; recordWorldTransform does so when it needs it.
        invMergedProjValid = false;
    } else {
        // On a full stack the push is dropped and the matrix changes the current top instead.
        if ((params & matrixPushFlag) != 0 && modelViewStackSize < ModelViewStackSize) {
            modelViewStack[modelViewStackSize] = modelViewStack[modelViewStackSize - 1];
            modelViewSegmentedAddresses[modelViewStackSize] = modelViewSegmentedAddresses[modelViewStackSize - 1];
            modelViewPhysicalAddresses[modelViewStackSize] = modelViewPhysicalAddresses[modelViewStackSize - 1];
            modelViewStackSize++;
        }
        const int32_t top = modelViewStackSize - 1;
        modelViewStack[top] = (params & matrixLoadFlag) != 0 ? m : m * modelViewStack[top];
        modelViewSegmentedAddresses[top] = address;
        modelViewPhysicalAddresses[top] = physical;
    }
    modelViewProjChanged = true;
    return physical;
}

void RSP::matrixFromAddress(uint32_t address, uint32_t params) {
    float4x4 m;
    if (readMatrix(address, m)) {
        matrix(address, params, m);
    }
}

// Like matrixFromAddress, but the 64 bytes are already floats and are copied without fixed-point
// conversion.
void RSP::matrixFloatFromAddress(uint32_t address, uint32_t params) {
    const uint8_t *source = state->fromRDRAM(fromSegmentedMasked(address), 64);
    if (source == nullptr) {
        return;
    }
    float4x4 m;
    std::memcpy(&m.rows, source, 64);
    // The push bit is inverted for this command: a clear bit pushes and a set one does not.
    matrix(address, params ^ matrixPushFlag, m);
}

void RSP::popMatrix(uint32_t count) {
    // The bottom matrix stays: with four levels, a count of 10 removes three.
    for (uint32_t i = 0; i < count && modelViewStackSize > 1; i++) {
        modelViewStackSize--;
        modelViewProjChanged = true;
    }
}

void RSP::forceModelViewProj(uint32_t address) {
    float4x4 m;
    if (!readMatrix(address, m)) {
        return;
    }
    modelViewProj = m;
    // Clearing the changed flag protects the inserted matrix from being recomputed, and makes
    // recordWorldTransform derive the world matrix from it.
    modelViewProjChanged = false;
    modelViewProjInserted = true;
}

void RSP::modifyMatrix(uint16_t offset, uint32_t value) {
    // The sum wraps at 16 bits, which places model-view at 0x00, projection at 0x40 and the
    // combined matrix at 0x80. Offset 0x10 becomes 0x90, the combined matrix, whereas 0xFFC0
    // becomes 0x40, the projection.
    uint16_t o = uint16_t(offset + 0x80);
    if (o >= 0xC0) {
        return;
    }
    float4x4 *target;
    if (o >= 0x80) {
        target = &modelViewProj;
        modelViewProjInserted = true;
        o -= 0x80;
    } else if (o >= 0x40) {
        target = &mergedProjStack[projectionStackSize - 1];
        projectionChanged = true;
        invMergedProjValid = false;
        o -= 0x40;
    } else {
        target = &modelViewStack[modelViewStackSize - 1];
    }
    // The first 32 bytes hold the integer halves and the next 32 the fractions. One 32-bit value
    // covers two neighbouring elements: 0x24 within a matrix is the fraction part at byte 4, so
    // row 0, columns 2 and 3.
    const bool integer = o < 0x20;
    if (!integer) {
        o -= 0x20;
    }
    const int row = o >> 3;
    const int column = (o >> 1) & 3;
    if (integer) {
        modifyMatrixInteger(*target, row, column, int16_t(value >> 16));
        modifyMatrixInteger(*target, row, column + 1, int16_t(value & 0xFFFF));
    } else {
        modifyMatrixFraction(*target, row, column, uint16_t(value >> 16));
        modifyMatrixFraction(*target, row, column + 1, uint16_t(value & 0xFFFF));
    }
}

void RSP::computeModelViewProj() {
    modelViewProj = modelViewStack[modelViewStackSize - 1] * mergedProjStack[projectionStackSize - 1];
    modelViewProjChanged = false;
    modelViewProjInserted = false;
}

uint32_t RSP::getProjectionType() const {
    const float4x4 &p = projStack[projectionStackSize - 1];
    // A zero corner alone is not enough; the vertical scale must be nonzero too, so an all-zero
    // matrix counts as orthographic.
    return p[3][3] == 0.0f && std::fabs(p[1][1]) > 1e-6f ? Projection::Perspective : Projection::Orthographic;
}

void RSP::pushProjection() {
    // Sixteen levels at most; a further push is ignored.
    if (projectionStackSize > 15) {
        return;
    }
    const int32_t n = projectionStackSize;
    viewStack[n] = viewStack[n - 1];
    projStack[n] = projStack[n - 1];
    mergedProjStack[n] = mergedProjStack[n - 1];
    // Copying the inverse as well keeps invMergedProjValid true for the new top, and as the
    // matrices are the same no change flag is needed.
    invMergedProjStack[n] = invMergedProjStack[n - 1];
    projectionSegmentedAddresses[n] = projectionSegmentedAddresses[n - 1];
    projectionPhysicalAddresses[n] = projectionPhysicalAddresses[n - 1];
    projectionStackSize++;
}

void RSP::popProjection() {
    if (projectionStackSize > 1) {
        projectionStackSize--;
        modelViewProjChanged = true;
        projectionChanged = true;
        // The flag describes the top level only, and the level now exposed may never have had its
        // inverse computed.
        invMergedProjValid = false;
    }
}

// Sets a matrix group in one of two ways. Normally it fills the top of a group stack, for
// transforms recorded later. With edit set, it rewrites groups already recorded in the workload.
void RSP::setMatrixGroup(uint32_t id, bool push, bool projection, bool flag, const uint8_t (&settings)[12], bool edit) {
    auto fill = [&](TransformGroup &group) {
        group.decompose = flag;
        // The order of this table is the layout of the settings bytes, so settings[0] is the
        // position mode and settings[11] the editable flag.
        uint8_t *fields[12] = {&group.positionMode, &group.rotationMode, &group.scaleMode,  &group.skewMode,
                               &group.perspectiveMode, &group.vertexMode, &group.texcoordMode, &group.tileMode,
                               &group.lookAtMode, &group.orderMode,     &group.aspectMode,  &group.editable};
        for (int i = 0; i < 12; i++) {
            *fields[i] = settings[i];
        }
    };
    if (edit) {
        Workload &w = state->workload();
        // When editing, id is a segmented address, and the transforms recorded from that address
        // lead to the groups to change.
        const auto [first, last] = w.transformsByAddress.equal_range(int32_t(fromSegmentedMasked(id)));
        for (auto it = first; it != last; ++it) {
            const uint32_t t = it->second;
            const uint32_t *groupIndex = nullptr;
            if (projection && t < w.transformGroupIndices.size()) {
                groupIndex = &w.transformGroupIndices[t];
            } else if (t < w.worldGroupIndices.size()) {
                groupIndex = &w.worldGroupIndices[t];
            }
            // Only groups marked editable are touched. The fill also overwrites that mark, so an
            // edit can close a group to further edits.
            if (groupIndex != nullptr && *groupIndex < w.transformGroups.size() && w.transformGroups[*groupIndex].editable == 1) {
                fill(w.transformGroups[*groupIndex]);
            }
        }
        return;
    }
    TransformGroup *stack = projection ? projectionGroupStack : modelViewGroupStack;
    int32_t &size = projection ? projectionGroupStackSize : modelViewGroupStackSize;
    // A full stack keeps its size, and the current top is overwritten.
    if (push && size < GroupStackSize) {
        size++;
    }
    TransformGroup &top = stack[size - 1];
    top.id = id;
    fill(top);
    (projection ? projectionGroupChanged : modelViewGroupChanged) = true;
}

void RSP::popMatrixGroup(uint32_t count, bool projection) {
    int32_t &size = projection ? projectionGroupStackSize : modelViewGroupStackSize;
    for (uint32_t i = 0; i < count && size > 1; i++) {
        size--;
        (projection ? projectionGroupChanged : modelViewGroupChanged) = true;
    }
}

// target must be extraViewMatrix or extraProjMatrix itself, since the combined matrices below are
// rebuilt from those members after the copy.
void RSP::loadExtraMatrix(uint32_t address, float4x4 &target, float4x4 &inverseTarget) {
    const uint8_t *source = state->fromRDRAM(fromSegmentedMasked(address), 64);
    if (source == nullptr) {
        return;
    }
    std::memcpy(&target.rows, source, 64);
    inverseTarget = inverse4x4(target);
    extraWorldMatrix = extraViewMatrix * extraProjMatrix;
    for (int i = 0; i < 3; i++) {
        extraNormalMatrix[i] = extraWorldMatrix[i];
    }
    invExtraWorldMatrix = inverse4x4(extraWorldMatrix);
    // Matrices, lights and look-at vectors all depend on the extra matrices, so they have to be
    // recorded again.
    projectionChanged = modelViewProjChanged = lightsChanged = lookAtChanged = true;
}

void RSP::setExtraViewMatrix(uint32_t address) {
    loadExtraMatrix(address, extraViewMatrix, invExtraViewMatrix);
}

void RSP::setExtraProjectionMatrix(uint32_t address) {
    loadExtraMatrix(address, extraProjMatrix, invExtraProjMatrix);
}

// Appends the current world matrix and its bookkeeping to the workload. When the combined matrix
// is stale, the world matrix comes from the model-view stack; otherwise it is recovered from the
// combined matrix.
void RSP::recordWorldTransform() {
    float4x4 world;
    if (modelViewProjChanged) {
        computeModelViewProj();
        world = modelViewStack[modelViewStackSize - 1] * extraWorldMatrix;
    } else {
        modelViewProjInserted = false;
        const int32_t top = projectionStackSize - 1;
        if (!invMergedProjValid) {
            invMergedProjStack[top] = inverse4x4(mergedProjStack[top]);
            invMergedProjValid = true;
        }
        // Multiplying by the inverse projection removes the projection from the combined matrix,
        // which leaves the model-view part even for an inserted matrix.
        world = modelViewProj * invMergedProjStack[top] * extraWorldMatrix;
    }
    Workload &w = state->workload();
    worldIndex = uint16_t(w.worldTransforms.size());
    w.worldTransforms.push_back(world);
    const int32_t top = modelViewStackSize - 1;
    // The index is the list's size before the push below, so this line has to stay ahead of it.
    w.transformsByAddress.emplace(int32_t(modelViewPhysicalAddresses[top]), uint32_t(w.worldGroupIndices.size()));
    w.worldGroupIndices.push_back(uint32_t(modelViewGroupIndex));
    w.worldMatrixSegmentedAddresses.push_back(modelViewSegmentedAddresses[top]);
    w.worldMatrixAddresses.push_back(modelViewPhysicalAddresses[top]);
    w.worldVertexStarts.push_back(uint32_t(w.worldIndices.size()));
}

void RSP::addProjection(uint32_t type) {
    Workload &w = state->workload();
    // The group goes first, because the index set here is stored with the transforms below.
    if (projectionGroupChanged) {
        projectionGroupIndex = int32_t(w.transformGroups.size());
        w.transformGroups.push_back(projectionGroupStack[projectionGroupStackSize - 1]);
        projectionGroupChanged = false;
    }
    // While matrices and viewport are unchanged, the previous viewProjIndex is used again and
    // nothing is appended.
    if (projectionChanged || viewportChanged) {
        const int32_t top = projectionStackSize - 1;
        viewProjIndex = uint16_t(w.viewProjTransforms.size());
        w.transformsByAddress.emplace(int32_t(projectionPhysicalAddresses[top]), uint32_t(w.transformGroupIndices.size()));
        // The inverse extra matrices undo the extra factor that recordWorldTransform puts on the
        // world matrix: world * extra * inverse extra * projection gives the original result, with
        // the extra part shifted from camera to world.
        w.viewTransforms.push_back(invExtraViewMatrix * viewStack[top]);
        w.projTransforms.push_back(invExtraProjMatrix * projStack[top]);
        w.viewProjTransforms.push_back(invExtraWorldMatrix * mergedProjStack[top]);
        w.transformGroupIndices.push_back(uint32_t(projectionGroupIndex));
        w.rspViewports.push_back(viewportStack[viewportStackSize - 1]);
        w.viewportValues.push_back(viewportOrigins[viewportStackSize - 1]);
        w.viewportClipRatios.insert(w.viewportClipRatios.end(), std::begin(clipRatios), std::end(clipRatios));
        projectionChanged = viewportChanged = false;
    }
    projectionIndex = int32_t(w.framebufferPairs[w.currentFramebufferPairIndex()].addProjection(viewProjIndex, type));
}

}  // namespace DLR
