#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "mips_recomp/c_generator.h"
#include "mips_recomp/recompiler.h"
#include "recording_generator.h"

namespace {

using namespace MipsRecomp;

// Words weighted toward real opcodes so that translation gets past the
// first instruction often.
uint32_t random_word(std::mt19937& rng) {
    static constexpr uint32_t kOpcodes[] = {0,    0,    0,    1,    2,    3,    4,    5,    6,    7,    8,
                                            9,    10,   11,   12,   13,   14,   15,   16,   17,   17,   20,
                                            21,   24,   25,   32,   33,   34,   35,   36,   37,   38,   39,
                                            40,   41,   42,   43,   44,   45,   46,   49,   53,   55,   57,
                                            61,   63};
    uint32_t w = rng();
    if (rng() % 8 != 0) w = (w & 0x03FFFFFF) | (kOpcodes[rng() % std::size(kOpcodes)] << 26);
    return w;
}

TEST(TranslateFuzz, RandomFunctionsSucceedOrFailWithOneLine) {
    disable_rabbitizer_pseudos();
    std::mt19937 rng(45);
    int succeeded = 0;
    for (int iteration = 0; iteration < 1500; iteration++) {
        Context ctx;
        Section section;
        section.ram_addr = 0x80001000;
        section.size = 0x400;
        ctx.sections.push_back(section);
        for (int f = 0; f < 2; f++) {
            Function func;
            func.vram = 0x80001000 + 0x100 * f;
            func.rom = 0x100 * f;
            func.name = "f" + std::to_string(f);
            for (int i = 0; i < 1 + int(rng() % 48); i++) func.words.push_back(__builtin_bswap32(random_word(rng)));
            ctx.functions_by_vram[func.vram].push_back(ctx.functions.size());
            ctx.functions.push_back(func);
        }
        ctx.rom.resize(0x400);
        for (auto& b : ctx.rom) b = uint8_t(rng());

        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        mips_test::RecordingGenerator gen;
        std::ostringstream recorded, text;
        const bool ok = recompile_function_custom(gen, ctx, 0, recorded, {}, false);
        const bool ok_text = recompile_function(ctx, 0, text, {}, false);
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, ok_text);
        if (ok) {
            succeeded++;
            EXPECT_EQ(gen.calls.back(), "end");
        } else {
            // The failing line and the function's error line, and nothing else.
            EXPECT_TRUE(err.ends_with("f0, clearing output file\n") || err.ends_with("Failed to analyze f0\n"))
                << err;
        }
    }
    EXPECT_GT(succeeded, 10);
}

}  // namespace
