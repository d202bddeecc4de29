/*
 * Gathers triangles into one pending draw call and moves it into the workload's current
 * framebuffer pair when something forces a flush. Flushing copies the latest RSP values into the
 * call and counts it in an open call group or draw call range, which is why beginning and ending
 * either one flushes. Submitting a pair works out how much of its color and depth images was
 * written and updates the tracked framebuffers to match. Submission does not flush by itself, so
 * waiting triangles have to be flushed before it.
 */
#include "dlr/display_lists/state.h"

#include <algorithm>

#include "dlr/common/rdram.h"

namespace DLR {

// Both pointers are kept and used after construction, the register by the two interrupt methods,
// so what they point at must outlive the State.
State::State(uint8_t *rdram_, uint32_t *miInterruptRegister_, void (*checkInterrupts_)())
    : rdram(rdram_), miInterruptRegister(miInterruptRegister_), checkInterrupts(checkInterrupts_) {
    // The processors read the state's references as they are built.
    rsp = std::make_unique<RSP>(this);
    rdp = std::make_unique<RDP>(this);
    fileDialogResults = std::make_shared<FileDialogResults>();
    // Last, because reset calls into both processors and needs them built.
    reset();
}

State::~State() = default;

// An open call group is dropped here, not recorded: identifier 0 means that no group is open. With
// lastScreenHash at 0, the next captured screen image counts as changed unless its own hash is 0.
void State::reset() {
    ramCheckPending = true;
    displayListAddress = 0;
    displayListCount = 0;
    fullSyncCount = 0;
    lastScreenHash = 0;
    unchangedScreenCount = 0;
    syncWorkloadCursor = 0;
    drawCallLighting = false;
    callGroup.identifier = 0;
    rsp->reset();
    rdp->reset();
    resetDrawCall();
}

void State::resetDrawCall() {
    DrawCall &call = drawCall;
    call.vertexStart = 0;
    // An empty range: taking minimum and maximum with a first index of 5 gives 5 to 5.
    call.minWorldMatrix = 0xFFFF;
    call.maxWorldMatrix = 0;
    call.triangleCount = 0;
    call.rect.reset();
    call.scissorRect.reset();
    call.rectDsdx = call.rectDtdy = 0;
    call.rectLeftOrigin = call.rectRightOrigin = DrawCall::NoOrigin;
    call.scissorLeftOrigin = call.scissorRightOrigin = DrawCall::NoOrigin;
    call.colorCombiner = 0;
    call.otherMode = {};
    call.rdpParams.primColor = call.rdpParams.envColor = call.rdpParams.fogColor = call.rdpParams.blendColor = float4();
    call.rdpParams.primLOD[0] = call.rdpParams.primLOD[1] = 0.0f;
    call.rdpParams.primDepth[0] = call.rdpParams.primDepth[1] = 0.0f;
    call.fillColor = 0;
    call.tileIndex = call.tileCount = 0;
    call.loadIndex = call.loadCount = 0;
    call.rectAspectMode = call.scissorAspectMode = call.scissorMode = 0;
    call.textureOn = call.textureTile = call.textureLevels = 0;
    call.noN = 0;
    call.geometryMode = call.objRenderMode = 0;
    call.cullBothMask = call.smoothShadingMask = 0;
    call.vertexTestZ = 0;
    call.rdpExtended = 0;
    call.status = 0;
    drawStatus.mask = DrawStatus::AllChanged;
}

// The result can be null; updateScreen skips its capture in that case.
uint8_t *State::fromRDRAM(uint32_t address, uint32_t length) const {
    return rdramRange(rdram, address, length);
}

// Moves the pending call into the pair's last projection and prepares the next one. It returns at
// once without triangles, so state changes with nothing drawn between them leave no empty calls.
void State::flush() {
    if (drawCall.triangleCount == 0) {
        return;
    }
    Workload &w = workload();
    const uint32_t pairIndex = w.currentFramebufferPairIndex();
    FramebufferPair &pair = w.framebufferPairs[pairIndex];
    // Read at flush time, so the flush has to come before these RSP values change, or the waiting
    // triangles would be drawn with the new ones.
    drawCall.cullBothMask = rsp->cullBothMask;
    drawCall.smoothShadingMask = rsp->shadingSmoothMask;
    drawCall.noN = rsp->noN;
    drawCall.status = drawStatus.mask;
    drawCall.uid = w.drawCallCounter++;

    // Geometry always opens a projection first; a call without one has
    // nowhere to go.
    if (pair.projectionCount > 0) {
        pair.addDrawCall(drawCall);
        const uint32_t projectionIndex = pair.projectionCount - 1;
        const uint32_t callIndex = pair.projections[projectionIndex].drawCallCount - 1;
        if (callGroup.identifier != 0) {
            // The first call fixes where the group starts and later ones just raise the count:
            // three calls flushed from index 4 on leave callIndex 4 and callCount 3.
            if (callGroup.callCount == 0) {
                callGroup.framebufferPairIndex = pairIndex;
                callGroup.projectionIndex = projectionIndex;
                callGroup.callIndex = callIndex;
            }
            callGroup.callCount++;
        }
        if (drawCallRangeHash != 0) {
            if (drawCallRange.callCount == 0) {
                drawCallRange.framebufferPairIndex = pairIndex;
                drawCallRange.projectionIndex = projectionIndex;
                drawCallRange.callIndex = callIndex;
            }
            drawCallRange.callCount++;
        }
    }

    // The lights the call was drawn with, for the projection's estimate.
    if (drawCallLighting && pair.projectionCount > 0) {
        LightAccumulator &lights = pair.projections[pair.projectionCount - 1].lightAccumulator;
        const bool pointLighting = rsp->pointLighting && (rsp->geometryMode() & 0x400000) != 0;
        // The ambient light sits right after the others, so the count is held one below the array
        // size to keep lights[count] in range. With a lightCount of 2, entries 0 and 1 are lights
        // and entry 2 is the ambient one.
        const uint32_t count = std::min<uint32_t>(rsp->lightCount, RSP::LightCount - 1);
        for (uint32_t i = 0; i < count; i++) {
            // A positional light carries its constant attenuation in byte 3.
            lights.addLight(rsp->lights[i].bytes, pointLighting && rsp->lights[i].bytes[3] != 0);
        }
        lights.addAmbientLight(rsp->lights[count].bytes);
    }

    // A call with 1 opens the accumulation and one with 2 closes it, and neither adds its own
    // vertices. Calls of 10 and 4 triangles with other values in between add 30 + 12 = 42.
    if (drawCall.vertexTestZ == 1) {
        extended.vertexAccumulation = true;
    } else if (drawCall.vertexTestZ == 2) {
        extended.vertexAccumulation = false;
    } else if (extended.vertexAccumulation) {
        w.accumulatedVertexCount += 3 * drawCall.triangleCount;
    }

    // Combiner, modes, scissor and colors are not cleared: they carry over to the next call until
    // something sets them again.
    drawCall.minWorldMatrix = 0xFFFF;
    drawCall.maxWorldMatrix = 0;
    drawCall.triangleCount = 0;
    drawCall.rectDsdx = drawCall.rectDtdy = 0;
    drawCall.loadIndex = drawCall.loadCount = 0;
}

// True means that state had changed, even when no triangles were waiting and flush did nothing.
bool State::flushOnStateChange() {
    if (!drawStatus.hasChanges()) {
        return false;
    }
    flush();
    return true;
}

// Repeating the open identifier continues its group. Groups are recorded by endCallGroup, so an
// open one has to be ended before another identifier begins.
void State::beginCallGroup(uint64_t identifier) {
    if (identifier == callGroup.identifier) {
        return;
    }
    flush();
    callGroup.callCount = 0;
    callGroup.identifier = identifier;
}

void State::endCallGroup() {
    if (callGroup.identifier == 0) {
        return;
    }
    // The identifier must still be set here, since flush counts a call in the group just while it
    // is nonzero. A group that got no calls is not recorded.
    flush();
    if (callGroup.callCount > 0) {
        workload().callGroups.push_back(callGroup);
    }
    callGroup.identifier = 0;
}

// Works like beginCallGroup, with the texture hash as identifier and 0 for no range. A range and a
// call group can be open together; flush then counts the call in both.
void State::beginDrawCallRange(uint64_t textureHash) {
    if (textureHash == drawCallRangeHash) {
        return;
    }
    flush();
    drawCallRange.callCount = 0;
    drawCallRangeHash = textureHash;
}

void State::endDrawCallRange() {
    if (drawCallRangeHash == 0) {
        return;
    }
    flush();
    if (drawCallRange.callCount != 0) {
        drawCallRange.textureHash = drawCallRangeHash;
        workload().drawCallRanges.push_back(drawCallRange);
    }
    drawCallRangeHash = 0;
}

void State::submitFramebufferPair(FramebufferPair::FlushReason reason) {
    Workload &w = workload();
    // Keeps a pair from being processed twice when nothing was added since the last submission.
    if (w.framebufferPairCount <= w.submittedPairCount) {
        return;
    }
    const uint32_t pairIndex = w.framebufferPairCount - 1;
    FramebufferPair &pair = w.framebufferPairs[pairIndex];
    pair.flushReason = reason;
    attachPendingFramebufferChanges(pair);
    if (!pair.drawColorArea.isEmpty()) {
        // Clamped before the cast, as a negative edge would become a huge unsigned height.
        const uint32_t colorHeight = uint32_t(std::max(0, pair.drawColorArea.bottom(true)));
        uint32_t colorWidth = pair.colorWidth;
        // For a single row, the width shrinks to what was drawn: a 320 pixel wide image drawn up
        // to x 64 counts as 64 wide.
        if (colorHeight <= 1) {
            colorWidth = std::min<uint32_t>(colorWidth, uint32_t(std::max(0, pair.drawColorArea.right(true))));
        }
        Framebuffer &color = framebufferManager.get(pair.colorAddress, pair.colorSiz, pair.colorWidth, colorHeight);
        // Saved in the pair before clearChangeFlags wipes the flags.
        pair.colorChanged = color.widthChanged || color.sizChanged || color.overlapped;
        color.clearChangeFlags();
        color.addDrawCounts(pair.ditherCounts);

        Framebuffer *depth = nullptr;
        uint32_t depthWidth = 0;
        if (pair.depthRead || pair.depthWrite) {
            // Without a drawn depth area depthWidth stays 0, and the depth image is not recorded
            // as written further down.
            if (!pair.drawDepthArea.isNull()) {
                depthWidth = pair.colorWidth;
                if (colorHeight <= 1) {
                    depthWidth = std::min<uint32_t>(depthWidth, uint32_t(std::max(0, pair.drawDepthArea.right(true))));
                }
            }
            // The color reference is still used after this second get, so a lookup must not
            // invalidate references returned earlier.
            depth = &framebufferManager.get(pair.depthAddress, 2, pair.colorWidth, colorHeight);
            pair.depthChanged = depth->widthChanged || depth->sizChanged || depth->overlapped;
            depth->clearChangeFlags();
            // A fill-only 16-bit pass into this depth image cleared it.
            if (pairIndex > 0) {
                FramebufferPair &previous = w.framebufferPairs[pairIndex - 1];
                if (previous.fillOnly && previous.colorSiz == 2 && previous.colorAddress == pair.depthAddress) {
                    previous.flags |= 1;
                }
            }
        }
        if (pair.colorChanged || pair.depthChanged) {
            pair.resetsTrackedRanges = 1;
        }

        const uint64_t timestamp = framebufferManager.nextWriteTimestamp();
        auto recordWrite = [&](Framebuffer &fb, uint32_t width, uint8_t format) {
            const uint32_t written = fb.height * fb.imageRowBytes(width);
            fb.ramTrackedBytes = std::max(fb.ramTrackedBytes, written);
            // Subtraction that stops at 0: with 1500 bytes written, 4000 modified bytes become
            // 2500 and 1000 become 0.
            fb.ramModifiedBytes = fb.ramModifiedBytes > written ? fb.ramModifiedBytes - written : 0;
            fb.lastWriteFormat = format;
            fb.lastWriteTimestamp = timestamp;
            framebufferManager.markOverlapping(fb, fb.address, fb.address + written);
        };
        recordWrite(color, colorWidth, pair.colorFormat);
        if (pair.depthWrite && depth != nullptr && depthWidth != 0) {
            recordWrite(*depth, depthWidth, 5);
        }
        if (pair.resetsTrackedRanges) {
            framebufferManager.clearTrackedRangeFlags();
        }
    }
    pair.displayListAddress = displayListAddress;
    pair.displayListCounter = displayListCount;
    rdp->colorImageChanged = true;
    rdp->depthImageChanged = true;
    w.submittedPairCount = w.framebufferPairCount;
}

// The bit is ORed in to keep other pending interrupts, and set before the callback so that it is
// already visible there.
void State::raiseDPInterrupt() {
    *miInterruptRegister |= 0x20;
    checkInterrupts();
}

void State::raiseSPInterrupt() {
    *miInterruptRegister |= 0x01;
    checkInterrupts();
}

// 0xFF means no override, and the emulator configuration decides, or its defaults when there is
// none.
bool State::rendersToRAM() const {
    if (extended.renderToRAM == 0xFF) {
        return context.emulatorConfig != nullptr ? context.emulatorConfig->framebuffer.renderToRAM
                                                 : EmulatorConfiguration().framebuffer.renderToRAM;
    }
    return extended.renderToRAM != 0;
}

// 0xFFFF means that no rate was set, so the rate is estimated from the VI history.
uint32_t State::gameRate() const {
    return extended.refreshRate == 0xFFFF ? viHistory.estimatedFrameRate() : extended.refreshRate;
}

}  // namespace DLR
