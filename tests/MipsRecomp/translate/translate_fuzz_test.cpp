/*
 * Runs random functions through both the recording generator and the C generator and checks that
 * they agree on success or failure, and that a failure ends its stderr output with a known
 * message.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "mips_recomp/c_generator.h"
#include "mips_recomp/recompiler.h"
#include "random_functions.h"
#include "recording_generator.h"

namespace {

using namespace MipsRecomp;

TEST(TranslateFuzz, RandomFunctionsSucceedOrFailWithOneLine) {
    disable_rabbitizer_pseudos();
    std::mt19937 rng(45);
    int succeeded = 0;
    for (int iteration = 0; iteration < 1500; iteration++) {
        const Context ctx = mips_test::random_context(rng);

        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        mips_test::RecordingGenerator gen;
        std::ostringstream recorded, text;
        const bool ok = recompile_function_custom(gen, ctx, 0, recorded, {}, false);
        const bool ok_text = recompile_function(ctx, 0, text, {}, false);
        // Both runs wrote into this one capture, so the end of err belongs to the C generator's
        // run.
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
    // Without this bound the test would still pass if almost every random function were rejected.
    EXPECT_GT(succeeded, 10);
}

}  // namespace
