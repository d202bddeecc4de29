#pragma once
// The renderer's emulation state: the one object every display-list command
// handler works on. It keeps the references into the emulated machine, owns
// the emulated geometry and display processors, the framebuffer bookkeeping
// and the draw call being assembled, and files finished draw calls into the
// framebuffer pairs of the workload being filled.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dlr/common/records.h"
#include "dlr/common/texture_lookup.h"
#include "dlr/display_lists/debugger_state.h"
#include "dlr/display_lists/draw_call_preset.h"
#include "dlr/display_lists/file_dialogs.h"
#include "dlr/display_lists/free_camera.h"
#include "dlr/display_lists/gbi.h"
#include "dlr/display_lists/rdp.h"
#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/scene_preset.h"
#include "dlr/frame/draw_attributes.h"
#include "dlr/frame/frame_records.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/rendering/framebuffer_renderer.h"
#include "dlr/rendering/transform_passes.h"
#include "dlr/gpu_core/timer.h"
#include "dlr/state/configurations.h"
#include "dlr/state/shared_render_state.h"
#include "dlr/state/user_configuration.h"
#include "dlr/textures/texture_upload_tracker.h"

namespace DLR {

// Objects of the layers above, known here only by reference.
struct Application;
struct ApplicationWindow;
struct Interpreter;

struct State;

// The developer tools' window, which the layer above builds; in developer
// mode the state calls it at each full sync (or at the end of a display list
// without one), on each paused screen update, and on a screen update that no
// display list came before while the window is shown.
struct DeveloperUI {
    virtual ~DeveloperUI() = default;
    virtual void inspect(State &state) = 0;
    // Whether the window is shown: every screen update then presents, so
    // that it is drawn while the game's picture stands still.
    virtual bool isShown() { return false; }
};

// References to the renderer's GPU-side objects, copied in whole by setup;
// the state owns none of them.
struct StateContext {
    Application *application = nullptr;
    ApplicationWindow *applicationWindow = nullptr;
    Interpreter *interpreter = nullptr;
    rhi::RenderDevice *device = nullptr;
    rhi::RenderSwapChain *swapChain = nullptr;
    RenderWorker *framebufferGraphicsWorker = nullptr;
    ShaderLibrary *shaderLibrary = nullptr;
    BufferUploader *bufferUploaders[3] = {};
    WorkloadProducer *workloadQueue = nullptr;
    PresentProducer *presentQueue = nullptr;
    SharedRenderState *sharedRenderState = nullptr;
    RasterShaderCache *rasterShaderCache = nullptr;
    TextureCache *textureCache = nullptr;
    // What the loads and 2D commands ask of the cache; null: noTextureLookup().
    TextureLookup *textureLookup = nullptr;
    EmulatorConfiguration *emulatorConfig = nullptr;
    EnhancementConfiguration *enhancementConfig = nullptr;
    UserConfiguration *userConfig = nullptr;
    ProfilingTimer *displayListApiTimer = nullptr;
    ProfilingTimer *updateScreenApiTimer = nullptr;
    uint32_t graphicsAPI = 0;
    DeveloperUI *developerUI = nullptr;  // null: no developer window
};

// What the extended display-list commands set for one frame.
struct ExtendedState {
    float4 texcoordPeriod = {8092.0f, 8092.0f, 0.0f, 0.0f};  // 8092, not 8192
    uint16_t refreshRate = 0xFFFF;  // 0xFFFF: the rate the VI history measures
    uint8_t renderToRAM = 0xFF;     // 0xFF: the emulator configuration's choice
    bool vertexAccumulation = false;
    float workloadScalar = 1.0f;
    // Pixels the picture is moved by.
    float2 screenOffset = {0.0f, 0.0f};
    // RDRAM addresses with bit 31 set are taken minus 0x80000000.
    bool rdramExtended = false;
};

struct State {
    // What the developer windows' file dialogs picked, read on their next pass.
    struct FileDialogResults {
        std::recursive_mutex mutex;
        std::filesystem::path packPath;
        std::filesystem::path directoryPath;
        std::filesystem::path dumpPath;
        std::vector<ReplacementDirectory> directories;
        bool loadPacksRequested = false;
        bool loadDirectoriesRequested = false;
    };

