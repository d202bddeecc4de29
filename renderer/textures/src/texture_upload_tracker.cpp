/*
 * Names TMEM contents by a 64-bit hash and queues an upload to the texture cache the first time a
 * hash turns up. The three upload methods share uploadedHashes, so a hash queued by one is not
 * queued again by another. Dumps do not depend on that set and are requested on each call while a
 * dump path is set. A hash can be queued again only after forgetHashes has removed it.
 */
#include "dlr/textures/texture_upload_tracker.h"

#include "dlr/textures/texture_cache.h"
#include "dlr/textures/tmem_hashing.h"

namespace DLR {
namespace {

constexpr uint16_t MaxRawDumpSide = 4096;

bool dumping(const TextureUploadSource &source) {
    return source.dumpPath != nullptr && !source.dumpPath->empty();
}

}  // namespace

uint64_t TextureUploadTracker::uploadTMEM(const TextureUploadSource &source, const LoadTile &loadTile,
                                          TextureCache *cache, uint64_t creationFrame, uint16_t width,
                                          uint16_t height, uint32_t tlut) {
    const uint64_t hash = hashTMEM(source.tmem, loadTile, width, height, tlut, LatestTMEMHashVersion);
    if (uploadedHashes.insert(hash).second) {
        cache->queueTMEMUpload(hash, creationFrame, source.tmem, int32_t(TMEMBytes), width, height, tlut, loadTile,
                               true);
    }
    if (dumping(source)) {
        dumpTexture(hash, source, loadTile, width, height, tlut, true);
    }
    return hash;
}

uint64_t TextureUploadTracker::uploadRawTMEM(const TextureUploadSource &source, const LoadTile &loadTile,
                                             TextureCache *cache, uint64_t creationFrame, uint16_t offset,
                                             uint16_t size, uint16_t width, uint16_t height, uint32_t tlut) {
    const uint64_t hash = hashRawTMEM(source.tmem, offset, size);
    if (uploadedHashes.insert(hash).second) {
        // The upload gets tlut 0 and a default LoadTile; the caller's tile and tlut serve the dump
        // alone.
        cache->queueTMEMUpload(hash, creationFrame, source.tmem, int32_t(TMEMBytes), width, height, 0, LoadTile(),
                               false);
    }
    if (dumping(source) && width >= 1 && width <= MaxRawDumpSide && height >= 1 && height <= MaxRawDumpSide) {
        dumpTexture(hash, source, loadTile, width, height, tlut, false);
    }
    return hash;
}

void TextureUploadTracker::uploadKnownHash(TextureCache *cache, uint64_t creationFrame, uint16_t width,
                                           uint16_t height, uint64_t hash) {
    // No TMEM bytes go along, only the size and the hash the caller already has.
    if (uploadedHashes.insert(hash).second) {
        cache->queueTMEMUpload(hash, creationFrame, nullptr, 0, width, height, 0, LoadTile(), false);
    }
}

void TextureUploadTracker::forgetHashes(const std::vector<uint64_t> &hashes) {
    for (uint64_t hash : hashes) {
        uploadedHashes.erase(hash);
    }
}

}  // namespace DLR
