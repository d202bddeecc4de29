/*
 * Checks the bookkeeping around render targets without a GPU: how keys are hashed, how the manager
 * finds or makes a target for a key, how scaled sizes are computed, and how framebuffers are
 * cached per pair of targets. Where a device is needed, a recording one logs the calls, and the
 * tests read that log. Targets come from the manager empty and get their textures from resize,
 * which the cache test calls before it asks for framebuffers. Overrides are plain pointers that
 * remain the caller's.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include "dlr/framebuffers/render_target_manager.h"
#include "recording_render.h"

using namespace DLR;

// A new target takes over its constructor arguments but has no texture, size or format until it is
// resized.
TEST(RenderTarget, NewTargetAndFormats) {
    rhi::RenderMultisampling ms;
    ms.sampleCount = 4;
    // A sample location is set as well as the count, to show that the whole multisampling
    // description is kept.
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

    // Comparing the formats as numbers also catches a renumbering of the enumerators, which a
    // comparison by name would miss.
    EXPECT_EQ(uint32_t(RenderTarget::colorBufferFormat(true)), 11u);
    EXPECT_EQ(uint32_t(RenderTarget::colorBufferFormat(false)), 20u);
    EXPECT_EQ(uint32_t(RenderTarget::depthBufferFormat()), 32u);
}

TEST(RenderTargetKey, HashAndEmpty) {
    const RenderTargetKey k(0x100000, 320, 2, 1);
    // The hash runs over the raw 16 bytes of the key, so the bytes must be filled by the key's
    // fields alone; padding would make equal keys hash differently.
    EXPECT_EQ(k.hash(), XXH3_64bits(&k, 16));
    // Each of these keys differs from k in a single field, so a field left out of the hash would
    // show up.
    for (const RenderTargetKey other : {RenderTargetKey(0x100004, 320, 2, 1), RenderTargetKey(0x100000, 321, 2, 1),
                                        RenderTargetKey(0x100000, 320, 3, 1), RenderTargetKey(0x100000, 320, 2, 2)}) {
        EXPECT_NE(other.hash(), k.hash());
    }
    EXPECT_FALSE(k.isEmpty());
    // A key is empty when its width or its last field is 0. An address of 0, or a third field of
    // 0, does not make it empty.
    EXPECT_TRUE(RenderTargetKey().isEmpty());
    EXPECT_TRUE(RenderTargetKey(0x100000, 0, 2, 1).isEmpty());
    EXPECT_TRUE(RenderTargetKey(0x100000, 320, 2, 0).isEmpty());
    EXPECT_FALSE(RenderTargetKey(0, 320, 0, 2).isEmpty());
}

TEST(RenderTargetManager, OneTargetPerKey) {
    RenderTargetManager m;
    // The keys differ only in the last field, which is enough for two separate targets at one
    // address. That field also becomes the target's usage.
    const RenderTargetKey colour(0x100000, 320, 2, 1), depth(0x100000, 320, 2, 2);
    RenderTarget *t = m.get(colour);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->addressForName, 0x100000u);
    EXPECT_EQ(t->usage, 1u);
    EXPECT_EQ(m.get(colour), t);
    // With true as the second argument get passes over overrides; as none is set here, it finds
    // the same target.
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
    // other and third live on the stack, so the manager must neither own nor delete them.
    RenderTarget third(0x300000, 1, {}, false);
    m.setOverride(k, &other);
    EXPECT_EQ(m.get(k), &other);
    EXPECT_EQ(m.get(k, true), managed);
    // A second override of the same key replaces the first; they are not stacked, so one removal
    // brings the managed target back.
    m.setOverride(k, &third);
    EXPECT_EQ(m.get(k), &third);
    m.removeOverride(k);
    EXPECT_EQ(m.get(k), managed);
    EXPECT_EQ(m.get(k, true), managed);
    // Removing an override that is no longer there does nothing.
    m.removeOverride(k);
    EXPECT_TRUE(m.overrideMap.empty());

    // An override of a key that has no target yet makes none.
    const RenderTargetKey fresh(0x400000, 320, 2, 1);
    m.setOverride(fresh, &other);
    EXPECT_EQ(m.get(fresh), &other);
    // The one entry is the target made for k at the start.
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
    // Made before the settings change, so it must keep one sample and no HDR: the setters leave
    // existing targets as they are.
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
    // destroyAll emptied the map, so this key gets a new target, now with the current settings.
    // The pointer old is not used after that call.
    EXPECT_EQ(m.get(a)->multisampling.sampleCount, 8u);
}

TEST(RenderTarget, AdjustResolutionScaleMakesTheScaledWidthEven) {
    struct Case {
        uint32_t width;
        float scale;
        float expected;
    };
    // The scaled width is brought to an even number from 2 to 16384 and divided by the width
    // again. 3 * 1.0 = 3 goes up to 4, giving 4/3; 320 * 0.001 is raised to 2; 320 * 100 is cut to
    // 16384; 320 * 1.5 = 480 is already even and stays.
    for (const Case &c : {Case{320, 1.5f, 1.5f}, Case{3, 1.0f, 4.0f / 3.0f}, Case{320, 0.001f, 2.0f / 320.0f},
                          Case{320, 100.0f, 16384.0f / 320.0f}, Case{5, 1.0f, 6.0f / 5.0f}}) {
        const float2 adjusted = RenderTarget::adjustResolutionScale(c.width, float2(c.scale, 0.75f));
        EXPECT_FLOAT_EQ(adjusted.x, c.expected) << c.width << " " << c.scale;
        // Only x is adjusted; y passes through unchanged.
        EXPECT_EQ(adjusted.y, 0.75f);
    }
}

TEST(RenderTarget, ComputeScaledSize) {
    struct Case {
        float2 scale;
        uint32_t width, height, misalign;
    };
    // Each side is multiplied and then kept within 1 and 16384: 320 * 2.5 = 800 and 240 * 3 = 720,
    // a scale of 0 still gives 1 x 1, and 320 * 100 stops at 16384 while the height stays 240.
    for (const Case &c : {Case{float2(2.0f, 2.0f), 640, 480, 0}, Case{float2(2.5f, 2.0f), 800, 480, 0},
                          Case{float2(2.5f, 3.0f), 800, 720, 1}, Case{float2(0.0f, 0.0f), 1, 1, 0},
                          Case{float2(100.0f, 1.0f), 16384, 240, 0}}) {
        // The misalignment starts at 99, a value no case expects, so an output left unwritten
        // fails the test.
        uint32_t w = 0, h = 0, m = 99;
        RenderTarget::computeScaledSize(320, 240, c.scale, w, h, m);
        EXPECT_EQ(w, c.width) << c.scale.x << " " << c.scale.y;
        EXPECT_EQ(h, c.height) << c.scale.x << " " << c.scale.y;
        EXPECT_EQ(m, c.misalign) << c.scale.x << " " << c.scale.y;
    }
}

// The cache on the recording device: one framebuffer storage per key, a
// read-only-depth framebuffer only with a depth target, and storages dropped
// with either of their targets.
TEST(RenderFramebufferManager, OneStoragePerPair) {
    rhi_test::RecordingDevice device;
    DLR::RenderWorker worker(&device, "Test", rhi::RenderCommandListType::DIRECT);
    RenderTargetManager targets;
    const RenderTargetKey colorKey(0x100000, 320, 2, 1), depthKey(0x200000, 320, 2, 2);
    RenderTarget *color = targets.get(colorKey);
    RenderTarget *depth = targets.get(depthKey);
    color->resize(&worker, 320, 240);
    depth->resize(&worker, 320, 240);
    RenderFramebufferManager cache(&device);

    // Clears away the calls logged so far, so that the counts below cover the cache alone.
    device.log.clear();
    RenderFramebufferKey depthOnly;
    depthOnly.depthTargetKey = depthKey;
    RenderFramebufferStorage &d = cache.get(depthOnly, nullptr, depth);
    auto made = device.log.named("RenderDevice::createFramebuffer");
    ASSERT_EQ(made.size(), 2u);
    // The depth target's dummy is the colour attachment of a depth-only pair.
    ASSERT_NE(depth->dummyTexture, nullptr);
    // The recorded arguments are the number of colour attachments, the depth texture and whether
    // depth is read-only. The two framebuffers differ only in the last.
    EXPECT_EQ(made[0].args, (std::vector<uint64_t>{1, rhi_test::ptr(depth->texture.get()), 0}));
    EXPECT_EQ(made[1].args, (std::vector<uint64_t>{1, rhi_test::ptr(depth->texture.get()), 1}));
    EXPECT_NE(d.framebuffer, nullptr);
    EXPECT_NE(d.readOnlyDepthFramebuffer, nullptr);
    // The same key returns the same storage, and the unchanged call count shows that no
    // framebuffer was made again.
    EXPECT_EQ(&cache.get(depthOnly, nullptr, depth), &d);
    EXPECT_EQ(device.log.count("RenderDevice::createFramebuffer"), 2u);

    device.log.clear();
    RenderFramebufferKey colorOnly;
    colorOnly.colorTargetKey = colorKey;
    RenderFramebufferStorage &c = cache.get(colorOnly, color, nullptr);
    made = device.log.named("RenderDevice::createFramebuffer");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args, (std::vector<uint64_t>{1, 0, 0}));
    EXPECT_EQ(c.readOnlyDepthFramebuffer, nullptr);

    RenderFramebufferKey pair = colorOnly;
    pair.depthTargetKey = depthKey;
    RenderFramebufferKey overridden = pair;
    // The discriminator separates storages whose target keys are equal, as happens when an
    // override stands in for a managed target.
    overridden.discriminator = 7;
    EXPECT_NE(pair.hash(), overridden.hash());
    // The hash covers 36 bytes: two target keys of 16 bytes and the 4-byte discriminator.
    EXPECT_EQ(pair.hash(), XXH3_64bits(&pair, 36));
    cache.get(pair, color, depth);
    cache.get(overridden, color, depth);
    EXPECT_EQ(cache.storageMap.size(), 4u);

    // Of the four storages, the depth-only one and both pairs use this depth target. They go, and
    // the colour-only one stays.
    cache.destroyAllWithRenderTarget(depth);
    ASSERT_EQ(cache.storageMap.size(), 1u);
    EXPECT_EQ(cache.storageMap.begin()->second.colorTarget, color);
    cache.destroyAll();
    EXPECT_TRUE(cache.storageMap.empty());
}

// The dummy and downsampled textures are named; a depth target's framebuffer
// has the dummy as colour and the depth texture as depth.
TEST(RenderTarget, SecondaryTexturesAreNamed) {
    rhi_test::RecordingDevice device;
    DLR::RenderWorker worker(&device, "Test", rhi::RenderCommandListType::DIRECT);
    // None of the library's setup functions is called, since the test looks only at names, sizes
    // and recorded calls.
    DLR::ShaderLibrary library(false, false);
    RenderTarget depth(0x1000, 2, {}, false);
    depth.resize(&worker, 64, 32);
    depth.setupDepthFramebuffer(&worker);
    ASSERT_NE(depth.dummyTexture, nullptr);
    const auto *dummy = static_cast<rhi_test::RecordingTexture *>(depth.dummyTexture.get());
    EXPECT_EQ(dummy->name, "Render Target Dummy");
    EXPECT_EQ(dummy->desc.width, 64u);
    EXPECT_EQ(dummy->desc.format, RenderTarget::colorBufferFormat(false));
    // The name holds the address in decimal: 0x1000 is 4096.
    EXPECT_EQ(static_cast<rhi_test::RecordingTexture *>(depth.texture.get())->name, "Render Target Depth #4096");

    RenderTarget color(0x2000, 1, {}, false);
    color.resize(&worker, 64, 32);
    color.downsampleMultiplier = 3;
    color.downsampleTarget(&worker, library);
    const auto *downsampled = static_cast<rhi_test::RecordingTexture *>(color.downsampledTexture.get());
    ASSERT_NE(downsampled, nullptr);
    EXPECT_EQ(downsampled->name, "Render Target Downsampled");
    // The division rounds down: 64 / 3 = 21 and 32 / 3 = 10.
    EXPECT_EQ(downsampled->desc.width, 21u);
    EXPECT_EQ(downsampled->desc.height, 10u);
    const auto dispatches = device.log.named("RenderCommandList::dispatch");
    ASSERT_EQ(dispatches.size(), 1u);
    // The group counts round up so that the edge texels are covered: 21 x 10 texels take 3 x 2
    // groups, as with groups of 8 x 8.
    EXPECT_EQ(dispatches[0].args[1], 3u);
    EXPECT_EQ(dispatches[0].args[2], 2u);
}
