// The four tables of table-driven instructions.
#include "mips_recomp/generator.h"

namespace MipsRecomp {

namespace {

using I = InstrId;
using O = Operand;
using U = UnaryOpType;
using B = BinaryOpType;

// Left operand first, right operand second, each used as it is read. The order matters wherever
// the operation isn't symmetric: sll passes the value Rt first and the shift amount Sa second.
constexpr BinaryOperands ops(O a, O b) { return {{U::None, U::None}, {a, b}}; }
// These overloads are told apart only by argument types, so a conversion always stands directly
// before the operand it applies to. slt converts both sides with ToS64 and sltu both with ToU64;
// the Less operation is the same, and the conversions alone decide between a signed and an
// unsigned compare.
constexpr BinaryOperands ops(U ua, O a, U ub, O b) { return {{ua, ub}, {a, b}}; }
constexpr BinaryOperands ops(U ua, O a, O b) { return {{ua, U::None}, {a, b}}; }
// Used by the left shifts by register. MIPS takes only the low five bits of the amount for sllv
// and six for dsllv, so a register holding 33 shifts by 1 in sllv and by 33 in dsllv.
constexpr BinaryOperands ops(O a, U ub, O b) { return {{U::None, ub}, {a, b}}; }

// Rows with identical records share one entry of the list.
template <typename Record>
struct Row {
    // An initializer_list doesn't own its elements: the id arrays live only until the full
    // expression that calls build ends. A Row must therefore not be kept after that call.
    std::initializer_list<InstrId> ids;
    Record record;
};

// Record can't be deduced from nested braces, so each caller names it, as in build<BinaryOp>. The
// record is copied once per id, which leaves the finished map independent of the temporary rows.
template <typename Record>
std::unordered_map<InstrId, Record> build(std::initializer_list<Row<Record>> rows) {
    std::unordered_map<InstrId, Record> table;
    for (const auto& row : rows) {
        // emplace keeps an entry that is already there, so an id listed in two rows would silently
        // take the record of the earlier row. Apart from that, the order of rows has no effect.
        for (InstrId id : row.ids) table.emplace(id, row.record);
    }
    return table;
}

// The single fpu argument sets both the FR check and the NaN check. A row that needs just one of
// them has to go through cmp or spell out the record, as ldc1 does.
constexpr BinaryOp bin(B type, O out, BinaryOperands operands, bool fpu = false) {
    return {type, out, operands, fpu, fpu};
}
// Floating-point compares check the FR mode but not for NaN.
constexpr BinaryOp cmp(B type, O a, O b) { return {type, O::Cop1cs, ops(a, b), true, false}; }
// The two checks are separate arguments here because unary rows differ: mov_s checks only the FR
// mode, while neg_s also checks its input for NaN.
constexpr UnaryOp un(U op, O out, O in, bool fr = false, bool nan = false) { return {op, out, in, fr, nan}; }
// With link set, the taken path is translated as a call instead of a goto. With likely set, the
// delay slot runs only when the branch is taken, which the function loop arranges by jumping over
// the slot's normal copy.
constexpr ConditionalBranchOp br(B cmp, BinaryOperands operands, bool link, bool likely) {
    return {cmp, operands, link, likely};
}

}  // namespace

// Register forms write Rd and immediate forms write Rt. The trapping and non-trapping adds and
// subtracts share records, so nothing here tells them apart. sltiu pairs an unsigned compare with
// the sign-extended immediate, as MIPS defines it. The sixteen compare conditions of each float
// format fold into four records, the ordered and unordered variants together. Being built at run
// time, this map and the three below must not be searched from a static initializer in another
// source file, which may run earlier.
const std::unordered_map<InstrId, BinaryOp> binary_ops = build<BinaryOp>({
    {{I::addu, I::add}, bin(B::Add32, O::Rd, ops(O::Rs, O::Rt))},
    {{I::negu, I::subu, I::sub}, bin(B::Sub32, O::Rd, ops(O::Rs, O::Rt))},
    {{I::daddu, I::dadd}, bin(B::Add64, O::Rd, ops(O::Rs, O::Rt))},
    {{I::dsubu, I::dsub}, bin(B::Sub64, O::Rd, ops(O::Rs, O::Rt))},
    {{I::addi, I::addiu}, bin(B::Add32, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::daddi, I::daddiu}, bin(B::Add64, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::and_}, bin(B::And64, O::Rd, ops(O::Rs, O::Rt))},
    {{I::or_}, bin(B::Or64, O::Rd, ops(O::Rs, O::Rt))},
    {{I::nor}, bin(B::Nor64, O::Rd, ops(O::Rs, O::Rt))},
    {{I::xor_}, bin(B::Xor64, O::Rd, ops(O::Rs, O::Rt))},
    {{I::andi}, bin(B::And64, O::Rt, ops(O::Rs, O::ImmU16))},
    {{I::ori}, bin(B::Or64, O::Rt, ops(O::Rs, O::ImmU16))},
    {{I::xori}, bin(B::Xor64, O::Rt, ops(O::Rs, O::ImmU16))},
    {{I::sllv}, bin(B::Sll32, O::Rd, ops(O::Rt, U::Mask5, O::Rs))},
    {{I::dsllv}, bin(B::Sll64, O::Rd, ops(O::Rt, U::Mask6, O::Rs))},
    {{I::srlv}, bin(B::Srl32, O::Rd, ops(U::ToU32, O::Rt, U::Mask5, O::Rs))},
    {{I::dsrlv}, bin(B::Srl64, O::Rd, ops(U::ToU64, O::Rt, U::Mask6, O::Rs))},
    {{I::srav}, bin(B::Sra32, O::Rd, ops(U::ToS64, O::Rt, U::Mask5, O::Rs))},
    {{I::dsrav}, bin(B::Sra64, O::Rd, ops(U::ToS64, O::Rt, U::Mask6, O::Rs))},
    {{I::sll}, bin(B::Sll32, O::Rd, ops(O::Rt, O::Sa))},
    {{I::dsll}, bin(B::Sll64, O::Rd, ops(O::Rt, O::Sa))},
    {{I::dsll32}, bin(B::Sll64, O::Rd, ops(O::Rt, O::Sa32))},
    {{I::srl}, bin(B::Srl32, O::Rd, ops(U::ToU32, O::Rt, O::Sa))},
    {{I::dsrl}, bin(B::Srl64, O::Rd, ops(U::ToU64, O::Rt, O::Sa))},
    {{I::dsrl32}, bin(B::Srl64, O::Rd, ops(U::ToU64, O::Rt, O::Sa32))},
    {{I::sra}, bin(B::Sra32, O::Rd, ops(U::ToS64, O::Rt, O::Sa))},
    {{I::dsra}, bin(B::Sra64, O::Rd, ops(U::ToS64, O::Rt, O::Sa))},
    {{I::dsra32}, bin(B::Sra64, O::Rd, ops(U::ToS64, O::Rt, O::Sa32))},
    {{I::slt}, bin(B::Less, O::Rd, ops(U::ToS64, O::Rs, U::ToS64, O::Rt))},
    {{I::sltu}, bin(B::Less, O::Rd, ops(U::ToU64, O::Rs, U::ToU64, O::Rt))},
    {{I::slti}, bin(B::Less, O::Rt, ops(U::ToS64, O::Rs, O::ImmS16))},
    {{I::sltiu}, bin(B::Less, O::Rt, ops(U::ToU64, O::Rs, O::ImmS16))},
    {{I::add_s}, bin(B::AddFloat, O::Fd, ops(O::Fs, O::Ft), true)},
    {{I::add_d}, bin(B::AddDouble, O::FdDouble, ops(O::FsDouble, O::FtDouble), true)},
    {{I::sub_s}, bin(B::SubFloat, O::Fd, ops(O::Fs, O::Ft), true)},
    {{I::sub_d}, bin(B::SubDouble, O::FdDouble, ops(O::FsDouble, O::FtDouble), true)},
    {{I::mul_s}, bin(B::MulFloat, O::Fd, ops(O::Fs, O::Ft), true)},
    {{I::mul_d}, bin(B::MulDouble, O::FdDouble, ops(O::FsDouble, O::FtDouble), true)},
    {{I::div_s}, bin(B::DivFloat, O::Fd, ops(O::Fs, O::Ft), true)},
    {{I::div_d}, bin(B::DivDouble, O::FdDouble, ops(O::FsDouble, O::FtDouble), true)},
    {{I::c_f_s, I::c_sf_s, I::c_un_s, I::c_ngle_s}, cmp(B::False, O::Fs, O::Ft)},
    {{I::c_eq_s, I::c_seq_s, I::c_ueq_s, I::c_ngl_s}, cmp(B::EqualFloat, O::Fs, O::Ft)},
    {{I::c_olt_s, I::c_lt_s, I::c_ult_s, I::c_nge_s}, cmp(B::LessFloat, O::Fs, O::Ft)},
    {{I::c_ole_s, I::c_le_s, I::c_ule_s, I::c_ngt_s}, cmp(B::LessEqFloat, O::Fs, O::Ft)},
    {{I::c_f_d, I::c_sf_d, I::c_un_d, I::c_ngle_d}, cmp(B::False, O::FsDouble, O::FtDouble)},
    {{I::c_eq_d, I::c_seq_d, I::c_ueq_d, I::c_ngl_d}, cmp(B::EqualDouble, O::FsDouble, O::FtDouble)},
    {{I::c_olt_d, I::c_lt_d, I::c_ult_d, I::c_nge_d}, cmp(B::LessDouble, O::FsDouble, O::FtDouble)},
    {{I::c_ole_d, I::c_le_d, I::c_ule_d, I::c_ngt_d}, cmp(B::LessEqDouble, O::FsDouble, O::FtDouble)},
    {{I::ld}, bin(B::LD, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lw}, bin(B::LW, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lwu}, bin(B::LWU, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lh}, bin(B::LH, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lhu}, bin(B::LHU, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lb}, bin(B::LB, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lbu}, bin(B::LBU, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::ldl}, bin(B::LDL, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::ldr}, bin(B::LDR, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lwl}, bin(B::LWL, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lwr}, bin(B::LWR, O::Rt, ops(O::Rs, O::ImmS16))},
    {{I::lwc1}, bin(B::LW, O::FtU32L, ops(O::Rs, O::ImmS16))},
    {{I::ldc1}, BinaryOp{B::LD, O::FtU64, ops(O::Rs, O::ImmS16), true, false}},
});

// U::None is a plain copy between two operand kinds. mfc1 goes through ToInt32 because a 32-bit
// value lands in a 64-bit register and has to be sign-extended. The plain moves between general
// and FPU registers skip both checks. Conversions that read an integer, such as cvt_s_w, leave the
// NaN flag off, since their raw-bit input has no NaN to find. Conversions to a word check only the
// FR mode, whereas those to a long check both.
const std::unordered_map<InstrId, UnaryOp> unary_ops = build<UnaryOp>({
    {{I::lui}, un(U::Lui, O::Rt, O::ImmU16)},
    {{I::mthi}, un(U::None, O::Hi, O::Rs)},
    {{I::mtlo}, un(U::None, O::Lo, O::Rs)},
    {{I::mfhi}, un(U::None, O::Rd, O::Hi)},
    {{I::mflo}, un(U::None, O::Rd, O::Lo)},
    {{I::mtc1}, un(U::None, O::FsU32L, O::Rt)},
    {{I::mfc1}, un(U::ToInt32, O::Rt, O::FsU32L)},
    {{I::dmtc1}, un(U::None, O::FsU64, O::Rt)},
    {{I::dmfc1}, un(U::None, O::Rt, O::FsU64)},
    {{I::mov_s}, un(U::None, O::Fd, O::Fs, true)},
    {{I::mov_d}, un(U::None, O::FdDouble, O::FsDouble, true)},
    {{I::neg_s}, un(U::NegateFloat, O::Fd, O::Fs, true, true)},
    {{I::neg_d}, un(U::NegateDouble, O::FdDouble, O::FsDouble, true, true)},
    {{I::abs_s}, un(U::AbsFloat, O::Fd, O::Fs, true, true)},
    {{I::abs_d}, un(U::AbsDouble, O::FdDouble, O::FsDouble, true, true)},
    {{I::sqrt_s}, un(U::SqrtFloat, O::Fd, O::Fs, true, true)},
    {{I::sqrt_d}, un(U::SqrtDouble, O::FdDouble, O::FsDouble, true, true)},
    {{I::cvt_s_w}, un(U::ConvertSFromW, O::Fd, O::FsU32L, true)},
    {{I::cvt_w_s}, un(U::ConvertWFromS, O::FdU32L, O::Fs, true)},
    {{I::cvt_d_w}, un(U::ConvertDFromW, O::FdDouble, O::FsU32L, true)},
    {{I::cvt_w_d}, un(U::ConvertWFromD, O::FdU32L, O::FsDouble, true)},
    {{I::cvt_d_s}, un(U::ConvertDFromS, O::FdDouble, O::Fs, true, true)},
    {{I::cvt_s_d}, un(U::ConvertSFromD, O::Fd, O::FsDouble, true, true)},
    {{I::cvt_d_l}, un(U::ConvertDFromL, O::FdDouble, O::FsU64, true)},
    {{I::cvt_l_d}, un(U::ConvertLFromD, O::FdU64, O::FsDouble, true, true)},
    {{I::cvt_s_l}, un(U::ConvertSFromL, O::Fd, O::FsU64, true)},
    {{I::cvt_l_s}, un(U::ConvertLFromS, O::FdU64, O::Fs, true, true)},
    {{I::trunc_w_s}, un(U::TruncateWFromS, O::FdU32L, O::Fs, true)},
    {{I::trunc_w_d}, un(U::TruncateWFromD, O::FdU32L, O::FsDouble, true)},
    {{I::round_w_s}, un(U::RoundWFromS, O::FdU32L, O::Fs, true)},
    {{I::round_w_d}, un(U::RoundWFromD, O::FdU32L, O::FsDouble, true)},
    {{I::ceil_w_s}, un(U::CeilWFromS, O::FdU32L, O::Fs, true)},
    {{I::ceil_w_d}, un(U::CeilWFromD, O::FdU32L, O::FsDouble, true)},
    {{I::floor_w_s}, un(U::FloorWFromS, O::FdU32L, O::Fs, true)},
    {{I::floor_w_d}, un(U::FloorWFromD, O::FdU32L, O::FsDouble, true)},
});

// Each likely form repeats the record of its plain twin with just the last flag changed. Compares
// against zero need ToS64 on Rs: read as unsigned, a register of all one bits would be a huge
// positive number and bltz could never be taken. bc1f and bc1t test the flag that the
// floating-point compares write to Cop1cs, so bc1f branches when it equals zero.
const std::unordered_map<InstrId, ConditionalBranchOp> conditional_branch_ops = build<ConditionalBranchOp>({
    {{I::beq}, br(B::Equal, ops(O::Rs, O::Rt), false, false)},
    {{I::beql}, br(B::Equal, ops(O::Rs, O::Rt), false, true)},
    {{I::bne}, br(B::NotEqual, ops(O::Rs, O::Rt), false, false)},
    {{I::bnel}, br(B::NotEqual, ops(O::Rs, O::Rt), false, true)},
    {{I::bgez}, br(B::GreaterEq, ops(U::ToS64, O::Rs, O::Zero), false, false)},
    {{I::bgezl}, br(B::GreaterEq, ops(U::ToS64, O::Rs, O::Zero), false, true)},
    {{I::bgtz}, br(B::Greater, ops(U::ToS64, O::Rs, O::Zero), false, false)},
    {{I::bgtzl}, br(B::Greater, ops(U::ToS64, O::Rs, O::Zero), false, true)},
    {{I::blez}, br(B::LessEq, ops(U::ToS64, O::Rs, O::Zero), false, false)},
    {{I::blezl}, br(B::LessEq, ops(U::ToS64, O::Rs, O::Zero), false, true)},
    {{I::bltz}, br(B::Less, ops(U::ToS64, O::Rs, O::Zero), false, false)},
    {{I::bltzl}, br(B::Less, ops(U::ToS64, O::Rs, O::Zero), false, true)},
    {{I::bgezal}, br(B::GreaterEq, ops(U::ToS64, O::Rs, O::Zero), true, false)},
    {{I::bgezall}, br(B::GreaterEq, ops(U::ToS64, O::Rs, O::Zero), true, true)},
    {{I::bltzal}, br(B::Less, ops(U::ToS64, O::Rs, O::Zero), true, false)},
    {{I::bltzall}, br(B::Less, ops(U::ToS64, O::Rs, O::Zero), true, true)},
    {{I::bc1f}, br(B::Equal, ops(O::Cop1cs, O::Zero), false, false)},
    {{I::bc1fl}, br(B::Equal, ops(O::Cop1cs, O::Zero), false, true)},
    {{I::bc1t}, br(B::NotEqual, ops(O::Cop1cs, O::Zero), false, false)},
    {{I::bc1tl}, br(B::NotEqual, ops(O::Cop1cs, O::Zero), false, true)},
});

// A store record names only its type and the value to write; the rest comes from the
// InstructionContext passed along with it. The FPU stores take the raw bits of Ft, so no float
// conversion can alter them. StoreOp is given no check flags here, which is why the translator
// picks out SDC1 by type for its FR check.
const std::unordered_map<InstrId, StoreOp> store_ops = build<StoreOp>({
    {{I::sd}, {StoreOpType::SD, O::Rt}},
    {{I::sdl}, {StoreOpType::SDL, O::Rt}},
    {{I::sdr}, {StoreOpType::SDR, O::Rt}},
    {{I::sw}, {StoreOpType::SW, O::Rt}},
    {{I::swl}, {StoreOpType::SWL, O::Rt}},
    {{I::swr}, {StoreOpType::SWR, O::Rt}},
    {{I::sh}, {StoreOpType::SH, O::Rt}},
    {{I::sb}, {StoreOpType::SB, O::Rt}},
    {{I::sdc1}, {StoreOpType::SDC1, O::FtU64}},
    {{I::swc1}, {StoreOpType::SWC1, O::FtU32L}},
});

}  // namespace MipsRecomp
