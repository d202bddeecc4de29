// The abstract code generator the translator drives, the operation records
// of the table-driven instructions and the four tables that map a decoded
// instruction to its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "mips_recomp/analysis.h"
#include "mips_recomp/context.h"
#include "mips_recomp/instruction.h"

namespace MipsRecomp {

// What an operand of an operation record denotes.
enum class Operand : uint32_t {
    Rd,
    Rs,
    Rt,
    Fd,  // single precision
    Fs,
    Ft,
    FdDouble,
    FsDouble,
    FtDouble,
    FdU32L,  // the register's 32-bit word (odd registers through the odd view)
    FsU32L,
    FtU32L,
    FdU32H,  // reserved: no table row and no generator uses these
    FsU32H,
    FtU32H,
    FdU64,
    FsU64,
    FtU64,
    ImmU16,
    ImmS16,
    Sa,
    Sa32,    // sa + 32
    Cop1cs,  // the floating-point condition flag
    Hi,
    Lo,
    Zero,
};

// A unary operation, and the operation applied to each operand of a binary
// record or a branch.
enum class UnaryOpType : uint32_t {
    None,
    ToS32,
    ToU32,
    ToS64,
    ToU64,
    Lui,
    Mask5,
    Mask6,
    ToInt32,
    NegateFloat,
    NegateDouble,
    AbsFloat,
    AbsDouble,
    SqrtFloat,
    SqrtDouble,
    ConvertSFromW,
    ConvertWFromS,
    ConvertDFromW,
    ConvertWFromD,
    ConvertDFromS,
    ConvertSFromD,
    ConvertDFromL,
    ConvertLFromD,
    ConvertSFromL,
    ConvertLFromS,
    TruncateWFromS,
    TruncateWFromD,
    TruncateLFromS,
    TruncateLFromD,
    RoundWFromS,
    RoundWFromD,
    RoundLFromS,
    RoundLFromD,
    CeilWFromS,
    CeilWFromD,
    CeilLFromS,
    CeilLFromD,
    FloorWFromS,
    FloorWFromD,
    FloorLFromS,
    FloorLFromD,
    Count,
};

enum class BinaryOpType : uint32_t {
    Add32,
    Sub32,
    Add64,
    Sub64,
    AddFloat,
    AddDouble,
    SubFloat,
    SubDouble,
    MulFloat,
    MulDouble,
    DivFloat,
    DivDouble,
    And64,
    Or64,
    Nor64,
    Xor64,
    Sll32,
    Sll64,
    Srl32,
    Srl64,
    Sra32,
    Sra64,
    Equal,
    NotEqual,
    Less,  // signed when operand 1's operation is ToS64
    LessEq,
    Greater,
    GreaterEq,
    EqualFloat,
    LessFloat,
    LessEqFloat,
    EqualDouble,
    LessDouble,
    LessEqDouble,
    LD,
    LW,
    LWU,
    LH,
    LHU,
    LB,
    LBU,
    LDL,
    LDR,
    LWL,
    LWR,
    True,
    False,
    Count,
};

enum class StoreOpType : uint32_t {
    SD,
    SDL,
    SDR,
    SW,
    SWL,
    SWR,
    SH,
    SB,
    SDC1,
    SWC1,
};

struct UnaryOp {
    UnaryOpType operation;
    Operand output;
    Operand input;
    bool check_fr;
    bool check_nan;
};

struct BinaryOperands {
    UnaryOpType operand_operations[2];
    Operand operands[2];
};

struct BinaryOp {
    BinaryOpType type;
    Operand output;
    BinaryOperands operands;
    bool check_fr;
    bool check_nan;
};

struct ConditionalBranchOp {
    BinaryOpType comparison;
    BinaryOperands operands;
    bool link;    // the taken branch is a call
    bool likely;  // the delay slot runs only when the branch is taken
};

struct StoreOp {
    StoreOpType type;
    Operand value_input;
};

// The fields of one instruction and its relocation, handed with each record.
struct InstructionContext {
    int32_t rd = 0;
    int32_t rs = 0;
    int32_t rt = 0;
    int32_t sa = 0;
    int32_t fd = 0;
    int32_t fs = 0;
    int32_t ft = 0;
    int32_t cop1_cs = 0;
    uint16_t imm16 = 0;
    bool reloc_tag_as_reference = false;
    RelocType reloc_type = RelocType::R_MIPS_NONE;
    uint32_t reloc_section_index = 0;
    uint32_t reloc_target_section_offset = 0;
};

// Built before the program's entry, read-only afterwards.
extern const std::unordered_map<InstrId, BinaryOp> binary_ops;
extern const std::unordered_map<InstrId, UnaryOp> unary_ops;
extern const std::unordered_map<InstrId, ConditionalBranchOp> conditional_branch_ops;
extern const std::unordered_map<InstrId, StoreOp> store_ops;

// One guest function at a time: emit_function_start, the function's
// operations in guest order, emit_function_end. Owners destroy a generator
// through its concrete type.
class Generator {
public:
    virtual void process_binary_op(const BinaryOp& op, const InstructionContext& ctx) = 0;
    virtual void process_unary_op(const UnaryOp& op, const InstructionContext& ctx) = 0;
    virtual void process_store_op(const StoreOp& op, const InstructionContext& ctx) = 0;
    virtual void emit_function_start(const std::string& function_name, size_t func_index) = 0;
    virtual void emit_function_end() = 0;
    virtual void emit_function_call_lookup(uint32_t addr) = 0;
    virtual void emit_function_call_by_register(int reg) = 0;
    virtual void emit_function_call_reference_symbol(const Context& context, uint16_t section_index,
                                                     size_t symbol_index, uint32_t target_section_offset) = 0;
    virtual void emit_function_call(const Context& context, size_t function_index) = 0;
    virtual void emit_named_function_call(const std::string& function_name) = 0;
    virtual void emit_goto(const std::string& target) = 0;
    virtual void emit_label(const std::string& label_name) = 0;
    virtual void emit_jtbl_addend_declaration(const JumpTable& jtbl, int reg) = 0;
    virtual void emit_branch_condition(const ConditionalBranchOp& op, const InstructionContext& ctx) = 0;
    virtual void emit_branch_close() = 0;
    virtual void emit_switch(const Context& context, const JumpTable& jtbl, int reg) = 0;
    virtual void emit_case(int case_index, const std::string& target_label) = 0;
    virtual void emit_switch_error(uint32_t instr_vram, uint32_t jtbl_vram) = 0;
    virtual void emit_switch_close() = 0;
    virtual void emit_return(const Context& context, size_t func_index) = 0;
    virtual void emit_check_fr(int fpr) = 0;
    virtual void emit_check_nan(int fpr, bool is_double) = 0;
    virtual void emit_cop0_status_read(int reg) = 0;
    virtual void emit_cop0_status_write(int reg) = 0;
    virtual void emit_cop1_cs_read(int reg) = 0;
    virtual void emit_cop1_cs_write(int reg) = 0;
    virtual void emit_muldiv(InstrId instr_id, int reg1, int reg2) = 0;
    virtual void emit_syscall(uint32_t instr_vram) = 0;
    virtual void emit_do_break(uint32_t instr_vram) = 0;
    virtual void emit_pause_self() = 0;
    virtual void emit_trigger_event(uint32_t event_index) = 0;
    virtual void emit_comment(const std::string& comment) = 0;

protected:
    ~Generator() = default;
};

}  // namespace MipsRecomp
