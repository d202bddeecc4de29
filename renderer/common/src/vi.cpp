/*
 * Unpacks raw video registers into a VI record and derives the framebuffer address and visible
 * size from it. Two records can be compared in full or by output mode alone. VIHistory keeps the
 * latest records and frame intervals in separate three-slot rings, and estimates a frame rate from
 * the intervals.
 */
#include <bit>
#include <cmath>

#include "dlr/common/records.h"

namespace DLR {

VI VI::fromRegisters(const uint32_t (&r)[RegisterCount]) {
    VI vi;
    vi.status = r[0];
    vi.origin = r[1] & 0xFFFFFF;
    vi.width = r[2] & 0xFFF;
    vi.intr = r[3] & 0x3FF;
    vi.vCurrentLine = r[4] & 0x3FF;
    vi.burst = r[5];
    vi.vSync = r[6] & 0x3FF;
    vi.hSync = r[7];
    vi.leap = r[8];
    vi.hRegion = r[9];
    vi.vRegion = r[10];
    vi.vBurst = r[11];
    vi.xTransform = r[12];
    vi.yTransform = r[13];
    return vi;
}

uint8_t VI::pixelSize() const {
    switch (type()) {
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

uint32_t VI::framebufferAddress() const {
    const uint8_t siz = pixelSize();
    if (siz < 2) {
        return origin;
    }
    // Origin is moved back by one line, or two on an odd serrated line. With type 2 and width 320,
    // one line is 640 bytes, so 0x100280 gives 0x100000.
    const uint32_t lines = (serrate() && (vCurrentLine & 1)) ? 2 : 1;
    const uint32_t bytes = lines * (1u << (siz - 1)) * width;
    // Keeps an origin smaller than the offset, since the unsigned subtraction would wrap.
    return origin >= bytes ? origin - bytes : origin;
}

namespace {

// Rounds half away from zero into an unsigned count; out-of-range and NaN
// values (zero or huge scales) give 0.
uint32_t roundToCount(float v) {
    const float r = std::round(v);
    if (!(r >= 0.0f) || r >= 4294967296.0f) {
        return 0;
    }
    return static_cast<uint32_t>(r);
}

}  // namespace

uint2 VI::viewRect() const {
    uint32_t w = width;
    if (w == 0) {
        return {0, 0};
    }
    if (serrate()) {
        const uint32_t hSpan = hEnd() - hStart();
        // Halves a width too large for the horizontal span: width 640, span 640 and factor 2
        // compare 341.3 with 320, giving 320.
        if (static_cast<float>(width) / 1.875f > static_cast<float>(hSpan) / xScaleFactor()) {
            w = width >> 1;
        }
    }
    const uint32_t vSpan = vEnd() - vStart();
    uint32_t h = roundToCount(static_cast<float>(vSpan) / ((static_cast<float>(w) / static_cast<float>(width)) * 2.0f * yScaleFactor()));
    if (w == 0 || h == 0) {
        return {0, 0};
    }
    // Adds two lines, then rounds to a multiple of four: 237 becomes 59.75, then 60, then 240.
    h = roundToCount((static_cast<float>(h) + 2.0f) * 0.25f) * 4;
    return {w, h};
}

float VI::gamma() const {
    return gammaCorrection() ? std::bit_cast<float>(0x3EE8BA2Eu) : 1.0f;
}

bool VI::differs(const VI &other) const {
    return !(*this == other);
}

// Ignores origin and status, so frames that only swap buffers still match.
bool VI::sameOutputMode(const VI &other) const {
    return width == other.width && hStart() == other.hStart() && hEnd() == other.hEnd() && vStart() == other.vStart() &&
           vEnd() == other.vEnd() && xScale() == other.xScale() && xOffsetBits() == other.xOffsetBits() &&
           yScale() == other.yScale() && yOffsetBits() == other.yOffsetBits();
}

void VIHistory::push(const VI &vi, uint32_t framebufferWidth) {
    // Advances before writing, so viIndex names the newest entry and the oldest is overwritten.
    viIndex = (viIndex + 1) % 3;
    entries[viIndex] = {vi, framebufferWidth};
}

void VIHistory::pushFrameInterval(uint32_t count) {
    frameIntervalIndex = (frameIntervalIndex + 1) % 3;
    frameIntervals[frameIntervalIndex] = count;
}

uint32_t VIHistory::estimatedFrameRate() const {
    const uint32_t interval = frameIntervals[0];
    // All three intervals must agree, so their ring order is irrelevant; an interval of 2 gives
    // 30.
    if (interval == 0 || frameIntervals[1] != interval || frameIntervals[2] != interval) {
        return 0;
    }
    return 60 / interval;
}

}  // namespace DLR
