// Texture-memory loads of the display processor: the record phase while the
// display list is interpreted (framebuffer checks, warnings, the load
// record) and the replay that arranges the bytes in tmem as the hardware
// does (byte order, the halves of 32-bit RGBA, the odd-line word swap).
#include <algorithm>
#include <cstdio>

#include <xxhash.h>

#include "dlr/common/rdram.h"
#include "dlr/display_lists/rdp.h"
#include "dlr/display_lists/state.h"

namespace DLR {

namespace {

// Where a load reads guest memory and how much texture memory it fills.
struct LoadGeometry {
    // Addresses are 64 bits wide so that large rows and row counts cannot wrap them before
    // guestBytes compares them with the size of guest memory.
    uint64_t start = 0;
    uint64_t end = 0;       // for the framebuffer checks
    uint32_t count = 0;     // words per row, or palette entries
    uint32_t rows = 0;
    uint32_t tmemWords = 0;
    uint64_t rowBytes = 0;
    bool split = false;
};

// Such texels are stored in two parts, red and green in the lower 2 KB of tmem and blue and alpha
// at the same offset in the upper 2 KB. A split load therefore puts four bytes of a source word
// into each half and wraps at 0x7FF instead of 0xFFF.
bool isSplit(const TileDescriptor &d) { return d.siz == 3 && d.fmt == 0; }

// A texel takes 1 << siz half bytes, so the left shift counts half bytes and the right shift turns
// them into bytes: width 320 at siz 2 gives 1280 half bytes, or 640 bytes.
uint64_t imageRowBytes(const TextureImage &x) { return (uint64_t(x.width) << x.siz) >> 1; }

// Tile and TLUT loads read a rectangle from (uls, ult); false when it has no row or column.
bool rectangleLoad(const TileDescriptor &d, const TextureImage &x, bool palette, LoadGeometry &g) {
    // The coordinates have two fraction bits and both corners are inclusive, so whole texels are
    // compared and equal corners still give one row and one column. With uls 6 and lrs 5 both
    // corners are texel 1 and this test passes.
    if ((d.lrs >> 2) < (d.uls >> 2) || (d.lrt >> 2) < (d.ult >> 2)) {
        return false;
    }
    g.split = isSplit(d);
    g.rowBytes = imageRowBytes(x);
    // The siz of the image places the first texel, while a tile load takes its word count from the
    // siz of the tile. The two can differ, so they must not be exchanged.
    g.start = x.address + uint64_t(d.ult >> 2) * g.rowBytes + ((uint64_t(d.uls >> 2) << x.siz) >> 1);
    g.rows = uint32_t((d.lrt >> 2) - (d.ult >> 2) + 1);
    if (palette) {
        g.count = uint32_t((d.lrs >> 2) - (d.uls >> 2) + 1);
        g.end = g.start + uint64_t(g.rows - 1) * g.rowBytes + uint64_t(g.count) * 8;
        g.tmemWords = uint32_t((uint64_t(g.rows - 1) * d.line * 32 + (uint64_t(g.count) << (g.split ? 0 : 1))) >> 3);
    } else {
        // A 64-bit word holds 16 >> siz texels, hence the shift by 4 - siz. Texels 0 to 31 at siz
        // 2 give (31 >> 2) + 1 = 8 words; a partly covered last word is read whole.
        g.count = uint32_t((((d.lrs >> 2) - (d.uls >> 2)) >> (4 - d.siz)) + 1);
        g.end = g.start + uint64_t(g.rows - 1) * g.rowBytes + uint64_t(g.count) * 8;
        g.tmemWords = uint32_t(((uint64_t(g.count) << (g.split ? 2 : 3)) + uint64_t(g.rows - 1) * d.line * 8) >> 3);
    }
    return true;
}

bool blockLoad(const TileDescriptor &d, const TextureImage &x, LoadGeometry &g) {
    if (d.lrs < d.uls) {
        return false;
    }
    g.split = isSplit(d);
    g.rowBytes = imageRowBytes(x);
    // Block coordinates are whole texels, so nothing is shifted by 2 here. d.lrt plays no part in
    // the geometry because loadBlock keeps dxt in that field.
    g.start = x.address + uint64_t(d.ult) * g.rowBytes + ((uint64_t(d.uls) << x.siz) >> 1);
    // Texels 0 to 1023 at siz 2 give (1023 >> 2) + 1 = 256 words. They are read as one run,
    // however many lines dxt cuts them into during the replay.
    g.count = uint32_t(((d.lrs - d.uls) >> (4 - d.siz)) + 1);
    g.rows = 1;
    g.end = g.start + uint64_t(g.count) * 8;
    g.tmemWords = (g.count << (g.split ? 2 : 3)) >> 3;
    return true;
}

// Guest memory of [start, end) with the whole words its bytes lie in; null
// when that leaves the guest memory.
const uint8_t *guestBytes(const State &state, uint64_t start, uint64_t end) {
    // guestByte flips the low two address bits, so reading byte 6 touches host byte 5. The range
    // is widened to match: [6, 10) is checked as [4, 12).
    const uint64_t first = start & ~uint64_t(3);
    const uint64_t last = (end + 3) & ~uint64_t(3);
    // This test works on the 64-bit values and has to come before first is narrowed to 32 bits
    // below.
    if (last > zrv::kGuestMemorySize || last < first) {
        return nullptr;
    }
    // The pointer returned is the base of guest memory, not the start of the range, because the
    // writers index it with absolute addresses.
    return rdramRange(state.rdram, uint32_t(first), last - first) != nullptr ? state.rdram : nullptr;
}

// Byte n of guest memory: words are held in host order.
inline uint8_t guestByte(const uint8_t *rdram, uint64_t n) { return rdram[n ^ 3]; }

// The eight bytes of one 64-bit word into tmem at dst; returns the next dst.
uint32_t writeWord(uint8_t (&tmem)[4096], const uint8_t *rdram, uint64_t src, uint32_t dst, uint32_t swap, bool split) {
    uint8_t b[8];
    for (uint32_t k = 0; k < 8; k++) {
        b[k] = guestByte(rdram, src + k);
    }
    // The word holds two texels. Their first two bytes go to the lower half and their last two to
    // the same offset with 0x800 set, so dst moves on by 4 although 8 source bytes were used.
    if (split) {
        const uint8_t low[4] = {b[0], b[1], b[4], b[5]};
        const uint8_t high[4] = {b[2], b[3], b[6], b[7]};
        for (uint32_t k = 0; k < 4; k++) {
            tmem[(dst + k) ^ swap] = low[k];
            tmem[((dst + k) ^ swap) | 0x800] = high[k];
        }
        return (dst + 4) & 0x7FF;
    }
    // swap is 0 or 4, and XOR with 4 exchanges the 32-bit halves of the word: byte 0 lands at 4
    // and byte 5 at 1. The callers keep dst masked and a multiple of 8 here (of 4 when split), so
    // dst + k stays inside tmem.
    for (uint32_t k = 0; k < 8; k++) {
        tmem[(dst + k) ^ swap] = b[k];
    }
    return (dst + 8) & 0xFFF;
}

// A palette entry fills one whole texture-memory word.
uint32_t writeEntry(uint8_t (&tmem)[4096], const uint8_t *rdram, uint64_t src, uint32_t dst, uint32_t swap, bool split) {
    const uint8_t e[2] = {guestByte(rdram, src), guestByte(rdram, src + 1)};
    if (split) {
        for (uint32_t k = 0; k < 4; k++) {
            tmem[(dst + k) ^ swap] = e[k & 1];
            tmem[((dst + k) ^ swap) | 0x800] = e[k & 1];
        }
        return (dst + 4) & 0x7FF;
    }
    // The two bytes are repeated four times over the word. Both 32-bit halves are then equal, so
    // swap makes no difference to an entry that is not split.
    for (uint32_t k = 0; k < 8; k++) {
        tmem[(dst + k) ^ swap] = e[k & 1];
    }
    return (dst + 8) & 0xFFF;
}

// Rows of a tile or palette load; rows that later rows of the same load
// would overwrite are skipped.
template <typename WriteUnit>
void writeRows(uint8_t (&tmem)[4096], const uint8_t *rdram, const TileDescriptor &d, const LoadGeometry &g,
               uint32_t stride, uint32_t unitBytes, uint64_t unitSource, WriteUnit writeUnit) {
    const uint32_t dstMask = g.split ? 0x7FF : 0xFFF;
    uint32_t dst = (uint32_t(d.tmem) * 8) & dstMask;
    uint32_t swap = 0;
    uint64_t src = g.start;
    uint32_t rows = g.rows;
    const uint64_t rowTmemBytes = uint64_t(g.count) * unitBytes;
    // Skipping needs a nonzero line, which also keeps the stride from being a zero divisor. Rows
    // wider than the stride overlap their neighbours, so they are written in full and in order,
    // with the later bytes winning.
    if (d.line != 0 && rowTmemBytes <= stride) {
        // This is the wrap size divided by the stride, rounded up: a stride of 64 gives (64 +
        // 4095) / 64 = 64 rows.
        const uint32_t fit = (stride + dstMask) / stride;
        if (rows > fit) {
            // The loop must start in the state that k written rows would have left: source and
            // destination k rows further on, and swap at 4 if k is odd. With 100 rows and a fit of
            // 64, k is 36 and swap stays 0.
            const uint32_t k = rows - fit;
            src += uint64_t(k) * g.rowBytes;
            dst = uint32_t((dst + uint64_t(k) * stride) & dstMask);
            swap = (k & 1) ? 4 : 0;
            rows = fit;
        }
    }
    for (uint32_t row = 0; row < rows; row++) {
        uint32_t d0 = dst;
        uint64_t s0 = src;
        for (uint32_t i = 0; i < g.count; i++) {
            // The writer returns an already wrapped destination, so a row that reaches the end of
            // tmem continues at offset 0.
            d0 = writeUnit(tmem, rdram, s0, d0, swap, g.split);
            s0 += unitSource;
        }
        // The next row is placed from the start of this one, not from where its last unit ended,
        // so gaps between rows keep their old bytes.
        dst = (dst + stride) & dstMask;
        src += g.rowBytes;
        swap ^= 4;
    }
}

const EmulatorConfiguration &emulatorConfig(const State &state) {
    // The defaults live in a static object because the function returns a reference, which must
    // stay valid after the call.
    static const EmulatorConfiguration defaults;
    return state.context.emulatorConfig != nullptr ? *state.context.emulatorConfig : defaults;
}

// The record phase: the load may close the pair it reads, its words stop
// holding what they held, and they may now come from a framebuffer.
void recordChecks(RDP &rdp, FramebufferManager &manager, const TileDescriptor &d, const LoadGeometry &g,
                  uint32_t lineWidth, uint32_t rows, bool makeTileCopy) {
    // The order matters: the pair being read is closed first, then the old tracked ranges are
    // clipped, then new ones are added. Clipping after checkFramebufferLoad would cut into the
    // ranges it had just added for the same words.
    rdp.checkLoadOverlapsFramebufferPair(uint32_t(g.start), uint32_t(g.end));
    const uint32_t mask = g.split ? 0xFF : 0x1FF;
    manager.clipTrackedRanges(d.tmem, g.tmemWords, mask);
    rdp.checkFramebufferLoad(d.tmem, g.tmemWords, mask, uint32_t(g.start), uint32_t(g.end), lineWidth, rows, g.split,
                             makeTileCopy);
}

}  // namespace

void RDP::checkLoadOverlapsFramebufferPair(uint32_t start, uint32_t end) {
    Workload &w = state->workload();
    FramebufferPair &pair = w.framebufferPairs[w.currentFramebufferPairIndex()];
    // A pair without a drawn colour area returns here, before its depth area is looked at.
    if (pair.drawColorArea.isEmpty()) {
        return;
    }
    auto overlaps = [&](uint32_t address, uint64_t rowBytes, const FixedRect &area) {
        // The span covers whole rows from the top to the bottom of the drawn area, whatever its
        // left and right edges are. With 640 bytes a row, a top of 10 and a bottom of 20 give
        // address + 6400 up to address + 12800, end excluded. Negative edges are clamped to row 0.
        const uint64_t spanStart = address + uint64_t(std::max(area.top(false), 0)) * rowBytes;
        const uint64_t spanEnd = address + uint64_t(std::max(area.bottom(true), 0)) * rowBytes;
        return start < spanEnd && end > spanStart;
    };
    if (overlaps(pair.colorAddress, (uint64_t(pair.colorWidth) << pair.colorSiz) >> 1, pair.drawColorArea)) {
        // The flag stays set when this method returns. checkFramebufferPair finds it at the next
        // draw and opens a new pair, so that later draws do not join the one the load reads from.
        colorImageChanged = true;
    } else if (!pair.drawDepthArea.isEmpty() &&
               overlaps(pair.depthAddress, uint64_t(pair.colorWidth) * 2, pair.drawDepthArea)) {
        depthImageChanged = true;
    } else {
        return;
    }
    state->flush();
    state->submitFramebufferPair(colorImageChanged ? FramebufferPair::FlushReason::SamplingFromColorImage
                                                   : FramebufferPair::FlushReason::SamplingFromDepthImage);
}

void RDP::checkFramebufferLoad(uint32_t tmem, uint32_t words, uint32_t mask, uint32_t start, uint32_t end,
                               uint32_t lineWidth, uint32_t rows, bool split, bool makeTileCopy) {
    FramebufferManager &manager = state->framebufferManager;
    Framebuffer *fb = manager.findMostRecentOverlapping(start, end);
    // Without copyWithGPU no range is tracked for the load, even when a framebuffer overlaps it.
    if (fb == nullptr || !emulatorConfig(*state).framebuffer.copyWithGPU) {
        return;
    }
    FramebufferReadRange readRange;
    // Palette loads pass makeTileCopy as false, so readRange is not computed for them; their words
    // can still be tracked below, but without a tile copy.
    const bool copy =
        makeTileCopy && FramebufferManager::readRangeOfFramebuffer(*fb, start, end, lineWidth, rows, readRange);
    // The framebuffer counts as drawn only down to drawnHeight. A load from rows below that still
    // adds its ranges, with overlapsDrawn false.
    const uint64_t drawnEnd = fb->address + uint64_t(fb->imageRowBytes(fb->width)) * fb->drawnHeight;
    const bool overlapsDrawn = fb->address < end && drawnEnd > start;
    // tmem has 512 words of 8 bytes, so a longer load is cut to one full turn. The list for the
    // new ranges is passed only when a copy will be attached to them below.
    manager.addTrackedRanges(fb->address, tmem, std::min(words, 512u), mask, split, overlapsDrawn,
                             copy ? &pendingTileCopyRefs : nullptr);
    if (!copy) {
        return;
    }
    bool created = false;
    const uint64_t id = manager.tileCopyForReadRange(*fb, readRange, created);
    // An operation is queued only for a copy that did not exist yet; a repeated load of the same
    // range shares the id found.
    if (created) {
        state->pendingOperations.push_back(createTileCopy(id, readRange));
    }
    for (TrackedRange *range : pendingTileCopyRefs) {
        range->readRange = readRange;
        range->tileCopyId = id;
    }
    // The list holds pointers into the manager's ranges and serves one load. Left filled, it would
    // give the next load's copy id to these ranges as well.
    pendingTileCopyRefs.clear();
}

void RDP::loadTileOperation(const TileDescriptor &d, const TextureImage &x, bool recordOnly) {
    LoadGeometry g;
    if (!rectangleLoad(d, x, false, g)) {
        return;
    }
    const uint8_t *rdram = guestBytes(*state, g.start, g.end);
    if (rdram == nullptr) {
        return;
    }
    if (recordOnly) {
        recordChecks(*this, state->framebufferManager, d, g, uint32_t(d.line) << (4 - d.siz + (g.split ? 1 : 0)),
                     g.rows, true);
        return;
    }
    writeRows(tmem, rdram, d, g, uint32_t(d.line) * 8, g.split ? 4 : 8, 8, writeWord);
}

void RDP::loadBlockOperation(const TileDescriptor &d, const TextureImage &x, bool recordOnly) {
    LoadGeometry g;
    if (!blockLoad(d, x, g)) {
        return;
    }
    const uint8_t *rdram = guestBytes(*state, g.start, g.end);
    if (rdram == nullptr) {
        return;
    }
    if (recordOnly) {
        recordChecks(*this, state->framebufferManager, d, g, 0, 0, true);
        return;
    }
    const uint32_t dstMask = g.split ? 0x7FF : 0xFFF;
    // loadBlock stored dxt in the lrt field, so the recorded tile descriptor carries it to the
    // replay.
    const uint32_t dxt = d.lrt;
    uint32_t dst = (uint32_t(d.tmem) * 8) & dstMask;
    uint32_t swap = 0;
    uint32_t counter = 0;
    uint64_t src = g.start;
    for (uint32_t i = 0; i < g.count; i++) {
        // The returned destination is ignored, since a line change may have to move dst before the
        // next word.
        writeWord(tmem, rdram, src, dst, swap, g.split);
        // The line-swap counter (1.11 fixed point) moves the next words to
        // the following line.
        counter += dxt;
        // 2048 stands for one full line. With dxt 256 the swap flips after every 8 words, and with
        // dxt 0 it never flips. The loop is needed because a dxt above 2048 can cross two lines on
        // one word.
        while (counter >= 2048) {
            counter -= 2048;
            swap ^= 4;
            dst += uint32_t(d.line) * 8;
        }
        // The mask comes after both the line jump and the word step, so dst is back in range
        // before the next write.
        dst = (dst + (g.split ? 4 : 8)) & dstMask;
        src += 8;
    }
}

void RDP::loadTLUTOperation(const TileDescriptor &d, const TextureImage &x, bool recordOnly) {
    LoadGeometry g;
    if (!rectangleLoad(d, x, true, g)) {
        return;
    }
    const uint8_t *rdram = guestBytes(*state, g.start, g.end);
    if (rdram == nullptr) {
        return;
    }
    if (recordOnly) {
        recordChecks(*this, state->framebufferManager, d, g, 0, 0, false);
        return;
    }
    // An entry takes 2 bytes of guest memory but 8 bytes of tmem (4 in each half when split). With
    // 256 entries at tmem word 256, the bytes 2048 to 4095 are filled.
    writeRows(tmem, rdram, d, g, uint32_t(d.line) * 32, g.split ? 4 : 8, 2, writeEntry);
}

void RDP::replayLoadOperation(const LoadOperation &operation) {
    // The entry is replaced before the load is checked, so an operation that ends up writing
    // nothing still takes the slot of its tmem word. The mask keeps the index within 512 words.
    loadOperationsByTMEM[operation.tile.tmem & 511] = operation;
    switch (operation.type) {
    case LoadOperation::Tile:
        loadTileOperation(operation.tile, operation.texture, false);
        break;
    case LoadOperation::Block:
        loadBlockOperation(operation.tile, operation.texture, false);
        break;
    case LoadOperation::TLUT:
        loadTLUTOperation(operation.tile, operation.texture, false);
        break;
    default:
        break;
    }
}

namespace {

bool developerMode(const State &state) {
    return state.context.userConfig != nullptr && state.context.userConfig->developerMode;
}

template <typename... Args>
void warn(State &state, uint32_t operationIndex, const char *format, Args... args) {
    // snprintf cuts a longer text to 255 characters. The arguments must match the format, which is
    // why the callers cast the small integers to unsigned.
    char text[256];
    std::snprintf(text, sizeof(text), format, args...);
    Message message;
    message.kind = 0;
    message.message = text;
    message.loadIndex = operationIndex;
    state.workload().warnings.push_back(std::move(message));
}

}  // namespace

// Records a load of the given type whose coordinates the tile holds.
static void recordLoad(State &state, RDP &rdp, LoadOperation::Type type, uint8_t tile, uint16_t uls, uint16_t ult,
                       uint16_t lrs, uint16_t lrt) {
    Workload &w = state.workload();
    // This is the position the operation will have once it is pushed at the end, so nothing in
    // between may add to loadOperations.
    const uint32_t index = uint32_t(w.loadOperations.size());
    const TileDescriptor &d = rdp.tiles[tile];
    const TextureImage &x = rdp.textureImage;
    if (developerMode(state)) {
        if (type == LoadOperation::Tile && x.siz != d.siz) {
            warn(state, index,
                 "Load Operation #%u: RDP::loadTile called with texture image siz %u and tile descriptor #%u with siz "
                 "%u. Pixel size mismatch might not work correctly.",
                 index, unsigned(x.siz), unsigned(tile), unsigned(d.siz));
        } else if (type == LoadOperation::Block && x.siz != d.siz) {
            warn(state, index,
                 "Load Operation #%u: RDP::loadBlock called with texture image siz %u and tile descriptor #%u with "
                 "siz %u. Pixel size mismatch might not work correctly.",
                 index, unsigned(x.siz), unsigned(tile), unsigned(d.siz));
        } else if (type == LoadOperation::TLUT) {
            if (x.siz != 2) {
                warn(state, index,
                     "Load Operation #%u: RDP::loadTLUT called with incorrect texture image siz %u. Loading TLUTs that "
                     "don't use 16-bit formats might not work correctly.",
                     index, unsigned(x.siz));
            }
            if (d.siz != 0) {
                warn(state, index,
                     "Load Operation #%u: RDP::loadTLUT called with incorrect tile descriptor #%u with siz %u. Loading "
                     "TLUTs that don't use 4-bit formats as their tile size might not work correctly.",
                     index, unsigned(tile), unsigned(d.siz));
            }
        }
    }
    LoadGeometry g;
    // The geometry is checked before the flush, so a load that is empty or outside guest memory
    // leaves the current draw call untouched. Developer warnings were already given by then.
    const bool valid = type == LoadOperation::Block ? blockLoad(d, x, g) : rectangleLoad(d, x, type == LoadOperation::TLUT, g);
    if (!valid || guestBytes(state, g.start, g.end) == nullptr) {
        return;
    }
    // The loads belong to the next draw: the call in progress keeps the
    // texture memory it was drawn with.
    state.flush();
    switch (type) {
    case LoadOperation::Tile:
        rdp.loadTileOperation(d, x, true);
        break;
    case LoadOperation::Block:
        rdp.loadBlockOperation(d, x, true);
        break;
    default:
        rdp.loadTLUTOperation(d, x, true);
        break;
    }
    LoadOperation operation;
    operation.type = type;
    operation.tile = d;
    operation.texture = x;
    operation.tileIndex = tile;
    operation.uls = uls;
    operation.ult = ult;
    operation.lrs = lrs;
    operation.lrt = lrt;
    w.loadOperations.push_back(operation);
    DrawCall &call = state.drawCall;
    // The draw call describes its loads as one run of indices. If the first was 5 and this one is
    // 7, loadCount becomes 7 - 5 + 1 = 3.
    if (call.loadCount == 0) {
        call.loadIndex = int32_t(index);
    }
    call.loadCount = int32_t(index) - call.loadIndex + 1;
    state.updateDrawStatusAttribute(DrawAttribute::Texture);
}

namespace {

void storeCoordinates(TileDescriptor &d, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    d.lrt = lrt;
}

}  // namespace

void RDP::loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    tile &= 7;
    // The coordinates go into the tile even when the load is then dropped, since they are part of
    // the tile state that later commands see.
    storeCoordinates(tiles[tile], uls, ult, lrs, lrt);
    if (lrs >= uls) {
        recordLoad(*state, *this, LoadOperation::Tile, tile, uls, ult, lrs, lrt);
    }
}

