#pragma once
// The combiner's inputs in one vocabulary, the blender analysis that decides
// the raster shaders' fast path, and the flags word of a draw call's
// RenderParams.
#include <cstdint>

#include "dlr/frame/frame_records.h"
#include "dlr/state/user_configuration.h"

namespace DLR {

enum class ColorInput : uint32_t {
    Combined, Texel0, Texel1, Primitive, Shade, Environment, KeyCenter, KeyScale, CombinedAlpha, Texel0Alpha,
    Texel1Alpha, PrimitiveAlpha, ShadeAlpha, EnvAlpha, LODFraction, PrimLODFraction, Noise, K4, K5, One, Zero,
};

enum class AlphaInput : uint32_t {
    Combined, Texel0, Texel1, Primitive, Shade, Environment, LODFraction, PrimLODFraction, One, Zero,
};

// "C_COMBINED" ... "C_ZERO", "C_UNKNOWN" for other values; likewise "A_...".
const char *colorInputName(ColorInput input);
const char *alphaInputName(AlphaInput input);

ColorInput decodeColorSubAInput(uint32_t selector);
ColorInput decodeColorSubBInput(uint32_t selector);
ColorInput decodeColorMultiplyInput(uint32_t selector);
ColorInput decodeColorAddInput(uint32_t selector);
// Subtract A, subtract B and add of the alpha combiner.
AlphaInput decodeAlphaInput(uint32_t selector);
// Selector 0 is the LOD fraction here, not the combined alpha.
AlphaInput decodeAlphaMultiplyInput(uint32_t selector);

// combine holds ccL in its low and ccH in its high half. Slot 0 subtract A,
// 1 subtract B, 2 multiply, 3 add; any other slot gives zero.
ColorInput colorCombinerInput(uint64_t combine, uint32_t slot, bool secondCycle);
AlphaInput alphaCombinerInput(uint64_t combine, uint32_t slot, bool secondCycle);

struct BlenderAnalysis {
    struct Cycle {
        bool constantOrPass = false;
        bool unusualDivisor = false;
        bool readsMemory = false;
    };
    Cycle cycles[2];
    bool standard = true;
    uint32_t fastPathClass = 0;  // 0, 1 or 2
};

// otherMode holds omL in its low and omH in its high half.
BlenderAnalysis analyzeBlender(uint64_t otherMode);

// What the flags word depends on besides the call and its tiles.
struct RenderFlagSettings {
    bool threePointFiltering = true;
    UserConfiguration::Upscale2D upscale2D = UserConfiguration::Upscale2D::ScaledOnly;
    bool scaleLOD = false;
    bool usesHDR = false;
    uint32_t sampleCountIndex = 0;
};

// The flags word of a call of a projection of the type; tiles are the
// workload's RDP and draw tiles.
uint32_t renderParamFlags(const DrawCall &call, uint32_t projectionType, const RDPTile *rdpTiles,
                          const DrawTile *drawTiles, uint32_t blenderClass, const RenderFlagSettings &settings);

}  // namespace DLR
