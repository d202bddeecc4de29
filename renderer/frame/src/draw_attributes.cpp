/*
 * Maps attribute ids to names and works out from the combiner word whether a draw samples a given
 * texel. The 64-bit word is split into its low half w0 and high half w1, unpacked into one Cycle
 * per combiner cycle, and each Cycle is searched for the inputs that select the texel.
 */
#include "dlr/frame/draw_attributes.h"

#include <iterator>

namespace DLR {

namespace {

// The position is the attribute id, so the null gaps must stay: "Extended" has to remain at 26.
constexpr const char *attributeNames[] = {
    "Zero", "UID", "Tris", nullptr, nullptr, "Scissor", nullptr, "Combine", "Texture", "OtherMode", nullptr,
    "GeometryMode", "PrimColor", "EnvColor", "FogColor", "FillColor", "BlendColor", nullptr, "Lights", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Extended",
};

uint32_t field(uint32_t word, uint32_t low, uint32_t bits) {
    return (word >> low) & ((1u << bits) - 1);
}

// The inputs of one combiner cycle.
struct Cycle {
    uint32_t colorA, colorB, colorC, colorD, alphaA, alphaB, alphaC, alphaD;

    // Input 1 is TEXEL0, input 2 TEXEL1; colour c also reads their alpha
    // forms (8 and 9).
    bool reads(uint32_t input) const {
        return colorA == input || colorB == input || colorC == input || colorC == input + 7 || colorD == input ||
               alphaA == input || alphaB == input || alphaC == input || alphaD == input;
    }
};

// The values fill Cycle by position, so they must follow its member order.
Cycle firstCycle(uint32_t w0, uint32_t w1) {
    return {field(w0, 20, 4), field(w1, 28, 4), field(w0, 15, 5), field(w1, 15, 3),
            field(w0, 12, 3), field(w1, 12, 3), field(w0, 9, 3),  field(w1, 9, 3)};
}

Cycle secondCycle(uint32_t w0, uint32_t w1) {
    return {field(w0, 5, 4),  field(w1, 24, 4), field(w0, 0, 5), field(w1, 6, 3),
            field(w1, 21, 3), field(w1, 3, 3),  field(w1, 18, 3), field(w1, 0, 3)};
}

}  // namespace

const char *drawAttributeName(uint32_t id) {
    if (id < std::size(attributeNames) && attributeNames[id] != nullptr) {
        return attributeNames[id];
    }
    return "Unknown";
}

bool combinerUsesTexture(uint64_t combine, uint32_t otherModeH, uint32_t texel, bool separateOneCycleTexels) {
    const uint32_t w0 = static_cast<uint32_t>(combine);
    const uint32_t w1 = static_cast<uint32_t>(combine >> 32);
    const uint32_t cycleType = (otherModeH >> 20) & 3;
    // Copy mode bypasses the combiner, so texel 0 counts as used whatever its inputs say.
    if (cycleType == 2) {
        return texel == 0;
    }
    if (cycleType == 3 || texel > 1) {
        return false;
    }
    // One-cycle mode takes its inputs from the second cycle's fields.
    const Cycle second = secondCycle(w0, w1);
    if (cycleType == 0) {
        if (!separateOneCycleTexels) {
            // Without separate texels, a read of either input counts as texel 0.
            return texel == 0 && (second.reads(1) || second.reads(2));
        }
        return second.reads(texel + 1);
    }
    // Two cycles: the second cycle sees the texels exchanged.
    return firstCycle(w0, w1).reads(texel + 1) || second.reads(2 - texel);
}

}  // namespace DLR
