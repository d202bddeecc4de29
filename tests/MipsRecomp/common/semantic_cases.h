// Behaviour of the semantics fixtures that every generator's code must show;
// each test file runs them through its own generator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zrv/context.h"

namespace mips_test {

// Guest memory of 64 KiB at 0x80000000 and a fresh register context.
struct Machine {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x10000);
    zrv_context ctx;
    Machine();
    // The host word holding guest address A (0x80000000-based, A aligned).
    uint32_t& word(uint32_t address);
};

// Runs the named fixture function on the machine.
using Runner = std::function<void(const std::string& name, Machine& machine)>;

// What the generator's switch_error stub prints before it exits with 3.
inline constexpr int kSwitchErrorExit = 3;

void check_division(const Runner& run);
void check_multiplication(const Runner& run);
void check_compare_immediate(const Runner& run);
void check_float_rounding(const Runner& run);
void check_float_compare(const Runner& run);
void check_float_arithmetic(const Runner& run);
void check_memory(const Runner& run);
void check_unaligned(const Runner& run);
void check_registers_and_shifts(const Runner& run);
void check_control_flow(const Runner& run);
void check_switch(const Runner& run);

}  // namespace mips_test

#define MIPS_SEMANTIC_TESTS(Suite, runner)                                                \
    TEST(Suite, Division) { mips_test::check_division(runner); }                         \
    TEST(Suite, Multiplication) { mips_test::check_multiplication(runner); }             \
    TEST(Suite, CompareImmediate) { mips_test::check_compare_immediate(runner); }        \
    TEST(Suite, FloatRounding) { mips_test::check_float_rounding(runner); }              \
    TEST(Suite, FloatCompare) { mips_test::check_float_compare(runner); }                \
    TEST(Suite, FloatArithmetic) { mips_test::check_float_arithmetic(runner); }          \
    TEST(Suite, Memory) { mips_test::check_memory(runner); }                             \
    TEST(Suite, Unaligned) { mips_test::check_unaligned(runner); }                       \
    TEST(Suite, RegistersAndShifts) { mips_test::check_registers_and_shifts(runner); }   \
    TEST(Suite, ControlFlow) { mips_test::check_control_flow(runner); }                  \
    TEST(Suite, Switch) { mips_test::check_switch(runner); }
