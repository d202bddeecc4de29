// The 2D sprite microcodes' commands: object render mode, object texture
// loads with their load-skipping status words, and backgrounds drawn as
// bands of texture rectangles (or whole, from one texture, when the image
// is a replaced texture or a tracked framebuffer).
#include <algorithm>
#include <cstring>

#include "commands.h"

#include "dlr/display_lists/rdp.h"
#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/state.h"

namespace DLR::commands {

namespace {

// A console-order field of a record read with readGuest.
uint32_t u16At(const uint8_t *b, uint32_t offset) { return uint32_t(b[offset]) << 8 | b[offset + 1]; }
// The step through uint16_t and int16_t extends the sign: bytes FF FC give -4, which is one pixel
// left of the screen edge in 10.2.
int32_t s16At(const uint8_t *b, uint32_t offset) { return int16_t(uint16_t(u16At(b, offset))); }
// Built from bytes, so the offset needs no alignment and the host's byte order plays no part.
uint32_t u32At(const uint8_t *b, uint32_t offset) { return u16At(b, offset) << 16 | u16At(b, offset + 2); }

// One record serves both background commands. Sizes and frame positions count quarter pixels, so
// 320 pixels are 1280, while the image position counts 1/32 texels. The frame position is signed
// because a frame may begin off screen.
struct Background {
    uint32_t imageX, imageW;  // 10.5, 10.2
    int32_t frameX;
    uint32_t frameW;
    uint32_t imageY, imageH;
    int32_t frameY;
    uint32_t frameH;
    uint32_t address;
    uint8_t fmt, siz, palette;
    bool flip;
    uint32_t scaleW, scaleH;  // 1-cycle: 5.10; copy: lines per load in scaleH
    int32_t imageYOrigin;
};

// The last field starts at byte 32 and takes four bytes.
constexpr uint32_t BackgroundBytes = 36;

// Returns false with bg unfilled when the guest memory can't be read, so callers must test the
// result before using any field.
bool readBackground(const State &state, uint32_t w1, Background &bg) {
    uint8_t b[BackgroundBytes];
    if (!state.rsp->readGuest(state.rsp->fromSegmentedMasked(w1), BackgroundBytes, b)) {
        return false;
    }
    bg.imageX = u16At(b, 0);
    bg.imageW = u16At(b, 2);
    bg.frameX = s16At(b, 4);
    bg.frameW = u16At(b, 6);
    bg.imageY = u16At(b, 8);
    bg.imageH = u16At(b, 10);
    bg.frameY = s16At(b, 12);
    bg.frameH = u16At(b, 14);
    bg.address = u32At(b, 16);
    bg.fmt = b[22];
    // Kept to 0-3 because the callers shift by it, as in 512 >> siz, to get the texels in a word.
    bg.siz = b[23] & 3;
    bg.palette = b[25];
    bg.flip = (b[27] & 1) != 0;
    bg.scaleW = u16At(b, 28);
    bg.scaleH = u16At(b, 30);
    bg.imageYOrigin = int32_t(u32At(b, 32));
    return true;
}

// The background's commands form one call group named by their address,
// and a texture standing for the whole image closes its range at the end.
struct BackgroundScope {
    State &state;
    // The group's name is the command's byte offset in rdram, so the same list position gives the
    // same name on each run. The command pointer must therefore point into rdram.
    BackgroundScope(State &state, const DisplayList *command) : state(state) {
        state.beginCallGroup(uint64_t(reinterpret_cast<const uint8_t *>(command) - state.rdram));
    }
    // As a destructor this runs on each way out of the handler, including early returns. The range
    // lies inside the group, so it is closed first. Some returns come before any range was begun.
    ~BackgroundScope() {
        state.endDrawCallRange();
        state.endCallGroup();
    }
};

// Can the loaded image's region be drawn from one texture: a replacement
// or cached texture (tile 0 then samples it by its hash), or a tracked
// framebuffer (the tile load then reads its copy)?
bool wholeImageTexture(State &state, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    // With no configuration the fast path stays on; only an explicit setting turns it off.
    const EnhancementConfiguration *enhancements = state.context.enhancementConfig;
    if (enhancements != nullptr && !enhancements->s2dex.framebufferFastPath) {
        return false;
    }
    RDP &rdp = *state.rdp;
    const TextureImage &image = rdp.textureImage;
    uint64_t hash = 0;
    // Works on the RDP's current texture image, so the caller must set the image before calling.
    // The hash comes back through the last argument, and 0 counts as having none.
    const bool replaced = rdp.hashTileLoad(7, uls, ult, lrs, lrt, image.fmt, image.siz, image.width, lrt, hash);
    if (replaced || (hash != 0 && state.textureLookup().hasCachedTexture(hash))) {
        // The hash stays on tile 0 after this function returns, so the caller has to clear it once
        // the rectangle is drawn.
        rdp.setTileReplacementHash(0, hash);
        state.beginDrawCallRange(hash);
        return true;
    }
    // The range is begun even if the framebuffer test then fails, in which case the caller's bands
    // are drawn inside it.
    state.beginDrawCallRange(0);
    return rdp.checkFramebufferTileLoad(7, uls, ult, lrs, lrt);
}

}  // namespace

// The mode is only stored here; bg1Cycle reads bit 0x8 of it later to choose bilinear sampling.
void objRenderMode(State *state, DisplayList **dl) {
    state->rsp->setObjRenderMode((*dl)->w1);
}

// Copies the record into the RSP's object area, decodes it from there, and compares a status word
// with the record's flag to see whether the load can be skipped. If not, it loads through tile 7.
void objLoadTexture(State *state, DisplayList **dl) {
    RSP &rsp = *state->rsp;
    // The command holds the length less one: 0x17 gives 24 bytes, just what the fields decoded
    // below take up. 0xFF wraps to 0 and copies nothing.
    const uint32_t length = (bits((*dl)->w0, 0, 8) + 1) & 0xFF;
    const uint32_t source = rsp.fromSegmentedMasked((*dl)->w1) & 0xFFFFF8;
    // When there are no bytes to copy, the area keeps what it held and the decoding below reads
    // that.
    if (const uint8_t *bytes = state->fromRDRAM(source, length)) {
        std::memcpy(rsp.objArea, bytes, length);
    }
    // The texture record at the start of the area, in guest memory's word order.
    auto u16 = [&](uint32_t offset) { uint16_t v; std::memcpy(&v, rsp.objArea + (offset ^ 2), 2); return uint32_t(v); };
    // Whole words are already in host order and need no swap. The halves of a word are exchanged,
    // which is why u16 flips bit 1 of the offset: the field at 8 is read from byte 10.
    auto u32 = [&](uint32_t offset) { uint32_t v; std::memcpy(&v, rsp.objArea + offset, 4); return v; };
    const uint32_t type = u32(0);
    const uint32_t image = u32(4);
    const uint32_t tmem = u16(8);
    const uint32_t size = u16(10);
    const uint32_t line = u16(12);
    // The record gives a byte offset, so 12 means word 3.
    const uint32_t statusIndex = u16(14) / 4;
    const uint32_t flag = u32(16);
    const uint32_t mask = u32(20);
    // A status id past the four words has no word to skip the load by.
    if (statusIndex < 4) {
        uint32_t &status = rsp.objStatus[statusIndex];
        // With mask 0xFF and flag 0x05, a status of 0x1205 skips the load, while 0x1203 lets it
        // run and becomes 0x1205. A flag with bits outside the mask can't match, so such a texture
        // is loaded each time.
        if ((status & mask) == flag) {
            return;
        }
        status = (status & ~mask) | (flag & mask);
    }
    // Reached only when the load goes ahead; a skipped load leaves the earlier value.
    rsp.objLoadState = 0x81;

    RDP &rdp = *state->rdp;
    rdp.setTextureImage(0, 2, uint16_t(size + 1), rsp.fromSegmented(image));
    // The byte is sign-extended to act as a mask on the line length. With 0xFC and size 15, -4 <<
    // 7 leaves 16 << 7 = 0x800 whole, and bits 9-17 then give 4, the 64-bit words in a row of 16
    // texels of 16 bits.
    const int32_t signedHigh = int8_t(uint8_t(type >> 16));
    const uint32_t word = ((type >> 8) & 0xFF) << 16 | ((uint32_t(signedHigh) << 7) & ((size + 1) << 7)) | tmem;
    rdp.setTile(7, uint8_t(bits(word, 21, 3)), uint8_t(bits(word, 19, 2)), uint16_t(bits(word, 9, 9)),
                uint16_t(bits(word, 0, 9)), 0, 0, 0, 0, 0, 0, 0);
    // Shifting size by 14 puts it two bits up in the upper 12-bit field, which makes it a 10.2
    // coordinate: size 31 gives high = 124. The lower field is the record's line value.
    const uint32_t v = ((size << 14) | line) & 0xFFFFFF;
    const uint16_t high = uint16_t(bits(v, 12, 12)), low = uint16_t(bits(v, 0, 12));
    switch (type & 0x3F) {
    case 0x33:
        rdp.loadBlock(7, 0, 0, high, low);
        break;
    case 0x34:
        rdp.loadTile(7, 0, 0, high, low);
        break;
    case 0x30:
        rdp.loadTLUT(7, 0, 0, high, 0);
        break;
    // Any other type loads nothing, though the status word, the texture image and tile 7 have
    // already been changed.
    default:
        break;
    }
}

void bgRectCopy(State *state, DisplayList **dl) {
    Background bg;
    if (!readBackground(*state, (*dl)->w1, bg)) {
        return;
    }
    // Opened only after the record was read, so a failed read leaves no empty call group.
    BackgroundScope scope(*state, *dl);
    RDP &rdp = *state->rdp;
    const uint32_t line = bg.imageW >> (bg.siz + 2 - (bg.siz == 3 ? 1 : 0));
    // Must come before wholeImageTexture, which hashes the current texture image.
    state->rsp->setTextureImage(bg.fmt, bg.siz, uint16_t(bg.imageW / 4), bg.address);
    // Tile 7 does the loading and tile 0 the drawing, both over texture memory from address 0.
    for (uint8_t tile : {uint8_t(7), uint8_t(0)}) {
        rdp.setTile(tile, bg.fmt, bg.siz, uint16_t(line), 0, bg.palette, 0, 0, 0, 0, 0, 0);
    }
    // The right edge is inclusive, hence the 4 taken off: a frame at 0 that is 1280 wide ends at
    // 1276, pixel 319.
    const int32_t right = bg.frameX + int32_t(bg.frameW) - 4;
    const uint16_t lrs = uint16_t(bg.imageW - 4);
    if (wholeImageTexture(*state, 0, 0, lrs, uint16_t(bg.imageH - 4))) {
        rdp.setTileSize(0, 0, 0, lrs, uint16_t(bg.imageH - 4));
        rdp.loadTile(7, 0, 0, lrs, uint16_t(bg.imageH - 4));
        // Copy mode handles four pixels per cycle, so the step in s is 0x1000, 4.0 in 5.10, while
        // t steps by 0x400, or 1.0.
        rdp.texRect(bg.frameX, bg.frameY, right, bg.frameY + int32_t(bg.frameH) - 4, 0, 0, 0, 0x1000, 0x400, false);
        // Left in place, the hash would make later draws with tile 0 sample this image.
        rdp.clearTileReplacementHash(0);
        return;
    }
    // Bands of lines per load (10.2), halved for colour-indexed images; no
    // lines, no bands.
    const uint32_t lines = bg.fmt == 2 ? bg.scaleH >> 1 : bg.scaleH;
    if (lines == 0) {
        return;
    }
    // Both are in 10.2: 240 image lines are 960, six lines per load are 24, and 40 bands come out.
    const uint32_t bands = bg.imageH / lines;
    // Set once for all bands, since each load overwrites the same texture memory and each
    // rectangle samples from t = 0.
    rdp.setTileSize(0, 0, 0, lrs, uint16_t(lines - 4));
    for (uint32_t i = 0; i < bands; i++) {
        // Serves as both the image row and the offset on screen, as nothing is scaled.
        const uint16_t t = uint16_t(i * lines);
        rdp.loadTile(7, 0, t, lrs, uint16_t(t + lines - 4));
        rdp.texRect(bg.frameX, bg.frameY + t, right, bg.frameY + t + int32_t(lines) - 4, 0, 0, 0, 0x1000, 0x400,
                    false);
    }
}

void bg1Cycle(State *state, DisplayList **dl) {
    Background bg;
    // Empty images are turned away because the sizes are divisors when the position is wrapped.
    if (!readBackground(*state, (*dl)->w1, bg) || bg.imageW == 0 || bg.imageH == 0) {
        return;
    }
    BackgroundScope scope(*state, *dl);
    RDP &rdp = *state->rdp;
    // A scale of 0 becomes 1 so that the divisions below are defined; 64 bits keep the products
    // from overflowing.
    const int64_t scaleW = bg.scaleW != 0 ? bg.scaleW : 1;
    const int64_t scaleH = bg.scaleH != 0 ? bg.scaleH : 1;
    const FixedRect &scissor = rdp.scissorRect();

    // What the frame shows of the image, clipped by the scissor (10.2).
    int64_t frameX = bg.frameX;
    // The part of the frame that the scaled image can't fill. An image 1280 wide at scale 1024
    // gives 1279, cut to the whole pixel 1276, so a frame of 1280 has an excess of 4.
    const int64_t excess =
        std::max<int64_t>(0, int64_t(bg.frameW) - ((int64_t(bg.imageW) * 1024 / scaleW - 1) & ~int64_t(3)));
    // A flipped frame loses the excess on its left, so its right edge stays where it was.
    if (bg.flip) {
        frameX += excess;
    }
    const int64_t clipRight = std::max<int64_t>(0, frameX + bg.frameW - excess - scissor.lrx);
    const int64_t clipLeft = std::max<int64_t>(0, scissor.ulx - frameX);
    const int64_t visibleW = int64_t(bg.frameW) - excess - clipLeft - clipRight;
    if (visibleW <= 0) {
        return;
    }
    int64_t frameH = bg.frameH;
    frameH -= std::max<int64_t>(0, frameH - ((int64_t(bg.imageH) * 1024 / scaleH - 1) & ~int64_t(3)));
    const int64_t clipTop = std::max<int64_t>(0, scissor.uly - bg.frameY);
    const int64_t visibleH = frameH - std::max<int64_t>(0, frameH + bg.frameY - scissor.lry) - clipTop;
    if (visibleH <= 0) {
        return;
    }

    bool bilinear = (state->rsp->objRenderMode & 0x8) != 0;
    const EnhancementConfiguration *enhancements = state->context.enhancementConfig;
    // Bilinear handling survives only if the other mode's filter bits also ask for it; otherwise
    // no extra texel or line is reserved. A missing configuration counts as having this check on.
    if ((enhancements == nullptr || enhancements->s2dex.fixBilerpMismatch) && (rdp.otherMode.H & 0x3000) != 0x2000) {
        bilinear = false;
    }

    // The image position of the first visible texel (10.5), wrapped into the image.
    const int64_t imageW8 = int64_t(bg.imageW) * 8, imageH8 = int64_t(bg.imageH) * 8;
    // A 5.10 scale times a 10.2 distance has 12 fraction bits, and dropping 7 leaves 10.5. Ten
    // clipped pixels (40) at scale 2048 give 640, or 20 texels.
    int64_t s = ((scaleW * (bg.flip ? clipRight : clipLeft)) >> 7) + bg.imageX;
    int64_t t = ((clipTop * scaleH) >> 7) + bg.imageY;
    // Each full image width passed in s moves down one line, 32 in 10.5. This must happen before s
    // is reduced, and t is wrapped afterwards because the added lines may pass the bottom.
    t += 32 * (s / imageW8);
    s %= imageW8;
    t %= imageH8;

    // Lines of the load width that texture memory holds at once.
    int64_t loadWidth = 10240, memory = 480;
    if (bg.siz != 3) {
        loadWidth = std::min<int64_t>(imageW8, (bilinear ? 32 : 0) + ((scaleW * bg.frameW) >> 7));
        // Colour-indexed images get half of the 512 words, as palettes live in the upper half of
        // texture memory.
        memory = bg.fmt == 2 ? 256 : 512;
    }
    const int64_t texelsPerWord = 512 >> bg.siz;
    const int64_t lineWords = (loadWidth + texelsPerWord - 1) / texelsPerWord;
    // Each line has one spare word, and bilinear sampling gives up one line as the neighbour below
    // the last. For 320 texels of 16 bits, lineWords is 10240 / 128 = 80, and 512 / 81 leaves 6
    // lines, or 5 with bilinear.
    const int64_t linesPerLoad = memory / (lineWords + 1) - (bilinear ? 1 : 0);
    if (linesPerLoad <= 0) {
        return;
    }
    rdp.setTile(7, 0, bg.siz == 3 ? 3 : 2, uint16_t(lineWords + 1), 0, 0, 0, 0, 0, 0, 0, 0);
    rdp.setTile(0, bg.fmt, bg.siz, uint16_t(lineWords + 1), 0, bg.palette, 1, 1, 15, 15, 0, 0);

    const int32_t left = int32_t(frameX + clipLeft);
    const int32_t right = int32_t(frameX + bg.frameW - excess - clipRight);
    const int64_t top = bg.frameY + clipTop;
    const int64_t bottom = top + visibleH;
    const uint32_t imageTexels = bg.imageW >> 2, imageLines = bg.imageH >> 2;
    const uint32_t rowTexels = std::max<uint32_t>(1, uint32_t(lineWords * (16 >> bg.siz)));

    // Whole image from one texture.
    const uint32_t imageRowBytes = (imageTexels << bg.siz) >> 1;
    state->rsp->setTextureImage(0, bg.siz == 3 ? 3 : 2, uint16_t(imageRowBytes / 2), bg.address);
    const uint16_t sTexel = uint16_t(s >> 5), tTexel = uint16_t(t >> 5);
    if (wholeImageTexture(*state, uint16_t(sTexel << 2), uint16_t(tTexel << 2), uint16_t((sTexel + imageTexels - 1) << 2),
                          uint16_t((tTexel + imageLines - 1) << 2))) {
        rdp.setTileSize(0, uint16_t(sTexel << 2), uint16_t(tTexel << 2), uint16_t((sTexel + imageTexels - 1) << 2),
                        uint16_t((tTexel + imageLines - 1) << 2));
        rdp.texRect(left, int32_t(top & ~int64_t(3)), right, int32_t((top & ~int64_t(3)) + visibleH), 0, int16_t(s),
                    int16_t(t), int16_t(scaleW), int16_t(scaleH), false);
        rdp.clearTileReplacementHash(0);
        return;
    }
    // The bands load with the image's own format, so this replaces the setting made for the
    // whole-image test.
    state->rsp->setTextureImage(bg.fmt, bg.siz, uint16_t(imageTexels), bg.address);

    // Bands: each loads up to linesPerLoad image lines through tile 7 (in
    // two loads where the image wraps at its bottom) and draws the screen
    // lines they cover. The screen position runs in 1/1024 of 10.2 units.
    const uint32_t first = uint32_t(std::min<int64_t>(s >> 5, imageTexels - 1));
    // Limited by both the image's right edge and the loaded row; first is below imageTexels, so at
    // least one column remains.
    const uint32_t columns = std::min<uint32_t>(imageTexels - first, rowTexels);
    const uint16_t uls = uint16_t(first << 2), lrs = uint16_t((first + columns - 1) << 2);
    // The shift by 22 is 2 bits for 10.2, 10 for the finer screen position and 10 for the scale.
    // Five lines at scale 1024 give 20480, which is 20 in 10.2, or five pixels. The minimum of 1
    // makes the loop end at any scale.
    const int64_t bandStep = std::max<int64_t>(1, (linesPerLoad << 22) / scaleH);
    int64_t y = top << 10;
    int64_t line = t >> 5;
    const int16_t tFraction = int16_t(t & 31);
    while ((y >> 10) < bottom) {
        const uint32_t bandLines = uint32_t(linesPerLoad);
        const uint32_t untilBottom = uint32_t(imageLines - line);
        const uint32_t firstPart = std::min(bandLines, untilBottom);
        rdp.loadTile(7, uls, uint16_t(line << 2), lrs, uint16_t((line + firstPart - 1) << 2));
        if (firstPart < bandLines) {
            rdp.setTile(7, 0, bg.siz == 3 ? 3 : 2, uint16_t(lineWords + 1), uint16_t((lineWords + 1) * firstPart), 0,
                        0, 0, 0, 0, 0, 0);
            rdp.loadTile(7, uls, 0, lrs, uint16_t((bandLines - firstPart - 1) << 2));
            // Back to address 0 for the next band's first load.
            rdp.setTile(7, 0, bg.siz == 3 ? 3 : 2, uint16_t(lineWords + 1), 0, 0, 0, 0, 0, 0, 0, 0);
        }
        // The range may run past the image's bottom: the wrapped lines lie directly behind, so
        // tile 0 sees one unbroken block.
        rdp.setTileSize(0, uls, uint16_t(line << 2), lrs, uint16_t((line + bandLines - 1) << 2));
        const int64_t next = y + bandStep;
        const int32_t bandTop = int32_t(y >> 10);
        const int32_t bandBottom = int32_t(std::min<int64_t>(next >> 10, bottom));
        // A strongly shrunk image can have bands that cover no screen line; these draw nothing but
        // still advance the image line.
        if (bandBottom > bandTop) {
            rdp.texRect(left, bandTop, right, bandBottom, 0, int16_t(s),
                        int16_t((line << 5) + tFraction), int16_t(scaleW), int16_t(scaleH), false);
        }
        y = next;
        line = (line + bandLines) % imageLines;
    }
}

}  // namespace DLR::commands
