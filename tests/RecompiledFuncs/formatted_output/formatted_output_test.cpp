// The formatted-output engine through the game's buffer print, and the
// pieces it hands to an output routine of the test's own.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "call.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

namespace {

// Guest addresses apart enough that the buffer, the format and the strings never overwrite one
// another. The recorder's address holds no code, only a registered host function.
constexpr uint32_t kBuffer = 0x80300000, kFormat = 0x80310000, kStrings = 0x80320000;
constexpr uint32_t kRecorder = 0x80330000;  // the test's output routine

// An argument of the variable list: a word, a 64-bit integer or a double.
struct Arg {
    enum Kind { Word, Long, Double } kind;
    // Integers are kept as given; a double is kept as its IEEE bit pattern, so lay_out can split
    // either 64-bit kind into two words.
    uint64_t bits;
};
Arg w(uint32_t v) { return {Arg::Word, v}; }
Arg ll(int64_t v) { return {Arg::Long, uint64_t(v)}; }
Arg d(double v) { return {Arg::Double, std::bit_cast<uint64_t>(v)}; }

// What the recording output routine got, and what it answers.
std::vector<std::string> g_pieces;
// Answers go by call number. Calls past the end of the list get r4 back, so an empty list lets the
// output run through.
std::vector<uint32_t> g_answers;

// Takes the text pointer in r5 and its length in r6. The piece is stored before the answer is
// picked, so a refused piece is still recorded. The call number comes from g_pieces, so clearing
// that list also starts g_answers over from its first entry.
ZRV_FUNC void record_output(uint8_t* rdram, zrv_context* ctx) {
    std::string piece;
    for (int32_t i = 0; i < S32(ctx->r6); i++) piece.push_back(char(MEM_BU(i, ctx->r5)));
    g_pieces.push_back(piece);
    const size_t call = g_pieces.size() - 1;
    ctx->r2 = call < g_answers.size() ? S32(g_answers[call]) : S32(ctx->r4);
}

// Tests go two ways: print() checks the finished text in guest memory, engine() passes the
// recorder as the output routine, so the split into pieces and the stop on zero show too.
class FormattedOutput : public testing::Test {
protected:
    void SetUp() override {
        zrv::overlays::add_loaded_function(int32_t(0x80093ECC), func_80093ECC);
        // The engine gets the recorder as a guest address, so it must be registered before any
        // call through engine().
        zrv::overlays::add_loaded_function(int32_t(kRecorder), record_output);
        // The game's data: qualifiers, flag characters and their bits,
        // padding, digits, the texts and the powers of ten.
        put(0x800F9800, "hlL");
        put(0x800F9804, " +-#0");
        // Bits stand in the order of the flag characters above: space 0x01, plus 0x02, minus 0x04,
        // # 0x08 and 0 0x10.
        const uint32_t bits[] = {0x01, 0x02, 0x04, 0x08, 0x10};
        for (uint32_t i = 0; i < 5; i++) m.w(0x800F980C + 4 * i) = bits[i];
        put(0x800F8700, std::string(36, ' '));
        put(0x800F8724, std::string(36, '0'));
        put(0x800F8B30, "0123456789abcdef");
        put(0x800F8B44, "0123456789ABCDEF");
        put(0x800F9AE8, "nan");
        put(0x800F9AEC, "inf");
        put(0x800F9AF0, "0");
        double p = 10;
        // Squaring gives 10, 1e2, 1e4, 1e8 and so on up to 1e256 in the ninth entry. The last
        // squaring overflows to infinity, but the loop ends before storing it.
        for (uint32_t k = 0; k < 9; k++, p *= p) put_double(0x800F9AA0 + 8 * k, p);
        put_double(0x800F9AF8, 1e8);
        g_pieces.clear();
        g_answers.clear();
    }
    void put(uint32_t a, const std::string& s) {
        // Runs one step past the text to write the terminating zero.
        for (size_t i = 0; i <= s.size(); ++i) m.bu(a + uint32_t(i)) = i < s.size() ? uint8_t(s[i]) : 0;
    }
    void put_double(uint32_t a, double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        // The guest is big-endian, so the high word comes first.
        m.w(a) = uint32_t(bits >> 32);
        m.w(a + 4) = uint32_t(bits);
    }
    // The variable arguments as words from the caller's sp + 8 on, aligned
    // as the compiler places them.
    std::vector<uint32_t> lay_out(const std::vector<Arg>& args) {
        std::vector<uint32_t> words;
        for (const Arg& a : args) {
            if (a.kind == Arg::Word) {
                words.push_back(uint32_t(a.bits));
                continue;
            }
            // A 64-bit argument must start at an even word. For 7, 0.5, 9 the words are 7, 0xDEAD,
            // 0x3FE00000, 0, 9; the filler would show up in the output if the engine failed to
            // skip it.
            if (words.size() % 2) words.push_back(0xDEAD);
            words.push_back(uint32_t(a.bits >> 32));
            words.push_back(uint32_t(a.bits));
        }
        while (words.size() < 2) words.push_back(0);
        return words;
    }
    // The buffer print: v0 and the terminated text.
    std::string print(const std::string& format, const std::vector<Arg>& args = {}, int32_t* count = nullptr) {
        put(kFormat, format);
        // The fill removes zeros left by an earlier print, so the terminator found below is one
        // this call wrote. put() ends the fill with a zero at index 200.
        put(kBuffer, std::string(200, 'x'));
        const std::vector<uint32_t> words = lay_out(args);
        // The first two words travel in a2 and a3, the rest on the stack. lay_out pads to two
        // words, which keeps begin() + 2 valid without arguments.
        std::vector<uint32_t> stack(words.begin() + 2, words.end());
        prepare_stack(stack);
        const uint32_t n = call_print(words[0], words[1]);
        if (count != nullptr) *count = int32_t(n);
        std::string out;
        for (uint32_t i = 0; m.bu(kBuffer + i) != 0 && i < 200; i++) out.push_back(char(m.bu(kBuffer + i)));
        EXPECT_EQ(out.size(), n) << format;
        return out;
    }
    void prepare_stack(const std::vector<uint32_t>& stack) { stack_ = stack; }
    uint32_t call_print(uint32_t a2, uint32_t a3) {
        c.prepare({kBuffer, kFormat, a2, a3});
        // The four register arguments own the first 0x10 bytes of the frame, so word 2 lands at sp
        // + 0x10, in line with word 0 at sp + 8.
        for (size_t i = 0; i < stack_.size(); i++) m.w(Caller::kFrameSp + 0x10 + 4 * uint32_t(i)) = stack_[i];
        func_80093E60(m.rdram(), &c.ctx());
        c.check_saved();
        return uint32_t(c.ctx().r2);
    }
    // The engine straight, with the recording output routine; v0.
    int32_t engine(const std::string& format, const std::vector<Arg>& args = {}) {
        put(kFormat, format);
        const std::vector<uint32_t> words = lay_out(args);
        for (size_t i = 0; i < words.size(); i++) m.w(kStrings + 0x1000 + 4 * uint32_t(i)) = words[i];
        return int32_t(c.call(func_80097570, {kRecorder, 0x1234, kFormat, kStrings + 0x1000}));
    }

