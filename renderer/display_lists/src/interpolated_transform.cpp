/*
 * Decides which parts of a transform are blended between the previous and the current matrix, and
 * computes the blended matrix. The compare methods and setExtraMode turn mode bytes into flags,
 * where 1 switches a part on and 2 leaves the choice to the code. pushDecomposition keeps the last
 * two decompositions in alternating slots, and interpolate combines them with the flags. It must
 * therefore have been called for the previous and then the current matrix before interpolate takes
 * the decomposed path.
 */
#include "dlr/display_lists/interpolated_transform.h"

#include <algorithm>
#include <cmath>

namespace DLR {

void InterpolatedTransform::compareTranslation(const float4x4 &prev, const float4x4 &cur, uint8_t mode) {
    if (mode != 2) {
        interpolateTranslation = (mode == 1);
        // Forgets the motion, so a later automatic comparison starts without a direction.
        lastTranslationDelta = float4();
        return;
    }
    constexpr float Floor = 1e-6f;
    const float4 d = cur[3] - prev[3];
    const float e = length3(xyz(d));
    const float g = std::max(Floor, length3(xyz(lastTranslationDelta)));
    const float c = dot3(xyz(lastTranslationDelta) / g, xyz(d) / std::max(Floor, e));
    // Step length divided by how well it follows the last direction. After a step of (1,0,0), a
    // step of (3,0,0) gives 3 / 1 = 3 and is blended; (-3,0,0) has cosine -1, floored to 1e-6, so
    // r is about 3,000,000 and both tests fail, as for a jump. The second test admits long but
    // steady motion: 300 after 100 gives a ratio of 3. No movement gives 0 and passes.
    const float r = e / std::max(Floor, c);
    interpolateTranslation = (r < 5.0f) || (r / g < 10.0f);
    lastTranslationDelta = d;
}

void InterpolatedTransform::compareRotation(const float4x4 &, const float4x4 &, uint8_t rotationMode, uint8_t scaleMode,
                                            uint8_t skewMode) {
    interpolateScale = (scaleMode == 1);
    interpolateSkew = (skewMode == 1);
    // Mode 2 for scale or skew counts only when rotation is also in mode 2; with rotation mode 1
    // and scale mode 2, scale is not blended.
    if (rotationMode == 2) {
        interpolateRotation = true;
        interpolateScale = interpolateScale || scaleMode == 2;
        interpolateSkew = interpolateSkew || skewMode == 2;
    } else {
        interpolateRotation = (rotationMode == 1);
    }
}

void InterpolatedTransform::setExtraMode(uint8_t mode) {
    interpolatePerspective = (mode == 1);
}

void InterpolatedTransform::pushDecomposition(const float4x4 &cur, uint8_t decomposeByte) {
    // Flips between 0 and 1, so the older decomposition is overwritten and the newer one becomes
    // the previous.
    const uint8_t b = activeDecomposition ^ 1;
    decompositions[b] = decomposeByte != 0 ? decomposeMatrix(cur) : MatrixDecomposition();
    activeDecomposition = b;
    decompose = decomposeByte != 0;
}

float4x4 InterpolatedTransform::interpolate(float t, const float4x4 &prev, const float4x4 &cur, bool slerp) const {
    if (!decompose || !decompositions[0].valid || !decompositions[1].valid) {
        return interpolateMatrixParts(prev, cur, t, interpolateTranslation, interpolateRotation, interpolatePerspective);
    }
    // A copy, because the rotation and scale may be adjusted below without touching the stored
    // state.
    MatrixDecomposition dp = decompositions[activeDecomposition ^ 1];
    const MatrixDecomposition &dc = decompositions[activeDecomposition];
    if (dp.negativeDeterminant != dc.negativeDeterminant) {
        // One of the two mirrors: try the half turns about X, Y and Z.
        static const quaternion halfTurns[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        // The absolute value is used because q and -q are the same rotation. A half turn is taken
        // only if it brings the rotations closer than they already are.
        float best = std::fabs(dot4(dp.rotation, dc.rotation));
        int chosen = -1;
        quaternion candidate;
        for (int axis = 0; axis < 3; axis++) {
            const quaternion q = quaternionMultiply(dp.rotation, halfTurns[axis]);
            const float value = std::fabs(dot4(q, dc.rotation));
            if (value > best) {
                best = value;
                chosen = axis;
                candidate = q;
            }
        }
        if (chosen >= 0) {
            dp.rotation = candidate;
            for (int lane = 0; lane < 3; lane++) {
                if (lane != chosen) {
                    // A half turn about X reverses Y and Z, so the scales of those two lanes are
                    // negated to offset it.
                    dp.scale[lane] = -dp.scale[lane];
                }
            }
        }
    }
    const MatrixDecomposition dr = interpolateDecomposition(dp, dc, t, interpolateTranslation, interpolateRotation,
                                                            interpolateScale, interpolateSkew, interpolatePerspective, slerp);
    return recomposeMatrix(dr);
}

}  // namespace DLR
