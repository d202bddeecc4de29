/*
 * Checks how motion between two matrices is blended: the settings record and its text form, the
 * choice of which parts to interpolate, and the blend itself. The compare methods and setExtraMode
 * turn mode numbers into flags held in InterpolatedTransform, pushDecomposition stores split-up
 * matrices in its two slots, and interpolate reads flags and slots to build the result. A state
 * into which nothing was pushed returns the target. The blend tests set the flags by hand, which
 * keeps them apart from the motion tests.
 */
#include <gtest/gtest.h>

#include "dlr/display_lists/interpolated_transform.h"

using namespace DLR;

namespace {

float4x4 at(float x, float y, float z) {
    return matrixTranslation(float3(x, y, z));
}

}  // namespace

TEST(TransformGroup, Defaults) {
    const TransformGroup g = TransformGroup::defaults();
    EXPECT_EQ(g.id, 0xFFFFFFFFu);
    EXPECT_EQ(g.decompose, 1);
    EXPECT_EQ(g.positionMode, 2);
    EXPECT_EQ(g.perspectiveMode, 2);
    EXPECT_EQ(g.vertexMode, 0);
    EXPECT_EQ(g.tileMode, 2);
    EXPECT_EQ(g.lookAtMode, 2);
    EXPECT_EQ(g.orderMode, 1);
    EXPECT_EQ(g.aspectMode, 0);
    EXPECT_EQ(g.editable, 0);
    const TransformMatch match;
    EXPECT_FALSE(match.matched);
    EXPECT_TRUE(match.transform.decompose);
}

TEST(TransformGroup, TextForm) {
    EXPECT_EQ(TransformGroup::defaults().toString(),
              "0xFFFFFFFF (POS 2 ROT 2 SCA 2 SKEW 2 PERSP 2 VERT 0 TC 0 TILE 2 LOOKAT 2 ORDER 1 ASPECT 0 EDIT 0)");
    // Every field distinct, so a swapped pair or a field off by one shows;
    // decompose is not part of the text.
    TransformGroup g;
    // The short id shows the padding to eight digits, and 255 that a byte field is printed as a
    // number. A 9 anywhere in the text would mean decompose had leaked in.
    g.id = 0x1A2B;
    g.decompose = 9;
    g.positionMode = 1;
    g.rotationMode = 3;
    g.scaleMode = 4;
    g.skewMode = 5;
    g.perspectiveMode = 6;
    g.vertexMode = 7;
    g.texcoordMode = 8;
    g.tileMode = 10;
    g.lookAtMode = 11;
    g.orderMode = 12;
    g.aspectMode = 13;
    g.editable = 255;
    EXPECT_EQ(g.toString(),
              "0x00001A2B (POS 1 ROT 3 SCA 4 SKEW 5 PERSP 6 VERT 7 TC 8 TILE 10 LOOKAT 11 ORDER 12 ASPECT 13 EDIT 255)");
}

TEST(InterpolatedTransform, NewStateReturnsTheTarget) {
    const InterpolatedTransform state;
    EXPECT_FALSE(state.decompositions[0].valid);
    const float4x4 a = at(0, 0, 0), b = matrixScale(float3(2, 2, 2)) * at(10, 0, 0);
    // No slot is valid yet, so the weight of 0.5 has no effect and b comes back exactly, scale
    // included.
    EXPECT_EQ(state.interpolate(0.5f, a, b, true), b);
}

TEST(InterpolatedTransform, AutomaticMotionTest) {
    struct Step {
        float dx;
        bool blended;
    };
    struct Case {
        const char *name;
        float lastDelta;
        std::vector<Step> steps;
    };
    // In automatic mode a step is judged against the step before it. 1 after 1 blends, 100 after 1
    // is taken for a jump, -1 after 1 turns back, and 0.1 after 0 has no earlier motion to support
    // it; standing still blends.
    const Case cases[] = {
        {"steady", 1, {{1, true}}},
        {"jump and recover", 1, {{100, false}, {1, true}}},
        {"reversal", 1, {{-1, false}}},
        {"from rest", 0, {{0.1f, false}}},
        {"at rest", 0, {{0, true}}},
    };
    for (const Case &c : cases) {
        InterpolatedTransform s;
        s.lastTranslationDelta = float4(c.lastDelta, 0, 0, 0);
        float x = 0;
        for (const Step &step : c.steps) {
            s.compareTranslation(at(x, 0, 0), at(x + step.dx, 0, 0), 2);
            x += step.dx;
            EXPECT_EQ(s.interpolateTranslation, step.blended) << c.name << " step " << step.dx;
            // The step is stored even when it was rejected. That is how the second case recovers:
            // its 1 is judged against the stored 100.
            EXPECT_EQ(s.lastTranslationDelta.x, step.dx);
        }
    }
    // Any other mode clears the delta, so automatic then acts as from rest.
    InterpolatedTransform s;
    s.lastTranslationDelta = float4(1, 0, 0, 0);
    // Mode 1 turns blending on without the motion test, and mode 0, below, turns it off.
    s.compareTranslation(at(0, 0, 0), at(1, 0, 0), 1);
    EXPECT_TRUE(s.interpolateTranslation);
    EXPECT_EQ(s.lastTranslationDelta, float4());
    s.compareTranslation(at(0, 0, 0), at(0.1f, 0, 0), 2);
    EXPECT_FALSE(s.interpolateTranslation);
    s.compareTranslation(at(0, 0, 0), at(1, 0, 0), 0);
    EXPECT_FALSE(s.interpolateTranslation);
}

