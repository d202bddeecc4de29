#include "dlr/framebuffers/framebuffer.h"

#include <cstring>

namespace DLR {

namespace {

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

}  // namespace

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

void modifyMatrixInteger(float4x4 &m, int row, int column, int16_t integer) {
    const uint16_t fraction = static_cast<uint16_t>(floatToFixed(m[row][column]) & 0xFFFF);
    m[row][column] = fixedToFloat(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16 | fraction));
}

void writeReadbackToRAM(uint8_t *destination, const uint8_t *readback, uint32_t n) {
    const uint32_t whole = n & ~3u;
    for (uint32_t w = 0; w < whole; w += 4) {
        for (uint32_t i = 0; i < 4; i++) {
            destination[w + (i ^ 3)] = readback[w + i];
        }
    }
    for (uint32_t i = 0; i < (n & 3); i++) {
        destination[whole + (i ^ 3)] = readback[whole + i];
    }
}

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

uint32_t Framebuffer::dominantDitherPattern() const {
    uint32_t best = 0;
    for (uint32_t i = 1; i < 4; i++) {
        if (ditherCounts[i] > ditherCounts[best]) {
            best = i;
        }
    }
    return best;
}

}  // namespace DLR
