#pragma once
// What the mod code loader, linking, hooks and events share: a native
// function in the translated-function form, the code handle through which a
// mod's functions are reached whatever their origin, a loaded native
// library, and the key of a hooked place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "platform/dynlib.h"
#include "zrv/context.h"
#include "zrv/mods/mod_errors.h"

namespace MipsRecomp {
class Context;
}

namespace zrv::mods {

// One native function with the translated-function signature.
using GenericFunction = std::variant<zrv_func_t*>;

class ModCodeHandle {
public:
    virtual ~ModCodeHandle() = default;
    virtual bool good() = 0;
    virtual int32_t get_api_version() = 0;
    virtual void set_imported_function(size_t import_index, GenericFunction function) = 0;
    // Binds every call from mod code into game functions.
    virtual CodeModLoadError populate_reference_symbols(const MipsRecomp::Context& context,
                                                        std::string& error_param) = 0;
    virtual uint32_t get_base_event_index() = 0;
    virtual void set_local_section_address(size_t section_index, int32_t address) = 0;
    virtual GenericFunction get_function_handle(size_t function_index) = 0;
};

// A loaded native library; unloaded when destroyed. Its API version is the
// value of its exported 32-bit "zrv_api_version", or -1 without one.
class DynamicLibrary {
public:
    // Loads the library by its absolute path (so that its own folder is
    // searched for what it needs).
    explicit DynamicLibrary(const std::filesystem::path& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool good() const { return handle_ != nullptr; }
    int32_t get_api_version() const { return api_version_; }
    void* get_symbol(const char* name) const;
    // Why loading failed, when it did.
    const std::string& error() const { return error_; }

private:
    platform::LibraryHandle handle_ = nullptr;
    int32_t api_version_ = -1;
    std::string error_;
};

// A hooked place: a game function (by its section's ROM address and its
// guest address), at its start or at its returns.
struct HookDefinition {
    uint32_t section_rom = 0;
    uint32_t function_vram = 0;
    bool at_return = false;
    bool operator==(const HookDefinition&) const = default;
};

}  // namespace zrv::mods

template <>
struct std::hash<zrv::mods::HookDefinition> {
    size_t operator()(const zrv::mods::HookDefinition& h) const noexcept {
        const uint64_t place = uint64_t(h.section_rom) << 32 | h.function_vram;
        return std::hash<uint64_t>()(place) ^ (h.at_return ? size_t(0x9E3779B97F4A7C15ull) : 0);
    }
};
