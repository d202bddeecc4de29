// The screen update of each retrace: whether a new picture must be shown,
// the capture of the guest image the VI shows, and the present record.
#include <algorithm>
#include <cstring>
#include <mutex>

#include <xxhash.h>

#include "dlr/display_lists/state.h"
#include "dlr/framebuffers/texture_cache_palettes.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

void State::updateScreen(const VI &vi, bool forced) {
    if (context.presentQueue == nullptr) {
        return;
    }
    PresentProducer &presents = *context.presentQueue;
    const bool developerMode = context.userConfig != nullptr && context.userConfig->developerMode;
    if (debugger.paused && !forced) {
        // The game's new registers wait; the last frame is shown again with
        // the debugger's current views.
        rerenderPaused(developerMode);
        return;
    }
    // The developer window answers once display lists stopped coming (while
    // they come, their frames show what they drew, and a frame built here
    // would show the workload they handed over, emptied); once it is closed,
    // the picture is presented once more without it.
    const bool toolsShown = developerMode && context.developerUI != nullptr && context.developerUI->isShown();
    const bool presentForTools = toolsShown || developerWindowPresented;
    if (!forced) {
        if (toolsShown && screenUpdatesWithoutDeveloperFrame >= StillScreenUpdates) {
            context.developerUI->inspect(*this);
        }
        screenUpdatesWithoutDeveloperFrame = std::min(screenUpdatesWithoutDeveloperFrame + 1, StillScreenUpdates);
        developerWindowPresented = toolsShown;
    }
    if (repeatedPresentPending) {
        presents.finishedPrevious(presentCount);
        repeatedPresentPending = false;
    }
    PresentRecord &slot = presents.writePresent();
    slot.operations.clear();
    slot.ramImage.clear();
    const bool instant = context.enhancementConfig != nullptr &&
                         context.enhancementConfig->presentation.mode ==
                             EnhancementConfiguration::PresentationMode::PresentEarly;
    const uint32_t address = vi.framebufferAddress();
    const uint2 view = vi.viewRect();
    const uint8_t siz = vi.pixelSize();
    const bool visible = vi.isVisible();

    bool changed = false;
    if (!forced) {
        changed = vi.differs(lastScreenVI);
        lastScreenVI = vi;
        if (visible) {
            if (changed) {
                viChangedTimer.logAndRestart();
                viHistory.push(vi, view.x);
                viHistory.pushFrameInterval(unchangedScreenCount + 1);
                unchangedScreenCount = 0;
            } else {
                unchangedScreenCount++;
            }
        }
        if (instant && !presentForTools) {
            return;
        }
    }

    screenUpdateCpuTimer.start();
    bool imageChanged = false;
    bool ramChanged = false;
    if (visible) {
        Framebuffer *fb = framebufferManager.find(address);
        uint64_t hash = 0;
        if (fb != nullptr && fb->width == view.x && fb->siz == siz &&
            FramebufferManager::hashTrackedBytes(*fb, rdram, hash) && hash != fb->ramHash && hasGPU()) {
            // The game wrote the shown image itself.
            RenderWorker *worker = context.framebufferGraphicsWorker;
            // The present thread's order: the change pool, then the
            // framebuffers.
            std::lock_guard pool(presents.changePoolMutex);
            std::unique_lock<std::mutex> framebuffers;
            if (context.sharedRenderState != nullptr) {
                framebuffers = std::unique_lock(context.sharedRenderState->framebufferMutex);
            }
            {
                TextureCachePalettes palettes(*context.textureCache);
                RenderWorkerExecution execution(worker);
                thread_local std::vector<uint32_t> discards;
                discards.clear();
                framebufferManager.uploadRAMChanges(worker, &fb, 1, presents.operationsChangePool, rdram, false,
                                                    slot.operations, discards, *context.shaderLibrary);
                framebufferManager.performOperations(worker, presents.operationsChangePool, nullptr,
                                                     *context.shaderLibrary, &palettes, slot.operations,
                                                     renderTargetManager, {1.0f, 1.0f}, uint32_t(fullSyncCount),
                                                     fullSyncCount, nullptr);
            }
            if (!slot.operations.empty() && slot.operations[0].type == FramebufferOperation::Type::WriteChanges) {
                fb->ramHash = hash;
                imageChanged = true;
            } else {
                slot.operations.clear();
            }
        }
        if (siz == 2 || siz == 3) {
            const uint64_t bytes = uint64_t(view.x) * view.y * (siz == 2 ? 2 : 4);
            // An image that leaves the guest memory is not captured.
            const uint8_t *image = bytes <= UINT32_MAX ? fromRDRAM(address, uint32_t(bytes)) : nullptr;
            if (image != nullptr) {
                slot.ramImage.assign(image, image + bytes);
                const uint64_t imageHash = XXH3_64bits(slot.ramImage.data(), bytes);
                ramChanged = imageHash != lastScreenHash;
                lastScreenHash = imageHash;
            }
        }
    }

    const bool present = forced || changed || imageChanged;
    // A redraw for the developer window alone never waits for a slot: a
    // record still waiting to be taken draws the window's newest frame too,
    // and the ring keeps its room for the game's new pictures.
    const bool redrawTools = presentForTools && !presents.hasWaitingPresent();
    if (present || ramChanged || redrawTools) {
        slot.vi = vi;
        stampPresent(slot, false);
        presents.advanceWriteCursor();
        if (!present) {
            viHistory.pushFrameInterval(unchangedScreenCount);
            unchangedScreenCount = 0;
        }
    }
    screenUpdateCpuTimer.end();
}

void State::rerenderPaused(bool developerMode) {
    // Waiting first keeps the window from marking calls the workload thread
    // is still drawing. This thread also ends the game's tasks: while the
    // frame handed over last is still drawn or shown, the screen update
    // passes instead, so that a frame slower to draw than a retrace does not
    // hold the game back.
    Workload *workload = nullptr;
    PresentRecord *present = nullptr;
    if (workloadCount > 0 && presentCount > 0) {
        if (!context.workloadQueue->finished(workloadCount) || !context.presentQueue->finished(presentCount)) {
            return;
        }
        workload = context.workloadQueue->finishedPrevious(workloadCount);
        present = workload != nullptr ? context.presentQueue->finishedPrevious(presentCount) : nullptr;
    }
    pausedWorkload = present != nullptr ? workload : nullptr;
    if (developerMode) {
        inspect();
    }
    if (pausedWorkload == nullptr) {
        return;
    }
    stampWorkload(*workload, true);
    // The framebuffer operations were carried out when it was first shown.
    present->operations.clear();
    stampPresent(*present, true);
    context.workloadQueue->repeatPrevious();
    context.presentQueue->repeatPrevious();
    repeatedPresentPending = true;
}

void State::inspect() {
    if (context.developerUI != nullptr) {
        context.developerUI->inspect(*this);
        screenUpdatesWithoutDeveloperFrame = 0;
    }
}

}  // namespace DLR
