#include "zrv/mods/mod_code.h"

#include <cstring>

namespace zrv::mods {

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    handle_ = platform::open_library(ec ? path : absolute);
    if (handle_ == nullptr) {
        error_ = platform::last_library_error();
        return;
    }
    if (const void* version = platform::find_symbol(handle_, "zrv_api_version")) {
        std::memcpy(&api_version_, version, sizeof(api_version_));
    }
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_ != nullptr) {
        platform::close_library(handle_);
    }
}

void* DynamicLibrary::get_symbol(const char* name) const {
    return handle_ != nullptr ? platform::find_symbol(handle_, name) : nullptr;
}

}  // namespace zrv::mods
