// Texture packs in the texture cache: loading a pack list (file systems,
// manifests, path resolution, low-mip caches, preloads), clearing it, and
// matching textures against the packs of the current load.
#include <cstdio>
#include <set>
#include <system_error>

#include "dlr/textures/file_system_zip.h"
#include "dlr/textures/low_mip_cache.h"
#include "dlr/textures/texture_cache.h"
#include "dlr/textures/tmem_hashing.h"

namespace DLR {
namespace {

// The pack's manifest, resolved against its files; false (with one line)
// when it does not parse or convert, or the JSON library fails while its
// paths are resolved. A higher hash version than ours is no manifest.
bool readManifest(FileSystem &fileSystem, uint32_t index, std::vector<uint8_t> &bytes, ReplacementDatabase &database,
                  ReplacementResolvedMap &resolvedMap, ReplacementPathSet &preloads, uint32_t &hashVersion) {
    // The caller reuses bytes from pack to pack, so its content is good only until the next load.
    if (!fileSystem.loadIntoVector(ReplacementDatabaseFileName, bytes)) {
        return false;
    }
    try {
        // The last two arguments make a syntax error throw and reject comments in the JSON.
        const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, true, false);
        json.get_to(database);
        // Leaves before any path is resolved, so the map, the preloads and hashVersion keep the
        // values the caller gave them.
        if (database.configuration.hashVersion > LatestTMEMHashVersion) {
            return false;
        }
        database.resolvePaths(fileSystem, index, resolvedMap, &preloads);
        // Written only after the paths have resolved, so a pack that fails keeps the caller's
        // version of 0.
        hashVersion = database.configuration.hashVersion;
        return true;
    } catch (const nlohmann::json::exception &error) {
        fprintf(stderr, "JSON parsing error: %s\n", error.what());
    }
    // Resolving may have stopped halfway, and a partly filled map would still match textures.
    // Exceptions of other kinds pass to the caller, which does the same clean-up.
    resolvedMap.clear();
    preloads.clear();
    return false;
}

}  // namespace

// Starts a new generation and drops the replacement uploads and stream results queued under the
// old one. Both callers hold textureMapMutex, and uploadMutex is taken inside it; code that needs
// both must keep that order or risk a deadlock.
void TextureCache::advanceGeneration() {
    ReplacementMap &replacementMap = textureMap.replacementMap;
    replacementMap.generation++;
    std::vector<StreamedTexture> stale;
    {
        std::lock_guard lock(uploadMutex);
        uploadGeneration = replacementMap.generation;
        replacementUploadQueue.clear();
        // Moving the results out lets their textures be destroyed after uploadMutex is released,
        // when stale goes out of scope.
        stale = std::move(streamResultQueue);
        streamResultQueue.clear();
    }
}

bool TextureCache::loadReplacementDirectory(const ReplacementDirectory &directory) {
    return loadReplacementDirectories({directory});
}

