#pragma once
// The record of one image the game drew into guest memory, and the
// conversions of the console's fixed-point matrices.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"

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
};

}  // namespace DLR
