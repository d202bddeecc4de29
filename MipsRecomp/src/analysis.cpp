/*
 * Finds the jump tables of one MIPS function and reads their entries from the ROM image.
 * analyze_function walks the instructions once, in the order given, while analyze_instruction
 * updates what is known of the 32 registers and the stack slots: the pieces of an address built by
 * lui, addiu, addu and lw. A jr through a register whose state holds a loaded table word adds a
 * JumpTable to the shared list. After the walk, GOT-based tables get their final address, the list
 * is sorted by address and the entries are read, in that order, because sizing a table relies on
 * its neighbour's final address.
 */
#include "mips_recomp/analysis.h"

#include <algorithm>

#include <fmt/format.h>

namespace MipsRecomp {

namespace {

constexpr uint32_t kZero = 0;
constexpr uint32_t kGp = 28;
constexpr uint32_t kSp = 29;
constexpr uint32_t kRa = 31;

// The big-endian word at an offset of the ROM image; false past its end.
bool read_rom_word(const std::vector<uint8_t>& rom, uint64_t offset, uint32_t& word) {
    // The offset is 64 bits wide so that adding 4 cannot wrap: 0xFFFFFFFE gives 0x100000002 and
    // fails the test.
    if (offset + 4 > rom.size()) return false;
    const uint8_t* p = rom.data() + offset;
    word = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return true;
}

// The ROM offset of a guest address of the function, wrapping as the guest's
// 32-bit arithmetic does.
uint32_t rom_offset(const Function& func, uint32_t vram) { return func.rom + (vram - func.vram); }

// Handles or, daddu and the remaining addu forms as a register move when one source is $zero, so
// the known state follows the value. With two real sources the result is unknown and rd is
// cleared.
void move_rule(const Instruction& instr, std::span<RegisterState, 32> regs) {
    const uint32_t rs = instr.rs(), rt = instr.rt();
    if (rs != kZero && rt != kZero) {
        regs[instr.rd()] = {};
    } else {
        regs[instr.rd()] = rs != kZero ? regs[rs] : regs[rt];
    }
}

// The stack slot of a $sp-relative lw or sw, after the checks both share.
// The texts name the access: "lw from" or "sw to".
RegisterState* stack_slot(const Instruction& instr, std::vector<RegisterState>& slots, const char* access) {
    const int32_t imm = instr.simm16();
    if (imm % 4 != 0) {
        fmt::print(stderr, "Invalid alignment on offset for {} stack: {}\n", access, imm);
        return nullptr;
    }
    if (imm < 0) {
        fmt::print(stderr, "Negative offset for {} stack: {}\n", access, imm);
        return nullptr;
    }
    // One slot covers four bytes, so offset 0x10 is slot 4.
    const size_t index = size_t(imm) / 4;
    // Growing the vector can move its storage, so a returned pointer holds only until the next
    // call; both callers use it at once.
    if (slots.size() < index + 1) slots.resize(index + 1);
    return &slots[index];
}

}  // namespace

// Applies one instruction to the register and slot states. It returns false only for a stack
// access that stack_slot rejects; an instruction that is not understood merely clears what it
// writes.
bool analyze_instruction(const Instruction& instr, const Function& func, std::vector<JumpTable>& jtbls,
                         std::span<RegisterState, 32> regs, std::vector<RegisterState>& slots, bool has_gp) {
    (void)func;
    const uint32_t rs = instr.rs(), rt = instr.rt(), rd = instr.rd();
    const uint32_t vram = instr.vram();
    switch (instr.id()) {
        case InstrId::lui:
            regs[rt] = {};
            regs[rt].lui_value = uint32_t(instr.imm16()) << 16;
            regs[rt].has_lui = true;
            break;
        case InstrId::addiu: {
            // Worked on as a copy because rs and rt may be the same register. Only one addiu is
            // tracked, so a second one drops the whole state.
            RegisterState state = regs[rs];
            if (state.has_addiu) {
                state = {};
            } else {
                // Sign-extended, so the later 32-bit sum wraps to the right address: 0x800A0000
                // with -0x7000 gives 0x80099000.
                state.addiu_value = uint32_t(instr.simm16());
                state.has_addiu = true;
            }
            regs[rt] = state;
            break;
        }
        case InstrId::addu: {
            const RegisterState& a = regs[rs];
            const RegisterState& b = regs[rt];
            auto with_addend = [&](const RegisterState& from, uint32_t other) {
                // Copied before regs[rd] is written, since rd may be the register that from refers
                // to.
                RegisterState state = from;
                state.addend_reg = uint8_t(other);
                state.has_addend = true;
                state.addu_vram = vram;
                regs[rd] = state;
            };
            if (a.has_got_offset != b.has_got_offset) {
                // Exactly one side holds a table pointer fetched through $gp, so the other
                // register is taken as the index.
                a.has_got_offset ? with_addend(a, rt) : with_addend(b, rs);
            } else if ((rs == kGp || rt == kGp) && a.has_got_loaded != b.has_got_loaded) {
                // Adding $gp to a loaded GOT table entry keeps the loaded state and only notes
                // where the addition happened.
                RegisterState state = a.has_got_loaded ? a : b;
                state.gp_addu_vram = vram;
                regs[rd] = state;
            } else if (a.has_lui != b.has_lui) {
                a.has_lui ? with_addend(a, rt) : with_addend(b, rs);
            } else {
                move_rule(instr, regs);
            }
            break;
        }
        case InstrId::or_:
        case InstrId::daddu:
            move_rule(instr, regs);
            break;
        case InstrId::lw: {
            if (rs == kSp) {
                RegisterState* slot = stack_slot(instr, slots, "lw from");
                if (!slot) return false;
                regs[rt] = *slot;
                break;
            }
            const RegisterState& base = regs[rs];
            const uint16_t imm = instr.imm16();
            RegisterState state;
            if (base.has_lui && base.has_addend) {
                // The low half may sit in the addiu or in the lw, not in both. lui 0x800A with
                // addiu 0x1230 and lw 0 gives 0x800A1230, as does lui 0x800A with lw 0x1230 and no
                // addiu. With both present the result stays unknown.
                if (imm == 0 || !base.has_addiu) {
                    const uint32_t addend = imm == 0 ? base.addiu_value : uint32_t(instr.simm16());
                    state.loaded_address = base.lui_value + addend;
                    state.has_loaded = true;
                    state.loaded_lw_vram = vram;
                    state.loaded_addend_reg = base.addend_reg;
                    state.loaded_addu_vram = base.addu_vram;
                }
            } else if (base.has_got_offset && base.has_addend) {
                state.has_got_loaded = true;
                state.loaded_lw_vram = vram;
                // Only the low part of the address; analyze_function adds the GOT word and the
                // section address later.
                state.loaded_address = imm;
                state.loaded_addend_reg = base.addend_reg;
                state.loaded_addu_vram = base.addu_vram;
                state.got_offset = base.got_offset;
            } else if (rs == kGp && has_gp) {
                state.got_offset = imm;
                state.has_got_offset = true;
            }
            regs[rt] = state;
            break;
        }
        case InstrId::sw:
            if (rs == kSp) {
                RegisterState* slot = stack_slot(instr, slots, "sw to");
                if (!slot) return false;
                *slot = regs[rt];
            }
            break;
        case InstrId::jr: {
            // A jump through $ra is a return, not a table jump.
            if (rs == kRa) break;
            const RegisterState& state = regs[rs];
            if (!state.has_loaded && !state.has_got_loaded) break;
            JumpTable table;
            table.vram = state.loaded_address;
            table.addend_reg = state.loaded_addend_reg;
            table.lw_vram = state.loaded_lw_vram;
            table.addu_vram = state.loaded_addu_vram;
            table.gp_addu_vram = state.gp_addu_vram;
            table.jr_vram = vram;
            // A set got_offset marks the table as one whose address still has to be completed.
            if (!state.has_loaded) table.got_offset = state.got_offset;
            jtbls.push_back(std::move(table));
            break;
        }
        default:
            if (instr.modifies_rd()) regs[rd] = {};
            if (instr.modifies_rt()) regs[rt] = {};
            break;
    }
    return true;
}

bool analyze_function(const Context& context, const Function& func, std::span<const Instruction> instructions,
                      std::vector<JumpTable>& jtbls) {
    RegisterState regs[32]{};
    std::vector<RegisterState> slots;
    const Section* section = func.section_index < context.sections.size() ? &context.sections[func.section_index]
                                                                          : nullptr;
    const bool has_gp = section && section->gp_ram_addr.has_value();
    const uint32_t gp = has_gp ? *section->gp_ram_addr : 0;

    for (const Instruction& instr : instructions) {
        if (!analyze_instruction(instr, func, jtbls, regs, slots, has_gp)) return false;
    }

    auto size_failure = [](const JumpTable& table) {
        fmt::print("Failed to determine size of jump table at 0x{:08X} for instruction at 0x{:08X}\n", table.vram,
                   table.jr_vram);
        return false;
    };

    if (has_gp) {
        for (JumpTable& table : jtbls) {
            if (!table.got_offset) continue;
            uint32_t slot = 0;
            // The GOT slot is read from the ROM at the same distance from func.rom as its address
            // has from func.vram.
            const uint32_t slot_vram = gp + *table.got_offset;
            if (!read_rom_word(context.rom, rom_offset(func, slot_vram), slot)) return size_failure(table);
            table.vram += slot + section->ram_addr;
        }
    }

    // Sorting lets the start of the next table bound the one before it.
    std::stable_sort(jtbls.begin(), jtbls.end(),
                     [](const JumpTable& a, const JumpTable& b) { return a.vram < b.vram; });

    const uint64_t func_end = uint64_t(func.vram) + 4 * uint64_t(func.words.size());
    for (size_t i = 0; i < jtbls.size(); i++) {
        JumpTable& table = jtbls[i];
        const uint64_t end = i + 1 < jtbls.size() ? jtbls[i + 1].vram : 0xFFFFFFFFull;
        table.rom = rom_offset(func, table.vram);
        table.section_index = func.section_index;
        // Entries of GOT tables are stored relative to gp, so gp is added before the range check.
        const uint32_t entry_add = table.got_offset && has_gp ? gp : 0;
        for (uint64_t a = table.vram; a < end; a += 4) {
            uint32_t word = 0;
            if (!read_rom_word(context.rom, rom_offset(func, uint32_t(a)), word)) break;
            word += entry_add;
            // The first word outside the function ends the table. A function at 0x80001000 with
            // 0x40 words ends at 0x80001100, so an entry of 0x80001100 already stops the loop.
            if (word < func.vram || word >= func_end) break;
            table.entries.push_back(word);
        }
        if (table.entries.empty()) return size_failure(table);
    }
    return true;
}

}  // namespace MipsRecomp
