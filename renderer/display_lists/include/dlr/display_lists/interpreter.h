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
    // it too: a list that loops or calls itself would never end.
    static constexpr uint64_t MaxCommandsPerList = 16u * 1024u * 1024u;
    static constexpr size_t MaxCallDepth = 1024;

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
};

}  // namespace DLR
