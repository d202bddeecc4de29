#include <gtest/gtest.h>

#include <xxhash.h>

#include "dlr/framebuffers/render_target_manager.h"

using namespace DLR;

TEST(RenderTarget, NewTargetAndFormats) {
    rhi::RenderMultisampling ms;
    ms.sampleCount = 4;
    ms.sampleLocations[3] = {2, -3};
    const RenderTarget t(0x80100000u, 2, ms, true);
    EXPECT_EQ(t.addressForName, 0x80100000u);
    EXPECT_EQ(t.usage, 2u);
    EXPECT_EQ(t.multisampling.sampleCount, 4u);
    EXPECT_EQ(t.multisampling.sampleLocations[3].y, -3);
    EXPECT_TRUE(t.usesHDR);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.width, 0u);
    EXPECT_EQ(t.height, 0u);
    EXPECT_EQ(t.format, rhi::RenderFormat::UNKNOWN);
    EXPECT_EQ(t.resolutionScale, float2(1.0f, 1.0f));
    EXPECT_EQ(t.downsampleMultiplier, 1u);
    EXPECT_EQ(t.downsampledTextureMultiplier, 0u);
    EXPECT_EQ(t.misalignX, 0);
    EXPECT_EQ(t.invMisalignX, 0);
    EXPECT_FALSE(t.resolvedTextureDirty);

    EXPECT_EQ(uint32_t(RenderTarget::colorBufferFormat(true)), 11u);
    EXPECT_EQ(uint32_t(RenderTarget::colorBufferFormat(false)), 20u);
    EXPECT_EQ(uint32_t(RenderTarget::depthBufferFormat()), 32u);
}

TEST(RenderTargetKey, HashAndEmpty) {
    const RenderTargetKey k(0x100000, 320, 2, 1);
    EXPECT_EQ(k.hash(), XXH3_64bits(&k, 16));
    for (const RenderTargetKey other : {RenderTargetKey(0x100004, 320, 2, 1), RenderTargetKey(0x100000, 321, 2, 1),
                                        RenderTargetKey(0x100000, 320, 3, 1), RenderTargetKey(0x100000, 320, 2, 2)}) {
        EXPECT_NE(other.hash(), k.hash());
    }
    EXPECT_FALSE(k.isEmpty());
    EXPECT_TRUE(RenderTargetKey().isEmpty());
    EXPECT_TRUE(RenderTargetKey(0x100000, 0, 2, 1).isEmpty());
    EXPECT_TRUE(RenderTargetKey(0x100000, 320, 2, 0).isEmpty());
    EXPECT_FALSE(RenderTargetKey(0, 320, 0, 2).isEmpty());
}

TEST(RenderTargetManager, OneTargetPerKey) {
    RenderTargetManager m;
    const RenderTargetKey colour(0x100000, 320, 2, 1), depth(0x100000, 320, 2, 2);
    RenderTarget *t = m.get(colour);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->addressForName, 0x100000u);
    EXPECT_EQ(t->usage, 1u);
    EXPECT_EQ(m.get(colour), t);
    EXPECT_EQ(m.get(RenderTargetKey(0x100000, 320, 2, 1), true), t);
    RenderTarget *d = m.get(depth);
    EXPECT_NE(d, t);
    EXPECT_EQ(d->usage, 2u);
    EXPECT_EQ(m.targetMap.size(), 2u);
}

TEST(RenderTargetManager, Overrides) {
    RenderTargetManager m;
    const RenderTargetKey k(0x100000, 320, 2, 1);
    RenderTarget *managed = m.get(k);
    RenderTarget other(0x200000, 1, {}, false);
    RenderTarget third(0x300000, 1, {}, false);
    m.setOverride(k, &other);
    EXPECT_EQ(m.get(k), &other);
    EXPECT_EQ(m.get(k, true), managed);
    m.setOverride(k, &third);
    EXPECT_EQ(m.get(k), &third);
    m.removeOverride(k);
    EXPECT_EQ(m.get(k), managed);
    EXPECT_EQ(m.get(k, true), managed);
    m.removeOverride(k);
    EXPECT_TRUE(m.overrideMap.empty());

    // An override of a key that has no target yet makes none.
    const RenderTargetKey fresh(0x400000, 320, 2, 1);
    m.setOverride(fresh, &other);
    EXPECT_EQ(m.get(fresh), &other);
    EXPECT_EQ(m.targetMap.size(), 1u);
    // destroyAll leaves the overrides to their owner.
    m.destroyAll();
    EXPECT_TRUE(m.targetMap.empty());
    EXPECT_EQ(m.get(fresh), &other);
}

TEST(RenderTargetManager, SettingsApplyToNewTargets) {
    RenderTargetManager m;
    EXPECT_EQ(m.multisampling.sampleCount, 1u);
    EXPECT_FALSE(m.usesHDR);
    const RenderTargetKey a(0x100000, 320, 2, 1), b(0x200000, 320, 2, 1);
    RenderTarget *old = m.get(a);
    rhi::RenderMultisampling ms;
    ms.sampleCount = 8;
    m.setMultisampling(ms);
    m.setUsesHDR(true);
    EXPECT_EQ(m.get(a), old);
    EXPECT_EQ(old->multisampling.sampleCount, 1u);
    EXPECT_FALSE(old->usesHDR);
    EXPECT_EQ(m.get(b)->multisampling.sampleCount, 8u);
    EXPECT_TRUE(m.get(b)->usesHDR);
    m.destroyAll();
    EXPECT_EQ(m.get(a)->multisampling.sampleCount, 8u);
}