    uint8_t *rdram = nullptr;
    uint32_t *miInterruptRegister = nullptr;
    void (*checkInterrupts)() = nullptr;
    uint32_t rdpHalf1 = 0;
    uint32_t rdpHalf2 = 0;
    // The calling commands of the display lists being walked.
    std::vector<DisplayList *> displayListStack;
    std::unique_ptr<RSP> rsp;
    std::unique_ptr<RDP> rdp;
    FramebufferManager framebufferManager;
    FramebufferChangePool framebufferChangePool;
    RenderTargetManager renderTargetManager;
    // Device framebuffers per colour/depth target pair; made by setup with
    // the device, and dropped before the targets they bind.
    std::unique_ptr<RenderFramebufferManager> renderFramebufferManager;
    // The frame's GPU work when it is rendered into RDRAM at full sync;
    // made by setup.
    std::unique_ptr<FramebufferRenderer> framebufferRenderer;
    std::unique_ptr<VertexTransformPass> vertexTransformPass;
    // Render to RAM: each pair's framebuffers and targets, and the GPU
    // submissions made so far.
    struct PairTargets {
        Framebuffer *color = nullptr;
        Framebuffer *depth = nullptr;
        RenderTarget *colorTarget = nullptr;
        RenderTarget *depthTarget = nullptr;
    };
    std::vector<PairTargets> pairTargets;
    uint64_t renderSubmissionCount = 0;
    uint64_t fullSyncCount = 0;
    std::vector<uint64_t> evictedHashes;
    std::unique_ptr<RenderTarget> dummyRenderTarget;
    DrawCall drawCall;
    DrawStatus drawStatus;
    CallGroup callGroup;
    bool drawCallLighting = false;
    std::vector<FramebufferOperation> pendingOperations;
    std::vector<uint32_t> pendingDiscards;
    std::vector<uint64_t> changedFramebufferAddresses;
    float estimatedLightIntensity = 1.5f;
    float estimatedLightDistance = 25000.0f;
    bool estimateLights = false;
    bool rspLightDiffuseMixEnabled = false;
    float rspLightDiffuseMix = 1.0f;
    uint32_t displayListAddress = 0;
    uint64_t displayListCount = 0;
    bool ramCheckPending = true;
    uint32_t syncWorkloadCursor = 0;
    VI lastScreenVI;
    uint64_t lastScreenHash = 0;
    uint32_t unchangedScreenCount = 0;
    VIHistory viHistory;
    ProfilingTimer displayListCpuTimer{120};
    ProfilingTimer screenUpdateCpuTimer{120};
    ProfilingTimer viChangedTimer{120};
    std::filesystem::path textureDumpPath;  // empty: no dumping
    TextureUploadTracker textureUploadTracker;
    bool configurationChanged = false;
    uint64_t workloadCount = 0;
    uint64_t presentCount = 0;
    uint32_t ramCopyCount = 0;
    uint32_t sampleCountIndex = 0;
    StateContext context;
    ExtendedState extended;
    std::shared_ptr<FileDialogResults> fileDialogResults;
    // The developer tools' free camera and the debugger; every workload and
    // present carries the debugger's view settings.
    CameraController cameraController;
    DebuggerInspector debugger;
    // The last workload handed over, once a paused screen update has waited
    // for it; cleared when the next one is handed over.
    Workload *pausedWorkload = nullptr;
    // A paused present was handed over once more and the present thread
    // may still hold it: the ring lets the fourth record after it be filled
    // into its slot, so the first present after the pause waits for it.
    bool repeatedPresentPending = false;
    // Screen updates since a display list (or a paused screen update) last
    // built a frame of the developer window, up to StillScreenUpdates: from
    // there on every screen update builds one, so that the window answers
    // while the game draws nothing. The last screen update presented the
    // window.
    static constexpr uint32_t StillScreenUpdates = 30;
    uint32_t screenUpdatesWithoutDeveloperFrame = StillScreenUpdates;
    bool developerWindowPresented = false;
    // The developer tools' preset libraries, empty until a panel loads or
    // makes presets, and the panels' own state. Every call of a closing
    // frame is matched against the draw-call presets.
    PresetDrawCallLibrary drawCallPresets;
    PresetMaterialLibrary materialPresets;
    PresetLightsLibrary lightsPresets;
    PresetSceneLibrary scenePresets;
    PresetDrawCallInspector drawCallPresetInspector;
    PresetLibraryInspector<PresetMaterial, PresetMaterialLibrary> materialPresetInspector;
    PresetLibraryInspector<PresetLights, PresetLightsLibrary> lightsPresetInspector;
    PresetLibraryInspector<PresetScene, PresetSceneLibrary> scenePresetInspector;
    // The open background draw-call range: the cache hash of the texture
    // standing for it (0: none open), first call and count.
    uint64_t drawCallRangeHash = 0;
    DrawCallRange drawCallRange;

    State(uint8_t *rdram, uint32_t *miInterruptRegister, void (*checkInterrupts)());

