#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "live_runtime.h"
#include "random_functions.h"
#include "mips_recomp/recompiler.h"

namespace {

using namespace MipsRecomp;

// Random words through the live generator: a failure or a good output,
// never a crash (the code is generated, not run).
TEST(LiveFuzz, RandomFunctionsGenerateOrFail) {
    disable_rabbitizer_pseudos();
    std::mt19937 rng(46);
    int good = 0;
    for (int iteration = 0; iteration < 600; iteration++) {
        const Context ctx = mips_test::random_context(rng);

        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        LiveGenerator gen(ctx.functions.size(), mips_test::LiveStubs::inputs());
        bool ok = true;
        for (size_t i = 0; i < ctx.functions.size() && ok; i++) {
            std::ostringstream text;
            ok = recompile_function_live(gen, ctx, i, text, {}, true);
        }
        const LiveGeneratorOutput out = gen.finish();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        if (ok && out.good) {
            good++;
            EXPECT_NE(out.code, nullptr);
        }
    }
    EXPECT_GT(good, 5);
}

}  // namespace
