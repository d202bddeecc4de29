/*
 * Decodes MIPS instruction words into ids and turns them back into assembly text. The instruction
 * list is expanded at compile time into kInfo, which describes each id, and kLookup, which finds
 * an id from the selecting fields of a word. The Instruction constructor looks up a candidate,
 * rejects words with bits set that the encoding leaves unused, and then may swap in a
 * pseudo-instruction according to the options. The queries and disassemble read the table entry of
 * the stored id, so they reflect the pseudo-instruction rather than the original encoding.
 */
#include "mips_recomp/instruction.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace MipsRecomp {

namespace {

// Which fields select an instruction.
enum class Enc : uint8_t {
    Primary,     // opcode
    Special,     // opcode 0, function
    Regimm,      // opcode 1, rt
    Cop0Move,    // opcode 16, rs
    Cop0Co,      // opcode 16, bit 25 set, function
    Cop1Move,    // opcode 17, rs
    Cop1Branch,  // opcode 17, rs 8, bits 16-17
    Cop1S,       // opcode 17, rs 16, function
    Cop1D,       // opcode 17, rs 17, function
    Cop1W,       // opcode 17, rs 20, function
    Cop1L,       // opcode 17, rs 21, function
    Pseudo,      // derived from another instruction after decoding
};

// Separate bits, so an entry can combine them. is_branch tests B, is_branch_likely L, is_jump J,
// does_link K, modifies_rd D and modifies_rt T.
enum Flag : uint8_t { B = 1, L = 2, J = 4, K = 8, D = 16, T = 32 };

struct Info {
    const char* name = "INVALID";
    Enc enc = Enc::Pseudo;
    uint8_t selector = 0;
    uint8_t flags = 0;
    uint8_t operand_count = 0;
    std::array<InstrOperand, 3> operands{};
    uint32_t zero_mask = 0;  // bits that must be clear
};

// The bits of the word that an operand occupies. Several operands share a field, such as Rt, Ft
// and CacheOp; Mem covers both the base register and the 16-bit offset.
constexpr uint32_t operand_bits(InstrOperand op) {
    switch (op) {
        case InstrOperand::Rs: return 0x03E00000;
        case InstrOperand::Rt: case InstrOperand::Ft: case InstrOperand::CacheOp: return 0x001F0000;
        case InstrOperand::Rd: case InstrOperand::Fs: case InstrOperand::Cop0Reg: case InstrOperand::Cop1Cs:
            return 0x0000F800;
        case InstrOperand::Sa: case InstrOperand::Fd: return 0x000007C0;
        case InstrOperand::ImmS: case InstrOperand::ImmU: case InstrOperand::Branch: return 0x0000FFFF;
        case InstrOperand::Mem: return 0x03E0FFFF;
        case InstrOperand::JumpTarget: return 0x03FFFFFF;
        case InstrOperand::Code20: return 0x03FFFFC0;
        case InstrOperand::Code10: return 0x0000FFC0;
    }
    return 0;
}

// The bits that identify an instruction within its group. Pseudo claims all bits, which leaves its
// zero_mask empty.
constexpr uint32_t selector_bits(Enc enc) {
    switch (enc) {
        case Enc::Primary: return 0xFC000000;
        case Enc::Special: return 0xFC00003F;
        case Enc::Regimm: return 0xFC1F0000;
        case Enc::Cop0Move: case Enc::Cop1Move: return 0xFFE00000;
        case Enc::Cop0Co: return 0xFE00003F;
        case Enc::Cop1Branch: return 0xFFE30000;
        case Enc::Cop1S: case Enc::Cop1D: case Enc::Cop1W: case Enc::Cop1L: return 0xFFE0003F;
        case Enc::Pseudo: return 0xFFFFFFFF;
    }
    return 0xFFFFFFFF;
}

// Builds a table entry and derives zero_mask from what the selector and operands leave over. More
// than three operands would index past the array, which fails to compile because the table is
// constexpr.
constexpr Info make_info(const char* name, Enc enc, uint8_t selector, std::initializer_list<InstrOperand> ops,
                         int flags) {
    Info info;
    info.name = name;
    info.enc = enc;
    info.selector = selector;
    info.flags = static_cast<uint8_t>(flags);
    uint32_t used = selector_bits(enc);
    for (InstrOperand op : ops) {
        info.operands[info.operand_count++] = op;
        used |= operand_bits(op);
    }
    // A Special entry with operands Rd, Rs and Rt uses 0xFFFFF83F, so the mask is 0x000007C0 and a
    // nonzero shift field makes the word invalid.
    info.zero_mask = ~used;
    return info;
}

constexpr size_t kIdCount = static_cast<size_t>(InstrId::count);

constexpr std::array<Info, kIdCount> kInfo = [] {
    using enum InstrOperand;
    using enum Enc;
    std::array<Info, kIdCount> table{};
// Entries are placed by id, so the order of the list does not matter.
#define X(id, name, enc, sel, ops, flags) table[static_cast<size_t>(InstrId::id)] = make_info(name, enc, sel, ops, flags);
#include "mips_recomp/instruction_list.inc"
#undef X
    return table;
}();

// Candidate ids by selector value, one table per group.
struct Lookup {
    std::array<InstrId, 64> primary{};
    std::array<InstrId, 64> special{};
    std::array<InstrId, 32> regimm{};
    std::array<InstrId, 32> cop0_move{};
    std::array<InstrId, 64> cop0_co{};
    std::array<InstrId, 32> cop1_move{};
    std::array<InstrId, 4> cop1_branch{};
    std::array<std::array<InstrId, 64>, 4> cop1_fmt{};  // S, D, W, L
};

constexpr Lookup kLookup = [] {
    Lookup l{};
    // Id 0 is skipped, since unfilled slots already hold it.
    for (size_t i = 1; i < kIdCount; i++) {
        const Info& info = kInfo[i];
        const auto id = static_cast<InstrId>(i);
        const uint8_t s = info.selector;
        // Two entries with the same group and selector would share a slot, and the later id would
        // win.
        switch (info.enc) {
            case Enc::Primary: l.primary[s] = id; break;
            case Enc::Special: l.special[s] = id; break;
            case Enc::Regimm: l.regimm[s] = id; break;
            case Enc::Cop0Move: l.cop0_move[s] = id; break;
            case Enc::Cop0Co: l.cop0_co[s] = id; break;
            case Enc::Cop1Move: l.cop1_move[s] = id; break;
            case Enc::Cop1Branch: l.cop1_branch[s] = id; break;
            case Enc::Cop1S: l.cop1_fmt[0][s] = id; break;
            case Enc::Cop1D: l.cop1_fmt[1][s] = id; break;
            case Enc::Cop1W: l.cop1_fmt[2][s] = id; break;
            case Enc::Cop1L: l.cop1_fmt[3][s] = id; break;
            // Has no slot; such ids come only from apply_pseudos.
            case Enc::Pseudo: break;
        }
    }
    return l;
}();

// Picks an id from the selecting fields alone and leaves the check of the other bits to the
// constructor. For 0x27BDFFE0 the top six bits are 9, so the result is primary[9].
InstrId candidate(uint32_t w) {
    const uint32_t op = w >> 26;
    const uint32_t rs = (w >> 21) & 31;
    switch (op) {
        case 0: return kLookup.special[w & 63];
        case 1: return kLookup.regimm[(w >> 16) & 31];
        case 16:
            // Bit 25 is the top bit of the rs field, so the moves are reached only with rs below
            // 16.
            if (w & (1u << 25)) {
                return kLookup.cop0_co[w & 63];
            }
            return kLookup.cop0_move[rs];
        case 17:
            switch (rs) {
                case 8: return kLookup.cop1_branch[(w >> 16) & 3];
                case 16: return kLookup.cop1_fmt[0][w & 63];
                case 17: return kLookup.cop1_fmt[1][w & 63];
                case 20: return kLookup.cop1_fmt[2][w & 63];
                case 21: return kLookup.cop1_fmt[3][w & 63];
                default: return kLookup.cop1_move[rs];
            }
        default: return kLookup.primary[op];
    }
}

// Replaces an id by a simpler form when the operands allow it and the option is on. nop needs no
// option: it is the all-zero word, which decodes as sll.
InstrId apply_pseudos(InstrId id, uint32_t w, const DecoderOptions& o) {
    const uint32_t rs = (w >> 21) & 31;
    const uint32_t rt = (w >> 16) & 31;
    switch (id) {
        case InstrId::sll: return w == 0 ? InstrId::nop : id;
        case InstrId::or_: return o.pseudo_move && rt == 0 ? InstrId::move : id;
        case InstrId::nor: return o.pseudo_not && rt == 0 ? InstrId::not_ : id;
        case InstrId::subu: return o.pseudo_negu && rs == 0 ? InstrId::negu : id;
        case InstrId::beq:
            // Tested before beqz, because a branch comparing register 0 with itself meets both
            // conditions.
            if (o.pseudo_b && rs == 0 && rt == 0) return InstrId::b;
            return o.pseudo_beqz && rt == 0 ? InstrId::beqz : id;
        case InstrId::bne: return o.pseudo_bnez && rt == 0 ? InstrId::bnez : id;
        case InstrId::bgezal: return o.pseudo_bal && rs == 0 ? InstrId::bal : id;
        default: return id;
    }
}

// Shared by all instructions built without explicit options. It has no lock, so set it before
// other threads decode.
DecoderOptions g_options;

// Ids past the table fall back to entry 0, so the queries never read outside it.
const Info& info_of(InstrId id) {
    const auto i = static_cast<size_t>(id);
    return kInfo[i < kIdCount ? i : 0];
}

constexpr std::array<const char*, 32> kGprNames = {
    "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
};

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%X", v);
    return buf;
}

