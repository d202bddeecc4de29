#include "live_emitter.h"

namespace MipsRecomp {

std::optional<Loc> LiveEmitter::operand(Operand op, const InstructionContext& ic, const x86::Gp& view_reg) {
    auto gpr = [](int n) {
        return n == 0 ? Loc::immediate(0) : Loc::memory(x86::qword_ptr(reg::ctx, gpr_offset(n)));
    };
    auto fpr = [](int n) { return Loc::memory(x86::qword_ptr(reg::ctx, fpr_offset(n))); };
    auto word = [&](int n) {
        if ((n & 1) == 0) return fpr(n);
        a_.mov(view_reg, x86::qword_ptr(reg::ctx, int32_t(offsetof(zrv_context, f_odd))));
        return Loc::memory(x86::qword_ptr(view_reg, 8 * (n - 1)));
    };
    switch (op) {
        case Operand::Rd: return gpr(ic.rd);
        case Operand::Rs: return gpr(ic.rs);
        case Operand::Rt: return gpr(ic.rt);
        case Operand::Fd:
        case Operand::FdDouble:
        case Operand::FdU64: return fpr(ic.fd);
        case Operand::Fs:
        case Operand::FsDouble:
        case Operand::FsU64: return fpr(ic.fs);
        case Operand::Ft:
        case Operand::FtDouble:
        case Operand::FtU64: return fpr(ic.ft);
        case Operand::FdU32L: return word(ic.fd);
        case Operand::FsU32L: return word(ic.fs);
        case Operand::FtU32L: return word(ic.ft);
        case Operand::ImmU16: return Loc::immediate(ic.imm16);
        case Operand::ImmS16: return Loc::immediate(int16_t(ic.imm16));
        case Operand::Sa: return Loc::immediate(ic.sa);
        case Operand::Sa32: return Loc::immediate(ic.sa + 32);
        case Operand::Cop1cs: return Loc::in_register(reg::cop1cs);
        case Operand::Hi: return Loc::in_register(reg::hi);
        case Operand::Lo: return Loc::in_register(reg::lo);
        case Operand::Zero: return Loc::immediate(0);
        case Operand::FdU32H:
        case Operand::FsU32H:
        case Operand::FtU32H: break;
    }
    return std::nullopt;
}

void LiveEmitter::load(const x86::Gp& dst, const Loc& src) {
    switch (src.kind) {
        case Loc::Kind::Imm: a_.mov(dst, src.imm); break;
        case Loc::Kind::Mem: a_.mov(dst, src.mem); break;
        case Loc::Kind::Reg: a_.mov(dst, src.reg); break;
    }
}

void LiveEmitter::load_s32(const x86::Gp& dst, const Loc& src) {
    switch (src.kind) {
        case Loc::Kind::Imm: a_.mov(dst, int64_t(int32_t(src.imm))); break;
        case Loc::Kind::Mem: {
            x86::Mem m = src.mem;
            m.setSize(4);
            a_.movsxd(dst, m);
            break;
        }
        case Loc::Kind::Reg: a_.movsxd(dst, src.reg.r32()); break;
    }
}

void LiveEmitter::load_u32(const x86::Gp& dst, const Loc& src) {
    switch (src.kind) {
        case Loc::Kind::Imm: a_.mov(dst.r32(), uint32_t(src.imm)); break;
        case Loc::Kind::Mem: {
            x86::Mem m = src.mem;
            m.setSize(4);
            a_.mov(dst.r32(), m);
            break;
        }
        case Loc::Kind::Reg: a_.mov(dst.r32(), src.reg.r32()); break;
    }
}

void LiveEmitter::store(const Loc& dst, const x86::Gp& src) {
    if (dst.kind == Loc::Kind::Mem) {
        a_.mov(dst.mem, src);
    } else if (dst.kind == Loc::Kind::Reg) {
        a_.mov(dst.reg, src);
    } else {
        fail();
    }
}

void LiveEmitter::store32(const Loc& dst, const x86::Gp& src) {
    if (dst.kind != Loc::Kind::Mem) return store(dst, src);
    x86::Mem m = dst.mem;
    m.setSize(4);
    a_.mov(m, src.r32());
}

void LiveEmitter::load_float(const x86::Xmm& dst, const Loc& src, bool is_double) {
    if (src.kind != Loc::Kind::Mem) return fail();
    x86::Mem m = src.mem;
    m.setSize(is_double ? 8 : 4);
    is_double ? a_.movsd(dst, m) : a_.movss(dst, m);
}

void LiveEmitter::store_float(const Loc& dst, const x86::Xmm& src, bool is_double) {
    if (dst.kind != Loc::Kind::Mem) return fail();
    x86::Mem m = dst.mem;
    m.setSize(is_double ? 8 : 4);
    is_double ? a_.movsd(m, src) : a_.movss(m, src);
}

bool LiveEmitter::load_reloc_address(const x86::Gp& dst, const InstructionContext& ic) {
    return load_reloc_address(dst, ic.reloc_tag_as_reference, ic.reloc_section_index, ic.reloc_target_section_offset);
}

bool LiveEmitter::load_reloc_address(const x86::Gp& dst, bool reference, uint32_t section_index, uint32_t offset) {
    // Markers (imports, events, absolute) and indices past a table have no entry.
    const int32_t* table = reference ? inputs_.reference_section_addresses : inputs_.local_section_addresses;
    const size_t count = reference ? inputs_.reference_section_count : inputs_.local_section_count;
    if (!table || section_index >= count) {
        fail();
        return false;
    }
    a_.mov(dst, uint64_t(uintptr_t(table + section_index)));
    a_.movsxd(dst, x86::dword_ptr(dst));
    if (offset != 0) {
        if (offset <= 0x7FFFFFFF) {
            a_.add(dst, int32_t(offset));
        } else {
            a_.mov(reg::call.r32(), offset);
            a_.add(dst, reg::call);
        }
    }
    return true;
}

void LiveEmitter::guest_arguments() {
    a_.lea(x86::rdi, x86::ptr(reg::mem, int32_t(INT32_MIN)));
    a_.mov(x86::rsi, reg::ctx);
}

void LiveEmitter::call_absolute(const void* function) {
    a_.mov(reg::call, uint64_t(uintptr_t(function)));
    a_.call(reg::call);
}

size_t LiveEmitter::call_rewritable(uint64_t placeholder) {
    // movabs r11, imm64 written out, so that the target keeps its 8 bytes.
    static constexpr uint8_t kMovR11[] = {0x49, 0xBB};
    a_.embed(kMovR11, sizeof kMovR11);
    const size_t target_offset = a_.offset();
    a_.embed(&placeholder, sizeof placeholder);
    a_.call(reg::call);
    return target_offset;
}

// Six pushes and 8 bytes keep the stack 16-byte aligned for calls.
void LiveEmitter::prologue() {
    // The unwind frames describe these instructions: keep the two in step.
    const size_t start = a_.offset();
    PrologueMarks marks;
    const x86::Gp saved[6] = {x86::rbp, reg::mem, reg::ctx, reg::cop1cs, reg::hi, reg::lo};
    for (int i = 0; i < 6; i++) {
        a_.push(saved[i]);
        marks.after[i] = uint8_t(a_.offset() - start);
    }
    a_.sub(x86::rsp, 8);
    marks.after[6] = uint8_t(a_.offset() - start);
    c_.prologue_marks = marks;
    a_.mov(reg::mem, x86::rdi);
    a_.mov(reg::call.r32(), 0x80000000u);
    a_.add(reg::mem, reg::call);
    a_.mov(reg::ctx, x86::rsi);
    // hi, lo and the condition flag start at 0, as in the C text.
    a_.xor_(reg::cop1cs.r32(), reg::cop1cs.r32());
    a_.xor_(reg::hi.r32(), reg::hi.r32());
    a_.xor_(reg::lo.r32(), reg::lo.r32());
}

void LiveEmitter::epilogue() {
    a_.add(x86::rsp, 8);
    a_.pop(reg::lo);
    a_.pop(reg::hi);
    a_.pop(reg::cop1cs);
    a_.pop(reg::ctx);
    a_.pop(reg::mem);
    a_.pop(x86::rbp);
    a_.ret();
}

}  // namespace MipsRecomp
