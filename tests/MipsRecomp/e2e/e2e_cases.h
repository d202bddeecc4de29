// The end-to-end cases: semantics fixtures with inputs on which the CPU
// model and the recompiler's definitions agree, as the input blocks the
// driver program reads, and the comparison of a run with the model's line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mips_elf.h"
#include "semantic_cases.h"

namespace mips_test {

struct E2ECase {
    const char* func;
    bool data_in_r4;  // $4 holds the data area's address
    std::vector<std::pair<int, uint64_t>> gprs;
    std::vector<std::pair<int, uint64_t>> fprs;
    std::array<uint64_t, 8> data{};
    // A register that differs by design: a jump table's load leaves the
    // entry's address, not its content.
    int ignored_gpr = 0;
};

const std::vector<E2ECase>& e2e_cases();

// The driver's input blocks for all cases, function addresses from the ELF.
std::vector<uint8_t> e2e_input_blocks(const ElfImage& elf);

// The model's printed registers and data: 32 general, 32 floating-point
// registers and the data area's 8 doublewords.
struct E2EResult {
    std::array<uint64_t, 32> gpr{};
    std::array<uint64_t, 32> fpr{};
    std::array<uint64_t, 8> data{};
};

// Parses the model's output: its data-area address and one result per case.
bool parse_e2e_output(const std::string& text, uint64_t& data_address, std::vector<E2EResult>& results);

// Sets up a machine for the case (FR set, as the n32 model runs), with the
// data area at guest 0x80008000.
void prepare_e2e(const E2ECase& c, Machine& m);
// Compares the machine after the run with the model's result; a register the
// model left holding an address of its data area holds ours.
void expect_e2e_equal(const E2ECase& c, const Machine& m, const E2EResult& model, uint64_t model_data);

}  // namespace mips_test
