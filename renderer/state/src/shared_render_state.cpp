/*
 * Stores new settings under `mutex` and sets the flags that tell a reader what to redo. Where the
 * version counter is raised, this happens after the fields are written and before the lock is
 * released. updateMultisampling stands apart: it touches present states and render targets,
 * without a lock.
 */
#include "dlr/state/shared_render_state.h"

namespace DLR {

// Starts the address set with at least 8 buckets.
SharedRenderState::SharedRenderState() : seenAddresses(8) {
    seenAddresses.max_load_factor(1.0f);
}

void SharedRenderState::setUserConfiguration(const UserConfiguration &configuration, bool discard) {
    std::scoped_lock lock(mutex);
    userConfig = configuration;
    userConfigChanged = true;
    discardFramebuffers = discard;
    userConfigApplied = false;
    settingsChanged();
}

void SharedRenderState::setEnhancementConfiguration(const EnhancementConfiguration &configuration) {
    std::scoped_lock lock(mutex);
    enhancementConfig = configuration;
}

void SharedRenderState::setEmulatorConfiguration(const EmulatorConfiguration &configuration) {
    std::scoped_lock lock(mutex);
    emulatorConfig = configuration;
    settingsChanged();
}

void SharedRenderState::setSwapChainSize(uint32_t width, uint32_t height) {
    std::scoped_lock lock(mutex);
    // Reporting the same size again, as repeated window events may do, raises neither the flag nor
    // the version.
    if (width != swapChainWidth || height != swapChainHeight) {
        swapChainWidth = width;
        swapChainHeight = height;
        windowSizeChanged = true;
        settingsChanged();
    }
}

void SharedRenderState::setRefreshRate(uint32_t rate) {
    std::scoped_lock lock(mutex);
    if (rate != displayRefreshRate) {
        displayRefreshRate = rate;
        settingsChanged();
    }
}

void SharedRenderState::updateMultisampling(const rhi::RenderMultisampling &multisampling) {
    // Both present states are marked before their render targets are destroyed.
    for (PresentState &state : presentStates) {
        state.skipRest = true;
    }
    renderTargetManager.destroyAll();
    renderTargetManager.setMultisampling(multisampling);
}

}  // namespace DLR
