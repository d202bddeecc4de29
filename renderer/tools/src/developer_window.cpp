/*
 * Builds the developer window with ImGui and passes edited settings on to the renderer's shared
 * state. inspect() runs one frame under the present lock: buildFrame() draws the tabs, which edit
 * the configurations in place and record in a Changes value what kind of setting was touched. Once
 * the lock is released, handOn() reads that value and calls the shared state's setters. Right
 * clicks outside the ImGui windows are turned into a position in the game's view and used to pick
 * draw calls for the debugger.
 */
#include "dlr/tools/developer_window.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "dlr/display_lists/draw_call_key.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/rendering/vi_renderer.h"
#include "dlr/textures/texture_cache.h"
#include "dlr/tools/developer_dialogs.h"

namespace DLR {

namespace {

// The settings first seen, compared with for the restart text; 3 is a
// value neither takes.
int32_t firstColorFormat = 3;
int32_t firstPresentWait = 3;

// Shown through "%s" beside settings whose current value differs from the one in use or first
// seen.
constexpr const char *RestartText = "You must restart the application for this change to be applied.";

// The array reference lets N follow the label list, so the item count can't drift from it. The
// enum's values must run from 0 in label order, since the index is cast straight back: picking the
// second label stores Enum(1).
template <typename Enum, size_t N>
bool combo(const char *label, Enum &value, const char *const (&items)[N]) {
    int index = int(value);
    const bool changed = ImGui::Combo(label, &index, items, int(N));
    if (changed) {
        value = Enum(index);
    }
    return changed;
}

// A step of 0.0 makes ImGui leave out the plus and minus buttons. No range is applied here;
// handOn() calls validate() on the user configuration before passing it on.
bool floatInput(const char *label, double &value) {
    return ImGui::InputDouble(label, &value, 0.0, 0.0, "%.6f");
}

// Steps by 1, or by 100 with the fast-step key held. As with floatInput(), the value is stored as
// typed.
bool intInput(const char *label, int32_t &value) {
    return ImGui::InputInt(label, &value, 1, 100);
}

// The title goes through "%s" so that a percent sign in it is not read as a format.
void separatorTitle(const char *title) {
    ImGui::NewLine();
    ImGui::Separator();
    ImGui::Text("%s", title);
    ImGui::Separator();
}

// The antialiasing choices the render targets' formats support.
bool antialiasingCombo(State &state, UserConfiguration &config) {
    // Names, Counts and the Antialiasing enum share one index, so an entry added to one needs its
    // counterpart in the others. Each count is also its own bit in the supported mask.
    static constexpr const char *Names[] = {"None", "MSAA 2X", "MSAA 4X", "MSAA 8X"};
    static constexpr uint32_t Counts[] = {1, 2, 4, 8};
    rhi::RenderDevice *device = state.context.device;
    const bool sampleLocations = device != nullptr && device->getCapabilities().sampleLocations;
    // Without a device just the bit for one sample is set, leaving "None" as the sole entry.
    uint32_t supported = 1;
    if (device != nullptr) {
        const bool hdr = state.context.shaderLibrary != nullptr && state.context.shaderLibrary->usesHDR;
        // A count must work for both colour and depth. If colour gives 1|2|4|8 = 15 and depth
        // gives 1|2|4 = 7, the result is 7, and MSAA 8X is dropped because 7 & 8 is 0.
        supported = uint32_t(device->getSampleCountsSupported(RenderTarget::colorBufferFormat(hdr))) &
                    uint32_t(device->getSampleCountsSupported(RenderTarget::depthBufferFormat()));
    }
    bool changed = false;
    // The clamp keeps the lookup in Names within bounds whatever the configuration holds.
    const int current = std::clamp(int(config.antialiasing), 0, 3);
    // The choice is greyed out when the device lacks sample locations, even if the formats support
    // several counts.
    ImGui::BeginDisabled(!sampleLocations);
    // EndCombo() may be called only when BeginCombo() returned true, so it stays inside this
    // block.
    if (ImGui::BeginCombo("Antialiasing", Names[current])) {
        for (int i = 0; i < 4; i++) {
            if ((supported & Counts[i]) == 0) {
                continue;
            }
            const bool selected = i == current;
            if (ImGui::Selectable(Names[i], selected)) {
                config.antialiasing = UserConfiguration::Antialiasing(i);
                changed = true;
            }
            if (selected) {
                ImGui::SetItemDefaultFocus();
            }
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    return changed;
}

// The format must take two floating-point values: the average in milliseconds and the frame rate
// derived from it. An average of 16 ms gives 1000 / 16 = 62.5 FPS. A null timer is treated as an
// average of 0.
void timerAverage(const char *format, const ProfilingTimer *timer) {
    const double average = timer != nullptr ? timer->average() : 0.0;
    ImGui::Text(format, average, 1000.0 / average);
}

}  // namespace

// The inspector pointer is read and used under the present lock, which spans the whole ImGui frame
// from newFrame() to endFrame(). With no inspector the call ends early and the lock's destructor
// releases it.
void DeveloperWindow::inspect(State &state) {
    std::unique_lock presentLock(*host.presentLock);
    Inspector *inspector = host.inspector->get();
    if (inspector == nullptr) {
        return;
    }
    // Taken before the widgets run, because they edit the configuration in place and handOn()
    // needs the old count to compare with.
    const uint32_t sampleCount = state.context.userConfig->msaaSampleCount();
    inspector->newFrame();
    const Changes changes = buildFrame(state, inspector->graphicsAPI);
    inspector->endFrame();
    // Released before handOn(), so the host's multisampling callback and the shared state's
    // setters run without the present lock held.
    presentLock.unlock();
    handOn(state, changes, sampleCount);
}

// Takes the same lock as inspect(), as the inspector pointer is read here too.
bool DeveloperWindow::isShown() {
    std::lock_guard presentLock(*host.presentLock);
    return *host.inspector != nullptr;
}

// Must run between the inspector's newFrame() and endFrame(). It returns what was edited rather
// than acting on it, since the present lock is still held at this point.
DeveloperWindow::Changes DeveloperWindow::buildFrame(State &state, UserConfiguration::GraphicsAPI graphicsAPI) {
    Changes changes;
    DebuggerInspector &debugger = state.debugger;
    // A one-shot flag: the first frame of a new inspector turns the debugger camera off, and
    // clearing the flag lets later frames keep whatever the user chooses.
    if (host.inspectorCreated != nullptr && *host.inspectorCreated) {
        debugger.camera.enabled = false;
        *host.inspectorCreated = false;
    }
    const ImGuiIO &io = ImGui::GetIO();
    if (debugger.camera.enabled) {
        state.cameraController.processMouseDrag(debugger.camera, int32_t(io.MousePos.x), int32_t(io.MousePos.y),
                                                int32_t(io.DisplaySize.x), int32_t(io.DisplaySize.y));
    }
    // A click that ImGui wants for its own windows is ignored, so using the developer window does
    // not pick draw calls behind it.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right, false) && !io.WantCaptureMouse) {
        pickAtCursor(state);
    }
    // Runs before the tabs are built, so that a choice made in the popup can bring the Debugger
    // tab forward in the same frame.
    const bool selectDebugger = debugger.drawCallIndicesPopup(state.inspectedWorkload());

    // Stays false when the window is collapsed, another tab is open or there is no texture cache,
    // in which case debuggerTab() shows just a message.
    bool debuggerDrawn = false;
    if (ImGui::Begin("Game editor")) {
        if (ImGui::BeginTabBar("##tabs")) {
            if (ImGui::BeginTabItem("Configuration")) {
                configurationTab(state, graphicsAPI, changes);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Textures")) {
                texturesTab(state);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Debugger", nullptr, selectDebugger ? ImGuiTabItemFlags_SetSelected : 0)) {
                debuggerTab(state);
                debuggerDrawn = state.context.textureCache != nullptr;
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Render")) {
                renderTab(state, graphicsAPI);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    // End() must follow Begin() whatever Begin() returned, unlike EndTabBar() and EndTabItem(),
    // which are called only after a true result.
    ImGui::End();
    // Written every frame, so it also falls back to false when the tab is left. Relaxed order is
    // enough because the flag publishes no other data.
    debuggerShown.store(debuggerDrawn, std::memory_order_relaxed);
    return changes;
}

// Maps the mouse position to the VI's view rectangle by way of the output viewport, then asks the
// debugger for the draw calls there.
void DeveloperWindow::pickAtCursor(State &state) {
    float2 scale = {1.0f, 1.0f};
    bool removeBlackBorders = true;
    // The scale and the border setting are copied together under the mutex. Without a shared
    // state, equal scales and removed borders are assumed.
    if (state.context.sharedRenderState != nullptr) {
        std::lock_guard lock(state.context.sharedRenderState->mutex);
        scale = state.context.sharedRenderState->resolutionScale;
        removeBlackBorders = state.context.sharedRenderState->enhancementConfig.presentation.removeBlackBorders;
    }
    const ImGuiIO &io = ImGui::GetIO();
    const VI &vi = state.viHistory.current().vi;
    rhi::RenderViewport viewport;
    rhi::RenderRect scissor;
    // Raised to at least 1 before the cast, since a negative int would turn into a huge unsigned
    // value: -1 becomes 4294967295.
    const uint32_t downsample = uint32_t(std::max(state.context.userConfig->downsampleMultiplier, 1));
    // The swap chain gives the output size when there is one; otherwise ImGui's display size
    // stands in for it.
    if (state.context.swapChain != nullptr) {
        VIRenderer::computeOutputRect(*state.context.swapChain, vi, scale, downsample, removeBlackBorders, viewport,
                                      scissor);
    } else {
        VIRenderer::computeOutputRect(uint32_t(io.DisplaySize.x), uint32_t(io.DisplaySize.y), vi, scale, downsample,
                                      removeBlackBorders, viewport, scissor);
    }
    const uint2 view = vi.viewRect();
    const float halfWidth = viewport.width / 2.0f;
    const float halfHeight = viewport.height / 2.0f;
    // nx and ny run from -1 to 1 across the viewport, with 0 at its centre. For a viewport at x
    // 160 and 960 wide, a mouse x of 880 gives (880 - 640) / 480 = 0.5. The ratio then stretches
    // nx about the centre when the horizontal scale is the larger.
    const float nx = (io.MousePos.x - (viewport.x + halfWidth)) / halfWidth * (scale.x / scale.y);
    const float ny = (io.MousePos.y - (viewport.y + halfHeight)) / halfHeight;
    // Moves the -1 to 1 range to view coordinates: with a view 320 wide, 0.5 becomes 1.5 * 320 / 2
    // = 240. Nothing is clamped, so a click beside the viewport gives a position outside the view.
    state.debugger.pickDrawCalls(state.inspectedWorkload(), (nx + 1.0f) * float(view.x) / 2.0f,
                                 (ny + 1.0f) * float(view.y) / 2.0f);
}

// Widgets write directly into the live configurations, and the flags in changes decide which of
// them handOn() passes on. The user flag covers ordinary edits; discard is for the resolution and
// aspect ratio settings, and becomes the second argument of setUserConfiguration().
void DeveloperWindow::configurationTab(State &state, UserConfiguration::GraphicsAPI graphicsAPI, Changes &changes) {
    using U = UserConfiguration;
    U &config = *state.context.userConfig;
    separatorTitle("User Configuration (persistent)");

    static constexpr const char *Apis[] = {"D3D12", "Vulkan", "Metal", "Automatic"};
    // The |= form always evaluates its right side. A short-circuiting || would skip drawing this
    // widget once an earlier change had set the flag.
    changes.user |= combo("Graphics API", config.graphicsAPI, Apis);
    if (!U::isGraphicsAPISupported(config.graphicsAPI)) {
        // Support is checked first, so an unavailable API gets this text instead of the restart
        // text. The running API is compared with the resolved choice, so "Automatic" asks for a
        // restart only if it resolves to a different API.
        ImGui::Text("This API is not available on this platform!");
    } else if (graphicsAPI != U::resolveGraphicsAPI(config.graphicsAPI)) {
        ImGui::Text("%s", RestartText);
    }
    static constexpr const char *Resolutions[] = {"Original", "Window Integer Scale", "Manual"};
    changes.discard |= combo("Resolution Mode", config.resolution, Resolutions);
    if (config.resolution == U::Resolution::Manual) {
        changes.discard |= floatInput("Resolution Multiplier", config.resolutionMultiplier);
    }
    changes.user |= intInput("Downsample Multiplier", config.downsampleMultiplier);
    changes.user |= antialiasingCombo(state, config);
    static constexpr const char *Filterings[] = {"Nearest", "Linear", "Pixel Scaling"};
    changes.user |= combo("Filtering", config.filtering, Filterings);
    static constexpr const char *Aspects[] = {"Original", "Expand", "Manual"};
    changes.discard |= combo("Aspect Ratio Mode", config.aspectRatio, Aspects);
    if (config.aspectRatio == U::AspectRatio::Manual) {
        changes.discard |= floatInput("Aspect Ratio", config.aspectTarget);
    }
    // Shares the labels of the main aspect ratio, but raises the user flag, not discard.
    changes.user |= combo("Extended GBI Aspect Ratio Mode", config.extAspectRatio, Aspects);
    if (config.extAspectRatio == U::AspectRatio::Manual) {
        changes.user |= floatInput("Extended GBI Aspect Ratio", config.extAspectTarget);
    }
    static constexpr const char *Upscales[] = {"Original", "Scaled Only", "All"};
    changes.user |= combo("Upscale 2D Mode", config.upscale2D, Upscales);
    static constexpr const char *Rates[] = {"Original", "Display", "Manual"};
    changes.user |= combo("Refresh Rate Mode", config.refreshRate, Rates);
    if (config.refreshRate == U::RefreshRate::Manual) {
        changes.user |= intInput("Refresh Rate Target", config.refreshRateTarget);
    }

    // Captured before the two combos below can edit the values, so the first frame stores the
    // settings as they were before any change here. The variables outlive the window, and
    // switching back to the first value removes the restart text.
    if (firstColorFormat == 3) {
        firstColorFormat = int32_t(config.internalColorFormat);
    }
    if (firstPresentWait == 3) {
        firstPresentWait = int32_t(config.presentWait);
    }
    static constexpr const char *ColorFormats[] = {"Standard", "High", "Automatic"};
    changes.user |= combo("Color Format", config.internalColorFormat, ColorFormats);
    if (int32_t(config.internalColorFormat) != firstColorFormat) {
        ImGui::Text("%s", RestartText);
    }
    static constexpr const char *Switches[] = {"Disabled", "Enabled", "Automatic"};
    if (combo("Hardware Resolve", config.hardwareResolve, Switches)) {
        changes.user = true;
        // The shader library's flag is updated at once, ahead of handOn(). "Automatic" counts as
        // enabled here, as only "Disabled" turns the flag off.
        if (state.context.shaderLibrary != nullptr) {
            state.context.shaderLibrary->hardwareResolve = config.hardwareResolve != U::HardwareResolve::Disabled;
        }
    }
    rhi::RenderDevice *device = state.context.device;
    // The null test comes first, so a missing device disables the combo without being
    // dereferenced.
    ImGui::BeginDisabled(device == nullptr || !device->getCapabilities().presentWait);
    changes.user |= combo("Present Wait", config.presentWait, Switches);
    ImGui::EndDisabled();
    if (int32_t(config.presentWait) != firstPresentWait) {
        ImGui::Text("%s", RestartText);
    }
    changes.user |= ImGui::Checkbox("Three-Point Filtering", &config.threePointFiltering);
    changes.user |= ImGui::Checkbox("High Performance State", &config.idleWorkActive);

    // Emulator edits raise their own flag, so handOn() can pass on this configuration without
    // touching the user's.
    EmulatorConfiguration &emulator = *state.context.emulatorConfig;
    separatorTitle("Emulator Configuration (not persistent)");
    ImGui::Text("Dither");
    ImGui::Indent();
    changes.emulator |= ImGui::Checkbox("Post Blend Noise", &emulator.dither.postBlendNoise);
    changes.emulator |= ImGui::Checkbox("Post Blend Noise Negative", &emulator.dither.postBlendNoiseNegative);
    ImGui::Unindent();
    ImGui::Text("Framebuffer");
    ImGui::Indent();
    changes.emulator |= ImGui::Checkbox("Render to RAM", &emulator.framebuffer.renderToRAM);
    changes.emulator |= ImGui::Checkbox("Copy with GPU", &emulator.framebuffer.copyWithGPU);
    ImGui::Unindent();

    EnhancementConfiguration &enhancement = *state.context.enhancementConfig;
    separatorTitle("Enhancement Configuration (not persistent)");
    ImGui::Text("Framebuffer");
    ImGui::Indent();
    // Edits the configuration in place without raising changes.enhancement, so this box alone does
    // not lead to a setEnhancementConfiguration() call. The same holds for the F3DEX and S2DEX
    // boxes below.
    ImGui::Checkbox("Reinterpretation Fix ULS", &enhancement.framebuffer.reinterpretationFixULS);
    ImGui::Unindent();
    ImGui::Text("Presentation");
    ImGui::Indent();
    static constexpr const char *Presentations[] = {"Console", "Skip Buffering", "Present Early"};
    // ImGui shows only the text before "##"; the rest goes into the widget's ID and keeps it
    // distinct from another "Mode".
    changes.enhancement |= combo("Mode##Presentation", enhancement.presentation.mode, Presentations);
    changes.enhancement |= ImGui::Checkbox("Remove Black Borders", &enhancement.presentation.removeBlackBorders);
    ImGui::Unindent();
    ImGui::Text("Rect");
    ImGui::Indent();
    changes.enhancement |= ImGui::Checkbox("Fix LR with Scissor", &enhancement.rect.fixLRWithScissor);
    ImGui::Unindent();
    ImGui::Text("F3DEX");
    ImGui::Indent();
    ImGui::Checkbox("Force Branch", &enhancement.f3dex.forceBranch);
    ImGui::Unindent();
    ImGui::Text("S2DEX");
    ImGui::Indent();
    ImGui::Checkbox("Fix Bilerp Mismatch", &enhancement.s2dex.fixBilerpMismatch);
    ImGui::Checkbox("Framebuffer Fast Path", &enhancement.s2dex.framebufferFastPath);
    ImGui::Unindent();
    ImGui::Text("Textures");
    ImGui::Indent();
    changes.enhancement |= ImGui::Checkbox("Scale LOD", &enhancement.textures.scaleLOD);
    ImGui::Unindent();
}

void DeveloperWindow::texturesTab(State &state) {
    State::FileDialogResults &results = *state.fileDialogResults;
    // Held until the function returns, which covers the request flags set by the buttons and the
    // closing call to serviceFileDialogs().
    std::scoped_lock dialogLock(results.mutex);
    TextureCache *cache = state.context.textureCache;
    // The fallback lives on the stack for this call only, so the reference chosen below must not
    // be kept beyond it.
    TextureCacheDialogs ownDialogs(cache);
    FileDialogHost &dialogs = host.fileDialogs != nullptr ? *host.fileDialogs : ownDialogs;

    bool singleDirectory = false;
    bool loaded = false;
    if (cache != nullptr) {
        std::unique_lock mapLock(cache->textureMapMutex);
        ReplacementMap &map = cache->textureMap.replacementMap;
        for (const ReplacementDirectory &directory : map.replacementDirectories) {
            // ImGui expects UTF-8, which u8string() provides on each platform. The named local
            // keeps the characters alive while Text() reads them.
            const std::u8string path = directory.directoryOrZipPath.u8string();
            ImGui::Text("Texture replacement path: %s", reinterpret_cast<const char *>(path.c_str()));
        }
        // Both facts are copied out, because the buttons further down need them after the map lock
        // is gone.
        loaded = !map.replacementDirectories.empty();
        singleDirectory = map.singleDirectoryLoaded;
        if (loaded) {
            ImGui::BeginDisabled(!singleDirectory);
            // The combos work on a copy, so the map lock can be dropped before the widgets run and
            // the cache's setters are called. The copy is read afresh from the map each frame.
            ReplacementConfiguration configuration = map.directoryDatabase.configuration;
            mapLock.unlock();
            static constexpr const char *Shifts[] = {"None", "Half"};
            if (combo("Default Shift", configuration.defaultShift, Shifts)) {
                cache->setReplacementDefaultShift(configuration.defaultShift);
            }
            static constexpr const char *Operations[] = {"Preload", "Stream", "Stall"};
            if (combo("Default Operation", configuration.defaultOperation, Operations)) {
                cache->setReplacementDefaultOperation(configuration.defaultOperation);
            }
            // Tests the copy, so the warning follows a new selection in the same frame.
            if (configuration.defaultOperation != ReplacementOperation::Stream) {
                ImGui::Text("Operation modes other than 'Stream' are not good for performance.");
                ImGui::Text("Only set this if you know what you're doing!");
            }
            ImGui::EndDisabled();
            if (!singleDirectory) {
                ImGui::Text("Properties can only be edited when loading a texture pack as a single directory.");
            }
        }
    }

    // Takes the remaining height less 64 units, which leaves room for the rows of buttons below
    // it.
    ImGui::BeginChild("##textureReplacements", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - 64.0f));
    ImGui::EndChild();

    if (ImGui::Button("Load pack")) {
        // The choice does not come back as a return value; it goes to the callback, which the enum
        // tells what the path is for.
        dialogs.openFileDialog({FileFilter("DLZ Files", "dlz")}, state.fileDialogCallback(FileDialogCallback::LoadPack));
    }
    ImGui::SameLine();
    if (ImGui::Button("Load directory")) {
        dialogs.openFolderDialog(state.fileDialogCallback(FileDialogCallback::LoadDirectory));
    }
    ImGui::SameLine();
    // The click is only remembered here and acted on in serviceFileDialogs(), after the whole row
    // has been drawn.
    const bool saveDirectory = ImGui::Button("Save directory");
    ImGui::SameLine();
    // A non-empty dump path is what marks dumping as active, so clearing it stops the dump and
    // swaps the button's label.
    if (!state.textureDumpPath.empty()) {
        if (ImGui::Button("Stop dumping textures")) {
            state.textureDumpPath.clear();
        }
    } else if (ImGui::Button("Start dumping textures")) {
        dialogs.openFolderDialog(state.fileDialogCallback(FileDialogCallback::DumpFolder));
    }
    if (cache != nullptr && singleDirectory) {
        ImGui::SameLine();
        if (ImGui::Button("Remove unused entries")) {
            cache->removeUnusedEntriesFromDatabase();
        }
    }
    if (cache != nullptr && loaded) {
        ImGui::SameLine();
        if (ImGui::Button("Unload textures")) {
            cache->clearReplacements();
        }
    }
    // This button and the next only set a request flag, under the mutex taken at the top.
    if (ImGui::Button("Load packs")) {
        results.loadPacksRequested = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Load directories")) {
        results.loadDirectoriesRequested = true;
    }
    // Runs with results.mutex still held by this function.
    serviceFileDialogs(state, dialogs, saveDirectory);
}

// Returns before drawing if there is no texture cache, since draw() takes the cache by reference.
// buildFrame() applies the same test when it reports whether the debugger is shown.
void DeveloperWindow::debuggerTab(State &state) {
    DrawCallKey key;
    bool createPreset = false;
    TextureCache *cache = state.context.textureCache;
    if (cache == nullptr) {
        ImGui::Text("The debugger needs the renderer's texture cache.");
        return;
    }
    // draw() reports back through its last two arguments; key is used only when createPreset comes
    // back true.
    state.debugger.draw(state.viHistory.current().vi, state.inspectedWorkload(), state.framebufferManager, *cache, key,
                        createPreset);
    if (createPreset) {
        state.drawCallPresetInspector.openNewPresetPopup(key);
    }
}

void DeveloperWindow::renderTab(State &state, UserConfiguration::GraphicsAPI graphicsAPI) {
    struct TimerLine {
        const char *label;
        const char *average;
        const ProfilingTimer *timer;
    };
    // One table feeds both the plot and the list of averages. Each format must suit
    // timerAverage(), and a null timer is allowed.
    const TimerLine timers[] = {
        {"Present", "Average Present (OS): %fms (%.1f FPS)\n", host.presentTimer},
        {"Renderer (CPU)", "Average Renderer (CPU): %fms (%.1f FPS)\n", host.rendererCpuTimer},
        {"Renderer (GPU)", "Average Renderer (GPU): %fms (%.1f FPS)\n", host.rendererGpuTimer},
        {"Matching", "Average Matching (CPU): %fms (%.1f FPS)\n", host.matchingTimer},
        {"Workload", "Average Workload: %fms (%.1f FPS)\n", host.workloadTimer},
        {"Display List (API)", "Average Display List (API): %fms (%.1f FPS)\n", state.context.displayListApiTimer},
        {"Display List (CPU)", "Average Display List (CPU): %fms (%.1f FPS)\n", &state.displayListCpuTimer},
        {"Update Screen (API)", "Average Update Screen (API): %fms (%.1f FPS)\n", state.context.updateScreenApiTimer},
        {"Update Screen (VI Changed)", "Average Update Screen (VI Changed): %fms (%.1f FPS)\n", &state.viChangedTimer},
        {"Update Screen (CPU)", "Average Update Screen (CPU): %fms (%.1f FPS)\n", &state.screenUpdateCpuTimer},
    };
    // The averages and the texture pool figures are also inside this block, so they disappear
    // whenever the plot is not drawn.
    if (plot.begin("Frametimes", ImVec2(-1.0f, 0.0f))) {
        plot.setupYAxis(0.0, 20.0, "ms", true);
        for (const TimerLine &line : timers) {
            // Matched by its text, so the label here and in the table must change together. Only
            // the plotted line starts hidden; its average is still listed.
            if (std::string_view(line.label) == "Update Screen (API)") {
                plot.hideNextLine(line.label);
            }
            // A null timer gets no line in the plot, but keeps its row among the averages below.
            if (line.timer != nullptr) {
                plot.line(line.label, line.timer->data(), line.timer->size(), line.timer->index);
            }
        }
        plot.end();
        for (const TimerLine &line : timers) {
            timerAverage(line.average, line.timer);
        }
        ImGui::NewLine();
        if (TextureCache *cache = state.context.textureCache) {
            uint64_t used = 0, cached = 0, limit = 0;
            cache->getReplacementPoolStats(used, cached, limit);
            // Turns bytes into units of 1024 * 1024, so 268435456 bytes are shown as 256.0 MB.
            const double mb = 1.0 / (1024.0 * 1024.0);
            ImGui::Text("Texture Pool Used: %.1f MB\n", double(used) * mb);
            ImGui::Text("Texture Pool Cached: %.1f MB\n", double(cached) * mb);
            ImGui::Text("Texture Pool Limit: %1.f MB\n", double(limit) * mb);
            // The division by 1000 turns the cache's figure into milliseconds: 2500 is shown as
            // 2.5 ms.
            ImGui::Text("Average Texture Stream: %fms\n", double(cache->getAverageStreamLoadTime()) / 1000.0);
        }
    }

    ImGui::NewLine();
    const uint32_t shaders =
        state.context.rasterShaderCache != nullptr ? state.context.rasterShaderCache->specializedShaderCount() : 0;
    ImGui::Text("Specialized Shaders: %u", shaders);
    ImGui::NewLine();
    for (auto [label, flag] : {std::pair{"Ubershaders Only", host.ubershadersOnly},
                               std::pair{"Ubershaders Visible", host.ubershadersVisible}}) {
        // Checkbox() needs a plain bool to point at, so the flag is loaded into a local and stored
        // back each frame. With a null flag the box is drawn unticked and a click has no lasting
        // effect.
        bool value = flag != nullptr && flag->load();
        ImGui::Checkbox(label, &value);
        if (flag != nullptr) {
            flag->store(value);
        }
    }

    ImGui::NewLine();
    static constexpr const char *ApiNames[] = {"Graphics API: D3D12", "Graphics API: Vulkan", "Graphics API: Metal"};
    const int api = int(graphicsAPI);
    // The range test guards the array lookup; a value outside 0 to 2 is shown as "Unknown".
    ImGui::Text("%s", api >= 0 && api < 3 ? ApiNames[api] : "Graphics API: Unknown");
    ImGui::Text("Display Refresh Rate (OS): %d\n", host.windowRefreshRate ? int(host.windowRefreshRate()) : 0);
    rhi::RenderDevice *device = state.context.device;
    // Everything below describes the device, so the tab ends here without one.
    if (device == nullptr) {
        return;
    }
    const rhi::RenderDeviceCapabilities capabilities = device->getCapabilities();
    if (capabilities.displayTiming && state.context.swapChain != nullptr) {
        ImGui::Text("Display Refresh Rate (RHI): %d\n", int(state.context.swapChain->getRefreshRate()));
    }
    const rhi::RenderDeviceDescription description = device->getDescription();
    ImGui::Text("Vendor ID: 0x%08x", description.vendor);
    // The cast makes the argument match %llx, whatever type the 64-bit version is declared with.
    ImGui::Text("Driver Version: 0x%016llx", (unsigned long long)description.driverVersion);
    ImGui::Text("Raytracing: %d", int(capabilities.raytracing));
    ImGui::Text("Raytracing State Update: %d", int(capabilities.raytracingStateUpdate));
    ImGui::Text("Sample Locations: %d", int(capabilities.sampleLocations));
    ImGui::Text("Descriptor Indexing: %d", int(capabilities.descriptorIndexing));
    ImGui::Text("Scalar Block Layout: %d", int(capabilities.scalarBlockLayout));
    ImGui::Text("Sampler Mirror Clamp To Edge: %d", int(capabilities.samplerMirrorClampToEdge));
    ImGui::Text("Present Wait: %d", int(capabilities.presentWait));
    ImGui::Text("Display Timing: %d", int(capabilities.displayTiming));
    ImGui::Text("Prefer HDR: %d", int(capabilities.preferHDR));
}

// Called after the present lock is released. The configurations already hold the edits; this step
// tells the host and the shared state about them, and a null shared state is skipped.
void DeveloperWindow::handOn(State &state, const Changes &changes, uint32_t sampleCountBefore) {
    UserConfiguration &config = *state.context.userConfig;
    // Compares sample counts instead of relying on a widget's flag, so choosing the same
    // antialiasing entry again does not trigger the host's callback. An empty callback is skipped.
    if (config.msaaSampleCount() != sampleCountBefore && host.updateMultisampling) {
        host.updateMultisampling();
    }
    SharedRenderState *shared = state.context.sharedRenderState;
    if (changes.user || changes.discard) {
        state.configurationChanged = true;
        // Validated before it is passed on, so values typed freely in the tab go through
        // validate() first. A discard change takes this path as well, even when the user flag is
        // not set.
        config.validate();
        if (shared != nullptr) {
            shared->setUserConfiguration(config, changes.discard);
        }
    }
    if (changes.enhancement && shared != nullptr) {
        shared->setEnhancementConfiguration(*state.context.enhancementConfig);
    }
    if (changes.emulator && shared != nullptr) {
        shared->setEmulatorConfiguration(*state.context.emulatorConfig);
    }
}

}  // namespace DLR
