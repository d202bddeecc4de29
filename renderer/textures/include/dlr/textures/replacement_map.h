#pragma once
// The replacement state of the loaded texture packs, kept inside the
// texture map: the packs' file systems and resolved entries, the
// replacement textures loaded so far with their use counts, the low-mip
// textures, and the pool's counters and eviction order. Every field is read
// and changed under the cache's textureMapMutex.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dlr/textures/file_system.h"
#include "dlr/textures/replacement_database.h"
#include "dlr/textures/texture.h"

namespace DLR {

// One requested pack: a folder, or a zip archive with the folder inside it
// that serves as the pack's root (empty for the archive's root).
struct ReplacementDirectory {
    std::filesystem::path directoryOrZipPath;
    std::string zipBasePath;

    friend bool operator==(const ReplacementDirectory &, const ReplacementDirectory &) = default;
};

struct LoadedReplacementTexture {
    uint32_t fileSystemIndex = 0;
    std::string relativePath;
    std::unique_ptr<Texture> texture;
    int32_t references = 0;
    std::list<Texture *>::iterator evictablePosition;
};

struct LowMipCacheTexture {
    std::unique_ptr<Texture> texture;
    bool transitioned = false;
};

using LowMipCacheTextures = std::unordered_map<std::string, LowMipCacheTexture>;

struct ReplacementMap {
    std::unordered_map<uint64_t, LoadedReplacementTexture> loadedTextureMap;
    std::unordered_map<const Texture *, LoadedReplacementTexture *> evictableTextureMap;
    std::list<Texture *> evictableTextureList;  // idle evictable textures, most recent first
    std::vector<uint32_t> hashVersions;
    LowMipCacheTextures lowMipCacheTextures;
    // Shared so that a stream request keeps its pack's file system alive.
    std::vector<std::shared_ptr<FileSystem>> fileSystems;
    std::vector<ReplacementResolvedMap> resolvedPathMaps;
    std::vector<uint32_t> fileSystemHashVersions;
    std::vector<ReplacementPathSet> streamedPathSets;
    std::vector<std::unordered_multimap<std::string, ReplacementResolvedPath>> pendingStreamMaps;
    std::vector<ReplacementDirectory> replacementDirectories;
    uint64_t usedPoolSize = 0;
    uint64_t cachedPoolSize = 0;
    uint64_t maxPoolSize = 0;
    ReplacementDatabase directoryDatabase;
    bool singleDirectoryLoaded = false;
    // Packs of the last successful load that may match; 0 after a clear or
    // a failed load, whatever resolvedPathMaps still holds.
    uint32_t activePackCount = 0;
    // Raised by every load and clear; work of an older value is dropped.
    uint64_t generation = 0;

    ReplacementMap() = default;
    ReplacementMap(const ReplacementMap &) = delete;
    ReplacementMap &operator=(const ReplacementMap &) = delete;

    // XXH3 of the index (4 bytes, little-endian) followed by the path.
    static uint64_t hashPathKey(uint32_t fileSystemIndex, const std::string &relativePath);
    // Takes ownership and returns the texture loaded under (index, path):
    // this one, or the one loaded before, which indices may already use and
    // which stays (the new one then goes to released).
    Texture *addLoadedTexture(std::unique_ptr<Texture> texture, uint32_t fileSystemIndex,
                              const std::string &relativePath, bool evictable,
                              std::vector<std::unique_ptr<Texture>> &released);
    Texture *getFromRelativePath(uint32_t fileSystemIndex, const std::string &relativePath) const;
    // A texture-map index starts or stops using a loaded replacement;
    // textures that are not evictable are not counted.
    void addReference(const Texture *texture);
    void removeReference(const Texture *texture);
    // Keeps the pool within maxPoolSize, handing unloaded idle textures to
    // the deferred deletion.
    void evict(std::vector<std::unique_ptr<Texture>> &evictedTextures);
    // Hands every loaded and low-mip texture to the deferred deletion and
    // forgets the loaded packs' textures, counters and per-pack sets.
    void clear(std::vector<std::unique_ptr<Texture>> &evictedTextures);
    // Drops manifest entries with an automatic path whose image was not
    // found in pack 0.
    void removeUnusedEntriesFromDatabase();
    // The editable manifest as indented JSON; false on a conversion error
    // (one line) or a failed stream.
    bool saveDatabase(std::ostream &stream) const;
};

}  // namespace DLR
