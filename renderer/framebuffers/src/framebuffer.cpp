/*
 * Moves pixels between guest memory and GPU storage for one framebuffer, and holds the fixed-point
 * matrix helpers. Guest memory is kept as 32-bit words in host order, so data is byte-reversed per
 * word on its way to the GPU and again on its way back. Uploads go through one reversing step into
 * a pooled change, whether the bytes come from live memory or from a snapshot. Readbacks are
 * recorded first and copied into guest memory by a separate call.
 */
#include "dlr/framebuffers/framebuffer.h"

#include <cstring>

namespace DLR {

namespace {

// The two halves of each host-order word are swapped relative to guest order, hence index ^ 1:
// guest half 0 lies at byte offset 2.
uint16_t guestHalf(const uint8_t *block, uint32_t index) {
    uint16_t v;
    std::memcpy(&v, block + ((index ^ 1) * 2), sizeof(v));
    return v;
}

float fixedToFloat(int32_t v) {
    return static_cast<float>(v) * (1.0f / 65536.0f);
}

int32_t floatToFixed(float v) {
    return static_cast<int32_t>(v * 65536.0f);
}

// Copies the whole 32-bit words of n bytes with each word byte-reversed:
// host word order to the guest's byte stream and back.
void copyWordsReversed(uint8_t *destination, const uint8_t *source, uint32_t n) {
    for (uint32_t w = 0; w + 4 <= n; w += 4) {
        uint32_t v;
        std::memcpy(&v, source + w, sizeof(v));
        v = __builtin_bswap32(v);
        std::memcpy(destination + w, &v, sizeof(v));
    }
}

}  // namespace

// Reads 64 bytes: sixteen signed integer halves, then sixteen fraction halves. Integer 0xFFFF with
// fraction 0x8000 forms 0xFFFF8000, which is -0.5.
void matrixFromFixedPoint(const uint8_t *source, float4x4 &out) {
    for (uint32_t i = 0; i < 4; i++) {
        for (uint32_t j = 0; j < 4; j++) {
            const uint32_t e = i * 4 + j;
            const auto integer = static_cast<int16_t>(guestHalf(source, e));
            const uint16_t fraction = guestHalf(source, 16 + e);
            out[i][j] = fixedToFloat(static_cast<int32_t>(static_cast<uint32_t>(integer) << 16 | fraction));
        }
    }
}

void modifyMatrixFraction(float4x4 &m, int row, int column, uint16_t fraction) {
    const int16_t integer = static_cast<int16_t>(floatToFixed(m[row][column]) >> 16);
    m[row][column] = fixedToFloat(static_cast<int32_t>(static_cast<uint32_t>(integer) << 16 | fraction));
}

// Keeps the lower 16 bits of the two's complement value: -0.5 has fraction 0x8000, so a new
// integer of 2 gives 2.5.
void modifyMatrixInteger(float4x4 &m, int row, int column, int16_t integer) {
    const uint16_t fraction = static_cast<uint16_t>(floatToFixed(m[row][column]) & 0xFFFF);
    m[row][column] = fixedToFloat(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16 | fraction));
}

void writeReadbackToRAM(uint8_t *destination, const uint8_t *readback, uint32_t n) {
    const uint32_t whole = n & ~3u;
    copyWordsReversed(destination, readback, whole);
    // The last one to three bytes are placed singly, so the other bytes of that guest word
    // survive. With n = 6, bytes 4 and 5 go to offsets 7 and 6.
    for (uint32_t i = 0; i < (n & 3); i++) {
        destination[whole + (i ^ 3)] = readback[whole + i];
    }
}

// Clearing the usage also says that no target holds a newer picture, so a conversion between
// colour and depth is not repeated.
void Framebuffer::resetModifiedArea() {
    lastWriteUsage = 0;
    modifiedArea.reset();
}

void Framebuffer::addDrawCounts(const uint32_t (&counts)[4]) {
    for (int i = 0; i < 4; i++) {
        ditherCounts[i] += counts[i];
    }
}

