#pragma once
// Transform groups and the interpolation state that blends a transform of
// one game frame with its partner of the frame before.
#include <cstdint>
#include <string>

#include "dlr/common/vector_types.h"
#include "dlr/display_lists/transform_math.h"

namespace DLR {

// Modes from positionMode to perspectiveMode: 0 off, 1 on, 2 automatic.
struct TransformGroup {
    static constexpr uint32_t DefaultId = 0xFFFFFFFF;

    uint32_t id = 0;
    uint8_t decompose = 0;
    uint8_t positionMode = 0;
    uint8_t rotationMode = 0;
    uint8_t scaleMode = 0;
    uint8_t skewMode = 0;
    uint8_t perspectiveMode = 0;
    uint8_t vertexMode = 0;
    uint8_t texcoordMode = 0;
    uint8_t tileMode = 0;
    uint8_t lookAtMode = 0;
    uint8_t orderMode = 0;
    uint8_t aspectMode = 0;
    uint8_t editable = 0;

    // The group every workload starts with.
    static constexpr TransformGroup defaults() {
        TransformGroup g;
        g.id = DefaultId;
        g.decompose = 1;
        g.positionMode = g.rotationMode = g.scaleMode = g.skewMode = g.perspectiveMode = 2;
        g.tileMode = 2;
        g.lookAtMode = 2;
        g.orderMode = 1;
        return g;
    }

    // "0x<id> (POS .. EDIT ..)", as the developer tools list a group.
    std::string toString() const;

    friend bool operator==(const TransformGroup &, const TransformGroup &) = default;
};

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
