/*
 * Keeps the framebuffers by start address and decides when their pictures must be exchanged with
 * guest memory. Drawing registers a framebuffer through the lookup that sets its shape, and its
 * target is then prepared from the other usage's target, from a clear or from a snapshot. Hashes
 * of the tracked bytes reveal writes by the CPU, and the framebuffers found that way are uploaded
 * as write operations or listed for discarding. The heights drawn and loaded tie these steps
 * together: one says how much is in use, the other how much the target already holds.
 */
#include "dlr/framebuffers/framebuffer_manager.h"

#include <algorithm>

#include <xxhash.h>

#include "dlr/common/rdram.h"

namespace DLR {

Framebuffer &FramebufferManager::get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    Framebuffer &fb = framebuffers.try_emplace(address).first->second;
    // Both flags compare with the stored shape, so they must be computed before the fields are
    // overwritten below.
    fb.widthChanged = (width != fb.width);
    fb.sizChanged = (siz != fb.siz);
    uint32_t h = height;
    if (!fb.widthChanged && !fb.sizChanged) {
        // With an unchanged shape the height only grows: after 240 rows, a request for 100 keeps
        // 240. A new width or pixel size takes the requested height and forces a full reload.
        h = std::max(fb.drawnHeight, height);
    } else {
        fb.loadedHeight = 0;
    }
    fb.drawnHeight = fb.height = h;
    fb.siz = siz;
    fb.width = width;
    fb.address = address;
    fb.addressEnd = address + h * fb.imageRowBytes(width);
    return fb;
}

// Matches the start address only; an address inside a framebuffer finds nothing.
Framebuffer *FramebufferManager::find(uint32_t address) {
    auto it = framebuffers.find(address);
    return it != framebuffers.end() ? &it->second : nullptr;
}

Framebuffer *FramebufferManager::findMostRecentOverlapping(uint32_t start, uint32_t end) {
    Framebuffer *best = nullptr;
    for (auto &[address, fb] : framebuffers) {
        // Equal timestamps go to the framebuffer visited last.
        if (fb.overlaps(start, end) && (best == nullptr || fb.lastWriteTimestamp >= best->lastWriteTimestamp)) {
            best = &fb;
        }
    }
    return best;
}

void FramebufferManager::markOverlapping(const Framebuffer &framebuffer, uint32_t start, uint32_t end) {
    for (auto &[address, fb] : framebuffers) {
        if (&fb != &framebuffer && fb.overlaps(start, end)) {
            fb.overlapped = 1;
        }
    }
}

// Pointers to the erased framebuffers become invalid. Queued operations name addresses, so they
// find nothing afterwards and are skipped.
void FramebufferManager::discardFramebuffers(const std::vector<uint32_t> &addresses) {
    for (uint32_t address : addresses) {
        framebuffers.erase(address);
    }
}

void FramebufferManager::nextFrame() {
    changePool.reset();
    reinterpretationCache.clear();
    frameCounter++;
}

void FramebufferManager::resetTracking() {
    for (auto &[address, fb] : framebuffers) {
        // With a drawn height of zero the next lookup can shrink the framebuffer, and rehashing
        // passes over it until it is drawn again.
        fb.drawnHeight = 0;
        std::fill(std::begin(fb.ditherCounts), std::end(fb.ditherCounts), 0u);
    }
}

void FramebufferManager::clear() {
    framebuffers.clear();
}

// Returns false and leaves hash untouched when the tracked bytes do not map to a valid range.
bool FramebufferManager::hashTrackedBytes(const Framebuffer &fb, const uint8_t *rdram, uint64_t &hash) {
    const uint8_t *bytes = rdramRange(rdram, fb.address, fb.ramTrackedBytes);
    if (bytes == nullptr) {
        return false;
    }
    hash = XXH3_64bits(bytes, fb.ramTrackedBytes);
    return true;
}

void FramebufferManager::hashTracking(const uint8_t *rdram, std::vector<Framebuffer *> &changed, bool store) {
    changed.clear();
    for (auto &[address, fb] : framebuffers) {
        uint64_t hash;
        if (!hashTrackedBytes(fb, rdram, hash)) {
            continue;
        }
        if (hash != fb.ramHash) {
            changed.push_back(&fb);
        }
        // Without store the old hash stays, so the same difference is reported again by the next
        // call.
        if (store) {
            fb.ramHash = hash;
        }
    }
}

// Accepts the present memory of drawn framebuffers as the new baseline, so that writes made up to
// now do not count as changes.
void FramebufferManager::rehashRAM(const uint8_t *rdram) {
    for (auto &[address, fb] : framebuffers) {
        if (fb.drawnHeight > 0 && fb.ramTrackedBytes > 0) {
            hashTrackedBytes(fb, rdram, fb.ramHash);
        }
    }
}

