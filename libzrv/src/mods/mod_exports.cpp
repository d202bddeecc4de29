/*
 * Provides the functions that mod code in the guest can call: reading a hooked function's return
 * value, the mod's config values, its version, paths and dependency state. Each handler takes its
 * arguments from the guest registers in ctx, asks the host side and puts the result back into r2,
 * r3 or the float registers. Strings cross over through read_string_arg and return_string, which
 * deal with guest addresses and byte order. The two register functions bind the handlers to the
 * names that mods import; the handler for unmet dependencies ends the program.
 */
#include "zrv/mods/exports.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "guestos/error_handling.h"
#include "zrv/guest_call.h"
#include "zrv/heap.h"
#include "zrv/mods/hooks.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"
#include "zrv/save.h"

namespace zrv::mods {
namespace {

// The registers of the innermost dispatch, or zeros when none runs.
zrv_context saved_hook_context() {
    const zrv_context* saved = current_hook_context();
    return saved != nullptr ? *saved : zrv_context{};
}

void get_return_s32(uint8_t*, zrv_context* ctx) { set_return_s32(ctx, int32_t(saved_hook_context().r2)); }
// The narrow variants cut the saved register to its width and extend it again by its sign: low
// bits 0xFFFE give -2 here and 65534 in the u16 variant.
void get_return_s16(uint8_t*, zrv_context* ctx) { set_return_s32(ctx, int16_t(saved_hook_context().r2)); }
void get_return_u16(uint8_t*, zrv_context* ctx) { set_return_s32(ctx, uint16_t(saved_hook_context().r2)); }
void get_return_s8(uint8_t*, zrv_context* ctx) { set_return_s32(ctx, int8_t(saved_hook_context().r2)); }
void get_return_u8(uint8_t*, zrv_context* ctx) { set_return_s32(ctx, uint8_t(saved_hook_context().r2)); }
void get_return_s64(uint8_t*, zrv_context* ctx) {
    const zrv_context saved = saved_hook_context();
    // A 64-bit result is split over r2 and r3, 32 bits in each. Each half is sign-extended
    // separately, the form a 32-bit value has in a 64-bit register.
    ctx->r2 = uint64_t(int64_t(int32_t(saved.r2)));
    ctx->r3 = uint64_t(int64_t(int32_t(saved.r3)));
}
// Only the low word is copied; the rest of f0 stays as the caller had it.
void get_return_float(uint8_t*, zrv_context* ctx) { ctx->f0.u32l = saved_hook_context().f0.u32l; }
// Both words of the pair as the hooked function left them, whatever the
// FR mode: the double lies in f0 (FR set) or in f0's and f1's low words.
void get_return_double(uint8_t*, zrv_context* ctx) {
    const zrv_context saved = saved_hook_context();
    ctx->f0 = saved.f0;
    ctx->f1 = saved.f1;
}

// A double as a 32-bit integer, truncated toward zero: through the unsigned
// range from 0 on (3e9 stays 3000000000), through the signed range below 0.
// Beyond both it saturates (at 0xFFFFFFFF and at -2^31); NaN gives 0.
uint32_t to_u32_truncated(double value) {
    // NaN fails every comparison below and would reach the final cast, where converting it is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    if (value > -1.0) return value > 0.0 ? uint32_t(value) : 0;
    if (value <= -2147483648.0) return uint32_t(std::numeric_limits<int32_t>::min());
    // Goes through int32_t because converting a value of -1 or less directly to unsigned is
    // undefined. -2.7 becomes -2 and is returned as 0xFFFFFFFE.
    return uint32_t(int32_t(value));
}

// Numbers and booleans are converted whatever type the option has; a string, like any other type,
// gives 0.
void get_config_u32(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    const config::ConfigValue value = get_mod_config_value(mod_index, read_string_arg(rdram, ctx));
    uint32_t result = 0;
    if (const uint32_t* u = std::get_if<uint32_t>(&value)) {
        result = *u;
    } else if (const double* d = std::get_if<double>(&value)) {
        result = to_u32_truncated(*d);
    } else if (const bool* b = std::get_if<bool>(&value)) {
        result = *b ? 1 : 0;
    }
    // The cast keeps the bits, so 3000000000 reaches the guest as the same 32-bit pattern.
    set_return_s32(ctx, int32_t(result));
}

void get_config_double(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    const config::ConfigValue value = get_mod_config_value(mod_index, read_string_arg(rdram, ctx));
    double result = 0.0;
    if (const uint32_t* u = std::get_if<uint32_t>(&value)) {
        result = *u;
    } else if (const double* d = std::get_if<double>(&value)) {
        result = *d;
    } else if (const bool* b = std::get_if<bool>(&value)) {
        result = *b ? 1.0 : 0.0;
    }
    ctx->f0.d = result;
}

// The string lies in a newly allocated guest block that the mod gives back through
// zrv_free_config_string. An option that is not a string gives a null address.
void get_config_string(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    const config::ConfigValue value = get_mod_config_value(mod_index, read_string_arg(rdram, ctx));
    if (const std::string* s = std::get_if<std::string>(&value)) {
        return_string(rdram, ctx, *s);
    } else {
        ctx->r2 = 0;
    }
}

void free_config_string(uint8_t* rdram, zrv_context* ctx) {
    const int32_t address = get_arg_a0(ctx);
    // Null is accepted, so a mod can pass on the result of get_config_string unchecked. The
    // address is sign-extended before it is turned into an offset into rdram.
    if (address != 0) zrv::free(rdram, rdram + guest_offset(uint64_t(int64_t(address))));
}

void get_mod_version_export(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    const Version version = get_mod_version(mod_index);
    // The three arguments are guest addresses that each receive one word, so the mod must pass
    // three writable ones. The suffix is not handed over.
    mem_wu(rdram, int64_t(get_arg_a0(ctx))) = uint32_t(version.major);
    mem_wu(rdram, int64_t(get_arg_a1(ctx))) = uint32_t(version.minor);
    mem_wu(rdram, int64_t(get_arg_a2(ctx))) = uint32_t(version.patch);
}

void change_save_file_export(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    zrv::change_save_file(get_mod_id(mod_index), read_string_arg(rdram, ctx));
}

void return_path(uint8_t* rdram, zrv_context* ctx, const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If no absolute path can be formed, the path is returned as given. u8string makes the text
    // UTF-8 on every platform.
    return_string(rdram, ctx, (ec ? path : absolute).u8string());
}

void get_save_file_path(uint8_t* rdram, zrv_context* ctx) { return_path(rdram, ctx, zrv::get_save_file_path()); }
void get_mod_folder_path(uint8_t* rdram, zrv_context* ctx) { return_path(rdram, ctx, get_mods_folder_path()); }
void get_mod_file_path(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    return_path(rdram, ctx, get_mod_file_path_by_index(mod_index));
}

void is_dependency_met_export(uint8_t* rdram, zrv_context* ctx, size_t mod_index) {
    // Returns the status as its number rather than yes or no, so the mod can tell a missing
    // dependency from one that is too old.
    set_return_s32(ctx, int32_t(is_dependency_met(mod_index, read_string_arg(rdram, ctx))));
}

}  // namespace

// Returns true once the terminating zero is found. If guest memory ends first, it returns false
// and out holds the characters up to there.
bool read_guest_string(const uint8_t* rdram, uint64_t address, std::string& out) {
    out.clear();
    for (uint32_t offset = guest_offset(address); offset < kGuestMemorySize; ++offset) {
        // Guest bytes lie reversed within each 32-bit word of rdram, so the lowest two address
        // bits are flipped: guest offset 0x101 is read at 0x102.
        const char c = char(rdram[offset ^ 3]);
        if (c == '\0') return true;
        out.push_back(c);
    }
    return false;
}

std::string read_string_arg(uint8_t* rdram, zrv_context* ctx) {
    std::string out;
    read_guest_string(rdram, uint64_t(int64_t(get_arg_a0(ctx))), out);
    return out;
}

void return_string(uint8_t* rdram, zrv_context* ctx, std::string_view text) {
    // Rounds up to 16 bytes with room for the zero: 15 characters take 16 bytes, 16 take 32. Whole
    // words are also needed because flipping the address bits can place the last byte at the end
    // of its word.
    const size_t block_size = (text.size() + 16) & ~size_t(15);
    auto* block = static_cast<uint8_t*>(zrv::alloc(rdram, block_size));
    if (block == nullptr) {
        ctx->r2 = 0;
        return;
    }
    const uint32_t start = uint32_t(block - rdram);
    // Runs one step past the text to write the terminating zero.
    for (size_t i = 0; i <= text.size(); ++i) {
        rdram[(start + i) ^ 3] = i < text.size() ? uint8_t(text[i]) : 0;
    }
    set_return_s32(ctx, int32_t(kGuestBase + start));
}

void return_string(uint8_t* rdram, zrv_context* ctx, const std::u8string& text) {
    // Only the pointer type changes; the UTF-8 bytes are passed on unconverted.
    return_string(rdram, ctx, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

void register_hook_exports() {
    overlays::register_base_export("zrvhook_get_return_s32", get_return_s32);
    // Signed, unsigned and pointer results share one handler, since all three are the same 32 bits
    // in r2.
    overlays::register_base_export("zrvhook_get_return_u32", get_return_s32);
    overlays::register_base_export("zrvhook_get_return_ptr", get_return_s32);
    overlays::register_base_export("zrvhook_get_return_s16", get_return_s16);
    overlays::register_base_export("zrvhook_get_return_u16", get_return_u16);
    overlays::register_base_export("zrvhook_get_return_s8", get_return_s8);
    overlays::register_base_export("zrvhook_get_return_u8", get_return_u8);
    overlays::register_base_export("zrvhook_get_return_s64", get_return_s64);
    overlays::register_base_export("zrvhook_get_return_u64", get_return_s64);
    overlays::register_base_export("zrvhook_get_return_float", get_return_float);
    overlays::register_base_export("zrvhook_get_return_double", get_return_double);
}

void register_config_exports() {
    // The ext form is for handlers that also take the index of the mod; the others do not depend
    // on which mod is calling.
    overlays::register_ext_base_export("zrv_get_config_u32", get_config_u32);
    overlays::register_ext_base_export("zrv_get_config_double", get_config_double);
    overlays::register_ext_base_export("zrv_get_config_string", get_config_string);
    overlays::register_base_export("zrv_free_config_string", free_config_string);
    overlays::register_ext_base_export("zrv_get_mod_version", get_mod_version_export);
    overlays::register_ext_base_export("zrv_change_save_file", change_save_file_export);
    overlays::register_base_export("zrv_get_save_file_path", get_save_file_path);
    overlays::register_base_export("zrv_get_mod_folder_path", get_mod_folder_path);
    overlays::register_ext_base_export("zrv_get_mod_file_path", get_mod_file_path);
    overlays::register_ext_base_export("zrv_is_dependency_met", is_dependency_met_export);
}

}  // namespace zrv::mods

namespace zrv::mods {

[[noreturn]] void unmet_dependency_handler(uint8_t*, zrv_context*, uint64_t packed) {
    // The low half of packed is the mod index and the high half the import index:
    // 0x0000000500000002 means import 5 of mod 2.
    const size_t mod_index = size_t(packed & 0xFFFFFFFFu);
    const auto [dependency_id, function_name] = get_mod_import_info(mod_index, size_t(packed >> 32));
    guestos::error_handling::show_error_message("Fatal error in mod \"" + get_mod_display_name(mod_index) +
                                                "\": Called function \"" + function_name +
                                                "\" in unmet optional dependency \"" + dependency_id + "\".\n");
    // The function is declared noreturn, so control must not reach its end; the message has to be
    // shown before this.
    ZRV_QUICK_EXIT();
}

}  // namespace zrv::mods
