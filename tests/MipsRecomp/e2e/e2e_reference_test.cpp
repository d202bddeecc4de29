// Regenerates the CPU model's results for the end-to-end cases: runs the
// driver under qemu with the cases' input blocks and compares its output
// with the checked-in data, or rewrites the data with
// ZRV_UPDATE_REFERENCE_DATA=1. Skipped when qemu is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_cases.h"

namespace {

namespace fs = std::filesystem;

TEST(EndToEndReference, CpuModelAgreesWithCheckedInData) {
    if (std::system("command -v qemu-mipsn32 >/dev/null 2>&1") != 0) GTEST_SKIP() << "qemu-mipsn32 is not installed";
    const mips_test::ElfImage elf = mips_test::read_mips_elf(ZRV_MIPS_E2E_ELF);
    // The process id keeps test processes running at the same time from sharing an input file.
    const fs::path input = fs::temp_directory_path() / ("zrv_e2e_" + std::to_string(getpid()) + ".bin");
    const std::vector<uint8_t> blocks = mips_test::e2e_input_blocks(elf);
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(blocks.data()), std::streamsize(blocks.size()));

    // The quotes keep paths with spaces whole, and the shell's redirection feeds the blocks to the
    // driver's standard input.
    const std::string cmd = std::string("qemu-mipsn32 -cpu R4000 '") + ZRV_MIPS_E2E_ELF + "' < '" + input.string() + "'";
    std::string printed;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[65536];
    // Collects the output in pieces until fread returns 0, so it may be longer than the buffer.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) printed.append(buf, n);
    // pclose waits for the command to end, so the input file can be removed after it. The removal
    // comes before the assertion because a failed ASSERT leaves the test at once.
    const int status = pclose(pipe);
    fs::remove(input);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    uint64_t data = 0;
    std::vector<mips_test::E2EResult> results;
    // Parsing and counting come before the update branch, so output that is malformed or has the
    // wrong number of cases cannot overwrite the stored data.
    ASSERT_TRUE(mips_test::parse_e2e_output(printed, data, results)) << printed;
    ASSERT_EQ(results.size(), mips_test::e2e_cases().size());

    const fs::path file = fs::path(ZRV_TEST_DATA_DIR) / "mips_recomp" / "e2e.txt";
    const char* update = std::getenv("ZRV_UPDATE_REFERENCE_DATA");
    if (update && std::string(update) == "1") {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << printed;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(printed, expected.str()) << "regenerate with ZRV_UPDATE_REFERENCE_DATA=1 after checking the change";
}

}  // namespace
