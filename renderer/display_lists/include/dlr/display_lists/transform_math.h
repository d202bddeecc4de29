#pragma once
// Transform operations in 32-bit floats: decomposition into translation,
// rotation, scale, skew and perspective, blending and recomposition, the
// split of a combined view-projection, projection parameters and helpers.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "dlr/common/vector_types.h"

namespace DLR {

constexpr float Epsilon = 1.1920929e-7f;  // 2^-23
constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = 6.2831855f;
constexpr float InvTwoPi = 0.15915494f;

struct MatrixDecomposition {
    quaternion rotation;
    float4 scale;        // x, y, z
    float4 skew;         // x, y, z
    float4 translation;  // w = 1
    float4 perspective;
    bool negativeDeterminant = false;
    bool valid = false;
};

bool nearlyEqual(float a, float b);

MatrixDecomposition decomposeMatrix(const float4x4 &m);
float4x4 recomposeMatrix(const MatrixDecomposition &d);
MatrixDecomposition interpolateDecomposition(const MatrixDecomposition &prev, const MatrixDecomposition &cur, float t,
                                             bool translation, bool rotation, bool scale, bool skew, bool perspective,
                                             bool slerp);
float4x4 interpolateMatrixParts(const float4x4 &prev, const float4x4 &cur, float t, bool translation, bool rotationScale,
                                bool perspective);
float4x4 lerpMatrix(const float4x4 &prev, const float4x4 &cur, float t);

float4x4 quaternionToMatrix(const quaternion &q);
quaternion quaternionMultiply(const quaternion &q, const quaternion &r);
quaternion quaternionFromAxisAngle(const float3 &axis, float angle);

float3x3 makeFloat3x3(const float4x4 &m);
float3x3 normalizeRows3x3(const float3x3 &a);
float3x3 inverse3x3(const float3x3 &a);
float trace3x3(const float3x3 &a);
float determinant4x4(const float4x4 &m);
float4x4 inverse4x4(const float4x4 &m);

float4x4 matrixTranslation(const float3 &t);
float4x4 matrixScale(const float3 &s);
float4x4 matrixUniformScale(float s);
float3x3 matrixRotationX(float a);
float3x3 matrixRotationY(float a);
float3x3 matrixRotationZ(float a);

// Sum of the absolute differences of all 16 elements.
float matrixDifference(const float4x4 &a, const float4x4 &b);
bool matrixHasNaN(const float4x4 &m);
bool isAffineMatrix(const float4x4 &m);
bool isIdentityMatrix(const float4x4 &m);
bool isCombinedViewProjection(const float4x4 &m);
// Falls back to (identity, M) when the split yields a NaN.
void splitViewProjection(const float4x4 &m, float4x4 &view, float4x4 &projection);

float projectionNearPlane(const float4x4 &p);
float projectionFarPlane(const float4x4 &p);
float projectionFieldOfView(const float4x4 &p);

// Weights of b and of c for p in the triangle (a, b, c), from x and y.
float2 barycentricWeights2D(const float2 &p, const float2 &a, const float2 &b, const float2 &c);

// Linear congruential generator; returns a value in [0, 1).
float randomFloat(uint32_t &state);

// Polynomial approximations used for the rotation blend factor.
float approxAcos(float x);
float approxSin(float x);
float approxCos(float x);

void float3ToJson(nlohmann::json &j, const float3 &v);
void float4ToJson(nlohmann::json &j, const float4 &v);
float3 float3FromJson(const nlohmann::json &j);
float4 float4FromJson(const nlohmann::json &j);

}  // namespace DLR
