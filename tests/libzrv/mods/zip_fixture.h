#pragma once
// Zip packages written by the test with libzip, in a temporary folder of
// the test's own.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace zrv::mods::test {

class PackageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zrv_mods_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A zip of the given entries (stored, not compressed, when asked).
    static void write_zip(const std::filesystem::path& path, const std::map<std::string, std::string>& entries,
                          bool stored = false) {
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        for (const auto& [entry, text] : entries) {
            // libzip takes no ownership of the buffer of an empty entry.
            char* copy = nullptr;
            if (!text.empty()) {
                copy = static_cast<char*>(std::malloc(text.size()));
                std::memcpy(copy, text.data(), text.size());
            }
            const zip_int64_t index =
                zip_file_add(z, entry.c_str(), zip_source_buffer(z, copy, text.size(), copy != nullptr), 0);
            ASSERT_GE(index, 0);
            if (stored) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    static std::string bytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
};

}  // namespace zrv::mods::test
