// Shared by the decoder tests: the table of instruction words that is checked
// against binutils, the decoder's instruction written in the disassembler's
// form, and the checked-in expectations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mips_recomp/instruction.h"

namespace mips_test {

// Address of the first word when the table is disassembled.
constexpr uint32_t kTableBase = 0x80100000;

struct Expected {
    uint32_t word;
    std::string text;  // "mnemonic operands", or ".word 0x..." for unknown words
};

// Every pseudo form switched off, as the disassembler's no-aliases.
MipsRecomp::DecoderOptions no_pseudos();

// Every primary opcode, function, rt and rs selector with edge and mixed
// field values, then random words; duplicates removed, order fixed.
std::vector<uint32_t> reference_words();

// The decoder's id and fields as the disassembler prints them with
// no-aliases and numeric register names; empty for an invalid instruction.
std::string objdump_form(const MipsRecomp::Instruction& instr);

// Mnemonics the disassembler knows that the R4300 does not execute
// (coprocessor 2 and 3, coprocessor 0 branches, raw coprocessor words).
bool outside_r4300(const std::string& objdump_text);

std::string expectations_path();
std::vector<Expected> read_expectations(const std::string& path);
void write_expectations(const std::string& path, const std::vector<Expected>& rows);

// Runs the cross disassembler over the words; nothing when it is missing.
std::optional<std::vector<Expected>> run_objdump(const std::vector<uint32_t>& words);

// The checks both tests make: the decoder with every pseudo form off against
// each row; returns one line per mismatch.
std::vector<std::string> compare_with_decoder(const std::vector<Expected>& rows);

}  // namespace mips_test
