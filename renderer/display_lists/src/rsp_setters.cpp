// The geometry processor's address resolution and per-command setters.
#include <algorithm>
#include <cmath>

#include "dlr/display_lists/gbi.h"
#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/state.h"
#include "guestmem/byteswap.h"

namespace DLR {

// Resolves guest addresses, reads guest bytes in guest order and stores what single commands set.
// Stacked state is changed in its top entry, so stack sizes have to stay at least 1. A change
// reaches later drawing through updateDrawStatusAttribute, through a call to the RDP, or through a
// flag such as lightsChanged, which processVertices looks at on a later vertex load. A command
// whose guest data cannot be read leaves the state as it was.
uint32_t RSP::fromSegmented(uint32_t address) const {
    // In extended mode the top bit marks an address that needs no segment. The bit stays on so
    // that maskAddress can recognize it and take it off.
    if (state->extended.rdramExtended && (address & 0x80000000u) != 0) {
        return address;
    }
    // With segments[6] at 0x00200000, 0x06001234 becomes 0x00201234. The top four bits are
    // ignored, and the sum is not masked here.
    return (address & 0xFFFFFFu) + segments[(address >> 24) & 0xF];
}

// Reduces a resolved address to an 8-byte aligned offset within 16 MB: 0x8020123D becomes
// 0x00201238. Extended addresses lose just the top bit, which keeps their full range and their low
// bits.
uint32_t RSP::maskAddress(uint32_t address) const {
    if (state->extended.rdramExtended && (address & 0x80000000u) != 0) {
        return address - 0x80000000u;
    }
    return address & 0xFFFFF8u;
}

// As maskAddress, but aligned to 4 bytes, since packed 12-byte records can start halfway through
// an 8-byte unit.
uint32_t RSP::maskAddress4(uint32_t address) const {
    if (state->extended.rdramExtended && (address & 0x80000000u) != 0) {
        return address - 0x80000000u;
    }
    return address & 0xFFFFFCu;
}

// Returns false with the output untouched if the range leaves RDRAM, so callers can drop the
// command before changing any state.
bool RSP::readGuest(uint32_t address, uint32_t length, uint8_t *bytes) const {
    // Bytes are swizzled within their word: check whole words.
    const uint32_t first = address & ~3u;
    // The 64-bit sum cannot wrap near the top of the address space. Address 0x1002 with length 3
    // checks 0x1000 up to 0x1008.
    const uint64_t last = (uint64_t(address) + length + 3) & ~uint64_t(3);
    if (last > 0xFFFFFFFFull || state->fromRDRAM(first, uint32_t(last - first)) == nullptr) {
        return false;
    }
    if (((address | length) & 3) == 0) {
        zrv::detail::reverse_words(bytes, state->rdram + address, length);
        return true;
    }
    for (uint32_t i = 0; i < length; i++) {
        // RDRAM words are held byte-reversed, so guest byte 0x1001 lies at index 0x1002.
        bytes[i] = state->rdram[(address + i) ^ 3];
    }
    return true;
}

// An id missing from the table reads as 0. Id 10 has to be present, because a zero cullBothMask
// makes the cull test in drawIndexedTri true for every triangle.
void RSP::setGBIConstants(const std::unordered_map<uint32_t, uint32_t> &constants, bool noNearClipping, bool pointLights) {
    auto constant = [&](uint32_t id) {
        const auto it = constants.find(id);
        return it != constants.end() ? it->second : 0u;
    };
    cullBothMask = constant(10);
    cullFrontMask = constant(8);
    matrixProjectionFlag = constant(1);
    matrixLoadFlag = constant(3);
    matrixPushFlag = constant(5);
    shadingSmoothMask = constant(7);
    noN = noNearClipping;
    pointLighting = pointLights;
}

void RSP::setGBI(const GBI &gbi) {
    setGBIConstants(gbi.constants, gbi.noN != 0, gbi.pointLighting != 0);
}

void RSP::setSegment(uint32_t index, uint32_t address) {
    segments[index & 0xF] = address;
}

void RSP::setGeometryMode(uint32_t mask) {
    geometryModeStack[geometryModeStackSize - 1] |= mask;
    state->updateDrawStatusAttribute(DrawAttribute::GeometryMode);
}

void RSP::clearGeometryMode(uint32_t mask) {
    geometryModeStack[geometryModeStackSize - 1] &= ~mask;
    state->updateDrawStatusAttribute(DrawAttribute::GeometryMode);
}

// clearMask holds the bits to keep, not those to clear: 0xFF with clearMask 0x0F and setMask 0x30
// gives 0x3F.
void RSP::modifyGeometryMode(uint32_t clearMask, uint32_t setMask) {
    uint32_t &top = geometryModeStack[geometryModeStackSize - 1];
    top = (top & clearMask) | setMask;
    state->updateDrawStatusAttribute(DrawAttribute::GeometryMode);
}

// The new top equals the old one, so no draw status changes. A push on a full stack is ignored.
void RSP::pushGeometryMode() {
    if (geometryModeStackSize < StackSize) {
        geometryModeStack[geometryModeStackSize] = geometryModeStack[geometryModeStackSize - 1];
        geometryModeStackSize++;
    }
}

void RSP::popGeometryMode() {
    // The last entry stays, because the setters index with size - 1.
    if (geometryModeStackSize > 1) {
        geometryModeStackSize--;
        state->updateDrawStatusAttribute(DrawAttribute::GeometryMode);
    }
}

void RSP::setOtherMode(uint32_t high, uint32_t low) {
    otherModeStack[otherModeStackSize - 1] = {low, high};
    state->rdp->setOtherMode(high, low);
}

namespace {

// data must already be shifted into place and is not masked: word 0xFFFF, length 2, shift 4 and
// data 0x10 give 0xFFDF.
uint32_t replaceBits(uint32_t word, uint32_t length, uint32_t shift, uint32_t data) {
    // The clamps and 64-bit arithmetic keep oversized command fields from causing undefined
    // shifts. Length 32 covers the whole word, and shift 32 moves the mask out of it.
    const uint64_t mask = ((uint64_t(1) << std::min(length, 32u)) - 1) << std::min(shift, 32u);
    return (word & ~uint32_t(mask)) | data;
}

}  // namespace

void RSP::setOtherModeH(uint32_t length, uint32_t shift, uint32_t data) {
    OtherMode &top = otherModeStack[otherModeStackSize - 1];
    top.H = replaceBits(top.H, length, shift, data);
    state->rdp->setOtherMode(top.H, top.L);
}

void RSP::setOtherModeL(uint32_t length, uint32_t shift, uint32_t data) {
    OtherMode &top = otherModeStack[otherModeStackSize - 1];
    top.L = replaceBits(top.L, length, shift, data);
    state->rdp->setOtherMode(top.H, top.L);
}

void RSP::pushOtherMode() {
    if (otherModeStackSize < StackSize) {
        otherModeStack[otherModeStackSize] = otherModeStack[otherModeStackSize - 1];
        otherModeStackSize++;
    }
}

void RSP::popOtherMode() {
    if (otherModeStackSize > 1) {
        otherModeStackSize--;
        const OtherMode &top = otherModeStack[otherModeStackSize - 1];
        // The RDP was last given the popped mode, so the uncovered one has to be sent again.
        state->rdp->setOtherMode(top.H, top.L);
    }
}

namespace {

int16_t halfword(const uint8_t *bytes, uint32_t offset) {
    return int16_t(uint16_t(bytes[offset] << 8 | bytes[offset + 1]));
}

}  // namespace

// Reads scale from halfwords 0 to 2 and translation from halfwords 4 to 6. X and y are in quarter
// pixels, so a scale of 640 becomes 160; z is divided by 1024, which branchZ multiplies back.
void RSP::setViewport(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY) {
    uint8_t bytes[16];
    if (!readGuest(fromSegmentedMasked(address), sizeof(bytes), bytes)) {
        return;
    }
    RSPViewport &viewport = viewportStack[viewportStackSize - 1];
    viewport.scale[0] = float(halfword(bytes, 0)) / 4.0f;
    viewport.scale[1] = float(halfword(bytes, 2)) / 4.0f;
    viewport.scale[2] = float(halfword(bytes, 4)) / 1024.0f;
    // The origin is a fraction of the color image width in 1/1024 steps, turned into quarter
    // pixels: width 320 and origin 512 add 640, which is 160 pixels.
    const int32_t shift = origin < DrawCall::NoOrigin ? int32_t(state->rdp->colorImage.width) * origin * 4 / 1024 : 0;
    viewport.translate[0] = float(halfword(bytes, 8) + shift + offsetX) / 4.0f;
    viewport.translate[1] = float(halfword(bytes, 10) + offsetY) / 4.0f;
    viewport.translate[2] = float(halfword(bytes, 12)) / 1024.0f;
    viewportOrigins[viewportStackSize - 1] = origin;
    // Makes the next processVertices flush and add a projection.
    viewportChanged = true;
}

void RSP::setViewportFromAddress(uint32_t address) {
    setViewport(address, viewportAlignOrigin, viewportAlignOffsetX, viewportAlignOffsetY);
}

// Takes effect at the next setViewportFromAddress; viewports already loaded keep their position.
void RSP::setViewportAlign(uint16_t origin, int16_t offsetX, int16_t offsetY) {
    viewportAlignOrigin = origin;
    viewportAlignOffsetX = offsetX;
    viewportAlignOffsetY = offsetY;
}

void RSP::pushViewport() {
    if (viewportStackSize < StackSize) {
        viewportStack[viewportStackSize] = viewportStack[viewportStackSize - 1];
        viewportOrigins[viewportStackSize] = viewportOrigins[viewportStackSize - 1];
        viewportStackSize++;
    }
}

void RSP::popViewport() {
    if (viewportStackSize > 1) {
        viewportStackSize--;
        viewportChanged = true;
    }
}

void RSP::setClipRatio(uint32_t index, int16_t value) {
    if (index > 3) {
        return;
    }
    clipRatios[index] = value;
    viewportChanged = true;
}

// The last two ratios are the negated bounds: 2 is stored as 2, 2, -2, -2.
void RSP::setClipRatios(int16_t value) {
    setClipRatio(0, value);
    setClipRatio(1, value);
    setClipRatio(2, int16_t(-value));
    setClipRatio(3, int16_t(-value));
}

// Keeps the raw bytes. processVertices decodes them later, since their meaning depends on the
// geometry mode then in force.
void RSP::setLight(uint32_t index, uint32_t address) {
    if (index >= LightCount) {
        return;
    }
    RSPLightRecord light;
    if (!readGuest(fromSegmentedMasked(address), sizeof(light.bytes), light.bytes)) {
        return;
    }
    lights[index] = light;
    lightsChanged = true;
}

void RSP::setLightColor(uint32_t index, uint32_t color) {
    if (index >= LightCount) {
        return;
    }
    uint8_t *bytes = lights[index].bytes;
    for (int i = 0; i < 4; i++) {
        // Both color copies are written, including bytes 3 and 7, which processVertices reads as
        // kc and kl for point lights.
        bytes[i] = bytes[4 + i] = uint8_t(color >> (24 - 8 * i));
    }
    lightsChanged = true;
}

// processVertices reads lights[0] through lights[lightCount], so the limit keeps the ambient light
// at the end inside the array.
void RSP::setLightCount(uint8_t count) {
    // lights holds seven lights and the ambient one after them.
    lightCount = std::min<uint32_t>(count, LightCount - 1);
    lightsChanged = true;
}

void RSP::setLookAt(uint32_t which, uint32_t address) {
    uint8_t bytes[16];
    if (!readGuest(fromSegmentedMasked(address), sizeof(bytes), bytes)) {
        return;
    }
    float direction[3] = {float(int8_t(bytes[8])), float(int8_t(bytes[9])), float(int8_t(bytes[10]))};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    float *target = which == 1 ? lookAtY : lookAtX;
    for (int i = 0; i < 3; i++) {
        // A zero direction stays zero instead of becoming NaN; (0, 127, 0) becomes (0, 1, 0).
        target[i] = length > 0.0f ? direction[i] / length : 0.0f;
    }
    lookAtChanged = true;
}

void RSP::setLookAtVectors(const float (&x)[3], const float (&y)[3]) {
    for (int i = 0; i < 3; i++) {
        lookAtX[i] = x[i];
        lookAtY[i] = y[i];
    }
    lookAtChanged = true;
}

void RSP::setFog(int16_t mul, int16_t offset) {
    fogMul = float(mul);
    fogOffset = float(offset);
    fogChanged = true;
}

// No status update is needed, as drawIndexedTri compares these fields with the draw call. A level
// of 0 means one level.
void RSP::setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT) {
    textureTile = tile;
    textureLevels = uint8_t(level + 1);
    textureOn = on;
    textureScaleS = scaleS;
    textureScaleT = scaleT;
}

void RSP::setObjRenderMode(uint32_t mode) {
    objRenderMode = mode;
    state->updateDrawStatusAttribute(DrawAttribute::ObjRenderMode);
}

void RSP::setNoN(bool flag) {
    if (flag != noN) {
        // Flush first, so that triangles already gathered are not drawn with the new flag.
        state->flush();
        noN = flag;
    }
}

// The RDP gets the address with its segment resolved but not masked.
void RSP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp->setColorImage(fmt, siz, width, fromSegmented(address));
}

void RSP::setDepthImage(uint32_t address) {
    state->rdp->setDepthImage(fromSegmented(address));
}

void RSP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp->setTextureImage(fmt, siz, width, fromSegmented(address));
}

void RSP::setVertexColorBase(uint32_t address) {
    vertexColorBase = fromSegmentedMasked(address);
}

}  // namespace DLR
