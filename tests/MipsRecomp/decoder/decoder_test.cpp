// The decoder against the checked-in disassembly, its flags, targets,
// pseudo forms and text.
#include <gtest/gtest.h>

#include <set>

#include "mips_recomp/instruction.h"
#include "objdump_form.h"

namespace {

using MipsRecomp::InstrId;
using MipsRecomp::Instruction;

TEST(MipsDecoder, MatchesCheckedInDisassembly) {
    const auto rows = mips_test::read_expectations(mips_test::expectations_path());
    const std::vector<uint32_t> words = mips_test::reference_words();
    ASSERT_EQ(rows.size(), words.size());
    for (size_t i = 0; i < rows.size(); i++) {
        ASSERT_EQ(rows[i].word, words[i]) << "row " << i;
    }
    const std::vector<std::string> problems = mips_test::compare_with_decoder(rows);
    for (size_t i = 0; i < problems.size() && i < 400; i++) {
        ADD_FAILURE() << problems[i];
    }
    EXPECT_EQ(problems.size(), 0u);
}

}  // namespace

namespace {

using mips_test::no_pseudos;

// Every id but the pseudo forms decodes from some row of the table, and the
// table holds invalid words of every kind as well.
TEST(MipsDecoder, TableCoversEveryInstruction) {
    const auto rows = mips_test::read_expectations(mips_test::expectations_path());
    std::set<InstrId> seen;
    size_t invalid = 0;
    for (const auto& row : rows) {
        const Instruction instr(row.word, mips_test::kTableBase, no_pseudos());
        seen.insert(instr.id());
        invalid += instr.is_valid() ? 0 : 1;
    }
    const std::set<InstrId> pseudo = {InstrId::move, InstrId::not_, InstrId::negu, InstrId::b,
                                      InstrId::beqz, InstrId::bnez, InstrId::bal};
    for (uint16_t i = 1; i < static_cast<uint16_t>(InstrId::count); i++) {
        const auto id = static_cast<InstrId>(i);
        EXPECT_EQ(seen.contains(id), !pseudo.contains(id)) << MipsRecomp::instr_id_name(id);
    }
    EXPECT_GT(invalid, 1000u);
}

struct FlagCase {
    uint32_t word;
    InstrId id;
    bool branch, likely, jump, link, writes_rd, writes_rt;
};

TEST(MipsDecoder, ControlAndWriteFlags) {
    const FlagCase cases[] = {
        {0x10A60004, InstrId::beq, true, false, false, false, false, false},      // beq a1, a2
        {0x54A60004, InstrId::bnel, true, true, false, false, false, false},      // bnel a1, a2
        {0x04B30004, InstrId::bgezall, true, true, false, true, false, false},    // bgezall a1
        {0x04B00004, InstrId::bltzal, true, false, false, true, false, false},    // bltzal a1
        {0x45030004, InstrId::bc1tl, true, true, false, false, false, false},     // bc1tl
        {0x08000010, InstrId::j, false, false, true, false, false, false},        // j
        {0x0C000010, InstrId::jal, false, false, true, true, false, false},       // jal
        {0x03E00008, InstrId::jr, false, false, true, false, false, false},       // jr ra
        {0x0320F809, InstrId::jalr, false, false, true, true, true, false},       // jalr t9
        {0x00851821, InstrId::addu, false, false, false, false, true, false},     // addu v1, a0, a1
        {0x8FA40010, InstrId::lw, false, false, false, false, false, true},       // lw a0, 16(sp)
        {0xAFA40010, InstrId::sw, false, false, false, false, false, false},      // sw a0, 16(sp)
        {0xC7A40010, InstrId::lwc1, false, false, false, false, false, false},    // lwc1 f4: no gpr written
        {0xE0A40000, InstrId::sc, false, false, false, false, false, true},       // sc writes its flag to rt
        {0x44042000, InstrId::mfc1, false, false, false, false, false, true},     // mfc1 a0, f4
        {0x44842000, InstrId::mtc1, false, false, false, false, false, false},    // mtc1 a0, f4
        {0x40046000, InstrId::mfc0, false, false, false, false, false, true},     // mfc0 a0, $12
        {0x3C048000, InstrId::lui, false, false, false, false, false, true},      // lui a0
        {0x00A4001A, InstrId::div, false, false, false, false, false, false},     // div a1, a0
        {0x00001010, InstrId::mfhi, false, false, false, false, true, false},     // mfhi v0
    };
    for (const FlagCase& c : cases) {
        const Instruction instr(c.word, 0x80000000, no_pseudos());
        SCOPED_TRACE(instr.disassemble());
        EXPECT_EQ(instr.id(), c.id);
        EXPECT_EQ(instr.is_branch(), c.branch);
        EXPECT_EQ(instr.is_branch_likely(), c.likely);
        EXPECT_EQ(instr.is_jump(), c.jump);
        EXPECT_EQ(instr.does_link(), c.link);
        EXPECT_EQ(instr.modifies_rd(), c.writes_rd);
        EXPECT_EQ(instr.modifies_rt(), c.writes_rt);
        EXPECT_EQ(instr.has_delay_slot(), c.branch || c.jump);
    }
}

TEST(MipsDecoder, BranchAndJumpTargets) {
    // Backward and forward branch offsets, relative to the delay slot.
    EXPECT_EQ(Instruction(0x1000FFFF, 0x80001000).branch_target(), 0x80001000u);
    EXPECT_EQ(Instruction(0x10008000, 0x80040000).branch_target(), 0x80020004u);
    EXPECT_EQ(Instruction(0x10007FFF, 0x80000000).branch_target(), 0x80020000u);
    // j keeps the upper four bits of the delay slot's address.
    EXPECT_EQ(Instruction(0x0BFFFFFF, 0x80000000).jump_target(), 0x8FFFFFFCu);
    EXPECT_EQ(Instruction(0x08000000, 0x8FFFFFFC).jump_target(), 0x90000000u);
    EXPECT_TRUE(Instruction(0x0C000000, 0).is_jump_with_address());
    EXPECT_FALSE(Instruction(0x03E00008, 0).is_jump_with_address());
}

TEST(MipsDecoder, PseudoFormsFollowTheOptions) {
    struct Case {
        uint32_t word;
        InstrId with_pseudos, base;
    };
    const Case cases[] = {
        {0x00000000, InstrId::nop, InstrId::nop},       // nop stays nop
        {0x00000040, InstrId::sll, InstrId::sll},       // sll $0, $0, 1 is no nop
        {0x00A01025, InstrId::move, InstrId::or_},      // or v0, a1, zero
        {0x00A61025, InstrId::or_, InstrId::or_},
        {0x00A01027, InstrId::not_, InstrId::nor},      // nor v0, a1, zero
        {0x00051023, InstrId::negu, InstrId::subu},     // subu v0, zero, a1
        {0x10000004, InstrId::b, InstrId::beq},         // beq zero, zero
        {0x10A00004, InstrId::beqz, InstrId::beq},      // beq a1, zero
        {0x14A00004, InstrId::bnez, InstrId::bne},      // bne a1, zero
        {0x04110004, InstrId::bal, InstrId::bgezal},    // bgezal zero
    };
    const MipsRecomp::DecoderOptions all;
    for (const Case& c : cases) {
        EXPECT_EQ(Instruction(c.word, 0, all).id(), c.with_pseudos) << std::hex << c.word;
        EXPECT_EQ(Instruction(c.word, 0, no_pseudos()).id(), c.base) << std::hex << c.word;
    }

    // The start-up switch leaves b and negu on and turns the others off.
    const MipsRecomp::DecoderOptions saved = MipsRecomp::decoder_options();
    MipsRecomp::disable_rabbitizer_pseudos();
    EXPECT_EQ(Instruction(0x10000004, 0).id(), InstrId::b);
    EXPECT_EQ(Instruction(0x00051023, 0).id(), InstrId::negu);
    EXPECT_EQ(Instruction(0x10A00004, 0).id(), InstrId::beq);
    EXPECT_EQ(Instruction(0x10A00004, 0).rt(), 0u);
    EXPECT_EQ(Instruction(0x00A01025, 0).id(), InstrId::or_);
    EXPECT_EQ(Instruction(0x00A01027, 0).id(), InstrId::nor);
    EXPECT_EQ(Instruction(0x14A00004, 0).id(), InstrId::bne);
    EXPECT_EQ(Instruction(0x04110004, 0).id(), InstrId::bgezal);
    EXPECT_TRUE(Instruction(0x04110004, 0).does_link());
    MipsRecomp::set_decoder_options(saved);
}

TEST(MipsDecoder, DisassemblyText) {
    EXPECT_EQ(Instruction(0x00851821, 0).disassemble(), "addu        $v1, $a0, $a1");
    EXPECT_EQ(Instruction(0x27BDFFE8, 0).disassemble(), "addiu       $sp, $sp, -0x18");
    EXPECT_EQ(Instruction(0x8FBF0014, 0).disassemble(), "lw          $ra, 0x14($sp)");
    EXPECT_EQ(Instruction(0x3C01FFFF, 0).disassemble(), "lui         $at, 0xFFFF");
    EXPECT_EQ(Instruction(0x00031080, 0).disassemble(), "sll         $v0, $v1, 2");
    EXPECT_EQ(Instruction(0x46221030, 0).disassemble(), "c.f.d       $f2, $f2");
    EXPECT_EQ(Instruction(0x00000000, 0).disassemble(), "nop");
    EXPECT_EQ(Instruction(0x0000000D, 0).disassemble(), "break");
    EXPECT_EQ(Instruction(0x14A00004, 0x80000000, no_pseudos()).disassemble(), "bne         $a1, $zero, 0x80000014");
    EXPECT_EQ(Instruction(0x14A00004, 0x80000000, no_pseudos()).disassemble("L_80000014"),
              "bne         $a1, $zero, L_80000014");
    EXPECT_EQ(Instruction(0x0C000010, 0x80000000).disassemble(), "jal         0x80000040");
    EXPECT_EQ(Instruction(0x7C000000, 0).disassemble(), ".word 0x7C000000");
}

TEST(MipsDecoder, UnknownWordsAreInvalid) {
    // Reserved opcodes and functions, nonzero reserved fields, formats the
    // floating-point unit lacks, and other coprocessors.
    const uint32_t words[] = {
        0x7C000000,  // opcode 31
        0x00000001,  // special function 1
        0x00A1000F,  // sync with a register
        0x00200000,  // sll with rs set
        0x00200808,  // jr with rd set
        0x46A0000A,  // ceil.l on the L format
        0x46800000,  // add on the W format
        0x45050004,  // bc1f with a condition code
        0x462208F1,  // c.un.d with fd set
        0x48220000,  // coprocessor 2 move
        0xC8220000,  // lwc2
        0x42000020,  // coprocessor 0 function 32
        0x41000005,  // bc0f
        0x74000000,  // jalx
    };
    for (uint32_t w : words) {
        const Instruction instr(w, 0x80000000);
        EXPECT_FALSE(instr.is_valid()) << std::hex << w << " " << instr.disassemble();
        EXPECT_EQ(instr.id(), InstrId::invalid);
        EXPECT_FALSE(instr.has_delay_slot());
        EXPECT_FALSE(instr.modifies_rd() || instr.modifies_rt());
        EXPECT_TRUE(instr.operands().empty());
    }
}

}  // namespace
