/*
 * Builds one-function contexts in memory, recompiles them to C and looks for expected fragments in
 * the resulting text. A context comes from one_function and goes through c_text, which expects
 * success and returns the whole output. Only the check for an unexpected relocation calls
 * recompile_function itself, because there the expected result is an exception. Since the tests
 * mostly search for fragments, each one pins down the spelling of the part it names and leaves the
 * rest of the output free.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "mips_recomp/c_generator.h"

namespace {

using namespace MipsRecomp;

// In host order: opcode 0, rs 31 (31 << 21 = 0x03E00000) and function code 8.
constexpr uint32_t kJrRa = 0x03E00008;

// A context of one section and one function made of the given words
// (host order) followed by jr $ra; nop.
Context one_function(std::initializer_list<uint32_t> words) {
    Context ctx;
    Section section;
    section.ram_addr = 0x80001000;
    section.size = 0x1000;
    ctx.sections.push_back(section);
    Function f;
    f.vram = 0x80001000;
    f.name = "f";
    // The context keeps instruction words in big-endian byte order, so on a little-endian host
    // each one is swapped: 0x03E00008 is stored as 0x0800E003.
    for (uint32_t w : words) f.words.push_back(__builtin_bswap32(w));
    f.words.push_back(__builtin_bswap32(kJrRa));
    f.words.push_back(0);
    ctx.functions.push_back(f);
    // Both lookup structures hold indices into ctx.functions, not addresses, and must agree with
    // it; the only function has index 0.
    ctx.functions_by_vram[f.vram].push_back(0);
    ctx.section_functions = {{0}};
    return ctx;
}

std::string c_text(const Context& ctx, bool tag = false) {
    disable_rabbitizer_pseudos();
    std::ostringstream out;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a string. After a failure the caller still gets whatever
    // text was written.
    EXPECT_TRUE(recompile_function(ctx, 0, out, {}, tag));
    return out.str();
}

TEST(CText, FunctionFrame) {
    const std::string text = c_text(one_function({}));
    // rfind limited to position 0 can only match at the very start, so this is a starts-with check
    // that fixes the signature and the local declarations.
    EXPECT_EQ(text.rfind("ZRV_FUNC void f(uint8_t* rdram, zrv_context* ctx) {\n"
                         "    uint64_t hi = 0, lo = 0, result = 0;\n"
                         "    int c1cs = 0;\n",
                         0),
              0u)
        << text;
    EXPECT_TRUE(text.ends_with(";}\n")) << text;
    EXPECT_NE(text.find("    // 0x80001000: jr"), std::string::npos) << text;
    EXPECT_NE(text.find("return;\n"), std::string::npos);
}

TEST(CText, SpellingOfInstructions) {
    // Immediates follow the instruction's own extension: 0xFFF0 in addiu is printed as -0X10 and
    // 0xFFFF in sltiu as -0X1, while ori keeps 0XFFFF. Odd float registers go through f_odd, so
    // $f3 becomes index (3 - 1) * 2 = 4. The argument of do_break is the instruction address in
    // decimal, 0x80001000 = 2147487744.
    struct Case {
        uint32_t word;
        const char* text;
    } cases[] = {
        {0x2484FFF0, "ctx->r4 = ADD32(ctx->r4, -0X10);\n"},          // addiu $4, $4, -16
        {0x00801021, "ctx->r2 = ADD32(ctx->r4, 0);\n"},              // addu $2, $4, $0
        {0x2C82FFFF, "ctx->r2 = ctx->r4 < -0X1 ? 1 : 0;\n"},         // sltiu $2, $4, -1
        {0x2882FFFF, "ctx->r2 = SIGNED(ctx->r4) < -0X1 ? 1 : 0;\n"}, // slti
        {0x0085102A, "ctx->r2 = SIGNED(ctx->r4) < SIGNED(ctx->r5) ? 1 : 0;\n"},  // slt
        {0x3482FFFF, "ctx->r2 = ctx->r4 | 0XFFFF;\n"},               // ori
        {0x000410C0, "ctx->r2 = S32(ctx->r4 << 3);\n"},              // sll $2, $4, 3
        {0x000410C3, "ctx->r2 = S32(SIGNED(ctx->r4) >> 3);\n"},      // sra
        {0x00A41006, "ctx->r2 = S32(U32(ctx->r4) >> (ctx->r5 & 31));\n"},  // srlv
        {0x0004113C, "ctx->r2 = ctx->r4 << (4 + 32);\n"},            // dsll32
        {0x00851027, "ctx->r2 = ~(ctx->r4 | ctx->r5);\n"},           // nor
        {0x8C820010, "ctx->r2 = MEM_W(ctx->r4, 0X10);\n"},           // lw
        {0x88820001, "ctx->r2 = do_lwl(rdram, ctx->r2, ctx->r4, 0X1);\n"},  // lwl
        {0xAC85FFFC, "MEM_W(-0X4, ctx->r4) = ctx->r5;\n"},            // sw $5, -4($4)
        {0xFC850008, "SD(ctx->r5, 0X8, ctx->r4);\n"},                // sd
        {0xA8850003, "do_swl(rdram, 0X3, ctx->r4, ctx->r5);\n"},     // swl
        {0x3C048012, "ctx->r4 = S32(0X8012 << 16);\n"},              // lui
        {0xC4830008, "ctx->f_odd[(3 - 1) * 2] = MEM_W(ctx->r4, 0X8);\n"},  // lwc1 $f3
        {0xC4820008, "ctx->f2.u32l = MEM_W(ctx->r4, 0X8);\n"},       // lwc1 $f2
        {0x44021800, "ctx->r2 = (int32_t)ctx->f_odd[(3 - 1) * 2];\n"},      // mfc1 $2, $f3
        {0x4604103C, "c1cs = ctx->f2.fl < ctx->f4.fl;\n"},           // c.lt.s
        {0x46041031, "c1cs = 0;\n"},                                 // c.un.s
        {0x46001084, "NAN_CHECK(ctx->f2.fl); \n    ctx->f2.fl = sqrtf(ctx->f2.fl);\n"},  // sqrt.s
        {0x4600108C, "ctx->f2.u32l = lroundf(ctx->f2.fl);\n"},       // round.w.s
        {0x04810001, "if (SIGNED(ctx->r4) >= 0) {\n"},               // bgez
        {0x14800001, "if (ctx->r4 != 0) {\n"},                       // bne $4, $0
        {0x10850001, "if (ctx->r4 == ctx->r5) {\n"},                 // beq
        {0x45010001, "if (c1cs) {\n"},                               // bc1t
        {0x45000001, "if (!c1cs) {\n"},                              // bc1f
        {0x00850018, "result = S64(S32(ctx->r4)) * S64(S32(ctx->r5)); lo = S32(result >> 0); hi = S32(result >> 32);\n"},
        {0x0085001A, "DIV(S64(S32(ctx->r4)), S64(S32(ctx->r5)), &lo, &hi);\n"},
        {0x0085001B, "DIVU(U64(U32(ctx->r4)), U64(U32(ctx->r5)), &lo, &hi);\n"},
        {0x0085001E, "DDIV(S64(ctx->r4), S64(ctx->r5), &lo, &hi);\n"},
        {0x00001012, "ctx->r2 = lo;\n"},                             // mflo
        {0x40886000, "cop0_status_write(ctx, ctx->r8);    // "},     // mtc0: no line break
        {0x4442F800, "ctx->r2 = get_cop1_cs();\n"},                  // cfc1 $2, $31
        {0x0000000C, "zrv_syscall_handler(rdram, ctx, 0x80001000);\n"},
        {0x0000000D, "do_break(2147487744);\n"},
        {0x00801025, "ctx->r2 = ctx->r4 | 0;\n"},                    // or (move switched off)
    };
    for (const Case& c : cases) {
        // The 0 is a nop that fills the delay slot when the word is a branch. The branches have
        // offset 1, so they go to 0x80001004 + 4 = 0x80001008, the appended jr $ra, and stay
        // inside the function.
        const std::string text = c_text(one_function({c.word, 0}));
        EXPECT_NE(text.find(c.text), std::string::npos) << std::hex << c.word << "\n" << text;
    }
}

TEST(CText, OutputToRegisterZeroWritesNothing) {
    const std::string text = c_text(one_function({0x00850021}));  // addu $0, $4, $5
    // Neither the jr nor its nop produces an ADD32, so finding one could only come from the addu.
    EXPECT_EQ(text.find("ADD32"), std::string::npos) << text;
}

TEST(CText, RelocatedImmediates) {
    Context ctx = one_function({0x3C040000, 0x24840000});  // lui $4, 0; addiu $4, $4, 0
    // Six entries make index 5, the section both relocations point at, valid.
    ctx.reference_sections.resize(6);
    ctx.reference_sections[5].relocatable = true;
    ctx.reference_symbols.push_back({"data", 5, 0x20});
    Reloc hi{0x80001000, 0x20, 0, 5, RelocType::R_MIPS_HI16, true};
    Reloc lo{0x80001004, 0x20, 0, 5, RelocType::R_MIPS_LO16, true};
    ctx.sections[0].relocs = {hi, lo};
    std::string text = c_text(ctx, true);
    EXPECT_NE(text.find("ctx->r4 = S32(REF_RELOC_HI16(5, 0X20) << 16);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ctx->r4 = ADD32(ctx->r4, (int16_t)REF_RELOC_LO16(5, 0X20));\n"), std::string::npos);
    text = c_text(ctx, false);
    // The search starts at "S32(" because a bare RELOC_HI16 would also match inside
    // REF_RELOC_HI16, the spelling used when the tag argument is true.
    EXPECT_NE(text.find("S32(RELOC_HI16(5, 0X20) << 16)"), std::string::npos) << text;

    // The first relocation now points into the function's own section, which is made relocatable,
    // and has a type that does not fit a lui. R_MIPS_32 has the ELF number 2, which is the number
    // in the message.
    ctx.sections[0].relocs[0].type = RelocType::R_MIPS_32;
    ctx.sections[0].relocs[0].reference = false;
    ctx.sections[0].relocs[0].target_section = 0;
    ctx.sections[0].relocatable = true;
    std::ostringstream out;
    try {
        recompile_function(ctx, 0, out, {}, false);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected reloc type 2\n");
    }
}

TEST(CText, TraceModeAndTextHooks) {
    Context ctx = one_function({});
    ctx.trace_mode = true;
    // Hook key -1 is emitted before the first instruction but after TRACE_ENTRY; key 0 is emitted
    // in front of instruction 0, here the jr.
    ctx.functions[0].text_hooks[-1] = "before();";
    ctx.functions[0].text_hooks[0] = "at_jr();";
    const std::string text = c_text(ctx);
    EXPECT_NE(text.find("    TRACE_ENTRY()\n    before();\n    at_jr();\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TRACE_RETURN()\n    return;\n"), std::string::npos) << text;
}

}  // namespace
