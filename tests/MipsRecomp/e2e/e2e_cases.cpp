/*
 * Keeps the end-to-end cases in one table and converts them both ways: into the big-endian blocks
 * the driver reads, into a Machine's starting state, and from the driver's printed hex back into
 * results. Results carry no function name, so position in the table is what ties a case to its
 * result; inserting or moving an entry means the stored output must be regenerated. Both sides
 * start from the same registers and data but have their data areas at different addresses, which
 * the final comparison translates.
 */
#include "e2e_cases.h"

#include <bit>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

namespace mips_test {

namespace {

// 0x80008000 sign-extended, as a 64-bit register holds a 32-bit address. The low half must stay
// equal to the address that prepare_e2e and expect_e2e_equal pass to word().
constexpr uint64_t kOurData = 0xFFFFFFFF80008000ull;
// Sign-extends through the parameter type: sx(INT32_MIN) is 0xFFFFFFFF80000000, the register form
// of a negative 32-bit value.
uint64_t sx(int64_t v) { return uint64_t(v); }
// The single's bits go in the low half and the high half is zero: fbits(1.0f) is 0x3F800000.
uint64_t fbits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t dbits(double d) { return std::bit_cast<uint64_t>(d); }

// Shifts from 56 down to 0, so the most significant byte comes first whatever the host's byte
// order.
void put_be64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 7; i >= 0; i--) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// Built on the first call and kept, so references into it stay valid. Trailing fields left out of
// an entry are empty or zero; the sem_switch entries spell out empty lists to reach ignored_gpr,
// which is 4 there.
const std::vector<E2ECase>& e2e_cases() {
    static const std::vector<E2ECase> cases = {
        {"sem_div", false, {{4, sx(-7)}, {5, 2}}, {}},
        {"sem_div", false, {{4, 100}, {5, 7}}, {}},
        {"sem_div", false, {{4, sx(INT32_MIN)}, {5, sx(-1)}}, {}},
        {"sem_divu", false, {{4, 100}, {5, 7}}, {}},
        {"sem_divu", false, {{4, sx(-1)}, {5, 2}}, {}},
        {"sem_ddiv", false, {{4, sx(-9)}, {5, 4}}, {}},
        {"sem_ddiv", false, {{4, sx(-9)}, {5, sx(-1)}}, {}},
        {"sem_ddiv", false, {{4, sx(INT64_MIN)}, {5, sx(-1)}}, {}},
        {"sem_ddivu", false, {{4, ~0ull}, {5, 16}}, {}},
        {"sem_mult", false, {{4, sx(-1)}, {5, 2}}, {}},
        {"sem_mult", false, {{4, 0x40000000}, {5, 8}}, {}},
        {"sem_multu", false, {{4, sx(-1)}, {5, 2}}, {}},
        {"sem_dmult", false, {{4, sx(-3)}, {5, 0x7000000000000001ull}}, {}},
        {"sem_dmultu", false, {{4, ~0ull}, {5, ~0ull}}, {}},
        {"sem_sltiu", false, {{4, 0}}, {}},
        {"sem_sltiu", false, {{4, sx(-2)}}, {}},
        {"sem_sltiu", false, {{4, ~0ull}}, {}},
        {"sem_round_w_s", false, {}, {{12, fbits(1.4f)}}},
        {"sem_round_w_s", false, {}, {{12, fbits(-1.6f)}}},
        {"sem_c_un", false, {}, {{12, fbits(1.0f)}, {14, fbits(2.0f)}}},
        {"sem_c_lt", false, {}, {{12, fbits(1.0f)}, {14, fbits(2.0f)}}},
        {"sem_c_lt", false, {}, {{12, fbits(2.0f)}, {14, fbits(1.0f)}}},
        {"sem_fpu_double", false, {}, {{12, dbits(2.0)}, {14, dbits(3.0)}}},
        {"sem_memory", true, {{5, 0x0102030405060708ull}}, {}, {0x1122334455667788ull, 0, 0, 0}},
        {"sem_unaligned_stores", true, {{5, 0xFFFFFFFFAABBCCDDull}}, {}, {0x1122334455667788ull, 0x99AABBCCDDEEFF00ull}},
        {"sem_lwc1_odd", true, {}, {{1, 0x1111111122222222ull}}, {0xCAFEF00D12345678ull}},
        {"sem_zero_output", false, {{4, 5}, {5, 6}, {2, 99}}, {}},
        {"sem_shifts", false, {{4, 0xFFFFFFFF87654321ull}}, {}},
        {"sem_call", false, {{4, 5}}, {}},
        {"sem_likely", false, {{4, 0}}, {}},
        {"sem_likely", false, {{4, 1}}, {}},
        {"sem_switch", false, {{4, 0}}, {}, {}, 4},
        {"sem_switch", false, {{4, 2}}, {}, {}, 4},
        {"sem_loop", false, {{4, 4}}, {}},
        {"sem_alu", false, {{4, 0xFFFFFFFF87654321ull}, {5, 0x25}}, {}},
        {"sem_alu", false, {{4, 0x12345678}, {5, 0xFFFFFFFFFFFFFFF3ull}}, {}},
        {"sem_loads", true, {}, {}, {0x8091A2B3C4D5E6F7ull, 0x08192A3B4C5D6E7Full}},
        {"sem_stores", true, {{5, 0x0102030405060708ull}}, {},
         {0x1111111111111111ull, 0x2222222222222222ull, 0x3333333333333333ull, 0x4444444444444444ull,
          0x5555555555555555ull}},
        {"sem_fpu_single", false, {}, {{12, fbits(6.0f)}, {14, fbits(1.5f)}, {16, fbits(-2.75f)}}},
        {"sem_fpu_single", false, {}, {{12, fbits(1.0f)}, {14, fbits(3.0f)}, {16, fbits(7.25f)}}},
        {"sem_fpu_convert", false, {{4, sx(-12)}, {5, 0x0000001234567890ull}},
         {{12, dbits(10.0)}, {14, dbits(4.0)}, {16, dbits(-3.75)}}},
        {"sem_fpu_convert", false, {{4, 7}, {5, sx(-5)}}, {{12, dbits(2.0)}, {14, dbits(2.0)}, {16, dbits(1e9 + 0.25)}}},
        {"sem_branches", false, {{4, 5}, {5, 5}}, {}},
        {"sem_branches", false, {{4, sx(-1)}, {5, sx(-2)}}, {}},
        {"sem_branches", false, {{4, 0}, {5, 3}}, {}},
        {"sem_bgezal", false, {{4, 9}}, {}},
        {"sem_bgezal", false, {{4, sx(-9)}}, {}},
        {"sem_jalr", false, {{4, 1}}, {}},
    };
    return cases;
}

// A block is 74 doublewords, 592 bytes: address, r4 flag, 32 general registers, 32 floating-point
// registers and 8 of data. There is no count or separator, so the layout must match what the
// driver reads.
std::vector<uint8_t> e2e_input_blocks(const ElfImage& elf) {
    std::vector<uint8_t> out;
    for (const E2ECase& c : e2e_cases()) {
        put_be64(out, elf.context.functions[elf.function_index(c.func)].vram);
        put_be64(out, c.data_in_r4 ? 1 : 0);
        // Fresh zeroed arrays for each case: a register the case does not list goes out as 0.
        std::array<uint64_t, 32> gpr{}, fpr{};
        for (auto [n, v] : c.gprs) gpr[n] = v;
        for (auto [n, v] : c.fprs) fpr[n] = v;
        for (uint64_t v : gpr) put_be64(out, v);
        for (uint64_t v : fpr) put_be64(out, v);
        for (uint64_t v : c.data) put_be64(out, v);
    }
    return out;
}

// Expects "data" and a hex address, then for each case the word "case" and 72 hex numbers. Results
// are appended as they are read, so after a false return the vector may hold some of them and the
// caller must discard it.
bool parse_e2e_output(const std::string& text, uint64_t& data_address, std::vector<E2EResult>& results) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != "data" || !(in >> std::hex >> data_address)) return false;
    while (in >> word) {
        // This also catches a line one number short: the hex read takes the "ca" of the next
        // "case", and the "se" left over is rejected here.
        if (word != "case") return false;
        E2EResult r;
        for (auto& v : r.gpr) in >> std::hex >> v;
        for (auto& v : r.fpr) in >> std::hex >> v;
        for (auto& v : r.data) in >> std::hex >> v;
        // One check after the 72 reads is enough, because a failed stream stays failed through the
        // later reads.
        if (!in) return false;
        results.push_back(r);
    }
    return true;
}