// Replaces the whole set of packs. The old set is cleared first, so a path that cannot be opened
// returns false with no pack active rather than with the old ones restored. A bad manifest or low
// mip cache does not fail the load; that pack just goes without it.
bool TextureCache::loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories) {
    // This takes textureMapMutex itself, so it has to finish before the lock below.
    clearReplacements();
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &replacementMap = textureMap.replacementMap;
    advanceGeneration();
    replacementMap.replacementDirectories = directories;

    const size_t count = directories.size();
    std::vector<std::shared_ptr<FileSystem>> fileSystems;
    for (const ReplacementDirectory &directory : directories) {
        std::error_code error;
        const std::filesystem::path &path = directory.directoryOrZipPath;
        std::unique_ptr<FileSystem> fileSystem;
        if (std::filesystem::is_regular_file(path, error)) {
            fileSystem = FileSystemZip::create(path, directory.zipBasePath);
            if (fileSystem == nullptr) {
                fprintf(stderr, "Failed to load file system as a pack for replacements.\n");
                return false;
            }
        } else if (std::filesystem::is_directory(path, error)) {
            fileSystem = FileSystemDirectory::create(path);
            if (fileSystem == nullptr) {
                fprintf(stderr, "Failed to load file system as a directory for replacements.\n");
                return false;
            }
            // True only for one plain directory. A single zip leaves it false, and its database is
            // then not kept in directoryDatabase.
            replacementMap.singleDirectoryLoaded = count == 1;
        } else {
            fprintf(stderr, "Failed to identify what type of filesystem the path is.\n");
            return false;
        }
        fileSystems.push_back(std::move(fileSystem));
    }

    std::vector<ReplacementResolvedMap> resolvedMaps(count);
    std::vector<uint32_t> hashVersions(count, 0);
    std::vector<ReplacementPathSet> streamedPathSets(count);
    std::set<uint32_t> versions;
    std::vector<uint8_t> bytes;
    // The recorded copies read from these buffers, so they must live until the fence wait below is
    // over.
    std::vector<std::unique_ptr<rhi::RenderBuffer>> lowMipBuffers;
    std::vector<std::unique_ptr<Texture>> lowMipReleased;
    uint64_t lowMipMemory = 0;
    loaderCommandList->begin();
    // Runs from the last pack to the first, the same order of precedence as in checkReplacement:
    // three packs are visited as 2, 1, 0.
    for (size_t i = count; i-- > 0;) {
        FileSystem &fileSystem = *fileSystems[i];
        const uint32_t index = uint32_t(i);
        try {
            ReplacementDatabase database;
            if (readManifest(fileSystem, index, bytes, database, resolvedMaps[i], streamedPathSets[i],
                             hashVersions[i])) {
                versions.insert(hashVersions[i]);
                if (replacementMap.singleDirectoryLoaded) {
                    replacementMap.directoryDatabase = std::move(database);
                }
            }
        } catch (const std::exception &error) {
            // A file-system error or a size the machine cannot hold: the pack
            // counts as one without a manifest.
            fprintf(stderr, "Texture pack %s is loaded without its manifest: %s\n",
                    directories[i].directoryOrZipPath.string().c_str(), error.what());
            // Undoes whatever readManifest had filled in before the exception. With an empty map
            // the pack matches nothing.
            resolvedMaps[i].clear();
            streamedPathSets[i].clear();
            hashVersions[i] = 0;
        }
        try {
            if (fileSystem.loadIntoVector(LowMipCacheFileName, bytes)) {
                // The slot is added before loading and kept even when loading fails, since
                // commands that use the buffer may already be recorded.
                lowMipBuffers.emplace_back();
                if (!loadLowMipCache(copyWorker->device, loaderCommandList.get(), bytes.data(), bytes.size(),
                                     lowMipBuffers.back(), replacementMap.lowMipCacheTextures, lowMipMemory,
                                     lowMipReleased)) {
                    fprintf(stderr, "Failed to load low mip cache.\n");
                }
            }
        } catch (const std::exception &) {
            fprintf(stderr, "Failed to load low mip cache.\n");
        }
    }
    loaderCommandList->end();
    // Without any low mip texture the list is closed but not submitted, so there is no fence to
    // wait for.
    if (!replacementMap.lowMipCacheTextures.empty()) {
        const rhi::RenderCommandList *lists[] = {loaderCommandList.get()};
        copyWorker->commandQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, loaderCommandFence.get());
        copyWorker->commandQueue->waitForCommandFence(loaderCommandFence.get());
        // Low mip textures count towards both sizes but are not in the evictable list, so evict
        // cannot win this memory back.
        replacementMap.usedPoolSize += lowMipMemory;
        replacementMap.cachedPoolSize += lowMipMemory;
    }
    lowMipBuffers.clear();
    lowMipReleased.clear();

    // The set leaves each version once, in rising order: packs with versions 2, 1 and 2 give 1, 2.
    // checkReplacement thus computes one key per version, not per pack.
    replacementMap.hashVersions.assign(versions.begin(), versions.end());
    replacementMap.fileSystems = std::move(fileSystems);
    replacementMap.resolvedPathMaps = std::move(resolvedMaps);
    replacementMap.fileSystemHashVersions = std::move(hashVersions);
    replacementMap.streamedPathSets = std::move(streamedPathSets);
    replacementMap.pendingStreamMaps.resize(count);
    // Lookups index the vectors above by pack up to this count, so each of them must have count
    // elements.
    replacementMap.activePackCount = uint32_t(count);

    std::vector<StreamRequest> preloads;
    for (uint32_t index = 0; index < count; index++) {
        for (const std::string &path : replacementMap.streamedPathSets[index]) {
            StreamRequest request;
            request.fileSystemIndex = index;
            // The paths in the set at this point are the preloads that readManifest collected.
            request.relativePath = path;
            request.fromPreload = true;
            request.fileSystem = replacementMap.fileSystems[index];
            request.generation = replacementMap.generation;
            preloads.push_back(std::move(request));
        }
    }
    if (!preloads.empty()) {
        queueStreamRequests(std::move(preloads));
        // Waits with textureMapMutex held, so a stream thread must be able to finish its requests
        // without taking that mutex.
        waitForAllStreamThreads(false);
    }
    // A filter of 0 lets every key pass, so all textures present are matched against the new
    // packs.
    reloadReplacements(true, 0);
    return true;
}

