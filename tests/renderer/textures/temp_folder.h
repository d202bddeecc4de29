/*
 * Makes a uniquely named folder under /tmp for each TempFolder built and deletes it with its
 * contents when the object is destroyed, passing over errors of the deletion.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "zip_writer.h"

namespace zip_test {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char pattern[] = "/tmp/dlr_textures_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path file(const std::string &relative, const std::string &text) const {
        writeFile(path / relative, bytesOf(text));
        return path / relative;
    }
};

}  // namespace zip_test