    // Binds the state to the application's objects (copied whole) and makes
    // what the state owns on the GPU side.
    void setup(const StateContext &context);
    // After the antialiasing setting changed.
    void updateMultisampling();
    // The GPU objects a full sync renders and uploads with are all there.
    bool hasGPU() const;
    ~State();
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    // Back to the interpretation state after construction; GPU-side members
    // are left alone.
    void reset();
    void resetDrawCall();
    // The workload being filled: the one at the queue's write cursor.
    Workload &workload() { return context.workloadQueue->writeWorkload(); }
    // What the developer tools show and mark: while paused, the frame shown
    // again (idle between its re-renders); else the workload being filled.
    Workload &inspectedWorkload() {
        return debugger.paused && pausedWorkload != nullptr ? *pausedWorkload : workload();
    }

    // The renderer's one way into guest memory: the host pointer of the
    // RDRAM-relative range [address, address + length), or null when the
    // range leaves the guest memory. Callers skip their work on null.
    uint8_t *fromRDRAM(uint32_t address, uint32_t length) const;

    // The texture cache's answers, or no to everything while none is connected.
    TextureLookup &textureLookup() const {
        return context.textureLookup != nullptr ? *context.textureLookup : noTextureLookup();
    }

    void updateDrawStatusAttribute(DrawAttribute attribute) { drawStatus.setChanged(attribute); }
    // Closes the call in progress into the current pair when it has triangles.
    void flush();
    // Before geometry: flushes when any attribute changed; true then.
    bool flushOnStateChange();
    // Copies the changed attributes of the processors into the call in
    // progress and clears the draw status.
    void updateDrawCall();
    // Consecutive calls under one identifier (a background command's address).
    void beginCallGroup(uint64_t identifier);
    void endCallGroup();
    // The calls drawn for one background a single texture stands for, the
    // texture named by its cache hash (0: none).
    void beginDrawCallRange(uint64_t textureHash);
    void endDrawCallRange();

    // Closes the current pair: stores the reason and hands it the pending
    // framebuffer operations and discards.
    void submitFramebufferPair(FramebufferPair::FlushReason reason);

    // The end of a frame's display-processor work: the workload is finished,
    // uploaded (and with render to RAM drawn into RDRAM) and handed over.
    void fullSync();
    // The renderer context's frame without display lists: the fill colour
    // over a 320-wide 16-bit colour image at address, then a full sync.
    void sendDummyWorkload(uint32_t address);
    bool hasPendingFramebufferChanges() const { return !pendingOperations.empty() || !pendingDiscards.empty(); }
    void attachPendingFramebufferChanges(FramebufferPair &pair);
    void stampWorkload(Workload &workload, bool paused);
    void stampPresent(PresentRecord &present, bool paused);
    void resetExtendedState();
    void advanceFramebufferRendererFrame();
    // Framebuffers whose RDRAM the CPU changed since the last render to RAM
    // are uploaded again; at the start of each display list.
    void checkRAMChanges();
    // A VI snapshot of the game's retrace; queues a present when a new
    // picture must be shown. forced: the full sync presents early.
    void updateScreen(const VI &vi, bool forced);
    // While paused: waits until the last workload and present were
    // finished, builds the developer window over that workload, then hands
    // both over once more stamped with the debugger's views.
    void rerenderPaused(bool developerMode);
    // One frame of the developer window, when there is one.
    void inspect();
    void setExtendedOpcode(uint8_t opcode);
    void clearExtendedOpcode();

    // Steps of the full sync, public for their tests.
    void checkTextureTiles(Workload &workload, bool developerMode);
    void finishCallRecords(Workload &workload, bool developerMode);
    void finishMaterials(Workload &workload);
    // Replays the pair's texture-memory loads and sets up its tiles'
    // textures; the cursors carry over from pair to pair.
    void setupPairTextures(Workload &workload, uint32_t pairIndex, uint32_t &loadCursor, uint32_t &tileCursor);
    void setupTileTexture(Workload &workload, uint32_t tileIndex, FramebufferPair &pair, const DrawCall &call);
    // Render to RAM: every pair of the workload drawn and written back.
    void renderFramebufferPairs(Workload &workload);
    // Finds or creates the pair's framebuffers and targets; false when the
    // pair drew nothing.
    bool setupPairFramebuffers(Workload &workload, uint32_t pairIndex);
    // Draws pairs [first, end) and writes them back into RDRAM.
    void renderPairs(Workload &workload, uint32_t first, uint32_t end, bool &firstSubmission);

    void raiseDPInterrupt();
    void raiseSPInterrupt();
    // The frame is rendered into RDRAM: the extended command's choice, or the
    // emulator configuration's when it made none.
    bool rendersToRAM() const;
    // Game frames per second: the extended command's rate, or the VI
    // history's estimate (0 when it has none).
    uint32_t gameRate() const;

    // The developer windows' dialog callbacks; each takes the picked path,
    // empty when the user cancelled.
    std::function<void(const std::filesystem::path &)> fileDialogCallback(FileDialogCallback callback);
};

}  // namespace DLR
