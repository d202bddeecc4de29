/*
 * Turns one function's machine words into a stream of generator calls. A first pass decodes every
 * word and collects the branch targets, the jump table analysis adds its entries, and a second
 * pass emits labels and translates each instruction in address order. The flags returned for one
 * instruction shape the next step, because a branch or call translates its delay slot early and
 * the normal copy of that slot may then have to be jumped over.
 */
#include <set>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "mips_recomp/c_generator.h"
#include "mips_recomp/recompiler.h"

namespace MipsRecomp {

template <typename G>
bool recompile_function_impl(G& generator, const Context& context, size_t function_index, std::ostream& output,
                             std::span<std::vector<uint32_t>> static_funcs, bool tag_reference_relocations) {
    const Function& func = context.functions[function_index];
    generator.emit_function_start(func.name, function_index);
    if (context.trace_mode) output << "    TRACE_ENTRY()\n";
    if (func.stubbed) {
        generator.emit_function_end();
        return true;
    }
    // Key -1 is the hook for the function's entry; the other keys are instruction indices, looked
    // up during translation.
    if (auto it = func.text_hooks.find(-1); it != func.text_hooks.end()) output << "    " << it->second << '\n';

    std::vector<Instruction> instructions;
    instructions.reserve(func.words.size());
    // Sorted and free of duplicates, so the second pass can walk it in step with the instructions
    // and emit each label once.
    std::set<uint32_t> branch_targets;
    for (size_t i = 0; i < func.words.size(); i++) {
        // The stored words have their bytes reversed: 0xE0FFBD27 becomes 0x27BDFFE0, which is
        // addiu sp, sp, -32.
        const Instruction& instr =
            instructions.emplace_back(__builtin_bswap32(func.words[i]), uint32_t(func.vram + 4 * i));
        if (instr.is_branch()) {
            branch_targets.insert(instr.branch_target());
        } else if (instr.id() == InstrId::j) {
            branch_targets.insert(instr.jump_target());
        }
    }

    std::vector<JumpTable> jump_tables;
    if (!analyze_function(context, func, instructions, jump_tables)) {
        fmt::print(stderr, "Failed to analyze {}\n", func.name);
        output.clear();
        return false;
    }
    std::unordered_set<uint32_t> table_loads, got_adds;
    for (const JumpTable& table : jump_tables) {
        table_loads.insert(table.lw_vram);
        got_adds.insert(table.gp_addu_vram);
        // Each case of the emitted switch is a goto, so each entry needs a label.
        branch_targets.insert(table.entries.begin(), table.entries.end());
    }

    static const Section no_section;
    const Section& section =
        func.section_index < context.sections.size() ? context.sections[func.section_index] : no_section;
    const FunctionTranslation fn{context,    function_index, func,   instructions, jump_tables,
                                 table_loads, got_adds,      output, tag_reference_relocations, static_funcs};

    auto next_label = branch_targets.begin();
    // This cursor only moves forward, so the section's relocations must be sorted by address.
    size_t reloc_index = 0;
    size_t skip_count = 0;
    size_t after_label_index = 0;
    InstructionFlags previous;
    for (size_t i = 0; i < instructions.size(); i++) {
        const uint32_t vram = instructions[i].vram();
        // The goto comes before the slot's label: a likely branch that isn't taken skips the slot,
        // while a jump to that label still runs it.
        if (previous.is_likely) generator.emit_goto(fmt::format("skip_{}", skip_count));
        for (; next_label != branch_targets.end() && *next_label <= vram; ++next_label) {
            generator.emit_label(fmt::format("L_{:08X}", *next_label));
        }
        while (reloc_index + 1 < section.relocs.size() && section.relocs[reloc_index].address < vram) reloc_index++;

        InstructionFlags flags;
        if (!process_instruction(generator, fn, i, false, previous.needs_after_label, after_label_index, reloc_index,
                                 flags)) {
            fmt::print(stderr, "Error in recompiling {}, clearing output file\n", func.name);
            output.clear();
            return false;
        }
        // Advanced only once the label is out, so the call's goto and the label after its slot
        // share one number.
        if (previous.needs_after_label) after_label_index++;
        if (previous.is_likely) {
            output << "    ";
            generator.emit_label(fmt::format("skip_{}", skip_count));
            skip_count++;
        }
        previous = flags;
    }
    generator.emit_function_end();
    return true;
}

// The template body is visible only in this source file, so another generator type needs its own
// instantiation here.
template bool recompile_function_impl<Generator>(Generator&, const Context&, size_t, std::ostream&,
                                                 std::span<std::vector<uint32_t>>, bool);
template bool recompile_function_impl<CGenerator>(CGenerator&, const Context&, size_t, std::ostream&,
                                                  std::span<std::vector<uint32_t>>, bool);

bool recompile_function_custom(Generator& generator, const Context& context, size_t function_index,
                               std::ostream& output, std::span<std::vector<uint32_t>> static_funcs,
                               bool tag_reference_relocations) {
    return recompile_function_impl(generator, context, function_index, output, static_funcs,
                                   tag_reference_relocations);
}

}  // namespace MipsRecomp
