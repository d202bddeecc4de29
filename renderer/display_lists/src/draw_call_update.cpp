// Copying the changed processor state into the draw call in progress.
#include <algorithm>

#include "dlr/display_lists/state.h"

namespace DLR {

namespace {

// Shift codes 0-10 divide by 1 << code; 11-15 multiply by 32 down to 2.
float shiftFactor(uint8_t code) {
    // Keeping four bits bounds both shifts: at most 10 when dividing, and 5 down to 1 when
    // multiplying.
    code &= 0xF;
    return code <= 10 ? 1.0f / float(1u << code) : float(1u << (16 - code));
}

// Texels sampled along one axis, the smaller of the clamped extent and the wrap size. Bounds have
// 2 fraction bits: 0 to 124 gives (124 + 4) / 4 = 32, and mask 4 then cuts it to 16. An axis that
// does not clamp, or has no mask, uses 0xFFFF for the limit that does not apply. Reversed bounds
// still give 1, and the cap of 15 keeps the result within 16 bits.
uint16_t sampleSize(uint8_t mask, uint8_t clampMode, uint16_t low, uint16_t high) {
    const int32_t clamped = (mask == 0 || (clampMode & 2) != 0) ? std::max(1, (int32_t(high) - int32_t(low) + 4) / 4) : 0xFFFF;
    const int32_t masked = mask != 0 ? int32_t(1) << std::min<uint8_t>(mask, 15) : 0xFFFF;
    return uint16_t(std::min(masked, clamped));
}

// The raster shaders' sampler number (1-9: wrap, mirror or clamp per axis),
// or 0 when the tile cannot use a native sampler.
uint32_t nativeSampler(const TileDescriptor &d) {
    // An axis that both wraps and clamps fits a native sampler only when its extent equals the
    // wrap size: bounds 0 to 124 give 32 texels, which passes with mask 5 and fails with mask 6.
    auto axisAllowed = [](uint8_t mask, uint8_t mode, uint16_t low, uint16_t high) {
        if (mask == 0 || (mode & 2) == 0) {
            return true;
        }
        return int32_t(high / 4) + 1 - int32_t(low / 4) == (int32_t(1) << std::min<uint8_t>(mask, 15));
    };
    if (!axisAllowed(d.masks, d.cms, d.uls, d.lrs) || !axisAllowed(d.maskt, d.cmt, d.ult, d.lrt)) {
        return 0;
    }
    // A zero mask leaves nothing to wrap on, so it forces the clamp bit. The result is 0 for wrap,
    // 1 for mirror, 2 for clamp, and -1 for mode values outside these.
    auto axis = [](uint8_t mode, uint8_t mask) -> int {
        const uint8_t m = mode | (mask == 0 ? 2 : 0);
        return m == 0 ? 0 : m == 1 ? 1 : (m == 2 || m == 3) ? 2 : -1;
    };
    const int s = axis(d.cms, d.masks);
    const int t = axis(d.cmt, d.maskt);
    if (s < 0 || t < 0) {
        return 0;
    }
    // Clamp on S and mirror on T give 3 * 2 + 1 + 1 = 8. The added 1 keeps 0 free for tiles
    // without a native sampler.
    return uint32_t(3 * s + t + 1);
}

}  // namespace

// Copies only the groups marked as changed; the others keep what an earlier update stored in
// drawCall.
void State::updateDrawCall() {
    DrawCall &call = drawCall;
    const DrawStatus status = drawStatus;
    using A = DrawAttribute;
    // The combiner and other mode must be copied before the tile section below, which reads them
    // from the call and not from the processor.
    if (status.isChanged(A::Combine)) {
        call.colorCombiner = rdp->combine();
    }
    if (status.isChanged(A::OtherMode)) {
        call.otherMode = rdp->otherMode;
    }
    if (status.isChanged(A::GeometryMode)) {
        call.geometryMode = rsp->geometryMode();
    }
    if (status.isChanged(A::PrimColor)) {
        call.rdpParams.primColor = rdp->primColor();
        call.rdpParams.primLOD[0] = rdp->primLOD().x;
        call.rdpParams.primLOD[1] = rdp->primLOD().y;
    }
    if (status.isChanged(A::PrimDepth)) {
        call.rdpParams.primDepth[0] = rdp->primDepth().x;
        call.rdpParams.primDepth[1] = rdp->primDepth().y;
    }
    if (status.isChanged(A::EnvColor)) {
        call.rdpParams.envColor = rdp->envColor();
    }
    if (status.isChanged(A::FogColor)) {
        call.rdpParams.fogColor = rdp->fogColor();
    }
    if (status.isChanged(A::FillColor)) {
        call.fillColor = rdp->fillColor();
    }
    if (status.isChanged(A::BlendColor)) {
        call.rdpParams.blendColor = rdp->blendColor();
    }
    if (status.isChanged(A::Convert)) {
        std::copy(std::begin(rdp->convertK), std::end(rdp->convertK), call.rdpParams.convertK);
    }
    if (status.isChanged(A::Key)) {
        for (int i = 0; i < 3; i++) {
            call.rdpParams.keyCenter[i] = rdp->keyCenter[i];
            call.rdpParams.keyScale[i] = rdp->keyScale[i];
        }
    }
    if (status.isChanged(A::Scissor)) {
        call.scissorRect = rdp->scissorRect();
        call.scissorMode = rdp->scissorMode();
        call.scissorLeftOrigin = rdp->scissorLeftOrigin();
        call.scissorRightOrigin = rdp->scissorRightOrigin();
    }

    // The combiner and other mode decide how many tiles are used and how, so a change in either
    // rebuilds the tiles even if no texture state changed.
    if (status.isChanged(A::Texture) || status.isChanged(A::Combine) || status.isChanged(A::OtherMode)) {
        const uint32_t H = call.otherMode.H;
        // With this bit set the level count decides. Otherwise texture 1 is asked about before
        // texture 0, since using it takes two tiles whether or not texture 0 is used.
        if ((H & (1u << 16)) != 0) {
            call.tileCount = call.textureLevels;
        } else if (combinerUsesTexture(call.colorCombiner, H, 1, false)) {
            call.tileCount = 2;
        } else {
            call.tileCount = combinerUsesTexture(call.colorCombiner, H, 0, false) ? 1 : 0;
        }
        if (call.tileCount > 0) {
            Workload &w = workload();
            // With no configuration, GPU copies count as enabled.
            const bool copyWithGPU = context.emulatorConfig == nullptr || context.emulatorConfig->framebuffer.copyWithGPU;
            // New entries are appended, so the tiles of earlier calls stay untouched. One index
            // serves both arrays, which therefore have to stay equally long.
            call.tileIndex = uint32_t(w.rdpTiles.size());
            w.rdpTiles.resize(call.tileIndex + call.tileCount);
            w.drawTiles.resize(call.tileIndex + call.tileCount);
            const uint32_t tlutMode = H & 0xC000;
            for (uint32_t i = 0; i < call.tileCount; i++) {
                // Tile numbers wrap within the eight descriptors: textureTile 6 with three tiles
                // uses 6, 7 and 0.
                const uint32_t index = (call.textureTile + i) & 7;
                const TileDescriptor &d = rdp->tiles[index];
                DrawTile &t = w.drawTiles[call.tileIndex + i];
                RDPTile &g = w.rdpTiles[call.tileIndex + i];
                // A zero line length makes the tile unusable; the remaining fields of both entries
                // stay as resize left them.
                if (d.line == 0) {
                    t.valid = 0;
                    continue;
                }
                t.valid = 1;
                t.tile = d;
                t.reinterpret = t.copySiz = t.copyFmt = 0;
                t.tlutMode = tlutMode;
                // Starts as an empty range, minimum above maximum, so merging any first coordinate
                // sets both ends.
                t.minTexcoord[0] = t.minTexcoord[1] = INT32_MAX;
                t.maxTexcoord[0] = t.maxTexcoord[1] = INT32_MIN;
                const bool rgba32 = d.siz == 3 && d.fmt == 0;
                t.lineTexels = uint32_t(d.line) << (4 - std::min<uint8_t>(d.siz, 3) + (rgba32 ? 1 : 0));
                t.sampleWidth = sampleSize(d.masks, d.cms, d.uls, d.lrs);
                t.sampleHeight = sampleSize(d.maskt, d.cmt, d.ult, d.lrt);
                // Limits are in bytes. Split 32-bit texels and palette use leave only half of the
                // 4096 bytes for texels.
                const uint64_t limit = (rgba32 || tlutMode != 0) ? 2048 : 4096;
                const uint64_t reach = uint64_t(d.line) * 8 * (t.sampleHeight - 1) +
                                       ((uint64_t(t.sampleWidth) << std::min<uint8_t>(d.siz, 2)) >> 1);
                t.exceedsTMEM = limit < reach;

                g.fmt = d.fmt;
                g.siz = d.siz;
                g.stride = int32_t(d.line) * 8;
                g.address = int32_t(d.tmem) * 8;
                g.palette = d.palette;
                g.masks = d.masks != 0 ? int32_t(1) << std::min<uint8_t>(d.masks, 15) : 0;
                g.maskt = d.maskt != 0 ? int32_t(1) << std::min<uint8_t>(d.maskt, 15) : 0;
                g.shifts = shiftFactor(d.shifts);
                g.shiftt = shiftFactor(d.shiftt);
                g.uls = float(d.uls);
                g.ult = float(d.ult);
                g.cms = d.cms | (d.masks == 0 ? 2 : 0);
                g.cmt = d.cmt | (d.maskt == 0 ? 2 : 0);
                // With texturing off, the bounds collapse to the upper left corner and both axes
                // clamp.
                if (call.textureOn) {
                    g.lrs = float(d.lrs);
                    g.lrt = float(d.lrt);
                } else {
                    g.lrs = g.uls;
                    g.lrt = g.ult;
                    g.cms |= 2;
                    g.cmt |= 2;
                }
                // The texture memory the tile samples may hold a framebuffer
                // the GPU can copy instead.
                const bool tlut = tlutMode != 0;
                // From here on positions count 8-byte words, so 512 is the whole texture memory
                // and 256 one half.
                const uint32_t size = rgba32 ? 256 : 512;
                uint32_t start = (rgba32 || tlut) ? (d.tmem & 0xFF) : d.tmem;
                // The end is exclusive. The 32 by 32 example gives 31 * 8 + (128 >> 4) = 256 words
                // after start.
                uint32_t end = start + ((uint32_t(t.sampleHeight - 1) * d.line +
                                         ((uint32_t(t.sampleWidth) << std::min<uint8_t>(d.siz, 2)) >> 4)) &
                                        0x1FFFFFFF);
                // A range running past the end is replaced by the whole region, so the lookup also
                // covers the part before start.
                if (end > size) {
                    start = 0;
                    end = size;
                }
                const TrackedTileCopy copy =
                    framebufferManager.findTileCopyForTMEM(start, end, t.lineTexels, d.siz, d.fmt, tlut, d.palette);
                t.readsFramebuffer = copy.readsFramebuffer;
                if (copyWithGPU && copy.width != 0) {
                    t.fromTileCopy = 1;
                    t.tileCopyId = copy.tileCopyId;
                    t.copyWidth = uint16_t(copy.width);
                    t.copyHeight = uint16_t(copy.height);
                    t.copySiz = copy.siz;
                    t.copyFmt = copy.fmt;
                    // An active palette forces reinterpretation even when the lookup itself asks
                    // for none.
                    t.reinterpret = (copy.reinterpret != 0 || tlut) ? 1 : 0;
                    g.nativeSampler = 0;
                } else {
                    t.fromTileCopy = 0;
                    // tileCopyId now holds a texture hash instead of a copy id; fromTileCopy tells
                    // them apart, and the DrawCallKey constructor relies on that.
                    t.tileCopyId = rdp->tileReplacementHashes[index];
                    // The tile reads framebuffer contents but is not served by a GPU copy, so the
                    // latest framebuffer pair is flagged. The count check keeps the index from
                    // going below 0.
                    if (t.readsFramebuffer != 0 && w.framebufferPairCount > 0) {
                        w.framebufferPairs[w.framebufferPairCount - 1].resetsTrackedRanges = 1;
                    }
                    g.nativeSampler = nativeSampler(d);
                }
            }
        }
    }

    if (status.isChanged(A::Lights)) {
        // This flag lives in the state, not in the draw call.
        drawCallLighting = rsp->lightCount > 0;
    }
    if (status.isChanged(A::ObjRenderMode)) {
        call.objRenderMode = rsp->objRenderMode;
    }
    if (status.isChanged(A::Extended)) {
        call.vertexTestZ = rsp->vertexTestZMode;
        call.testZVertexIndex = rsp->vertexTestZIndex;
    }
    if (status.isChanged(A::ExtendedRDPFlags)) {
        call.rdpExtended = rdp->extendedFlags;
    }
    // Clearing comes last, once each marked group has been copied; the next update then sees only
    // newer changes.
    drawStatus.clearChanges();
}

}  // namespace DLR
