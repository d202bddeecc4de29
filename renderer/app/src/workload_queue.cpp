/*
 * Runs the thread that renders the game's workloads and decides how many frames each one becomes.
 * threadLoop takes a slot from the ring, waits for the present the workload names and calls
 * processWorkload, which plans the frames with Schedule, renders them and counts them in the
 * shared present state for the present thread. Two present states alternate, so one can be filled
 * while the other is still being shown. A second thread issues small dispatches on the same worker
 * while idle work is switched on, with workerMutex keeping the two apart.
 */
#include "dlr/app/workload_queue.h"

#include <algorithm>
#include <cmath>

#include "dlr/app/frame_rendering.h"
#include "dlr/app/present_queue.h"
#include "dlr/gpu_core/thread.h"
#include "dlr/gpu_core/shader_library.h"

namespace DLR {

WorkloadQueue::WorkloadQueue() {
    for (Workload &workload : workloads) {
        workload.reset();
    }
}

WorkloadQueue::~WorkloadQueue() {
    stop();
}

// ext and running are set before the threads start, since both threads read them at once.
// processWorkload uses ext.renderer without a test, so either the caller supplies one or the
// device must be there to make it.
void WorkloadQueue::setup(const External &external) {
    ext = external;
    if (ext.renderer == nullptr && ext.device != nullptr) {
        ownRenderer = std::make_unique<WorkloadFrameRenderer>(*this);
        ext.renderer = ownRenderer.get();
    }
    running = true;
    workloadThread = std::thread(&WorkloadQueue::threadLoop, this);
    idleThread = std::thread(&WorkloadQueue::idleThreadLoop, this);
}

// Returns once the workload in work is over, as threadLoop holds workloadMutex around
// processWorkload.
void WorkloadQueue::synchronize() {
    std::lock_guard lock(workloadMutex);
}

// With several frames the id goes out after the first of them, so synchronize is needed to wait
// for the others. Null after a stop, when the workload may be unfinished.
Workload *WorkloadQueue::finishedPrevious(uint64_t lastId) {
    waitForWorkloadId(lastId);
    synchronize();
    return running ? &workloads[previousCursor()] : nullptr;
}

void WorkloadQueue::updateMultisampling() {
    if (ext.renderer != nullptr) {
        ext.renderer->updateMultisampling();
    }
}

// Each flag is cleared under the mutex of the condition its waiters test, so
// none of them can miss the wake-up between its test and its wait.
void WorkloadQueue::requestStop() {
    {
        std::scoped_lock lock(ring.cursorMutex, processedWorkloadId.mutex, idleMutex);
        running = false;
    }
    ring.cursorCondition.notify_all();
    processedWorkloadId.condition.notify_all();
    idleCondition.notify_all();
    if (ext.sharedRenderState != nullptr) {
        { std::lock_guard lock(ext.sharedRenderState->presentStateMutex); }
        ext.sharedRenderState->presentStateChanged.notify_all();
    }
}

void WorkloadQueue::stop() {
    requestStop();
    if (workloadThread.joinable()) {
        workloadThread.join();
    }
    if (idleThread.joinable()) {
        idleThread.join();
    }
    // Callers that came after the join are released too.
    processedWorkloadId.condition.notify_all();
}

// Returns how many frames this workload gets. Time is counted in units where a game frame is worth
// targetRate and a shown frame costs rate. At 24 and 60 the first workload owes 60 and gets 2
// frames, costing 48; the next has 12 + 60 = 72 and gets 3. The remainder carried over keeps the
// average exact.
int64_t WorkloadQueue::Schedule::plan(bool interpolate, uint32_t rate, uint32_t targetRate, float &deltaTime) {
    if (!interpolate) {
        deltaTime = rate != 0 ? 1.0f / static_cast<float>(rate) : 1.0f / 30.0f;
        // Clears what interpolated workloads left over, so that the next one starts without an old
        // debt. With no target rate the counters stay as they are.
        if (targetRate != 0) {
            owedTime = consumedTime = 0;
            lastRate = rate;
            lastTargetRate = targetRate;
        }
        return 1;
    }
    // The units depend on both rates, so a remainder from other rates would have no meaning.
    if (rate != lastRate || targetRate != lastTargetRate) {
        owedTime = consumedTime = 0;
        lastRate = rate;
        lastTargetRate = targetRate;
    }
    owedTime += targetRate;
    // rate is not 0 here, because processWorkload interpolates only with a game rate above 0.
    int64_t n = (owedTime - consumedTime) / static_cast<int64_t>(rate);
    deltaTime = 1.0f / static_cast<float>(targetRate);
    // The last batch had to wait for the display, so rendering is ahead of it. One frame is left
    // out but still paid for, turning 3 into 2; a plan of one frame is left alone and the flag
    // stays for later.
    if (n > 1 && catchUpPending) {
        consumedTime += rate;
        n -= 1;
        catchUpPending = false;
    }
    return n;
}

// Gives the start and end of one shown frame as positions between the previous and the current
// game frame, and charges that frame to consumedTime. At 20 and 60 three calls give 0 to 0.33,
// 0.33 to 0.67 and 0.67 to 1. It therefore has to run once for each frame rendered, in order.
void WorkloadQueue::Schedule::weights(uint32_t rate, uint32_t targetRate, float &previousWeight, float &currentWeight) {
    const float target = static_cast<float>(targetRate);
    // A carried remainder can put the start before the previous game frame: with owed 120,
    // consumed 48 and target 60 it is -0.2, clamped to 0.
    previousWeight = std::clamp(static_cast<float>(static_cast<int64_t>(targetRate) - owedTime + consumedTime) / target, 0.0f, 1.0f);
    consumedTime += rate;
    currentWeight = std::clamp(static_cast<float>(static_cast<int64_t>(targetRate) - owedTime + consumedTime) / target, 0.0f, 1.0f);
}

// Derives the settings of one workload from the user's options, the window and the VI size. Reads
// the shared settings without locking, so the caller holds shared.mutex.
WorkloadConfiguration WorkloadQueue::computeConfiguration(const SharedRenderState &shared, uint32_t viWidth, uint32_t viHeight) {
    using Config = UserConfiguration;
    const Config &user = shared.userConfig;
    const uint32_t swapWidth = shared.swapChainWidth;
    const uint32_t swapHeight = shared.swapChainHeight;
    const bool swapKnown = swapWidth != 0 && swapHeight != 0;
    WorkloadConfiguration configuration;

    uint32_t referenceHeight = 240;
    configuration.viAspect = 1.3333334f;
    if (viHeight != 0) {
        configuration.viAspect = static_cast<float>(viWidth) / static_cast<float>(viHeight);
        // The lower bound keeps a very small VI height from asking for a huge scale: with 1080
        // window lines the integer scale stays at 18 or less.
        referenceHeight = std::max<uint32_t>(viHeight, 60);
    }
    const float viAspect = configuration.viAspect;

    switch (user.aspectRatio) {
        case Config::AspectRatio::Expand:
            // Widens but does not narrow. A 1920x1080 window turns 1.333 into 1.778, while a
            // window taller than it is wide keeps the VI's own aspect.
            configuration.targetAspect =
                swapKnown ? std::max(viAspect, static_cast<float>(swapWidth) / static_cast<float>(swapHeight)) : viAspect;
            break;
        case Config::AspectRatio::Manual:
            configuration.targetAspect = static_cast<float>(user.aspectTarget);
            break;
        default:
            configuration.targetAspect = viAspect;
            break;
    }

    configuration.extAspectPercentage = 0.0f;
    if (user.extAspectRatio == Config::AspectRatio::Expand) {
        configuration.extAspectPercentage = 1.0f;
    } else if (user.extAspectRatio == Config::AspectRatio::Manual && swapKnown) {
        // The share of the widening that is granted. With a VI at 1.333, a target at 1.778 and an
        // extended target at 1.556, it is 0.222 / 0.444 = 0.5. It stays 0 unless both are wider
        // than the VI.
        const float e = static_cast<float>(user.extAspectTarget) - viAspect;
        const float d = configuration.targetAspect - viAspect;
        if (e > 0.0f && d > 0.0f) {
            configuration.extAspectPercentage = std::clamp(e / d, 0.0f, 1.0f);
        }
    }

    float scale = 1.0f;
    // Rounds up so that the picture is at least as tall as the window: 1080 lines over 240 give
    // (1080 + 239) / 240 = 5. An unknown window height leaves the scale at 1.
    if (user.resolution == Config::Resolution::WindowIntegerScale) {
        if (swapHeight != 0) {
            // ceil in unsigned integer division
            scale = static_cast<float>(std::max<uint32_t>(1, (swapHeight + referenceHeight - 1) / referenceHeight));
        }
    } else if (user.resolution == Config::Resolution::Manual) {
        scale = static_cast<float>(user.resolutionMultiplier);
    }

    configuration.aspectScale = configuration.targetAspect / viAspect;
    // Extra width needs extra pixels, so just x gets the aspect factor. From 1.333 to 1.778 at
    // scale 5, x becomes about 6.67 and y stays 5.
    configuration.resolutionScale = {configuration.aspectScale * scale, scale};
    configuration.downsampleMultiplier = static_cast<uint32_t>(user.downsampleMultiplier);

    switch (user.refreshRate) {
        case Config::RefreshRate::Display:
            configuration.targetRate = shared.displayRefreshRate;
            break;
        case Config::RefreshRate::Manual: {
            uint32_t rate = static_cast<uint32_t>(user.refreshRateTarget);
            // A manual rate is capped by the display's when that is known: 144 on a 60 Hz display
            // gives 60. A display rate of 0 means unknown and does not cap.
            if (shared.displayRefreshRate != 0 && shared.displayRefreshRate < rate) {
                rate = shared.displayRefreshRate;
            }
            configuration.targetRate = rate;
            break;
        }
        default:
            // A target of 0 turns matching and interpolation off in processWorkload.
            configuration.targetRate = 0;
            break;
    }
    configuration.postBlendNoise = shared.emulatorConfig.dither.postBlendNoise;
    configuration.postBlendNoiseNegative = shared.emulatorConfig.dither.postBlendNoiseNegative;
    return configuration;
}

void WorkloadQueue::updateConfiguration(WorkloadConfiguration &configuration, uint32_t viWidth, uint32_t viHeight) {
    SharedRenderState &shared = *ext.sharedRenderState;
    // Nothing it is made of moved since the last workload: the same record.
    const uint64_t version = shared.settingsVersion.load(std::memory_order_acquire);
    if (configurationRead && version == configurationVersion && viWidth == configurationViWidth &&
        viHeight == configurationViHeight) {
        return;
    }
    bool windowChanged, discard, configChanged, idleWork;
    {
        std::lock_guard lock(shared.mutex);
        configurationRead = true;
        // Read again under the lock, since the settings may have moved after the test above; the
        // version kept has to belong to the values read here.
        configurationVersion = shared.settingsVersion.load(std::memory_order_relaxed);
        configurationViWidth = viWidth;
        configurationViHeight = viHeight;
        windowChanged = shared.windowSizeChanged;
        // Consumed at once, unlike the other two flags: discardFramebuffers is cleared after the
        // discard below, userConfigChanged at the end of processWorkload.
        shared.windowSizeChanged = false;
        discard = shared.discardFramebuffers;
        configChanged = shared.userConfigChanged;
        configuration = computeConfiguration(shared, viWidth, viHeight);
        shared.resolutionScale = configuration.resolutionScale;
        shared.targetRate = configuration.targetRate;
        idleWork = shared.userConfig.idleWorkActive;
    }

    if (discard || windowChanged) {
        {
            std::unique_lock lock(shared.presentStateMutex);
            // The present thread may still be showing produced frames from the targets about to be
            // destroyed, so it has to catch up first. A stop ends the wait as well.
            shared.presentStateChanged.wait(lock, [&] {
                const SharedRenderState::PresentState &state = shared.presentStates[shared.presentStateIndex];
                return state.presented >= state.produced || !running;
            });
        }
        {
            std::lock_guard lock(shared.framebufferMutex);
            if (ext.renderer != nullptr) {
                ext.renderer->clearRenderFramebuffers();
            }
            shared.renderTargetManager.destroyAll();
            shared.framebufferManager.clear();
            // processWorkload makes these again when it next needs them.
            shared.interpolationTargets.clear();
        }
        std::lock_guard lock(shared.mutex);
        shared.discardFramebuffers = false;
    }

    if (configChanged) {
        {
            std::lock_guard lock(idleMutex);
            // Changed under idleMutex, so the idle thread cannot test the old value and then sleep
            // through the notify.
            idleActive = idleWork;
        }
        idleCondition.notify_all();
    }
}

void WorkloadQueue::threadLoop() {
    Thread::setCurrentThreadName("DLR Workload");
    WorkloadConfiguration configuration;
    Schedule schedule;
    while (running) {
        const int32_t slot = ring.take(running);
        if (slot < 0) {
            break;
        }
        const uint32_t cursor = static_cast<uint32_t>(slot);
        uint64_t processedAfter = 0;
        {
            std::lock_guard workloadLock(workloadMutex);
            if (ext.presentQueue != nullptr) {
                // That present's id is published after its first frame, so its later frames may
                // still be on their way when this workload starts. processWorkload allows for that
                // by filling the other present state.
                ext.presentQueue->waitForPresentId(workloads[cursor].presentId);
            }
            if (!running) {
                break;
            }
            processedAfter = processWorkload(cursor, configuration, schedule);
        }
        // Published with workloadMutex free, so that a waiter's synchronize
        // does not block on the workload that released it.
        if (processedAfter != 0) {
            processedWorkloadId.publish(processedAfter);
        }
    }
}

// Applies the configuration, matches the workload with the one before, plans n frames and renders
// them within the time of one game frame. Returns the workload id if the caller still has to
// publish it, otherwise 0. Runs on the workload thread with workloadMutex held.
uint64_t WorkloadQueue::processWorkload(uint32_t cursor, WorkloadConfiguration &configuration, Schedule &schedule) {
    SharedRenderState &shared = *ext.sharedRenderState;
    FrameClock &clock = *ext.clock;
    Workload &workload = workloads[cursor];
    // One reading of the clock starts both timers when the clock is the
    // steady one (the workload timer's own).
    const int64_t startNanoseconds = clock.nowNanoseconds();
    const int64_t timerStart = startNanoseconds / 1000;
    if (&clock == &FrameClock::steady()) {
        workloadTimer.startAt(startNanoseconds);
    } else {
        workloadTimer.start();
    }
    uint64_t processedAfter = 0;

    updateConfiguration(configuration, workload.viewRect.x, workload.viewRect.y);

    // Frame records: a paused workload keeps a record that already holds it.
    const std::vector<uint32_t> &currentCursors = frameMatchings[currentFrameIndex].workloadCursors;
    if (!workload.paused || (!currentCursors.empty() && currentCursors.front() != cursor)) {
        previousFrameIndex = currentFrameIndex;
        // Two records take turns as current and previous. Swapping again for a paused workload
        // that is already recorded would make it its own predecessor.
        currentFrameIndex = 1 - currentFrameIndex;
    }
    ext.renderer->groupProjections(currentFrameIndex, workload, cursor);

    // The last pair, in submission order, whose framebuffer was shown.
    RenderTargetKey displayedTargetKey;
    int32_t displayedPairIndex = -1;
    uint32_t sampleCount = 1;
    bool usesHDR = false;
    {
        std::lock_guard lock(shared.framebufferMutex);
        shared.presentCandidateAddresses.clear();
        shared.seenAddresses.clear();
        const uint32_t pairCount = std::min<uint32_t>(workload.framebufferPairCount, workload.framebufferPairs.size());
        for (uint32_t i = pairCount; i-- > 0;) {
            const FramebufferPair &pair = workload.framebufferPairs[i];
            // Walking backwards, the first pair seen for an address is the last one drawn there
            // and hides earlier ones, even if it then fails the candidate test. Pairs with an
            // empty draw area are passed over before the insert and hide nothing.
            if (pair.drawColorArea.isEmpty() || !shared.seenAddresses.insert(pair.colorAddress).second) {
                continue;
            }
            if (!pair.isPresentationCandidate()) {
                continue;
            }
            shared.presentCandidateAddresses.push_back(pair.colorAddress);
            if (displayedTargetKey.isEmpty()) {
                const Framebuffer *framebuffer = shared.framebufferManager.find(pair.colorAddress);
                // The mark comes from PresentQueue::present, so the target found is one that has
                // really been on screen. Without one there is nothing to interpolate.
                if (framebuffer != nullptr && framebuffer->presented != 0) {
                    displayedTargetKey = RenderTargetKey(pair.colorAddress, pair.colorWidth, pair.colorSiz, 1);
                    displayedPairIndex = static_cast<int32_t>(i);
                }
            }
        }
        sampleCount = shared.renderTargetManager.multisampling.sampleCount;
        usesHDR = shared.renderTargetManager.usesHDR;
    }

    // Interpolation decision.
    const uint32_t rate = workload.gameRate;
    const uint32_t targetRate = configuration.targetRate;
    FrameMatchingFlags matching;
    bool interpolate = false;
    if (targetRate != 0) {
        matchingTimer.reset();
        matchingTimer.start();
        matching = ext.renderer->matchFrom(currentFrameIndex, previousFrameIndex, workload);
        matchingTimer.end();
        matchingTimer.log();
        // A game at 30 with a target of 60 is interpolated; at 60 and 60 it gets one plain frame.
        // matchFrom runs before this test, for paused workloads as well.
        interpolate = !workload.paused && rate != 0 && targetRate > rate && !displayedTargetKey.isEmpty();
    }

    float deltaTime = 0.0f;
    const int64_t n = schedule.plan(interpolate, rate, targetRate, deltaTime);

    // Present state of this workload; a new present id starts a new epoch.
    {
        std::lock_guard lock(shared.mutex);
        shared.lastGameRate = rate;
    }
    bool newEpoch = false;
    uint32_t s = 0;
    {
        std::unique_lock lock(shared.presentStateMutex);
        s = shared.presentStateIndex;
        if (workload.presentId != lastPresentId) {
            shared.presentStateIndex = s ^ 1;
            lastPresentId = workload.presentId;
            newEpoch = true;
        } else if (interpolate) {
            shared.presentStateChanged.wait(lock, [&] {
                // The same state is about to be reset, so the present thread must not be part way
                // through its frames: it has shown none or all of those produced.
                const SharedRenderState::PresentState &state = shared.presentStates[s];
                return !(0 < state.presented && state.presented < state.produced) || !running;
            });
        }
        // Zeroes both counters and sets the planned frame count. This comes before the id is
        // published, so the present thread finds the new plan when its wait ends.
        shared.presentStates[shared.presentStateIndex] = {0, 0, static_cast<uint32_t>(std::max<int64_t>(n, 0)), false};
    }
    // After a new epoch s still names the state being shown, which the target wait below needs;
    // inUse names the one filled by this workload.
    const uint32_t inUse = s ^ (newEpoch ? 1u : 0u);

    // Interpolation targets, made once and reused.
    const int64_t m = (sampleCount > 1 && interpolate) ? n : n - 1;
    if (m > 0) {
        std::lock_guard lock(shared.framebufferMutex);
        while (static_cast<int64_t>(shared.interpolationTargets.size()) < m) {
            shared.interpolationTargets.push_back(
                std::make_unique<RenderTarget>(displayedTargetKey.address, 1, rhi::RenderMultisampling{}, usesHDR));
        }
    }

    // The time of one game frame in microseconds, 50000 at a rate of 20. A rate of 0 gives no
    // budget, and no frame is dropped for time.
    const int64_t budget = rate != 0 ? 1000000 / static_cast<int64_t>(rate) : 0;
    const int64_t start = clock.nowMicroseconds() - timerStart;
    if (n > 0) {
        const int64_t remaining = budget - start;
        const int64_t perFrame = remaining / n;
        bool dropped = false;
        bool stopBatch = false;
        int64_t rendered = 0;
        int64_t renderTime = 0;
        uint32_t t = 0;
        for (int64_t k = 0; k < n; k++) {
            if (stopBatch || !running) {
                break;
            }
            if (k > 0 && budget != 0) {
                const int64_t elapsed = clock.nowMicroseconds() - timerStart - start;
                const int64_t average = rendered > 0 ? renderTime / rendered : 0;
                // Drops a frame that is behind its share or would probably not fit. With 48000
                // left for 3 frames the share is 16000, so frame 1 is dropped once more than 16000
                // has passed. Frame 0 is not tested, so a workload cannot lose all its frames this
                // way.
                if (elapsed > k * perFrame || average + elapsed > remaining) {
                    // Dropped frames are paid for like rendered ones. Otherwise the schedule would
                    // owe them again and the next batch would grow just when time is short. t is
                    // left alone, so the targets in use stay consecutive.
                    schedule.consumedTime += rate;
                    dropped = true;
                    continue;
                }
            }

            WorkloadFrame frame;
            frame.workload = &workload;
            frame.cursor = cursor;
            frame.currentFrameIndex = currentFrameIndex;
            frame.previousFrameIndex = previousFrameIndex;
            frame.configuration = &configuration;
            frame.deltaTime = deltaTime;
            frame.displayedTargetKey = displayedTargetKey;
            frame.displayedPairIndex = displayedPairIndex;
            frame.matching = matching;
            frame.frameIndex = static_cast<uint32_t>(k);
            frame.frameCount = static_cast<uint32_t>(n);
            if (interpolate) {
                schedule.weights(rate, targetRate, frame.previousWeight, frame.currentWeight);
            } else if (workload.paused) {
                // A paused workload takes its position from the debugger view: 0.25 gives weights
                // of 0.25 and 0.75.
                frame.currentWeight = workload.debuggerViewState;
                frame.previousWeight = 1.0f - workload.debuggerViewState;
            } else {
                frame.previousWeight = 0.0f;
                frame.currentWeight = 1.0f;
            }

            // Has to agree with the target choice in PresentQueue::present. A frame left out here
            // keeps no target of its own and is not counted in produced.
            if (interpolate && (sampleCount > 1 || k > 0)) {
                if (newEpoch) {
                    // Target t is free once the previous epoch's frame that used it was shown.
                    std::unique_lock lock(shared.presentStateMutex);
                    const SharedRenderState::PresentState &previous = shared.presentStates[s];
                    bool waited = false;
                    // With t = 0, 2 produced and none presented, this waits until the first has
                    // been shown. A target the previous epoch did not fill is free at once.
                    if (previous.produced != 0 && t < previous.produced && previous.presented <= t) {
                        waited = true;
                        shared.presentStateChanged.wait(lock, [&] { return previous.presented > t || !running; });
                    }
                    // Having to wait means rendering runs ahead of the display, so the next plan
                    // leaves out a frame.
                    schedule.catchUpPending = waited || schedule.catchUpPending;
                }
                std::lock_guard lock(shared.framebufferMutex);
                frame.target = t < shared.interpolationTargets.size() ? shared.interpolationTargets[t].get() : nullptr;
                t += 1;
                frame.targetNumber = t;
            }

            const int64_t before = clock.nowMicroseconds();
            {
                // The idle thread records on the same worker, so it is kept out while a frame is
                // rendered.
                std::lock_guard lock(workerMutex);
                ext.renderer->renderFrame(frame);
            }
            // A single frame's id goes out once the workload is done; the
            // first of several frames lets the present thread start at once.
            if (k == 0 && n == 1) {
                processedAfter = workload.workloadId;
            } else if (k == 0) {
                processedWorkloadId.publish(workload.workloadId);
            }
            if (interpolate && frame.target != nullptr) {
                // A newer workload is waiting and frames are left, so the rest of this batch is
                // given up.
                stopBatch = k + 1 < n && ring.hasPending();
                {
                    std::lock_guard lock(shared.presentStateMutex);
                    SharedRenderState::PresentState &state = shared.presentStates[inUse];
                    // Set under the same lock as the count, so the present thread cannot see the
                    // last frame without learning that no more will follow.
                    state.skipRest = stopBatch;
                    state.produced += 1;
                }
                if (stopBatch) {
                    // Pays for the frames given up: with n = 4 and k = 1, two are left and cost 2
                    // * rate.
                    schedule.consumedTime += (n - k - 1) * static_cast<int64_t>(rate);
                }
                shared.presentStateChanged.notify_all();
            }
            rendered += 1;
            renderTime += clock.nowMicroseconds() - before;
        }
        // Told only after the loop, because a frame may still be rendered after a dropped one.
        // Without it the present thread would wait for a count that is not reached. A stopped
        // batch has already set the flag.
        if ((dropped && !stopBatch) || !running) {
            {
                std::lock_guard lock(shared.presentStateMutex);
                shared.presentStates[inUse].skipRest = true;
            }
            shared.presentStateChanged.notify_all();
        }
    }

    // The first workload after a configuration change acknowledges it.
    {
        std::lock_guard lock(shared.mutex);
        if (shared.userConfigChanged) {
            shared.userConfigApplied = true;
            shared.userConfigChanged = false;
        }
    }
    if (!workload.paused) {
        // A paused workload is not finished in the ring.
        ring.finish();
    }
    workloadTimer.end();
    workloadTimer.log();
    workloadTimer.reset();
    return processedAfter;
}

void WorkloadQueue::idleThreadLoop() {
    Thread::setCurrentThreadName("DLR Idle");
    while (running) {
        {
            std::unique_lock lock(idleMutex);
            idleCondition.wait(lock, [&] { return idleActive || !running; });
        }
        if (!running) {
            break;
        }
        const ShaderLibrary *library = ext.shaderLibrary;
        if (library != nullptr && library->idle.pipeline != nullptr && ext.worker != nullptr) {
            // Only tries the lock, so it does not queue up behind a frame being rendered. If a
            // frame comes while the dispatch runs, the frame waits until the dispatch is done.
            std::unique_lock lock(workerMutex, std::try_to_lock);
            if (lock.owns_lock()) {
                rhi::RenderCommandList *list = ext.worker->commandList.get();
                list->begin();
                list->setPipeline(library->idle.pipeline.get());
                list->setComputePipelineLayout(library->idle.layout.get());
                list->dispatch(1, 1, 1);
                list->end();
                ext.worker->execute();
                ext.worker->wait();
            }
        }
        // Also reached when the lock was taken or the pipeline is missing, so the loop does not
        // spin.
        Thread::sleepMilliseconds(1);
    }
}

}  // namespace DLR
