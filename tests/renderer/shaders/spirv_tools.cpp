/*
 * Drives the external SPIR-V programs by spawning them and exchanging modules with them through
 * files. runTool is the base: it returns the exit status and the collected output, and the
 * wrappers above it build argument lists. Each wrapper keeps its files in its own TempDir, so a
 * result must be read into memory before the function returns and the folder goes. Wrappers that
 * return words report a failed tool as a test failure and give back an empty vector.
 */
#include "spirv_tools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the tool
// inherits the test's environment.
extern char **environ;

namespace spirv_test {

ToolResult runTool(const std::vector<std::string> &args) {
    ToolResult result;
    int pipeFds[2];
    // Empty args are caught before a pipe is opened, so nothing needs closing here and the status
    // stays -1.
    if (args.empty() || pipe(pipeFds) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these actions in order: both streams must point at the write end before the
    // original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char *> argv;
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] has to be a path. It returns the error number
    // itself, which is why strerror gets spawned and not errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds its own write end open, the read loop below would never see the end
    // of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        result.output = "cannot run " + args[0] + ": " + std::strerror(spawned);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    // Reading comes before waitpid: a tool that fills the pipe blocks until somebody drains it,
    // and would then never exit.
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // A tool ended by a signal has no exit status, so the result keeps -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-spirv-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable string, and path_ is
    // taken from it afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::vector<uint32_t> readWords(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops bytes that do not fill a word: 10 bytes give 2 words. A file that cannot
    // be opened gives none.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

void writeWords(const std::string &path, const std::vector<uint32_t> &words) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(words.data()), static_cast<std::streamsize>(words.size() * 4));
}

void writeWords(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string dataPath(const std::string &name) {
    return std::string(ZRV_TEST_DATA_DIR) + "/shaders/" + name;
}

std::vector<uint32_t> assembleFile(const std::string &path) {
    TempDir dir;
    const ToolResult r = runTool({SPIRV_AS_PATH, path, "-o", dir.file("out.spv")});
    if (r.status != 0) {
        ADD_FAILURE() << "spirv-as " << path << ": " << r.output;
        return {};
    }
    return readWords(dir.file("out.spv"));
}

std::vector<uint32_t> assembleText(const std::string &text) {
    TempDir dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before spirv-as opens it.
    std::ofstream(dir.file("in.spvasm")) << text;
    return assembleFile(dir.file("in.spvasm"));
}

std::vector<uint32_t> compileGlsl(const std::string &path) {
    TempDir dir;
    ToolResult r = runTool({GLSLANG_VALIDATOR_PATH, "-V", path, "-o", dir.file("raw.spv")});
    if (r.status != 0) {
        ADD_FAILURE() << "glslangValidator " << path << ": " << r.output;
        return {};
    }
    r = runTool({SPIRV_OPT_PATH, "--inline-entry-points-exhaustive", "--scalar-replacement=0",
                 "--eliminate-local-single-store", "--eliminate-local-single-block", "--simplify-instructions",
                 "--eliminate-dead-code-aggressive", "--strip-debug", dir.file("raw.spv"), "-o", dir.file("out.spv")});
    if (r.status != 0) {
        ADD_FAILURE() << "spirv-opt " << path << ": " << r.output;
        return {};
    }
    return readWords(dir.file("out.spv"));
}

std::string validate(const std::vector<uint8_t> &bytes) {
    TempDir dir;
    writeWords(dir.file("val.spv"), bytes);
    const ToolResult r = runTool({SPIRV_VAL_PATH, "--scalar-block-layout", dir.file("val.spv")});
    if (r.status == 0) {
        return {};
    }
    // An empty string means valid to the caller, so a failure without output needs a text of its
    // own.
    return r.output.empty() ? "spirv-val failed" : r.output;
}

std::string disassemble(const std::vector<uint8_t> &bytes) {
    TempDir dir;
    writeWords(dir.file("dis.spv"), bytes);
    // The status is not checked; when the tool fails, the caller gets its error text, or an empty
    // string, in place of a listing.
    return runTool({SPIRV_DIS_PATH, dir.file("dis.spv")}).output;
}

std::vector<uint32_t> referenceSpecialize(const std::vector<uint32_t> &words, const std::vector<SpecValue> &values) {
    TempDir dir;
    writeWords(dir.file("in.spv"), words);
    std::string defaults;
    for (const SpecValue &v : values) {
        // Builds a list such as "0:8 1:2". The bits 0xFFFFFFFF become -1 for a signed constant and
        // 4294967295 otherwise.
        defaults += (defaults.empty() ? "" : " ") + std::to_string(v.specId) + ":" +
                    (v.isSigned ? std::to_string(static_cast<int32_t>(v.value)) : std::to_string(v.value));
    }
    std::vector<std::string> args = {SPIRV_OPT_PATH};
    if (!defaults.empty()) {
        args.push_back("--set-spec-const-default-value=" + defaults);
    }
    // The order matters: only frozen constants can be propagated, propagation makes branch
    // conditions constant, and removing those branches leaves dead code for the last pass.
    for (const char *pass : {"--freeze-spec-const", "--ccp", "--eliminate-dead-branches", "--eliminate-dead-code-aggressive"}) {
        args.emplace_back(pass);
    }
    args.insert(args.end(), {dir.file("in.spv"), "-o", dir.file("out.spv")});
    const ToolResult r = runTool(args);
    if (r.status != 0) {
        ADD_FAILURE() << "spirv-opt reference: " << r.output;
        return {};
    }
    return readWords(dir.file("out.spv"));
}

} // namespace spirv_test
