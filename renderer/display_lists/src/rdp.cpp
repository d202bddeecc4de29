/*
 * Holds the RDP's register state as display list commands set it. Setters convert raw command
 * fields, store them and in most cases tell State which draw attribute changed; the color and
 * depth images raise their own change flags instead. Combine, colors, primitive depth and scissor
 * live in small stacks whose top is the current value, so a setter writes at depth minus one and
 * the depth must never fall below one. Pushing duplicates the top, and popping uncovers the
 * earlier value. Scissor edges are resolved against the color image's width when they are set, so
 * the color image has to be set first.
 */
#include "dlr/display_lists/rdp.h"

#include "dlr/display_lists/state.h"

namespace DLR {

RDP::RDP(State *state) : state(state) {
    // Texture rectangles take two words; triangles four, and eight more with
    // shade, eight with texture, two with depth; everything else one.
    for (uint32_t opcode = 0; opcode < 256; opcode++) {
        uint32_t words = 1;
        if (opcode == 0x24 || opcode == 0x25) {
            words = 2;
        } else if (opcode >= 0x08 && opcode <= 0x0F) {
            // The low three opcode bits choose the extra data: 0x08 is 4 words, 0x0A with texture
            // is 12, and 0x0F with everything is 4 + 8 + 8 + 2 = 22.
            words = 4 + ((opcode & 4) ? 8 : 0) + ((opcode & 2) ? 8 : 0) + ((opcode & 1) ? 2 : 0);
        }
        commandWordCounts[opcode] = uint8_t(words);
    }
}

// Drops pushed entries by setting the depths back to one, then clears the single entry left in
// each stack.
void RDP::reset() {
    combineStackSize = envColorStackSize = primColorStackSize = primDepthStackSize = 1;
    blendColorStackSize = fogColorStackSize = fillColorStackSize = scissorStackSize = 1;
    otherMode = {};
    combineStack[0] = 0;
    envColorStack[0] = primColorStack[0] = primLODStack[0] = primDepthStack[0] = float4();
    blendColorStack[0] = fogColorStack[0] = float4();
    fillColorStack[0] = 0;
    keyCenter = keyScale = float4();
    for (int32_t &k : convertK) {
        k = 0;
    }
    // Coordinates have four units to the pixel, so this spans 2048 pixels each way.
    scissorRectStack[0] = FixedRect(0, 0, 8192, 8192);
    scissorModeStack[0] = 0;
    resetExtensions();
}

// When reset calls this the scissor depth is already one, so entry 0 is the current scissor.
void RDP::resetExtensions() {
    rectAlign = ExtendedAlignment();
    scissorAlign = ExtendedAlignment();
    scissorLeftOrigins[0] = DrawCall::NoOrigin;
    scissorRightOrigins[0] = DrawCall::NoOrigin;
    extendedFlags = 0;
    rectExtensionMode = 0;
    scissorExtensionMode = 0;
}

// With extended memory on, an address with its top bit set loses just that bit; otherwise the low
// 24 bits are kept. 0x81000000 becomes 0x01000000 in the first case and 0 in the second.
uint32_t RDP::maskAddress(uint32_t address) const {
    if (state->extended.rdramExtended && (address & 0x80000000u) != 0) {
        return address - 0x80000000u;
    }
    return address & 0xFFFFFFu;
}

}  // namespace DLR

namespace DLR {

namespace {

// Red is in the highest byte and alpha in the lowest: 0xFF8000FF gives 1, about 0.502, 0 and 1.
float4 colorFromRGBA8(uint32_t c) {
    return {float(c >> 24) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
            float(c & 0xFF) / 255.0f};
}

// Pushes copy the top into the next entry; a full stack ignores them.
template <typename... Stacks>
void push(int32_t &depth, Stacks *...stacks) {
    // One depth can govern several parallel arrays. They are copied together, which keeps entries
    // such as a color and its LOD values paired.
    if (depth >= RDP::StackSize) {
        return;
    }
    ((stacks[depth] = stacks[depth - 1]), ...);
    // Raised after the copies, which use the old depth as the index of the new entry.
    depth++;
}

// Refuses to remove the last entry, so setters always have a top to write. The result tells the
// caller whether the top changed.
bool pop(int32_t &depth) {
    if (depth < 2) {
        return false;
    }
    depth--;
    return true;
}

int32_t bounded(int32_t v, int32_t low, int32_t high) {
    return v > high ? high : v < low ? low : v;
}

}  // namespace

void RDP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    const TextureImage image{maskAddress(address), fmt, siz, width};
    // Compared after masking, so two addresses that mask to the same place count as the same image
    // and raise no change.
    if (!(image == colorImage)) {
        colorImage = image;
        colorImageChanged = true;
    }
}

void RDP::setDepthImage(uint32_t address) {
    const uint32_t masked = maskAddress(address);
    if (masked != depthImageAddress) {
        depthImageAddress = masked;
        depthImageChanged = true;
    }
}

