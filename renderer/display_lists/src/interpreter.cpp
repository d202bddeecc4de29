// The walks over microcode and raw display-processor lists.
#include "dlr/display_lists/interpreter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "dlr/display_lists/state.h"
#include "guestmem/guest_memory.h"

namespace DLR {
namespace {

// The commands a handler may read past its own (a texture rectangle reads
// two, a matrix of move memory three).
constexpr uint32_t MaxFollowingCommands = 3;

// True while the cursor and the commands behind it lie in guest memory.
bool readable(const State &state, const DisplayList *cursor) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(cursor);
    if (bytes < state.rdram) {
        return false;
    }
    const uint64_t offset = uint64_t(bytes - state.rdram);
    // Requires room for four commands, 32 bytes, so a handler can read its following commands
    // without a check of its own.
    return offset + 8 * (1 + MaxFollowingCommands) <= zrv::kGuestMemorySize;
}

// Drops the saved return positions so that no calling list is resumed. It doesn't stop the walk;
// the caller has to break out itself.
void endRunaway(State &state, const char *why) {
    std::fprintf(stderr, "Display list at 0x%08X %s; the list ends here\n", state.displayListAddress, why);
    state.displayListStack.clear();
}

struct WorkloadBound {
    const char *what;
    uint64_t limit;
    uint64_t (*count)(const Workload &);
};

// Each count is taken from the workload when it is checked, so nothing has to be kept in step.
// Rectangle positions use four elements per vertex, hence the division.
constexpr WorkloadBound WorkloadBounds[] = {
    {"vertices", Interpreter::MaxWorkloadVertices,
     [](const Workload &w) { return uint64_t(w.worldIndices.size() + w.rectPositions.size() / 4); }},
    {"face indices", Interpreter::MaxWorkloadFaceIndices,
     [](const Workload &w) { return uint64_t(w.faceIndices.size()); }},
    {"draw calls", Interpreter::MaxWorkloadDrawCalls, [](const Workload &w) { return uint64_t(w.drawCallCounter); }},
    {"texture loads", Interpreter::MaxWorkloadLoads,
     [](const Workload &w) { return uint64_t(w.loadOperations.size()); }},
    {"world transforms", Interpreter::MaxWorkloadTransforms,
     [](const Workload &w) { return uint64_t(w.worldTransforms.size()); }},
    {"projection transforms", Interpreter::MaxWorkloadTransforms,
     [](const Workload &w) { return uint64_t(w.viewProjTransforms.size()); }},
};

}  // namespace

Interpreter::Interpreter() : extendedFunction(GBIManager::getExtendedFunction()) {}

Interpreter::Interpreter(std::vector<GBISegmentHash> textHashes, std::vector<GBISegmentHash> dataHashes)
    : gbiManager(std::move(textHashes), std::move(dataHashes)), extendedFunction(GBIManager::getExtendedFunction()) {}

void Interpreter::setState(State *newState) {
    state = newState;
    if (state != nullptr) {
        // The back pointer gives command handlers, which receive only the state, a way to reach
        // the interpreter.
        state->context.interpreter = this;
    }
}

// Selects the descriptor for a pair of segment addresses and then runs its reset. At a task start
// that is resetFromTask, otherwise resetFromLoad, which may be null.
void Interpreter::loadMicrocode(uint32_t newTextAddress, uint32_t newDataAddress, bool taskStart) {
    if (!taskStart) {
        // Has to come before the descriptor changes, so that work gathered so far is finished
        // under the old microcode.
        state->flush();
    }
    // Keeps 24 address bits and rounds down to 8 bytes: 0x80123457 becomes 0x123450.
    newTextAddress &= 0xFFFFF8u;
    newDataAddress &= 0xFFFFF8u;
    // The addresses alone decide whether to hash again. They are stored even after a failure, so
    // the same pair keeps its null descriptor without a new search.
    if (newTextAddress != textAddress || newDataAddress != dataAddress) {
        currentGBI = gbiManager.identifyMicrocode(state->rdram, newTextAddress, newDataAddress);
        if (currentGBI != nullptr) {
            state->rsp->setGBI(*currentGBI);
        }
        textAddress = newTextAddress;
        dataAddress = newDataAddress;
    }
    if (currentGBI != nullptr) {
        // Runs also when the addresses are unchanged, since each task start needs its reset.
        const ResetFunction reset = taskStart ? currentGBI->resetFromTask : currentGBI->resetFromLoad;
        if (reset != nullptr) {
            reset(state);
        }
    }
}

// Returns true once a count has reached its limit, after dropping the list stack; the caller must
// then leave its loop.
bool Interpreter::endAtWorkloadBound() {
    const Workload &w = state->workload();
    for (const WorkloadBound &bound : WorkloadBounds) {
        if (bound.count(w) >= bound.limit) {
            const std::string why = "fills its workload with " + std::to_string(bound.limit) + " " + bound.what;
            endRunaway(*state, why.c_str());
            return true;
        }
    }
    return false;
}

