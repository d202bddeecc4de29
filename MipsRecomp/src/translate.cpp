// One instruction into generator calls, with the control-transfer procedures
// (delay slots, calls, branch bodies, the jump over a call's delay slot).
#include <cstdio>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "mips_recomp/c_generator.h"
#include "mips_recomp/recompiler.h"

namespace MipsRecomp {

namespace {

// Section indices from here up are markers, never sections to resolve in.
constexpr uint32_t kFirstMarkerSection = 65500;
// Register 31 holds the return address: jr through it is a return, and jalr must link into it.
constexpr uint32_t kRa = 31;
// The one cop0 register that mfc0 and mtc0 are translated for; another number fails the function.
constexpr uint32_t kCop0Status = 12;
constexpr uint32_t kFpControlStatus = 31;

// A function whose section index is out of range gets a shared empty section, so callers can
// search its relocations without a check of their own. It is static because a reference to it is
// returned.
const Section& section_of(const Context& context, const Function& func) {
    static const Section none;
    return func.section_index < context.sections.size() ? context.sections[func.section_index] : none;
}

// The relocation worked out for one instruction.
struct InstrReloc {
    // True whenever a relocation sits at the instruction, even if type stays R_MIPS_NONE because
    // the immediate is already final. Call resolution still needs the section in that case.
    bool has = false;
    uint16_t section = 0;
    RelocType type = RelocType::R_MIPS_NONE;
    uint32_t target_offset = 0;
    // Set only for reference relocations of type HI16, LO16 or 26, and indexed within the list
    // that belongs to the section.
    std::optional<uint32_t> reference_symbol;
};

// reloc_index is only a candidate, the first entry not below this address or the last one of the
// section. The exact address comparison decides whether it belongs to the instruction.
InstrReloc instruction_reloc(const Context& context, const Section& section, size_t reloc_index, uint32_t vram) {
    InstrReloc r;
    if (section.relocs.empty() || reloc_index >= section.relocs.size()) return r;
    const Reloc& reloc = section.relocs[reloc_index];
    if (reloc.address != vram) return r;
    r.has = true;
    r.section = reloc.target_section;
    const bool fixed_section = reloc.target_section == SectionAbsolute ||
                               (reloc.target_section < context.sections.size() &&
                                !context.sections[reloc.target_section].relocatable);
    // A target in an absolute or non-relocatable section has a fixed address, so the encoded value
    // can be used as it stands. Only has and section are reported.
    if (!reloc.reference && fixed_section) return r;
    r.type = reloc.type;
    r.target_offset = reloc.target_section_offset;
    const bool hi_lo = reloc.type == RelocType::R_MIPS_HI16 || reloc.type == RelocType::R_MIPS_LO16;
    if (reloc.reference && (hi_lo || reloc.type == RelocType::R_MIPS_26)) {
        r.reference_symbol = reloc.symbol_index;
        const bool special = reloc.target_section == SectionEvent || reloc.target_section == SectionImport;
        // Events and imports are kept out of this test because their section numbers are markers,
        // not sections whose relocatability could be asked. R_MIPS_26 is left out too, so a call
        // keeps its symbol even when the reference section is fixed.
        if (!special && hi_lo && !context.is_reference_section_relocatable(reloc.target_section)) {
            // The immediate already holds the final address.
            r.type = RelocType::R_MIPS_NONE;
            r.reference_symbol.reset();
        }
    }
    return r;
}

// Imports and events have lists of their own; every other section shares reference_symbols. The
// same index can thus be valid for one section and out of range for another.
bool reference_symbol_exists(const Context& context, uint16_t section, size_t index) {
    if (section == SectionImport) return index < context.import_symbols.size();
    if (section == SectionEvent) return index < context.event_symbols.size();
    return index < context.reference_symbols.size();
}

// A range test that relies on the enumerators from Fd to FtU64 being contiguous. A new FPU operand
// kind has to be placed between them, or its FR check is skipped.
bool is_fpr_operand(Operand op) { return op >= Operand::Fd && op <= Operand::FtU64; }

// The register number an FPU operand kind reads: fd, fs or ft.
int fpr_of(Operand op, const InstructionContext& ictx) {
    switch (op) {
        case Operand::Fd:
        case Operand::FdDouble:
        case Operand::FdU32L:
        case Operand::FdU32H:
        case Operand::FdU64:
            return ictx.fd;
        case Operand::Fs:
        case Operand::FsDouble:
        case Operand::FsU32L:
        case Operand::FsU32H:
        case Operand::FsU64:
            return ictx.fs;
        default:
            // Everything not listed above falls here, so callers must first make sure that the
            // operand is an FPU kind.
            return ictx.ft;
    }
}

// The operand kinds that a NaN check covers, and whether they are doubles.
std::optional<bool> nan_checked(Operand op) {
    switch (op) {
        case Operand::Fd:
        case Operand::Fs:
        case Operand::Ft:
            return false;
        case Operand::FdDouble:
        case Operand::FsDouble:
        case Operand::FtDouble:
            return true;
        default:
            // Raw-bit kinds such as FsU32L hold integers and end here, as do general registers. No
            // value means no check, which is different from false, meaning a single-precision
            // check.
            return std::nullopt;
    }
}

// Lives for the translation of one instruction and keeps references to the generator, the function
// data and the caller's flags, so it must not outlive them. A delay slot gets a translator of its
// own through process_instruction.
template <typename G>
class InstructionTranslator {
public:
    InstructionTranslator(G& gen, const FunctionTranslation& fn, size_t index, bool indent, size_t after_label_index,
                          size_t reloc_index, InstructionFlags& flags)
        : gen_(gen),
          fn_(fn),
          index_(index),
          instr_(fn.instructions[index]),
          indent_(indent),
          after_label_index_(after_label_index),
          reloc_index_(reloc_index),
          flags_(flags),
          pad_(indent ? "        " : "    ") {}

