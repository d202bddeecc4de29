// Test generator: records every interface call as one line of text.
#pragma once

#include <string>
#include <vector>

#include <fmt/format.h>

#include "mips_recomp/generator.h"

namespace mips_test {

// Produces no code: each override formats its arguments and hands the line to add, so the order of
// calls is the order in which the generator was driven. Expected strings in tests depend on the
// exact wording here, so changing a format breaks them.
class RecordingGenerator final : public MipsRecomp::Generator {
public:
    // Grows across runs and is not cleared here; a recorder used twice holds both runs one after
    // the other.
    std::vector<std::string> calls;
    // Takes effect while recording, so set it before the run. Once it is on, comments land in
    // calls and joined returns them too.
    bool record_comments = false;

    // The calls without comments, joined with "; ".
    std::string joined() const {
        // The separator goes in front of each line but the first, so "endif" and "return" give
        // "endif; return" and an empty recording gives an empty string.
        std::string out;
        for (const auto& c : calls) {
            if (!out.empty()) out += "; ";
            out += c;
        }
        return out;
    }

    void process_binary_op(const MipsRecomp::BinaryOp& op, const MipsRecomp::InstructionContext& c) override {
        // Prints the enum's number and every operand field, whether or not the operation uses it.
        // Renumbering the enum therefore changes the recorded text.
        add(fmt::format("binary {} rd{} rs{} rt{} imm{}", int(op.type), c.rd, c.rs, c.rt, c.imm16));
    }
    void process_unary_op(const MipsRecomp::UnaryOp& op, const MipsRecomp::InstructionContext& c) override {
        add(fmt::format("unary {} rt{} rel{}", int(op.operation), c.rt, int(c.reloc_type)));
    }
    void process_store_op(const MipsRecomp::StoreOp& op, const MipsRecomp::InstructionContext& c) override {
        // The address operands are not recorded: two stores that differ just in base or offset
        // give the same line.
        add(fmt::format("store {} rt{}", int(op.type), c.rt));
    }
    void emit_function_start(const std::string& name, size_t index) override {
        add(fmt::format("start {} {}", name, index));
    }
    void emit_function_end() override { add("end"); }
    // Padded to eight uppercase hex digits, so 0x1000 reads "lookup 0x00001000".
    void emit_function_call_lookup(uint32_t addr) override { add(fmt::format("lookup 0x{:08X}", addr)); }
    void emit_function_call_by_register(int reg) override { add(fmt::format("call_reg {}", reg)); }
    void emit_function_call_reference_symbol(const MipsRecomp::Context&, uint16_t section, size_t symbol,
                                             uint32_t offset) override {
        // Numbers are decimal here, so an offset of 0x10 shows as 16.
        add(fmt::format("call_ref {} {} {}", section, symbol, offset));
    }
    void emit_function_call(const MipsRecomp::Context& ctx, size_t index) override {
        // Records the name instead of the index, so the line does not depend on function order.
        // The index is not checked and must be valid in ctx.
        add(fmt::format("call {}", ctx.functions[index].name));
    }
    void emit_named_function_call(const std::string& name) override { add("call_named " + name); }
    void emit_goto(const std::string& target) override { add("goto " + target); }
    void emit_label(const std::string& label) override { add("label " + label); }
    void emit_jtbl_addend_declaration(const MipsRecomp::JumpTable& t, int reg) override {
        // Identified by the address of the jump instruction, while emit_switch prints the table's
        // own address; the two lines for one table carry different numbers.
        add(fmt::format("addend 0x{:08X} {}", t.jr_vram, reg));
    }
    void emit_branch_condition(const MipsRecomp::ConditionalBranchOp& op, const MipsRecomp::InstructionContext&) override {
        // The compared registers are left out, so this shows which test was made but not on what.
        add(fmt::format("if {}", int(op.comparison)));
    }
    void emit_branch_close() override { add("endif"); }
    void emit_switch(const MipsRecomp::Context&, const MipsRecomp::JumpTable& t, int reg) override {
        add(fmt::format("switch 0x{:08X} {}", t.vram, reg));
    }
    void emit_case(int index, const std::string& label) override { add(fmt::format("case {} {}", index, label)); }
    void emit_switch_error(uint32_t instr, uint32_t table) override {
        add(fmt::format("switch_error 0x{:08X} 0x{:08X}", instr, table));
    }
    void emit_switch_close() override { add("endswitch"); }
    void emit_return(const MipsRecomp::Context&, size_t) override { add("return"); }
    void emit_check_fr(int fpr) override { add(fmt::format("check_fr {}", fpr)); }
    // The bool is formatted as a word, as in "check_nan 12 true".
    void emit_check_nan(int fpr, bool is_double) override { add(fmt::format("check_nan {} {}", fpr, is_double)); }
    void emit_cop0_status_read(int reg) override { add(fmt::format("status_read {}", reg)); }
    void emit_cop0_status_write(int reg) override { add(fmt::format("status_write {}", reg)); }
    void emit_cop1_cs_read(int reg) override { add(fmt::format("cs_read {}", reg)); }
    void emit_cop1_cs_write(int reg) override { add(fmt::format("cs_write {}", reg)); }
    void emit_muldiv(MipsRecomp::InstrId id, int a, int b) override {
        // Uses the instruction's name, unlike the operation lines above, which print enum numbers.
        add(fmt::format("muldiv {} {} {}", MipsRecomp::instr_id_name(id), a, b));
    }
    void emit_syscall(uint32_t vram) override { add(fmt::format("syscall 0x{:08X}", vram)); }
    void emit_do_break(uint32_t vram) override { add(fmt::format("break 0x{:08X}", vram)); }
    void emit_pause_self() override { add("pause_self"); }
    void emit_trigger_event(uint32_t index) override { add(fmt::format("event {}", index)); }
    void emit_comment(const std::string& comment) override {
        if (record_comments) add("// " + comment);
    }

private:
    // The overrides all append through here, which keeps one call to one entry. Taking the string
    // by value lets temporaries be moved into the list.
    void add(std::string s) { calls.push_back(std::move(s)); }
};

}  // namespace mips_test
