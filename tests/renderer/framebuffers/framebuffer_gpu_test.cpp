#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlr/framebuffers/framebuffer_manager.h"
#include "gpu_fixture.h"

namespace {

using DLR::FramebufferChange;

class FramebufferGpuTest : public dlr_test::ShaderLibraryWorkerTest {
protected:
    // Guest-order bytes to guest memory's host word order, and back.
    static std::vector<uint8_t> swapWords(const std::vector<uint8_t> &bytes) {
        std::vector<uint8_t> out(bytes.size());
        for (size_t i = 0; i < bytes.size(); i++) {
            out[i] = bytes[(i & ~size_t(3)) + ((i & 3) ^ 3)];
        }
        return out;
    }
};

// Rows of 16-bit pixels go from a RAM snapshot through a change to a render
// target and back into guest memory, where they land in host word order;
// rows outside the read-back keep their bytes.
TEST_F(FramebufferGpuTest, RowsRoundTripThroughTheGpuIntoGuestByteOrder) {
    const uint32_t width = 8, height = 4, address = 0x1000;
    DLR::Framebuffer fb;
    fb.address = address;
    fb.siz = 2;
    fb.width = width;
    fb.height = height;
    fb.ditherCounts[3] = 1;  // no dither: the words come back exactly

    std::vector<uint8_t> guest(width * height * 2);
    for (size_t i = 0; i < guest.size(); i++) {
        guest[i] = uint8_t(i * 37 + 5);
    }
    const std::vector<uint8_t> ram = swapWords(guest);
    DLR::RAMSnapshot snapshot;
    snapshot.add(0, address, ram.data(), uint32_t(ram.size()));
    DLR::FramebufferChangePool pool;
    EXPECT_EQ(fb.copyRAMSnapshotToChangePool(worker.get(), snapshot, pool, 1, 0, 0, 1, height - 1, *library), nullptr);

    FramebufferChange *change;
    {
        DLR::RenderWorkerExecution execution(worker.get());
        change = fb.copyRAMSnapshotToChangePool(worker.get(), snapshot, pool, 1, 0, 0, 0, height, *library);
    }
    ASSERT_NE(change, nullptr);
    const std::vector<uint8_t> texels =
        readTexture(change->pixelTexture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, 4, width, height);

    DLR::RenderTarget target(address, 1, rhi::RenderMultisampling(), false);
    target.resize(worker.get(), width, height);
    writeTexture(target.texture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, texels.data(), 4, width, height);
    {
        DLR::RenderWorkerExecution execution(worker.get());
        fb.copyRenderTargetToRAM(worker.get(), target, width, 1, 3, 0, 0, *library);
    }
    std::vector<uint8_t> memory(ram.size(), 0xEE);
    fb.copyRAMRows(memory.data(), width, 1, 3);
    const uint32_t rowBytes = width * 2;
    for (size_t i = 0; i < memory.size(); i++) {
        const bool copied = i >= rowBytes && i < 3 * rowBytes;
        ASSERT_EQ(memory[i], copied ? ram[i] : 0xEE) << i;
    }
    // Every readback was handed out: guest memory is left alone.
    fb.copyRAMRows(memory.data(), width, 0, 1);
    EXPECT_EQ(memory[0], 0xEE);
}

// A read-back of two bytes changes only their two lanes of the guest word.
TEST_F(FramebufferGpuTest, TwoByteRowsChangeOnlyTheirLanes) {
    DLR::Framebuffer fb;
    fb.siz = 2;
    fb.width = 1;
    fb.ditherCounts[3] = 1;
    DLR::RenderTarget target(0, 1, rhi::RenderMultisampling(), false);
    target.resize(worker.get(), 1, 1);
    const uint8_t white[4] = {255, 255, 255, 255};
    writeTexture(target.texture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, white, 4, 1, 1);
    {
        DLR::RenderWorkerExecution execution(worker.get());
        fb.copyRenderTargetToRAM(worker.get(), target, 1, 0, 1, 0, 0, *library);
    }
    uint8_t word[4] = {0x11, 0x22, 0x33, 0x44};
    fb.copyRAMRows(word, 1, 0, 1);
    EXPECT_EQ(word[0], 0x11);
    EXPECT_EQ(word[1], 0x22);
    EXPECT_EQ(word[2], 0xFF);
    EXPECT_EQ(word[3], 0xFF);
}

// CPU changes become WriteChanges until they reach a quarter of the tracked
// bytes, then a discard when that is allowed; the pool is freed by the next
// frame.
TEST_F(FramebufferGpuTest, UploadRAMChangesWritesChangesUntilAQuarterChanged) {
    const uint32_t address = 0x100, width = 64, height = 40;
    std::vector<uint8_t> rdram(address + width * height * 2, 0);
    DLR::FramebufferManager manager;
    DLR::Framebuffer &fb = manager.get(address, 2, width, height);
    fb.ramTrackedBytes = width * height * 2;
    DLR::Framebuffer *records[] = {&fb};
    std::vector<DLR::FramebufferOperation> operations;
    std::vector<uint32_t> discards = {7};

    auto upload = [&](bool discardAllowed) {
        DLR::RenderWorkerExecution execution(worker.get());
        manager.uploadRAMChanges(worker.get(), records, 1, manager.changePool, rdram.data(), discardAllowed,
                                 operations, discards, *library);
    };
    // The first upload has nothing to compare with: every pixel counts.
    upload(false);
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].type, DLR::FramebufferOperation::Type::WriteChanges);
    EXPECT_EQ(operations[0].writeChanges.address, address);
    const uint64_t firstId = operations[0].writeChanges.changeId;
    EXPECT_TRUE(manager.changePool.find(firstId)->used);
    EXPECT_EQ(fb.ramModifiedBytes, width * height * 2);

    fb.ramModifiedBytes = 0;
    for (uint32_t pixel = 0; pixel < 600; pixel++) {
        rdram[address + pixel * 2] = 0xFF;
    }
    upload(true);
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_NE(operations[0].writeChanges.changeId, firstId);
    EXPECT_EQ(fb.ramModifiedBytes, 1200u);
    EXPECT_EQ(discards, std::vector<uint32_t>{7});

    for (uint32_t pixel = 600; pixel < 640; pixel++) {
        rdram[address + pixel * 2] = 0xFF;
    }
    upload(true);
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(fb.ramModifiedBytes, 1280u);
    EXPECT_EQ(discards, (std::vector<uint32_t>{7, address}));

    rdram[address] = 0x01;
    upload(false);
    EXPECT_EQ(operations.size(), 1u);

    manager.nextFrame();
    EXPECT_FALSE(manager.changePool.find(firstId)->used);
}

}  // namespace
