// The live generator's thin layer over asmjit: the run's state, the fixed
// register roles of a generated function, operand forms, calls with their
// argument set-up and rewritable absolute calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <asmjit/x86.h>

#include "live_unwind.h"
#include "mips_recomp/live_generator.h"

namespace MipsRecomp {

namespace x86 = asmjit::x86;

// Register roles. Callee-saved registers keep what lives across calls.
namespace reg {
inline const x86::Gp mem = x86::rbx;     // guest memory + 0x80000000: host address = mem + guest address
inline const x86::Gp ctx = x86::r12;     // the register context
inline const x86::Gp cop1cs = x86::r13;  // the floating-point condition flag
inline const x86::Gp hi = x86::r14;
inline const x86::Gp lo = x86::r15;
inline const x86::Gp r0 = x86::rax;      // scratch
inline const x86::Gp r1 = x86::rcx;
inline const x86::Gp r2 = x86::rdx;
inline const x86::Gp r3 = x86::rsi;
inline const x86::Gp call = x86::r11;    // target of absolute calls
inline const x86::Xmm fr0 = x86::xmm0;
inline const x86::Xmm fr1 = x86::xmm1;
}  // namespace reg

inline constexpr int32_t gpr_offset(int n) { return int32_t(offsetof(zrv_context, r0) + 8 * size_t(n)); }
inline constexpr int32_t fpr_offset(int n) { return int32_t(offsetof(zrv_context, f0) + 8 * size_t(n)); }

// Where an operand lives: an immediate, a slot of the register context (or
// of the odd-register view), or a callee-saved register.
struct Loc {
    enum class Kind { Imm, Mem, Reg } kind = Kind::Imm;
    int64_t imm = 0;
    x86::Mem mem;
    x86::Gp reg;

    static Loc immediate(int64_t v) { return {Kind::Imm, v, {}, {}}; }
    static Loc memory(const x86::Mem& m) { return {Kind::Mem, 0, m, {}}; }
    static Loc in_register(const x86::Gp& r) { return {Kind::Reg, 0, {}, r}; }
    bool is_imm() const { return kind == Kind::Imm; }
};

// Records the first assembler error; the run then fails.
class EmitErrors : public asmjit::ErrorHandler {
public:
    bool failed = false;
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
};

struct LiveGeneratorContext {
    asmjit::CodeHolder code;
    EmitErrors errors;
    std::unique_ptr<x86::Assembler> a;

    std::string function_name;
    std::unordered_map<std::string, asmjit::Label> labels;                   // placed in this function
    std::unordered_map<std::string, asmjit::Label> pending_jumps_by_label;   // named by gotos, not yet placed
    std::vector<asmjit::Label> func_labels;
    std::vector<bool> func_started;
    std::vector<size_t> local_calls;  // function indices called directly
    std::vector<std::vector<std::string>> switch_case_labels;
    std::vector<std::pair<std::vector<asmjit::Label>, std::unique_ptr<void*[]>>> resolved_jump_tables;
    std::vector<std::unique_ptr<void*[]>> unresolved_jump_table_storage;
    struct ReferenceJump {
        uint16_t section_index;
        uint32_t section_offset;
        size_t target_offset;  // code offset of the call's 64-bit target
    };
    std::vector<ReferenceJump> reference_symbol_jumps;
    std::multimap<size_t, size_t> import_jumps;  // import index -> code offset of the target
    struct SwitchError {
        uint32_t instr_vram;
        uint32_t jtbl_vram;
        asmjit::Label stub;
        std::string function_name;
    };
    std::vector<SwitchError> switch_errors;
    std::optional<asmjit::Label> cur_branch_jump;
    PrologueMarks prologue_marks;  // the same in every function

    x86::Assembler& as() { return *a; }
};

// The layer's operations, shared by the frame code and the operation records.
class LiveEmitter {
public:
    LiveEmitter(LiveGeneratorContext& c, const LiveGeneratorInputs& inputs, bool& errored)
        : c_(c), a_(*c.a), inputs_(inputs), errored_(errored) {}

    x86::Assembler& a() { return a_; }
    void fail() { errored_ = true; }

    // The operand's place; odd 32-bit views load the view pointer into view_reg.
    std::optional<Loc> operand(Operand op, const InstructionContext& ic, const x86::Gp& view_reg);
    // 64-bit value of a general-register-like operand into dst.
    void load(const x86::Gp& dst, const Loc& src);
    // Low 32 bits into dst, sign- or zero-extended to 64.
    void load_s32(const x86::Gp& dst, const Loc& src);
    void load_u32(const x86::Gp& dst, const Loc& src);
    void store(const Loc& dst, const x86::Gp& src);
    void store32(const Loc& dst, const x86::Gp& src);
    void load_float(const x86::Xmm& dst, const Loc& src, bool is_double);
    void store_float(const Loc& dst, const x86::Xmm& src, bool is_double);

    // The relocated address's current value into dst; false (and the run
    // fails) for a section index that names no table entry.
    bool load_reloc_address(const x86::Gp& dst, const InstructionContext& ic);
    bool load_reloc_address(const x86::Gp& dst, bool reference, uint32_t section_index, uint32_t offset);

    // rdi = guest memory, rsi = context.
    void guest_arguments();
    void call_absolute(const void* function);
    // mov r11, imm64; call r11 with the target patchable; gives the offset
    // of the 64-bit target in the code.
    size_t call_rewritable(uint64_t placeholder);
    void prologue();
    void epilogue();

private:
    LiveGeneratorContext& c_;
    x86::Assembler& a_;
    const LiveGeneratorInputs& inputs_;
    bool& errored_;
};

}  // namespace MipsRecomp
