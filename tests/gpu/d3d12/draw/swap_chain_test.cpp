// The Direct3D 12 swap chain over a fake of its DXGI seam (this platform
// has no DXGI): creation, presents, waits and resizes; and the seam of this
// platform, behind which nothing can be created.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"

namespace {

using namespace rhi;

// Creates swap chains through the public queue interface and checks what reaches DXGI, with a fake
// factory and a fake native swap chain behind it. Both fakes write to one log owned by the fixture
// and also read from it: a test changes the window size there and the code sees it on its next
// query. useFake() has to run before make(); a test that leaves it out gets the platform's own
// factory. The log has to outlive each swap chain, since destroying one still reports a closed
// handle.
struct FakeSwapChainLog {
    std::vector<D3D12SwapChainSurface> created;
    std::vector<uint32_t> associations;
    std::vector<std::pair<uint32_t, uint32_t>> presents;  // interval, flags
    std::vector<uint32_t> resizes;                        // flags
    uint32_t latency = 0;
    int waits = 0;
    int closes = 0;
    uint32_t width = 640, height = 360;
    // Not zero, so an index taken from the native swap chain can be told from a default one.
    uint32_t backBufferIndex = 1;
    // Adds up over the life of the log: three at creation and three more after a resize make six.
    int buffersHandedOut = 0;
};

struct FakeNativeSwapChain : D3D12NativeSwapChain {
    FakeSwapChainLog &log;
    std::vector<ID3D12Resource *> buffers;

    FakeNativeSwapChain(FakeSwapChainLog &log, std::vector<ID3D12Resource *> buffers) : log(log), buffers(std::move(buffers)) {}
    ~FakeNativeSwapChain() override {
        for (ID3D12Resource *buffer : buffers) buffer->Release();
    }
    HRESULT setMaximumFrameLatency(uint32_t latency) override {
        log.latency = latency;
        return S_OK;
    }
    HANDLE getFrameLatencyWaitableObject() override { return reinterpret_cast<HANDLE>(0x1234); }
    HRESULT getBuffer(uint32_t index, ID3D12Resource **resource) override {
        // The caller gets a reference of its own, apart from the one held here until destruction.
        // Without it, the caller's release and the destructor's would both give up the same
        // reference.
        buffers[index]->AddRef();
        *resource = buffers[index];
        log.buffersHandedOut++;
        return S_OK;
    }
    uint32_t getCurrentBackBufferIndex() override { return log.backBufferIndex; }
    HRESULT present(uint32_t interval, uint32_t flags) override {
        log.presents.push_back({interval, flags});
        return S_OK;
    }
    // Only the flags are noted; the buffers stay the ones made at creation, at their first size. A
    // new size reported by a texture after a resize therefore can't come from the resource.
    HRESULT resizeBuffers(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t flags) override {
        log.resizes.push_back(flags);
        return S_OK;
    }
};

struct FakeSwapChainFactory : D3D12SwapChainFactory {
    FakeSwapChainLog &log;
    ID3D12Device *device;

    FakeSwapChainFactory(FakeSwapChainLog &log, ID3D12Device *device) : log(log), device(device) {}
    HRESULT createSwapChainForWindow(ID3D12CommandQueue *queue, const RenderWindow &, const D3D12SwapChainSurface &surface,
                                     std::unique_ptr<D3D12NativeSwapChain> &swapChain) override {
        // EXPECT and not ASSERT, because the fatal form returns without a value and compiles only
        // in functions returning void.
        EXPECT_NE(queue, nullptr);
        log.created.push_back(surface);
        std::vector<ID3D12Resource *> buffers;
        // The buffers are real device resources created in the present state, which is the state
        // the swap chain's textures are expected to start with.
        for (uint32_t i = 0; i < surface.bufferCount; i++) {
            D3D12_HEAP_PROPERTIES heap = {};
            heap.Type = D3D12_HEAP_TYPE_DEFAULT;
            D3D12_RESOURCE_DESC desc = {};
            desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
            desc.Width = surface.width;
            desc.Height = surface.height;
            desc.DepthOrArraySize = 1;
            desc.MipLevels = 1;
            desc.Format = DXGI_FORMAT(surface.format);
            desc.SampleDesc.Count = 1;
            desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
            ID3D12Resource *buffer = nullptr;
            EXPECT_EQ(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_PRESENT, nullptr,
                                                      __uuidof(ID3D12Resource), reinterpret_cast<void **>(&buffer)),
                      S_OK);
            buffers.push_back(buffer);
        }
        swapChain = std::make_unique<FakeNativeSwapChain>(log, std::move(buffers));
        return S_OK;
    }
    HRESULT makeWindowAssociation(const RenderWindow &, uint32_t flags) override {
        log.associations.push_back(flags);
        return S_OK;
    }
    void getClientSize(const RenderWindow &, uint32_t &width, uint32_t &height) override {
        width = log.width;
        height = log.height;
    }
    // Waits and closes are only counted, so the made-up handle from getFrameLatencyWaitableObject
    // never reaches the system.
    void waitForObject(HANDLE) override { log.waits++; }
    void closeObject(HANDLE) override { log.closes++; }
};