// Flags the texture state even if the same image is set again, unlike the color and depth images.
void RDP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    textureImage = {maskAddress(address), fmt, siz, width};
    state->updateDrawStatusAttribute(DrawAttribute::Texture);
}

void RDP::setOtherMode(uint32_t high, uint32_t low) {
    if (otherMode.H != high || otherMode.L != low) {
        // The low word comes first here, the reverse of the parameter order.
        otherMode = {low, high};
        state->updateDrawStatusAttribute(DrawAttribute::OtherMode);
    }
}

// Compares with the top entry alone; setting the current value again does not flag a change.
void RDP::setCombine(uint64_t combine) {
    if (combineStack[combineStackSize - 1] != combine) {
        combineStack[combineStackSize - 1] = combine;
        state->updateDrawStatusAttribute(DrawAttribute::Combine);
    }
}

void RDP::setEnvColor(uint32_t rgba) {
    envColorStack[envColorStackSize - 1] = colorFromRGBA8(rgba);
    state->updateDrawStatusAttribute(DrawAttribute::EnvColor);
}

void RDP::setFogColor(uint32_t rgba) {
    fogColorStack[fogColorStackSize - 1] = colorFromRGBA8(rgba);
    state->updateDrawStatusAttribute(DrawAttribute::FogColor);
}

void RDP::setBlendColor(uint32_t rgba) {
    blendColorStack[blendColorStackSize - 1] = colorFromRGBA8(rgba);
    state->updateDrawStatusAttribute(DrawAttribute::BlendColor);
}

void RDP::setPrimColor(uint8_t lodFrac, uint8_t minLevel, uint32_t rgba) {
    // The LOD values have no depth of their own and follow the primitive color's.
    float4 &lod = primLODStack[primColorStackSize - 1];
    // Divided by 256, not 255, so 128 is exactly 0.5 and the largest value, 255, stays just below
    // 1.
    lod.x = float(lodFrac & 0xFF) / 256.0f;
    lod.y = float(minLevel & 0xFF) / 32.0f;
    primColorStack[primColorStackSize - 1] = colorFromRGBA8(rgba);
    state->updateDrawStatusAttribute(DrawAttribute::PrimColor);
}

void RDP::setFillColor(uint32_t color) {
    fillColorStack[fillColorStackSize - 1] = color;
    state->updateDrawStatusAttribute(DrawAttribute::FillColor);
}

void RDP::setPrimDepth(uint16_t z, uint16_t dz) {
    float4 &depth = primDepthStack[primDepthStackSize - 1];
    // The top bit of z is dropped, so 0x7FFF gives 1.0; dz uses its full 16 bits.
    depth.x = float(z & 0x7FFF) / 32767.0f;
    depth.y = float(dz) / 65535.0f;
    state->updateDrawStatusAttribute(DrawAttribute::PrimDepth);
}

void RDP::setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5) {
    const int32_t values[6] = {k0, k1, k2, k3, k4, k5};
    for (int i = 0; i < 6; i++) {
        // Keeps the low nine bits without extending the sign, so -1 is stored as 511.
        convertK[i] = values[i] & 0x1FF;
    }
    state->updateDrawStatusAttribute(DrawAttribute::Convert);
}

// Red arrives separately from green and blue, so this leaves the y and z parts of the key as they
// were.
void RDP::setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t) {
    keyCenter.x = float(centerR & 0xFF) / 255.0f;
    keyScale.x = float(scaleR & 0xFF) / 255.0f;
    state->updateDrawStatusAttribute(DrawAttribute::Key);
}

void RDP::setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t, uint32_t centerB, uint32_t scaleB, uint32_t) {
    keyCenter.y = float(centerG & 0xFF) / 255.0f;
    keyScale.y = float(scaleG & 0xFF) / 255.0f;
    keyCenter.z = float(centerB & 0xFF) / 255.0f;
    keyScale.z = float(scaleB & 0xFF) / 255.0f;
    state->updateDrawStatusAttribute(DrawAttribute::Key);
}

// Uses the alignment currently in force; setScissorAligned lets a caller pass another without
// changing it.
void RDP::setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    setScissorAligned(mode, ulx, uly, lrx, lry, scissorAlign);
}

void RDP::setScissorAligned(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &a) {
    FixedRect &top = scissorRectStack[scissorStackSize - 1];
    // The order matters: offset first, then the shift to the origin, then the limits, which so
    // apply to the final position. The vertical edges have no origin.
    top.ulx = bounded(applyOrigin(ulx + a.ulxOffset, a.leftOrigin), a.minX, a.maxX);
    top.uly = bounded(uly + a.ulyOffset, a.minY, a.maxY);
    top.lrx = bounded(applyOrigin(lrx + a.lrxOffset, a.rightOrigin), a.minX, a.maxX);
    top.lry = bounded(lry + a.lryOffset, a.minY, a.maxY);
    scissorModeStack[scissorStackSize - 1] = mode;
    // Origins are kept beside the rectangle and are pushed and popped with it, so a restored
    // scissor regains its own.
    scissorLeftOrigins[scissorStackSize - 1] = a.leftOrigin;
    scissorRightOrigins[scissorStackSize - 1] = a.rightOrigin;
    state->updateDrawStatusAttribute(DrawAttribute::Scissor);
}

