// The debugger's dumps of texture tiles and shaders, and the panel that
// attaches a replacement image to a texture hash of the loaded pack.
#include <imgui.h>
#include <stb_image_write.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "dlr/display_lists/debugger_state.h"
#include "dlr/display_lists/file_dialogs.h"
#include "dlr/gpu_core/raster_shader.h"
#include "dlr/textures/texture_cache.h"
#include "dlr/textures/tmem_decoding.h"

namespace DLR {

namespace {

// Lets a unique_ptr own a C file. The pointer calls this only for a non-null handle, so a failed
// open needs no close, and an opened file is closed on every way out of the scope that holds it.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Gives an empty File when the path can't be opened, so callers test the result before they write.
// Binary mode keeps newline bytes inside the data from being translated on platforms that do so.
File openBinary(const std::filesystem::path &path) {
    return File(std::fopen(path.c_str(), "wb"));
}

// The write callback for stbi_write_png_to_func. The context is the FILE pointer handed to that
// call, and the bytes go to the file's current position, so successive calls append.
void appendToFile(void *context, void *data, int size) {
    std::fwrite(data, 1, size_t(size), static_cast<std::FILE *>(context));
}

// Pads to 16 lowercase digits, so 0x1F becomes 000000000000001f. The 17th byte of the buffer holds
// the terminating zero.
std::string hashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}

// The cached texture of the hash with its size and stored TMEM bytes;
// false when the cache holds none. The texture lock keeps an evicted
// texture alive while it is read.
bool cachedTexture(TextureCache &cache, uint64_t hash, uint64_t frame, uint32_t &width, uint32_t &height,
                   std::vector<uint8_t> &bytes) {
    // The lock must be taken before useTexture hands out an index and be kept until the copy is
    // done. Both outcomes reach the matching decrementLock, so a new early return here would leave
    // the count raised.
    cache.incrementLock();
    uint32_t index = 0;
    bool found = false;
    if (cache.useTexture(hash, frame, index)) {
        if (const Texture *texture = cache.getTexture(index); texture != nullptr) {
            // Size and bytes are copied out under the map's mutex, so callers can decode or write
            // them after both locks are released. When nothing is found, the caller's values stay
            // as they were.
            std::lock_guard lock(cache.textureMapMutex);
            width = texture->width;
            height = texture->height;
            bytes = texture->bytesTMEM;
            found = true;
        }
    }
    cache.decrementLock();
    return found;
}

// Runs every frame but draws only while a popup of this name is open. The name must match the
// OpenPopup string, and both calls must run at the same level of the ID stack. The part of a
// button label after ## is not shown.
void modalMessage(const char *name, const char *text, const char *button) {
    if (ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(text);
        if (ImGui::Button(button)) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

}  // namespace

// A replacement takes more than one frame: the button opens a dialog, its callback stores path and
// hash in the shared results, and a later pass with the same hash applies them. draw already holds
// this mutex when it calls the panel, so the mutex must let one thread lock it twice.
void DebuggerInspector::textureReplacementPanel(TextureCache &textureCache, uint64_t hash, ReplacementShift shift) {
    FileDialogResults &results = *fileDialogResults;
    std::scoped_lock lock(results.mutex);
    const std::string text = hashText(hash);

    bool singleDirectory = false;
    uint32_t hashVersion = 0;
    std::filesystem::path packDirectory;
    ReplacementResolvedPath entry;
    {
        // Everything the panel needs from the map is copied in this block. The mutex is free again
        // before the widgets are drawn and before the cache's own replacement methods are called
        // below.
        std::lock_guard mapLock(textureCache.textureMapMutex);
        const ReplacementMap &map = textureCache.textureMap.replacementMap;
        singleDirectory = map.singleDirectoryLoaded;
        hashVersion = map.directoryDatabase.configuration.hashVersion;
        if (!map.replacementDirectories.empty()) {
            packDirectory = map.replacementDirectories.front().directoryOrZipPath;
        }
        // The last pack that holds the hash wins.
        for (size_t i = std::min<size_t>(map.activePackCount, map.resolvedPathMaps.size()); i > 0; i--) {
            // The counter runs from the count down to 1 and the index is one less, so the unsigned
            // value can't wrap. With 2 active packs and 3 maps, index 1 is searched first, then 0,
            // and map 2 is skipped.
            const auto found = map.resolvedPathMaps[i - 1].find(hash);
            if (found != map.resolvedPathMaps[i - 1].end()) {
                entry = found->second;
                break;
            }
        }
    }

    ImGui::Text("Hash: 0x%s", text.c_str());
    ImGui::SameLine();
    if (ImGui::Button("Replace")) {
        if (!singleDirectory) {
            ImGui::OpenPopup("Replace directory only");
        } else if (hashVersion < 5) {
            ImGui::OpenPopup("Replace outdated");
        } else {
            std::shared_ptr<FileDialogResults> shared = fileDialogResults;
            FileDialog::openFileDialog({FileFilter("Image Files", "dds,png")},
                                       [shared, hash](const std::filesystem::path &path) {
                                           // Capturing the shared pointer keeps the results alive
                                           // for as long as the dialog may still call back. Path
                                           // and hash are set under one lock, so the panel can't
                                           // see a new path with an old hash.
                                           std::scoped_lock callbackLock(shared->mutex);
                                           shared->textureReplacementPath = path;
                                           shared->textureReplacementHash = hash;
                                       });
        }
    }
    // The hash test leaves the path for the panel it was chosen in when several panels are drawn
    // in one frame. An empty path means that no choice is waiting.
    if (!results.textureReplacementPath.empty() && results.textureReplacementHash == hash) {
        std::error_code error;
        // Both paths are brought to the same absolute form first, since lexically_relative
        // compares text and doesn't look at the disk. The error argument keeps these calls from
        // throwing on a file system error.
        const std::filesystem::path file = std::filesystem::weakly_canonical(results.textureReplacementPath, error);
        const std::filesystem::path directory = std::filesystem::weakly_canonical(packDirectory, error);
        const std::filesystem::path relative = file.lexically_relative(directory);
        if (relative.empty()) {
            ImGui::OpenPopup("Replace error");
        } else {
            textureCache.addReplacement(hash, relative.generic_string(), shift);
        }
        // Cleared after success and failure alike, so one choice is handled once and not again in
        // the next frame.
        results.textureReplacementPath.clear();
    }
    ImGui::SameLine();
    if (ImGui::Button("Copy hash")) {
        ImGui::SetClipboardText(text.c_str());
    }

    modalMessage("Replace error", "The texture must be relative to the current texture pack's directory.",
                 "Close##replaceError");
    modalMessage("Replace outdated",
                 "The texture database must be upgraded before being able to do manual replacements (use the "
                 "texture hasher tool).",
                 "Close##replaceOutdated");
    modalMessage("Replace directory only",
                 "Textures can only be replaced when loading a texture pack as a single directory.",
                 "Close##replaceDirectoryOnly");

    // No pack gave an entry for this hash, so there are no properties to show. The entry was read
    // before addReplacement, so a replacement added in this pass shows up in a later one.
    if (entry.hash == 0) {
        return;
    }
    ImGui::Text("Replacement: %s", entry.relativePath.c_str());
    ImGui::BeginDisabled(!singleDirectory);
    static constexpr const char *ShiftNames[] = {"None", "Half", "Auto"};
    static constexpr const char *OperationNames[] = {"Preload", "Stream", "Stall", "Auto"};
    // The enum's value is used as the index into the names and is cast back on a change, so the
    // names must stay in the order of the enum's values. The same holds for the operations below.
    int shiftIndex = int(entry.declaredShift);
    if (ImGui::Combo("Shift", &shiftIndex, ShiftNames, IM_ARRAYSIZE(ShiftNames))) {
        textureCache.setReplacementShift(hash, ReplacementShift(shiftIndex));
    }
    int operationIndex = int(entry.declaredOperation);
    if (ImGui::Combo("Operation", &operationIndex, OperationNames, IM_ARRAYSIZE(OperationNames))) {
        textureCache.setReplacementOperation(hash, ReplacementOperation(operationIndex));
    }
    ImGui::EndDisabled();
    if (!singleDirectory) {
        ImGui::TextUnformatted("Properties can only be edited when loading a texture pack as a single directory.");
    }
}

void DebuggerInspector::dumpTileButtons(const DrawTile &tile, const DrawCall &call, const Workload &workload,
                                        TextureCache &textureCache) {
    FileDialogResults &results = *fileDialogResults;
    std::scoped_lock lock(results.mutex);
    const std::shared_ptr<FileDialogResults> shared = fileDialogResults;
    const uint64_t hash = tile.tileCopyId;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;

    if (ImGui::Button("Dump PNG")) {
        const TileDescriptor descriptor = tile.tile;
        // Keeps bits 14 and 15 in place, without shifting them down: 0xAC30 gives 0x8000. Tile and
        // mode are copied now because the dialog may answer when this draw call is gone.
        const uint32_t tlut = call.otherMode.H & 0xC000;
        FileDialog::saveFileDialog({FileFilter("PNG Files", "png")},
                                   [shared, descriptor, tlut, hash](const std::filesystem::path &path) {
                                       std::scoped_lock callbackLock(shared->mutex);
                                       shared->pngDumpPath = path;
                                       shared->dumpTile = descriptor;
                                       shared->dumpTlut = tlut;
                                       shared->dumpTextureHash = hash;
                                   });
    }
    if (!results.pngDumpPath.empty() && results.dumpTextureHash == hash) {
        if (cachedTexture(textureCache, hash, workload.id, width, height, bytes)) {
            if (File file = openBinary(results.pngDumpPath); file != nullptr) {
                // The decoder reads all of texture memory.
                bytes.resize(std::max<size_t>(bytes.size(), TMEMBytes), 0);
                std::vector<uint32_t> pixels;
                // The decoder uses the tile and mode saved with the request, not those of the call
                // being drawn, while the size comes from the cached texture. Each pixel is one
                // 32-bit value, hence 4 channels and a row of width * 4 bytes.
                decodeTMEMTile(bytes.data(), results.dumpTile, width, height, results.dumpTlut, pixels);
                stbi_write_png_to_func(appendToFile, file.get(), int(width), int(height), 4, pixels.data(),
                                       int(width) * 4);
            }
        }
        // The request is dropped even if the texture was missing or the file didn't open, so a
        // failure isn't tried again every frame.
        results.pngDumpPath.clear();
    }

    ImGui::SameLine();
    if (ImGui::Button("Dump TMEM")) {
        FileDialog::saveFileDialog({FileFilter("BIN Files", "bin")},
                                   [shared, hash](const std::filesystem::path &path) {
                                       std::scoped_lock callbackLock(shared->mutex);
                                       shared->tmemDumpPath = path;
                                       shared->dumpTextureHash = hash;
                                   });
    }
    if (!results.tmemDumpPath.empty() && results.dumpTextureHash == hash) {
        if (cachedTexture(textureCache, hash, workload.id, width, height, bytes)) {
            if (File file = openBinary(results.tmemDumpPath); file != nullptr) {
                // Writes the bytes as the cache stored them, without the zero padding that the PNG
                // path adds for its decoder.
                std::fwrite(bytes.data(), 1, bytes.size(), file.get());
            }
        }
        results.tmemDumpPath.clear();
    }
}

// Both buttons are drawn before the early return, so neither vanishes when the other is clicked.
// The shader text is built only on a click.
void DebuggerInspector::dumpShaderButtons(const DrawCall &call) {
    const bool pixel = ImGui::Button("Dump Pixel Shader");
    ImGui::SameLine();
    const bool vertex = ImGui::Button("Dump Vertex Shader");
    if (!pixel && !vertex) {
        return;
    }
    const RasterShaderText shaderText = RasterShader::generateShaderText(call.renderParams);
    const std::string text = pixel ? shaderText.pixelShader : shaderText.vertexShader;
    // The text is captured by value, so the callback needs neither the draw call nor the shared
    // results and takes no lock. An empty path writes nothing.
    FileDialog::saveFileDialog({FileFilter("HLSL", "hlsl")}, [text](const std::filesystem::path &path) {
        if (path.empty()) {
            return;
        }
        std::ofstream file(path, std::ios::out | std::ios::trunc);
        file << text;
    });
}

}  // namespace DLR
