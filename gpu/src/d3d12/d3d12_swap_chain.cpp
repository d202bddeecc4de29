/*
 * Drives window presentation through a D3D12SwapChainFactory interface, so DXGI and Win32 stay
 * behind virtual calls. The factory made here answers creation with E_NOTIMPL, and a chain built
 * on it keeps a null d3d. The other methods treat that null as "no chain": acquireTexture, present
 * and resize return false, and isEmpty returns true. On a working chain the texture wrappers live
 * as long as the chain, while the native buffers inside them are dropped and fetched again on each
 * resize. Width and height are cached sizes that needsResize compares with the live client area.
 */
#include "d3d12_formats.h"
#include "rhi/d3d12.h"

namespace rhi {

namespace {

constexpr uint32_t UsageRenderTargetOutput = 0x20;
constexpr uint32_t ScalingStretch = 0;
constexpr uint32_t SwapEffectFlipDiscard = 4;
constexpr uint32_t AlphaModeUnspecified = 0;
constexpr uint32_t WindowAssociationNoAltEnter = 2;

// No DXGI and no Win32 windows here.
struct UnavailableSwapChainFactory : D3D12SwapChainFactory {
    HRESULT createSwapChainForWindow(ID3D12CommandQueue *, const RenderWindow &, const D3D12SwapChainSurface &,
                                     std::unique_ptr<D3D12NativeSwapChain> &) override {
        return E_NOTIMPL;
    }
    HRESULT makeWindowAssociation(const RenderWindow &, uint32_t) override { return E_NOTIMPL; }
    // A zero size is what isEmpty and resize read as "nothing to draw to".
    void getClientSize(const RenderWindow &, uint32_t &width, uint32_t &height) override { width = height = 0; }
    void waitForObject(HANDLE) override {}
    void closeObject(HANDLE) override {}
};

} // namespace

std::shared_ptr<D3D12SwapChainFactory> createD3D12SwapChainFactory() {
    return std::make_shared<UnavailableSwapChainFactory>();
}

D3D12SwapChain::D3D12SwapChain(D3D12CommandQueue *commandQueue, const RenderSwapChainDesc &desc)
    : desc(desc), commandQueue(commandQueue) {
    D3D12Interface *renderInterface = commandQueue->device->renderInterface;
    factory = renderInterface->swapChainFactory;
    nativeFormat = d3d12conv::toDXGI(desc.format);
    factory->getClientSize(desc.window, width, height);
    // The waitable flag must be set at creation, or DXGI refuses the latency calls made further
    // down. The finished flags value is kept because resize has to pass the same flags again.
    flags = FlagFrameLatencyWaitableObject;
    if (renderInterface->tearingSupported) {
        flags |= FlagAllowTearing;
    }

    D3D12SwapChainSurface surface;
    surface.width = width;
    surface.height = height;
    surface.format = nativeFormat;
    surface.bufferCount = desc.textureCount;
    surface.bufferUsage = UsageRenderTargetOutput;
    surface.scaling = ScalingStretch;
    surface.swapEffect = SwapEffectFlipDiscard;
    surface.alphaMode = AlphaModeUnspecified;
    surface.flags = flags;
    // The new chain stays in this local until both factory calls have succeeded. A failure in
    // either one returns with d3d still null and textures still empty, so no half-configured chain
    // is ever visible to the other methods.
    std::unique_ptr<D3D12NativeSwapChain> created;
    HRESULT hr = factory->createSwapChainForWindow(commandQueue->d3d, desc.window, surface, created);
    if (FAILED(hr)) {
        reportD3D12Error("CreateSwapChainForHwnd", hr);
        return;
    }
    hr = factory->makeWindowAssociation(desc.window, WindowAssociationNoAltEnter);
    if (FAILED(hr)) {
        reportD3D12Error("MakeWindowAssociation", hr);
        return;
    }
    d3d = std::move(created);
    d3d->setMaximumFrameLatency(desc.maxFrameLatency);
    waitableObject = d3d->getFrameLatencyWaitableObject();

    textures.resize(desc.textureCount);
    // Only the fixed part of each description is filled in here. Size, native buffer and state
    // come from getBackBuffers, which also runs after every successful resize.
    for (std::unique_ptr<D3D12Texture> &texture : textures) {
        texture = std::make_unique<D3D12Texture>();
        texture->device = commandQueue->device;
        texture->desc.dimension = RenderTextureDimension::TEXTURE_2D;
        texture->desc.format = desc.format;
        texture->desc.depth = 1;
        texture->desc.mipLevels = 1;
        texture->desc.arraySize = 1;
        texture->desc.flags = RenderTextureFlag::RENDER_TARGET;
    }
    getBackBuffers();
}

// Buffer references go first, then the chain, and last the waitable handle, which DXGI leaves to
// the application to close.
D3D12SwapChain::~D3D12SwapChain() {
    releaseBackBuffers();
    d3d.reset();
    if (waitableObject != nullptr) {
        factory->closeObject(waitableObject);
    }
}

// Slot i always wraps native buffer i, so the index from acquireTexture can be handed straight to
// getTexture. The pointers are overwritten without a release, so releaseBackBuffers must have run
// if the slots were filled before.
void D3D12SwapChain::getBackBuffers() {
    for (uint32_t i = 0; i < textures.size(); i++) {
        D3D12Texture &texture = *textures[i];
        d3d->getBuffer(i, &texture.d3d);
        texture.desc.width = width;
        texture.desc.height = height;
        // The native state and the portable layout are reset together, because the tracked values
        // of the old buffers say nothing about the new ones.
        texture.resourceStates = D3D12_RESOURCE_STATE_PRESENT;
        texture.layout = RenderTextureLayout::PRESENT;
    }
}

void D3D12SwapChain::releaseBackBuffers() {
    for (std::unique_ptr<D3D12Texture> &texture : textures) {
        releaseCom(texture->d3d);
    }
}

bool D3D12SwapChain::present(uint32_t, RenderCommandSemaphore **, uint32_t) {
    if (d3d == nullptr) {
        return false;
    }
    // With vsync on and syncByWait set, the interval is 0 and the tearing flag stays off, so
    // pacing is left to wait(). With vsync on alone the interval is 1. With vsync off it is 0,
    // plus tearing when the chain was created with that flag; DXGI accepts the tearing flag only
    // with interval 0.
    const uint32_t syncInterval = vsyncEnabled && !desc.syncByWait ? 1 : 0;
    uint32_t presentFlags = 0;
    if (syncInterval == 0 && !vsyncEnabled && (flags & FlagAllowTearing) != 0) {
        presentFlags = PresentAllowTearing;
    }
    return SUCCEEDED(d3d->present(syncInterval, presentFlags));
}

void D3D12SwapChain::wait() {
    if (waitableObject != nullptr) {
        factory->waitForObject(waitableObject);
    }
}

bool D3D12SwapChain::resize() {
    // A minimised window has no size: the swap chain reads as empty and
    // keeps its textures until a real size comes back.
    factory->getClientSize(desc.window, width, height);
    if (width == 0 || height == 0 || d3d == nullptr) {
        return false;
    }
    // ResizeBuffers fails while references to the old back buffers remain, so they are released
    // first. The GPU must have finished with them by then.
    releaseBackBuffers();
    // Zeros tell DXGI to keep the buffer count and format and to take the size from the window's
    // client area.
    HRESULT hr = d3d->resizeBuffers(0, 0, 0, 0, flags);
    if (FAILED(hr)) {
        reportD3D12Error("ResizeBuffers", hr);
        return false;
    }
    getBackBuffers();
    return true;
}

// Compares without touching the cached size; resize is what updates it. A missing chain also
// reports true.
bool D3D12SwapChain::needsResize() const {
    uint32_t clientWidth = 0, clientHeight = 0;
    factory->getClientSize(desc.window, clientWidth, clientHeight);
    return d3d == nullptr || clientWidth != width || clientHeight != height;
}

void D3D12SwapChain::setVsyncEnabled(bool enabled) { vsyncEnabled = enabled; }
bool D3D12SwapChain::isVsyncEnabled() const { return vsyncEnabled; }
uint32_t D3D12SwapChain::getWidth() const { return width; }
uint32_t D3D12SwapChain::getHeight() const { return height; }
RenderTexture *D3D12SwapChain::getTexture(uint32_t textureIndex) { return textures[textureIndex].get(); }
uint32_t D3D12SwapChain::getTextureCount() const { return desc.textureCount; }

bool D3D12SwapChain::acquireTexture(RenderCommandSemaphore *, uint32_t *textureIndex) {
    if (d3d == nullptr) {
        return false;
    }
    *textureIndex = d3d->getCurrentBackBufferIndex();
    return true;
}

RenderWindow D3D12SwapChain::getWindow() const { return desc.window; }
bool D3D12SwapChain::isEmpty() const { return d3d == nullptr || width == 0 || height == 0; }
uint32_t D3D12SwapChain::getRefreshRate() const { return 0; }

} // namespace rhi
