/*
 * Hashes a shader description, writes it out as shader source and classifies its blender state.
 * blenderFastPath splits the other-mode word into two blender cycles and returns 1 or 2 for two
 * recognised patterns, 0 otherwise.
 */
#include "dlr/shaders/shader_description.h"

#include <xxhash.h>

namespace DLR {

uint64_t ShaderDescription::hash() const {
    // Hashing raw memory works because five 32-bit fields leave no padding, so equal descriptions
    // have equal bytes.
    return XXH3_64bits(this, sizeof(ShaderDescription));
}

std::string ShaderDescription::toString() const {
    std::string text = "RenderParams rp;";
    text += "rp.omL = " + std::to_string(omL) + "U;";
    text += "rp.omH = " + std::to_string(omH) + "U;";
    text += "rp.ccL = " + std::to_string(ccL) + "U;";
    text += "rp.ccH = " + std::to_string(ccH) + "U;";
    text += "rp.flags = " + std::to_string(flags) + ";";
    return text;
}

namespace {

struct BlenderCycle {
    uint32_t p, a, m, b;

    // Selector values: P and M 1 = memory colour; A 0 = combiner alpha,
    // 3 = zero; B 0 = one minus A, 3 = zero.
    bool trivial() const { return a == 3 || b == 3 || (p == m && b == 0); }
    // With b == 3 already trivial, this leaves b at 1 or 2.
    bool nonStandard() const { return !trivial() && b != 0; }
    bool readsMemory() const { return p == 1 || m == 1; }
};

BlenderCycle blenderCycle(uint32_t omL, uint32_t cycle) {
    // Cycle 0 has its fields at bits 30, 26, 22 and 18, cycle 1 two bits lower.
    const uint32_t shift = cycle == 0 ? 18 : 16;
    return {(omL >> (shift + 12)) & 3, (omL >> (shift + 8)) & 3, (omL >> (shift + 4)) & 3, (omL >> shift) & 3};
}

} // namespace

uint32_t blenderFastPath(uint32_t omL, uint32_t omH) {
    const uint32_t cycleType = (omH >> 20) & 3;
    const bool forceBlend = (omL >> 14) & 1;
    // Only a forced blender in two-cycle mode has both cycles analysed.
    if (cycleType != 1 || !forceBlend) {
        return 0;
    }
    const BlenderCycle c0 = blenderCycle(omL, 0);
    const BlenderCycle c1 = blenderCycle(omL, 1);
    if (!((c0.readsMemory() && !c0.trivial()) || (c1.nonStandard() && c1.readsMemory()))) {
        return 0;
    }
    const auto isStandardMemoryBlend = [](const BlenderCycle &c) { return c.p == 0 && c.a == 0 && c.m == 1 && c.b == 0; };
    // omL 0x00504000 with omH 0x00100000 returns 1: bits 22 and 20 set m to 1 in both cycles and
    // the other selectors are 0.
    if (isStandardMemoryBlend(c0) && isStandardMemoryBlend(c1)) {
        return 1;
    }
    // Changing c1.a to 2, as in omL 0x02504000, gives 2. The last condition excludes the pair that
    // has already returned 1.
    if (c0.p != 1 && c0.m == 1 && c0.b == 0 && c1.p == 0 && c1.m == 1 && c1.b == 0 &&
        !(c0.p == 0 && c0.a == 0 && c1.a == 0)) {
        return 2;
    }
    return 0;
}

} // namespace DLR
