// Running the SPIR-V tools of this machine from tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spirv_test {

struct ToolResult {
    int status = -1; // exit status, -1 when the tool could not run
    std::string output; // standard output and error together
};

// Runs a program with an argument vector (no shell) and collects its output.
ToolResult runTool(const std::vector<std::string> &args);

// A folder below the system's temporary folder, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

std::vector<uint32_t> readWords(const std::string &path);
void writeWords(const std::string &path, const std::vector<uint32_t> &words);
void writeWords(const std::string &path, const std::vector<uint8_t> &bytes);

// The fixture folder of these tests.
std::string dataPath(const std::string &name);

// spirv-as on a file; fails the calling test on error (empty result).
std::vector<uint32_t> assembleFile(const std::string &path);
std::vector<uint32_t> assembleText(const std::string &text);
// glslangValidator -V followed by the renderer's spirv-opt pass list.
std::vector<uint32_t> compileGlsl(const std::string &path);
// spirv-val; empty when valid, else the tool's message.
std::string validate(const std::vector<uint8_t> &bytes);
std::string disassemble(const std::vector<uint8_t> &bytes);

struct SpecValue {
    uint32_t specId;
    uint32_t value;
    bool isSigned = false; // spirv-opt reads the value of a signed constant as signed
};
// spirv-opt's own specialisation of the module: defaults set, frozen,
// constants propagated, dead branches and dead code removed.
std::vector<uint32_t> referenceSpecialize(const std::vector<uint32_t> &words, const std::vector<SpecValue> &values);

} // namespace spirv_test
