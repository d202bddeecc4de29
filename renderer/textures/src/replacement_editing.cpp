// Editing the manifest of a pack loaded alone from a folder: replacements
// added by hand, one entry's operation or shift, the defaults, pruning and
// saving back into the folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

#include "dlr/textures/texture_cache.h"
#include "dlr/textures/texture_decoding.h"
#include "zrv/files.h"

namespace DLR {

// Adds or overwrites the entry for a hash while a single folder is loaded, and queues its texture
// for use. The file is read, and decoded if its path is new, before the database changes, so a
// missing or undecodable file returns false with the manifest as it was.
bool TextureCache::addReplacement(uint64_t hash, const std::string &path, ReplacementShift shift) {
    // Both waits come before the lock, so textureMapMutex is not held while other threads finish
    // their work.
    waitForAllStreamThreads(false);
    waitForUploads();
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &replacementMap = textureMap.replacementMap;
    if (!replacementMap.singleDirectoryLoaded || replacementMap.activePackCount == 0) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!replacementMap.fileSystems[0]->loadIntoVector(path, bytes)) {
        return false;
    }
    const std::string relativePath = toForwardSlashes(path);
    std::unique_ptr<Texture> made;
    // A texture already loaded from this path is used again; only a new path is decoded and copied
    // to the device.
    if (replacementMap.getFromRelativePath(0, relativePath) == nullptr) {
        // The staging buffer must live until the fence wait below returns, because the submitted
        // copy reads from it.
        std::unique_ptr<rhi::RenderBuffer> stagingSlot;
        loaderCommandList->begin();
        made = loadTextureFromBytes(copyWorker->device, loaderCommandList.get(), bytes, stagingSlot, relativePath);
        // The list is ended even when decoding failed, so that the next call can begin it again.
        loaderCommandList->end();
        if (made == nullptr) {
            return false;
        }
        const rhi::RenderCommandList *lists[] = {loaderCommandList.get()};
        copyWorker->commandQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, loaderCommandFence.get());
        copyWorker->commandQueue->waitForCommandFence(loaderCommandFence.get());
    }

    ReplacementDatabase &database = replacementMap.directoryDatabase;
    ReplacementTexture entry;
    // The path is stored without its extension, as resolvePaths tries the known ones itself.
    entry.path = removeKnownExtension(relativePath);
    entry.hashes.dlr = hashToString(hash);
    entry.operation = ReplacementOperation::Auto;
    entry.shift = shift;
    database.addReplacement(entry);

    ReplacementResolvedPath record;
    record.fileSystemIndex = 0;
    record.hash = hash;
    record.relativePath = relativePath;
    record.operation = database.resolveOperation(entry.path, ReplacementOperation::Auto);
    record.declaredOperation = ReplacementOperation::Auto;
    record.shift = database.resolveShift(entry.path, shift);
    record.declaredShift = shift;
    // The record goes straight into the resolved map, replacing one with the same hash, so the
    // pack need not be resolved again.
    replacementMap.resolvedPathMaps[0][hash] = record;
    {
        // This lock is taken while textureMapMutex is held; code that needs both must keep this
        // order, or two threads could deadlock.
        std::lock_guard uploadLock(uploadMutex);
        // A new texture is handed over like a streamed result, with its record waiting under the
        // same path. For one already loaded, only the record is queued.
        if (made != nullptr) {
            StreamedTexture result;
            result.texture = std::move(made);
            result.relativePath = relativePath;
            result.generation = replacementMap.generation;
            streamResultQueue.push_back(std::move(result));
            // Added under the same lock as the result, so a thread that holds uploadMutex does not
            // find the one without the other.
            replacementMap.pendingStreamMaps[0].emplace(relativePath, record);
        } else {
            replacementUploadQueue.push_back(record);
        }
    }
    // Notified after uploadMutex is released, so a woken thread does not run straight into a held
    // lock.
    uploadQueueChanged.notify_all();
    return true;
}

// The setters below call this with textureMapMutex held and pass a complete entry, since it
// replaces the stored one as a whole. The database changes even if the hash has no resolved file,
// but then there is no record to update and no reload.
void TextureCache::updateReplacement(uint64_t hash, ReplacementTexture entry) {
    ReplacementMap &replacementMap = textureMap.replacementMap;
    ReplacementDatabase &database = replacementMap.directoryDatabase;
    database.addReplacement(entry);
    if (replacementMap.resolvedPathMaps.empty()) {
        return;
    }
    const auto found = replacementMap.resolvedPathMaps[0].find(hash);
    if (found == replacementMap.resolvedPathMaps[0].end()) {
        return;
    }
    ReplacementResolvedPath &record = found->second;
    // The declared and the resolved values are both renewed. Setting Auto stores Auto as declared,
    // while record.operation takes what the filters or the default give.
    record.declaredOperation = entry.operation;
    record.declaredShift = entry.shift;
    record.operation = database.resolveOperation(record.relativePath, entry.operation);
    record.shift = database.resolveShift(record.relativePath, entry.shift);
    // The reload comes last, when the record already holds its new values.
    reloadReplacements(false, hash);
}

