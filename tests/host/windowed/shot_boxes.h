#pragma once
// The pixels of a screenshot that pass a test, and the box around them.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "windowed_fixture.h"

namespace windowed_test {

struct Box {
    uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;  // inclusive
    size_t count = 0;
    void add(uint32_t x, uint32_t y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y), count++;
    }
    int mid_x() const { return int(x0 + x1) / 2; }
    int mid_y() const { return int(y0 + y1) / 2; }
};

// Within [x0, x1) x [y0, y1) in pixels.
template <typename Pass>
Box find_pixels(const rhi_test::Screenshot& s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Pass pass) {
    Box b;
    for (uint32_t y = y0; y < std::min(y1, s.height); y++)
        for (uint32_t x = x0; x < std::min(x1, s.width); x++)
            if (pass(s.at(x, y))) b.add(x, y);
    return b;
}

// Within a region given in fractions of the shot's size.
template <typename Pass>
Box find(const rhi_test::Screenshot& s, double fx0, double fy0, double fx1, double fy1, Pass pass) {
    return find_pixels(s, uint32_t(fx0 * s.width), uint32_t(fy0 * s.height), uint32_t(fx1 * s.width),
                       uint32_t(fy1 * s.height), pass);
}

}  // namespace windowed_test
