#pragma once
// The renderer debugger's record, held by the renderer state: the pause flag
// and the view settings the renderer applies to what it renders and
// presents, the free camera, the selection that joins the popup of picked
// calls with the debugger window, and the colours draw calls are marked with.
// It is read and written on the graphics thread only.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dlr/display_lists/free_camera.h"
#include "dlr/frame/frame_records.h"
#include "dlr/textures/replacement_database.h"

namespace DLR {

struct DrawCallKey;
struct FramebufferManager;
struct TextureCache;
struct VI;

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
    // An empty path is no request.
    struct FileDialogResults {
        std::recursive_mutex mutex;  // guards the fields below
        std::filesystem::path textureReplacementPath;
        uint64_t textureReplacementHash = 0;
        std::filesystem::path pngDumpPath;
        std::filesystem::path tmemDumpPath;
        TileDescriptor dumpTile;
        uint32_t dumpTlut = 0;  // other-mode high word & 0xC000
        uint64_t dumpTextureHash = 0;  // of the PNG and the TMEM request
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

    // The calls whose triangles or rectangle cover the cursor (framebuffer
    // pixels), nearest first, listed in the popup of picked calls; a pick
    // that hits nothing changes nothing.
    void pickDrawCalls(const Workload &workload, float x, float y);
    // Draws the popup of picked calls while it is open: hovering an entry
    // highlights its call, clicking it selects it. Returns focusPending.
    bool drawCallIndicesPopup(Workload &workload);

    // Into the current window, while fileDialogResults' mutex is held: the
    // hash with "Replace" and "Copy hash", and the replacement the loaded
    // packs give it; shift is what a new replacement gets.
    void textureReplacementPanel(TextureCache &textureCache, uint64_t hash, ReplacementShift shift);
    // "Dump PNG" and "Dump TMEM" of one tile of the call, each followed by
    // the request it completes.
    void dumpTileButtons(const DrawTile &tile, const DrawCall &call, const Workload &workload,
                         TextureCache &textureCache);
    // "Dump Pixel Shader" and "Dump Vertex Shader" of the call.
    void dumpShaderButtons(const DrawCall &call);

    // The content of the open header of a call, drawn in the call's
    // identifier scope and indent: the key of a new draw-call preset
    // (filled, and createPreset set, when "Create draw call mod" is pressed),
    // the changed attributes, geometry, loads, tiles with their dumps and
    // replacements, combiner, modes, colours and the shader dumps.
    void drawCallDetails(const Workload &workload, uint32_t pairIndex, uint32_t projectionIndex, uint32_t callIndex,
                         const FramebufferManager &framebufferManager, TextureCache &textureCache,
                         DrawCallKey &newPresetKey, bool &createPreset);
    // The label, then indented the group's id and modes.
    static void transformGroupLine(const char *label, const TransformGroup &group);
    // The label, then indented one line per row.
    static void matrixLines(const char *label, const float4x4 &matrix);
    // The debugger window's content, drawn into the current Dear ImGui
    // window (the developer tools build it): the pause and view controls,
    // the frame's statistics, video registers, warnings, side tables and the
    // tree of framebuffer pairs. Recolours the workload's draw calls.
    // createPreset is set when "Create draw call mod" filled newPresetKey.
    void draw(const VI &vi, Workload &workload, FramebufferManager &framebufferManager, TextureCache &textureCache,
              DrawCallKey &newPresetKey, bool &createPreset);
    // A click on a warning: selects the call it names, or the last call
    // whose load-operation or tile range holds its index, and asks for focus.
    void selectWarning(const Workload &workload, const Message &warning);
    // Seeds the free camera from the projection's estimated matrices.
    void setCameraFromProjection(const Workload &workload, uint32_t pairIndex, uint32_t projectionIndex);
};

// The counts in use of a workload's lists; the vectors keep storage beyond
// them.
inline uint32_t pairCount(const Workload &workload) {
    return uint32_t(std::min<size_t>(workload.framebufferPairCount, workload.framebufferPairs.size()));
}
inline uint32_t projectionCount(const FramebufferPair &pair) {
    return uint32_t(std::min<size_t>(pair.projectionCount, pair.projections.size()));
}
inline uint32_t callCount(const Projection &projection) {
    return uint32_t(std::min<size_t>(projection.drawCallCount, projection.drawCalls.size()));
}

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
