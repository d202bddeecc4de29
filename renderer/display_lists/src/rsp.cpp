/*
 * Puts the geometry processor's state into its starting condition. The constructor gives the
 * matrix group stacks defaults at all levels and then runs reset, which returns matrices,
 * vertices, lights and modes to their initial values and finishes with resetExtended. That last
 * step covers the extra matrices, matrix groups and overrides, and can also run without the rest.
 */
#include "dlr/display_lists/rsp.h"

namespace DLR {

RSP::RSP(State *state) : state(state) {
    for (int i = 0; i < GroupStackSize; i++) {
        modelViewGroupStack[i] = projectionGroupStack[i] = TransformGroup::defaults();
    }
    reset();
}

void RSP::reset() {
    for (float4x4 &m : modelViewStack) {
        m = float4x4();
    }
    for (uint32_t &a : modelViewSegmentedAddresses) {
        a = 0;
    }
    for (uint32_t &a : modelViewPhysicalAddresses) {
        a = 0;
    }
    // Stack sizes count the bottom entry, so they start at 1 and the top is always at size - 1.
    modelViewStackSize = 1;
    viewStack[0] = projStack[0] = mergedProjStack[0] = invMergedProjStack[0] = float4x4();
    projectionStackSize = 1;
    viewProjIndex = worldIndex = fogIndex = lightIndex = lookAtIndex = 0;
    vertexLightCount = 0;
    invMergedProjValid = false;
    viewportChanged = false;
    modelViewProj = float4x4();
    modelViewProjChanged = false;
    modelViewProjInserted = false;
    // No projection has been added yet; addProjection supplies the first real index.
    projectionIndex = -1;
    viewportStack[0] = RSPViewport();
    viewportStackSize = 1;
    clipRatios[0] = clipRatios[1] = 1;
    clipRatios[2] = clipRatios[3] = -1;
    for (RSPVertex &v : vertices) {
        v = RSPVertex();
    }
    for (uint32_t &i : vertexIndices) {
        i = 0;
    }
    usedVertexBits.reset();
    for (RSPLightRecord &l : lights) {
        l = RSPLightRecord();
    }
    lightCount = 0;
    fogRecordIndex = lightRecordIndex = lightRecordCount = lookAtRecordIndex = 0;
    vertexColorBase = 0;
    fogChanged = true;
    lightsChanged = false;
    lookAtChanged = true;
    for (int i = 0; i < 3; i++) {
        lookAtX[i] = lookAtY[i] = 0.0f;
    }
    otherModeStack[0] = {0, 0x00080CFF};
    otherModeStackSize = 1;
    geometryModeStack[0] = 0x00800000;
    geometryModeStackSize = 1;
    textureTile = textureLevels = textureOn = 0;
    textureScaleS = textureScaleT = 0;
    fogMul = fogOffset = 0.0f;
    resetExtended();
}

void RSP::resetExtended() {
    vertexTestZMode = 0;
    vertexTestZIndex = 0;
    viewportAlignOrigin = DrawCall::NoOrigin;
    viewportAlignOffsetX = viewportAlignOffsetY = 0;
    viewportOrigins[0] = DrawCall::NoOrigin;
    // The extra matrices and their inverses are reset together, since addProjection relies on each
    // pair cancelling out.
    extraViewMatrix = extraProjMatrix = extraWorldMatrix = float4x4::identity();
    extraNormalMatrix[0] = float4(1, 0, 0, 0);
    extraNormalMatrix[1] = float4(0, 1, 0, 0);
    extraNormalMatrix[2] = float4(0, 0, 1, 0);
    invExtraViewMatrix = invExtraProjMatrix = invExtraWorldMatrix = float4x4::identity();
    // Resetting the bottom level is enough: with the size back at 1, a higher level is filled by
    // setMatrixGroup before use.
    modelViewGroupStack[0] = projectionGroupStack[0] = TransformGroup::defaults();
    modelViewGroupStackSize = projectionGroupStackSize = 1;
    modelViewGroupChanged = projectionGroupChanged = false;
    modelViewGroupIndex = projectionGroupIndex = 0;
    for (int i = 0; i < 2; i++) {
        overrideTable[i] = overrideBase[i] = 0;
        overrideEnabled[i] = false;
    }
    forceBranch = false;
}

}  // namespace DLR
