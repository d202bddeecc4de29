#pragma once
// Safe replacement of files the program rewrites: new contents go to
// "<file>.temp", the previous file is kept as "<file>.bak", and readers fall
// back to the backup when the file itself can't be opened. Reads never wait
// and take regular files only (platform::RegularFile).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "platform/files.h"

namespace zrv {

// Opens path + ".temp" for writing (mode | out), replacing an old one.
std::ofstream open_temp_output_file(const std::filesystem::path& path,
                                    std::ios_base::openmode mode = std::ios_base::binary);

// Copies the current file to ".bak", then ".temp" over the file, then
// removes ".temp". False (and nothing lost) when a copy fails; a signal that
// interrupts a call of it does not make it fail. reason (when given) says
// why it failed.
bool commit_temp_output_file(const std::filesystem::path& path, std::string* reason = nullptr);

// Writes data over path durably: to a ".part" sibling that is fsynced and
// renamed over it. A failed or interrupted write leaves the old file, and
// reason (when given) says why.
bool write_file_durably(const std::filesystem::path& path, std::span<const uint8_t> data,
                        std::string* reason = nullptr);

// The modes are those of std::ifstream; binary and text read alike here.
platform::RegularFileStream open_backup_input_file(const std::filesystem::path& path,
                                                   std::ios_base::openmode mode = std::ios_base::binary);

// The file, or its backup when the file can't be opened. When `refused` is
// given it gets "<path>: <reason>" for each of the two that is there but
// can't be read (a FIFO, a folder, no permission), joined by "; ", or
// nothing.
platform::RegularFileStream open_input_file_or_backup(const std::filesystem::path& path,
                                                      std::ios_base::openmode mode = std::ios_base::binary,
                                                      std::string* refused = nullptr);

// Appends a suffix to the whole file name ("a.json" + ".bak" = "a.json.bak").
std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix);

}  // namespace zrv
