#pragma once
// Settings and per-frame facts shared by the graphics thread, the workload
// thread and the present thread. Every member up to userConfigApplied is
// guarded by `mutex`.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "dlr/state/configurations.h"
#include "dlr/state/user_configuration.h"
#include "dlr/common/vector_types.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "rhi/rhi.h"

namespace DLR {

struct SharedRenderState {
    struct PresentState {
        uint32_t presented = 0;
        uint32_t produced = 0;
        uint32_t frameCount = 0;
        bool skipRest = false;
    };

    uint32_t swapChainWidth = 0;
    uint32_t swapChainHeight = 0;
    uint32_t displayRefreshRate = 0;
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t targetRate = 0;
    UserConfiguration userConfig;
    EnhancementConfiguration enhancementConfig;
    EmulatorConfiguration emulatorConfig;
    bool windowSizeChanged = false;
    // A fresh state asks the first workload to apply the configuration and
    // discard framebuffers.
    bool userConfigChanged = true;
    bool discardFramebuffers = true;
    bool userConfigApplied = false;
    std::mutex mutex;
    // Raised under `mutex` by every change of the sizes, rates,
    // configurations and flags above, so that the workload thread reads them
    // only when it moved. The setters raise it; a direct writer of those
    // fields calls settingsChanged while it holds `mutex`.
    std::atomic<uint64_t> settingsVersion{0};
    void settingsChanged() { settingsVersion.fetch_add(1, std::memory_order_release); }

    // Used by the workload and present threads.
    FramebufferManager framebufferManager;
    RenderTargetManager renderTargetManager;
    // Guards the two managers, the candidate and seen addresses and the
    // interpolation targets.
    std::mutex framebufferMutex;
    uint32_t lastGameRate = 0;  // guarded by `mutex`
    std::vector<uint32_t> presentCandidateAddresses;
    std::unordered_set<uint32_t> seenAddresses;
    std::vector<std::unique_ptr<RenderTarget>> interpolationTargets;

    // Guarded by presentStateMutex; presentStateChanged is signalled when a
    // present state advances.
    PresentState presentStates[2];
    uint32_t presentStateIndex = 0;
    std::mutex presentStateMutex;
    std::condition_variable presentStateChanged;

    // Held by the workload thread for each whole frame it renders.
    std::mutex interpolationMutex;

    SharedRenderState();
    SharedRenderState(const SharedRenderState &) = delete;
    SharedRenderState &operator=(const SharedRenderState &) = delete;

    void setUserConfiguration(const UserConfiguration &configuration, bool discardFramebuffers);
    void setEnhancementConfiguration(const EnhancementConfiguration &configuration);
    void setEmulatorConfiguration(const EmulatorConfiguration &configuration);
    // Marks the window size changed only when it differs.
    void setSwapChainSize(uint32_t width, uint32_t height);
    void setRefreshRate(uint32_t rate);
    // Drops the render targets so they are made again with the new record.
    // Takes no lock: the application calls it only while every thread is idle.
    void updateMultisampling(const rhi::RenderMultisampling &multisampling);
};

}  // namespace DLR
