#pragma once
// The renderer debugger's record, held by the renderer state: the pause flag
// and the view settings the renderer applies to what it renders and
// presents, the free camera, the selection that joins the popup of picked
// calls with the debugger window, and the colours draw calls are marked with.
// It is read and written on the graphics thread only.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dlr/display_lists/free_camera.h"
#include "dlr/frame/frame_records.h"

namespace DLR {

struct DebuggerInspector {
    // One draw call of a workload.
    struct CallIndices {
        uint32_t framebufferPairIndex = 0;
        uint32_t projectionIndex = 0;  // within the pair
        uint32_t drawCallIndex = 0;    // within the projection

        friend bool operator==(const CallIndices &, const CallIndices &) = default;
        friend bool operator<(const CallIndices &a, const CallIndices &b) {
            return std::tie(a.framebufferPairIndex, a.projectionIndex, a.drawCallIndex) <
                   std::tie(b.framebufferPairIndex, b.projectionIndex, b.drawCallIndex);
        }
    };

    // Answers of the dumps' and the texture replacement's file dialogs;
    // recursive because a dialog's callback locks it again on the thread
    // that holds it around the dialog.
    struct FileDialogResults {
        std::recursive_mutex mutex;
    };

    std::shared_ptr<FileDialogResults> fileDialogResults;
    int32_t highlightedLoadOperation = -1;  // workload-wide index; -1 none
    int32_t highlightedTile = -1;           // workload-wide index; -1 none
    CallIndices selectedCall;
    std::optional<CallIndices> hoveredCall;
    bool focusPending = false;
    std::vector<CallIndices> pickedCalls;
    bool paused = false;
    bool viewDepthBuffer = false;
    int32_t viewFramebufferIndex = -1;  // -1: every pair
    uint32_t viewedImageAddress = 0;
    int32_t viewDrawCallIndex = -1;  // over the whole frame; -1: every call
    float interpolationWeight = 1.0f;
    FreeCamera camera;
    bool viewTransformGroups = false;
    bool viewNativeSamplers = false;

    DebuggerInspector();

    // Marks the call with the hovered-call colour; indices outside the
    // workload change nothing.
    void highlightDrawCall(Workload &workload, const CallIndices &indices) const;
    static std::string framebufferPairLabel(uint32_t pairIndex);
    // The projection's type name, " #" and its index; "Unknown" for a type
    // the renderer does not name or a projection the workload lacks.
    static std::string projectionLabel(const Workload &workload, uint32_t pairIndex, uint32_t projectionIndex);
};

// The colours the debugger marks draw calls with (0xRRGGBBAA).
struct HighlightColors {
    static const uint32_t Hovered;
    static const uint32_t AllNativeSamplers;
    static const uint32_t SomeNativeSamplers;
    static const uint32_t NoNativeSamplers;
    static const uint32_t NoTiles;
    static const uint32_t GroupZero;
};

// The sampler view's colour of a call with tileCount tiles, nativeCount of
// which use a native sampler.
uint32_t nativeSamplerHighlight(uint32_t nativeCount, uint32_t tileCount);
// The group view's colour: a stable pseudo-random colour per group id; the
// calls of no group (0xFFFFFFFF) vary with their first world matrix.
uint32_t transformGroupHighlight(uint32_t groupId, uint16_t minWorldMatrix);

}  // namespace DLR
