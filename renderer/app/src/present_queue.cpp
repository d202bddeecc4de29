/*
 * Runs the present thread, which takes records from a ring, waits until the workload a record
 * names has been published, chooses the picture and hands it to the swap chain. One record can
 * become several frames when the workload thread interpolates; counters in the shared present
 * state then tell this thread which targets are ready, and tell the other side which ones have
 * been shown. An inspector UI is built on a thread of its own but gets and loses its window on the
 * present thread, with inspectorMutex guarding the hand-over. setup starts the present thread, and
 * stop joins both.
 */
#include "dlr/app/present_queue.h"

#include <algorithm>

#include "dlr/app/app_support.h"
#include "dlr/app/present_rendering.h"
#include "dlr/app/workload_queue.h"
#include "dlr/gpu_core/thread.h"

namespace DLR {

// A std::thread destroyed while still joinable terminates the program, so both threads are joined
// here.
PresentQueue::~PresentQueue() {
    stop();
}

void PresentQueue::setup(const External &external) {
    ext = external;
    // A renderer given by the caller is kept. Otherwise one is made, provided the device and the
    // shader library exist. Without either, ext.renderer stays null; present tests for that and
    // leaves the picture black.
    if (ext.renderer == nullptr && ext.device != nullptr && ext.shaderLibrary != nullptr) {
        ownRenderer = std::make_unique<PresentFrameRenderer>(*this);
        ext.renderer = ownRenderer.get();
    }
    // Set before the thread exists, because threadLoop ends as soon as it reads false.
    running = true;
    presentThread = std::thread(&PresentQueue::threadLoop, this);
}

// Waits out the record in work: threadLoop holds presentMutex for the rest of a pass once it has
// taken a record, so getting the lock here means that pass is over.
void PresentQueue::synchronize() {
    std::lock_guard lock(presentMutex);
}

// The id alone is not enough, since present publishes it after the first frame and may still use
// the record for later ones; synchronize waits for the rest. Null after a stop, when the record
// may not have been presented at all.
PresentQueue::Present *PresentQueue::finishedPrevious(uint64_t lastId) {
    waitForPresentId(lastId);
    synchronize();
    return running ? &presents[previousCursor()] : nullptr;
}

void PresentQueue::requestStop() {
    {
        // Both conditions are waited on with running in the test. Clearing it under both mutexes
        // keeps a waiter from reading true, missing the notify and sleeping on. scoped_lock takes
        // the pair without a deadlock whatever order others use.
        std::scoped_lock lock(ring.cursorMutex, presentedId.mutex);
        running = false;
    }
    ring.cursorCondition.notify_all();
    presentedId.condition.notify_all();
    // running was cleared without this mutex. Locking and unlocking it lets a waiter that has just
    // tested the flag reach its sleep, so that the notify finds it; the same is done for
    // inspectorMutex below.
    if (ext.sharedRenderState != nullptr) {
        { std::lock_guard lock(ext.sharedRenderState->presentStateMutex); }
        ext.sharedRenderState->presentStateChanged.notify_all();
    }
    { std::lock_guard lock(inspectorMutex); }
    inspectorChanged.notify_all();
}

// May be called again, as the destructor does after stopFrameThreads: the second call finds
// nothing joinable and just repeats the notifies.
void PresentQueue::stop() {
    requestStop();
    if (presentThread.joinable()) {
        presentThread.join();
    }
    // No show starts another builder once running fell.
    std::thread builder;
    {
        // The handle is moved out and joined with the mutex free, because buildInspector has to
        // take inspectorMutex again before it can end.
        std::lock_guard lock(inspectorMutex);
        builder = std::move(inspectorBuilder);
    }
    if (builder.joinable()) {
        builder.join();
    }
    presentedId.condition.notify_all();
}

void stopFrameThreads(WorkloadQueue &workloadQueue, PresentQueue &presentQueue) {
    // Both flags fall before any waiter wakes: a thread released from the
    // other queue's wait must not go on with a record that queue never backed.
    workloadQueue.running = false;
    presentQueue.running = false;
    // The two threads wait for each other: this side for a workload id, the other for a present id
    // or for the present state. Both queues are therefore woken before the first join, which could
    // otherwise block on a thread that nobody wakes.
    workloadQueue.requestStop();
    presentQueue.requestStop();
    workloadQueue.stop();
    presentQueue.stop();
}

// make runs on the builder thread. shown runs later on the present thread, once the window is
// attached, and with inspectorMutex held, which this method and removeInspector take too.
void PresentQueue::showInspector(std::function<std::unique_ptr<Inspector>()> make, std::function<void()> shown) {
    std::lock_guard lock(inspectorMutex);
    inspectorWanted = true;
    // With an inspector shown, ready or in the making, recording the wish is enough. A builder in
    // the middle of make tests inspectorWanted afterwards, so a removal followed by a new show
    // still ends with its inspector in use.
    if (inspectorBuilding || inspector != nullptr || readyInspector != nullptr || !running) {
        return;
    }
    // A builder that is not building has ended, or is about to.
    if (inspectorBuilder.joinable()) {
        // inspectorBuilding falls under this mutex as the builder's last step, so the thread
        // joined here no longer needs the lock held by this call.
        inspectorBuilder.join();
    }
    inspectorBuilder = std::thread(&PresentQueue::buildInspector, this, std::move(make), std::move(shown));
    // The new thread blocks on inspectorMutex until this call returns, so it cannot clear the flag
    // before it is set.
    inspectorBuilding = true;
}

// Runs on the builder thread and leaves a usable inspector in readyInspector. A pass ends with
// that pointer set or with inspectorWanted false, and either one ends the loop.
void PresentQueue::buildInspector(const std::function<std::unique_ptr<Inspector>()> &make,
                                  const std::function<void()> &shown) {
    Thread::setCurrentThreadName("DLR Inspector");
    std::unique_lock lock(inspectorMutex);
    while (inspectorWanted && inspector == nullptr && readyInspector == nullptr && running) {
        // The UI library's current context is process-wide: a removed
        // inspector goes first, and while none is shown no other thread
        // uses a context, so the build needs no lock.
        inspectorChanged.wait(lock, [&] { return retiredInspector == nullptr || !running; });
        if (!running) {
            break;
        }
        // With the lock free during make, the present thread can go on submitting frames and a
        // removal can be recorded.
        lock.unlock();
        // make has to return an object, as the result is used without a null test. Failure is
        // reported through usable().
        std::unique_ptr<Inspector> built = make();
        lock.lock();
        // One that could not be set up has said why; it is never drawn. The
        // present thread gives a wanted one its window.
        if (!built->usable()) {
            inspectorWanted = false;
        } else if (inspectorWanted) {
            readyInspector = std::move(built);
            inspectorShown = shown;
            askPresentThread();
        }
        // A cancelled one holds no SDL cursors yet.
        built.reset();
    }
    inspectorBuilding = false;
}

// Does not destroy anything itself. The inspector is parked in retiredInspector until the present
// thread reaches serveInspector or inspectorFrameEnded, whichever comes first.
void PresentQueue::removeInspector() {
    std::lock_guard lock(inspectorMutex);
    inspectorWanted = false;
    // The present thread ends it: its SDL cursors are freed there, and a
    // frame it drew has ended by then.
    if (inspector != nullptr) {
        retiredInspector = std::move(inspector);
    } else if (readyInspector != nullptr) {
        retiredInspector = std::move(readyInspector);
    }
    if (retiredInspector != nullptr) {
        askPresentThread();
    }
}

// Wakes the present thread out of ring.take. The callers hold inspectorMutex, so the lock order is
// inspectorMutex before ring.cursorMutex; code that nested them the other way round could
// deadlock.
void PresentQueue::askPresentThread() {
    {
        std::lock_guard lock(ring.cursorMutex);
        inspectorErrand = true;
    }
    ring.cursorCondition.notify_all();
}

void PresentQueue::serveInspector() {
    {
        std::lock_guard lock(inspectorMutex);
        // Cleared before the work and under the mutex that those who ask hold. An errand asked
        // later sets the flag again and gets a pass of its own.
        inspectorErrand = false;
        endInspector(retiredInspector);
        if (readyInspector != nullptr) {
            // SDL's part of the set-up on the thread that sets the UI's
            // cursors, so that no other thread changes SDL's list of them.
            if (inspectorWanted && running && readyInspector->attachWindow()) {
                inspector = std::move(readyInspector);
                inspectorShown();
            } else {
                // Reached on a stop or when the window could not be attached. The wish is dropped
                // with the inspector, and a later showInspector starts a new build.
                inspectorWanted = false;
                endInspector(readyInspector);
            }
        }
    }
    inspectorChanged.notify_all();
}

// The window is detached while the object still exists. Taking the owner by reference leaves the
// member null, which is what buildInspector waits for in retiredInspector.
void PresentQueue::endInspector(std::unique_ptr<Inspector> &ended) {
    if (ended != nullptr) {
        ended->detachWindow();
        ended.reset();
    }
}

// Called after the wait for the GPU, so an inspector retired while its frame was in flight can go
// now that its draw commands have finished.
void PresentQueue::inspectorFrameEnded() {
    // Under the lock, as every use of the UI library's process-wide context
    // is but a build while no other inspector exists.
    {
        std::lock_guard lock(inspectorMutex);
        drawnInspector = nullptr;
        endInspector(retiredInspector);
    }
    inspectorChanged.notify_all();
}

// Keeps a semaphore for each swap chain texture, found by the texture's index. The list only
// grows: going from 2 textures to 3 adds one, going back leaves the third unused.
void PresentQueue::ensureReleaseSemaphores() {
    while (releaseSemaphores.size() < ext.swapChain->getTextureCount()) {
        releaseSemaphores.push_back(ext.device->createCommandSemaphore());
    }
}

void PresentQueue::drainWorker() {
    RenderWorkerExecution execution(ext.worker);
}

// Counts all planned frames as presented although none was shown. With frameCount 3, presented
// jumps to 3, which releases a workload thread waiting for one of those targets to become free.
void PresentQueue::skipPresent(const Present &) {
    SharedRenderState &shared = *ext.sharedRenderState;
    {
        std::lock_guard lock(shared.presentStateMutex);
        SharedRenderState::PresentState &state = shared.presentStates[shared.presentStateIndex];
        state.presented = state.frameCount;
    }
    shared.presentStateChanged.notify_all();
}

void PresentQueue::threadLoop() {
    Thread::setCurrentThreadName("DLR Present");
    SharedRenderState &shared = *ext.sharedRenderState;
    rhi::RenderSwapChain *swapChain = ext.swapChain;
    acquireSemaphore = ext.device->createCommandSemaphore();
    ensureReleaseSemaphores();
    const bool displayTiming = ext.device->getCapabilities().displayTiming;
    bool swapChainValid = !swapChain->needsResize();
    // Stands for a rate that is not known. As the largest value it loses each std::min: an unknown
    // swap chain rate and a 60 Hz window give 60.
    uint32_t lastSwapChainRate = 0xFFFFFFFF;
    auto windowRate = [&] { return ext.appWindow != nullptr ? ext.appWindow->getRefreshRate() : 0xFFFFFFFFu; };
    auto refresh = [&] {
        if (ext.appWindow != nullptr) {
            ext.appWindow->detectRefreshRate();
        }
        shared.setRefreshRate(std::min(windowRate(), lastSwapChainRate));
    };

    while (running) {
        // An errand that arrives after this test is not lost, since ring.take is handed the same
        // flag and returns Errand, which leads back here.
        if (inspectorErrand) {
            serveInspector();
        }
        bool morePending = false;
        const int32_t h = ring.take(running, &morePending, &inspectorErrand);
        if (h == FrameRing::Errand) {
            continue;
        }
        if (h < 0) {
            break;
        }
        std::lock_guard presentLock(presentMutex);
        Present &record = presents[h];

        // swapChainValid also falls when an acquire or a present fails, so the next record tries
        // the resize again.
        if (swapChain->needsResize() || !swapChainValid) {
            drainWorker();
            swapChainValid = swapChain->resize();
            // These refer to the textures from before the resize. present makes new ones when it
            // finds the list empty.
            swapChainFramebuffers.clear();
            if (swapChainValid) {
                shared.setSwapChainSize(swapChain->getWidth(), swapChain->getHeight());
                ensureReleaseSemaphores();
            }
            refresh();
        } else if (ext.appWindow != nullptr && ext.appWindow->windowMoved()) {
            refresh();
        }
        if (displayTiming) {
            uint32_t rate = swapChain->getRefreshRate();
            if (rate == 0) {
                rate = 0xFFFFFFFF;
            }
            // Passed on only when it changes. The lower of the two rates counts: a swap chain at
            // 120 in a window at 60 gives 60.
            if (rate != lastSwapChainRate) {
                shared.setRefreshRate(std::min(rate, windowRate()));
                lastSwapChainRate = rate;
            }
        }

        // Nothing to show, or a newer record already waits.
        const bool skip = morePending || swapChain->isEmpty();
        // A record about to be skipped waits too. processWorkload sets up the present state before
        // it publishes the id, and without the wait skipPresent would mark the state of an earlier
        // workload.
        if (ext.workloadQueue != nullptr) {
            ext.workloadQueue->waitForWorkloadId(record.workloadId);
        }
        if (!running) {
            break;
        }
        if (skip) {
            skipPresent(record);
            presentedId.publish(record.presentId);
        } else {
            present(record, swapChainValid);
        }
        // A paused record keeps its operations and is not finished in the ring. For others the
        // change behind a leading WriteChanges goes back to the pool now that present has used it.
        if (!record.paused) {
            if (!record.operations.empty()) {
                std::lock_guard lock(changePoolMutex);
                const FramebufferOperation &first = record.operations.front();
                if (first.type == FramebufferOperation::Type::WriteChanges) {
                    operationsChangePool.release(first.writeChanges.changeId);
                }
                record.operations.clear();
            }
            ring.finish();
        }
    }

    // Leaves the last texture in a known layout; nothing is presented.
    uint32_t index = 0;
    if (!swapChain->isEmpty() && swapChain->acquireTexture(acquireSemaphore.get(), &index)) {
        rhi::RenderCommandList *list = ext.worker->commandList.get();
        list->begin();
        const rhi::RenderTextureBarrier barrier(swapChain->getTexture(index), rhi::RenderTextureLayout::COLOR_WRITE);
        list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->end();
        const rhi::RenderCommandList *lists = list;
        rhi::RenderCommandSemaphore *wait = acquireSemaphore.get();
        // No semaphore is signalled, because no present follows that would wait for it. The fence
        // wait keeps the thread from ending while the GPU still uses the list and the acquire
        // semaphore.
        ext.worker->commandQueue->executeCommandLists(&lists, 1, &wait, 1, nullptr, 0, ext.worker->commandFence.get());
        ext.worker->wait();
    }
}

// Finds the target of the record's picture, from a known framebuffer or from its RAM image, then
// runs the frame loop on it. A failed acquire or present clears swapChainValid, on which
// threadLoop resizes before the next record.
void PresentQueue::present(Present &record, bool &swapChainValid) {
    using PresentationMode = EnhancementConfiguration::PresentationMode;
    SharedRenderState &shared = *ext.sharedRenderState;
    rhi::RenderSwapChain *swapChain = ext.swapChain;
    PresentationMode mode;
    bool removeBlackBorders;
    UserConfiguration::Filtering filtering;
    uint32_t lastGameRate, targetRate;
    {
        std::lock_guard lock(shared.mutex);
        mode = shared.enhancementConfig.presentation.mode;
        removeBlackBorders = shared.enhancementConfig.presentation.removeBlackBorders;
        filtering = shared.userConfig.filtering;
        lastGameRate = shared.lastGameRate;
        targetRate = shared.targetRate;
    }
    uint32_t s = 0;
    {
        std::lock_guard lock(shared.presentStateMutex);
        // Kept for the whole record. Once the first frame has published the present id, the
        // workload thread may go on and flip presentStateIndex while later frames here still
        // belong to this state.
        s = shared.presentStateIndex;
    }
    // Done before the framebuffer search below, as the operations work on the same framebuffer and
    // render target managers.
    if (!record.operations.empty() && ext.renderer != nullptr) {
        std::lock_guard lock(changePoolMutex);
        ext.renderer->performOperations(record.operations, operationsChangePool);
    }

    uint32_t frameCount = 1;
    uint32_t sampleCount = 1;
    RenderTarget *target = nullptr;
    std::unique_lock interpolationLock(shared.interpolationMutex, std::defer_lock);
    const VI &vi = record.vi;
    const uint2 view = vi.viewRect();
    if (vi.isVisible() && view.x > 0 && view.y > 0) {
        // The walk and the marks under the framebuffer lock; the interpolation
        // lock is taken with it released, as the workload thread takes them
        // the other way round.
        bool framebufferPath = false;
        bool needsInterpolationLock = false;
        uint32_t shownAddress = 0;
        {
            std::lock_guard lock(shared.framebufferMutex);
            sampleCount = shared.renderTargetManager.multisampling.sampleCount;
            Framebuffer *originFb = presentFromRAM ? nullptr : shared.framebufferManager.find(vi.framebufferAddress());
            Framebuffer *shownFb = originFb;
            // An override counts only if the VI's own framebuffer was found. Without that one the
            // picture comes from RAM, even if the override's address is known.
            if (originFb != nullptr && record.hasOverride) {
                if (Framebuffer *overridden = shared.framebufferManager.find(record.overrideAddress)) {
                    shownFb = overridden;
                }
            }
            framebufferPath = shownFb != nullptr && originFb != nullptr;
            if (framebufferPath) {
                // processWorkload lists these with the last drawn first. The mark set here is what
                // it later reads to find the displayed target. The walk ends at the shown
                // framebuffer, so the ones after it keep their marks.
                for (uint32_t address : shared.presentCandidateAddresses) {
                    Framebuffer *candidate = shared.framebufferManager.find(address);
                    if (candidate == nullptr) {
                        continue;
                    }
                    candidate->presented = 0;
                    // Shows a freshly drawn buffer without waiting for the VI to reach it. If the
                    // VI points at A while B was just drawn, and the history holds B with the same
                    // width, pixel size and output mode, B is shown now.
                    if (!record.hasOverride && mode == PresentationMode::SkipBuffering) {
                        for (const VIHistory::Entry &entry : viHistory.entries) {
                            if (entry.vi.framebufferAddress() == address && candidate->width == entry.framebufferWidth &&
                                candidate->siz == entry.vi.pixelSize() && entry.vi.sameOutputMode(vi)) {
                                shownFb = candidate;
                                break;
                            }
                        }
                    }
                    if (candidate == shownFb) {
                        candidate->presented = 1;
                        break;
                    }
                }
                shownAddress = shownFb->address;
                // A framebuffer without the mark has no interpolated frames. It is shown once,
                // with the interpolation lock held.
                needsInterpolationLock = shownFb->presented == 0;
                if (!needsInterpolationLock) {
                    std::lock_guard stateLock(shared.presentStateMutex);
                    frameCount = std::max<uint32_t>(1, shared.presentStates[s].frameCount);
                }
                if (!record.paused && vi.differs(viHistory.current().vi)) {
                    viHistory.push(vi, originFb->width);
                }
            }
        }
        if (framebufferPath) {
            if (needsInterpolationLock) {
                interpolationLock.lock();
            }
            std::lock_guard lock(shared.framebufferMutex);
            // Found again: the workload thread may have replaced it meanwhile.
            Framebuffer *shownFb = shared.framebufferManager.find(shownAddress);
            if (shownFb != nullptr) {
                const RenderTargetKey key(shownFb->address, shownFb->width, shownFb->siz, 1);
                target = shared.renderTargetManager.get(key, true);
                if (target->isEmpty()) {
                    // Without a target the frame is still presented, cleared to black.
                    target = nullptr;
                } else if (shownFb->isLastWriteDifferent(1) && ext.renderer != nullptr) {
                    // The last write went to the target kept for another usage, so its content is
                    // copied into the one about to be shown.
                    RenderTarget *source = shared.renderTargetManager.get(
                        RenderTargetKey(shownFb->address, shownFb->width, shownFb->siz, static_cast<uint32_t>(shownFb->lastWriteUsage)),
                        true);
                    if (!source->isEmpty()) {
                        ext.renderer->copyFromTarget(target, source, *shownFb);
                    }
                }
            }
        } else {
            interpolationLock.lock();
            if (ext.renderer != nullptr) {
                target = ext.renderer->targetFromRAM(vi, record.ramImage, view.x, view.y);
            }
            if (!record.paused && vi.differs(viHistory.current().vi)) {
                viHistory.push(vi, view.x);
            }
        }
    }

    if (swapChainFramebuffers.empty()) {
        for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
            const rhi::RenderTexture *texture = swapChain->getTexture(i);
            rhi::RenderFramebufferDesc desc;
            desc.colorAttachments = &texture;
            desc.colorAttachmentsCount = 1;
            swapChainFramebuffers.push_back(ext.device->createFramebuffer(desc));
        }
    }

