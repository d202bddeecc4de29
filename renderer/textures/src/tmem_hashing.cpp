#include "dlr/textures/tmem_hashing.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace DLR {
namespace {

constexpr uint32_t HalfTMEM = TMEMBytes / 2;
constexpr uint32_t PaletteEntryBytes = 8;

// One streaming XXH3 state over TMEM ranges; a marking pass instead notes
// the byte values of the same ranges.
class TMEMHasher {
public:
    TMEMHasher(const uint8_t *tmem, bool mark) : tmem(tmem), mark(mark) {
        if (mark) {
            std::fill(seen, seen + 256, uint8_t(0));
        } else {
            XXH3_64bits_reset(&state);
        }
    }

    // Every range lies inside the image: callers keep addresses below the
    // end of their area.
    void range(uint32_t address, uint32_t count) {
        if (!mark) {
            XXH3_64bits_update(&state, tmem + address, count);
            return;
        }
        // Plain stores through locals (a byte store could alias the
        // members), turned into bits once at the end.
        const uint8_t *bytes = tmem + address;
        uint8_t *marks = seen;
        for (uint32_t i = 0; i < count; i++) {
            marks[bytes[i]] = 1;
        }
    }

    // Odd rows keep the two 32-bit halves of each 64-bit word exchanged;
    // address is 8-byte aligned, so the last word's reads stay inside it.
    void oddRowRange(uint32_t address, uint32_t count) {
        const uint32_t whole = count & ~7u;
        range(address, whole);
        const uint32_t rest = count & 7u;
        const uint32_t b = address + whole;
        if (rest >= 1 && rest <= 4) {
            range(b + 4, rest);
        } else if (rest >= 5) {
            range(b, rest - 4);
            range(b + 4, 4);
        }
    }

    // The key's tail, little-endian, hashed after the ranges.
    template <typename T>
    void value(T v) {
        for (size_t i = 0; i < sizeof(T); i++) {
            tail[tailSize++] = uint8_t(uint64_t(v) >> (8 * i));
        }
    }

    // The hash of the bytes so far; the state goes on.
    uint64_t partialDigest() const { return XXH3_64bits_digest(&state); }

    uint64_t digest() {
        XXH3_64bits_update(&state, tail, tailSize);
        return XXH3_64bits_digest(&state);
    }

    // Of a marking pass: bit v of the set when a byte of value v was seen.
    void seenValues(uint64_t values[4]) const {
        for (uint32_t w = 0; w < 4; w++) {
            values[w] = seenBits(seen + 64 * w);
        }
    }

private:
    // Bit i set when marks[i] is non-zero, for 64 marks.
    static uint64_t seenBits(const uint8_t *marks) {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        uint64_t bits = 0;
        for (uint32_t i = 0; i < 4; i++) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(marks + 16 * i));
            const uint32_t isZero = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
            bits |= uint64_t(~isZero & 0xFFFF) << (16 * i);
        }
        return bits;
#else
        uint64_t bits = 0;
        for (uint32_t i = 0; i < 64; i++) {
            bits |= uint64_t(marks[i] != 0) << i;
        }
        return bits;
#endif
    }

    const uint8_t *tmem;
    bool mark;
    uint8_t seen[256];
    uint8_t tail[16];
    size_t tailSize = 0;
    XXH3_state_t state;
};

// The palette entries that texels of these byte values select: for 4-bit
// texels both nibbles of a byte, else its value.
void usedEntries(const uint64_t values[4], bool fourBit, uint64_t used[4]) {
    if (!fourBit) {
        std::copy(values, values + 4, used);
        return;
    }
    // A byte selects its low and its high nibble's entry.
    uint64_t low = 0;
    uint64_t high = 0;
    for (uint32_t h = 0; h < 16; h++) {
        const uint64_t row = (values[h >> 2] >> (16 * (h & 3))) & 0xFFFF;
        low |= row;
        high |= row != 0 ? uint64_t(1) << h : 0;
    }
    used[0] = low | high;
    used[1] = used[2] = used[3] = 0;
}

struct TexelLayout {
    uint32_t areaSize;
    uint32_t mask;
    uint32_t rowBytes;
    uint32_t start;
    uint32_t stride;
    uint16_t height;
    bool byRows;
    bool swapOddRows;
};

// A range of count bytes at address of the area [0, areaSize) that wraps to
// its start and never reaches its own start again; orBits moves it into the
// upper half for the second pass.
void hashWrapped(TMEMHasher &hasher, const TexelLayout &layout, uint32_t address, uint64_t count, uint32_t orBits,
                 bool oddRow) {
    const uint32_t first = uint32_t(std::min<uint64_t>(count, layout.areaSize - address));
    hasher.range(address | orBits, first);
    if (count > first) {
        const uint32_t wrapped = uint32_t(std::min<uint64_t>(count - first, address));
        if (oddRow) {
            hasher.oddRowRange(orBits, wrapped);
        } else {
            hasher.range(orBits, wrapped);
        }
    }
}

void hashPass(TMEMHasher &hasher, const TexelLayout &layout, uint32_t orBits) {
    if (!layout.byRows) {
        // u32 arithmetic as the format has it; the wrap keeps it inside.
        const uint32_t total = layout.stride * (uint32_t(layout.height) - 1) + layout.rowBytes;
        hashWrapped(hasher, layout, layout.start, total, orBits, false);
        return;
    }
    for (uint32_t j = 0; j < layout.height; j++) {
        const uint32_t rowAddress = (j * layout.stride + layout.start) & layout.mask;
        const bool odd = layout.swapOddRows && (j & 1) != 0;
        if (odd && uint64_t(rowAddress) + layout.rowBytes <= layout.areaSize) {
            hasher.oddRowRange(rowAddress | orBits, layout.rowBytes);
        } else {
            hashWrapped(hasher, layout, rowAddress, layout.rowBytes, orBits, odd);
        }
    }
}