void TextureCache::setReplacementOperation(uint64_t hash, ReplacementOperation operation) {
    std::lock_guard lock(textureMapMutex);
    if (!textureMap.replacementMap.singleDirectoryLoaded) {
        return;
    }
    ReplacementTexture entry = textureMap.replacementMap.directoryDatabase.getReplacement(hash);
    // An empty hash text means the hash is unknown, so this changes existing entries but does not
    // add one.
    if (!entry.hashes.dlr.empty()) {
        entry.operation = operation;
        updateReplacement(hash, std::move(entry));
    }
}

void TextureCache::setReplacementShift(uint64_t hash, ReplacementShift shift) {
    std::lock_guard lock(textureMapMutex);
    if (!textureMap.replacementMap.singleDirectoryLoaded) {
        return;
    }
    // Starting from a copy of the stored entry keeps its path, hashes and operation when the entry
    // is written back.
    ReplacementTexture entry = textureMap.replacementMap.directoryDatabase.getReplacement(hash);
    if (!entry.hashes.dlr.empty()) {
        entry.shift = shift;
        updateReplacement(hash, std::move(entry));
    }
}

void TextureCache::setReplacementDefaultOperation(ReplacementOperation operation) {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &replacementMap = textureMap.replacementMap;
    if (!replacementMap.singleDirectoryLoaded || replacementMap.resolvedPathMaps.empty()) {
        return;
    }
    replacementMap.directoryDatabase.configuration.defaultOperation = operation;
    // All records are resolved again, but only those declared Auto and matched by no filter take
    // the new default.
    replacementMap.directoryDatabase.resolveOperations(replacementMap.resolvedPathMaps[0]);
    reloadReplacements(false, 0);
}

void TextureCache::setReplacementDefaultShift(ReplacementShift shift) {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &replacementMap = textureMap.replacementMap;
    if (!replacementMap.singleDirectoryLoaded || replacementMap.resolvedPathMaps.empty()) {
        return;
    }
    replacementMap.directoryDatabase.configuration.defaultShift = shift;
    // Only the resolved records change here, while the entries keep their declared shifts, so in a
    // saved manifest this edit shows up in defaultShift alone.
    replacementMap.directoryDatabase.resolveShifts(replacementMap.resolvedPathMaps[0]);
    reloadReplacements(false, 0);
}

void TextureCache::removeUnusedEntriesFromDatabase() {
    std::lock_guard lock(textureMapMutex);
    if (textureMap.replacementMap.singleDirectoryLoaded) {
        textureMap.replacementMap.removeUnusedEntriesFromDatabase();
    }
}

// Writes the text to the .new file, copies the current manifest to the .old file and then renames
// the new one over the manifest. A failure on the way returns false with the current manifest
// still in place, though a .new file may remain.
bool TextureCache::saveReplacementDatabase() {
    std::lock_guard lock(textureMapMutex);
    const ReplacementMap &replacementMap = textureMap.replacementMap;
    if (!replacementMap.singleDirectoryLoaded || replacementMap.replacementDirectories.empty()) {
        return false;
    }
    const std::filesystem::path folder = replacementMap.replacementDirectories[0].directoryOrZipPath;
    const std::filesystem::path manifest = folder / ReplacementDatabaseFileName;
    const std::filesystem::path newFile = zrv::with_suffix(manifest, ".new");
    const std::filesystem::path oldFile = zrv::with_suffix(manifest, ".old");
    std::ostringstream text;
    // The text is built in memory first, so a failure here leaves the folder untouched.
    if (!replacementMap.saveDatabase(text)) {
        return false;
    }
    const std::string bytes = text.str();
    // Cleared so that a value from an earlier call is not reported. If the write fails without
    // setting errno, EIO is printed instead.
    errno = 0;
    if (!zrv::write_file_durably(newFile, {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()})) {
        fprintf(stderr, "%s\n", strerror(errno != 0 ? errno : EIO));
        return false;
    }
    // The manifest is kept as the old file by a copy, and the new file then
    // replaces it in one step, so the folder always holds a manifest.
    std::error_code error;
    // The three calls share one error. On a first save there is no manifest, so the copy is
    // skipped and error stays clear; a failed check or copy prevents the rename.
    if (std::filesystem::exists(manifest, error)) {
        std::filesystem::copy_file(manifest, oldFile, std::filesystem::copy_options::overwrite_existing, error);
    }
    if (!error) {
        std::filesystem::rename(newFile, manifest, error);
    }
    if (error) {
        fprintf(stderr, "%s\n", error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace DLR
