#pragma once
// Microcode families: the command tables the interpreter dispatches on, the
// database of known microcodes and the manager that identifies a task's
// microcode by hashing the start of its text and data segments.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace DLR {

struct State;

// One display-list command, read in place from guest memory (host-order words).
struct DisplayList {
    uint32_t w0;
    uint32_t w1;
};

// A command handler: the state and the walk's cursor, which it may advance
// over commands it consumed, point 8 bytes before a branch target, or null
// to end the walk.
using CommandFunction = void (*)(State *state, DisplayList **dl);
using ResetFunction = void (*)(State *state);

enum class GBIFamily : uint32_t {
    None = 0,
    RDP,
    F3D,
    F3DGE007,
    F3DPD,
    F3DWaveRace,
    F3DEX,
    F3DEX2,
    F3DZEX2,
    S2DEX,
    S2DEX2,
    L3DEX2,
    Count
};

// Ids of the family constants.
namespace GBIConstant {
inline constexpr uint32_t MatrixModelView = 0;
inline constexpr uint32_t MatrixProjection = 1;
inline constexpr uint32_t MatrixMultiply = 2;
inline constexpr uint32_t MatrixLoad = 3;
inline constexpr uint32_t MatrixNoPush = 4;
inline constexpr uint32_t MatrixPush = 5;
inline constexpr uint32_t TextureEnable = 6;
inline constexpr uint32_t ShadingSmooth = 7;
inline constexpr uint32_t CullFront = 8;
inline constexpr uint32_t CullBack = 9;
inline constexpr uint32_t CullBoth = 10;
}  // namespace GBIConstant

// The descriptor of one microcode family.
struct GBI {
    GBIFamily family = GBIFamily::None;
    // Slot 0 runs at every task start, slot 1 on a load inside a list.
    ResetFunction resetFromTask = nullptr;
    ResetFunction resetFromLoad = nullptr;
    CommandFunction functions[256] = {};
    std::unordered_map<uint32_t, uint32_t> constants;
    uint8_t lx = 0;
    uint8_t noN = 0;
    uint8_t rej = 0;
    uint8_t matrixRecalc = 0;
    uint8_t pointLighting = 0;

    // An id the family did not fill reads 0.
    uint32_t constant(uint32_t id) const;

    // The display-processor commands: inside microcode lists (opcode index)
    // or for raw lists (6-bit opcode index, with the raw triangles).
    void setupRDPCommands(bool inList);
    void setupF3D();
    void setupF3DGE007();
    void setupF3DPD();
    void setupF3DWaveRace();
    void setupF3DEX();
    void setupF3DEX2();
    void setupF3DZEX2();
    void setupL3DEX2();
    void setupS2DEX();
    void setupS2DEX2();
};

// One known microcode.
struct GBIDatabaseEntry {
    const char *name;
    GBIFamily family;
    uint8_t lx;
    uint8_t noN;
    uint8_t rej;
    uint8_t matrixRecalc;
    uint8_t pointLighting;
};

// One row of a segment-hash table: the XXH3-64 of the first size bytes of a
// segment as guest memory holds them, and the microcodes that start so.
struct GBISegmentHash {
    uint32_t size;
    uint64_t hash;
    std::vector<const GBIDatabaseEntry *> candidates;
};

// A row whose hash is not known yet: it never matches and makes the lookup
// print the hash computed at its size.
inline constexpr uint64_t GBIPlaceholderHash = 0xFFFFFFFFFFFFFFFFull;

inline constexpr uint32_t GBIDatabaseSize = 110;
extern const GBIDatabaseEntry GBIDatabase[GBIDatabaseSize];
// The built-in tables, sorted by size by the first manager.
std::vector<GBISegmentHash> &GBITextHashes();
std::vector<GBISegmentHash> &GBIDataHashes();

// The number of extended commands.
inline constexpr uint32_t ExtendedCommandCount = 53;

struct GBIManager {
    GBI gbis[uint32_t(GBIFamily::Count)];

    // Over the built-in tables.
    GBIManager();
    // Over tables of the caller's own (sorted here).
    GBIManager(std::vector<GBISegmentHash> textHashes, std::vector<GBISegmentHash> dataHashes);
    GBIManager(const GBIManager &) = delete;
    GBIManager &operator=(const GBIManager &) = delete;

    // The descriptor of the microcode whose segments start at these masked
    // guest addresses, or null after printing why.
    GBI *identifyMicrocode(const uint8_t *rdram, uint32_t textAddress, uint32_t dataAddress);
    GBI *getRDPGBI();
    static CommandFunction getExtendedFunction();
    // Prints the name a data segment carries and the sizes it states.
    static void detectMicrocodeName(const uint8_t *rdram, uint32_t textAddress, uint32_t dataAddress);

private:
    std::vector<GBISegmentHash> ownTextHashes;
    std::vector<GBISegmentHash> ownDataHashes;
    const std::vector<GBISegmentHash> *textHashes;
    const std::vector<GBISegmentHash> *dataHashes;
};

}  // namespace DLR
