// The decoder against binutils' disassembler, run afresh.
#include <gtest/gtest.h>

#include <cstdlib>

#include "objdump_form.h"

namespace {

TEST(MipsDecoderReference, MatchesObjdumpAndTheCheckedInData) {
    const std::vector<uint32_t> words = mips_test::reference_words();
    const auto rows = mips_test::run_objdump(words);
    if (!rows) {
        GTEST_SKIP() << "mips-linux-gnu-objdump is not installed";
    }
    const std::vector<std::string> problems = mips_test::compare_with_decoder(*rows);
    // Prints at most 400 mismatches; the size check below still reports the full number.
    for (size_t i = 0; i < problems.size() && i < 400; i++) {
        ADD_FAILURE() << problems[i];
    }
    EXPECT_EQ(problems.size(), 0u);

    const char* update = std::getenv("ZRV_UPDATE_TEST_DATA");
    // The failures above do not end the test, so the data is rewritten even when the decoder
    // disagrees with the fresh output.
    if (update != nullptr && std::string(update) == "1") {
        mips_test::write_expectations(mips_test::expectations_path(), *rows);
        return;
    }
    const auto stored = mips_test::read_expectations(mips_test::expectations_path());
    // Sizes must agree before rows are paired by index. A differing word also stops the test,
    // while a differing text lets the remaining rows be compared.
    ASSERT_EQ(stored.size(), rows->size()) << "regenerate with ZRV_UPDATE_TEST_DATA=1";
    for (size_t i = 0; i < stored.size(); i++) {
        ASSERT_EQ(stored[i].word, (*rows)[i].word) << "row " << i;
        EXPECT_EQ(stored[i].text, (*rows)[i].text) << "row " << i;
    }
}

}  // namespace
