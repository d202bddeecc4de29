/*
 * Holds the loaded replacement textures, keyed by a hash of pack index and relative path, and
 * picks which ones to drop once the pool exceeds its limit. An evictable texture sits in a list
 * while it has no references; addReference takes it out and removeReference puts it back at the
 * front, so evict, working from the back, drops the one that has been idle longest. Textures that
 * leave the map are moved into a vector of the caller, who decides when they are destroyed. No
 * lock is taken here, so callers have to serialise access themselves.
 */
#include "dlr/textures/replacement_map.h"

#include <cstdio>
#include <ostream>

#include <xxhash.h>

namespace DLR {

// The key covers the index as four bytes, lowest first, followed by the path. Index 258 with
// "a.png" hashes the nine bytes 02 01 00 00 and the five characters, whatever the byte order of
// the host.
uint64_t ReplacementMap::hashPathKey(uint32_t fileSystemIndex, const std::string &relativePath) {
    std::string bytes(4 + relativePath.size(), '\0');
    for (int i = 0; i < 4; i++) {
        bytes[i] = char((fileSystemIndex >> (8 * i)) & 0xFF);
    }
    relativePath.copy(bytes.data() + 4, relativePath.size());
    return XXH3_64bits(bytes.data(), bytes.size());
}

Texture *ReplacementMap::addLoadedTexture(std::unique_ptr<Texture> texture, uint32_t fileSystemIndex,
                                          const std::string &relativePath, bool evictable,
                                          std::vector<std::unique_ptr<Texture>> &released) {
    const uint64_t key = hashPathKey(fileSystemIndex, relativePath);
    auto [found, inserted] = loadedTextureMap.try_emplace(key);
    LoadedReplacementTexture &entry = found->second;
    // A path that is already loaded keeps its first texture. The new one goes to released, and the
    // caller must use the returned pointer from then on.
    if (!inserted) {
        released.push_back(std::move(texture));
        return entry.texture.get();
    }
    entry.fileSystemIndex = fileSystemIndex;
    entry.relativePath = relativePath;
    entry.texture = std::move(texture);
    // The end position marks an entry that is not in the list, either because it is referenced or
    // because it cannot be evicted.
    entry.evictablePosition = evictableTextureList.end();
    Texture *kept = entry.texture.get();
    if (evictable) {
        evictableTextureList.push_front(kept);
        entry.evictablePosition = evictableTextureList.begin();
        // This map points into loadedTextureMap, so an entry has to leave both maps together, as
        // it does in evict and clear.
        evictableTextureMap[kept] = &entry;
        cachedPoolSize += kept->memorySize;
    }
    return kept;
}

Texture *ReplacementMap::getFromRelativePath(uint32_t fileSystemIndex, const std::string &relativePath) const {
    const auto found = loadedTextureMap.find(hashPathKey(fileSystemIndex, relativePath));
    return found != loadedTextureMap.end() ? found->second.texture.get() : nullptr;
}

void ReplacementMap::addReference(const Texture *texture) {
    const auto found = evictableTextureMap.find(texture);
    if (found == evictableTextureMap.end()) {
        return;
    }
    LoadedReplacementTexture &entry = *found->second;
    // Only the first reference changes the list and the used size; later ones just count.
    // cachedPoolSize stays as it is, since it covers evictable textures with and without
    // references.
    if (entry.references == 0) {
        evictableTextureList.erase(entry.evictablePosition);
        entry.evictablePosition = evictableTextureList.end();
        usedPoolSize += texture->memorySize;
    }
    entry.references++;
}

void ReplacementMap::removeReference(const Texture *texture) {
    const auto found = evictableTextureMap.find(texture);
    if (found == evictableTextureMap.end()) {
        return;
    }
    LoadedReplacementTexture &entry = *found->second;
    // An unmatched call is ignored, which keeps the count from going negative and usedPoolSize
    // from being reduced twice.
    if (entry.references <= 0) {
        return;
    }
    entry.references--;
    if (entry.references == 0) {
        evictableTextureList.push_front(entry.texture.get());
        entry.evictablePosition = evictableTextureList.begin();
        usedPoolSize -= texture->memorySize;
    }
}

void ReplacementMap::evict(std::vector<std::unique_ptr<Texture>> &evictedTextures) {
    // With a limit of 100, a cached size of 130 and idle textures of 20 and 40 at the back, both
    // go: 130, 110, 70. Referenced textures are not in the list, so the pool can stay above its
    // limit when the list runs empty.
    while (cachedPoolSize > maxPoolSize && !evictableTextureList.empty()) {
        Texture *texture = evictableTextureList.back();
        const auto found = evictableTextureMap.find(texture);
        LoadedReplacementTexture &entry = *found->second;
        if (entry.fileSystemIndex < streamedPathSets.size()) {
            streamedPathSets[entry.fileSystemIndex].erase(entry.relativePath);
        }
        const uint64_t size = texture->memorySize;
        // The texture object lives on in the caller's vector, so the raw pointer stays valid for
        // the rest of this pass.
        evictedTextures.push_back(std::move(entry.texture));
        evictableTextureMap.erase(found);
        evictableTextureList.pop_back();
        // The key is computed from the entry before the erase destroys it, so entry must not be
        // used after this line.
        loadedTextureMap.erase(hashPathKey(entry.fileSystemIndex, entry.relativePath));
        cachedPoolSize -= size;
    }
}

// Hands over low mip textures as well as loaded ones. The resolved maps and file systems stay in
// place, but activePackCount of zero stops lookups from reaching them.
void ReplacementMap::clear(std::vector<std::unique_ptr<Texture>> &evictedTextures) {
    for (auto &[key, entry] : loadedTextureMap) {
        evictedTextures.push_back(std::move(entry.texture));
    }
    for (auto &[path, entry] : lowMipCacheTextures) {
        evictedTextures.push_back(std::move(entry.texture));
    }
    loadedTextureMap.clear();
    evictableTextureMap.clear();
    evictableTextureList.clear();
    lowMipCacheTextures.clear();
    replacementDirectories.clear();
    hashVersions.clear();
    pendingStreamMaps.clear();
    usedPoolSize = 0;
    cachedPoolSize = 0;
    singleDirectoryLoaded = false;
    activePackCount = 0;
}

// Keeps a database entry that names a path itself or whose hash the first pack resolves to a
// non-empty path. Only pack 0 is consulted, which fits a database taken from a single loaded
// directory.
void ReplacementMap::removeUnusedEntriesFromDatabase() {
    const ReplacementResolvedMap *resolved = resolvedPathMaps.empty() ? nullptr : &resolvedPathMaps[0];
    std::vector<ReplacementTexture> kept;
    for (ReplacementTexture &entry : directoryDatabase.textures) {
        bool used = !entry.path.empty();
        if (!used && resolved != nullptr) {
            const auto found = resolved->find(hashFromString(entry.hashes.dlr));
            used = found != resolved->end() && !found->second.relativePath.empty();
        }
        if (used) {
            kept.push_back(std::move(entry));
        }
    }
    directoryDatabase.textures = std::move(kept);
    // Removing entries shifts the positions of those behind them, so the index is built anew.
    directoryDatabase.buildHashIndex();
}

// Converting or dumping can throw, for instance on a string that is not valid UTF-8; that is
// reported and returned as false.
bool ReplacementMap::saveDatabase(std::ostream &stream) const {
    try {
        const nlohmann::json json = directoryDatabase;
        stream << json.dump(4) << std::endl;
    } catch (const std::exception &error) {
        fprintf(stderr, "JSON writing error: %s\n", error.what());
        return false;
    }
    return !stream.bad();
}

}  // namespace DLR
