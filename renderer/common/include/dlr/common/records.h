#pragma once
// The renderer's shared plain records: rectangles in the display processor's
// 10.2 fixed point and the video-interface register snapshot with its
// history. The frame records (draw calls, framebuffer pairs, projections,
// workloads) are in dlr/frame/frame_records.h.
#include <cstdint>

#include "dlr/common/vector_types.h"

namespace DLR {

// Rectangle in 10.2 fixed point (quarter pixels). The default is the null
// rectangle, so merging into it yields the other rectangle unchanged.
struct FixedRect {
    static constexpr int32_t NullMin = 2147483647;
    static constexpr int32_t NullMax = -2147483647 - 1;

    int32_t ulx = NullMin;
    int32_t uly = NullMin;
    int32_t lrx = NullMax;
    int32_t lry = NullMax;

    constexpr FixedRect() = default;
    constexpr FixedRect(int32_t ulx_, int32_t uly_, int32_t lrx_, int32_t lry_) : ulx(ulx_), uly(uly_), lrx(lrx_), lry(lry_) {}

    void reset() { *this = FixedRect(); }
    bool isNull() const { return ulx > lrx || uly > lry; }
    bool isEmpty() const { return isNull() || ulx == lrx || uly == lry; }

    // Edges in whole pixels (arithmetic shift: towards minus infinity);
    // `ceil` rounds up instead.
    int32_t left(bool ceil) const { return toPixels(ulx, ceil); }
    int32_t top(bool ceil) const { return toPixels(uly, ceil); }
    int32_t right(bool ceil) const { return toPixels(lrx, ceil); }
    int32_t bottom(bool ceil) const { return toPixels(lry, ceil); }
    int32_t width(bool ceilLeft, bool ceilRight) const { return right(ceilRight) - left(ceilLeft); }
    int32_t height(bool ceilTop, bool ceilBottom) const { return bottom(ceilBottom) - top(ceilTop); }

    // Both ends inclusive; false for a null rectangle.
    bool contains(int32_t x, int32_t y) const;
    bool fullyContains(const FixedRect &other) const;
    FixedRect intersection(const FixedRect &other) const;
    void merge(const FixedRect &other);
    // Grows outwards to whole pixels of the scaled space.
    FixedRect scaled(float sx, float sy) const;

    friend bool operator==(const FixedRect &, const FixedRect &) = default;

private:
    static int32_t toPixels(int32_t v, bool ceil) {
        return static_cast<int32_t>((static_cast<int64_t>(v) + (ceil ? 3 : 0)) >> 2);
    }
};

// Snapshot of the fourteen video-interface registers, in hardware order.
struct VI {
    uint32_t status = 0;
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t intr = 0;
    uint32_t vCurrentLine = 0;
    uint32_t burst = 0;
    uint32_t vSync = 0;
    uint32_t hSync = 0;
    uint32_t leap = 0;
    uint32_t hRegion = 0;
    uint32_t vRegion = 0;
    uint32_t vBurst = 0;
    uint32_t xTransform = 0;
    uint32_t yTransform = 0;

    static constexpr int RegisterCount = 14;

    // Builds a snapshot from register values in hardware order, keeping only
    // the bits each register holds.
    static VI fromRegisters(const uint32_t (&registers)[RegisterCount]);

    uint32_t type() const { return status & 0x3; }
    bool serrate() const { return (status >> 6) & 1; }
    bool gammaCorrection() const { return (status >> 3) & 1; }
    uint32_t hStart() const { return (hRegion >> 16) & 0x3FF; }
    uint32_t hEnd() const { return hRegion & 0x3FF; }
    uint32_t vStart() const { return (vRegion >> 16) & 0x3FF; }
    uint32_t vEnd() const { return vRegion & 0x3FF; }
    uint32_t xScale() const { return xTransform & 0xFFF; }
    uint32_t xOffsetBits() const { return (xTransform >> 16) & 0xFFF; }
    uint32_t yScale() const { return yTransform & 0xFFF; }
    uint32_t yOffsetBits() const { return (yTransform >> 16) & 0xFFF; }

    // 2 for 16-bit and 3 for 32-bit pixels; 0 for blank and reserved types.
    uint8_t pixelSize() const;
    // Guest address of the framebuffer's first line.
    uint32_t framebufferAddress() const;
    // Visible picture in framebuffer pixels; (0, 0) when there is none.
    uint2 viewRect() const;
    bool isVisible() const { return type() != 0 && hStart() != 0; }
    float xScaleFactor() const { return 1024.0f / static_cast<float>(xScale()); }
    float xOffset() const { return static_cast<float>(xOffsetBits()) / 1024.0f; }
    float yScaleFactor() const { return 1024.0f / static_cast<float>(yScale()); }
    float yOffset() const { return static_cast<float>(yOffsetBits()) / 1024.0f; }
    // Output exponent: 1 / 2.2 with gamma correction, else 1.
    float gamma() const;
    // Both cover the whole picture: (0, 0, 1, 1).
    float4 normalizedViewportRect() const { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    float4 normalizedScissorRect() const { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    bool differs(const VI &other) const;
    // Same width, H and V region and X and Y transform.
    bool sameOutputMode(const VI &other) const;

    friend bool operator==(const VI &, const VI &) = default;
};

// The last three different snapshots that showed a picture and the last
// three frame intervals (screen updates per game frame), both rings.
struct VIHistory {
    struct Entry {
        VI vi;
        uint32_t framebufferWidth = 0;
    };

    Entry entries[3] = {};
    uint32_t frameIntervals[3] = {};
    int32_t viIndex = 0;
    int32_t frameIntervalIndex = 0;

    void push(const VI &vi, uint32_t framebufferWidth);
    void pushFrameInterval(uint32_t count);
    const Entry &current() const { return entries[viIndex]; }
    // 60 / interval once the three intervals agree; 0 otherwise.
    uint32_t estimatedFrameRate() const;
};

}  // namespace DLR
