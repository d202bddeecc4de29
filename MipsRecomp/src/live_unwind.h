// Call-frame information for the live generator's code, so that a C++
// exception thrown by a runtime service the code calls (a guest thread's end
// in a wait) unwinds through the generated frames to the C++ code around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace MipsRecomp {

// Code offsets, from a function's first byte, right after each instruction
// of the shared prologue: six pushes (rbp, rbx, r12, r13, r14, r15), then
// the 8-byte stack adjustment.
struct PrologueMarks {
    uint8_t after[7] = {};
};

struct LiveFunctionRange {
    uintptr_t begin = 0;
    size_t size = 0;
};

// An .eh_frame image (one CIE, one FDE a function, a zero terminator) of
// functions that all open with the shared prologue.
std::vector<uint8_t> build_live_unwind_frames(std::span<const LiveFunctionRange> functions,
                                              const PrologueMarks& marks);

// Makes the frames known to the unwinder, and forgets them; the image must
// stay in place in between.
void register_live_unwind_frames(std::vector<uint8_t>& frames);
void deregister_live_unwind_frames(std::vector<uint8_t>& frames);

}  // namespace MipsRecomp
