#pragma once
// The framebuffers the game draws into, by guest address, and the tracking of
// what the CPU does to their memory between GPU draws.
//
// Also the display-list side of the framebuffer operations: the tile copies
// handed out per frame and the texture-memory ranges that loads filled from
// framebuffer memory.
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dlr/framebuffers/framebuffer.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/frame/framebuffer_operation.h"
#include "dlr/frame/ram_snapshot.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/framebuffers/tile_copy.h"
#include "dlr/gpu_core/palette_textures.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"

namespace DLR {

struct FramebufferManager {
    // Records keep their place in memory while they exist.
    std::unordered_map<uint32_t, Framebuffer> framebuffers;
    std::unordered_map<uint64_t, TileCopy> tileCopies;
    // Reinterpretation description hash to the tile copy id holding it.
    std::unordered_map<uint64_t, uint64_t> reinterpretationCache;
    // Front to back: where ranges overlap, the one added last comes first.
    std::list<TrackedRange> trackedRanges;
    // Change textures of the operations recorded through this manager.
    FramebufferChangePool changePool;
    uint64_t frameCounter = 0;
    uint64_t writeTimestamp = 0;
    // The reinterpretations' descriptor sets, reused from the first after
    // every resetDescriptorSetPool.
    std::vector<std::unique_ptr<FramebufferReinterpretDescriptorSet>> reinterpretDescriptorSets;
    uint32_t reinterpretDescriptorSetIndex = 0;
    // The palette of reinterpretations that have none; made on first use.
    std::unique_ptr<rhi::RenderTexture> dummyTLUTTexture;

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
    // ramTrackedBytes bytes from its address. A record whose bytes leave the
    // guest memory is kept but never read: it is not hashed, snapshotted or
    // uploaded, and counts as unchanged.
    //
    // False when the tracked bytes leave the guest memory.
    static bool hashTrackedBytes(const Framebuffer &framebuffer, const uint8_t *rdram, uint64_t &hash);
    // Lists the records whose tracked bytes no longer match ramHash; with
    // store, ramHash takes the new hash.
    void hashTracking(const uint8_t *rdram, std::vector<Framebuffer *> &changed, bool store);
    // Takes the current hash of every record drawn this frame.
    void rehashRAM(const uint8_t *rdram);
    void snapshotRAM(RAMSnapshot &snapshot, const uint8_t *rdram, uint32_t snapshotId);
    // Uploads each record's guest-memory image (height rows) into an entry
    // of the pool, compared with its previous upload. A record whose
    // CPU-changed bytes reach a quarter of its tracked bytes is listed in
    // discards when that is allowed; every other record gets a WriteChanges
    // operation. operations is emptied first, discards only appended to.
    void uploadRAMChanges(RenderWorker *worker, Framebuffer *const *records, uint32_t count,
                          FramebufferChangePool &pool, const uint8_t *rdram, bool discardAllowed,
                          std::vector<FramebufferOperation> &operations, std::vector<uint32_t> &discards,
                          const ShaderLibrary &shaderLibrary);

    // The id of a tile copy for this frame: one not handed out this frame
    // with the same texture size (rounded up to 32), or a new one. Each copy
    // is handed out at most once per frame; ids only grow.
    uint64_t findOrCreateTileCopy(uint32_t width, uint32_t height);

    // The rectangle of the framebuffer that the bytes [start, end) map onto,
    // as whole pixels; lineWidth and rows 0 when the load gives none. False
    // when they map onto no rectangle, or the framebuffer cannot be read by
    // textures.
    static bool readRangeOfFramebuffer(const Framebuffer &framebuffer, uint32_t start, uint32_t end,
                                       uint32_t lineWidth, uint32_t rows, FramebufferReadRange &readRange);
    // Tracks words [tmem & mask, + words) as loaded from the framebuffer at
    // fbAddress, and with upper the same words of the upper half in front; a
    // range past the end of its half wraps to the half's start as a second
    // range. The new ranges are listed in added when given.
    void addTrackedRanges(uint32_t fbAddress, uint32_t tmem, uint32_t words, uint32_t mask, bool upper,
                          bool overlapsDrawn, std::vector<TrackedRange *> *added = nullptr);
    // Removes the words [tmem & mask, + words), wrapping at mask + 1, from
    // every tracked range; what remains of a clipped range holds no usable
    // area any more.
    void clipTrackedRanges(uint32_t tmem, uint32_t words, uint32_t mask);
    // The tile copy a tile sampling words [start, end) reads, converted to
    // the tile's line width and pixel size.
    TrackedTileCopy findTileCopyForTMEM(uint32_t start, uint32_t end, uint32_t lineWidth, uint8_t siz, uint8_t fmt,
                                        bool checkUpper, uint32_t palette) const;
    void clearTrackedRangeFlags();
    // The tile copy of readRange for this frame and the framebuffer's last
    // write; a new one is handed out (and created is set) on a miss.
    uint64_t tileCopyForReadRange(Framebuffer &framebuffer, const FramebufferReadRange &readRange, bool &created);

    // The GPU side of an operation list, on the thread that owns this
    // manager. Set-up sizes tile-copy textures and render targets at the
    // resolution scale, adding every target it (re)creates to
    // resizedTargets when given; the record pass writes the commands into
    // the worker's list, which the caller begins and submits. pool holds the
    // WriteChanges entries; the snapshot (for CreateTileCopy) and the
    // texture cache (for palettes) may be null.
    void resetDescriptorSetPool() { reinterpretDescriptorSetIndex = 0; }
    void setupOperations(RenderWorker *worker, const std::vector<FramebufferOperation> &operations,
                         float2 resolutionScale, RenderTargetManager &targetManager,
                         std::unordered_set<RenderTarget *> *resizedTargets);
    void recordOperations(RenderWorker *worker, FramebufferChangePool &pool, const RAMSnapshot *ramSnapshot,
                          const ShaderLibrary &shaderLibrary, PaletteTextures *textureCache,
                          const std::vector<FramebufferOperation> &operations, RenderTargetManager &targetManager,
                          uint32_t snapshotId, uint64_t textureUseStamp);
    // resetDescriptorSetPool, then both passes.
    void performOperations(RenderWorker *worker, FramebufferChangePool &pool, const RAMSnapshot *ramSnapshot,
                           const ShaderLibrary &shaderLibrary, PaletteTextures *textureCache,
                           const std::vector<FramebufferOperation> &operations, RenderTargetManager &targetManager,
                           float2 resolutionScale, uint32_t snapshotId, uint64_t textureUseStamp,
                           std::unordered_set<RenderTarget *> *resizedTargets);

private:
    void removeTrackedWords(uint32_t start, uint32_t end);
};

// Brings the framebuffer's target of one usage (1 colour, 2 depth) up to
// the framebuffer before a pair draws into it: when the framebuffer was last
// drawn in the other usage, that target's content over the modified area;
// else a clear while the target holds no rows; then the rows it does not
// hold yet from the RAM snapshot. True when rows came from guest memory.
bool prepareTargetForDrawing(RenderWorker *worker, Framebuffer &framebuffer, RenderTarget &target, uint32_t usage,
                             uint8_t fmt, RenderTargetManager &targets, const RAMSnapshot &snapshot,
                             FramebufferChangePool &changePool, uint32_t snapshotId, const ShaderLibrary &library);

}  // namespace DLR