    GameMemory m;
    Caller c{m};
    std::vector<uint32_t> stack_;
};

// Among the cases: a negative * width left-justifies, precision 0 prints nothing for 0, %hd cuts
// 0x12345 to 0x2345 (9029), %lx shows the word sign-extended, and an unknown conversion prints its
// letter.
TEST_F(FormattedOutput, IntegersFlagsWidthsAndPrecisions) {
    put(kStrings, "abcdef");
    put(kStrings + 0x10, "");
    struct Case {
        const char* format;
        std::vector<Arg> args;
        const char* want;
    } cases[] = {
        {"%d", {w(42)}, "42"},
        {"[%5d]", {w(42)}, "[   42]"},
        {"[%-5d]", {w(42)}, "[42   ]"},
        {"[%*d]", {w(uint32_t(-6)), w(42)}, "[42    ]"},
        {"%+d % d %+d", {w(5), w(5), w(uint32_t(-5))}, "+5  5 -5"},
        {"%05d|%.3d|%.0d|%d", {w(42), w(7), w(0), w(0)}, "00042|007||0"},
        {"%o %x %X %#o %#x", {w(255), w(255), w(255), w(255), w(255)}, "377 ff FF 0377 0xff"},
        {"%x %lx", {w(0x80000000), w(0x80000000)}, "80000000 ffffffff80000000"},
        {"%lld %llu", {ll(std::numeric_limits<int64_t>::min()), ll(-1)},
         "-9223372036854775808 18446744073709551615"},
        {"%hd %hu %u", {w(0x12345), w(0xFFFF8001), w(0xFFFFFFFF)}, "9029 32769 4294967295"},
        {"%c%c%%%q", {w('O'), w('K')}, "OK%q"},
        {"[%.3s][%4s][%s]", {w(kStrings), w(kStrings + 0x10), w(kStrings)}, "[abc][    ][abcdef]"},
        {"%p", {w(0x8012ABCD)}, "ffffffff8012abcd"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(print(k.format, k.args), k.want) << k.format;
    }
}

// Ties round up here (2.5 gives 3), and a carry can add a digit (9.96 gives 10.0). %g changes to
// exponent form from exponent 6 up and below -4.
TEST_F(FormattedOutput, DoublesInEveryForm) {
    struct Case {
        const char* format;
        double value;
        const char* want;
    } cases[] = {
        {"%e", 1.0, "1.000000e+00"},
        {"%g", 1234567.0, "1.23457e+06"},
        {"%g", 123456.0, "123456"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-05"},
        {"%.0f", 2.5, "3"},
        {"%.1f", 9.96, "10.0"},
        {"%f", 3.14159265, "3.141593"},
        {"%08.3f", -3.14159, "-003.142"},
        {"%+.2e", 12345.678, "+1.23e+04"},
        {"%E", 1e-300, "1.000000E-300"},
        {"%G", 1e100, "1E+100"},
        {"%#g", 1.0, "1.00000"},
        {"%#.0f", 2.0, "2."},
        {"%f", 0.0, "0.000000"},
        {"%g", 0.0, "0"},
        {"%f", 5e-324, "0.000000"},  // a denormal prints as zero
        {"%f", 1e-20, "0.000000"},
        {"%.0f", 0.6, "1"},
        {"%f", 123456789.0, "123456789.000000"},
        {"%f", std::numeric_limits<double>::infinity(), "inf"},
        {"%f", -std::numeric_limits<double>::infinity(), "-inf"},
        {"%e", std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(print(k.format, {d(k.value)}), k.want) << k.format << " of " << k.value;
    }
    // Twenty significant digits at most; the rest of the precision is zeros.
    const std::string third = print("%.25e", {d(1.0 / 3)});
    // "3." is 2 characters, then 25 decimals and 4 for the exponent.
    EXPECT_EQ(third.size(), 31u) << third;
    EXPECT_EQ(third.substr(0, 17), "3.333333333333333");
    // Index 21 is the 21st significant digit, as the point takes one place. Indexes 17 to 20 go
    // unchecked.
    EXPECT_EQ(third.substr(21), "000000e-01");
    // A double after a word sits 8-aligned.
    EXPECT_EQ(print("%d %.2f %d", {w(7), d(0.5), w(9)}), "7 0.50 9");
}

TEST_F(FormattedOutput, CountsAndStores) {
    put(kStrings, "");
    int32_t count = 0;
    // All ones beforehand, so that a zero high word proves a 64-bit store.
    m.w(kStrings + 0x20) = 0xFFFFFFFF;
    m.w(kStrings + 0x28) = 0xFFFFFFFF;
    m.w(kStrings + 0x2C) = 0xFFFFFFFF;
    // Both stores see the 3 characters before them; the final count includes the exclamation mark.
    EXPECT_EQ(print("abc%n%Ln!", {w(kStrings + 0x20), w(kStrings + 0x28)}, &count), "abc!");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(m.w(kStrings + 0x20), 3u);
    EXPECT_EQ(m.w(kStrings + 0x28), 0u);
    EXPECT_EQ(m.w(kStrings + 0x2C), 3u);
}

TEST_F(FormattedOutput, PiecesOfTheField) {
    // 40 spaces of padding in two pieces, then the text.
    EXPECT_EQ(engine("%42d", {w(42)}), 42);
    EXPECT_EQ(g_pieces, (std::vector<std::string>{std::string(32, ' '), std::string(8, ' '), "42"}));
    g_pieces.clear();
    // Sign, two zeros and the digit make 4 of the 6 columns, and the minus flag puts the 2 spaces
    // behind. With "a" and "z" that is 8.
    EXPECT_EQ(engine("a%-+6.3dz", {w(5)}), 8);
    EXPECT_EQ(g_pieces, (std::vector<std::string>{"a", "+", "00", "5", "  ", "z"}));
    // Width digits add up while the width is below 999.
    EXPECT_EQ(engine("%99999d", {w(1)}), 999);
    EXPECT_EQ(engine("%1234d", {w(1)}), 1234);
    g_pieces.clear();
    EXPECT_EQ(engine("%e", {d(1.0)}), 12);
    EXPECT_EQ(g_pieces, (std::vector<std::string>{"1.", "000000", "e+00"}));
}

TEST_F(FormattedOutput, AZeroFromTheOutputRoutineStops) {
    g_answers = {0};
    // The refused piece "hello " is not counted, and the number is never output.
    EXPECT_EQ(engine("hello %d", {w(1)}), 0);
    EXPECT_EQ(g_pieces.size(), 1u);
    g_pieces.clear();
    g_answers = {1, 1, 0};
    // "ab" and the 4 padding spaces are accepted and counted; the digit is refused, so "cd" is
    // never sent.
    EXPECT_EQ(engine("ab%5dcd", {w(1)}), 2 + 4);
    EXPECT_EQ(g_pieces.size(), 3u);
    // A format cut off after '%' ends the output there.
    g_pieces.clear();
    g_answers.clear();
    EXPECT_EQ(engine("ab%-5"), 2);
}

}  // namespace