void RDP::loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt) {
    tile &= 7;
    storeCoordinates(tiles[tile], uls, ult, lrs, dxt);
    // Here the limit of 2048 texels applies to lrs itself, not to the length of the block.
    // Reversed corners are dropped as well.
    if (lrs >= uls && lrs < 2048) {
        recordLoad(*state, *this, LoadOperation::Block, tile, uls, ult, lrs, dxt);
    }
}

void RDP::loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    tile &= 7;
    storeCoordinates(tiles[tile], uls, ult, lrs, lrt);
    // There is no test of the corners here; rectangleLoad rejects reversed ones inside recordLoad.
    recordLoad(*state, *this, LoadOperation::TLUT, tile, uls, ult, lrs, lrt);
}

bool RDP::hashTileLoad(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t format0,
                       uint8_t format1, uint16_t format2, uint16_t format3, uint64_t &hash) {
    if (uls > lrs || lrt < ult) {
        return false;
    }
    const TileDescriptor &d = tiles[tile & 7];
    const uint64_t rowBytes = imageRowBytes(textureImage);
    const uint64_t start = textureImage.address + uint64_t(ult >> 2) * rowBytes +
                           ((uint64_t(uls >> 2) << textureImage.siz) >> 1);
    // Full image rows are counted for all but the last row, then the words of the last row. For 32
    // by 32 texels at siz 2 and an image width of 32 that is 31 * 64 + 8 + 7 * 8 = 2048 bytes. In
    // a wider image the bytes between the rows are hashed too.
    const uint64_t size = uint64_t((lrt >> 2) - (ult >> 2)) * rowBytes + 8 +
                          uint64_t(((lrs >> 2) - (uls >> 2)) >> (4 - d.siz)) * 8;
    if (start + size > zrv::kGuestMemorySize) {
        return false;
    }
    const uint8_t *bytes = state->fromRDRAM(uint32_t(start), uint32_t(size));
    if (bytes == nullptr) {
        return false;
    }
    XXH3_state_t *xxh = XXH3_createState();
    XXH3_64bits_reset(xxh);
    XXH3_64bits_update(xxh, bytes, size_t(size));
    // The four formats follow the texel bytes, so equal bytes read with other formats get another
    // hash. The order and the widths of these updates are part of the key and must stay as they
    // are for stored hashes to match.
    XXH3_64bits_update(xxh, &format0, 1);
    XXH3_64bits_update(xxh, &format1, 1);
    XXH3_64bits_update(xxh, &format2, 2);
    XXH3_64bits_update(xxh, &format3, 2);
    hash = XXH3_64bits_digest(xxh);
    XXH3_freeState(xxh);
    return state->textureLookup().hasReplacement(hash);
}

bool RDP::checkFramebufferTileLoad(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    if (lrs < uls || !emulatorConfig(*state).framebuffer.copyWithGPU) {
        return false;
    }
    // This works on a copy, so unlike loadTile the query leaves the coordinates of the tile as
    // they were.
    TileDescriptor d = tiles[tile & 7];
    storeCoordinates(d, uls, ult, lrs, lrt);
    LoadGeometry g;
    if (!rectangleLoad(d, textureImage, false, g) || guestBytes(*state, g.start, g.end) == nullptr) {
        return false;
    }
    // The query can still have an effect: if the range overlaps what the current pair has drawn,
    // the pair is submitted here.
    checkLoadOverlapsFramebufferPair(uint32_t(g.start), uint32_t(g.end));
    Framebuffer *fb = state->framebufferManager.findMostRecentOverlapping(uint32_t(g.start), uint32_t(g.end));
    if (fb == nullptr) {
        return false;
    }
    FramebufferReadRange readRange;
    return FramebufferManager::readRangeOfFramebuffer(*fb, uint32_t(g.start), uint32_t(g.end),
                                                      uint32_t(d.line) << (4 - d.siz + (g.split ? 1 : 0)), g.rows,
                                                      readRange);
}

}  // namespace DLR
