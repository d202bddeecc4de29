// The sequence bank loader: reads a bank file's header and directory from
// the cartridge and loads its entries on demand, each with a reference
// record per track in front of its data; packed parts go through the
// driver's loader hook.
#include <cstdint>

#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

constexpr int32_t kHeader = int32_t(0x802B2590), kDescriptor = int32_t(0x802B25B0), kRomBase = int32_t(0x802B25B4);
constexpr int32_t kEntryCount = int32_t(0x802B25B8), kOpenCount = int32_t(0x802B25BC);
constexpr int32_t kCallback = int32_t(0x802B25C0), kCallbackArgument = int32_t(0x802B25C4);
constexpr int32_t kHandle = int32_t(0x802B25C8), kDataOffset = int32_t(0x802B25CC);
constexpr int32_t kLoaderReady = int32_t(0x802B25D0), kTrackLimit = int32_t(0x800F7B68);
constexpr int kHeaderSize = 32, kEntrySize = 16, kRefSize = 12, kTrackHeader = 20;
// Header and entry fields.
constexpr int kCountField = 0x0C, kPackingField = 0x10, kPackedSize = 0x14, kDirectorySize = 0x18;
constexpr int kTracks = 0x0, kEntryPacking = 0x2, kEntryBytes = 0x4, kEntryOffset = 0x8, kLoadedAt = 0xC;
constexpr int32_t kEndOfList = -1;
// What the index walks below answer past their last entry.
constexpr int64_t kNoMore = INT64_MIN;
enum ErrorCode { kOpenFailed = 1, kShortRead = 2, kSeekFailed = 3 };

bool ready(uint8_t* rdram) {
    return MEM_W(0, kLoaderReady) != 0;
}

int32_t entry(uint8_t* rdram, int32_t index) {
    return MEM_W(0x20, MEM_W(0x0C, MEM_W(0, kDescriptor))) + kEntrySize * index;
}

bool valid(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t index) {
    ctx->r4 = index;
    func_8009304C(rdram, ctx);
    return S32(ctx->r2) != 0;
}

void report(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    ctx->r4 = code;
    func_80092FF0(rdram, ctx);
}

bool open(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80093078(rdram, ctx);
    return S32(ctx->r2) != 0;
}

void close(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800930E8(rdram, ctx);
}

// Seeks the open stream to `offset` and reads `size` bytes to `to`;
// false (the error reported) on a failed seek or a short read.
bool read_at(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t offset, int32_t to, int32_t size) {
    ctx->r4 = MEM_W(0, kHandle);
    ctx->r5 = offset;
    ctx->r6 = 0;
    func_8008F5F4(rdram, ctx);
    if (S32(ctx->r2) != 0) {
        report(rdram, ctx, kSeekFailed);
        return false;
    }
    ctx->r4 = to;
    ctx->r5 = size;
    ctx->r6 = MEM_W(0, kHandle);
    func_8008F5A0(rdram, ctx);
    if (U32(ctx->r2) < U32(size)) {
        report(rdram, ctx, kShortRead);
        return false;
    }
    return true;
}

// The loader hook's answer for (kind, ROM base, offset, destination, size).
int32_t unpack(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, int32_t offset, int32_t to, int32_t size) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = size;
    ctx->r4 = kind;
    ctx->r5 = MEM_W(0, kRomBase);
    ctx->r6 = offset;
    ctx->r7 = to;
    func_8008F354(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x18);
    return S32(ctx->r2);
}

int32_t refs_size(int32_t tracks) {
    return (kRefSize * tracks + 7) & ~7;
}

// Reads the header at ROM base into its copy; false after the error.
bool read_header(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!open(rdram, ctx)) {
        return false;
    }
    if (!read_at(rdram, ctx, 0, kHeader, kHeaderSize)) {
        close(rdram, ctx);
        return false;
    }
    return true;
}

int32_t list_index(uint8_t* rdram, int32_t list, int32_t k) {
    return MEM_H(2 * k, list);
}

// The k-th index of a list ended by -1.
auto listed(uint8_t* rdram, int32_t list) {
    return [rdram, list](int32_t k) -> int64_t {
        const int32_t i = list_index(rdram, list, k);
        return i == kEndOfList ? kNoMore : i;
    };
}

// Entry indices first .. first + count - 1.
auto range(int32_t first, int32_t count) {
    return [first, count](int32_t k) -> int64_t { return k < count ? int64_t(first) + k : kNoMore; };
}

// Calls `each` with a0 = every entry index of the walk; the sum of the
// v0 it leaves.
template <typename Index, typename Each>
int32_t sum_over(zrv_context* ctx, Index index, Each each) {
    int32_t total = 0;
    for (int32_t k = 0;; ++k) {
        const int64_t i = index(k);
        if (i == kNoMore) {
            break;
        }
        ctx->r4 = S32(i);
        each(total);
        total += S32(ctx->r2);
    }
    return total;
}

// Loads the entries one after the other from `to` under one counted open;
// the total bytes.
template <typename Index>
int32_t load_all(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t to, Index index) {
    if (!ready(rdram) || !open(rdram, ctx)) {
        return 0;
    }
    const int32_t total = sum_over(ctx, index, [&](int32_t at) {
        ctx->r5 = ADD32(to, at);
        func_800938B4(rdram, ctx);
    });
    close(rdram, ctx);
    return total;
}

