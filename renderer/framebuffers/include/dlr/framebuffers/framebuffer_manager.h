#pragma once
// The framebuffers the game draws into, by guest address, and the tracking of
// what the CPU does to their memory between GPU draws.
//
// Tile copies, tracked texture-memory ranges, the reinterpretation
// descriptor sets and palette texture and the framebuffer operations'
// passes come with the GPU side of the framebuffer operations.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dlr/framebuffers/framebuffer.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/frame/framebuffer_operation.h"
#include "dlr/frame/ram_snapshot.h"

namespace DLR {

struct FramebufferManager {
    // Records keep their place in memory while they exist.
    std::unordered_map<uint32_t, Framebuffer> framebuffers;
    // Reinterpretation description hash to the tile copy id holding it.
    std::unordered_map<uint64_t, uint64_t> reinterpretationCache;
    // Change textures of the operations recorded through this manager.
    FramebufferChangePool changePool;
    uint64_t frameCounter = 0;
    uint64_t writeTimestamp = 0;

    FramebufferManager() = default;
    FramebufferManager(const FramebufferManager &) = delete;
    FramebufferManager &operator=(const FramebufferManager &) = delete;

    // Finds or creates the record; within a frame its height only grows
    // unless the width or pixel size changes.
    Framebuffer &get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    Framebuffer *find(uint32_t address);
    // Among the records overlapping [start, end), the latest written; the
    // last visited on equal timestamps.
    Framebuffer *findMostRecentOverlapping(uint32_t start, uint32_t end);
    void markOverlapping(const Framebuffer &framebuffer, uint32_t start, uint32_t end);
    void discardFramebuffers(const std::vector<uint32_t> &addresses);
    // The first write is 1.
    uint64_t nextWriteTimestamp() { return ++writeTimestamp; }
    uint64_t getFrameCounter() const { return frameCounter; }
    void nextFrame();
    void resetTracking();
    // Removes every framebuffer.
    void clear();

    // rdram points at guest address 0. A record's tracked bytes are its
    // ramTrackedBytes bytes from its address.
    static uint64_t hashTrackedBytes(const Framebuffer &framebuffer, const uint8_t *rdram);
    // Lists the records whose tracked bytes no longer match ramHash; with
    // store, ramHash takes the new hash.
    void hashTracking(const uint8_t *rdram, std::vector<Framebuffer *> &changed, bool store);
    // Takes the current hash of every record drawn this frame.
    void rehashRAM(const uint8_t *rdram);
    void snapshotRAM(RAMSnapshot &snapshot, const uint8_t *rdram, uint32_t snapshotId);
    // Uploads each record's guest-memory image into an entry of the pool,
    // compared with its previous upload. A record whose CPU-changed bytes
    // reach a quarter of its tracked bytes is listed in discards when that is
    // allowed; every other record gets a WriteChanges operation. operations
    // is emptied first, discards only appended to.
    void uploadRAMChanges(RenderWorker *worker, Framebuffer *const *records, uint32_t count,
                          FramebufferChangePool &pool, const uint8_t *rdram, bool discardAllowed,
                          std::vector<FramebufferOperation> &operations, std::vector<uint32_t> &discards,
                          const ShaderLibrary &shaderLibrary);
};

}  // namespace DLR
