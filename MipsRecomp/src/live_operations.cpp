// The live generator's operation records and multiply/divide.
#include <climits>
#include <cmath>

#include "live_emitter.h"

namespace MipsRecomp {

namespace {

// Emits x86-64 code through asmjit for single MIPS operations: two-operand arithmetic, comparisons
// and loads, one-operand moves and conversions, stores, and multiply/divide. The LiveGenerator
// methods run at generation time. Each builds a LiveEmitter over the generator's shared context,
// inputs and error flag, resolves operands to locations, loads them into fixed scratch registers,
// applies the operation and writes the result back. The small rounding helpers run later, called
// from the generated code. Guest memory is accessed as host-order 32-bit words, so narrower
// accesses flip low address bits and 64-bit accesses swap their two halves.
bool is_word_view(Operand o) { return o == Operand::FdU32L || o == Operand::FsU32L || o == Operand::FtU32L; }
// Register 0 on MIPS reads as zero and ignores writes. The binary and unary generators test their
// output with this first and emit nothing at all for such an operation, so a load into register 0
// does not touch memory either.
bool is_zero_gpr(Operand o, const InstructionContext& ic) {
    return (o == Operand::Rd && ic.rd == 0) || (o == Operand::Rs && ic.rs == 0) || (o == Operand::Rt && ic.rt == 0);
}
// Relies on the enumerators from LD to LWR being contiguous and all loads; a non-load inserted
// between them would be accepted with a LO16 relocation.
bool is_load(BinaryOpType t) { return t >= BinaryOpType::LD && t <= BinaryOpType::LWR; }

// Conversions that round: in the current mode (the lrint family), half away
// from zero (round), or up and down; out-of-range values give the most
// negative integer, as the CPU's conversions do.
template <typename T>
int64_t to_w(T v) {
    // The range test comes before the cast because casting an out-of-range float to an integer is
    // undefined in C++. A NaN fails both comparisons and so also yields INT32_MIN. The upper bound
    // is exclusive: 2147483648.0 is exact in float while 2147483647 is not, so 2147483648.0f gives
    // INT32_MIN and the next float below it, 2147483520, converts normally.
    return v >= T(-2147483648.0) && v < T(2147483648.0) ? int64_t(int32_t(v)) : INT32_MIN;
}
template <typename T>
int64_t to_l(T v) {
    // Same scheme at 64 bits: 2^63 is exact in both float and double and is excluded, -2^63 is
    // included, and a NaN falls through to INT64_MIN.
    return v >= T(-9223372036854775808.0) && v < T(9223372036854775808.0) ? int64_t(v) : INT64_MIN;
}
// These helpers share one shape, a single float or double in and an int64_t out, so that
// call_to_integer can emit the same call for each of them. The W variants return a sign-extended
// 32-bit value, of which the caller stores the low word.
int64_t cvt_w_s(float v) { return to_w(std::nearbyint(v)); }
int64_t cvt_w_d(double v) { return to_w(std::nearbyint(v)); }
int64_t cvt_l_s(float v) { return to_l(std::nearbyint(v)); }
int64_t cvt_l_d(double v) { return to_l(std::nearbyint(v)); }
int64_t round_w_s(float v) { return to_w(std::round(v)); }
int64_t round_w_d(double v) { return to_w(std::round(v)); }
int64_t round_l_s(float v) { return to_l(std::round(v)); }
int64_t round_l_d(double v) { return to_l(std::round(v)); }
int64_t ceil_w_s(float v) { return to_w(std::ceil(v)); }
int64_t ceil_w_d(double v) { return to_w(std::ceil(v)); }
int64_t ceil_l_s(float v) { return to_l(std::ceil(v)); }
int64_t ceil_l_d(double v) { return to_l(std::ceil(v)); }
int64_t floor_w_s(float v) { return to_w(std::floor(v)); }
int64_t floor_w_d(double v) { return to_w(std::floor(v)); }
int64_t floor_l_s(float v) { return to_l(std::floor(v)); }
int64_t floor_l_d(double v) { return to_l(std::floor(v)); }

}  // namespace

// Emits one two-operand operation, including loads, where the operands are the base and the
// offset. Most cases compute in rax and rcx; the float cases use fr0 and fr1 instead. Operand and
// relocation checks come before the switch, so the cases can assume a supported combination.
void LiveGenerator::process_binary_op(const BinaryOp& op, const InstructionContext& ic) {
    if (is_zero_gpr(op.output, ic)) return;
    LiveEmitter e(*context_, inputs_, errored_);
    x86::Assembler& a = e.a();
    const Operand o1 = op.operands.operands[0], o2 = op.operands.operands[1];
    const UnaryOpType u1 = op.operands.operand_operations[0], u2 = op.operands.operand_operations[1];
    // The 32-bit float register views are refused as inputs, and as an output they are accepted
    // for LW alone, whose case picks the 32-bit store for them.
    if (is_word_view(o1) || is_word_view(o2) || (is_word_view(op.output) && op.type != BinaryOpType::LW)) {
        return e.fail();
    }
    // The accepted operand modifiers get no instructions of their own. ToS64 and ToU64 on the
    // first operand select signed or unsigned condition codes, Mask5 and Mask6 match what the
    // shift instructions do with their count, and a 32-bit logical shift already ignores the upper
    // half. A modifier added to this list needs a case that really honours it.
    if ((u1 != UnaryOpType::None && u1 != UnaryOpType::ToU32 && u1 != UnaryOpType::ToS64 &&
         u1 != UnaryOpType::ToU64) ||
        (u2 != UnaryOpType::None && u2 != UnaryOpType::ToS64 && u2 != UnaryOpType::ToU64 &&
         u2 != UnaryOpType::Mask5 && u2 != UnaryOpType::Mask6)) {
        return e.fail();
    }
    // The output gets r10 as its scratch register and the inputs r9, so resolving an input cannot
    // overwrite a pointer formed for the output, which is still needed when the result is stored
    // at the end.
    auto out = e.operand(op.output, ic, x86::r10);
    auto lhs = e.operand(o1, ic, x86::r9);
    auto rhs = e.operand(o2, ic, x86::r9);
    if (!out || !lhs || !rhs) return e.fail();

    // rax = a, rcx = b (the relocated low half when there is a relocation).
    if (ic.reloc_type != RelocType::R_MIPS_NONE) {
        // A relocation replaces the immediate second operand, so it is accepted only as a LO16 on
        // an add or a load; other pairings stop generation.
        const bool allowed = op.type == BinaryOpType::Add32 || op.type == BinaryOpType::Add64 || is_load(op.type);
        if (ic.reloc_type != RelocType::R_MIPS_LO16 || !rhs->is_imm() || !allowed) return e.fail();
        if (!e.load_reloc_address(reg::r1, ic)) return;
        // Keeps the low 16 bits of the address as a signed offset. For 0x80128004 the low half
        // 0x8004 becomes -0x7FFC, which fits the upper half that the Lui case of process_unary_op
        // produces.
        a.movsx(reg::r1, reg::r1.r16());
    } else if (!(op.type >= BinaryOpType::AddFloat && op.type <= BinaryOpType::DivDouble) &&
               !(op.type >= BinaryOpType::EqualFloat && op.type <= BinaryOpType::LessEqDouble)) {
        e.load(reg::r1, *rhs);
    }
    // Float operations skip the integer loads and fetch their operands inside their own cases.
    // Both range tests depend on the enumerator order, and the condition before the rcx load must
    // list the same ranges as this one.
    const bool is_float_op = (op.type >= BinaryOpType::AddFloat && op.type <= BinaryOpType::DivDouble) ||
                             (op.type >= BinaryOpType::EqualFloat && op.type <= BinaryOpType::LessEqDouble);
    // The choice of registers is binding: the shifts take their count from cl, and set_flag builds
    // its result in al.
    if (!is_float_op) e.load(reg::r0, *lhs);

    // A 32-bit result is kept sign-extended in the 64-bit guest register, while a 32-bit x86
    // instruction clears the upper half. Example: 0x7FFFFFFF + 1 leaves 0x80000000 in eax, stored
    // as 0xFFFFFFFF80000000.
    auto store32 = [&] {
        a.movsxd(reg::r0, reg::r0.r32());
        e.store(*out, reg::r0);
    };
    // Must directly follow the compare, since an instruction in between could change the flags.
    // The set instruction writes al alone, so the movzx is needed to clear the rest of rax and
    // leave exactly 0 or 1.
    auto set_flag = [&](x86::CondCode cc) {
        a.set(cc, x86::al);
        a.movzx(reg::r0.r32(), x86::al);
        e.store(*out, reg::r0);
    };
    // Signedness is taken from the first operand's modifier only. With a = -1 and b = 1, Less
    // gives 1 when signed; unsigned, a counts as 2^64 - 1 and the result is 0.
    const bool is_signed = u1 == UnaryOpType::ToS64;
    switch (op.type) {
        case BinaryOpType::Add32: a.add(reg::r0.r32(), reg::r1.r32()); return store32();
        case BinaryOpType::Sub32: a.sub(reg::r0.r32(), reg::r1.r32()); return store32();
        case BinaryOpType::Add64: a.add(reg::r0, reg::r1); return e.store(*out, reg::r0);
        case BinaryOpType::Sub64: a.sub(reg::r0, reg::r1); return e.store(*out, reg::r0);
        case BinaryOpType::And64: a.and_(reg::r0, reg::r1); return e.store(*out, reg::r0);
        case BinaryOpType::Or64: a.or_(reg::r0, reg::r1); return e.store(*out, reg::r0);
        case BinaryOpType::Xor64: a.xor_(reg::r0, reg::r1); return e.store(*out, reg::r0);
        case BinaryOpType::Nor64:
            a.or_(reg::r0, reg::r1);
            a.not_(reg::r0);
            return e.store(*out, reg::r0);
        // x86 masks 32-bit shift counts by 31 and 64-bit ones by 63.
        case BinaryOpType::Sll32: a.shl(reg::r0.r32(), x86::cl); return store32();
        case BinaryOpType::Srl32: a.shr(reg::r0.r32(), x86::cl); return store32();
        case BinaryOpType::Sra32:
            // The shift runs on all 64 bits and the low word is then kept, so bits of the upper
            // half move down into the result: 0x0000000180000000 shifted by 4 gives 0x18000000.
            // Because a 64-bit shift masks its count by 63, the count must first be cut to 5 bits,
            // or 33 would shift by 33 instead of 1.
            a.and_(x86::ecx, 31);
            a.sar(reg::r0, x86::cl);
            return store32();
        case BinaryOpType::Sll64: a.shl(reg::r0, x86::cl); return e.store(*out, reg::r0);
        case BinaryOpType::Srl64: a.shr(reg::r0, x86::cl); return e.store(*out, reg::r0);
        case BinaryOpType::Sra64: a.sar(reg::r0, x86::cl); return e.store(*out, reg::r0);
        case BinaryOpType::Equal: a.cmp(reg::r0, reg::r1); return set_flag(x86::CondCode::kE);
        case BinaryOpType::NotEqual: a.cmp(reg::r0, reg::r1); return set_flag(x86::CondCode::kNE);
        case BinaryOpType::Less:
            a.cmp(reg::r0, reg::r1);
            return set_flag(is_signed ? x86::CondCode::kL : x86::CondCode::kB);
        case BinaryOpType::LessEq:
            a.cmp(reg::r0, reg::r1);
            return set_flag(is_signed ? x86::CondCode::kLE : x86::CondCode::kBE);
        case BinaryOpType::Greater:
            a.cmp(reg::r0, reg::r1);
            return set_flag(is_signed ? x86::CondCode::kG : x86::CondCode::kA);
        case BinaryOpType::GreaterEq:
            a.cmp(reg::r0, reg::r1);
            return set_flag(is_signed ? x86::CondCode::kGE : x86::CondCode::kAE);
        case BinaryOpType::AddFloat:
        case BinaryOpType::AddDouble:
        case BinaryOpType::SubFloat:
        case BinaryOpType::SubDouble:
        case BinaryOpType::MulFloat:
        case BinaryOpType::MulDouble:
        case BinaryOpType::DivFloat:
        case BinaryOpType::DivDouble: {
            const bool d = op.type == BinaryOpType::AddDouble || op.type == BinaryOpType::SubDouble ||
                           op.type == BinaryOpType::MulDouble || op.type == BinaryOpType::DivDouble;
            e.load_float(reg::fr0, *lhs, d);
            e.load_float(reg::fr1, *rhs, d);
            switch (op.type) {
                case BinaryOpType::AddFloat: a.addss(reg::fr0, reg::fr1); break;
                case BinaryOpType::AddDouble: a.addsd(reg::fr0, reg::fr1); break;
                case BinaryOpType::SubFloat: a.subss(reg::fr0, reg::fr1); break;
                case BinaryOpType::SubDouble: a.subsd(reg::fr0, reg::fr1); break;
                case BinaryOpType::MulFloat: a.mulss(reg::fr0, reg::fr1); break;
                case BinaryOpType::MulDouble: a.mulsd(reg::fr0, reg::fr1); break;
                case BinaryOpType::DivFloat: a.divss(reg::fr0, reg::fr1); break;
                default: a.divsd(reg::fr0, reg::fr1); break;
            }
            return e.store_float(*out, reg::fr0, d);
        }
        case BinaryOpType::EqualFloat:
        case BinaryOpType::LessFloat:
        case BinaryOpType::LessEqFloat:
        case BinaryOpType::EqualDouble:
        case BinaryOpType::LessDouble:
        case BinaryOpType::LessEqDouble: {
            // Ordered: a NaN operand makes every comparison false.
            const bool d = op.type >= BinaryOpType::EqualDouble;
            e.load_float(reg::fr0, *lhs, d);
            e.load_float(reg::fr1, *rhs, d);
            // An unordered compare sets the zero flag as well as the parity flag, so sete alone
            // would report a NaN as equal. For 1.0 against NaN, al is 1 and cl is 0, and the AND
            // gives 0.
            if (op.type == BinaryOpType::EqualFloat || op.type == BinaryOpType::EqualDouble) {
                d ? a.ucomisd(reg::fr0, reg::fr1) : a.ucomiss(reg::fr0, reg::fr1);
                a.sete(x86::al);
                a.setnp(x86::cl);
                a.and_(x86::al, x86::cl);
                a.movzx(reg::r0.r32(), x86::al);
                return e.store(*out, reg::r0);
            }
            // b > a and b >= a are false when unordered.
            d ? a.ucomisd(reg::fr1, reg::fr0) : a.ucomiss(reg::fr1, reg::fr0);
            // An unordered compare also sets the carry flag, and both kA and kAE need it clear.
            // With the operands the other way round, the matching "below" conditions would be true
            // for a NaN.
            const bool less = op.type == BinaryOpType::LessFloat || op.type == BinaryOpType::LessDouble;
            return set_flag(less ? x86::CondCode::kA : x86::CondCode::kAE);
        }
        case BinaryOpType::LD:
            // The host reads the two 32-bit words with the first one in the low half, so the
            // rotate puts it on top. Guest bytes 00 01 02 03 04 05 06 07 load as
            // 0x0405060700010203 and become 0x0001020304050607.
            a.add(reg::r0, reg::r1);
            a.mov(reg::r0, x86::qword_ptr(reg::mem, reg::r0));
            a.rol(reg::r0, 32);
            return e.store(*out, reg::r0);
        case BinaryOpType::LW:
            a.add(reg::r0, reg::r1);
            a.movsxd(reg::r0, x86::dword_ptr(reg::mem, reg::r0));
            // lwc1 writes only the register's 32-bit word.
            return is_word_view(op.output) ? e.store32(*out, reg::r0) : e.store(*out, reg::r0);
        case BinaryOpType::LWU:
            a.add(reg::r0, reg::r1);
            // Writing a 32-bit register clears the upper half of rax, which is the zero extension
            // LWU needs.
            a.mov(reg::r0.r32(), x86::dword_ptr(reg::mem, reg::r0));
            return e.store(*out, reg::r0);
        case BinaryOpType::LH:
        case BinaryOpType::LHU:
        case BinaryOpType::LB:
        case BinaryOpType::LBU: {
            const bool half = op.type == BinaryOpType::LH || op.type == BinaryOpType::LHU;
            a.add(reg::r0, reg::r1);
            // Within a host-order word, bytes and halfwords sit at mirrored positions. Guest byte
            // address 1 becomes 1 ^ 3 = 2, and the halfword at 0 is found at offset 2.
            a.xor_(reg::r0, half ? 2 : 3);
            const x86::Mem m = half ? x86::word_ptr(reg::mem, reg::r0) : x86::byte_ptr(reg::mem, reg::r0);
            if (op.type == BinaryOpType::LH || op.type == BinaryOpType::LB) {
                a.movsx(reg::r0, m);
            } else {
                a.movzx(reg::r0.r32(), m);
            }
            return e.store(*out, reg::r0);
        }
        case BinaryOpType::LDL:
        case BinaryOpType::LDR:
        case BinaryOpType::LWL:
        case BinaryOpType::LWR: {
            const bool dword = op.type == BinaryOpType::LDL || op.type == BinaryOpType::LDR;
            const bool right = op.type == BinaryOpType::LDR || op.type == BinaryOpType::LWR;
            // Unaligned loads read the aligned word containing the address, shift it into place
            // and merge it with the old register. Example with the word 0x11223344 at offset 1:
            // LWL shifts left by 8, giving 0x22334400 under mask 0xFFFFFF00, so the register's low
            // byte survives. LWR shifts right by (3 - 1) * 8 = 16, giving 0x1122 under mask
            // 0xFFFF.
            const int c = dword ? 7 : 3;
            a.add(reg::r0, reg::r1);
            a.mov(reg::r1, reg::r0);
            a.and_(reg::r1, c);
            a.and_(reg::r0, ~int64_t(c));
            if (dword) {
                a.mov(reg::r0, x86::qword_ptr(reg::mem, reg::r0));
                a.rol(reg::r0, 32);
            } else {
                a.movsxd(reg::r0, x86::dword_ptr(reg::mem, reg::r0));
            }
            if (right) {
                // Negate and add compute c minus the offset, so the right-hand forms shift least
                // at the last byte of the word.
                a.neg(reg::r1);
                a.add(reg::r1, c);
            }
            a.shl(reg::r1, 3);
            // mask in rdx, shifted like the word
            if (dword) {
                a.mov(reg::r2, -1);
            } else {
                a.mov(reg::r2.r32(), 0xFFFFFFFFu);
            }
            if (right) {
                dword ? a.shr(reg::r2, x86::cl) : a.shr(reg::r2.r32(), x86::cl);
                a.shr(reg::r0, x86::cl);
            } else {
                dword ? a.shl(reg::r2, x86::cl) : a.shl(reg::r2.r32(), x86::cl);
                a.shl(reg::r0, x86::cl);
            }
            if (!dword) {
                // Extending the mask decides what happens to the upper half of the register. A
                // left mask has bit 31 set and becomes ones above, so the new sign extension
                // replaces that half. A right mask does so only at shift 0, when the whole word is
                // loaded; after a larger shift bit 31 is clear and the old upper bits stay.
                a.movsxd(reg::r2, reg::r2.r32());
                if (!right) a.movsxd(reg::r0, reg::r0.r32());
            }
            a.and_(reg::r0, reg::r2);
            a.not_(reg::r2);
            // The old value of the output is an input here: the bits outside the mask must come
            // through unchanged.
            e.load(reg::r3, *out);
            a.and_(reg::r2, reg::r3);
            a.or_(reg::r0, reg::r2);
            return e.store(*out, reg::r0);
        }
        case BinaryOpType::False:
            a.xor_(reg::r0.r32(), reg::r0.r32());
            return e.store(*out, reg::r0);
        case BinaryOpType::True:
        default:
            return e.fail();
    }
}

// Emits moves, sign changes and conversions with one input and one output. Inputs are resolved
// through r9 and the output through r10, as in process_binary_op; a case that calls a helper has
// to resolve its output a second time.
void LiveGenerator::process_unary_op(const UnaryOp& op, const InstructionContext& ic) {
    if (is_zero_gpr(op.output, ic)) return;
    LiveEmitter e(*context_, inputs_, errored_);
    x86::Assembler& a = e.a();
    if (is_word_view(op.output) && is_word_view(op.input)) return e.fail();
    auto in = e.operand(op.input, ic, x86::r9);
    auto out_now = e.operand(op.output, ic, x86::r10);
    if (!in || !out_now) return e.fail();

    if (ic.reloc_type != RelocType::R_MIPS_NONE) {
        // HI16 is the one relocation accepted here, and only on a Lui of the immediate.
        if (op.operation != UnaryOpType::Lui || op.input != Operand::ImmU16 ||
            ic.reloc_type != RelocType::R_MIPS_HI16) {
            return e.fail();
        }
        // The address less its sign-extended low half: the LO16 half added later completes it.
        if (!e.load_reloc_address(reg::r0, ic)) return;
        // For address 0x80128004 the low half extends to -0x7FFC, and subtracting it gives
        // 0x80130000. Adding the signed LO16 half later returns to 0x80128004; simply clearing the
        // low bits would end up 0x10000 too low.
        a.movsx(reg::r1, reg::r0.r16());
        a.sub(reg::r0, reg::r1);
        return e.store(*out_now, reg::r0);
    }

    // A call into a helper with one float or double argument and an integer result.
    auto call_to_integer = [&](const void* f, bool is_double, bool word) {
        e.load_float(reg::fr0, *in, is_double);
        e.call_absolute(f);
        // Calls clobber the odd view pointer: form the output again.
        auto out = e.operand(op.output, ic, x86::r10);
        if (!out) return e.fail();
        word ? e.store32(*out, reg::r0) : e.store(*out, reg::r0);
    };
    const Loc& out = *out_now;
    switch (op.operation) {
        case UnaryOpType::None:
            e.load(reg::r0, *in);
            // A move into Fd or into a 32-bit view writes just 32 bits; other outputs receive the
            // full 64-bit value.
            if (is_word_view(op.output) || op.output == Operand::Fd) return e.store32(out, reg::r0);
            return e.store(out, reg::r0);
        case UnaryOpType::ToS32:
        case UnaryOpType::ToInt32:
            e.load_s32(reg::r0, *in);
            return e.store(out, reg::r0);
        case UnaryOpType::Lui:
            if (!in->is_imm()) return e.fail();
            // The shifted value is sign-extended from bit 31: an immediate of 0x8000 becomes
            // 0xFFFFFFFF80000000. Shifting as uint32_t avoids overflowing a signed type.
            a.mov(reg::r0, int64_t(int32_t(uint32_t(in->imm) << 16)));
            return e.store(out, reg::r0);
        case UnaryOpType::NegateFloat:
        case UnaryOpType::AbsFloat:
            // Works on the raw bits in an integer register, so only the sign bit changes, also for
            // zeros and NaNs. Subtracting from zero would turn +0 into +0 instead of -0.
            e.load_u32(reg::r0, *in);
            op.operation == UnaryOpType::NegateFloat ? a.xor_(reg::r0.r32(), 0x80000000u)
                                                     : a.and_(reg::r0.r32(), 0x7FFFFFFF);
            return e.store32(out, reg::r0);
        case UnaryOpType::NegateDouble:
        case UnaryOpType::AbsDouble:
            e.load(reg::r0, *in);
            // Bit 63 is flipped or cleared by index because xor and and cannot take a full 64-bit
            // immediate.
            op.operation == UnaryOpType::NegateDouble ? a.btc(reg::r0, 63) : a.btr(reg::r0, 63);
            return e.store(out, reg::r0);
        case UnaryOpType::SqrtFloat:
            e.load_float(reg::fr0, *in, false);
            a.sqrtss(reg::fr0, reg::fr0);
            return e.store_float(out, reg::fr0, false);
        case UnaryOpType::SqrtDouble:
            e.load_float(reg::fr0, *in, true);
            a.sqrtsd(reg::fr0, reg::fr0);
            return e.store_float(out, reg::fr0, true);
        case UnaryOpType::ConvertSFromW:
        case UnaryOpType::ConvertDFromW:
        case UnaryOpType::ConvertSFromL:
        case UnaryOpType::ConvertDFromL: {
            const bool from_l = op.operation == UnaryOpType::ConvertSFromL || op.operation == UnaryOpType::ConvertDFromL;
            const bool to_d = op.operation == UnaryOpType::ConvertDFromW || op.operation == UnaryOpType::ConvertDFromL;
            // A 32-bit source is sign-extended first, so one 64-bit integer conversion serves both
            // widths.
            from_l ? e.load(reg::r0, *in) : e.load_s32(reg::r0, *in);
            // The conversion writes only the low part of fr0; clearing it first removes the
            // dependency on whatever the register held before.
            a.xorps(reg::fr0, reg::fr0);
            to_d ? a.cvtsi2sd(reg::fr0, reg::r0) : a.cvtsi2ss(reg::fr0, reg::r0);
            return e.store_float(out, reg::fr0, to_d);
        }
        case UnaryOpType::ConvertDFromS:
            e.load_float(reg::fr0, *in, false);
            a.cvtss2sd(reg::fr0, reg::fr0);
            return e.store_float(out, reg::fr0, true);
        case UnaryOpType::ConvertSFromD:
            e.load_float(reg::fr0, *in, true);
            a.cvtsd2ss(reg::fr0, reg::fr0);
            return e.store_float(out, reg::fr0, false);
        case UnaryOpType::TruncateWFromS:
        case UnaryOpType::TruncateWFromD:
        case UnaryOpType::TruncateLFromS:
        case UnaryOpType::TruncateLFromD: {
            const bool d = op.operation == UnaryOpType::TruncateWFromD || op.operation == UnaryOpType::TruncateLFromD;
            const bool w = op.operation == UnaryOpType::TruncateWFromS || op.operation == UnaryOpType::TruncateWFromD;
            e.load_float(reg::fr0, *in, d);
            // The destination width sets the range that is checked. Converting 3e9 to a word
            // through eax gives 0x80000000, the result for out-of-range input and NaN, whereas a
            // 64-bit conversion would succeed and leave the low half of 3000000000.
            const x86::Gp dst = w ? reg::r0.r32() : reg::r0;
            d ? a.cvttsd2si(dst, reg::fr0) : a.cvttss2si(dst, reg::fr0);
            return w ? e.store32(out, reg::r0) : e.store(out, reg::r0);
        }
        // In these calls the first flag says the input is a double and the second that the result
        // is a word; both must agree with the helper named beside them.
        case UnaryOpType::ConvertWFromS: return call_to_integer(reinterpret_cast<const void*>(&cvt_w_s), false, true);
        case UnaryOpType::ConvertWFromD: return call_to_integer(reinterpret_cast<const void*>(&cvt_w_d), true, true);
        case UnaryOpType::ConvertLFromS: return call_to_integer(reinterpret_cast<const void*>(&cvt_l_s), false, false);
        case UnaryOpType::ConvertLFromD: return call_to_integer(reinterpret_cast<const void*>(&cvt_l_d), true, false);
        case UnaryOpType::RoundWFromS: return call_to_integer(reinterpret_cast<const void*>(&round_w_s), false, true);
        case UnaryOpType::RoundWFromD: return call_to_integer(reinterpret_cast<const void*>(&round_w_d), true, true);
        case UnaryOpType::RoundLFromS: return call_to_integer(reinterpret_cast<const void*>(&round_l_s), false, false);
        case UnaryOpType::RoundLFromD: return call_to_integer(reinterpret_cast<const void*>(&round_l_d), true, false);
        case UnaryOpType::CeilWFromS: return call_to_integer(reinterpret_cast<const void*>(&ceil_w_s), false, true);
        case UnaryOpType::CeilWFromD: return call_to_integer(reinterpret_cast<const void*>(&ceil_w_d), true, true);
        case UnaryOpType::CeilLFromS: return call_to_integer(reinterpret_cast<const void*>(&ceil_l_s), false, false);
        case UnaryOpType::CeilLFromD: return call_to_integer(reinterpret_cast<const void*>(&ceil_l_d), true, false);
        case UnaryOpType::FloorWFromS: return call_to_integer(reinterpret_cast<const void*>(&floor_w_s), false, true);
        case UnaryOpType::FloorWFromD: return call_to_integer(reinterpret_cast<const void*>(&floor_w_d), true, true);
        case UnaryOpType::FloorLFromS: return call_to_integer(reinterpret_cast<const void*>(&floor_l_s), false, false);
        case UnaryOpType::FloorLFromD: return call_to_integer(reinterpret_cast<const void*>(&floor_l_d), true, false);
        default:
            return e.fail();  // the operand-only operations
    }
}

// Emits one store. The address is built here from ic.rs and the immediate, not from an operand,
// and stays in rax while the value is prepared in rsi. Register 0 needs no early return as in the
// other generators, since storing it still writes to memory.
void LiveGenerator::process_store_op(const StoreOp& op, const InstructionContext& ic) {
    LiveEmitter e(*context_, inputs_, errored_);
    x86::Assembler& a = e.a();
    auto value = e.operand(op.value_input, ic, x86::r10);
    if (!value) return e.fail();
    // rax = guest address, rsi = value.
    if (ic.reloc_type == RelocType::R_MIPS_LO16) {
        if (!e.load_reloc_address(reg::r0, ic)) return;
        a.movsx(reg::r0, reg::r0.r16());
        // With rs equal to 0 the base is zero, so the signed low half alone is the address.
        if (ic.rs != 0) a.add(reg::r0, x86::qword_ptr(reg::ctx, gpr_offset(ic.rs)));
    } else if (ic.reloc_type == RelocType::R_MIPS_NONE) {
        if (ic.rs == 0) {
            // The offset is a signed 16-bit number: 0xFFFC means -4.
            a.mov(reg::r0, int64_t(int16_t(ic.imm16)));
        } else {
            a.mov(reg::r0, x86::qword_ptr(reg::ctx, gpr_offset(ic.rs)));
            a.add(reg::r0, int32_t(int16_t(ic.imm16)));
        }
    } else {
        return e.fail();
    }
    e.load(reg::r3, *value);
    switch (op.type) {
        case StoreOpType::SD:
        case StoreOpType::SDC1:
            // The counterpart of the rotate in LD: the upper word has to land at the lower
            // address.
            a.rol(reg::r3, 32);
            a.mov(x86::qword_ptr(reg::mem, reg::r0), reg::r3);
            return;
        case StoreOpType::SW:
        case StoreOpType::SWC1: a.mov(x86::dword_ptr(reg::mem, reg::r0), reg::r3.r32()); return;
        case StoreOpType::SH:
            // Uses the same address flip as the halfword and byte loads, so both directions agree
            // on where a value lives.
            a.xor_(reg::r0, 2);
            a.mov(x86::word_ptr(reg::mem, reg::r0), reg::r3.r16());
            return;
        case StoreOpType::SB:
            a.xor_(reg::r0, 3);
            a.mov(x86::byte_ptr(reg::mem, reg::r0), reg::r3.r8());
            return;
        case StoreOpType::SDL:
        case StoreOpType::SDR:
        case StoreOpType::SWL:
        case StoreOpType::SWR: {
            const bool dword = op.type == StoreOpType::SDL || op.type == StoreOpType::SDR;
            const bool right = op.type == StoreOpType::SDR || op.type == StoreOpType::SWR;
            // Unaligned stores read the aligned word, replace the bytes under the mask and write
            // it all back. Example with value 0x11223344, memory 0xAABBCCDD and offset 1: SWL
            // shifts right by 8 and leaves 0xAA112233; SWR shifts left by 16 and leaves
            // 0x3344CCDD. The shift directions are the reverse of the loads.
            const int c = dword ? 7 : 3;
            a.mov(reg::r1, reg::r0);
            a.and_(reg::r1, c);
            a.and_(reg::r0, ~int64_t(c));
            if (dword) {
                a.mov(reg::r2, x86::qword_ptr(reg::mem, reg::r0));
                // The old doubleword is brought into guest order before merging, so the result
                // needs the same rotate again before it is written.
                a.rol(reg::r2, 32);
            } else {
                a.mov(reg::r2.r32(), x86::dword_ptr(reg::mem, reg::r0));
                a.mov(reg::r3.r32(), reg::r3.r32());  // the low word of the value
            }
            if (right) {
                a.neg(reg::r1);
                a.add(reg::r1, c);
            }
            a.shl(reg::r1, 3);
            // rdi = mask shifted like the value
            if (dword) {
                a.mov(x86::rdi, -1);
            } else {
                a.mov(x86::edi, 0xFFFFFFFFu);
            }
            if (right) {
                a.shl(reg::r3, x86::cl);
                dword ? a.shl(x86::rdi, x86::cl) : a.shl(x86::edi, x86::cl);
            } else {
                a.shr(reg::r3, x86::cl);
                dword ? a.shr(x86::rdi, x86::cl) : a.shr(x86::edi, x86::cl);
            }
            a.and_(reg::r3, x86::rdi);
            a.not_(x86::rdi);
            a.and_(reg::r2, x86::rdi);
            a.or_(reg::r3, reg::r2);
            if (dword) {
                a.rol(reg::r3, 32);
                a.mov(x86::qword_ptr(reg::mem, reg::r0), reg::r3);
            } else {
                a.mov(x86::dword_ptr(reg::mem, reg::r0), reg::r3.r32());
            }
            return;
        }
    }
    // Every handled store type returns from the switch, so this is reached only by a type without
    // a case.
    e.fail();
}

// Emits a multiply or divide whose results go to the registers reg::hi and reg::lo rather than to
// an output operand. The two register numbers are placed in a fresh InstructionContext so that the
// usual Rs and Rt lookup can be reused.
void LiveGenerator::emit_muldiv(InstrId instr_id, int reg1, int reg2) {
    LiveEmitter e(*context_, inputs_, errored_);
    x86::Assembler& a = e.a();
    InstructionContext ic;
    ic.rs = reg1;
    ic.rt = reg2;
    const Loc x = *e.operand(Operand::Rs, ic, x86::r9);
    const Loc y = *e.operand(Operand::Rt, ic, x86::r9);
    switch (instr_id) {
        case InstrId::mult:
        case InstrId::multu: {
            // The product of two 32-bit values fits 64 bits.
            const bool s = instr_id == InstrId::mult;
            s ? e.load_s32(reg::r0, x) : e.load_u32(reg::r0, x);
            s ? e.load_s32(reg::r1, y) : e.load_u32(reg::r1, y);
            // Since the inputs were extended according to signedness, the low 64 bits are the full
            // product in both cases. For multu, 0xFFFFFFFF * 2 = 0x1FFFFFFFE, so lo becomes
            // 0xFFFFFFFFFFFFFFFE and hi becomes 1. lo must be taken before the shift discards the
            // low word.
            a.imul(reg::r0, reg::r1);
            a.movsxd(reg::lo, reg::r0.r32());
            a.sar(reg::r0, 32);
            a.mov(reg::hi, reg::r0);
            return;
        }
        case InstrId::dmult:
        case InstrId::dmultu:
            e.load(reg::r0, x);
            e.load(reg::r1, y);
            // The widening form leaves the upper half of the 128-bit product in r2 and the lower
            // half in r0. Signed and unsigned products differ only in the upper half.
            instr_id == InstrId::dmult ? a.imul(reg::r2, reg::r0, reg::r1) : a.mul(reg::r2, reg::r0, reg::r1);
            a.mov(reg::hi, reg::r2);
            a.mov(reg::lo, reg::r0);
            return;
        case InstrId::div:
        case InstrId::divu:
        case InstrId::ddiv:
        case InstrId::ddivu: {
            const bool wide = instr_id == InstrId::ddiv || instr_id == InstrId::ddivu;
            const bool s = instr_id == InstrId::div || instr_id == InstrId::ddiv;
            // The 32-bit signed division is carried out at 64 bits. INT32_MIN / -1 then gives 2^31
            // without overflowing, and storing its low word sign-extended yields INT32_MIN with
            // remainder 0.
            if (instr_id == InstrId::div) {
                e.load_s32(reg::r0, x);
                e.load_s32(reg::r1, y);
            } else if (instr_id == InstrId::divu) {
                e.load_u32(reg::r0, x);
                e.load_u32(reg::r1, y);
            } else {
                e.load(reg::r0, x);
                e.load(reg::r1, y);
            }
            const asmjit::Label zero = a.newLabel(), end = a.newLabel();
            if (instr_id == InstrId::ddiv) {
                // INT64_MIN / -1 divides by 1 instead: quotient INT64_MIN, remainder 0.
                a.mov(reg::r2, reg::r0);
                // Flipping bit 63 gives zero only for INT64_MIN, and inverting the divisor gives
                // zero only for -1, so the OR is zero just when both hold. Without the replacement
                // divisor, idiv would raise a divide exception.
                a.btc(reg::r2, 63);
                a.mov(reg::r3, reg::r1);
                a.not_(reg::r3);
                a.or_(reg::r2, reg::r3);
                // Has to be a mov: clearing or adding would change the zero flag that the cmovz
                // below still needs.
                a.mov(reg::r3.r32(), 1);
                a.cmovz(reg::r1, reg::r3);
            }
            // x86 raises an exception on division by zero, so that case branches around the divide
            // and sets hi and lo itself.
            a.test(reg::r1, reg::r1);
            a.jz(zero);
            if (s) {
                // The dividend is the pair r2:r0, so r2 must hold the sign extension for idiv, and
                // zero for the unsigned divides.
                a.cqo(reg::r2, reg::r0);
                a.idiv(reg::r2, reg::r0, reg::r1);
            } else if (wide) {
                a.xor_(reg::r2.r32(), reg::r2.r32());
                a.div(reg::r2, reg::r0, reg::r1);
            } else {
                a.xor_(reg::r2.r32(), reg::r2.r32());
                a.div(reg::r2.r32(), reg::r0.r32(), reg::r1.r32());
            }
            if (wide) {
                a.mov(reg::hi, reg::r2);
                a.mov(reg::lo, reg::r0);
            } else {
                // Both 32-bit results are sign-extended, for divu too: a quotient of 0x80000000 is
                // kept as 0xFFFFFFFF80000000.
                a.movsxd(reg::hi, reg::r2.r32());
                a.movsxd(reg::lo, reg::r0.r32());
            }
            a.jmp(end);
            // Divisor 0: the dividend in hi; lo -1, or 1 for a negative signed dividend.
            a.bind(zero);
            wide ? a.mov(reg::hi, reg::r0) : a.movsxd(reg::hi, reg::r0.r32());
            if (s) {
                // Derives lo from the sign without a branch. Dividend -5 inverts to 4, shifts to 0
                // and ends as 1; dividend 5 inverts to -6, shifts to -1 and stays -1.
                a.mov(reg::lo, reg::r0);
                a.not_(reg::lo);
                a.sar(reg::lo, 63);
                a.or_(reg::lo, 1);
            } else {
                a.mov(reg::lo, -1);
            }
            a.bind(end);
            return;
        }
        // Other instructions emit nothing here and do not mark an error.
        default:
            return;
    }
}

}  // namespace MipsRecomp
