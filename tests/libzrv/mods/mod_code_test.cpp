// Native mod libraries (built beside the test) and the hooked-place key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "zrv/mods/mod_code.h"

namespace zrv::mods {
namespace {

// The two libraries differ in whether they export zrv_api_version: versioned.c sets it to 3, and
// unversioned.c has none.
TEST(DynamicLibrary, LoadsReadsTheApiVersionAndFindsExports) {
    DynamicLibrary versioned(ZRV_TEST_VERSIONED_LIB);
    ASSERT_TRUE(versioned.good()) << versioned.error();
    EXPECT_EQ(versioned.get_api_version(), 3);
    auto* answer = reinterpret_cast<int (*)()>(versioned.get_symbol("zrv_test_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(versioned.get_symbol("missing"), nullptr);

    DynamicLibrary unversioned(ZRV_TEST_UNVERSIONED_LIB);
    ASSERT_TRUE(unversioned.good()) << unversioned.error();
    // A library without the variable still loads; -1 tells a caller that it states no version.
    EXPECT_EQ(unversioned.get_api_version(), -1);

    DynamicLibrary missing("no/such/library.so");
    EXPECT_FALSE(missing.good());
    EXPECT_FALSE(missing.error().empty());
    // After a failed load the object can still be asked for symbols, and answers null.
    EXPECT_EQ(missing.get_symbol("zrv_api_version"), nullptr);
}

// Files that the system loader would map past their end, or that are no
// library of this machine, are refused before it sees them.
TEST(DynamicLibrary, RefusesFilesThatAreNoWholeLibraryOfThisMachine) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zrv_dynlib_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ifstream in(ZRV_TEST_VERSIONED_LIB, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    // The patches below reach up to byte 39 and one case keeps 64 bytes, so the file has to be
    // longer than that for them to mean what their names say.
    ASSERT_GT(whole.size(), 4096u);
    // Starts from the whole file each time, so each patched case has exactly one wrong field. The
    // offsets are those of the 64-bit ELF header: 4 is the class, 5 the byte order, 18 the machine
    // and 32 the offset of the program headers.
    auto patched = [&](size_t at, const void* bytes, size_t size) {
        std::string out = whole;
        std::memcpy(out.data() + at, bytes, size);
        return out;
    };
    const uint8_t class32 = 1, big_endian = 2;
    const uint16_t arm = 40;
    // The file's size is the first offset past its end, so not even one program header lies within
    // the file.
    const uint64_t far_headers = whole.size();
    const std::pair<const char*, std::string> cases[] = {
        {"first third", whole.substr(0, whole.size() / 3)},
        {"header only", whole.substr(0, 64)},
        {"empty", ""},
        {"text", "not a library\n"},
        {"32-bit class", patched(4, &class32, 1)},
        {"big-endian", patched(5, &big_endian, 1)},
        {"other machine", patched(18, &arm, 2)},
        {"program headers past the end", patched(32, &far_headers, 8)},
    };
    for (const auto& [name, bytes] : cases) {
        const fs::path path = dir / (std::string(name) + ".so");
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the library is opened.
        std::ofstream(path, std::ios::binary) << bytes;
        DynamicLibrary library(path);
        EXPECT_FALSE(library.good()) << name;
        EXPECT_FALSE(library.error().empty()) << name;
    }
    // The control: an unchanged copy in the same folder loads, so the refusals above come from the
    // changed bytes and not from the copying or the place.
    const fs::path copy = dir / "whole.so";
    std::ofstream(copy, std::ios::binary) << whole;
    DynamicLibrary library(copy);
    EXPECT_TRUE(library.good()) << library.error();
    EXPECT_EQ(library.get_api_version(), 3);
    fs::remove_all(dir);
}

TEST(HookDefinition, KeysOnAllThreeFields) {
    // The second key differs from the first only in the flag and the third only in the first
    // number. An equality that left out either field would merge two of them and leave fewer than
    // three slots.
    std::unordered_map<HookDefinition, int> slots;
    slots[{0x1000, 0x80001000, false}] = 0;
    slots[{0x1000, 0x80001000, true}] = 1;
    slots[{0x2000, 0x80001000, false}] = 2;
    EXPECT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots.at({0x1000, 0x80001000, true}), 1);
    EXPECT_FALSE((HookDefinition{1, 2, false} == HookDefinition{1, 2, true}));
}

}  // namespace
}  // namespace zrv::mods
