#pragma once
// The interpolation state that blends a transform of one game frame with
// its partner of the frame before.
#include <cstdint>

#include "dlr/common/vector_types.h"
#include "dlr/display_lists/transform_math.h"
#include "dlr/frame/transform_group.h"

namespace DLR {

struct InterpolatedTransform {
    MatrixDecomposition decompositions[2];
    float4 lastTranslationDelta;
    uint8_t activeDecomposition = 0;
    bool interpolateTranslation = false;
    bool interpolateRotation = false;
    bool interpolateScale = false;
    bool interpolateSkew = false;
    bool interpolatePerspective = false;
    bool decompose = true;

    // Motion test of the translation row in automatic mode.
    void compareTranslation(const float4x4 &prev, const float4x4 &cur, uint8_t mode);
    void compareRotation(const float4x4 &prev, const float4x4 &cur, uint8_t rotationMode, uint8_t scaleMode, uint8_t skewMode);
    void setExtraMode(uint8_t mode);
    // Decomposes cur into the other slot and makes it the most recent.
    void pushDecomposition(const float4x4 &cur, uint8_t decompose);
    float4x4 interpolate(float t, const float4x4 &prev, const float4x4 &cur, bool slerp) const;
};

// One per view and world transform of a workload's matching record.
struct TransformMatch {
    InterpolatedTransform transform;
    uint32_t previousIndex = 0;
    bool matched = false;
};

}  // namespace DLR