class D3D12SwapChainTest : public rhi_test::D3D12Test {
protected:
    void SetUp() override {
        D3D12Test::SetUp();
        if (HasFatalFailure()) return;
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    }
    D3D12Interface *d3d12Interface() const { return static_cast<D3D12Interface *>(renderInterface.get()); }
    void useFake() {
        d3d12Interface()->swapChainFactory = std::make_shared<FakeSwapChainFactory>(log, d3d12Device()->d3d);
    }
    // No size is set here: the swap chain learns it from getClientSize, that is from log.width and
    // log.height.
    std::unique_ptr<RenderSwapChain> make(bool syncByWait = false) {
        RenderSwapChainDesc desc;
        desc.format = RenderFormat::B8G8R8A8_UNORM;
        desc.textureCount = 3;
        desc.syncByWait = syncByWait;
        desc.maxFrameLatency = 2;
        return queue->createSwapChain(desc);
    }
    static D3D12Texture *texture(RenderSwapChain *swapChain, uint32_t i) {
        return static_cast<D3D12Texture *>(swapChain->getTexture(i));
    }

    FakeSwapChainLog log;
    std::unique_ptr<RenderCommandQueue> queue;
};

TEST_F(D3D12SwapChainTest, CreationDescribesAFlipSwapChainAndWrapsItsBuffersInThePresentState) {
    useFake();
    std::unique_ptr<RenderSwapChain> swapChain = make();
    ASSERT_EQ(log.created.size(), 1u);
    const D3D12SwapChainSurface &surface = log.created[0];
    EXPECT_EQ(surface.width, 640u);
    EXPECT_EQ(surface.height, 360u);
    EXPECT_EQ(surface.format, uint32_t(DXGI_FORMAT_B8G8R8A8_UNORM));
    EXPECT_EQ(surface.bufferCount, 3u);
    EXPECT_EQ(surface.bufferUsage, 0x20u);
    EXPECT_EQ(surface.swapEffect, 4u);
    EXPECT_EQ(surface.flags, 0x40u);  // no tearing here
    // The braces make a list of one element, so this expects a single association call with flags
    // 2, not two calls.
    EXPECT_EQ(log.associations, std::vector<uint32_t>{2});
    EXPECT_EQ(log.latency, 2u);
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_FALSE(swapChain->needsResize());
    ASSERT_EQ(swapChain->getTextureCount(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        D3D12Texture *t = texture(swapChain.get(), i);
        EXPECT_NE(t->d3d, nullptr);
        EXPECT_EQ(t->desc.width, 640u);
        EXPECT_EQ(t->layout, RenderTextureLayout::PRESENT);
        EXPECT_EQ(t->resourceStates, uint32_t(D3D12_RESOURCE_STATE_PRESENT));
        EXPECT_EQ(t->desc.flags, RenderTextureFlag::RENDER_TARGET);
    }
    // With three buffers 99 is out of range, so the 1 found afterwards must have been written by
    // the call.
    uint32_t index = 99;
    EXPECT_TRUE(swapChain->acquireTexture(nullptr, &index));
    EXPECT_EQ(index, 1u);
    swapChain->wait();
    // One wait in total, so neither creation nor acquireTexture waited by itself.
    EXPECT_EQ(log.waits, 1);
    EXPECT_EQ(swapChain->getRefreshRate(), 0u);
    swapChain.reset();
    EXPECT_EQ(log.closes, 1);
}

TEST_F(D3D12SwapChainTest, PresentIntervalAndFlagsFollowVsyncWaitingAndTearing) {
    struct Case {
        bool vsync, syncByWait, tearing;
        uint32_t interval, flags;
    };
    // Interval 1 needs vsync without syncByWait, so the second case drops to 0. The flag 0x200
    // needs tearing support with vsync off, so the first case goes without it although tearing is
    // supported.
    for (const Case &c : {Case{true, false, true, 1, 0}, Case{true, true, true, 0, 0}, Case{false, false, true, 0, 0x200},
                          Case{false, false, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.vsync) + std::to_string(c.syncByWait) + std::to_string(c.tearing));
        // Set before make(), because tearing support also changes the creation flags, from 0x40 to
        // 0x840.
        d3d12Interface()->tearingSupported = c.tearing;
        useFake();
        // The log lasts across the cases, so presents is emptied for the count below, while
        // created keeps growing and is read from its back.
        log.presents.clear();
        std::unique_ptr<RenderSwapChain> swapChain = make(c.syncByWait);
        EXPECT_EQ(log.created.back().flags, c.tearing ? 0x840u : 0x40u);
        swapChain->setVsyncEnabled(c.vsync);
        EXPECT_TRUE(swapChain->present(0, nullptr, 0));
        ASSERT_EQ(log.presents.size(), 1u);
        EXPECT_EQ(log.presents[0], std::make_pair(c.interval, c.flags));
    }
}

TEST_F(D3D12SwapChainTest, AMinimisedWindowRefusesTheResizeAndKeepsTheTextures) {
    useFake();
    std::unique_ptr<RenderSwapChain> swapChain = make();
    ID3D12Resource *before = texture(swapChain.get(), 0)->d3d;
    // One zero side is enough: the height is still 360.
    log.width = 0;
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_FALSE(swapChain->resize());
    EXPECT_TRUE(log.resizes.empty());
    EXPECT_EQ(texture(swapChain.get(), 0)->d3d, before);
    EXPECT_TRUE(swapChain->isEmpty());

    // A real size again: the buffers are fetched anew, in the present state.
    log.width = 800;
    log.height = 600;
    // Layout and state are moved off their present values, so the checks below show that resize()
    // sets them again and doesn't just find them unchanged.
    texture(swapChain.get(), 2)->layout = RenderTextureLayout::COLOR_WRITE;
    texture(swapChain.get(), 2)->resourceStates = D3D12_RESOURCE_STATE_RENDER_TARGET;
    EXPECT_TRUE(swapChain->resize());
    EXPECT_EQ(log.resizes, std::vector<uint32_t>{0x40});
    EXPECT_EQ(swapChain->getWidth(), 800u);
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_EQ(log.buffersHandedOut, 6);
    EXPECT_EQ(texture(swapChain.get(), 2)->desc.height, 600u);
    EXPECT_EQ(texture(swapChain.get(), 2)->layout, RenderTextureLayout::PRESENT);
    EXPECT_EQ(texture(swapChain.get(), 2)->resourceStates, uint32_t(D3D12_RESOURCE_STATE_PRESENT));
}

TEST_F(D3D12SwapChainTest, WithoutDXGITheSwapChainStaysEmpty) {
    // Capturing has to start before make(), where the message is printed. The text is compared
    // whole, so further output on stderr would fail the test too.
    testing::internal::CaptureStderr();
    std::unique_ptr<RenderSwapChain> swapChain = make();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateSwapChainForHwnd failed with error code 0x80004001.\n");
    // A failed creation still returns an object, which then refuses presents, resizes and acquires
    // by returning false.
    ASSERT_NE(swapChain, nullptr);
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_FALSE(swapChain->present(0, nullptr, 0));
    EXPECT_FALSE(swapChain->resize());
    uint32_t index = 0;
    EXPECT_FALSE(swapChain->acquireTexture(nullptr, &index));
}

} // namespace
