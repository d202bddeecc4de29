#pragma once
// The record of one image the game drew into guest memory with its copies
// between guest memory and the GPU, and the conversions of the console's
// fixed-point matrices.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/framebuffers/framebuffer_storage.h"
#include "dlr/frame/ram_snapshot.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/gpu_core/shader_library.h"

namespace DLR {

// Converts the 64-byte console matrix at source (guest memory, 4-byte
// aligned: 16 signed integer halves, then 16 unsigned fractions, row-major)
// into out.
void matrixFromFixedPoint(const uint8_t *source, float4x4 &out);
// Replace one 16-bit half of one element, keeping the other half.
void modifyMatrixFraction(float4x4 &matrix, int row, int column, uint16_t fraction);
void modifyMatrixInteger(float4x4 &matrix, int row, int column, int16_t integer);

// Writes n read-back bytes (guest byte order) into guest memory at
// destination in host word order: whole words byte-reversed, and the bytes
// of a last, partial word put into their lanes of the word already there.
void writeReadbackToRAM(uint8_t *destination, const uint8_t *readback, uint32_t n);

struct Framebuffer {
    uint32_t address = 0;
    uint32_t addressEnd = 0;
    uint8_t siz = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t drawnHeight = 0;
    uint32_t loadedHeight = 0;
    FramebufferStorage storage;
    // Guest-memory bytes in guest byte order, staged for uploads.
    std::vector<uint8_t> uploadBytes;
    FixedRect modifiedArea;
    uint8_t lastWriteFormat = 0;
    int32_t lastWriteUsage = 0;
    uint64_t lastWriteTimestamp = 0;
    uint32_t ramModifiedBytes = 0;
    uint32_t ramTrackedBytes = 0;
    uint64_t ramHash = 0;
    uint32_t ditherCounts[4] = {};
    std::unordered_map<uint64_t, uint64_t> tileCopyCache;
    uint64_t tileCopyCacheFrame = 0;
    uint64_t tileCopyCacheTimestamp = 0;
    uint8_t widthChanged = 0;
    uint8_t sizChanged = 0;
    uint8_t overlapped = 0;
    uint8_t presented = 0;
    uint8_t usedAsDepth = 0;

    Framebuffer() = default;
    Framebuffer(const Framebuffer &) = delete;
    Framebuffer &operator=(const Framebuffer &) = delete;

    uint32_t imageRowBytes(uint32_t n) const { return (n << siz) >> 1; }
    bool overlaps(uint32_t start, uint32_t end) const { return address < end && start < addressEnd; }
    bool isLastWriteDifferent(int32_t usage) const { return lastWriteUsage != 0 && lastWriteUsage != usage; }
    void resetModifiedArea();
    void addDrawCounts(const uint32_t (&counts)[4]);
    void clearChangeFlags();
    // Index of the largest dither count; the first on ties.
    uint32_t dominantDitherPattern() const;
    // Texture loads step through an image by whole pixels and rows: images
    // of 4-bit pixels or of no width cannot be read that way.
    bool canBeReadByTextures() const { return siz != 0 && width != 0; }

    // Copies rows of width pixels from guest memory at source into the
    // change (from its row 0); returns the pixels uploaded, or with a
    // comparison those that differ from the previous upload.
    uint32_t uploadRAMBytes(RenderWorker *worker, FramebufferChange &change, const uint8_t *source, uint32_t rows,
                            uint8_t fmt, bool noCompare, const ShaderLibrary &shaderLibrary);
    // usage 1 colour, 2 depth. Nothing when no pixel was uploaded.
    FramebufferChange *copyRAMToChangePool(RenderWorker *worker, FramebufferChangePool &changePool, uint32_t usage,
                                           uint8_t fmt, const uint8_t *source, uint32_t rows,
                                           const ShaderLibrary &shaderLibrary);
    // The same from the snapshot entry of the first row to load.
    FramebufferChange *copyRAMSnapshotToChangePool(RenderWorker *worker, const RAMSnapshot &snapshot,
                                                   FramebufferChangePool &changePool, uint32_t usage, uint8_t fmt,
                                                   uint32_t snapshotId, uint32_t rowStart, uint32_t rows,
                                                   const ShaderLibrary &shaderLibrary);
    // Records the conversion of rows [rowStart, rowEnd) of the target into
    // this image's format and their read-back.
    void copyRenderTargetToRAM(RenderWorker *worker, RenderTarget &target, uint32_t width, uint32_t rowStart,
                               uint32_t rowEnd, uint8_t fmt, uint32_t ditherRandomSeed,
                               const ShaderLibrary &shaderLibrary);
    // After the read-back's GPU work: writes its rows into guest memory, whose
    // first image byte is at destination.
    void copyRAMRows(uint8_t *destination, uint32_t width, uint32_t rowStart, uint32_t rowEnd);
};

}  // namespace DLR