// The byte values in the texel ranges of recent palette textures, under the
// hash of those bytes and the layout that read them, so that a texture hashed
// again every frame skips the marking pass. Direct-mapped, one per thread.
class SeenValuesCache {
public:
    struct Key {
        uint64_t digest = 0;
        uint32_t words[6] = {};
        bool operator==(const Key &) const = default;
    };

    bool find(const Key &key, uint64_t values[4]) const {
        const Entry &entry = entries[key.digest % EntryCount];
        if (!entry.valid || !(entry.key == key)) {
            return false;
        }
        std::copy(entry.values, entry.values + 4, values);
        return true;
    }

    void store(const Key &key, const uint64_t values[4]) {
        Entry &entry = entries[key.digest % EntryCount];
        entry.key = key;
        std::copy(values, values + 4, entry.values);
        entry.valid = true;
    }

private:
    static constexpr uint32_t EntryCount = 256;
    struct Entry {
        Key key;
        uint64_t values[4] = {};
        bool valid = false;
    };
    Entry entries[EntryCount];
};

// The byte values of the texel ranges that hasher has hashed (both passes
// for 32-bit RGBA).
void seenTexelValues(const TMEMHasher &hasher, const uint8_t *tmem, const TexelLayout &layout, bool bothPasses,
                     uint64_t values[4]) {
    thread_local constinit SeenValuesCache cache;
    const uint32_t flags = uint32_t(layout.byRows) | uint32_t(layout.swapOddRows) << 1 | uint32_t(bothPasses) << 2;
    const SeenValuesCache::Key key{hasher.partialDigest(),
                                   {layout.start, layout.stride, layout.rowBytes, layout.height, layout.areaSize, flags}};
    if (cache.find(key, values)) {
        return;
    }
    TMEMHasher marker(tmem, true);
    hashPass(marker, layout, 0);
    if (bothPasses) {
        hashPass(marker, layout, HalfTMEM);
    }
    marker.seenValues(values);
    cache.store(key, values);
}

void hashPalette(TMEMHasher &hasher, const uint8_t *tmem, const TexelLayout &layout, const LoadTile &tile,
                 bool bothPasses, uint32_t version) {
    const bool fourBit = tile.siz == 0;
    const uint32_t base = HalfTMEM + (fourBit ? uint32_t(tile.palette & 15) * 128 : 0);
    if (version < 5) {
        hasher.range(base, fourBit ? 128 : HalfTMEM);
        return;
    }
    uint64_t values[4];
    seenTexelValues(hasher, tmem, layout, bothPasses, values);
    uint64_t used[4];
    usedEntries(values, fourBit, used);
    if (fourBit && used[0] == 0xFFFF) {
        hasher.range(base, 128);
        return;
    }
    const uint32_t lastWord = fourBit ? 0 : 3;
    for (uint32_t w = 0; w <= lastWord; w++) {
        if (used[w] == ~uint64_t(0)) {
            hasher.range(base + 512 * w, 512);
            continue;
        }
        for (uint32_t b = 0; b < 64; b++) {
            if ((used[w] >> b) & 1) {
                hasher.range(base + (64 * w + b) * PaletteEntryBytes, PaletteEntryBytes);
            }
        }
    }
}

}  // namespace

uint64_t hashTMEM(const uint8_t *tmem, const LoadTile &tile, uint16_t width, uint16_t height, uint32_t tlut,
                  uint32_t version) {
    const bool isRGBA32 = tile.fmt == 0 && tile.siz == 3;
    const bool hasTLUT = tlut != 0;
    const bool halfTMEM = version >= 3 ? (hasTLUT || isRGBA32) : isRGBA32;
    const uint32_t effectiveSize = isRGBA32 ? 2 : tile.siz;

    TexelLayout layout;
    layout.areaSize = halfTMEM ? HalfTMEM : TMEMBytes;
    layout.mask = layout.areaSize - 1;
    layout.rowBytes = std::max((uint32_t(width) << effectiveSize) >> 1, 1u);
    layout.start = (uint32_t(tile.tmem) * 8) & layout.mask;
    layout.stride = uint32_t(tile.line) * 8;
    layout.height = height;
    layout.byRows = version >= 2 && layout.stride > layout.rowBytes;
    layout.swapOddRows = version >= 4;

    TMEMHasher hasher(tmem, false);
    hashPass(hasher, layout, 0);
    if (isRGBA32) {
        hashPass(hasher, layout, HalfTMEM);
    }
    if (hasTLUT) {
        hashPalette(hasher, tmem, layout, tile, isRGBA32, version);
    }
    hasher.value(width);
    hasher.value(height);
    hasher.value(tlut);
    hasher.value(tile.line);
    hasher.value(tile.siz);
    hasher.value(tile.fmt);
    return hasher.digest();
}

uint64_t hashRawTMEM(const uint8_t *tmem, uint16_t offset, uint16_t size) {
    const uint32_t begin = std::min<uint32_t>(offset, TMEMBytes);
    const uint32_t count = std::min<uint32_t>(size, TMEMBytes - begin);
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, tmem + begin, count);
    const uint8_t tail[4] = {uint8_t(offset), uint8_t(offset >> 8), uint8_t(size), uint8_t(size >> 8)};
    XXH3_64bits_update(&state, tail, sizeof(tail));
    return XXH3_64bits_digest(&state);
}

}  // namespace DLR
