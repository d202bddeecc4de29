#pragma once
// Conversions between the display processor's packed colours and depths
// and the four-float colours of the GPU side (red, green, blue, alpha).
#include <cstdint>

#include "dlr/common/vector_types.h"

namespace DLR {

// Console depth word (3-bit exponent, 11-bit mantissa, 2 slope bits) to [0, 1].
float decodeN64Depth(uint16_t depth);
// Red in the highest byte; channels clamped, halves rounded down.
uint32_t packRGBA8(const float4 &color);
float4 unpackRGBA8(uint32_t value);
float4 unpackRGBA5551(uint16_t value);
// Alpha is the coverage value 7 in the target's unit (16 bits when wide).
float4 unpackRGBA5551Coverage(uint16_t value, bool wide);

}  // namespace DLR
