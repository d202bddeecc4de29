// Combiner inputs, the blender analysis and the RenderParams flags word.
#include "dlr/display_lists/render_params.h"

#include "dlr/frame/draw_attributes.h"

namespace DLR {

namespace {

// The table is indexed by the enum value, so its order must follow ColorInput. A value past its
// end gets the unknown name instead of a read outside the array.
constexpr const char *ColorInputNames[] = {
    "C_COMBINED", "C_TEXEL0", "C_TEXEL1", "C_PRIMITIVE", "C_SHADE", "C_ENVIRONMENT", "C_KEY_CENTER",
    "C_KEY_SCALE", "C_COMBINED_ALPHA", "C_TEXEL0_ALPHA", "C_TEXEL1_ALPHA", "C_PRIMITIVE_ALPHA", "C_SHADE_ALPHA",
    "C_ENV_ALPHA", "C_LOD_FRACTION", "C_PRIM_LOD_FRAC", "C_NOISE", "C_K4", "C_K5", "C_ONE", "C_ZERO",
};
constexpr const char *AlphaInputNames[] = {
    "A_COMBINED", "A_TEXEL0", "A_TEXEL1", "A_PRIMITIVE", "A_SHADE", "A_ENVIRONMENT", "A_LOD_FRACTION",
    "A_PRIM_LOD_FRAC", "A_ONE", "A_ZERO",
};

uint32_t bitsOf(uint32_t word, uint32_t low, uint32_t count) {
    // count must stay below 32, as a shift by the full width of the word is undefined.
    return (word >> low) & ((1u << count) - 1);
}

// The blender's selectors of one cycle.
struct BlenderCycle {
    uint32_t p, a, m, b;
};

BlenderCycle blenderCycle(uint32_t omL, uint32_t cycle) {
    // The two cycles interleave in the upper half of the low mode word: the first has its fields
    // at bits 30, 26, 22 and 18, the second two bits lower, at 28, 24, 20 and 16.
    const uint32_t shift = cycle == 0 ? 18 : 16;
    return {(omL >> (shift + 12)) & 3, (omL >> (shift + 8)) & 3, (omL >> (shift + 4)) & 3, (omL >> shift) & 3};
}

constexpr uint32_t Pixel = 0, Memory = 1;
constexpr uint32_t AZero = 3;
constexpr uint32_t BOneMinusA = 0, BZero = 3;

}  // namespace

const char *colorInputName(ColorInput input) {
    const uint32_t i = uint32_t(input);
    return i < std::size(ColorInputNames) ? ColorInputNames[i] : "C_UNKNOWN";
}

const char *alphaInputName(AlphaInput input) {
    const uint32_t i = uint32_t(input);
    return i < std::size(AlphaInputNames) ? AlphaInputNames[i] : "A_UNKNOWN";
}

ColorInput decodeColorSubAInput(uint32_t selector) {
    // Selectors 0 to 5 are cast directly, which relies on the first six values of ColorInput being
    // in selector order. The other colour decoders do the same, while the meaning of 6 and up
    // depends on the slot.
    if (selector <= 5) {
        return ColorInput(selector);
    }
    return selector == 6 ? ColorInput::One : selector == 7 ? ColorInput::Noise : ColorInput::Zero;
}

ColorInput decodeColorSubBInput(uint32_t selector) {
    if (selector <= 5) {
        return ColorInput(selector);
    }
    return selector == 6 ? ColorInput::KeyCenter : selector == 7 ? ColorInput::K4 : ColorInput::Zero;
}

ColorInput decodeColorMultiplyInput(uint32_t selector) {
    static constexpr ColorInput High[] = {
        ColorInput::KeyScale,    ColorInput::CombinedAlpha,  ColorInput::Texel0Alpha, ColorInput::Texel1Alpha,
        ColorInput::PrimitiveAlpha, ColorInput::ShadeAlpha, ColorInput::EnvAlpha,    ColorInput::LODFraction,
        ColorInput::PrimLODFraction, ColorInput::K5,
    };
    if (selector <= 5) {
        return ColorInput(selector);
    }
    // High begins at selector 6, so 13 takes entry 7, LODFraction. The field is 5 bits wide, and
    // 16 to 31 mean zero.
    return selector <= 15 ? High[selector - 6] : ColorInput::Zero;
}

ColorInput decodeColorAddInput(uint32_t selector) {
    if (selector <= 5) {
        return ColorInput(selector);
    }
    return selector == 6 ? ColorInput::One : ColorInput::Zero;
}

AlphaInput decodeAlphaInput(uint32_t selector) {
    if (selector <= 5) {
        return AlphaInput(selector);
    }
    return selector == 6 ? AlphaInput::One : AlphaInput::Zero;
}

AlphaInput decodeAlphaMultiplyInput(uint32_t selector) {
    // In the multiply slot 0 selects the LOD fraction and not the combined alpha, so this test has
    // to come before the direct cast.
    if (selector == 0) {
        return AlphaInput::LODFraction;
    }
    if (selector <= 5) {
        return AlphaInput(selector);
    }
    return selector == 6 ? AlphaInput::PrimLODFraction : AlphaInput::Zero;
}

ColorInput colorCombinerInput(uint64_t combine, uint32_t slot, bool secondCycle) {
    // The fields are spread over both words: the first and the multiply slot are in L, the other
    // two in H. An L of 0x00100000 gives selector 1, Texel0, for slot 0 of the first cycle.
    const uint32_t L = uint32_t(combine), H = uint32_t(combine >> 32);
    switch (slot) {
        case 0: return decodeColorSubAInput(secondCycle ? bitsOf(L, 5, 4) : bitsOf(L, 20, 4));
        case 1: return decodeColorSubBInput(secondCycle ? bitsOf(H, 24, 4) : bitsOf(H, 28, 4));
        case 2: return decodeColorMultiplyInput(secondCycle ? bitsOf(L, 0, 5) : bitsOf(L, 15, 5));
        case 3: return decodeColorAddInput(secondCycle ? bitsOf(H, 6, 3) : bitsOf(H, 15, 3));
        default: return ColorInput::Zero;
    }
}

AlphaInput alphaCombinerInput(uint64_t combine, uint32_t slot, bool secondCycle) {
    const uint32_t L = uint32_t(combine), H = uint32_t(combine >> 32);
    switch (slot) {
        // For alpha only two first-cycle fields are in L; the fields of the second cycle are all
        // in H.
        case 0: return decodeAlphaInput(secondCycle ? bitsOf(H, 21, 3) : bitsOf(L, 12, 3));
        case 1: return decodeAlphaInput(secondCycle ? bitsOf(H, 3, 3) : bitsOf(H, 12, 3));
        case 2: return decodeAlphaMultiplyInput(secondCycle ? bitsOf(H, 18, 3) : bitsOf(L, 9, 3));
        case 3: return decodeAlphaInput(secondCycle ? bitsOf(H, 0, 3) : bitsOf(H, 9, 3));
        default: return AlphaInput::Zero;
    }
}

BlenderAnalysis analyzeBlender(uint64_t otherMode) {
    const uint32_t omL = uint32_t(otherMode), omH = uint32_t(otherMode >> 32);
    const uint32_t cycleType = (omH >> 20) & 3;
    // Copy and fill modes run no blender cycle, so they give 0 and the default result is returned
    // below.
    const uint32_t cycles = cycleType == 0 ? 1 : cycleType == 1 ? 2 : 0;
    const bool forceBlend = (omL & 0x4000) != 0;
    // Without forced blending the last cycle is left out of the analysis: a two-cycle mode then
    // has one cycle to analyse and a one-cycle mode none.
    const uint32_t analysed = forceBlend ? cycles : (cycles > 0 ? cycles - 1 : 0);
    BlenderAnalysis result;
    BlenderCycle selectors[2];
    for (uint32_t c = 0; c < analysed; c++) {
        const BlenderCycle s = selectors[c] = blenderCycle(omL, c);
        BlenderAnalysis::Cycle &cycle = result.cycles[c];
        // Such a cycle mixes nothing: one weight is zero, or both inputs are the same colour with
        // weights that add up to one.
        cycle.constantOrPass = s.a == AZero || s.b == BZero || (s.p == s.m && s.b == BOneMinusA);
        // When b is not one minus a, the two weights need not add up to one, so a division may be
        // needed that ordinary alpha blending does not have.
        cycle.unusualDivisor = !cycle.constantOrPass && s.b != BOneMinusA;
        cycle.readsMemory = s.p == Memory || s.m == Memory;
    }
    if (analysed == 0) {
        return result;
    }
    const BlenderAnalysis::Cycle &c0 = result.cycles[0], &c1 = result.cycles[1];
    if (c0.unusualDivisor && c0.readsMemory) {
        result.standard = false;
    } else if (analysed == 2 && ((c0.readsMemory && !c0.constantOrPass) || (c1.unusualDivisor && c1.readsMemory))) {
        result.standard = false;
    }
    // A fast path class is looked for only when two cycles were analysed and the blend is not
    // standard.
    if (result.standard || analysed != 2) {
        return result;
    }
    const BlenderCycle &s0 = selectors[0], &s1 = selectors[1];
    auto standardBlend = [](const BlenderCycle &s) {
        return s.p == Pixel && s.a == 0 && s.m == Memory && s.b == BOneMinusA;
    };
    // This test must come first, since two standard blends would also meet the condition for class
    // 2. Class 2 is looser: the first cycle may use another colour than the pixel, except memory,
    // and the a selectors are not checked.
    if (standardBlend(s0) && standardBlend(s1)) {
        result.fastPathClass = 1;
    } else if (s0.m == Memory && s0.b == BOneMinusA && s1.p == Pixel && s1.m == Memory && s1.b == BOneMinusA &&
               s0.p != Memory) {
        result.fastPathClass = 2;
    }
    return result;
}

uint32_t renderParamFlags(const DrawCall &call, uint32_t projectionType, const RDPTile *rdpTiles,
                          const DrawTile *drawTiles, uint32_t blenderClass, const RenderFlagSettings &settings) {
    namespace F = RenderFlags;
    // Calls of the other projection types, rectangles and raw triangles, take no part in culling
    // and have depth clipping off and smooth shading on, whatever the geometry mode says.
    const bool indexed = projectionType == Projection::Perspective || projectionType == Projection::Orthographic;
    const uint32_t omH = call.otherMode.H;
    const bool lod = (omH & (1u << 16)) != 0;
    uint32_t flags = 0;
    if (projectionType == Projection::Rectangle) {
        flags |= F::rect;
    }
    if (!indexed || call.noN != 0) {
        flags |= F::noDepthClip;
    }
    if (indexed && (call.geometryMode & call.cullBothMask) != 0) {
        flags |= F::cullFront;
    }
    if (!indexed || (call.geometryMode & call.smoothShadingMask) != 0) {
        flags |= F::smoothShade;
    }
    const uint32_t filter = (call.rdpExtended >> 1) & 3;
    // Linear filtering is used if three-point filtering is switched off, if the call's extended
    // bits hold 2, or if they hold 1 and the mode's own filter field is 2.
    if (!settings.threePointFiltering || filter == 2 || (filter == 1 && ((omH >> 12) & 3) == 2)) {
        flags |= F::linearFiltering;
    }
    // The masks here and below keep a value within its own bits, so an unexpected one cannot spill
    // into the neighbouring flags.
    flags |= (blenderClass & 3) << F::blenderFastPathShift;

    // With no tiles neither tile array is read, and the sampler fields stay zero.
    if (call.tileCount > 0) {
        const RDPTile &first = rdpTiles[call.tileIndex];
        bool differ = false;
        // Tiles are compared only when LOD is on and there is more than one. Without LOD the first
        // two get their own fields below.
        if (lod && call.tileCount > 1) {
            for (uint32_t t = 1; t < call.tileCount; t++) {
                const RDPTile &tile = rdpTiles[call.tileIndex + t];
                differ = differ || tile.fmt != first.fmt || tile.siz != first.siz || tile.cms != first.cms ||
                         tile.cmt != first.cmt;
            }
        }
        for (uint32_t t = 0; t < call.tileCount; t++) {
            if (drawTiles[call.tileIndex + t].exceedsTMEM != 0) {
                flags |= F::tmemOverflow;
            }
        }
        if (differ) {
            // One set of address fields cannot describe tiles that differ, so they are left at
            // zero and this flag is set instead.
            flags |= F::dynamicTiles;
        } else {
            // The second set of fields needs a tile of its own only without LOD. With one tile, or
            // with LOD and matching tiles, it repeats the first, so both sets are always filled.
            const bool secondOwn = call.tileCount > 1 && !lod;
            const RDPTile &second = secondOwn ? rdpTiles[call.tileIndex + 1] : first;
            flags |= (uint32_t(first.cms) & 3) << F::tile0AddressSShift;
            flags |= (uint32_t(first.cmt) & 3) << F::tile0AddressTShift;
            flags |= (uint32_t(second.cms) & 3) << F::tile1AddressSShift;
            flags |= (uint32_t(second.cmt) & 3) << F::tile1AddressTShift;
            flags |= (first.nativeSampler & 0xF) << F::tile0NativeSamplerShift;
            flags |= (second.nativeSampler & 0xF) << F::tile1NativeSamplerShift;
        }
    }
    if (combinerUsesTexture(call.colorCombiner, omH, 0, false)) {
        flags |= F::usesTexel0;
    }
    if (combinerUsesTexture(call.colorCombiner, omH, 1, false)) {
        flags |= F::usesTexel1;
    }
    bool upscaled = true;
    if (projectionType == Projection::Rectangle) {
        // 0x0400 is a step of one texel per pixel and 0xFC00 is minus one. Copy mode steps were
        // already divided by 4 in texRectWithAlign, so they are compared on the same scale.
        auto unitStep = [](int16_t step) { return uint16_t(step) == 0x0400 || uint16_t(step) == 0xFC00; };
        using Upscale2D = UserConfiguration::Upscale2D;
        // ScaledOnly leaves a rectangle alone when both steps are one texel per pixel. A fill
        // rectangle has steps of 0, which are not unit steps, so it is upscaled. Bit 0 of the
        // extended bits asks for upscaling under any setting.
        upscaled = settings.upscale2D == Upscale2D::All || (call.rdpExtended & 1) != 0 ||
                   (settings.upscale2D == Upscale2D::ScaledOnly && !(unitStep(call.rectDsdx) && unitStep(call.rectDtdy)));
    }
    if (upscaled) {
        flags |= F::upscale;
    }
    // Scaling applies only while LOD is on; bit 3 of the extended bits turns it on for a single
    // call when the setting is off.
    if (lod && (settings.scaleLOD || (call.rdpExtended & 8) != 0)) {
        flags |= F::scaleLOD;
    }
    if (settings.usesHDR) {
        flags |= F::usesHDR;
    }
    flags |= (settings.sampleCountIndex & 3) << F::sampleCountShiftShift;
    return flags;
}

}  // namespace DLR
