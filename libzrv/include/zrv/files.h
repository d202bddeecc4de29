#pragma once
// Safe replacement of files the program rewrites: new contents go to
// "<file>.temp", the previous file is kept as "<file>.bak", and readers fall
// back to the backup when the file itself can't be opened.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace zrv {

// Opens path + ".temp" for writing (mode | out), replacing an old one.
std::ofstream open_temp_output_file(const std::filesystem::path& path,
                                    std::ios_base::openmode mode = std::ios_base::binary);

// Copies the current file to ".bak", then ".temp" over the file, then
// removes ".temp". False (and nothing lost) when a copy fails.
bool commit_temp_output_file(const std::filesystem::path& path);

// Writes data over path durably: to a ".part" sibling that is fsynced and
// renamed over it. A failed or interrupted write leaves the old file, and
// reason (when given) says why.
bool write_file_durably(const std::filesystem::path& path, std::span<const uint8_t> data,
                        std::string* reason = nullptr);

std::ifstream open_backup_input_file(const std::filesystem::path& path,
                                     std::ios_base::openmode mode = std::ios_base::binary);

// The file, or its backup when the file can't be opened.
std::ifstream open_input_file_or_backup(const std::filesystem::path& path,
                                        std::ios_base::openmode mode = std::ios_base::binary);

// Appends a suffix to the whole file name ("a.json" + ".bak" = "a.json.bak").
std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix);

}  // namespace zrv