template <typename Index>
int32_t size_all(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Index index) {
    return sum_over(ctx, index, [&](int32_t) { func_800937F8(rdram, ctx); });
}

template <typename Index>
void forget_all(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Index index) {
    sum_over(ctx, index, [&](int32_t) { func_80093940(rdram, ctx); });
}

}  // namespace

// Reports error a0 to the registered callback (a0 its argument, a1 the code).
ZRV_FUNC void func_80092FF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t callback = MEM_W(0, kCallback);
    if (callback != 0) {
        ctx->r5 = ctx->r4;
        ctx->r4 = MEM_W(0, kCallbackArgument);
        LOOKUP_FUNC(callback)(rdram, ctx);
    }
}

// Registers the error callback a0 with its argument a1.
ZRV_FUNC void func_80093028(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kCallback) = S32(ctx->r4);
    MEM_W(0, kCallbackArgument) = S32(ctx->r5);
}

ZRV_FUNC void func_8009303C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kEntryCount);
}

// v0 = 1 when 0 <= a0 < the number of entries.
ZRV_FUNC void func_8009304C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = (S32(ctx->r4) >= 0 && S32(ctx->r4) < MEM_W(0, kEntryCount)) ? 1 : 0;
}

// Counted open of the bank file; v0 = 1, or 0 after reporting code 1.
ZRV_FUNC void func_80093078(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kOpenCount) == 0) {
        ctx->r4 = MEM_W(0, kRomBase);
        func_8008F58C(rdram, ctx);
        MEM_W(0, kHandle) = S32(ctx->r2);
        if (S32(ctx->r2) == 0) {
            report(rdram, ctx, kOpenFailed);
            ctx->r2 = 0;
            return;
        }
    }
    MEM_W(0, kOpenCount) = MEM_W(0, kOpenCount) + 1;
    ctx->r2 = 1;
}

// Counted close.
ZRV_FUNC void func_800930E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t count = MEM_W(0, kOpenCount);
    if (count == 1) {
        ctx->r4 = MEM_W(0, kHandle);
        func_8008F63C(rdram, ctx);
    }
    if (count > 0) {
        MEM_W(0, kOpenCount) = count - 1;
    }
}

// Loads entry a0 at a1: reference records, then the data from a1 + 12n
// rounded up to 8; v0 = the bytes used, 0 on failure (the entry left not
// loaded).
ZRV_FUNC void func_8009313C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t index = S32(ctx->r4), to = S32(ctx->r5);
    ctx->r2 = 0;
    if (!ready(rdram) || !valid(rdram, ctx, index)) {
        ctx->r2 = 0;
        return;
    }
    const int32_t e = entry(rdram, index);
    const int32_t tracks = MEM_HU(kTracks, e);
    if (U32(tracks) > U32(MEM_W(0, kTrackLimit))) {
        ctx->r2 = 0;
        return;
    }
    MEM_W(kLoadedAt, e) = to;
    const int32_t data = ADD32(to, kRefSize * tracks + 7) & ~7;
    const int32_t size = MEM_W(kEntryBytes, e);
    const int32_t offset = ADD32(MEM_W(0, kDataOffset), MEM_W(kEntryOffset, e));
    const int32_t kind = MEM_BU(kEntryPacking, e);
    bool loaded;
    if (kind != 0) {
        loaded = unpack(rdram, ctx, kind, offset, data, size) >= 0;
    } else {
        loaded = open(rdram, ctx);
        if (loaded) {
            loaded = read_at(rdram, ctx, offset, data, size);
            close(rdram, ctx);
        }
    }
    if (!loaded) {
        // The entry must not count as loaded without its data.
        MEM_W(kLoadedAt, e) = 0;
        ctx->r2 = 0;
        return;
    }
    int32_t track = data;
    for (int32_t k = 0; k < tracks; ++k) {
        const int32_t ref = to + kRefSize * k;
        const int32_t items = track + kTrackHeader;
        const int32_t body = items + 4 * MEM_H(14, track);
        MEM_W(0, ref) = track;
        MEM_W(4, ref) = items;
        MEM_W(8, ref) = body;
        track = ADD32(body, MEM_W(16, track));
    }
    ctx->r2 = ADD32(data, size) - to;
}

// Reads the header of the bank at a1 for descriptor a0; v0 = the directory
// size, 0 on failure.
ZRV_FUNC void func_80093550(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kDescriptor) = S32(ctx->r4);
    MEM_W(0, kRomBase) = S32(ctx->r5);
    if (S32(ctx->r4) == 0 || !read_header(rdram, ctx)) {
        ctx->r2 = 0;
        return;
    }
    close(rdram, ctx);
    ctx->r2 = MEM_W(kDirectorySize, kHeader);
}

