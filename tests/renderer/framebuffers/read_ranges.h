// Read ranges of 16-bit framebuffers for the framebuffer operations' tests.
#pragma once

#include "dlr/frame/framebuffer_operation.h"

namespace dlr_test {

// The area [left, right) x [top, bottom) of the framebuffer at address, one
// texture line per row.
inline DLR::FramebufferReadRange readRange16(uint32_t address, uint32_t left, uint32_t top, uint32_t right,
                                             uint32_t bottom, uint32_t ditherPattern = 0) {
    DLR::FramebufferReadRange range;
    range.address = address;
    range.siz = 2;
    range.left = left;
    range.top = top;
    range.right = right;
    range.bottom = bottom;
    range.lineWidth = right - left;
    range.ditherPattern = ditherPattern;
    return range;
}

}  // namespace dlr_test