    // Under a UI that covers the frame whole the picture is neither prepared
    // nor drawn: on a software device its full-window pass is most of an idle
    // launcher's cost.
    RenderHookCovers *covers = getRenderHookCovers();
    const bool covered = covers != nullptr && covers();

    rhi::RenderCommandList *list = ext.worker->commandList.get();
    for (uint32_t i = 0; i < frameCount; i++) {
        uint32_t d = 0;
        if (frameCount == 1) {
            std::lock_guard lock(shared.presentStateMutex);
            d = shared.presentStates[s].frameCount;
        } else if (sampleCount > 1 || i > 0) {
            // With multisampling all frames come from interpolation targets; without it frame 0 is
            // the framebuffer's own target. For 3 frames that means targets 0, 1, 2 in the first
            // case, and the own target, then 0 and 1, in the second. processWorkload numbers them
            // the same way.
            const uint32_t j = sampleCount > 1 ? i : i - 1;
            bool produced = false;
            {
                std::unique_lock lock(shared.presentStateMutex);
                const SharedRenderState::PresentState &state = shared.presentStates[s];
                shared.presentStateChanged.wait(
                    lock, [&] { return state.produced > j || (state.produced == j && state.skipRest) || !running; });
                produced = state.produced > j;
                if (produced) {
                    d = state.presented + 1;
                } else {
                    // Nothing more will come, so the loop ends with this pass. Without
                    // multisampling, i = 2 and produced = 1 give min(3, 1) = 1; i is no longer
                    // below frameCount, nothing is drawn, and d marks the whole plan as presented.
                    frameCount = running ? std::min(i + 1, state.produced) : i;
                    d = state.frameCount;
                }
            }
            // The framebuffer lock is never taken inside the present-state lock.
            target = nullptr;
            if (produced) {
                std::lock_guard lock(shared.framebufferMutex);
                target = j < shared.interpolationTargets.size() ? shared.interpolationTargets[j].get() : nullptr;
            }
        }

        bool drawn = false;
        uint32_t index = 0;
        if (i < frameCount && swapChainValid) {
            swapChainValid = swapChain->acquireTexture(acquireSemaphore.get(), &index);
            if (swapChainValid && index < swapChainFramebuffers.size()) {
                rhi::RenderTexture *texture = swapChain->getTexture(index);
                list->begin();
                const rhi::RenderTextureBarrier toWrite(texture, rhi::RenderTextureLayout::COLOR_WRITE);
                list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toWrite, 1);
                PresentImage image;
                if (target != nullptr && ext.renderer != nullptr && !covered) {
                    image = ext.renderer->prepareImage(list, target);
                }
                rhi::RenderFramebuffer *framebuffer = swapChainFramebuffers[index].get();
                list->setFramebuffer(framebuffer);
                // Stays visible wherever nothing is drawn over it, and fills the frame when there
                // is no target.
                list->clearColor(0, rhi::RenderColor{0.0f, 0.0f, 0.0f, 1.0f});
                if (image.texture != nullptr) {
                    const rhi::RenderTextureBarrier toRead(image.texture, rhi::RenderTextureLayout::SHADER_READ);
                    list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
                    ext.renderer->renderVI(list, image, vi, filtering, removeBlackBorders);
                }
                if (RenderHookDraw *draw = getRenderHookDraw()) {
                    draw(list, framebuffer);
                }
                // The lock goes with the submission, before the wait for the
                // GPU: the game's screen updates and the window's events take
                // it too. An inspector taken out meanwhile is kept until the
                // wait ended (removeInspector).
                bool inspectorDrawn = false;
                std::unique_lock inspectorLock(inspectorMutex);
                if (inspector != nullptr) {
                    inspector->draw(list);
                    drawnInspector = inspector.get();
                    inspectorDrawn = true;
                }
                const rhi::RenderTextureBarrier toPresent(texture, rhi::RenderTextureLayout::PRESENT);
                list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
                list->end();
                const rhi::RenderCommandList *lists = list;
                rhi::RenderCommandSemaphore *wait = acquireSemaphore.get();
                // Picked by texture index, so that a semaphore which the present of another
                // texture may still be waiting on is not signalled again.
                rhi::RenderCommandSemaphore *signal = releaseSemaphores[index].get();
                ext.worker->commandQueue->executeCommandLists(&lists, 1, &wait, 1, &signal, 1, ext.worker->commandFence.get());
                inspectorLock.unlock();
                ext.worker->wait();
                if (inspectorDrawn) {
                    inspectorFrameEnded();
                }
                drawn = true;
            }
        }
        // Held until the GPU has finished reading the target. The paths that take this lock show a
        // single frame, so no later pass needs it.
        if (interpolationLock.owns_lock()) {
            interpolationLock.unlock();
        }
        // Comes after the GPU wait, because a raised count lets the workload thread render into
        // that target again. It runs even if nothing was drawn; otherwise a lost swap chain would
        // stall the other thread. Zero means the frame used no interpolation target.
        if (d != 0) {
            {
                std::lock_guard lock(shared.presentStateMutex);
                shared.presentStates[s].presented = d;
            }
            shared.presentStateChanged.notify_all();
        }
        // The workload thread waits for this id before it starts a workload that names it, so it
        // goes out after the first pass whether or not a picture was drawn.
        if (i == 0) {
            presentedId.publish(record.presentId);
        }
        if (drawn && swapChainValid) {
            FrameClock &clock = *ext.clock;
            // Spaces frames only when more are shown than the game makes. At a target of 120 the
            // next one is due 8333333 ns after the last; a lastPresentTime of 0 means there was
            // none yet.
            if (lastPresentTime != 0 && targetRate != 0 && targetRate > lastGameRate) {
                clock.waitUntilNanoseconds(lastPresentTime + static_cast<int64_t>(1000000000u / targetRate));
            }
            if (ext.usePresentWait) {
                swapChain->wait();
            }
            // Read before the present call, so that time spent inside it does not lengthen the
            // next interval.
            lastPresentTime = clock.nowNanoseconds();
            rhi::RenderCommandSemaphore *release = releaseSemaphores[index].get();
            swapChainValid = swapChain->present(index, &release, 1);
            presentTimer.logAndRestart();
        }
    }
}

}  // namespace DLR