void Framebuffer::clearChangeFlags() {
    widthChanged = 0;
    sizChanged = 0;
    overlapped = 0;
}

uint32_t Framebuffer::uploadRAMBytes(RenderWorker *worker, FramebufferChange &change, const uint8_t *source,
                                     uint32_t rows, uint8_t fmt, bool noCompare, const ShaderLibrary &shaderLibrary) {
    const uint32_t n = imageRowBytes(width) * rows;
    // The buffer only grows, so repeated uploads of one framebuffer reuse its allocation.
    if (uploadBytes.size() < n) {
        uploadBytes.resize(n);
    }
    copyWordsReversed(uploadBytes.data(), source, n);
    return storage.copyFromRAM(worker, change, width, rows, siz, fmt, uploadBytes.data(), noCompare, shaderLibrary);
}

FramebufferChange *Framebuffer::copyRAMToChangePool(RenderWorker *worker, FramebufferChangePool &changePool,
                                                    uint32_t usage, uint8_t fmt, const uint8_t *source, uint32_t rows,
                                                    const ShaderLibrary &shaderLibrary) {
    const uint32_t type = usage == 2 ? FramebufferChange::Depth : FramebufferChange::Color;
    FramebufferChange &change = changePool.get(worker, type, width, rows, shaderLibrary.usesHDR);
    // A count of zero changed pixels becomes null, which lets callers skip the draw.
    if (uploadRAMBytes(worker, change, source, rows, fmt, true, shaderLibrary) == 0) {
        return nullptr;
    }
    return &change;
}

FramebufferChange *Framebuffer::copyRAMSnapshotToChangePool(RenderWorker *worker, const RAMSnapshot &snapshot,
                                                            FramebufferChangePool &changePool, uint32_t usage,
                                                            uint8_t fmt, uint32_t snapshotId, uint32_t rowStart,
                                                            uint32_t rows, const ShaderLibrary &shaderLibrary) {
    const uint32_t rowBytes = imageRowBytes(width);
    const RAMSnapshot::Entry *entry = snapshot.find(snapshotId, address + rowStart * rowBytes);
    if (entry == nullptr) {
        return nullptr;
    }
    // Never read past the snapshot's bytes.
    if (rowBytes > 0 && uint64_t(rows) * rowBytes > entry->size) {
        rows = entry->size / rowBytes;
    }
    return copyRAMToChangePool(worker, changePool, usage, fmt, snapshot.data(*entry), rows, shaderLibrary);
}

void Framebuffer::copyRenderTargetToRAM(RenderWorker *worker, RenderTarget &target, uint32_t targetWidth,
                                        uint32_t rowStart, uint32_t rowEnd, uint8_t fmt, uint32_t ditherRandomSeed,
                                        const ShaderLibrary &shaderLibrary) {
    storage.copyToRAM(worker, target, targetWidth, rowStart, rowEnd, siz, fmt, dominantDitherPattern(),
                      ditherRandomSeed, shaderLibrary);
}

void Framebuffer::copyRAMRows(uint8_t *destination, uint32_t rowsWidth, uint32_t rowStart, uint32_t rowEnd) {
    const uint32_t rowBytes = imageRowBytes(rowsWidth);
    const uint32_t n = rowBytes * (rowEnd - rowStart);
    thread_local std::vector<uint8_t> readback;
    readback.resize(n);
    // Guest memory stays as it is when no readback is delivered. The destination is the start of
    // the image, not of the first row copied.
    if (storage.copyNextReadback(rowStart, rowEnd, rowsWidth, siz, readback.data())) {
        writeReadbackToRAM(destination + rowBytes * rowStart, readback.data(), n);
    }
}

uint32_t Framebuffer::dominantDitherPattern() const {
    uint32_t best = 0;
    for (uint32_t i = 1; i < 4; i++) {
        // The strict comparison gives ties to the lowest index: counts of 3, 5, 5, 0 select 1, and
        // all zeros select 0.
        if (ditherCounts[i] > ditherCounts[best]) {
            best = i;
        }
    }
    return best;
}

}  // namespace DLR
