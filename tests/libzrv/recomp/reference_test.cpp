// Regenerates the reference data: assembles the MIPS programs in mips/ with
// the cross binutils, runs them on a MIPS CPU model and compares what they
// print with the checked-in files. With ZRV_UPDATE_REFERENCE_DATA=1 it
// rewrites the files instead. Skipped when the tools are not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* as_flags;
    const char* ld_flags;
    const char* runner;
};

// n32 programs on a MIPS III model (its FPU honours the rounding mode);
// the FR-clear pairs need the o32 ABI and a 32-bit model.
const Program kPrograms[] = {
    {"int_ops", "-march=vr4300 -mabi=n32", "-m elf32btsmipn32", "qemu-mipsn32 -cpu R4000"},
    {"memory", "-march=vr4300 -mabi=n32", "-m elf32btsmipn32", "qemu-mipsn32 -cpu R4000"},
    {"fpu", "-march=vr4300 -mabi=n32", "-m elf32btsmipn32", "qemu-mipsn32 -cpu R4000"},
    {"control", "-march=vr4300 -mabi=n32", "-m elf32btsmipn32", "qemu-mipsn32 -cpu R4000"},
    {"fr0_pairs", "-march=vr4300 -mabi=32 -mfp32", "", "qemu-mips -cpu 24Kf"},
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

bool have_tool(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a command and returns its standard output; fails the test on a
// non-zero status.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << cmd;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        out.append(buf, n);
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return out;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Reference : public ::testing::TestWithParam<Program> {};

TEST_P(Reference, CpuModelAgreesWithCheckedInData) {
    for (const char* tool : {"mips-linux-gnu-as", "mips-linux-gnu-ld", "qemu-mipsn32", "qemu-mips"}) {
        if (!have_tool(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    const Program& p = GetParam();
    const fs::path src_dir = ZRV_RECOMP_MIPS_DIR;
    const fs::path work = fs::temp_directory_path() / ("zrv_reference_" + std::to_string(getpid()) + "_" + p.name);
    fs::create_directories(work);
    const std::string obj = (work / "prog.o").string();
    const std::string exe = (work / "prog").string();
    run(std::string("mips-linux-gnu-as ") + p.as_flags + " -I '" + src_dir.string() + "' '" +
        (src_dir / (std::string(p.name) + ".s")).string() + "' -o '" + obj + "'");
    run(std::string("mips-linux-gnu-ld ") + p.ld_flags + " '" + obj + "' -o '" + exe + "'");
    const std::string printed = run(std::string(p.runner) + " '" + exe + "'");
    fs::remove_all(work);
    ASSERT_FALSE(printed.empty());

    const fs::path data = fs::path(ZRV_TEST_DATA_DIR) / "recomp" / (std::string(p.name) + ".txt");
    const char* update = std::getenv("ZRV_UPDATE_REFERENCE_DATA");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(data, std::ios::binary) << printed;
        return;
    }
    const std::string expected = read_file(data);
    if (printed != expected) {
        // Name the first line that differs.
        std::istringstream a(printed), b(expected);
        std::string la, lb;
        int line = 0;
        while (true) {
            ++line;
            const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
            if (!ga && !gb) {
                break;
            }
            if (la != lb || ga != gb) {
                ADD_FAILURE() << data << " line " << line << ": model printed '" << la << "', file has '" << lb << "'";
                break;
            }
        }
        FAIL() << "regenerate with ZRV_UPDATE_REFERENCE_DATA=1 after checking the change";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Reference, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