// Runs commands until a handler sets the cursor to null or one of the limits ends the list.
// Handlers move the cursor themselves, which is how calls, branches and multi-unit commands work.
void Interpreter::processDisplayLists(uint32_t dlStartAddress, DisplayList *dl) {
    state->checkRAMChanges();
    state->displayListCpuTimer.start();
    state->displayListAddress = dlStartAddress;
    state->displayListCount++;
    // No identified microcode: nothing to dispatch on.
    uint64_t commands = 0;
    while (dl != nullptr && currentGBI != nullptr) {
        // Tested for each command before its first word is read, because any handler may have
        // moved the cursor.
        if (!readable(*state, dl)) {
            endRunaway(*state, "runs outside guest memory");
            break;
        }
        // Stops lists that loop back on themselves: exactly MaxCommandsPerList commands run, and
        // the next one ends the walk.
        if (++commands > MaxCommandsPerList) {
            static const std::string why = "runs past " + std::to_string(MaxCommandsPerList) + " commands";
            endRunaway(*state, why.c_str());
            break;
        }
        if (endAtWorkloadBound()) {
            break;
        }
        const uint8_t op = uint8_t(dl->w0 >> 24);
        // An opcode of 0 means the extension is off. When on, it takes precedence over the
        // microcode's handler for the same opcode.
        if (extendedOpcode != 0 && op == extendedOpcode) {
            extendedFunction(state, &dl);
        } else if (const CommandFunction function = currentGBI->functions[op]) {
            function(state, &dl);
        }
        // A handler leaves the cursor on the last unit it used, and this step moves past it. A
        // handler that jumps therefore has to point one unit before its target.
        if (dl != nullptr) {
            dl++;
        }
    }
    state->displayListCpuTimer.end();
}

// Walks a raw list whose commands vary in length. A command cut off by the end of the list is kept
// in the RDP state and completed by the next call, so lists have to arrive in order.
void Interpreter::processRDPLists(uint32_t dlStartAddress, DisplayList *start, DisplayList *end) {
    state->checkRAMChanges();
    state->displayListCpuTimer.start();
    state->displayListAddress = dlStartAddress;
    state->displayListCount++;
    RDP &rdp = *state->rdp;
    if (rdp.rawGBI == nullptr) {
        rdp.setGBI(gbiManager.getRDPGBI());
    }
    const GBI &gbi = *rdp.rawGBI;
    auto *cursor = reinterpret_cast<uint8_t *>(start);
    auto *stop = reinterpret_cast<uint8_t *>(end);
    // A split command completed by a list that did not end on a whole unit
    // leaves the walk off 8-byte alignment: such commands run from a copy.
    alignas(8) uint8_t aligned[sizeof(rdp.pendingCommand)];
    auto alignedCommand = [&](uint8_t *command, uint32_t length) {
        if (reinterpret_cast<uintptr_t>(command) % alignof(DisplayList) == 0) {
            return reinterpret_cast<DisplayList *>(command);
        }
        std::memcpy(aligned, command, length);
        return reinterpret_cast<DisplayList *>(aligned);
    };
    auto opcodeAt = [](const uint8_t *command) {
        uint32_t w0;
        std::memcpy(&w0, command, 4);
        return uint8_t(w0 >> 24) & 0x3F;
    };
    auto run = [&](uint8_t *command, uint32_t length) {
        if (const CommandFunction function = gbi.functions[opcodeAt(command)]) {
            // The handler gets its own pointer, and what it does to it is ignored; the walk
            // advances by the command's length.
            DisplayList *copy = alignedCommand(command, length);
            function(state, &copy);
        }
    };

    if (stop != nullptr && cursor < stop) {
        // Completes the command split by an earlier list. With 8 of 16 bytes buffered, it copies 8
        // more and runs all 16 from the buffer. If this list is too short as well, pendingMissing
        // stays above zero and the loop below is skipped.
        if (rdp.pendingMissing > 0) {
            const uint32_t copied = uint32_t(std::min<ptrdiff_t>(rdp.pendingMissing, stop - cursor));
            std::memcpy(rdp.pendingCommand + rdp.pendingBuffered, cursor, copied);
            cursor += copied;
            rdp.pendingBuffered += copied;
            rdp.pendingMissing -= copied;
            if (rdp.pendingMissing == 0) {
                run(rdp.pendingCommand, rdp.pendingBuffered);
                rdp.pendingBuffered = 0;
            }
        }
        while (rdp.pendingMissing == 0 && cursor != nullptr && cursor < stop) {
            if (endAtWorkloadBound()) {
                break;
            }
            const uint8_t op = opcodeAt(cursor);
            if (extendedOpcode != 0 && op == extendedOpcode) {
                // Extended commands read up to two units after their own:
                // they run from a copy that ends with the list.
                alignas(8) uint8_t command[24] = {};
                std::memcpy(command, cursor, size_t(std::min<ptrdiff_t>(sizeof(command), stop - cursor)));
                DisplayList *const copy = reinterpret_cast<DisplayList *>(command);
                DisplayList *dl = copy;
                extendedFunction(state, &dl);
                // The distance to the copy counts the extra units used: none advances 8 bytes, two
                // advance 24. A null cursor ends the walk.
                cursor = dl != nullptr ? cursor + 8 * (dl - copy + 1) : nullptr;
                continue;
            }
            const uint32_t length = 8 * rdp.commandWordCount(op);
            // Saves the part that is present: with 8 bytes left of a 32-byte command, 8 are
            // buffered and 24 are noted as missing.
            if (uint64_t(stop - cursor) < length) {
                rdp.pendingBuffered = uint32_t(stop - cursor);
                rdp.pendingMissing = length - rdp.pendingBuffered;
                std::memcpy(rdp.pendingCommand, cursor, rdp.pendingBuffered);
                break;
            }
            run(cursor, length);
            cursor += length;
        }
    }
    state->displayListCpuTimer.end();
}

}  // namespace DLR
