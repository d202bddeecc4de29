#pragma once
// Walks the display lists of the graphics tasks: microcode lists through the
// current family's command table, and raw display-processor lists with their
// opcode-dependent command lengths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dlr/display_lists/gbi.h"

namespace DLR {

struct Interpreter {
    // A walk ends after this many commands, and a call deeper than this ends
    // it too: a list that loops or calls itself would never end. The
    // console's signal processor walks at most about a million commands in
    // a frame and a game's frame far fewer; at half that a runaway list of
    // the costliest commands (vertex loads, full syncs) ends within about
    // 100 ms.
    static constexpr uint64_t MaxCommandsPerList = 1u << 19;
    static constexpr size_t MaxCallDepth = 1024;

    // What one workload may hold; a list that would grow it further ends
    // with one line, as at the command cap (a list that branches to itself
    // would otherwise fill all memory long before the cap). The console's
    // 8 MB hold at most 512K vertex records of 16 bytes and 1M commands of
    // 8 bytes, so the bounds stay far above any real frame:
    // - vertices (of the geometry processor, rectangles and raw triangles):
    //   every vertex record of the whole memory loaded twice;
    // - face indices: the whole memory of two-triangle commands;
    // - draw calls and texture loads: one per two commands of the whole
    //   memory (a state change or an image, then a triangle or a load);
    // - world and projection transforms: the 65536 that the workload's
    //   16-bit per-vertex transform indices can name.
    // At the bounds a workload holds well under 1 GB of CPU and GPU data.
    static constexpr uint64_t ConsoleMemory = 8u << 20;
    static constexpr uint64_t MaxWorkloadVertices = 2 * ConsoleMemory / 16;
    static constexpr uint64_t MaxWorkloadFaceIndices = 3 * 2 * ConsoleMemory / 8;
    static constexpr uint64_t MaxWorkloadDrawCalls = ConsoleMemory / 16;
    static constexpr uint64_t MaxWorkloadLoads = ConsoleMemory / 16;
    static constexpr uint64_t MaxWorkloadTransforms = 65536;

    State *state = nullptr;
    GBIManager gbiManager;
    GBI *currentGBI = nullptr;
    uint8_t extendedOpcode = 0;  // 0: extended commands off
    CommandFunction extendedFunction = nullptr;
    uint32_t textAddress = 0;
    uint32_t dataAddress = 0;

    Interpreter();
    // Over segment-hash tables of the caller's own.
    Interpreter(std::vector<GBISegmentHash> textHashes, std::vector<GBISegmentHash> dataHashes);
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // Links the interpreter and the state both ways.
    void setState(State *newState);

    void loadMicrocode(uint32_t textAddress, uint32_t dataAddress, bool taskStart);
    void processDisplayLists(uint32_t dlStartAddress, DisplayList *dl);
    void processRDPLists(uint32_t dlStartAddress, DisplayList *start, DisplayList *end);

    // True, after one line, when the current workload is at one of its
    // bounds; the walk in progress ends then.
    bool endAtWorkloadBound();
};

}  // namespace DLR