void TextureCache::clearReplacements() {
    // Waiting comes before the lock, so stream threads can finish without contending for it, and
    // before the statistics are reset, so that their last loads do not count towards the next set.
    waitForAllStreamThreads(true);
    resetStreamStatistics();
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &replacementMap = textureMap.replacementMap;
    advanceGeneration();
    replacementMap.streamedPathSets.clear();
    replacementMap.pendingStreamMaps.clear();
    // The texture map lets go of its replacements while they still exist; the next line then moves
    // the textures to evictedTextures, which is emptied when the last lock on the cache is
    // released.
    textureMap.clearReplacements();
    replacementMap.clear(textureMap.evictedTextures);
}

// Queues a replacement for each texture in the map that has one. The caller must hold
// textureMapMutex, because the map is read here without locking it.
void TextureCache::reloadReplacements(bool clearPending, uint64_t hashFilter) {
    {
        std::lock_guard lock(uploadMutex);
        if (clearPending) {
            replacementUploadQueue.clear();
        }
        for (uint32_t index = 0; index < textureMap.size(); index++) {
            const Texture *texture = textureMap.textures[index];
            // Slots of the map can be empty.
            if (texture != nullptr) {
                checkReplacement(textureMap.hashes[index], texture->width, texture->height, texture->tlut,
                                 texture->loadTile, texture->bytesTMEM, texture->decodeTMEM, replacementUploadQueue,
                                 hashFilter);
            }
        }
    }
    // Notified after the mutex is released, so the woken thread does not block on it at once.
    uploadQueueChanged.notify_all();
}

// Appends at most one result, from the highest pack index that knows the texture: if packs 0 and 1
// both have it, pack 1 wins.
void TextureCache::checkReplacement(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut,
                                    const LoadTile &loadTile, const std::vector<uint8_t> &bytesTMEM, bool rehash,
                                    std::vector<ReplacementResolvedPath> &checks, uint64_t hashFilter) {
    const ReplacementMap &replacementMap = textureMap.replacementMap;
    const uint32_t packs = replacementMap.activePackCount;
    if (packs == 0) {
        return;
    }
    // Keys are indexed by hash version, hence one element more than the latest version number.
    uint64_t keys[LatestTMEMHashVersion + 1] = {};
    // Rehashing needs the full TMEM contents. With fewer bytes, the given hash serves for every
    // version.
    const bool canRehash = rehash && bytesTMEM.size() >= TMEMBytes;
    for (const uint32_t version : replacementMap.hashVersions) {
        if (version > LatestTMEMHashVersion) {
            continue;
        }
        // The given hash already is the key for the latest version, so only older versions are
        // computed from the bytes.
        keys[version] = canRehash && version < LatestTMEMHashVersion
                            ? hashTMEM(bytesTMEM.data(), loadTile, uint16_t(width), uint16_t(height), tlut, version)
                            : hash;
    }
    for (uint32_t pack = packs; pack-- > 0;) {
        const uint32_t version = replacementMap.fileSystemHashVersions[pack];
        if (version > LatestTMEMHashVersion) {
            continue;
        }
        const uint64_t key = keys[version];
        // The filter is compared with the key in the pack's own version, so one texture can pass
        // for one pack and not for another.
        if (hashFilter != 0 && key != hashFilter) {
            continue;
        }
        const ReplacementResolvedMap &resolved = replacementMap.resolvedPathMaps[pack];
        if (const auto found = resolved.find(key); found != resolved.end()) {
            checks.push_back(found->second);
            return;
        }
    }
}

// Looks the hash up as given, without rehashing, so it finds an entry only in packs whose keys use
// the same hash version.
bool TextureCache::hasReplacement(uint64_t hash) {
    std::lock_guard lock(textureMapMutex);
    const ReplacementMap &replacementMap = textureMap.replacementMap;
    for (uint32_t pack = replacementMap.activePackCount; pack-- > 0;) {
        if (replacementMap.resolvedPathMaps[pack].contains(hash)) {
            return true;
        }
    }
    return false;
}

}  // namespace DLR
