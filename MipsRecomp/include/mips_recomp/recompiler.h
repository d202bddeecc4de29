// Turns a function of a recompiler context into calls on a code generator:
// decoding, jump-table analysis, instruction translation with delay slots,
// branches, calls and relocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <unordered_set>
#include <vector>

#include "mips_recomp/analysis.h"
#include "mips_recomp/context.h"
#include "mips_recomp/generator.h"
#include "mips_recomp/instruction.h"

namespace MipsRecomp {

// What every instruction of one function is translated with.
struct FunctionTranslation {
    const Context& context;
    size_t function_index;
    const Function& function;
    std::span<const Instruction> instructions;
    const std::vector<JumpTable>& jump_tables;
    const std::unordered_set<uint32_t>& table_loads;  // lw_vram of the tables
    const std::unordered_set<uint32_t>& got_adds;     // gp_addu_vram of the tables
    std::ostream& output;
    bool tag_reference_relocations;
    // Per section index: collects the targets that exist only as static
    // functions. May be empty.
    std::span<std::vector<uint32_t>> static_funcs;
};

// The two outputs of one instruction's translation.
struct InstructionFlags {
    bool needs_after_label = false;  // a call that jumps over its delay slot to "after_{}"
    bool is_likely = false;          // a branch-likely: the next instruction's copy is skipped
};

// Translates one instruction (and, inside it, its delay slot). False after
// printing one line; the function then fails. Instantiated for Generator and
// for CGenerator, which is called directly.
template <typename G>
bool process_instruction(G& generator, const FunctionTranslation& fn, size_t instr_index, bool indent,
                         bool after_label_request, size_t after_label_index, size_t reloc_index,
                         InstructionFlags& flags);

// The whole function, framed by emit_function_start and emit_function_end;
// false after printing one line (emit_function_end is then not called).
template <typename G>
bool recompile_function_impl(G& generator, const Context& context, size_t function_index, std::ostream& output,
                             std::span<std::vector<uint32_t>> static_funcs, bool tag_reference_relocations);

bool recompile_function_custom(Generator& generator, const Context& context, size_t function_index,
                               std::ostream& output, std::span<std::vector<uint32_t>> static_funcs,
                               bool tag_reference_relocations);

}  // namespace MipsRecomp