TEST(InterpolatedTransform, RotationAndExtraModes) {
    struct Case {
        uint8_t rotation, scale, skew;
        bool r, s, k;
    };
    // Both matrices are identity, so automatic rotation passes. Automatic scale and skew need
    // automatic rotation: with rotation 1 in the second case they stay off, with rotation 2 they
    // follow it. Mode 1 works by itself, as in the third case, and 7 counts as off.
    for (const Case &c : {Case{2, 2, 0, true, true, false}, Case{1, 2, 2, true, false, false}, Case{0, 1, 1, false, true, true},
                          Case{2, 1, 2, true, true, true}, Case{7, 7, 7, false, false, false}}) {
        InterpolatedTransform s;
        s.compareRotation(float4x4::identity(), float4x4::identity(), c.rotation, c.scale, c.skew);
        EXPECT_EQ(s.interpolateRotation, c.r) << int(c.rotation) << int(c.scale) << int(c.skew);
        EXPECT_EQ(s.interpolateScale, c.s) << int(c.rotation) << int(c.scale) << int(c.skew);
        EXPECT_EQ(s.interpolateSkew, c.k) << int(c.rotation) << int(c.scale) << int(c.skew);
    }
    InterpolatedTransform s;
    s.setExtraMode(1);
    EXPECT_TRUE(s.interpolatePerspective);
    s.setExtraMode(2);
    EXPECT_FALSE(s.interpolatePerspective);
}

TEST(InterpolatedTransform, PushesAndBlends) {
    const float4x4 prev = matrixScale(float3(1, 2, 1)) * at(0, 0, 0);
    const float4x4 cur = matrixScale(float3(3, 2, 1)) * at(10, 20, 30);
    InterpolatedTransform s;
    s.interpolateTranslation = s.interpolateRotation = s.interpolateScale = s.interpolateSkew = true;
    // Each push flips the active slot and fills it, so prev lands in slot 1 and cur in slot 0. The
    // slot that is not active is the older one, the start of the blend.
    s.pushDecomposition(prev, 1);
    EXPECT_EQ(s.activeDecomposition, 1);
    s.pushDecomposition(cur, 1);
    EXPECT_EQ(s.activeDecomposition, 0);
    ASSERT_TRUE(s.decompositions[0].valid && s.decompositions[1].valid);

    // The decomposition path reads the stored parts, not the matrices passed.
    const float4x4 other = at(-5, -5, -5);
    EXPECT_LT(matrixDifference(s.interpolate(0.0f, other, other, true), prev), 1e-4f);
    EXPECT_LT(matrixDifference(s.interpolate(1.0f, other, other, true), cur), 1e-4f);
    const float4x4 mid = s.interpolate(0.5f, other, other, true);
    // Halfway, the X scale is (1 + 3) / 2 = 2 and the translation half of 10, 20, 30.
    EXPECT_LT(matrixDifference(mid, matrixScale(float3(2, 2, 1)) * at(5, 10, 15)), 1e-4f);

    // Without decomposition the newer slot is invalid: blend by parts.
    s.pushDecomposition(cur, 0);
    EXPECT_FALSE(s.decompose);
    EXPECT_FALSE(s.decompositions[s.activeDecomposition].valid);
    EXPECT_EQ(s.interpolate(0.5f, prev, cur, true), interpolateMatrixParts(prev, cur, 0.5f, true, true, false));
}

TEST(InterpolatedTransform, MirroredPartnerTakesAHalfTurn) {
    // The partner mirrors X, the current transform does not: blending goes
    // through the half turn about X, so only the X scale passes through 0.
    const float4x4 mirrored = matrixScale(float3(-1, 1, 1));
    const float4x4 plain = float4x4::identity();
    InterpolatedTransform s;
    s.interpolateTranslation = s.interpolateRotation = s.interpolateScale = s.interpolateSkew = true;
    s.pushDecomposition(mirrored, 1);
    s.pushDecomposition(plain, 1);
    EXPECT_LT(matrixDifference(s.interpolate(0.0f, mirrored, plain, true), mirrored), 1e-5f);
    EXPECT_LT(matrixDifference(s.interpolate(1.0f, mirrored, plain, true), plain), 1e-5f);
    // Halfway between -1 and 1 the X scale is 0, while Y and Z keep 1.
    EXPECT_LT(matrixDifference(s.interpolate(0.5f, mirrored, plain, true), matrixScale(float3(0, 1, 1))), 1e-5f);
}
