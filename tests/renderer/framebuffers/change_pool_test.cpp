#include <gtest/gtest.h>

#include "dlr/frame/framebuffer_change_pool.h"
#include "gpu_fixture.h"

namespace {

using ChangePoolTest = dlr_test::RenderWorkerTest;
using DLR::FramebufferChange;

// Sizes round up to 32 and must match exactly; a used entry is never handed
// out twice; reset frees every entry and the search goes in id order.
TEST_F(ChangePoolTest, RoundsSizesAndReusesFreeEntriesInIdOrder) {
    DLR::FramebufferChangePool pool;
    FramebufferChange &first = pool.get(worker.get(), FramebufferChange::Color, 320, 240, false);
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.width, 320u);
    EXPECT_EQ(first.height, 256u);
    EXPECT_TRUE(first.used);
    ASSERT_NE(first.pixelTexture, nullptr);
    ASSERT_NE(first.booleanTexture, nullptr);
    ASSERT_NE(first.drawDescriptorSet->get(), nullptr);
    ASSERT_NE(first.outputDescriptorSet->get(), nullptr);

    FramebufferChange &second = pool.get(worker.get(), FramebufferChange::Color, 310, 237, false);
    EXPECT_EQ(second.id, 2u);
    EXPECT_EQ(second.width, 320u);
    EXPECT_EQ(second.height, 256u);

    pool.reset();
    EXPECT_FALSE(first.used);
    EXPECT_EQ(pool.get(worker.get(), FramebufferChange::Color, 310, 237, false).id, 1u);
    EXPECT_EQ(pool.get(worker.get(), FramebufferChange::Color, 320, 240, false).id, 2u);

    // A larger free entry is not taken; ids keep growing across resets.
    pool.reset();
    EXPECT_EQ(pool.get(worker.get(), FramebufferChange::Color, 100, 100, false).id, 3u);
    EXPECT_EQ(pool.find(3)->width, 128u);
    EXPECT_EQ(pool.find(99), nullptr);
}

// Entries match by type and size only: colour and depth never mix, and the
// HDR flag plays no part in matching.
TEST_F(ChangePoolTest, MatchesByTypeAndSizeOnly) {
    DLR::FramebufferChangePool pool;
    const uint64_t hdrColor = pool.get(worker.get(), FramebufferChange::Color, 64, 64, true).id;
    const uint64_t depth = pool.get(worker.get(), FramebufferChange::Depth, 64, 64, false).id;
    EXPECT_NE(hdrColor, depth);
    pool.release(hdrColor);
    pool.release(depth);
    pool.release(1234);  // never given out: no effect

    EXPECT_EQ(pool.get(worker.get(), FramebufferChange::Depth, 64, 64, false).id, depth);
    EXPECT_EQ(pool.get(worker.get(), FramebufferChange::Color, 64, 64, false).id, hdrColor);
    EXPECT_EQ(pool.find(depth)->type, uint32_t(FramebufferChange::Depth));
    EXPECT_TRUE(pool.find(depth)->used);
    EXPECT_EQ(pool.changeMap.size(), 2u);
}

}  // namespace
