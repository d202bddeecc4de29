#include <gtest/gtest.h>

#include <vector>

#include "mips_elf.h"
#include "mips_recomp/analysis.h"

namespace {

using namespace MipsRecomp;

class Analysis : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        disable_rabbitizer_pseudos();
        elf_ = new mips_test::ElfImage(mips_test::read_mips_elf(mips_test::fixture_path("translate")));
    }
    static void TearDownTestSuite() { delete elf_; }

    const Function& func(const std::string& name) { return elf_->context.functions[elf_->function_index(name)]; }
    static std::vector<Instruction> decode(const Function& f) {
        std::vector<Instruction> out;
        for (size_t i = 0; i < f.words.size(); i++) out.emplace_back(__builtin_bswap32(f.words[i]), f.vram + 4 * i);
        return out;
    }
    bool analyze(const std::string& name, std::vector<JumpTable>& tables) {
        const Function& f = func(name);
        return analyze_function(elf_->context, f, decode(f), tables);
    }
    static mips_test::ElfImage* elf_;
};
mips_test::ElfImage* Analysis::elf_ = nullptr;

TEST_F(Analysis, ClassicPatternGivesTableAndItsInstructions) {
    std::vector<JumpTable> tables;
    ASSERT_TRUE(analyze("table_classic", tables));
    ASSERT_EQ(tables.size(), 1u);
    const Function& f = func("table_classic");
    const JumpTable& t = tables[0];
    // lui's immediate << 16 plus lw's sign-extended offset: the table in .rodata.
    const Instruction lui(__builtin_bswap32(f.words[0]), f.vram), lw(__builtin_bswap32(f.words[2]), f.vram + 8);
    EXPECT_EQ(t.vram, (uint32_t(lui.imm16()) << 16) + uint32_t(lw.simm16()));
    EXPECT_EQ(t.addend_reg, 4u);
    EXPECT_EQ(t.addu_vram, f.vram + 4);
    EXPECT_EQ(t.lw_vram, f.vram + 8);
    EXPECT_EQ(t.jr_vram, f.vram + 12);
    EXPECT_EQ(t.gp_addu_vram, 0u);
    EXPECT_FALSE(t.got_offset);
    EXPECT_EQ(t.rom, f.rom + (t.vram - f.vram));
    // Three case addresses, then the 0 that ends the table.
    EXPECT_EQ(t.entries, (std::vector<uint32_t>{f.vram + 20, f.vram + 28, f.vram + 36}));
}

TEST_F(Analysis, TableAddressesThroughAddiuAndStackSpill) {
    std::vector<JumpTable> tables;
    ASSERT_TRUE(analyze("table_addiu", tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].entries.size(), 1u);
    EXPECT_EQ(tables[0].lw_vram, func("table_addiu").vram + 12);

    // An addiu'd base read with a non-zero lw offset is no table.
    tables.clear();
    ASSERT_TRUE(analyze("table_addiu_offset", tables));
    EXPECT_TRUE(tables.empty());

    tables.clear();
    ASSERT_TRUE(analyze("table_spill", tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].addend_reg, 4u);
    EXPECT_EQ(tables[0].entries, std::vector<uint32_t>{func("table_spill").vram + 32});
}

TEST_F(Analysis, NoTablesForReturnOrPlainIndirectJump) {
    std::vector<JumpTable> tables;
    ASSERT_TRUE(analyze("only_return", tables));
    EXPECT_TRUE(tables.empty());
    ASSERT_TRUE(analyze("jr_indirect", tables));
    EXPECT_TRUE(tables.empty());
}

TEST_F(Analysis, BackToBackTablesEndWhereTheNextBegins) {
    std::vector<JumpTable> tables;
    ASSERT_TRUE(analyze("table_back_to_back", tables));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_LT(tables[0].vram, tables[1].vram);
    EXPECT_EQ(tables[0].entries.size(), 2u);
    EXPECT_EQ(tables[1].entries.size(), 2u);
    EXPECT_EQ(tables[0].addend_reg, 4u);
    EXPECT_EQ(tables[1].addend_reg, 5u);
}

TEST_F(Analysis, TablesWithoutEntriesFailWithTheSizeMessage) {
    for (const char* name : {"table_same_address", "table_outside", "table_past_rom"}) {
        SCOPED_TRACE(name);
        std::vector<JumpTable> tables;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(analyze(name, tables));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("Failed to determine size of jump table at 0x", 0), 0u) << out;
        EXPECT_NE(out.find(" for instruction at 0x"), std::string::npos) << out;
    }
}

TEST_F(Analysis, GotTableThroughGlobalPointer) {
    // The section's global pointer sits at got_base; the fixture's GOT slot
    // at gp + 16 holds the table's offset from the section start, and the
    // entries are gp-relative.
    const Function& f = func("table_got");
    const uint32_t gp = f.vram + 4 * uint32_t(f.words.size());
    elf_->context.sections[f.section_index].gp_ram_addr = gp;
    std::vector<JumpTable> tables;
    const bool ok = analyze("table_got", tables);
    elf_->context.sections[f.section_index].gp_ram_addr.reset();
    ASSERT_TRUE(ok);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].got_offset, 16u);
    EXPECT_EQ(tables[0].gp_addu_vram, f.vram + 12);
    EXPECT_EQ(tables[0].vram, gp + 20);
    EXPECT_EQ(tables[0].entries, std::vector<uint32_t>{f.vram + 24});
}

TEST_F(Analysis, GotSlotOutsideTheRomFailsWithoutReading) {
    const Function& f = func("table_got");
    elf_->context.sections[f.section_index].gp_ram_addr = 0x90000000u;
    std::vector<JumpTable> tables;
    testing::internal::CaptureStdout();
    const bool ok = analyze("table_got", tables);
    const std::string out = testing::internal::GetCapturedStdout();
    elf_->context.sections[f.section_index].gp_ram_addr.reset();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.rfind("Failed to determine size of jump table", 0), 0u) << out;
}

TEST(AnalysisStack, OffsetChecksAlignmentFirstThenSign) {
    disable_rabbitizer_pseudos();
    struct Case {
        uint32_t word;
        const char* message;
    } cases[] = {
        {0xAFA1FFFC, "Negative offset for sw to stack: -4\n"},       // sw $1, -4($sp)
        {0x8FA10006, "Invalid alignment on offset for lw from stack: 6\n"},  // lw $1, 6($sp)
        {0x8FA1FFFE, "Invalid alignment on offset for lw from stack: -2\n"},
        {0xAFA1FFFE, "Invalid alignment on offset for sw to stack: -2\n"},
        {0x8FA1FFF8, "Negative offset for lw from stack: -8\n"},
    };
    Function func;
    func.vram = 0x80001000;
    for (const Case& c : cases) {
        RegisterState regs[32]{};
        std::vector<RegisterState> slots;
        std::vector<JumpTable> tables;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(analyze_instruction(Instruction(c.word, func.vram), func, tables, regs, slots, false));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // A good offset grows the slot list to reach it.
    RegisterState regs[32]{};
    std::vector<RegisterState> slots;
    std::vector<JumpTable> tables;
    EXPECT_TRUE(analyze_instruction(Instruction(0xAFA10010, func.vram), func, tables, regs, slots, false));
    EXPECT_EQ(slots.size(), 5u);
}

}  // namespace