void FramebufferManager::snapshotRAM(RAMSnapshot &snapshot, const uint8_t *rdram, uint32_t snapshotId) {
    for (auto &[address, fb] : framebuffers) {
        const uint8_t *bytes = rdramRange(rdram, fb.address, fb.ramTrackedBytes);
        if (bytes != nullptr) {
            snapshot.add(snapshotId, fb.address, bytes, fb.ramTrackedBytes);
        }
    }
}

// Replaces the contents of operations but appends to discards. The operations carry change ids, so
// they must be performed with the same pool.
void FramebufferManager::uploadRAMChanges(RenderWorker *worker, Framebuffer *const *records, uint32_t count,
                                          FramebufferChangePool &pool, const uint8_t *rdram, bool discardAllowed,
                                          std::vector<FramebufferOperation> &operations, std::vector<uint32_t> &discards,
                                          const ShaderLibrary &shaderLibrary) {
    operations.clear();
    for (uint32_t i = 0; i < count; i++) {
        Framebuffer &fb = *records[i];
        const uint8_t *image = rdramRange(rdram, fb.address, uint64_t(fb.height) * fb.imageRowBytes(fb.width));
        if (image == nullptr) {
            continue;
        }
        const uint32_t type = fb.lastWriteFormat == 5 ? FramebufferChange::Depth : FramebufferChange::Color;
        FramebufferChange &change = pool.get(worker, type, fb.width, fb.height, shaderLibrary.usesHDR);
        const uint32_t changed =
            fb.uploadRAMBytes(worker, change, image, fb.height, fb.lastWriteFormat, false, shaderLibrary);
        // Turns pixels into bytes, where siz 0 is half a byte per pixel: 100 pixels of siz 2 are
        // 200 bytes. The sum runs over calls, and reaching a quarter of the tracked bytes gives
        // the framebuffer up instead of patching it.
        fb.ramModifiedBytes += (changed << fb.siz) >> 1;
        if (discardAllowed && fb.ramModifiedBytes >= fb.ramTrackedBytes / 4) {
            discards.push_back(fb.address);
        } else {
            operations.push_back(FramebufferOperation::writeChangesOperation(fb.address, change.id));
        }
    }
}

bool prepareTargetForDrawing(RenderWorker *worker, Framebuffer &fb, RenderTarget &target, uint32_t usage, uint8_t fmt,
                             RenderTargetManager &targets, const RAMSnapshot &snapshot,
                             FramebufferChangePool &changePool, uint32_t snapshotId, const ShaderLibrary &library) {
    bool converted = false;
    if (fb.isLastWriteDifferent(int32_t(usage))) {
        // Overrides are ignored here, so the source is the framebuffer's own target of the other
        // usage.
        RenderTarget *source = targets.get(RenderTargetKey(fb.address, fb.width, fb.siz, uint32_t(fb.lastWriteUsage)), true);
        if (!source->isEmpty()) {
            const FixedRect &area = fb.modifiedArea;
            // Negative values are clamped before the casts, which would otherwise turn them into
            // huge unsigned sizes.
            target.copyFromTarget(worker, *source, uint32_t(std::max(0, area.left(false))),
                                  uint32_t(std::max(0, area.top(false))), uint32_t(std::max(0, area.width(false, true))),
                                  uint32_t(std::max(0, area.height(false, true))), library);
            converted = true;
        }
        fb.resetModifiedArea();
    }
    // A clear after a conversion would wipe the pixels just copied, and one with rows already
    // loaded would lose them.
    if (!converted && fb.loadedHeight == 0) {
        if (usage == 1) {
            target.clearColorTarget(worker);
        } else {
            target.clearDepthTarget(worker);
        }
    }
    bool fromRAM = false;
    if (fb.height > fb.loadedHeight) {
        // Only the missing rows are loaded: with 200 of 240 present, 40 rows are drawn from row
        // 200.
        const uint32_t rows = fb.height - fb.loadedHeight;
        FramebufferChange *change = fb.copyRAMSnapshotToChangePool(worker, snapshot, changePool, usage, fmt, snapshotId,
                                                                   fb.loadedHeight, rows, library);
        if (change != nullptr) {
            target.copyFromChanges(worker, *change, fb.width, rows, fb.loadedHeight, library);
            fromRAM = true;
        }
        // Set even when the snapshot had nothing, so the same rows are not requested for every
        // draw.
        fb.loadedHeight = fb.height;
    }
    return fromRAM;
}

}  // namespace DLR