// Initialises the loader for descriptor a0 and the bank at a1, reading the
// directory into a3 (kept open when a2 is 1); v0 = the directory size, 0
// on failure.
ZRV_FUNC void func_80093614(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t descriptor = S32(ctx->r4), keep_open = S32(ctx->r6), directory = S32(ctx->r7);
    MEM_W(0, kLoaderReady) = 0;
    MEM_W(0, kDescriptor) = descriptor;
    MEM_W(0, kRomBase) = S32(ctx->r5);
    if (descriptor == 0 || !read_header(rdram, ctx)) {
        ctx->r2 = 0;
        return;
    }
    MEM_W(0, kEntryCount) = MEM_HU(kCountField, kHeader);
    MEM_W(0x20, MEM_W(0x0C, descriptor)) = directory;
    const int32_t size = MEM_W(kDirectorySize, kHeader);
    const int32_t kind = MEM_BU(kPackingField, kHeader);
    if (kind != 0) {
        if (unpack(rdram, ctx, kind, kHeaderSize, directory, size) < 0) {
            close(rdram, ctx);
            ctx->r2 = 0;
            return;
        }
        MEM_W(0, kDataOffset) = MEM_W(kPackedSize, kHeader) + kHeaderSize;
    } else {
        if (!read_at(rdram, ctx, kHeaderSize, directory, size)) {
            close(rdram, ctx);
            ctx->r2 = 0;
            return;
        }
        MEM_W(0, kDataOffset) = size + kHeaderSize;
    }
    if (keep_open != 1) {
        close(rdram, ctx);
    }
    MEM_W(0, kLoaderReady) = 1;
    ctx->r2 = size;
}

// Ends the loader: the counted close, not initialised.
ZRV_FUNC void func_800937D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    close(rdram, ctx);
    MEM_W(0, kLoaderReady) = 0;
}

// v0 = the bytes entry a0 needs; 0 when loaded, invalid or over the limit.
ZRV_FUNC void func_800937F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t index = S32(ctx->r4);
    if (!ready(rdram) || !valid(rdram, ctx, index)) {
        ctx->r2 = 0;
        return;
    }
    const int32_t e = entry(rdram, index);
    const int32_t tracks = MEM_HU(kTracks, e);
    if (MEM_W(kLoadedAt, e) != 0 || U32(tracks) > U32(MEM_W(0, kTrackLimit))) {
        ctx->r2 = 0;
        return;
    }
    ctx->r2 = ADD32(MEM_W(kEntryBytes, e), refs_size(tracks));
}

// Loads entry a0 at a1 unless it is loaded; v0 = the bytes used.
ZRV_FUNC void func_800938B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t index = S32(ctx->r4), to = S32(ctx->r5);
    if (!ready(rdram) || !valid(rdram, ctx, index) || MEM_W(kLoadedAt, entry(rdram, index)) != 0) {
        ctx->r2 = 0;
        return;
    }
    ctx->r4 = index;
    ctx->r5 = to;
    func_8009313C(rdram, ctx);
}

// Marks entry a0 not loaded; v0 = 1 when it was loaded.
ZRV_FUNC void func_80093940(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t index = S32(ctx->r4);
    if (!ready(rdram) || !valid(rdram, ctx, index)) {
        ctx->r2 = 0;
        return;
    }
    const int32_t e = entry(rdram, index);
    if (MEM_W(kLoadedAt, e) == 0) {
        ctx->r2 = 0;
        return;
    }
    MEM_W(kLoadedAt, e) = 0;
    ctx->r2 = 1;
}

// The sizes of the entries of list a0 (ended by -1).
ZRV_FUNC void func_800939C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t list = S32(ctx->r4);
    ctx->r2 = ready(rdram) ? size_all(rdram, ctx, listed(rdram, list)) : 0;
}

// Loads the entries of list a0 one after the other from a1; v0 = total.
ZRV_FUNC void func_80093A38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t list = S32(ctx->r4);
    ctx->r2 = load_all(rdram, ctx, S32(ctx->r5), listed(rdram, list));
}

// Marks the entries of list a0 not loaded; v0 = 1 unless the list is empty.
ZRV_FUNC void func_80093AE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t list = S32(ctx->r4);
    if (!ready(rdram)) {
        ctx->r2 = 0;
        return;
    }
    forget_all(rdram, ctx, listed(rdram, list));
    ctx->r2 = list_index(rdram, list, 0) != kEndOfList ? 1 : 0;
}

// The sizes of entries a0 .. a0 + a1 - 1.
ZRV_FUNC void func_80093B60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ready(rdram) ? size_all(rdram, ctx, range(S32(ctx->r4), S32(ctx->r5))) : 0;
}

// Loads entries a0 .. a0 + a1 - 1 one after the other from a2; v0 = total.
ZRV_FUNC void func_80093BDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = load_all(rdram, ctx, S32(ctx->r6), range(S32(ctx->r4), S32(ctx->r5)));
}

// Marks entries a0 .. a0 + a1 - 1 not loaded; v0 = 1 when a1 > 0.
ZRV_FUNC void func_80093C8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t count = S32(ctx->r5);
    if (!ready(rdram)) {
        ctx->r2 = 0;
        return;
    }
    forget_all(rdram, ctx, range(S32(ctx->r4), count));
    ctx->r2 = count > 0 ? 1 : 0;
}
