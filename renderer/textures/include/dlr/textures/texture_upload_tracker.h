#pragma once
// The renderer state's side of the texture cache: hashes the TMEM a draw
// samples, queues an upload for each hash not sent before, and writes the
// texture dumps while a dump folder is set. Used only by the thread that
// runs the state, so it has no lock.
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "dlr/textures/load_operation.h"

namespace DLR {

struct TextureCache;

// What the tracker reads of the renderer's state.
struct TextureUploadSource {
    const uint8_t *tmem = nullptr;                  // 4,096 bytes
    const LoadOperation *loadOperations = nullptr;  // one per TMEM word
    const uint8_t *rdram = nullptr;                 // guest memory as the runtime keeps it
    uint64_t rdramSize = 0;
    const std::filesystem::path *dumpPath = nullptr;  // null or empty: no dumping
};

struct TextureUploadTracker {
    std::set<uint64_t> uploadedHashes;
    // Hashes dumped since the dump folder was chosen.
    std::set<uint64_t> dumpedHashes;
    std::vector<uint32_t> dumpPixels;

    // The latest-version hash of the tile; dumps on every call while a dump
    // folder is set.
    uint64_t uploadTMEM(const TextureUploadSource &source, const LoadTile &loadTile, TextureCache *cache,
                        uint64_t creationFrame, uint16_t width, uint16_t height, uint32_t tlut);
    // A range of TMEM kept raw (not decoded); the request carries the whole
    // image. A range past the image's end is cut at it.
    uint64_t uploadRawTMEM(const TextureUploadSource &source, const LoadTile &loadTile, TextureCache *cache,
                           uint64_t creationFrame, uint16_t offset, uint16_t size, uint16_t width, uint16_t height,
                           uint32_t tlut);
    // A hash computed elsewhere; never dumps.
    void uploadKnownHash(TextureCache *cache, uint64_t creationFrame, uint16_t width, uint16_t height, uint64_t hash);
    // Evicted hashes: the same TMEM contents are uploaded again.
    void forgetHashes(const std::vector<uint64_t> &hashes);

    // Writes the dump files of a hash met for the first time since the
    // folder was chosen; a missing folder is not created and files that do
    // not open are skipped.
    void dumpTexture(uint64_t hash, const TextureUploadSource &source, const LoadTile &tile, uint16_t width,
                     uint16_t height, uint32_t tlut, bool writePng);
};

}  // namespace DLR