    bool translate(bool after_label_request);

private:
    bool translate_delay_slot(bool indent);
    void emit_after_call_jump();
    bool emit_call_to_address(uint32_t target, bool tail_call, bool indent);
    bool emit_branch_body(uint32_t target);
    bool jump_or_call(InstrId id, bool& handled);
    bool jump_table(const JumpTable& table);
    bool has_instruction_after() const;
    // The end is exclusive and computed in 64 bits. A function of four instructions at 0xFFFFFFF0
    // ends at 0x100000000; in 32 bits that would wrap to 0 and no address would count as inside.
    bool inside_function(uint32_t vram) const {
        return vram >= fn_.function.vram &&
               uint64_t(vram) < uint64_t(fn_.function.vram) + 4 * uint64_t(fn_.instructions.size());
    }
    // An address can be present with an empty list, which counts as no function.
    bool function_known_at(uint32_t vram) const {
        auto it = fn_.context.functions_by_vram.find(vram);
        return it != fn_.context.functions_by_vram.end() && !it->second.empty();
    }
    void table_driven(InstrId id, const InstructionContext& ictx, bool& handled, bool& has_store, bool& ok);
    void check_fr(Operand op, const InstructionContext& ictx) {
        if (is_fpr_operand(op)) gen_.emit_check_fr(fpr_of(op, ictx));
    }
    // any is only ever raised, never reset, so the caller can check several operands and learn
    // whether at least one check was written.
    void check_nan(Operand op, const InstructionContext& ictx, bool& any) {
        if (auto is_double = nan_checked(op)) {
            gen_.emit_check_nan(fpr_of(op, ictx), *is_double);
            any = true;
        }
    }