std::string signed_hex(int32_t v) {
    // Negated in 64 bits because the lowest int32_t has no positive counterpart in 32 bits. -32
    // gives -0x20.
    return v < 0 ? "-" + hex(static_cast<uint32_t>(-static_cast<int64_t>(v))) : hex(static_cast<uint32_t>(v));
}

}  // namespace

const DecoderOptions& decoder_options() { return g_options; }

void set_decoder_options(const DecoderOptions& options) { g_options = options; }

// Leaves pseudo_b and pseudo_negu as they were.
void disable_rabbitizer_pseudos() {
    g_options.pseudo_move = false;
    g_options.pseudo_not = false;
    g_options.pseudo_beqz = false;
    g_options.pseudo_bnez = false;
    g_options.pseudo_bal = false;
}

// The options are applied during construction, so changing them later does not alter existing
// instructions.
Instruction::Instruction(uint32_t word, uint32_t vram) : Instruction(word, vram, g_options) {}

Instruction::Instruction(uint32_t word, uint32_t vram, const DecoderOptions& options) : word_(word), vram_(vram) {
    const InstrId id = candidate(word);
    // The mask must be checked on the real encoding first, because a pseudo entry has an empty
    // mask and would accept any bits.
    if (id == InstrId::invalid || (word & info_of(id).zero_mask) != 0) {
        id_ = InstrId::invalid;
        return;
    }
    id_ = apply_pseudos(id, word, options);
}

