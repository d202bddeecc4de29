/*
 * Tests, combines and scales quarter-pixel rectangles; merge needs no null check because the
 * default edges lose every min and max.
 */
#include <algorithm>
#include <cmath>

#include "dlr/common/records.h"

namespace DLR {

bool FixedRect::contains(int32_t x, int32_t y) const {
    if (isNull()) {
        return false;
    }
    return ulx <= x && x <= lrx && uly <= y && y <= lry;
}

// A default null rectangle counts as inside, since its extreme reversed edges pass all four
// comparisons.
bool FixedRect::fullyContains(const FixedRect &other) const {
    return other.ulx >= ulx && other.uly >= uly && other.lrx <= lrx && other.lry <= lry;
}

FixedRect FixedRect::intersection(const FixedRect &other) const {
    if (isNull() || other.isNull()) {
        return FixedRect();
    }
    // Disjoint inputs give crossed edges, hence a null result: x ranges 0..4 and 8..12 yield ulx
    // 8, lrx 4.
    return FixedRect(std::max(ulx, other.ulx), std::max(uly, other.uly), std::min(lrx, other.lrx), std::min(lry, other.lry));
}

void FixedRect::merge(const FixedRect &other) {
    ulx = std::min(ulx, other.ulx);
    uly = std::min(uly, other.uly);
    lrx = std::max(lrx, other.lrx);
    lry = std::max(lry, other.lry);
}

FixedRect FixedRect::scaled(float sx, float sy) const {
    const float l = std::floor(static_cast<float>(left(false)) * sx);
    const float t = std::floor(static_cast<float>(top(false)) * sy);
    const float r = std::ceil(static_cast<float>(right(true)) * sx);
    const float b = std::ceil(static_cast<float>(bottom(true)) * sy);
    // Back to quarter pixels: with sx = 2, ulx 5 becomes 8 and lrx 5 becomes 16.
    return FixedRect(static_cast<int32_t>(l) * 4, static_cast<int32_t>(t) * 4, static_cast<int32_t>(r) * 4, static_cast<int32_t>(b) * 4);
}

}  // namespace DLR
