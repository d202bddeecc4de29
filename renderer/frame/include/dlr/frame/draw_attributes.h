#pragma once
// Draw attributes: what processor state a draw call depends on, the mask of
// those that changed since the call in progress was started, and which
// texels a combiner reads.
#include <cstdint>

namespace DLR {

// Bit numbers of DrawStatus. Ids 3, 4, 6, 10, 17, 19 and 20 are never used.
enum class DrawAttribute : uint32_t {
    Zero = 0,
    UID = 1,
    Tris = 2,
    Scissor = 5,
    Combine = 7,
    Texture = 8,
    OtherMode = 9,
    GeometryMode = 11,
    PrimColor = 12,
    EnvColor = 13,
    FogColor = 14,
    FillColor = 15,
    BlendColor = 16,
    Lights = 18,
    FramebufferPair = 21,
    PrimDepth = 22,
    Convert = 23,
    Key = 24,
    ObjRenderMode = 25,
    Extended = 26,
    ExtendedRDPFlags = 27,
};

// The changed attributes, bit n for attribute n.
struct DrawStatus {
    // Every attribute changed: the first draw after a reset copies all.
    static constexpr uint32_t AllChanged = 0x0FFFFFFF;

    uint32_t mask = 0;

    void setChanged(DrawAttribute attribute) { mask |= bit(attribute); }
    void clearChanged(DrawAttribute attribute) { mask &= ~bit(attribute); }
    bool isChanged(DrawAttribute attribute) const { return (mask & bit(attribute)) != 0; }
    bool hasChanges() const { return mask != 0; }
    void clearChanges() { mask = 0; }

private:
    static uint32_t bit(DrawAttribute attribute) { return 1u << (static_cast<uint32_t>(attribute) & 31); }
};

// The developer tools' name of an attribute id; "Unknown" for ids without one.
const char *drawAttributeName(uint32_t id);

// Whether the combiner (w0 in the low word, w1 in the high word) reads texel
// 0 or 1 in the cycles the other mode runs: copy mode reads texel 0 only,
// fill mode none. Without `separateOneCycleTexels`, one-cycle mode never reads
// texel 1 and reads texel 0 when any input selects a texel.
bool combinerUsesTexture(uint64_t combine, uint32_t otherModeH, uint32_t texel, bool separateOneCycleTexels);

}  // namespace DLR