bool Instruction::is_branch() const { return info_of(id_).flags & B; }
bool Instruction::is_branch_likely() const { return info_of(id_).flags & L; }
bool Instruction::is_jump() const { return info_of(id_).flags & J; }
bool Instruction::is_jump_with_address() const { return id_ == InstrId::j || id_ == InstrId::jal; }
bool Instruction::does_link() const { return info_of(id_).flags & K; }
bool Instruction::modifies_rd() const { return info_of(id_).flags & D; }
bool Instruction::modifies_rt() const { return info_of(id_).flags & T; }

std::span<const InstrOperand> Instruction::operands() const { return instr_id_operands(id_); }

std::string_view Instruction::opcode_name() const { return instr_id_name(id_); }

// Gives the name and the operands in table order, or a .word line for an invalid word. A nonempty
// target_text, such as a label, replaces the address of a branch or jump.
std::string Instruction::disassemble(std::string_view target_text) const {
    if (id_ == InstrId::invalid) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), ".word 0x%08X", word_);
        return buf;
    }
    std::string out = info_of(id_).name;
    std::string ops;
    auto add = [&](const std::string& text) {
        if (!ops.empty()) ops += ", ";
        ops += text;
    };
    auto gpr = [](uint32_t r) { return "$" + std::string(kGprNames[r]); };
    auto target = [&](uint32_t address) {
        if (!target_text.empty()) return std::string(target_text);
        char buf[16];
        std::snprintf(buf, sizeof(buf), "0x%08X", address);
        return std::string(buf);
    };
    for (InstrOperand op : operands()) {
        switch (op) {
            case InstrOperand::Rs: add(gpr(rs())); break;
            case InstrOperand::Rt: add(gpr(rt())); break;
            case InstrOperand::Rd: add(gpr(rd())); break;
            case InstrOperand::Sa: add(std::to_string(sa())); break;
            case InstrOperand::ImmS: add(signed_hex(simm16())); break;
            case InstrOperand::ImmU: add(hex(imm16())); break;
            case InstrOperand::Mem: add(signed_hex(simm16()) + "(" + gpr(rs()) + ")"); break;
            case InstrOperand::Branch: add(target(branch_target())); break;
            case InstrOperand::JumpTarget: add(target(jump_target())); break;
            case InstrOperand::Fs: add("$f" + std::to_string(fs())); break;
            case InstrOperand::Ft: add("$f" + std::to_string(ft())); break;
            case InstrOperand::Fd: add("$f" + std::to_string(fd())); break;
            case InstrOperand::Cop0Reg: add("$" + std::to_string(cop0_reg())); break;
            case InstrOperand::Cop1Cs: add("$" + std::to_string(cop1_cs())); break;
            case InstrOperand::CacheOp: add(hex(cache_op())); break;
            case InstrOperand::Code20:
                // A zero code is left out, so the instruction may print without operands.
                if (code20() != 0) add(hex(code20()));
                break;
            case InstrOperand::Code10:
                if (code10() != 0) add(hex(code10()));
                break;
        }
    }
    if (!ops.empty()) {
        // Pads the name to 11 columns before the separating space, so lw is followed by ten
        // spaces. Without operands the bare name is returned.
        out.resize(11, ' ');
        out += ' ';
        out += ops;
    }
    return out;
}

std::string_view instr_id_name(InstrId id) { return info_of(id).name; }

// The span points into the static table, so it stays valid for the whole run.
std::span<const InstrOperand> instr_id_operands(InstrId id) {
    const Info& info = info_of(id);
    return {info.operands.data(), info.operand_count};
}

// Only the low five bits count, so 33 gives the name of register 1.
std::string_view gpr_name(uint32_t reg) { return kGprNames[reg & 31]; }

}  // namespace MipsRecomp
