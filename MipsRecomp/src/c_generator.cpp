/*
 * Writes the C text for a recompiled function to an output stream, one statement or fragment per
 * call. The process_ methods turn operation records into assignments and stores, with
 * operand_text, wrapped_text and expression building the pieces in memory buffers first. The emit_
 * methods write control flow, calls and special instructions. Fragments depend on each other:
 * emit_function_start declares the locals hi, lo, result and c1cs that later statements use, and
 * the blocks opened for branches and switches need their matching close calls. recompile_function
 * creates the generator and leaves the order of calls to recompile_function_impl.
 */
#include "mips_recomp/c_generator.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "mips_recomp/recompiler.h"

namespace MipsRecomp {

namespace {

using Buffer = fmt::memory_buffer;

// How expression spells an operation. With both fields set the result is func(a infix b), so
// {"S32", "<<"} gives S32(a << b) and {"~", "|"} gives ~(a | b). With func alone it is func(a, b),
// with infix alone a infix b, and with neither a constant. Rows are found by enumerator value
// only, so a new enumerator needs its row at the same position; a table that is too short still
// compiles, with empty rows at its end.
struct Spelling {
    std::string_view func;
    std::string_view infix;
};

// By BinaryOpType.
constexpr std::array<Spelling, size_t(BinaryOpType::Count)> kSpellings{{
    {"ADD32", ""}, {"SUB32", ""}, {"", "+"}, {"", "-"}, {"", "+"}, {"", "+"}, {"", "-"}, {"", "-"},
    {"MUL_S", ""}, {"MUL_D", ""}, {"DIV_S", ""}, {"DIV_D", ""},
    {"", "&"}, {"", "|"}, {"~", "|"}, {"", "^"},
    {"S32", "<<"}, {"", "<<"}, {"S32", ">>"}, {"", ">>"}, {"S32", ">>"}, {"", ">>"},
    {"", "=="}, {"", "!="}, {"", "<"}, {"", "<="}, {"", ">"}, {"", ">="},
    {"", "=="}, {"", "<"}, {"", "<="}, {"", "=="}, {"", "<"}, {"", "<="},
    {"LD", ""}, {"MEM_W", ""}, {"MEM_WU", ""}, {"MEM_H", ""}, {"MEM_HU", ""}, {"MEM_B", ""}, {"MEM_BU", ""},
    {"do_ldl", ""}, {"do_ldr", ""}, {"do_lwl", ""}, {"do_lwr", ""},
    {"", ""}, {"", ""},
}};

// Text put before and after an operand. {"(", " & 31)"} turns ctx->r5 into (ctx->r5 & 31). The row
// order must follow UnaryOpType, just as kSpellings follows its own enum.
struct Wrapper {
    std::string_view prefix;
    std::string_view suffix;
};

// By UnaryOpType.
constexpr std::array<Wrapper, size_t(UnaryOpType::Count)> kWrappers{{
    {"", ""}, {"S32(", ")"}, {"U32(", ")"}, {"SIGNED(", ")"}, {"", ""}, {"S32(", " << 16)"},
    {"(", " & 31)"}, {"(", " & 63)"}, {"(int32_t)", ""},
    {"-", ""}, {"-", ""}, {"fabsf(", ")"}, {"fabs(", ")"}, {"sqrtf(", ")"}, {"sqrt(", ")"},
    {"CVT_S_W(", ")"}, {"CVT_W_S(", ")"}, {"CVT_D_W(", ")"}, {"CVT_W_D(", ")"}, {"CVT_D_S(", ")"},
    {"CVT_S_D(", ")"}, {"CVT_D_L(", ")"}, {"CVT_L_D(", ")"}, {"CVT_S_L(", ")"}, {"CVT_L_S(", ")"},
    {"TRUNC_W_S(", ")"}, {"TRUNC_W_D(", ")"}, {"TRUNC_L_S(", ")"}, {"TRUNC_L_D(", ")"},
    {"lroundf(", ")"}, {"lround(", ")"}, {"llroundf(", ")"}, {"llround(", ")"},
    {"S32(ceilf(", "))"}, {"S32(ceil(", "))"}, {"S64(ceilf(", "))"}, {"S64(ceil(", "))"},
    {"S32(floorf(", "))"}, {"S32(floor(", "))"}, {"S64(floorf(", "))"}, {"S64(floor(", "))"},
}};

void append(Buffer& out, std::string_view text) { out.append(text.data(), text.data() + text.size()); }

// Register 0 always reads as zero on MIPS, so it becomes the literal 0. That text cannot stand on
// the left of an assignment, which is why the process_ methods check writes_zero_register first.
void register_text(Buffer& out, int reg) {
    if (reg == 0) {
        append(out, "0");
    } else {
        fmt::format_to(std::back_inserter(out), "ctx->r{}", reg);
    }
}

// Replaces an immediate by a macro call that names the target section and the offset in it, for
// example REF_RELOC_HI16(3, 0X1234) when the tag marks a reference section. Only the HI16 and LO16
// types fit a 16-bit immediate here; others throw.
void reloc_text(Buffer& out, const InstructionContext& ctx) {
    const std::string_view ref = ctx.reloc_tag_as_reference ? "REF_" : "";
    switch (ctx.reloc_type) {
        case RelocType::R_MIPS_HI16:
            fmt::format_to(std::back_inserter(out), "{}RELOC_HI16({}, {:#X})", ref, ctx.reloc_section_index,
                           ctx.reloc_target_section_offset);
            break;
        case RelocType::R_MIPS_LO16:
            fmt::format_to(std::back_inserter(out), "{}RELOC_LO16({}, {:#X})", ref, ctx.reloc_section_index,
                           ctx.reloc_target_section_offset);
            break;
        default:
            throw std::runtime_error(fmt::format("Unexpected reloc type {}\n", int(ctx.reloc_type)));
    }
}

// Text for the 32-bit word of a floating-point register. Even registers use their own low word,
// while odd ones go through the f_odd pointer: register 5 gives ctx->f_odd[(5 - 1) * 2], which is
// element 8.
void fpr_word_text(Buffer& out, int fpr) {
    if (fpr & 1) {
        fmt::format_to(std::back_inserter(out), "ctx->f_odd[({} - 1) * 2]", fpr);
    } else {
        fmt::format_to(std::back_inserter(out), "ctx->f{}.u32l", fpr);
    }
}

// Writes the C text of one operand, taking register numbers and immediates from ctx. The same text
// serves for reading and for assignment, so a register operand stays a plain lvalue, except for
// general register 0.
void operand_text(Buffer& out, Operand op, const InstructionContext& ctx) {
    auto it = std::back_inserter(out);
    switch (op) {
        case Operand::Rd: return register_text(out, ctx.rd);
        case Operand::Rs: return register_text(out, ctx.rs);
        case Operand::Rt: return register_text(out, ctx.rt);
        case Operand::Fd: fmt::format_to(it, "ctx->f{}.fl", ctx.fd); return;
        case Operand::Fs: fmt::format_to(it, "ctx->f{}.fl", ctx.fs); return;
        case Operand::Ft: fmt::format_to(it, "ctx->f{}.fl", ctx.ft); return;
        case Operand::FdDouble: fmt::format_to(it, "ctx->f{}.d", ctx.fd); return;
        case Operand::FsDouble: fmt::format_to(it, "ctx->f{}.d", ctx.fs); return;
        case Operand::FtDouble: fmt::format_to(it, "ctx->f{}.d", ctx.ft); return;
        case Operand::FdU32L: return fpr_word_text(out, ctx.fd);
        case Operand::FsU32L: return fpr_word_text(out, ctx.fs);
        case Operand::FtU32L: return fpr_word_text(out, ctx.ft);
        case Operand::FdU64: fmt::format_to(it, "ctx->f{}.u64", ctx.fd); return;
        case Operand::FsU64: fmt::format_to(it, "ctx->f{}.u64", ctx.fs); return;
        case Operand::FtU64: fmt::format_to(it, "ctx->f{}.u64", ctx.ft); return;
        case Operand::ImmU16:
            // A relocated immediate is known only through its macro, so the number in the
            // instruction word is not printed.
            if (ctx.reloc_type != RelocType::R_MIPS_NONE) return reloc_text(out, ctx);
            fmt::format_to(it, "{:#X}", ctx.imm16);
            return;
        case Operand::ImmS16:
            if (ctx.reloc_type != RelocType::R_MIPS_NONE) {
                // The cast keeps the relocated half signed, like the plain number printed below.
                append(out, "(int16_t)");
                return reloc_text(out, ctx);
            }
            // Negative values print with a sign: 0xFFF0 becomes -0X10.
            fmt::format_to(it, "{:#X}", int16_t(ctx.imm16));
            return;
        case Operand::Sa: fmt::format_to(it, "{}", ctx.sa); return;
        // The shift field holds only 0 to 31, so shifts of 32 to 63 add 32 in the emitted text: a
        // field of 4 gives (4 + 32).
        case Operand::Sa32: fmt::format_to(it, "({} + 32)", ctx.sa); return;
        case Operand::Cop1cs: append(out, "c1cs"); return;
        case Operand::Hi: append(out, "hi"); return;
        case Operand::Lo: append(out, "lo"); return;
        case Operand::Zero: append(out, "0"); return;
        // These leave the switch and reach the throw below.
        case Operand::FdU32H:
        case Operand::FsU32H:
        case Operand::FtU32H:
            break;
    }
    throw std::logic_error("The high word of a floating-point register has no C text");
}

// Surrounds the operand text with the conversion that the operation asks for; an operation with an
// empty row leaves the operand as it is.
void wrapped_text(Buffer& out, UnaryOpType operation, Operand op, const InstructionContext& ctx) {
    const Wrapper& w = kWrappers[size_t(operation)];
    append(out, w.prefix);
    operand_text(out, op, ctx);
    append(out, w.suffix);
}

// True when the destination is general register 0, whose writes MIPS discards. Floating-point
// destinations are not tested, because floating-point register 0 is an ordinary register.
bool writes_zero_register(Operand op, const InstructionContext& ctx) {
    return (op == Operand::Rd && ctx.rd == 0) || (op == Operand::Rs && ctx.rs == 0) ||
           (op == Operand::Rt && ctx.rt == 0);
}

// The expression of a binary record or a branch comparison; output is the
// destination's text (empty for a branch).
void expression(Buffer& out, BinaryOpType type, const BinaryOperands& operands, const InstructionContext& ctx,
                std::string_view output) {
    // These buffers own the text that at and bt point into, so they must live until the end of the
    // function.
    Buffer a, b;
    wrapped_text(a, operands.operand_operations[0], operands.operands[0], ctx);
    wrapped_text(b, operands.operand_operations[1], operands.operands[1], ctx);
    const std::string_view at(a.data(), a.size()), bt(b.data(), b.size());
    // A bare zero on the right allows the short forms below: equality becomes !a and inequality
    // becomes just a.
    const bool plain_zero =
        operands.operands[1] == Operand::Zero && operands.operand_operations[1] == UnaryOpType::None;
    const Spelling& s = kSpellings[size_t(type)];
    auto it = std::back_inserter(out);
    const Operand first = operands.operands[0];
    // Less on integer registers is written out as 1 or 0. Comparisons with a bare zero, and those
    // whose first operand is Fs or FsDouble, skip this and use the plain infix form.
    if (type == BinaryOpType::Less && !plain_zero && first != Operand::Fs && first != Operand::FsDouble) {
        fmt::format_to(it, "{} {} {} ? 1 : 0", at, s.infix, bt);
    } else if (type == BinaryOpType::Equal && plain_zero) {
        fmt::format_to(it, "!{}", at);
    } else if (type == BinaryOpType::NotEqual && plain_zero) {
        append(out, at);
    } else if (type == BinaryOpType::LDL || type == BinaryOpType::LDR || type == BinaryOpType::LWL ||
               type == BinaryOpType::LWR) {
        // The unaligned loads replace only part of the destination, so its current text is passed
        // as an argument. This test must come before the func-only case, which would leave that
        // argument out.
        fmt::format_to(it, "{}(rdram, {}, {}, {})", s.func, output, at, bt);
    } else if (!s.func.empty() && !s.infix.empty()) {
        fmt::format_to(it, "{}({} {} {})", s.func, at, s.infix, bt);
    } else if (!s.func.empty()) {
        fmt::format_to(it, "{}({}, {})", s.func, at, bt);
    } else if (!s.infix.empty()) {
        fmt::format_to(it, "{} {} {}", at, s.infix, bt);
    } else {
        // No spelling at all means a constant condition.
        append(out, type == BinaryOpType::True ? "1" : "0");
    }
}

// The view borrows the buffer's storage, so it must not be used after the buffer changes or goes
// away.
std::string_view view(const Buffer& b) { return {b.data(), b.size()}; }

// A one-register statement: the pattern with the register text.
void register_statement(std::ostream& out, fmt::format_string<std::string_view> pattern, int reg) {
    Buffer r;
    register_text(r, reg);
    fmt::print(out, pattern, view(r));
}

// Built from the address of the jr, so the declaration and the switch agree on the name and two
// jumps in one function do not clash. A jr at 0x80001234 gives jr_addend_80001234.
std::string jtbl_addend_name(const JumpTable& jtbl) { return fmt::format("jr_addend_{:08X}", jtbl.jr_vram); }

}  // namespace

void CGenerator::process_binary_op(const BinaryOp& op, const InstructionContext& ctx) {
    // The whole statement is dropped, including a load, when its result goes to register 0.
    if (writes_zero_register(op.output, ctx)) return;
    Buffer out, expr;
    operand_text(out, op.output, ctx);
    // The destination text goes in as well, because the unaligned loads read it.
    expression(expr, op.type, op.operands, ctx, view(out));
    fmt::print(output_, "{} = {};\n", view(out), view(expr));
}

void CGenerator::process_unary_op(const UnaryOp& op, const InstructionContext& ctx) {
    if (writes_zero_register(op.output, ctx)) return;
    Buffer out, in;
    operand_text(out, op.output, ctx);
    wrapped_text(in, op.operation, op.input, ctx);
    fmt::print(output_, "{} = {};\n", view(out), view(in));
}

// Writes one store from the value, the base register rs and the signed offset. There is no test
// for register 0, since storing it is the normal way to write zero: MEM_W(0X10, ctx->r29) = 0. The
// integer and floating-point forms share a case because value_input already selects the right
// register text.
void CGenerator::process_store_op(const StoreOp& op, const InstructionContext& ctx) {
    Buffer value, base, offset;
    operand_text(value, op.value_input, ctx);
    register_text(base, ctx.rs);
    operand_text(offset, Operand::ImmS16, ctx);
    const auto v = view(value), r = view(base), m = view(offset);
    switch (op.type) {
        case StoreOpType::SD:
        // SD takes the value first, whereas the MEM_ macros are assigned to and the partial stores
        // take the value last.
        case StoreOpType::SDC1: fmt::print(output_, "SD({}, {}, {});\n", v, m, r); return;
        case StoreOpType::SW:
        case StoreOpType::SWC1: fmt::print(output_, "MEM_W({}, {}) = {};\n", m, r, v); return;
        case StoreOpType::SH: fmt::print(output_, "MEM_H({}, {}) = {};\n", m, r, v); return;
        case StoreOpType::SB: fmt::print(output_, "MEM_B({}, {}) = {};\n", m, r, v); return;
        case StoreOpType::SDL: fmt::print(output_, "do_sdl(rdram, {}, {}, {});\n", m, r, v); return;
        case StoreOpType::SDR: fmt::print(output_, "do_sdr(rdram, {}, {}, {});\n", m, r, v); return;
        case StoreOpType::SWL: fmt::print(output_, "do_swl(rdram, {}, {}, {});\n", m, r, v); return;
        case StoreOpType::SWR: fmt::print(output_, "do_swr(rdram, {}, {}, {});\n", m, r, v); return;
    }
    throw std::runtime_error("Unhandled store op");
}

// Opens the body and declares the locals shared by its statements: hi and lo for multiply and
// divide results, result for the 64-bit product, and c1cs for the floating-point condition.
void CGenerator::emit_function_start(const std::string& function_name, size_t) {
    fmt::print(output_,
               "ZRV_FUNC void {}(uint8_t* rdram, zrv_context* ctx) {{\n"
               "    uint64_t hi = 0, lo = 0, result = 0;\n"
               "    int c1cs = 0;\n",
               function_name);
}

// The semicolon is an empty statement, so a label emitted last in the body still has a statement
// after it, as C requires before C23.
void CGenerator::emit_function_end() { output_ << ";}\n"; }

// Emits a call whose target is looked up from its guest address when the generated code runs.
void CGenerator::emit_function_call_lookup(uint32_t addr) {
    fmt::print(output_, "LOOKUP_FUNC(0x{:08X})(rdram, ctx);\n", addr);
}

void CGenerator::emit_function_call_by_register(int reg) { register_statement(output_, "LOOKUP_FUNC({})(rdram, ctx);\n", reg); }

// Calls the symbol by name. The indices go unchecked to get_reference_symbol, so they must belong
// to the context.
void CGenerator::emit_function_call_reference_symbol(const Context& context, uint16_t section_index,
                                                     size_t symbol_index, uint32_t) {
    fmt::print(output_, "{}(rdram, ctx);\n", context.get_reference_symbol(section_index, symbol_index).name);
}

// function_index must be a valid index into context.functions; it is not checked here.
void CGenerator::emit_function_call(const Context& context, size_t function_index) {
    fmt::print(output_, "{}(rdram, ctx);\n", context.functions[function_index].name);
}

void CGenerator::emit_named_function_call(const std::string& function_name) {
    fmt::print(output_, "{}(rdram, ctx);\n", function_name);
}

void CGenerator::emit_goto(const std::string& target) { fmt::print(output_, "    goto {};\n", target); }

void CGenerator::emit_label(const std::string& label_name) { fmt::print(output_, "{}:\n", label_name); }

// Saves the index register under the jump's own name at the point of the call. The register may be
// overwritten before the jr, as when the table word is loaded into it, and emit_switch then reads
// the saved copy. The declaration must therefore come first in the output.
void CGenerator::emit_jtbl_addend_declaration(const JumpTable& jtbl, int reg) {
    Buffer r;
    register_text(r, reg);
    fmt::print(output_, "gpr {} = {};\n", jtbl_addend_name(jtbl), view(r));
}

// Opens an if block that stays open until emit_branch_close. The output text is empty because a
// condition has no destination.
void CGenerator::emit_branch_condition(const ConditionalBranchOp& op, const InstructionContext& ctx) {
    Buffer expr;
    expression(expr, op.comparison, op.operands, ctx, "");
    fmt::print(output_, "if ({}) {{\n", view(expr));
}

void CGenerator::emit_branch_close() { output_ << "}\n"; }

// The saved addend is a byte offset into a table of 4-byte entries, so it is shifted right by two:
// offset 12 selects case 3.
void CGenerator::emit_switch(const Context&, const JumpTable& jtbl, int) {
    fmt::print(output_, "switch ({} >> 2) {{\n", jtbl_addend_name(jtbl));
}

// case_index counts table entries, not bytes, to match the shifted value in emit_switch. The label
// must exist in the same function.
void CGenerator::emit_case(int case_index, const std::string& target_label) {
    fmt::print(output_, "case {}: goto {}; break;\n", case_index, target_label);
}

// Catches an index outside the emitted cases and reports the addresses of the jump and of the
// table. It belongs before emit_switch_close.
void CGenerator::emit_switch_error(uint32_t instr_vram, uint32_t jtbl_vram) {
    fmt::print(output_, "default: switch_error(__func__, 0x{:08X}, 0x{:08X});\n", instr_vram, jtbl_vram);
}

void CGenerator::emit_switch_close() { output_ << "}\n"; }

// With tracing on, two statements are written instead of one, so a conditional return relies on
// the braces of emit_branch_condition.
void CGenerator::emit_return(const Context& context, size_t) {
    if (context.trace_mode) output_ << "TRACE_RETURN()\n    ";
    output_ << "return;\n";
}

// Ends with indentation rather than a finished line, so the statement checked by it follows
// directly.
void CGenerator::emit_check_fr(int fpr) { fmt::print(output_, "CHECK_FR(ctx, {});\n    ", fpr); }

// No newline is written, so the checked statement continues on the same line.
void CGenerator::emit_check_nan(int fpr, bool is_double) {
    fmt::print(output_, "NAN_CHECK(ctx->f{}.{}); ", fpr, is_double ? "d" : "fl");
}

void CGenerator::emit_cop0_status_read(int reg) { register_statement(output_, "{} = cop0_status_read(ctx);\n", reg); }

// Unlike the other register statements, this one ends without a newline.
void CGenerator::emit_cop0_status_write(int reg) { register_statement(output_, "cop0_status_write(ctx, {});", reg); }

void CGenerator::emit_cop1_cs_read(int reg) { register_statement(output_, "{} = get_cop1_cs();\n", reg); }

void CGenerator::emit_cop1_cs_write(int reg) { register_statement(output_, "set_cop1_cs({});\n", reg); }

// Writes hi and lo from two registers; for divisions reg1 is the dividend and reg2 the divisor.
// Ids other than the eight listed write nothing.
void CGenerator::emit_muldiv(InstrId instr_id, int reg1, int reg2) {
    Buffer x, y;
    register_text(x, reg1);
    register_text(y, reg2);
    const auto a = view(x), b = view(y);
    switch (instr_id) {
        case InstrId::mult:
            // The 64-bit product goes through result and is split into halves: 0x10000 times
            // 0x10000 is 0x100000000, which leaves lo 0 and hi 1.
            fmt::print(output_,
                       "result = S64(S32({})) * S64(S32({})); lo = S32(result >> 0); hi = S32(result >> 32);\n", a,
                       b);
            break;
        case InstrId::multu:
            // The factors are unsigned, but both halves still pass through S32, since MIPS keeps
            // 32-bit results sign-extended in 64-bit registers.
            fmt::print(output_,
                       "result = U64(U32({})) * U64(U32({})); lo = S32(result >> 0); hi = S32(result >> 32);\n", a,
                       b);
            break;
        // A 64 by 64 bit product needs 128 bits and does not fit in result, so hi and lo are
        // passed by address.
        case InstrId::dmult: fmt::print(output_, "DMULT(S64({}), S64({}), &lo, &hi);\n", a, b); break;
        case InstrId::dmultu: fmt::print(output_, "DMULTU(U64({}), U64({}), &lo, &hi);\n", a, b); break;
        // Checked: a zero divisor and the most negative dividend over -1 must not trap.
        case InstrId::div: fmt::print(output_, "DIV(S64(S32({})), S64(S32({})), &lo, &hi);\n", a, b); break;
        case InstrId::divu: fmt::print(output_, "DIVU(U64(U32({})), U64(U32({})), &lo, &hi);\n", a, b); break;
        case InstrId::ddiv: fmt::print(output_, "DDIV(S64({}), S64({}), &lo, &hi);\n", a, b); break;
        case InstrId::ddivu: fmt::print(output_, "DDIVU(U64({}), U64({}), &lo, &hi);\n", a, b); break;
        default: break;
    }
}

void CGenerator::emit_syscall(uint32_t instr_vram) {
    fmt::print(output_, "zrv_syscall_handler(rdram, ctx, 0x{:08X});\n", instr_vram);
}

// The address is written in decimal, so 0x80001000 appears as 2147487744.
void CGenerator::emit_do_break(uint32_t instr_vram) { fmt::print(output_, "do_break({});\n", instr_vram); }

void CGenerator::emit_pause_self() { output_ << "pause_self(rdram);\n"; }

// event_index is relative; the emitted code adds base_event_index, a name that must be visible
// where the generated function is compiled.
void CGenerator::emit_trigger_event(uint32_t event_index) {
    fmt::print(output_, "zrv_trigger_event(rdram, ctx, base_event_index + {});\n", event_index);
}

// The text must stay on one line, because anything after a line break would be read as C code.
void CGenerator::emit_comment(const std::string& comment) { fmt::print(output_, "// {}\n", comment); }

bool recompile_function(const Context& context, size_t function_index, std::ostream& output,
                        std::span<std::vector<uint32_t>> static_funcs, bool tag_reference_relocations) {
    CGenerator generator(output);
    return recompile_function_impl(generator, context, function_index, output, static_funcs,
                                   tag_reference_relocations);
}

}  // namespace MipsRecomp
