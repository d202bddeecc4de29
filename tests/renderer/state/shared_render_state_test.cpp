/*
 * Checks the state shared by the renderer's parts: its starting values, its setters and the switch
 * to another sample count. The setter tests work on change flags, which they put into the opposite
 * state first, so that a passing check proves the setter wrote them. The multisampling test fills
 * the managers, switches, and then looks at what was dropped and what stayed.
 */
#include <gtest/gtest.h>

#include "dlr/state/shared_render_state.h"

using DLR::SharedRenderState;

TEST(SharedRenderState, InitialValues) {
    SharedRenderState s;
    EXPECT_TRUE(s.userConfigChanged);
    EXPECT_TRUE(s.discardFramebuffers);
    EXPECT_FALSE(s.userConfigApplied);
    EXPECT_FALSE(s.windowSizeChanged);
    EXPECT_EQ(s.resolutionScale, DLR::float2(1.0f, 1.0f));
    EXPECT_EQ(s.userConfig, DLR::UserConfiguration());
    EXPECT_TRUE(s.emulatorConfig.dither.postBlendNoise);
    EXPECT_EQ(s.enhancementConfig.presentation.mode, DLR::EnhancementConfiguration::PresentationMode::SkipBuffering);
    // Only a lower bound, since the standard library may choose more buckets than requested. With
    // a load factor of 1.0, eight addresses fit before a rehash.
    EXPECT_GE(s.seenAddresses.bucket_count(), 8u);
    EXPECT_EQ(s.seenAddresses.max_load_factor(), 1.0f);
    EXPECT_EQ(s.presentStates[1].produced, 0u);
}

TEST(SharedRenderState, Setters) {
    SharedRenderState s;
    // Both flags start out the other way round from what the setter must leave: a new
    // configuration is changed and not yet applied. The false argument likewise has to overwrite
    // discardFramebuffers, which starts as true.
    s.userConfigChanged = false;
    s.userConfigApplied = true;
    DLR::UserConfiguration config;
    config.refreshRateTarget = 144;
    s.setUserConfiguration(config, false);
    EXPECT_EQ(s.userConfig.refreshRateTarget, 144);
    EXPECT_TRUE(s.userConfigChanged);
    EXPECT_FALSE(s.discardFramebuffers);
    EXPECT_FALSE(s.userConfigApplied);

    s.setSwapChainSize(1280, 720);
    EXPECT_TRUE(s.windowSizeChanged);
    s.windowSizeChanged = false;
    // The same size again must not raise the flag; one more row, 721, is enough to do so.
    s.setSwapChainSize(1280, 720);
    EXPECT_FALSE(s.windowSizeChanged);
    s.setSwapChainSize(1280, 721);
    EXPECT_TRUE(s.windowSizeChanged);
    EXPECT_EQ(s.swapChainHeight, 721u);

    s.setRefreshRate(144);
    EXPECT_EQ(s.displayRefreshRate, 144u);
    DLR::EnhancementConfiguration enhancement;
    enhancement.presentation.removeBlackBorders = false;
    s.setEnhancementConfiguration(enhancement);
    EXPECT_FALSE(s.enhancementConfig.presentation.removeBlackBorders);
    DLR::EmulatorConfiguration emulator;
    emulator.framebuffer.copyWithGPU = false;
    s.setEmulatorConfiguration(emulator);
    EXPECT_FALSE(s.emulatorConfig.framebuffer.copyWithGPU);
}

TEST(SharedRenderState, UpdateMultisampling) {
    SharedRenderState s;
    EXPECT_TRUE(s.framebufferManager.framebuffers.empty());
    EXPECT_TRUE(s.renderTargetManager.targetMap.empty());
    EXPECT_EQ(s.renderTargetManager.multisampling.sampleCount, 1u);
    EXPECT_TRUE(s.interpolationTargets.empty());

    const DLR::RenderTargetKey key(0x100000, 320, 2, 1);
    // Without this entry the check for an empty map after the switch would pass trivially.
    s.renderTargetManager.get(key);
    s.framebufferManager.get(0x100000, 2, 320, 240);
    rhi::RenderMultisampling ms;
    ms.sampleCount = 4;
    s.updateMultisampling(ms);
    EXPECT_TRUE(s.presentStates[0].skipRest);
    EXPECT_TRUE(s.presentStates[1].skipRest);
    EXPECT_TRUE(s.renderTargetManager.targetMap.empty());
    // The same key now yields a target with 4 samples instead of the initial 1, so the old target
    // was not reused.
    EXPECT_EQ(s.renderTargetManager.get(key)->multisampling.sampleCount, 4u);
    // Framebuffer records are not render targets: they stay.
    EXPECT_NE(s.framebufferManager.find(0x100000), nullptr);
}
