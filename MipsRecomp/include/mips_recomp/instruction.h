// MIPS III instruction decoder (the instruction set the R4300 executes).
// Every instruction has its own id, floating-point compares included; the
// raw fields are read straight from the word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace MipsRecomp {

enum class InstrId : uint16_t {
    invalid,
#define X(id, name, enc, sel, ops, flags) id,
#include "mips_recomp/instruction_list.inc"
#undef X
    count,
};

// What an operand of the disassembly stands for.
enum class InstrOperand : uint8_t {
    Rs,          // general register, bits 21-25
    Rt,          // general register, bits 16-20
    Rd,          // general register, bits 11-15
    Sa,          // shift amount, bits 6-10
    ImmS,        // 16-bit immediate, sign-extended
    ImmU,        // 16-bit immediate, zero-extended
    Mem,         // signed 16-bit offset and base register rs
    Branch,      // relative branch target
    JumpTarget,  // 26-bit jump target in the current 256 MiB region
    Fs,          // floating-point register, bits 11-15
    Ft,          // floating-point register, bits 16-20
    Fd,          // floating-point register, bits 6-10
    Cop0Reg,     // coprocessor 0 register, bits 11-15
    Cop1Cs,      // floating-point control register, bits 11-15
    CacheOp,     // cache operation, bits 16-20
    Code20,      // code of syscall and break, bits 6-25
    Code10,      // code of the register traps, bits 6-15
};

// Pseudo-instruction forms; each one on makes the decoder report the
// matching encodings under the pseudo's id.
struct DecoderOptions {
    bool pseudo_move = true;  // or rd, rs, $zero
    bool pseudo_not = true;   // nor rd, rs, $zero
    bool pseudo_negu = true;  // subu rd, $zero, rt
    bool pseudo_b = true;     // beq $zero, $zero
    bool pseudo_beqz = true;  // beq rs, $zero
    bool pseudo_bnez = true;  // bne rs, $zero
    bool pseudo_bal = true;   // bgezal $zero
};

// The options every decode uses unless it is given its own.
const DecoderOptions& decoder_options();
void set_decoder_options(const DecoderOptions& options);
// Switches off move, not, beqz, bnez and bal (b and negu stay on). Called
// once at start-up, before any mod is recompiled.
void disable_rabbitizer_pseudos();

class Instruction {
public:
    Instruction() = default;
    // The word in host order (already swapped from the guest's big-endian
    // bytes) and the address it lives at.
    Instruction(uint32_t word, uint32_t vram);
    Instruction(uint32_t word, uint32_t vram, const DecoderOptions& options);

    InstrId id() const { return id_; }
    uint32_t word() const { return word_; }
    uint32_t vram() const { return vram_; }
    bool is_valid() const { return id_ != InstrId::invalid; }

    // Raw fields.
    uint32_t opcode() const { return word_ >> 26; }
    uint32_t rs() const { return (word_ >> 21) & 31; }
    uint32_t rt() const { return (word_ >> 16) & 31; }
    uint32_t rd() const { return (word_ >> 11) & 31; }
    uint32_t sa() const { return (word_ >> 6) & 31; }
    uint32_t function() const { return word_ & 63; }
    uint32_t fs() const { return rd(); }
    uint32_t ft() const { return rt(); }
    uint32_t fd() const { return sa(); }
    uint32_t cop0_reg() const { return rd(); }
    uint32_t cop1_cs() const { return rd(); }
    uint32_t cache_op() const { return rt(); }
    uint16_t imm16() const { return static_cast<uint16_t>(word_); }
    int32_t simm16() const { return static_cast<int16_t>(word_); }
    uint32_t instr_index() const { return word_ & 0x03FFFFFF; }
    uint32_t code20() const { return (word_ >> 6) & 0xFFFFF; }
    uint32_t code10() const { return (word_ >> 6) & 0x3FF; }

    // Conditional and relative branches (b and bal included; j is a jump).
    bool is_branch() const;
    bool is_branch_likely() const;
    // j, jal, jr, jalr.
    bool is_jump() const;
    // j and jal: the target is in the instruction.
    bool is_jump_with_address() const;
    bool has_delay_slot() const { return is_branch() || is_jump(); }
    // Writes the return address: jal, jalr and the branch-and-link forms.
    bool does_link() const;
    // Whether the instruction writes the general register of its rd or rt
    // field (an implicit $ra counts for neither).
    bool modifies_rd() const;
    bool modifies_rt() const;

    // Target of a branch: the delay slot's address plus the offset.
    uint32_t branch_target() const { return vram_ + 4 + (static_cast<uint32_t>(simm16()) << 2); }
    // Target of j and jal.
    uint32_t jump_target() const { return ((vram_ + 4) & 0xF0000000) | (instr_index() << 2); }

    std::span<const InstrOperand> operands() const;
    std::string_view opcode_name() const;
    // One line, "mnemonic   operands". A non-empty target text replaces the
    // branch or jump target.
    std::string disassemble(std::string_view target_text = {}) const;

private:
    uint32_t word_ = 0;
    uint32_t vram_ = 0;
    InstrId id_ = InstrId::invalid;
};

std::string_view instr_id_name(InstrId id);
std::span<const InstrOperand> instr_id_operands(InstrId id);
// ABI name of a general register ("zero", "at", ... "ra").
std::string_view gpr_name(uint32_t reg);

}  // namespace MipsRecomp
