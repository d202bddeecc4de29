#pragma once
// Native libraries (LoadLibraryW, GetProcAddress, FreeLibrary).
#include <filesystem>
#include <string>

namespace platform {

// The file ending of a native library here (".dll" on Windows).
inline constexpr const char* kLibrarySuffix = ".so";

using LibraryHandle = void*;

// A path with a folder loads that file, a regular and whole library of this
// machine, known by that path: its folder is its $ORIGIN. Null on failure;
// last_library_error() then says why.
LibraryHandle open_library(const std::filesystem::path& path);
void* find_symbol(LibraryHandle lib, const char* name);
void close_library(LibraryHandle lib);
std::string last_library_error();

}  // namespace platform
