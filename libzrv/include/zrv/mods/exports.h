#pragma once
// The mod system's exports for mods, registered by the runtime's start.
#include <cstdint>
#include <string>
#include <string_view>

#include "zrv/context.h"

namespace zrv::mods {

// Settings, file and version exports.
void register_config_exports();
// Hook-return exports.
void register_hook_exports();

// The NUL-terminated guest string at a guest address, read no further than
// the end of guest memory; false (out holding what was read) when it starts
// there or runs up to it without a terminator.
bool read_guest_string(const uint8_t* rdram, uint64_t address, std::string& out);
// The NUL-terminated guest string at a0 (an unterminated one as it stands).
std::string read_string_arg(uint8_t* rdram, zrv_context* ctx);
// A copy in a new guest heap block (the smallest multiple of 16 above the
// length); v0 = its guest address, or 0 when the heap has no room.
void return_string(uint8_t* rdram, zrv_context* ctx, std::string_view text);
void return_string(uint8_t* rdram, zrv_context* ctx, const std::u8string& text);

// Stands in for an import from an optional dependency that is not loaded:
// names the mod, the function and the dependency, then ends the program.
// packed = (import index << 32) | mod index.
[[noreturn]] void unmet_dependency_handler(uint8_t* rdram, zrv_context* ctx, uint64_t packed);

}  // namespace zrv::mods
