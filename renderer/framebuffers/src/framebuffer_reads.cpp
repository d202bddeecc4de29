// Framebuffer reads by texture loads: which rectangle of a framebuffer a
// load reads, the texture-memory ranges filled from framebuffer memory, and
// the tile copies handed out for them.
#include <algorithm>

#include "dlr/framebuffers/framebuffer_manager.h"

namespace DLR {

namespace {

constexpr uint32_t UpperHalf = 256;

bool overlapsWords(const TrackedRange &r, uint32_t start, uint32_t end) { return r.start < end && start < r.end; }

}  // namespace

uint64_t FramebufferManager::findOrCreateTileCopy(uint32_t width, uint32_t height) {
    const uint32_t w32 = (width + 31) & ~31u;
    const uint32_t h32 = (height + 31) & ~31u;
    uint64_t largest = 0;
    for (auto &[id, copy] : tileCopies) {
        largest = std::max(largest, id);
        if (copy.lastUsedFrame != frameCounter && copy.textureWidth == w32 && copy.textureHeight == h32) {
            copy.width = width;
            copy.height = height;
            copy.lastUsedFrame = frameCounter;
            return id;
        }
    }
    const uint64_t id = largest + 1;
    TileCopy &copy = tileCopies[id];
    copy.width = width;
    copy.height = height;
    copy.lastUsedFrame = frameCounter;
    return id;
}

bool FramebufferManager::readRangeOfFramebuffer(const Framebuffer &fb, uint32_t start, uint32_t end,
                                                uint32_t lineWidth, uint32_t rows, FramebufferReadRange &readRange) {
    if (!fb.canBeReadByTextures()) {
        return false;
    }
    const uint64_t rowBytes = fb.imageRowBytes(fb.width);
    const uint64_t pixelBytes = (1u << fb.siz) >> 1;
    const uint64_t A = fb.address;
    const uint64_t E = fb.addressEnd;
    // Whole rows forward, so that the column stays the same.
    uint64_t S = start;
    if (S < A) {
        S += (A - S + rowBytes - 1) / rowBytes * rowBytes;
    }
    if (S >= E) {
        return false;
    }
    const uint64_t T = end;
    const uint64_t e = std::min(T, E);
    if (e <= S) {
        return false;
    }
    const uint64_t endRow = (e - A) / rowBytes + (((e - A) % rowBytes) != 0 ? 1 : 0);
    const uint64_t offset = S - A;
    if (offset % pixelBytes != 0) {
        return false;
    }
    const uint64_t top = offset / rowBytes;
    const uint64_t rem = offset % rowBytes;
    const uint64_t left = rem / pixelBytes;
    uint64_t right = left + (lineWidth != 0 ? lineWidth : (rowBytes - rem) / pixelBytes);
    uint64_t bottom;
    if (rows != 0) {
        bottom = top + rows;
    } else {
        const uint64_t n = std::max<uint64_t>(1, T > S ? (T - S) / rowBytes : 0);
        bottom = top + n;
        // Several rows must start at the beginning of a row.
        if (n > 1 && rem != 0) {
            return false;
        }
    }
    right = std::min<uint64_t>(right, fb.width);
    bottom = std::min<uint64_t>({bottom, fb.height, endRow});
    if (bottom <= top || right <= left) {
        return false;
    }
    readRange = {};
    readRange.address = fb.address;
    readRange.siz = fb.siz;
    readRange.fmt = fb.lastWriteFormat;
    readRange.left = uint32_t(left);
    readRange.top = uint32_t(top);
    readRange.right = uint32_t(right);
    readRange.bottom = uint32_t(bottom);
    readRange.lineWidth = lineWidth != 0 ? lineWidth : uint32_t(right - left);
    readRange.ditherPattern = fb.dominantDitherPattern();
    return true;
}

void FramebufferManager::addTrackedRanges(uint32_t fbAddress, uint32_t tmem, uint32_t words, uint32_t mask,
                                          bool upper, bool overlapsDrawn, std::vector<TrackedRange *> *added) {
    if (added != nullptr) {
        added->clear();
    }
    const uint32_t halfWords = mask + 1;
    const uint32_t s = tmem & mask;
    words = std::min(words, 512u);
    // A range past the end of its half wraps to the half's start, as
    // clipTrackedRanges clears it.
    uint32_t firstWords = words;
    uint32_t wrappedWords = 0;
    if (s + words > halfWords) {
        firstWords = halfWords - s;
        wrappedWords = std::min(words - firstWords, s);
    }
    auto insert = [&](uint32_t start, uint32_t count) {
        TrackedRange range;
        range.start = start;
        range.end = start + count;
        range.readRange.address = fbAddress;
        range.overlapsDrawn = overlapsDrawn;
        trackedRanges.push_front(range);
        if (added != nullptr) {
            added->push_back(&trackedRanges.front());
        }
    };
    for (uint32_t base : {0u, UpperHalf}) {
        if (base == UpperHalf && !upper) {
            break;
        }
        insert(base + s, firstWords);
        if (wrappedWords != 0) {
            insert(base, wrappedWords);
        }
    }
}

void FramebufferManager::clipTrackedRanges(uint32_t tmem, uint32_t words, uint32_t mask) {
    uint32_t s = tmem & mask;
    uint32_t n = words;
    while (uint64_t(s) + n > uint64_t(mask) + 1) {
        removeTrackedWords(s, mask + 1);
        n = std::min(n - (mask + 1 - s), s);
        s = 0;
    }
    removeTrackedWords(s, s + n);
}

void FramebufferManager::removeTrackedWords(uint32_t S, uint32_t E) {
    if (S >= E) {
        return;
    }
    // Tails appended while walking start at E and so are left alone.
    for (auto it = trackedRanges.begin(); it != trackedRanges.end();) {
        TrackedRange &r = *it;
        if (!overlapsWords(r, S, E)) {
            ++it;
            continue;
        }
        if (r.start >= S && r.end <= E) {
            it = trackedRanges.erase(it);
            continue;
        }
        if (r.start > S) {
            r.start = E;
        } else if (r.end < E) {
            r.end = S;
        } else {
            if (r.end > E) {
                TrackedRange tail;
                tail.start = E;
                tail.end = r.end;
                tail.readRange = {};
                tail.tileCopyId = r.tileCopyId;
                tail.overlapsDrawn = r.overlapsDrawn;
                trackedRanges.push_back(tail);
            }
            r.end = S;
        }
        r.readRange = {};
        if (r.start == r.end) {
            it = trackedRanges.erase(it);
        } else {
            ++it;
        }
    }
}

TrackedTileCopy FramebufferManager::findTileCopyForTMEM(uint32_t start, uint32_t end, uint32_t lineWidth, uint8_t siz,
                                                        uint8_t fmt, bool checkUpper, uint32_t palette) const {
    TrackedTileCopy result;
    const bool split = (siz == 3 && fmt == 0);
    bool decided = false;
    for (const TrackedRange &r : trackedRanges) {
        if (!result.readsFramebuffer && r.overlapsDrawn && overlapsWords(r, start, end)) {
            result.readsFramebuffer = 1;
        }
        if (!r.readRange.isUsable() || start < r.start || end > r.end) {
            continue;
        }
        decided = true;
        const FramebufferReadRange &rr = r.readRange;
        uint32_t width = rr.right - rr.left;
        uint32_t rl = rr.lineWidth;
        const uint8_t rs = rr.siz;
        bool reinterpret;
        if (rs == 1) {
            reinterpret = true;
        } else if (rs == 2 && siz == 2 && ((rr.fmt == 0 && fmt == 5) || (rr.fmt == 5 && fmt == 0))) {
            reinterpret = false;
        } else {
            reinterpret = (rr.fmt != fmt);
        }
        if (rl == lineWidth) {
            if (rs != siz) {
                break;
            }
        } else if (rl < lineWidth) {
            if (rs <= siz) {
                break;
            }
            const uint32_t k = 1u << (rs - siz);
            if (uint64_t(rl) * k != lineWidth) {
                break;
            }
            width *= k;
            rl *= k;
            reinterpret = true;
        } else {
            if (rs >= siz) {
                break;
            }
            const uint32_t k = 1u << (siz - rs);
            if (uint64_t(lineWidth) * k != rl) {
                break;
            }
            width /= k;
            rl /= k;
            reinterpret = true;
        }
        if (split) {
            // Both halves of a 32-bit RGBA tile must come from the same copy.
            const bool upperTracked = std::any_of(trackedRanges.begin(), trackedRanges.end(), [&](const TrackedRange &o) {
                return &o != &r && o.tileCopyId == r.tileCopyId && o.start == r.start + UpperHalf &&
                       o.end == r.end + UpperHalf;
            });
            if (!upperTracked) {
                break;
            }
        }
        result.tileCopyId = r.tileCopyId;
        result.width = width;
        result.height = rr.bottom - rr.top;
        result.lineWidth = rl;
        result.siz = rs;
        result.fmt = rr.fmt;
        result.reinterpret = reinterpret;
        break;
    }
    if (!decided && checkUpper && !result.readsFramebuffer) {
        uint32_t upperStart, upperEnd;
        if (split) {
            upperStart = start + UpperHalf;
            upperEnd = end + UpperHalf;
        } else if (siz != 0) {
            upperStart = UpperHalf;
            upperEnd = 2 * UpperHalf;
        } else {
            upperStart = UpperHalf + 16 * palette;
            upperEnd = UpperHalf + 16 + 16 * palette;
        }
        for (const TrackedRange &r : trackedRanges) {
            if (r.overlapsDrawn && overlapsWords(r, upperStart, upperEnd)) {
                result.readsFramebuffer = 1;
                break;
            }
        }
    }
    return result;
}

void FramebufferManager::clearTrackedRangeFlags() {
    for (TrackedRange &r : trackedRanges) {
        r.overlapsDrawn = 0;
    }
}

uint64_t FramebufferManager::tileCopyForReadRange(Framebuffer &fb, const FramebufferReadRange &readRange,
                                                   bool &created) {
    // The cache holds for one frame and one GPU write.
    if (fb.tileCopyCacheFrame != frameCounter || fb.tileCopyCacheTimestamp != fb.lastWriteTimestamp) {
        fb.tileCopyCache.clear();
        fb.tileCopyCacheFrame = frameCounter;
        fb.tileCopyCacheTimestamp = fb.lastWriteTimestamp;
    }
    const uint64_t key = readRange.hash();
    auto it = fb.tileCopyCache.find(key);
    if (it != fb.tileCopyCache.end()) {
        created = false;
        return it->second;
    }
    const uint64_t id = findOrCreateTileCopy(readRange.right - readRange.left, readRange.bottom - readRange.top);
    fb.tileCopyCache.emplace(key, id);
    created = true;
    return id;
}

}  // namespace DLR
