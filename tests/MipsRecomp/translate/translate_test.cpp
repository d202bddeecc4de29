/*
 * Translates functions from an ELF fixture with a generator that records its calls, and compares
 * the recorded sequence with the expected one. The fixture class loads the image for each test,
 * run translates one function by name and returns its body as one string, and failure does the
 * same for functions that must be rejected and returns their stderr. Some tests first change the
 * context (sections, relocations, flags) and then translate the same function again to show which
 * setting decides the outcome. The last two tests need no image and check the instruction tables
 * directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "mips_elf.h"
#include "mips_recomp/recompiler.h"
#include "recording_generator.h"

namespace {

using namespace MipsRecomp;

// Each test reads the fixtures afresh, so that it can change the context.
class Translate : public ::testing::Test {
protected:
    void SetUp() override {
        disable_rabbitizer_pseudos();
        elf_ = mips_test::read_mips_elf(mips_test::fixture_path("translate"));
    }

    // The reference points into context.functions, so it must not be kept across a push_back to
    // that vector; the tests copy vram out at once.
    const Function& func(const std::string& name) { return elf_.context.functions[elf_.function_index(name)]; }
    // Eight upper-case hex digits: 0x8000100C gives L_8000100C.
    std::string label(uint32_t vram) { return fmt::format("L_{:08X}", vram); }

    // The recorded calls between start and end, joined; "FAILED" when the
    // function did not recompile.
    std::string run(const std::string& name, std::vector<std::vector<uint32_t>>* statics = nullptr) {
        mips_test::RecordingGenerator gen;
        std::ostringstream out;
        // Stays an empty span unless the caller passes lists; only the static function case does.
        std::span<std::vector<uint32_t>> lists;
        if (statics) lists = *statics;
        const bool ok = recompile_function_custom(gen, elf_.context, elf_.function_index(name), out, lists, false);
        if (!ok) return "FAILED";
        // The first and last calls are checked here and then removed, so the expected strings in
        // the tests hold the body alone.
        EXPECT_EQ(gen.calls.front(), fmt::format("start {} {}", name, elf_.function_index(name)));
        EXPECT_EQ(gen.calls.back(), "end");
        gen.calls.erase(gen.calls.begin());
        gen.calls.pop_back();
        return gen.joined();
    }
    // Stderr of a run that must fail.
    std::string failure(const std::string& name) {
        // The capture has to start before run, because the messages are printed during
        // translation.
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(name), "FAILED");
        return testing::internal::GetCapturedStderr();
    }

    mips_test::ElfImage elf_;
};

TEST_F(Translate, BranchInsideFunctionRunsDelaySlotInBodyThenInSequence) {
    // The branch is at v, its delay slot at v + 4 and its target at v + 12. The slot is recorded
    // twice: inside the if, before the goto, for the taken path, and after endif for the path that
    // falls through.
    const uint32_t v = func("beq_inside").vram;
    EXPECT_EQ(run("beq_inside"), fmt::format("if 22; binary 0 rd0 rs2 rt2 imm1; goto {0}; endif; "
                                             "binary 0 rd0 rs2 rt2 imm1; binary 0 rd0 rs3 rt3 imm1; "
                                             "label {0}; return",
                                             label(v + 12)));
}

TEST_F(Translate, LikelyBranchesSkipTheSequentialDelaySlot) {
    // A likely branch runs its delay slot only when taken. The copy in sequence is still emitted,
    // but a goto to skip_N jumps over it, with N counting up per branch. Both branches go to v +
    // 16, which gets a single label.
    const uint32_t v = func("beql_twice").vram;
    const std::string t = label(v + 16);
    EXPECT_EQ(run("beql_twice"),
              fmt::format("if 22; binary 0 rd0 rs2 rt2 imm1; goto {0}; endif; "
                          "goto skip_0; binary 0 rd0 rs2 rt2 imm1; label skip_0; "
                          "if 23; binary 0 rd0 rs3 rt3 imm1; goto {0}; endif; "
                          "goto skip_1; binary 0 rd0 rs3 rt3 imm1; label skip_1; label {0}; return",
                          t));
}

TEST_F(Translate, CallRunsDelaySlotThenJumpsOverItsCopy) {
    // The slot has to run before the call, so it is recorded first, and the goto keeps its second
    // copy from running after the callee returns. The recorded imm is the low half of the word
    // even for a register form: or $4, $5, $0 is 0x00A02025, and 0x2025 = 8229.
    EXPECT_EQ(run("jal_same"), "binary 13 rd4 rs5 rt0 imm8229; call callee; goto after_0; "
                               "binary 13 rd4 rs5 rt0 imm8229; label after_0; return");
    // No operation is recorded for this delay slot, so the goto and its label stand next to each
    // other.
    EXPECT_EQ(run("jalr_ra"), "call_reg 25; goto after_0; label after_0; return");
}

TEST_F(Translate, JumpsAndIndirectJumps) {
    // One capture spans the three runs, because the info lines about tail calls go to stdout and
    // are checked together below.
    testing::internal::CaptureStdout();
    const std::string self = run("j_self"), tail = run("j_tail"), indirect = run("jr_indirect");
    const std::string out = testing::internal::GetCapturedStdout();
    // Its own address: pause only, the delay slot is not part of it.
    EXPECT_EQ(self, fmt::format("label {}; pause_self", label(func("j_self").vram)));
    EXPECT_EQ(tail, fmt::format("label {}; call callee; return", label(func("callee").vram)));  // a target below the start gets its label first
    // A jr through a register other than $ra that has no jump table is treated as a tail call:
    // call the register's target, then return.
    EXPECT_EQ(indirect, "call_reg 25; return");
    EXPECT_NE(out.find(fmt::format("[Info] Tail call in j_tail to 0x{:08X}\n", func("callee").vram)),
              std::string::npos);
    EXPECT_NE(out.find("[Info] Indirect tail call in jr_indirect\n"), std::string::npos);
}

TEST_F(Translate, JumpTableBecomesSwitchOverItsEntries) {
    const uint32_t v = func("table_classic").vram;
    uint32_t table = 0;
    for (const Section& s : elf_.context.sections) {
        if (s.name == ".rodata") table = s.ram_addr;  // jtbl_classic comes first
    }
    const std::string calls = run("table_classic");
    // The addu declares the addend; the lw is translated as addiu (Add32, not LW).
    EXPECT_NE(calls.find(fmt::format("addend 0x{:08X} 4; binary 0 rd1 rs1 rt4", v + 12)), std::string::npos) << calls;
    // The load's immediate is the low half of the table address, so the sum recorded before the
    // switch is the address of the entry, not the entry itself.
    EXPECT_NE(calls.find(fmt::format("; binary 0 rd0 rs1 rt4 imm{}; switch", table & 0xFFFF)), std::string::npos)
        << calls;
    // Argument 0, the table address, appears both in switch and in switch_error. The three cases
    // are 8 bytes apart, at v + 20, v + 28 and v + 36.
    EXPECT_NE(calls.find(fmt::format("switch 0x{0:08X} 4; case 0 {1}; case 1 {2}; case 2 {3}; "
                                     "switch_error 0x{4:08X} 0x{0:08X}; endswitch",
                                     table, label(v + 20), label(v + 28), label(v + 36), v + 12)),
              std::string::npos)
        << calls;
    // Every entry has its label even though no branch names it.
    for (uint32_t off : {20u, 28u, 36u}) EXPECT_NE(calls.find("label " + label(v + off)), std::string::npos);
}

TEST_F(Translate, FailuresPrintOneLine) {
    struct Case {
        const char* func;
        std::string first_line;
    } cases[] = {
        {"jalr_bad", "Invalid return address reg for jalr: f8\n"},
        {"cop0_other", "Unhandled cop0 register in mfc0: 9\n"},
        {"unhandled", "Unhandled instruction: tlbp\n"},
        {"jal_far", "No function found for jal target: 0x88000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.func);
        const std::string err = failure(c.func);
        // Equality rather than a search: the specific message, then the function's error line, and
        // no other output.
        EXPECT_EQ(err, c.first_line + fmt::format("Error in recompiling {}, clearing output file\n", c.func));
    }
}

TEST_F(Translate, JumpsToPlacesWithoutLabelsFailTheFunction) {
    // These three compare only a fragment of the message, unlike the exact comparison in the
    // previous test.
    EXPECT_NE(failure("branch_past_end").find("branch_past_end is branching past its end"), std::string::npos);
    EXPECT_NE(failure("call_last").find("last instruction of call_last"), std::string::npos);
    EXPECT_NE(failure("delay_slot_branch").find("in the delay slot"), std::string::npos);
}

TEST_F(Translate, Cop0StatusAndFloatChecks) {
    EXPECT_EQ(run("cop0_status"), "status_read 8; return");
    // The low half 4096 = 0x1000 holds fs 2 and fd 0, and ft is 4. The register mode check covers
    // the destination and both sources, the NaN check only the two sources.
    EXPECT_EQ(run("float_ops"), "check_fr 0; check_fr 2; check_fr 4; check_nan 2 false; check_nan 4 false; "
                                "binary 4 rd2 rs16 rt4 imm4096; return");
}

TEST_F(Translate, CallResolution) {
    Context& ctx = elf_.context;
    // A target inside the section where no function starts: a static function.
    std::vector<std::vector<uint32_t>> statics(ctx.sections.size());
    const uint32_t static_target = func("jal_static").vram + 16;
    EXPECT_EQ(run("jal_static", &statics),
              fmt::format("call_named static_0_{:08X}; goto after_0; label after_0; return", static_target));
    EXPECT_EQ(statics[0], std::vector<uint32_t>{static_target});

    // Outside the section: two functions of fixed sections are ambiguous, one is found.
    for (uint16_t s : {uint16_t(1), uint16_t(2)}) {
        while (ctx.sections.size() <= s) ctx.sections.emplace_back();
        ctx.sections[s].ram_addr = 0x88000000 + s * 0x1000;  // the target lies in neither
        ctx.sections[s].size = 0x100;
        Function f;
        f.vram = 0x88000000;
        // jr $ra and a nop, already in stored byte order; a non-empty body is what makes the
        // function count as a candidate.
        f.words = {0x0800E003, 0};
        f.name = fmt::format("far_{}", s);
        f.section_index = s;
        // The index is taken before the push_back below, when size() is still the position the new
        // function will get. Swapping the two would store an index one too high.
        ctx.functions_by_vram[f.vram].push_back(ctx.functions.size());
        ctx.functions.push_back(f);
    }
    testing::internal::CaptureStderr();
    // With two equal candidates the translator does not pick one; it emits a lookup by address at
    // run time and says so on stderr.
    EXPECT_EQ(run("jal_far"), "lookup 0x88000000; goto after_0; label after_0; return");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Info] Ambiguous jal target 0x88000000 in function jal_far, falling back to function lookup\n");

    // A function in a relocatable section has no fixed address to match, so far_2 drops out and
    // far_1 is the only candidate left.
    ctx.sections[2].relocatable = true;
    EXPECT_EQ(run("jal_far"), "call far_1; goto after_0; label after_0; return");

    // Without code a function counts only in 0x8F000000-0x8FFFFFFF.
    ctx.functions[ctx.functions_by_vram[0x88000000][0]].words.clear();
    EXPECT_NE(failure("jal_far").find("No function found for jal target: 0x88000000\n"), std::string::npos);

    // The flag replaces even a call that resolves to exactly one function. The lookup is then
    // intended, so no ambiguity message is printed.
    ctx.use_lookup_for_all_function_calls = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("jal_same"), "binary 13 rd4 rs5 rt0 imm8229; lookup " +
                                   fmt::format("0x{:08X}", func("callee").vram) +
                                   "; goto after_0; binary 13 rd4 rs5 rt0 imm8229; label after_0; return");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Translate, EventAndReferenceRelocations) {
    Context& ctx = elf_.context;
    // Registers events 0 to 3, so that symbol index 3 below exists.
    for (int i = 0; i < 4; i++) ctx.add_event_symbol(fmt::format("event_{}", i));
    Reloc event;
    // The jal is the first instruction of jal_same, so the function's address is also the
    // relocation's address.
    event.address = func("jal_same").vram;
    event.type = RelocType::R_MIPS_26;
    event.target_section = SectionEvent;
    event.symbol_index = 3;
    event.reference = true;
    // A fixed game section: the hi/lo pair keeps its final immediates.
    ctx.reference_sections.resize(6);
    Reloc hi;
    hi.address = func("reloc_pair").vram;
    hi.type = RelocType::R_MIPS_HI16;
    hi.target_section = 5;
    hi.reference = true;
    Reloc lo = hi;
    lo.address += 4;
    lo.type = RelocType::R_MIPS_LO16;
    // The order matters further down, where relocs[1] and relocs[2] are taken to be the hi and lo
    // entries.
    ctx.sections[0].relocs = {event, hi, lo};
    EXPECT_EQ(run("jal_same"), "binary 13 rd4 rs5 rt0 imm8229; event 3; goto after_0; "
                               "binary 13 rd4 rs5 rt0 imm8229; label after_0; return");
    // rel0 means that no relocation reaches the generator and the immediate in the word is used as
    // it is.
    EXPECT_EQ(run("reloc_pair"), "unary 5 rt4 rel0; binary 35 rd0 rs4 rt4 imm52; return");

    // A relocatable game section keeps the relocation on both halves.
    ctx.reference_sections[5].relocatable = true;
    ctx.reference_symbols.push_back({"game_data", 5, 0});
    ctx.sections[0].relocs[1].symbol_index = 0;
    ctx.sections[0].relocs[2].symbol_index = 0;
    // 5 is the ELF number of R_MIPS_HI16. The recorded text of a binary operation carries no
    // relocation number, so only the lui shows the change.
    EXPECT_EQ(run("reloc_pair"), "unary 5 rt4 rel5; binary 35 rd0 rs4 rt4 imm52; return");
}

TEST_F(Translate, StubbedFunctionHasOnlyItsFrame) {
    Function& f = elf_.context.functions[elf_.function_index("jal_same")];
    f.stubbed = true;
    // Even a hook for the function's start must leave no text when the function is stubbed; the
    // empty output below checks that.
    f.text_hooks[-1] = "hook();";
    mips_test::RecordingGenerator gen;
    std::ostringstream out;
    ASSERT_TRUE(recompile_function_custom(gen, elf_.context, elf_.function_index("jal_same"), out, {}, false));
    EXPECT_EQ(gen.joined(), fmt::format("start jal_same {}; end", elf_.function_index("jal_same")));
    EXPECT_EQ(out.str(), "");
}

TEST(Pseudos, SwitchedOffFormsReachTheTablesAsThemselves) {
    disable_rabbitizer_pseudos();
    struct Case {
        uint32_t word;
        InstrId id;
        bool in_tables;
    } cases[] = {
        {0x00A02025, InstrId::or_, true},     // or $4, $5, $0 (move)
        {0x10800001, InstrId::beq, true},     // beq $4, $0 (beqz)
        {0x14800001, InstrId::bne, true},     // bne $4, $0 (bnez)
        {0x04110001, InstrId::bgezal, true},  // bgezal $0 (bal)
        {0x00A02027, InstrId::nor, true},     // nor $4, $5, $0 (not)
        {0x00052023, InstrId::negu, true},    // subu $4, $0, $5 stays negu
        {0x10000001, InstrId::b, false},      // beq $0, $0 stays b, handled by the translator
    };
    for (const Case& c : cases) {
        // Instruction takes the word in host order, unlike Function::words, so nothing is swapped
        // here.
        const Instruction instr(c.word, 0x80001000);
        EXPECT_EQ(instr.id(), c.id) << instr_id_name(instr.id());
        // The four tables together; b is in none of them.
        const bool found = binary_ops.contains(c.id) || unary_ops.contains(c.id) ||
                           conditional_branch_ops.contains(c.id) || store_ops.contains(c.id);
        EXPECT_EQ(found, c.in_tables) << instr_id_name(c.id);
    }
    // The second operand has to be the register field. beq $4, $0 now arrives as a plain beq, and
    // its zero comes from Rt being register 0.
    EXPECT_EQ(conditional_branch_ops.at(InstrId::beq).operands.operands[1], Operand::Rt);
}

TEST(Tables, SizesAsListed) {
    // Fixed counts, so adding or dropping a table entry has to be matched here.
    EXPECT_EQ(binary_ops.size(), 92u);
    EXPECT_EQ(unary_ops.size(), 35u);
    EXPECT_EQ(conditional_branch_ops.size(), 20u);
    EXPECT_EQ(store_ops.size(), 10u);
}

}  // namespace
