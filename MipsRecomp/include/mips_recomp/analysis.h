// Function analysis: one forward pass over a function that finds the
// indirect jumps going through jump tables and reads the tables' entries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mips_recomp/context.h"
#include "mips_recomp/instruction.h"

namespace MipsRecomp {

struct JumpTable {
    uint32_t vram = 0;          // first entry
    uint32_t addend_reg = 0;    // register holding index * 4
    uint32_t rom = 0;           // position of the table in the ROM image
    uint32_t lw_vram = 0;       // the lw that loads the entry
    uint32_t addu_vram = 0;     // the addu that adds the offset to the base
    uint32_t gp_addu_vram = 0;  // the addu that adds $gp to the entry (GOT tables), else 0
    uint32_t jr_vram = 0;
    uint16_t section_index = 0;
    std::optional<uint32_t> got_offset;  // GOT slot of the base, from gp_ram_addr
    std::vector<uint32_t> entries;
};

// What the analysis knows of one register or stack slot; all clear at first.
struct RegisterState {
    uint32_t lui_value = 0;
    uint32_t addiu_value = 0;
    uint32_t addu_vram = 0;
    uint8_t addend_reg = 0;
    uint32_t got_offset = 0;
    bool has_lui = false;
    bool has_addiu = false;
    bool has_addend = false;
    bool has_got_offset = false;

    uint32_t loaded_lw_vram = 0;
    uint32_t loaded_addu_vram = 0;
    uint32_t loaded_address = 0;
    uint8_t loaded_addend_reg = 0;
    bool has_loaded = false;
    bool has_got_loaded = false;
    uint32_t gp_addu_vram = 0;
};

// Updates the states for one instruction and may append a table; false after
// printing one line.
bool analyze_instruction(const Instruction& instr, const Function& func, std::vector<JumpTable>& jtbls,
                         std::span<RegisterState, 32> reg_states, std::vector<RegisterState>& stack_states,
                         bool has_gp);

// Fills jtbls (sorted by vram, with their entries) for the function's decoded
// instructions; false after printing one line.
bool analyze_function(const Context& context, const Function& func, std::span<const Instruction> instructions,
                      std::vector<JumpTable>& jtbls);

}  // namespace MipsRecomp