void RDP::setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                  uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts) {
    // Masking keeps the index within 0 to 7. The size coordinates are left alone, as setTileSize
    // sets them.
    TileDescriptor &d = tiles[tile & 7];
    d.fmt = fmt;
    d.siz = siz;
    d.line = line;
    d.tmem = tmem;
    d.palette = palette;
    d.cmt = cmt;
    d.cms = cms;
    d.maskt = maskt;
    d.masks = masks;
    d.shiftt = shiftt;
    d.shifts = shifts;
    state->updateDrawStatusAttribute(DrawAttribute::Texture);
}

void RDP::setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    TileDescriptor &d = tiles[tile & 7];
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    d.lrt = lrt;
    state->updateDrawStatusAttribute(DrawAttribute::Texture);
}

void RDP::setTileReplacementHash(uint8_t tile, uint64_t hash) {
    tileReplacementHashes[tile & 7] = hash;
    state->updateDrawStatusAttribute(DrawAttribute::Texture);
}

// A hash of zero is the cleared state.
void RDP::clearTileReplacementHash(uint8_t tile) {
    setTileReplacementHash(tile, 0);
}

void RDP::setExtendedFlagBit0(uint32_t value) {
    extendedFlags = (extendedFlags & ~1u) | (value & 1);
    state->updateDrawStatusAttribute(DrawAttribute::ExtendedRDPFlags);
}

void RDP::setExtendedFlagBits1To2(uint32_t value) {
    // Replaces bits 1 and 2 and keeps the others: a value of 2 sets bit 2 and clears bit 1.
    extendedFlags = (extendedFlags & ~6u) | ((value & 3) << 1);
    state->updateDrawStatusAttribute(DrawAttribute::ExtendedRDPFlags);
}

void RDP::setExtendedFlagBit3(uint32_t value) {
    extendedFlags = (extendedFlags & ~8u) | ((value & 1) << 3);
    state->updateDrawStatusAttribute(DrawAttribute::ExtendedRDPFlags);
}

// Pushes raise no draw attribute, because the new top equals the old one.
void RDP::pushCombine() { push(combineStackSize, combineStack); }
void RDP::pushEnvColor() { push(envColorStackSize, envColorStack); }
void RDP::pushPrimColor() { push(primColorStackSize, primColorStack, primLODStack); }
void RDP::pushBlendColor() { push(blendColorStackSize, blendColorStack); }
void RDP::pushFogColor() { push(fogColorStackSize, fogColorStack); }
void RDP::pushFillColor() { push(fillColorStackSize, fillColorStack); }
// All four scissor arrays move under one depth; leaving one out would pair a rectangle with
// another entry's mode or origins.
void RDP::pushScissor() { push(scissorStackSize, scissorRectStack, scissorModeStack, scissorLeftOrigins, scissorRightOrigins); }

// The pops flag their attribute just when an entry was removed; popping at depth one changes
// nothing.
void RDP::popCombine() {
    if (pop(combineStackSize)) state->updateDrawStatusAttribute(DrawAttribute::Combine);
}
void RDP::popEnvColor() {
    if (pop(envColorStackSize)) state->updateDrawStatusAttribute(DrawAttribute::EnvColor);
}
void RDP::popPrimColor() {
    if (pop(primColorStackSize)) state->updateDrawStatusAttribute(DrawAttribute::PrimColor);
}
void RDP::popBlendColor() {
    if (pop(blendColorStackSize)) state->updateDrawStatusAttribute(DrawAttribute::BlendColor);
}
void RDP::popFogColor() {
    if (pop(fogColorStackSize)) state->updateDrawStatusAttribute(DrawAttribute::FogColor);
}
void RDP::popFillColor() {
    if (pop(fillColorStackSize)) state->updateDrawStatusAttribute(DrawAttribute::FillColor);
}
void RDP::popScissor() {
    if (pop(scissorStackSize)) state->updateDrawStatusAttribute(DrawAttribute::Scissor);
}

// The origin is in 1024ths of the color image's width, and the factor 4 turns pixels into quarter
// pixels. With width 320 and origin 512, x moves by 320 * 512 * 4 / 1024 = 640, or 160 pixels.
// Origins of 2048 and up leave x as it is.
int32_t RDP::applyOrigin(int32_t x, uint16_t origin) const {
    if (origin >= 2048) {
        return x;
    }
    return x + int32_t((int64_t(colorImage.width) * origin * 4) / 1024);
}

}  // namespace DLR
