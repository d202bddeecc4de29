/*
 * Specialises one shader with eight sets of constants, first serially and then from four threads
 * at once, and compares the output bytes. The serial results are the reference, so all of them
 * must exist before the first thread starts. The threads only read the parsed shader and the
 * references, while each has its own output buffer and mismatch count.
 */
#include "dlr/shaders/spirv_optimizer.h"

#include "spirv_tools.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs on several threads against one parsed shader give the same modules as
// runs on one thread.
TEST(SpirvOptimizerThreads, ConcurrentRunsMatchSerialRuns) {
    const auto words = spirv_test::compileGlsl(spirv_test::dataPath("branches.frag"));
    DLR::SpirvShader shader;
    ASSERT_TRUE(shader.parse(words.data(), words.size() * 4));

    constexpr uint32_t kVariants = 8;
    // Variants 0 to 7 give eight different pairs: variant 5 gives 8 for constant 0 and 2 for
    // constant 1.
    auto constantsFor = [](uint32_t variant) {
        return std::vector<DLR::SpirvSpecConstant>{{0, {(variant & 1) * 8}}, {1, {variant / 2}}};
    };
    std::vector<std::vector<uint8_t>> expected(kVariants);
    for (uint32_t v = 0; v < kVariants; v++) {
        const auto constants = constantsFor(v);
        ASSERT_TRUE(DLR::SpirvOptimizer::run(shader, constants.data(), 2, expected[v], true));
    }

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (size_t t = 0; t < mismatches.size(); t++) {
        // t is captured by value because the loop goes on changing it. It also shifts the starting
        // variant, so the threads begin on different constants.
        threads.emplace_back([&, t] {
            std::vector<uint8_t> out;
            for (uint32_t i = 0; i < 200; i++) {
                const uint32_t v = static_cast<uint32_t>((i + t) % kVariants);
                const auto constants = constantsFor(v);
                if (!DLR::SpirvOptimizer::run(shader, constants.data(), 2, out, true) || out != expected[v]) {
                    mismatches[t]++;
                }
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    for (size_t t = 0; t < mismatches.size(); t++) {
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    }
}

} // namespace