// Registers the case does not list are left as they are, so pass a newly made Machine.
void prepare_e2e(const E2ECase& c, Machine& m) {
    m.ctx.f_odd = &m.ctx.f1.u32l;  // FR set: odd registers have slots of their own
    m.ctx.fr_mode = 1;
    // Indexes from r0 as if the registers were an array, which needs them to lie in number order
    // without gaps in the context; the next line does the same from f0.
    for (auto [n, v] : c.gprs) (&m.ctx.r0)[n] = v;
    for (auto [n, v] : c.fprs) (&m.ctx.f0)[n].u64 = v;
    // Comes after the loop, so the address wins over a value listed for r4.
    if (c.data_in_r4) m.ctx.r4 = kOurData;
    for (size_t i = 0; i < c.data.size(); i++) {
        // The high word goes to the lower address, as on the big-endian guest: 0x1122334455667788
        // puts 0x11223344 at 0x80008000 and 0x55667788 at 0x80008004.
        m.word(0x80008000u + 8 * uint32_t(i)) = uint32_t(c.data[i] >> 32);
        m.word(0x80008004u + 8 * uint32_t(i)) = uint32_t(c.data[i]);
    }
}

void expect_e2e_equal(const E2ECase& c, const Machine& m, const E2EResult& model, uint64_t model_data) {
    SCOPED_TRACE(c.func);
    // Starts at 1, so the default ignored_gpr of 0 excludes nothing.
    for (int n = 1; n < 32; n++) {
        // kernel registers, stack, return address
        if (n == 26 || n == 27 || n == 29 || n == 31 || n == c.ignored_gpr) continue;
        uint64_t expected = model.gpr[n];
        // The unsigned subtraction wraps for values below model_data, so one comparison checks
        // both ends of the window. With model_data at 0x10010000, a register holding 0x10010008 is
        // expected here as 0xFFFFFFFF80008008.
        if (expected - model_data < 0x1000) expected = expected - model_data + kOurData;
        EXPECT_EQ((&m.ctx.r0)[n], expected) << "r" << n;
    }
    for (int n = 0; n < 32; n++) EXPECT_EQ((&m.ctx.f0)[n].u64, model.fpr[n]) << "f" << n;
    for (size_t i = 0; i < 8; i++) {
        // Joins the two words in the order prepare_e2e split them. The cast is there because
        // word() is called on a const machine; it is used only to read.
        const uint64_t ours = (uint64_t(const_cast<Machine&>(m).word(0x80008000u + 8 * uint32_t(i))) << 32) |
                              const_cast<Machine&>(m).word(0x80008004u + 8 * uint32_t(i));
        EXPECT_EQ(ours, model.data[i]) << "data doubleword " << i;
    }
}

}  // namespace mips_test