    G& gen_;
    const FunctionTranslation& fn_;
    size_t index_;
    const Instruction& instr_;
    bool indent_;
    size_t after_label_index_;
    size_t reloc_index_;
    InstructionFlags& flags_;
    const char* pad_;
    InstrReloc reloc_;
};

// A call ends with a goto to an after label, and that label is emitted behind the next
// instruction. With no next instruction the label would never appear, so the call is refused.
template <typename G>
bool InstructionTranslator<G>::has_instruction_after() const {
    if (index_ + 1 < fn_.instructions.size()) return true;
    fmt::print(stderr, "Call at 0x{:08X} is the last instruction of {}; nothing follows its return\n",
               instr_.vram(), fn_.function.name);
    return false;
}

// Emits a copy of the next instruction ahead of the transfer, as the CPU runs it before control
// moves. The function loop later translates the same instruction again at its own address, for
// paths that fall through or jump to it.
template <typename G>
bool InstructionTranslator<G>::translate_delay_slot(bool indent) {
    // Returns, plain branches and tail calls may be the last instruction and then simply have no
    // slot to emit. Calls that come back were already stopped by has_instruction_after.
    if (index_ + 1 >= fn_.instructions.size()) return true;
    const Instruction& slot = fn_.instructions[index_ + 1];
    if (slot.has_delay_slot()) {
        // Undefined on the CPU, and its own delay slot and labels could not be placed.
        fmt::print(stderr, "Jump or branch in the delay slot at 0x{:08X} in {}\n", slot.vram(), fn_.function.name);
        return false;
    }
    size_t reloc_index = reloc_index_;
    const auto& relocs = section_of(fn_.context, fn_.function).relocs;
    // The slot is the next word, so moving one relocation forward is enough; the cursor of the
    // function loop is left untouched.
    if (reloc_index + 1 < relocs.size() && relocs[reloc_index].address < slot.vram()) reloc_index++;
    // The slot's flags are dropped so that they can't replace those of the branch or call. No
    // after label is requested either, since it belongs behind the slot's normal copy.
    InstructionFlags discarded;
    return process_instruction(gen_, fn_, index_ + 1, indent, false, after_label_index_, reloc_index, discarded);
}

// The slot has already run before the call, so execution must resume behind its normal copy or it
// would run twice. For a jal this gives: slot, call, goto after_0, slot again, after_0.
template <typename G>
void InstructionTranslator<G>::emit_after_call_jump() {
    if (flags_.needs_after_label) gen_.emit_goto(fmt::format("after_{}", after_label_index_));
}

// Works out the callee first, then emits the delay slot, the call and the jump past the slot's
// second copy. On a tail call the flag stays false, no jump is written, and the caller of this
// method emits the return.
template <typename G>
bool InstructionTranslator<G>::emit_call_to_address(uint32_t target, bool tail_call, bool indent) {
    const Context& context = fn_.context;
    const Function& func = fn_.function;
    if (!tail_call && !has_instruction_after()) return false;

    // A call to an event symbol has no function behind it, so it becomes a trigger for that event
    // and skips target resolution altogether.
    if (reloc_.has && reloc_.section == SectionEvent) {
        if (!reloc_.reference_symbol || !reference_symbol_exists(context, SectionEvent, *reloc_.reference_symbol)) {
            fmt::print(stderr, "Unsupported reloc type {} on jal instruction in {}\n", int(reloc_.type), func.name);
            return false;
        }
        flags_.needs_after_label = !tail_call;
        if (!translate_delay_slot(indent)) return false;
        fn_.output << pad_;
        gen_.emit_trigger_event(*reloc_.reference_symbol);
        emit_after_call_jump();
        return true;
    }

    // Left unset here; every path that reaches the switch further down assigns it, and the others
    // return false.
    enum class Kind { Reference, Lookup, Named, Index } kind;
    size_t function_index = 0;
    std::string name;
    if (reloc_.reference_symbol) {
        if (reloc_.type != RelocType::R_MIPS_26) {
            fmt::print(stderr, "Unsupported reloc type {} on jal instruction in {}\n", int(reloc_.type), func.name);
            return false;
        }
        if (!reference_symbol_exists(context, reloc_.section, *reloc_.reference_symbol)) {
            fmt::print(stderr, "Reference symbol {} of section {} is unknown, called in {}\n",
                       *reloc_.reference_symbol, reloc_.section, func.name);
            return false;
        }
        // The call is emitted against the symbol, so the relocation must point exactly at its
        // start. A symbol at offset 0x100 with a relocation to 0x108 is rejected, unless the
        // context turns the check off.
        if (!context.skip_reference_addend_check &&
            context.get_reference_symbol(reloc_.section, *reloc_.reference_symbol).section_offset !=
                reloc_.target_offset) {
            fmt::print(stderr, "Function {} uses a MIPS_R_26 addend, which is not supported yet\n", func.name);
            return false;
        }
        kind = Kind::Reference;
    } else {
        // Marker values name no section to search, so the function's own section is used for them,
        // as it is when there is no relocation.
        const uint16_t section =
            reloc_.has && reloc_.section < kFirstMarkerSection ? reloc_.section : func.section_index;
        switch (context.resolve_call_target(section, target, function_index)) {
            case CallTargetResolution::NotFound:
                fmt::print(stderr, "No function found for jal target: 0x{:08X}\n", target);
                return false;
            case CallTargetResolution::Found:
                kind = Kind::Index;
                break;
            case CallTargetResolution::Static:
                // The name is built from the section and address alone: section 3 and target
                // 0x80001000 give static_3_80001000. Whoever emits the body must use the same
                // form.
                name = fmt::format("static_{}_{:08X}", func.section_index, target);
                // The target is handed back to the caller through this list, once per call, so it
                // can hold duplicates. Without a list for the section the call is still emitted by
                // name.
                if (func.section_index < fn_.static_funcs.size()) {
                    fn_.static_funcs[func.section_index].push_back(target);
                }
                kind = Kind::Named;
                break;
            case CallTargetResolution::Ambiguous:
            default:
                // The message is dropped when lookups were asked for everywhere, as the fallback
                // is then the normal case.
                if (!context.use_lookup_for_all_function_calls) {
                    fmt::print(stderr,
                               "[Info] Ambiguous jal target 0x{:08X} in function {}, falling back to function "
                               "lookup\n",
                               target, func.name);
                }
                kind = Kind::Lookup;
                break;
        }
    }

    flags_.needs_after_label = !tail_call;
    if (!translate_delay_slot(indent)) return false;
    fn_.output << pad_;
    switch (kind) {
        case Kind::Reference:
            gen_.emit_function_call_reference_symbol(context, reloc_.section, *reloc_.reference_symbol,
                                                     reloc_.target_offset);
            break;
        case Kind::Lookup:
            gen_.emit_function_call_lookup(target);
            break;
        case Kind::Named:
            gen_.emit_named_function_call(name);
            break;
        case Kind::Index:
            gen_.emit_function_call(context, function_index);
            break;
    }
    emit_after_call_jump();
    return true;
}

// Fills the block opened by the branch condition, which is why everything in it is indented. A
// target inside the function becomes a goto, and one at another known function becomes a tail call
// followed by a return.
template <typename G>
bool InstructionTranslator<G>::emit_branch_body(uint32_t target) {
    const Function& func = fn_.function;
    if (!inside_function(target)) {
        if (function_known_at(target)) {
            fmt::print("Tail call in {} to 0x{:08X}\n", func.name, target);
            if (!emit_call_to_address(target, true, true)) return false;
            fn_.output << pad_;
            gen_.emit_return(fn_.context, fn_.function_index);
            return true;
        }
        if (target >= func.vram) {
            // Past the end no instruction carries the target's label.
            fmt::print(stderr, "Function {} is branching past its end (to 0x{:08X}) where no function is known\n",
                       func.name, target);
            return false;
        }
        // A target below the function still gets a label: the function loop emits every target at
        // or below the current address, so this one lands in front of the first instruction.
        fmt::print(stderr, "[Warn] Function {} is branching outside of the function (to 0x{:08X})\n", func.name,
                   target);
    }
    if (!translate_delay_slot(true)) return false;
    gen_.emit_goto(fmt::format("L_{:08X}", target));
    return true;
}

// The slot goes before the switch because nothing placed after it would run on the way to a case.
template <typename G>
bool InstructionTranslator<G>::jump_table(const JumpTable& table) {
    if (!translate_delay_slot(false)) return false;
    fn_.output << pad_;
    gen_.emit_switch(fn_.context, table, int(instr_.rs()));
    for (size_t i = 0; i < table.entries.size(); i++) {
        fn_.output << pad_ << "    ";
        // Case i jumps to entry i, so repeated entries just give several cases with the same goto.
        // The labels exist because the function loop added the entries to its targets.
        gen_.emit_case(int(i), fmt::format("L_{:08X}", table.entries[i]));
    }
    fn_.output << pad_ << "    ";
    gen_.emit_switch_error(instr_.vram(), table.vram);
    fn_.output << pad_;
    gen_.emit_switch_close();
    return true;
}

// The instructions with operations of their own; handled says whether id is one.
template <typename G>
bool InstructionTranslator<G>::jump_or_call(InstrId id, bool& handled) {
    const Context& context = fn_.context;
    const Function& func = fn_.function;
    const uint32_t vram = instr_.vram();
    // Assumed true; the default case takes it back and leaves the instruction to the tables.
    handled = true;
    switch (id) {
        case InstrId::j:
        case InstrId::b: {
            const uint32_t target = id == InstrId::j ? instr_.jump_target() : instr_.branch_target();
            // A jump to itself is an endless idle loop, so it is turned into a pause and its delay
            // slot isn't copied here.
            if (target == vram) {
                fn_.output << pad_;
                gen_.emit_pause_self();
                return true;
            }
            // Unlike a conditional branch, an unconditional one is refused when it leaves the
            // function in either direction without hitting a known function.
            if (inside_function(target)) {
                if (!translate_delay_slot(indent_)) return false;
                gen_.emit_goto(fmt::format("L_{:08X}", target));
                return true;
            }
            if (function_known_at(target)) {
                fmt::print("[Info] Tail call in {} to 0x{:08X}\n", func.name, target);
                if (!emit_call_to_address(target, true, indent_)) return false;
                fn_.output << pad_;
                gen_.emit_return(context, fn_.function_index);
                return true;
            }
            fmt::print(stderr, "Unhandled branch in {} at 0x{:08X} to 0x{:08X}\n", func.name, vram, target);
            return false;
        }
        case InstrId::jal:
            return emit_call_to_address(instr_.jump_target(), false, indent_);
        case InstrId::jr: {
            if (instr_.rs() == kRa) {
                if (!translate_delay_slot(indent_)) return false;
                fn_.output << pad_;
                gen_.emit_return(context, fn_.function_index);
                return true;
            }
            // Tables are matched by the address of their jr. A jr that belongs to none is taken as
            // a tail call through the register: slot, call, return.
            for (const JumpTable& table : fn_.jump_tables) {
                if (table.jr_vram == vram) return jump_table(table);
            }
            fmt::print("[Info] Indirect tail call in {}\n", func.name);
            if (!translate_delay_slot(indent_)) return false;
            fn_.output << pad_;
            gen_.emit_function_call_by_register(int(instr_.rs()));
            fn_.output << pad_;
            gen_.emit_return(context, fn_.function_index);
            return true;
        }
        case InstrId::jalr:
            // Only a link into register 31 fits the way calls are emitted here, so another
            // destination fails the function.
            if (instr_.rd() != kRa) {
                fmt::print(stderr, "Invalid return address reg for jalr: f{}\n", instr_.rd());
                return false;
            }
            if (!has_instruction_after()) return false;
            flags_.needs_after_label = true;
            if (!translate_delay_slot(indent_)) return false;
            fn_.output << pad_;
            gen_.emit_function_call_by_register(int(instr_.rs()));
            emit_after_call_jump();
            return true;
        case InstrId::mult:
        case InstrId::multu:
        case InstrId::dmult:
        case InstrId::dmultu:
        case InstrId::div:
        case InstrId::divu:
        case InstrId::ddiv:
        case InstrId::ddivu:
            fn_.output << pad_;
            gen_.emit_muldiv(id, int(instr_.rs()), int(instr_.rt()));
            return true;
        case InstrId::add:
        case InstrId::addu:
            // This only writes the declaration for a jump table's addend; the addition itself
            // still comes from binary_ops afterwards. It has to happen at the addu because the
            // register can be overwritten before the jr where the switch stands.
            for (const JumpTable& table : fn_.jump_tables) {
                if (table.addu_vram == vram) {
                    fn_.output << pad_;
                    gen_.emit_jtbl_addend_declaration(table, int(table.addend_reg));
                    break;
                }
            }
            return true;
        case InstrId::syscall:
            fn_.output << pad_;
            gen_.emit_syscall(vram);
            fn_.output << pad_;
            // The emitted function ends at a syscall, whereas a break gets no return.
            gen_.emit_return(context, fn_.function_index);
            return true;
        case InstrId::break_:
            fn_.output << pad_;
            gen_.emit_do_break(vram);
            return true;
        case InstrId::nop:
            // Ends the line that the disassembly comment began. A GOT addition replaced by nop
            // comes through here as well.
            fn_.output << '\n';
            return true;
        case InstrId::mfc0:
        case InstrId::mtc0: {
            const bool read = id == InstrId::mfc0;
            if (instr_.cop0_reg() != kCop0Status) {
                fmt::print(stderr, "Unhandled cop0 register in {}: {}\n", read ? "mfc0" : "mtc0", instr_.cop0_reg());
                return false;
            }
            fn_.output << pad_;
            read ? gen_.emit_cop0_status_read(int(instr_.rt())) : gen_.emit_cop0_status_write(int(instr_.rt()));
            return true;
        }
        case InstrId::cfc1:
        case InstrId::ctc1: {
            const bool read = id == InstrId::cfc1;
            if (instr_.cop1_cs() != kFpControlStatus) {
                fmt::print(stderr, "Invalid FP control register for {}: {}\n", read ? "cfc1" : "ctc1",
                           instr_.cop1_cs());
                return false;
            }
            fn_.output << pad_;
            read ? gen_.emit_cop1_cs_read(int(instr_.rt())) : gen_.emit_cop1_cs_write(int(instr_.rt()));
            return true;
        }
        default:
            handled = false;
            return true;
    }
}

// The four tables share no id, so at most one block below does anything. Failure is reported
// through ok and can only come from a branch body.
template <typename G>
void InstructionTranslator<G>::table_driven(InstrId id, const InstructionContext& ictx, bool& handled,
                                            bool& has_store, bool& ok) {
    if (auto it = binary_ops.find(id); it != binary_ops.end()) {
        const BinaryOp& op = it->second;
        fn_.output << pad_;
        // check_fr ignores operands outside the FPU range, so all three can be passed without
        // sorting them first.
        if (op.check_fr) {
            check_fr(op.output, ictx);
            check_fr(op.operands.operands[0], ictx);
            check_fr(op.operands.operands[1], ictx);
        }
        // Only inputs are tested, before the operation reads them. The line break is written only
        // if a check was, to put the operation on a line of its own.
        if (op.check_nan) {
            bool any = false;
            check_nan(op.operands.operands[0], ictx, any);
            check_nan(op.operands.operands[1], ictx, any);
            if (any) fn_.output << '\n' << pad_;
        }
        gen_.process_binary_op(op, ictx);
        handled = true;
    }
    if (auto it = unary_ops.find(id); it != unary_ops.end()) {
        const UnaryOp& op = it->second;
        fn_.output << pad_;
        if (op.check_fr) {
            check_fr(op.output, ictx);
            check_fr(op.input, ictx);
        }
        if (op.check_nan) {
            bool any = false;
            check_nan(op.input, ictx, any);
            if (any) fn_.output << '\n' << pad_;
        }
        gen_.process_unary_op(op, ictx);
        handled = true;
    }
    if (auto it = conditional_branch_ops.find(id); it != conditional_branch_ops.end()) {
        const ConditionalBranchOp& op = it->second;
        fn_.output << pad_;
        gen_.emit_branch_condition(op, ictx);
        const uint32_t target = instr_.branch_target();
        // A linking branch is a conditional call, not a tail call. For bgezall both flags end up
        // set: when taken, it runs the slot, calls and goes to after_0; when not taken, it goes to
        // skip_0. Both labels stand behind the slot's normal copy.
        const bool body = op.link ? emit_call_to_address(target, false, true) : emit_branch_body(target);
        if (!body) {
            ok = false;
            return;
        }
        fn_.output << pad_;
        gen_.emit_branch_close();
        flags_.is_likely = op.likely;
        handled = true;
    }
    if (auto it = store_ops.find(id); it != store_ops.end()) {
        const StoreOp& op = it->second;
        fn_.output << pad_;
        if (op.type == StoreOpType::SDC1) check_fr(op.value_input, ictx);
        gen_.process_store_op(op, ictx);
        has_store = true;
    }
}

template <typename G>
bool InstructionTranslator<G>::translate(bool after_label_request) {
    const Function& func = fn_.function;
    const uint32_t vram = instr_.vram();
    flags_ = {};

    // Delay slots pass through here too, so a hook on one is written in both of its copies.
    if (auto it = func.text_hooks.find(int32_t(index_)); it != func.text_hooks.end()) {
        fn_.output << "    " << it->second << '\n';
        if (indent_) fn_.output << "    ";
    }

    std::string disassembly;
    if (instr_.is_branch() || instr_.id() == InstrId::j) {
        disassembly = instr_.disassemble(fmt::format("L_{:08X}", instr_.is_branch() ? instr_.branch_target()
                                                                                   : instr_.jump_target()));
    } else if (instr_.id() == InstrId::jal) {
        disassembly = instr_.disassemble(fmt::format("0x{:08X}", instr_.jump_target()));
    } else {
        disassembly = instr_.disassemble();
    }
    fn_.output << pad_;
    gen_.emit_comment(fmt::format("0x{:08X}: {}", vram, disassembly));

    InstrId id = instr_.id();
    // The load of a jump table entry becomes an address calculation: lw rt, imm(rs) turns into rt
    // = rs + imm. The emitted switch chooses the destination, so the table needn't be read at run
    // time.
    if (fn_.table_loads.contains(vram)) {
        id = InstrId::addiu;
    } else if (section_of(fn_.context, func).gp_ram_addr && fn_.got_adds.contains(vram)) {
        id = InstrId::nop;
    }

    // Has to precede jump_or_call, which reads reloc_ to resolve call targets.
    reloc_ = instruction_reloc(fn_.context, section_of(fn_.context, func), reloc_index_, vram);

    bool handled = false;
    // Runs before the tables so that a jump table's addend is declared ahead of the addu that may
    // overwrite its register.
    if (!jump_or_call(id, handled)) return false;

    InstructionContext ictx;
    ictx.rd = int32_t(instr_.rd());
    ictx.rs = int32_t(instr_.rs());
    ictx.rt = int32_t(instr_.rt());
    ictx.sa = int32_t(instr_.sa());
    ictx.fd = int32_t(instr_.fd());
    ictx.fs = int32_t(instr_.fs());
    ictx.ft = int32_t(instr_.ft());
    ictx.cop1_cs = int32_t(instr_.cop1_cs());
    ictx.imm16 = instr_.imm16();
    ictx.reloc_tag_as_reference = reloc_.reference_symbol.has_value() && fn_.tag_reference_relocations;
    ictx.reloc_type = reloc_.type;
    ictx.reloc_section_index = reloc_.section;
    ictx.reloc_target_section_offset = reloc_.target_offset;

    bool has_store = false;
    bool ok = true;
    table_driven(id, ictx, handled, has_store, ok);
    if (!ok) return false;
    // An instruction known neither to the switch nor to a table fails the whole function instead
    // of being left out.
    if (!has_store && !handled) {
        fmt::print(stderr, "Unhandled instruction: {}\n", instr_.opcode_name());
        return false;
    }

    // Placed behind the instruction, which is the delay slot of the preceding call; that call's
    // goto lands here.
    if (after_label_request) gen_.emit_label(fmt::format("after_{}", after_label_index_));
    return true;
}

}  // namespace

// Reentered for delay slots, but never deeper than one level, because an instruction with a slot
// of its own is refused there.
template <typename G>
bool process_instruction(G& generator, const FunctionTranslation& fn, size_t instr_index, bool indent,
                         bool after_label_request, size_t after_label_index, size_t reloc_index,
                         InstructionFlags& flags) {
    InstructionTranslator<G> translator(generator, fn, instr_index, indent, after_label_index, reloc_index, flags);
    return translator.translate(after_label_request);
}

// The function loop is compiled in another source file and links against these two instantiations.
template bool process_instruction<Generator>(Generator&, const FunctionTranslation&, size_t, bool, bool, size_t,
                                             size_t, InstructionFlags&);
template bool process_instruction<CGenerator>(CGenerator&, const FunctionTranslation&, size_t, bool, bool, size_t,
                                              size_t, InstructionFlags&);

}  // namespace MipsRecomp
