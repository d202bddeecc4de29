/*
 * Converts 16-bit guest depth and colour values to floats, and float colours to and from packed
 * 32-bit RGBA with the red channel in the top byte.
 */
#include "dlr/framebuffers/color_conversions.h"

#include <algorithm>
#include <cmath>

namespace DLR {

// The top three bits select a segment, and the step between values halves per segment down to 1;
// the low two bits are ignored. 0x2000 gives 131072 / 262143, just above 0.5, and 0xFFFC gives
// exactly 1.
float decodeN64Depth(uint16_t d) {
    const uint32_t e = d >> 13;
    const uint32_t m = (d >> 2) & 0x7FF;
    const uint32_t s = 6 - std::min(e, 6u);
    const uint32_t z = (m << s) - (0x40000u >> e) + 0x40000u;
    return static_cast<float>(z) / 262143.0f;
}

namespace {

uint32_t packChannel(float c) {
    float x = c * 255.0f;
    x = std::min(x, 255.0f);
    x = std::max(x, 0.0f);
    // NaN passes through both clamps above, and converting it to an integer would be undefined.
    if (std::isnan(x)) {
        x = 0.0f;
    }
    // Exact halves round down: 0.5 becomes 127.5 and packs as 127.
    const float whole = std::floor(x);
    const float fraction = x - whole;
    return static_cast<uint32_t>(whole) + (fraction * 1.9999998807907104f >= 1.0f ? 1 : 0);
}

float widen5(uint32_t c) {
    return static_cast<float>((c << 3) | (c >> 2)) / 255.0f;
}

}  // namespace

uint32_t packRGBA8(const float4 &c) {
    return packChannel(c.x) << 24 | packChannel(c.y) << 16 | packChannel(c.z) << 8 | packChannel(c.w);
}

float4 unpackRGBA8(uint32_t v) {
    return {static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
            static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

float4 unpackRGBA5551(uint16_t v) {
    return {widen5((v >> 11) & 0x1F), widen5((v >> 6) & 0x1F), widen5((v >> 1) & 0x1F), (v & 1) ? 1.0f : 0.0f};
}

float4 unpackRGBA5551Coverage(uint16_t v, bool wide) {
    float4 c = unpackRGBA5551(v);
    c.w = (v & 1) ? (wide ? 7.0f / 65535.0f : 7.0f / 255.0f) : 0.0f;
    return c;
}

}  // namespace DLR
