/*
 * Checks the matrix and quaternion helpers against values worked out by hand or built from known
 * parts. Vectors are rows, so a transform reads from left to right and its translation sits in row
 * 3. Decomposing, blending and recomposing are tested as one chain, followed by the predicates,
 * the projection helpers, the random and approximate functions and the JSON forms.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "dlr/display_lists/transform_math.h"

using namespace DLR;

namespace {

// Relies on a new float4x4 being all zeros, since only the diagonal is written.
float4x4 diag(float a, float b, float c, float d) {
    float4x4 m;
    m[0][0] = a;
    m[1][1] = b;
    m[2][2] = c;
    m[3][3] = d;
    return m;
}

float4x4 embed(const float3x3 &r) {
    float4x4 m = float4x4::identity();
    for (int i = 0; i < 3; i++) {
        m[i] = float4(r[i].x, r[i].y, r[i].z, 0);
    }
    return m;
}

// matrixDifference adds up the absolute differences of the elements, so the tolerance bounds their
// sum, not each one. A NaN fails as well, because it is not less than anything.
void expectNear(const float4x4 &a, const float4x4 &b, float tolerance) {
    EXPECT_LT(matrixDifference(a, b), tolerance) << testing::PrintToString(a.rows[0].x);
}

}  // namespace

TEST(TransformMath, DecomposeIdentityAndMirror) {
    const MatrixDecomposition id = decomposeMatrix(float4x4::identity());
    ASSERT_TRUE(id.valid);
    EXPECT_EQ(id.rotation, quaternion(0, 0, 0, 1));
    EXPECT_EQ(xyz(id.scale), float3(1, 1, 1));
    EXPECT_EQ(xyz(id.skew), float3(0, 0, 0));
    EXPECT_EQ(id.translation, float4(0, 0, 0, 1));
    EXPECT_EQ(id.perspective, float4(0, 0, 0, 1));
    EXPECT_FALSE(id.negativeDeterminant);
    EXPECT_EQ(recomposeMatrix(id), float4x4::identity());

    const float4x4 mirror = diag(-1, 1, 1, 1);
    const MatrixDecomposition m = decomposeMatrix(mirror);
    ASSERT_TRUE(m.valid);
    EXPECT_TRUE(m.negativeDeterminant);
    // With a negative determinant all three scales are negated, whichever axis was mirrored. The
    // rotation makes up for it: diag(-1, -1, -1) times the half turn about x, diag(1, -1, -1), is
    // diag(-1, 1, 1) again.
    EXPECT_EQ(xyz(m.scale), float3(-1, -1, -1));
    EXPECT_EQ(m.rotation, quaternion(1, 0, 0, 0));
    EXPECT_EQ(recomposeMatrix(m), mirror);
}

TEST(TransformMath, DecomposeFailures) {
    // This matrix can be inverted; it fails because its [3][3] is 0 and the decomposition divides
    // by that element.
    float4x4 projection = diag(1.5f, 2.0f, -1.0f, 0.0f);
    projection[2][3] = -1.0f;
    projection[3][2] = -2.0f;
    EXPECT_FALSE(decomposeMatrix(projection).valid);
    EXPECT_FALSE(decomposeMatrix(diag(1, 0, 1, 1)).valid);  // singular
}

TEST(TransformMath, RecomposeReproducesTransforms) {
    // scale x skew x rotation x translation, with and without perspective.
    float4x4 skew = float4x4::identity();
    skew[1] = float4(0.25f, 1, 0, 0);
    const float4x4 rotation = embed(matrixRotationY(0.7f)) * embed(matrixRotationX(-0.3f));
    float4x4 m = matrixScale(float3(2, 3, 0.5f)) * skew * rotation * matrixTranslation(float3(10, -4, 7));
    MatrixDecomposition d = decomposeMatrix(m);
    ASSERT_TRUE(d.valid);
    // skew.z is the shear of row 1 along row 0. The scale of 3 turns 0.25 into 0.75 in the matrix,
    // and dividing by that scale brings 0.25 back.
    EXPECT_NEAR(d.skew.z, 0.25f, 1e-5f);
    expectNear(recomposeMatrix(d), m, 1e-4f);

    m[0][3] = 0.01f;
    m[2][3] = -0.02f;
    m[3][3] = 2.0f;
    d = decomposeMatrix(m);
    ASSERT_TRUE(d.valid);
    // The decomposition first divides by [3][3], here 2, so recomposing gives half of m. Both
    // stand for the same transform once w is divided out.
    float4x4 normalized = m;
    for (auto &row : normalized.rows) {
        row = row * 0.5f;
    }
    expectNear(recomposeMatrix(d), normalized, 1e-4f);
}

TEST(TransformMath, BlendingDecompositions) {
    MatrixDecomposition a = decomposeMatrix(matrixTranslation(float3(0, 0, 0)));
    MatrixDecomposition b = decomposeMatrix(embed(matrixRotationZ(1.0f)) * matrixTranslation(float3(10, 20, 30)));
    MatrixDecomposition half = interpolateDecomposition(a, b, 0.5f, true, true, true, true, true, true);
    EXPECT_EQ(xyz(half.translation), float3(5, 10, 15));
    EXPECT_EQ(half.translation.w, 1.0f);
    const MatrixDecomposition expected = decomposeMatrix(embed(matrixRotationZ(0.5f)));
    // The absolute value is needed because q and -q are the same rotation and either may come out.
    EXPECT_NEAR(std::fabs(dot4(half.rotation, expected.rotation)), 1.0f, 1e-4f);

    // Flags off take the current parts whatever t is.
    MatrixDecomposition none = interpolateDecomposition(a, b, 0.25f, false, false, false, false, false, true);
    EXPECT_EQ(none.translation, b.translation);
    EXPECT_EQ(none.rotation, b.rotation);

    // A negative dot product goes the short way, towards -cur.
    a.rotation = quaternion(0, 0, 0, 1);
    b.rotation = quaternion(0, 0, 0.1f, -0.99498744f);
    // Halfway to -cur the result is about (0, 0, -0.05, 0.999). The long way round would end with
    // w near 0.05, which the check on w would catch.
    const MatrixDecomposition shortWay = interpolateDecomposition(a, b, 0.5f, false, true, false, false, false, false);
    EXPECT_GT(shortWay.rotation.w, 0.99f);
    EXPECT_LT(shortWay.rotation.z, 0.0f);

    // Identical rotations: sin θ is 0 and the factor falls back to t.
    b.rotation = a.rotation;
    const MatrixDecomposition same = interpolateDecomposition(a, b, 0.3f, false, true, false, false, false, true);
    EXPECT_EQ(same.rotation, a.rotation);
}

TEST(TransformMath, MatrixPartsAndLerp) {
    float4x4 a, b;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            b[i][j] = 8.0f;
        }
    }
    const float4x4 cur = interpolateMatrixParts(a, b, 0.5f, false, false, false);
    EXPECT_EQ(cur, b);
    const float4x4 t = interpolateMatrixParts(a, b, 0.5f, true, false, false);
    // The first flag covers the three translation elements only; [3][3] stays at the current 8.
    EXPECT_EQ(t[3], float4(4, 4, 4, 8));
    EXPECT_EQ(t[0], b[0]);
    // The other two flags together cover rows 0 to 2 with their w column and [3][3], and leave the
    // translation alone.
    const float4x4 rs = interpolateMatrixParts(a, b, 0.5f, false, true, true);
    EXPECT_EQ(rs[1], float4(4, 4, 4, 4));
    EXPECT_EQ(rs[3], float4(8, 8, 8, 4));
    EXPECT_EQ(lerpMatrix(a, b, 0.25f)[2], float4(2, 2, 2, 2));
}

TEST(TransformMath, Predicates) {
    struct Case {
        float m33;
        bool combined;
    };
    // A plain perspective has 0 in [3][3] and an affine matrix has 1, so any other value is taken
    // as a view multiplied into a projection.
    for (const Case &c : {Case{0.0f, false}, Case{1.0f, false}, Case{0.5f, true}, Case{-2.0f, true}}) {
        EXPECT_EQ(isCombinedViewProjection(diag(1, 1, 1, c.m33)), c.combined) << c.m33;
    }
    EXPECT_TRUE(isAffineMatrix(matrixTranslation(float3(1, 2, 3))));
    EXPECT_FALSE(isAffineMatrix(diag(1, 1, 1, 2)));
    EXPECT_TRUE(isIdentityMatrix(float4x4::identity()));
    EXPECT_FALSE(isIdentityMatrix(matrixUniformScale(2)));
    float4x4 n = float4x4::identity();
    EXPECT_FALSE(matrixHasNaN(n));
    n[2][1] = std::nanf("");
    EXPECT_TRUE(matrixHasNaN(n));
    // |1 - 2| + |1 + 1| + 0 = 3.
    EXPECT_FLOAT_EQ(matrixDifference(float4x4::identity(), matrixScale(float3(2, -1, 1))), 3.0f);
}

TEST(TransformMath, ProjectionsAndSplit) {
    // A console perspective: near 10, far 1000.
    const float n = 10, f = 1000, fy = 1.5f;
    float4x4 p = diag(fy * 0.75f, fy, -(f + n) / (f - n), 0);
    p[2][3] = -1.0f;
    p[3][2] = -2 * f * n / (f - n);
    // With these planes [2][2] is about -1.0202 and [3][2] about -20.202: -20.202 / -2.0202 gives
    // 10 and -20.202 / -0.0202 gives 1000. The far plane gets a wider tolerance because its small
    // divisor is the difference of two nearly equal numbers.
    EXPECT_NEAR(projectionNearPlane(p), n, 1e-3f);
    EXPECT_NEAR(projectionFarPlane(p), f, 0.5f);
    EXPECT_NEAR(projectionFieldOfView(p), 2 * std::atan(1 / fy), 1e-6f);
    EXPECT_EQ(projectionNearPlane(diag(1, 1, 1, 0)), 1e-5f);  // raised to the floor
    // Without any depth terms the plane is 0 / 0, and the floor must not hide that NaN.
    EXPECT_TRUE(std::isnan(projectionNearPlane(diag(1, 1, 0, 0))));

    const float4x4 view = embed(matrixRotationY(0.4f)) * matrixTranslation(float3(3, -2, -50));
    const float4x4 combined = view * p;
    float4x4 v, q;
    splitViewProjection(combined, v, q);
    expectNear(v * q, combined, 1e-3f);
    // The product alone would also match for the pair (identity, M), so the projection is compared
    // by itself.
    expectNear(q, p, 1e-3f);

    // A split that yields a NaN falls back to (identity, M).
    splitViewProjection(float4x4(), v, q);
    EXPECT_EQ(v, float4x4::identity());
    EXPECT_EQ(q, float4x4());
}

TEST(TransformMath, QuaternionsAndSmallHelpers) {
    const quaternion qx = quaternionFromAxisAngle(float3(1, 0, 0), Pi);
    EXPECT_NEAR(qx.x, 1.0f, 1e-6f);
    EXPECT_NEAR(qx.w, 0.0f, 1e-6f);
    const quaternion q = quaternionMultiply(quaternion(1, 0, 0, 0), quaternion(0, 1, 0, 0));
    EXPECT_EQ(q, quaternion(0, 0, 1, 0));  // i j = k
    // quaternionToMatrix turns the opposite way from matrixRotationZ, so the angle changes sign
    // when moving between the two.
    const float4x4 rz = quaternionToMatrix(quaternionFromAxisAngle(float3(0, 0, 1), 0.6f));
    expectNear(rz, embed(matrixRotationZ(-0.6f)), 1e-5f);

    float3x3 a;
    a[0] = float4(2, 0, 0, 0);
    a[1] = float4(0, 4, 0, 0);
    a[2] = float4(1, 0, 5, 0);
    const float3x3 inv = inverse3x3(a);
    EXPECT_FLOAT_EQ(inv[0][0], 0.5f);
    // For this triangular matrix the element is -1 / (2 * 5) = -0.1.
    EXPECT_FLOAT_EQ(inv[2][0], -0.1f);
    EXPECT_FLOAT_EQ(inv[2][2], 0.2f);
    EXPECT_FLOAT_EQ(trace3x3(a), 11.0f);
    EXPECT_FLOAT_EQ(normalizeRows3x3(a)[1][1], 1.0f);
    EXPECT_EQ(makeFloat3x3(matrixTranslation(float3(5, 6, 7)))[2], float4(0, 0, 1, 0));

    // 0.25 * (4, 0) + 0.5 * (0, 2) = (1, 1), which leaves 0.25 for the first corner.
    const float2 w = barycentricWeights2D(float2(1, 1), float2(0, 0), float2(4, 0), float2(0, 2));
    EXPECT_FLOAT_EQ(w.x, 0.25f);
    EXPECT_FLOAT_EQ(w.y, 0.5f);
}

TEST(TransformMath, RandomFloat) {
    uint32_t state = 0;
    const float v = randomFloat(state);
    EXPECT_EQ(state, 1013904223u);
    // The low 24 bits divided by 2^24 fit a float exactly, so the result stays below 1 and is
    // never rounded up to it.
    EXPECT_EQ(v, static_cast<float>(1013904223u & 0xFFFFFF) / 16777216.0f);
    EXPECT_NEAR(v, 0.4334, 1e-4);
    randomFloat(state);
    EXPECT_EQ(state, 1013904223u * 1664525u + 1013904223u);
}

TEST(TransformMath, Approximations) {
    // Steps of 0.125 are exact in binary, so the loop really reaches -1, 0 and 1.
    for (float x = -1.0f; x <= 1.0f; x += 0.125f) {
        EXPECT_NEAR(approxAcos(x), std::acos(x), 1e-5f) << x;
    }
    EXPECT_TRUE(std::isnan(approxAcos(1.5f)));
    // The range spans more than three periods, so angles far outside one turn are covered too.
    for (float x = -10.0f; x <= 10.0f; x += 0.37f) {
        EXPECT_NEAR(approxSin(x), std::sin(x), 1e-5f) << x;
        EXPECT_NEAR(approxCos(x), std::cos(x), 1e-5f) << x;
    }
}

TEST(TransformMath, JsonForms) {
    nlohmann::json j;
    float3ToJson(j, float3(1, 2.5f, -3));
    EXPECT_EQ(j.dump(), "[1.0,2.5,-3.0]");
    EXPECT_EQ(float3FromJson(j), float3(1, 2.5f, -3));
    float4ToJson(j, float4(1, 2, 3, 4));
    EXPECT_EQ(float4FromJson(j), float4(1, 2, 3, 4));
    // Booleans and integers convert to float, and elements after the third are ignored. A short
    // array, an object or a string element throws instead.
    EXPECT_EQ(float3FromJson(nlohmann::json::parse("[true, 2, -1, 9]")), float3(1, 2, -1));
    EXPECT_THROW(float4FromJson(nlohmann::json::parse("[1, 2, 3]")), nlohmann::json::out_of_range);
    EXPECT_THROW(float3FromJson(nlohmann::json::parse("{\"x\": 1}")), nlohmann::json::type_error);
    EXPECT_THROW(float3FromJson(nlohmann::json::parse("[1, \"2\", 3]")), nlohmann::json::type_error);
}
