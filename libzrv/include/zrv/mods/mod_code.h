#pragma once
// What the mod code loader, linking, hooks and events share: a native
// function in the translated-function form, the code handle through which a
// mod's functions are reached whatever their origin, a loaded native
// library, and the key of a hooked place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/dynlib.h"
#include "zrv/context.h"
#include "zrv/mods/mod_errors.h"

namespace MipsRecomp {
class Context;
class LiveGeneratorOutput;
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
    // Why loading failed, when it did, without the library's own path in
    // front (a library it needs is named).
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

// The runtime's side of a code handle's linkage.
struct ModCodeHandleInputs {
    uint32_t base_event_index = 0;
    void (*trigger_event)(uint8_t* rdram, zrv_context* ctx, uint32_t event_index) = nullptr;
    zrv_func_t* (*get_function)(uint32_t vram) = nullptr;
    void (*cop0_status_write)(zrv_context* ctx, uint32_t value) = nullptr;
    int64_t (*cop0_status_read)(zrv_context* ctx) = nullptr;
    void (*switch_error)(const char* func, uint32_t vram, uint32_t jtbl) = nullptr;
    void (*do_break)(uint32_t vram) = nullptr;
    uint32_t* reference_section_addresses = nullptr;
    size_t reference_section_count = 0;
};

// The runtime's helpers and section table, as mod code gets them.
ModCodeHandleInputs runtime_code_inputs(uint32_t base_event_index);

// A mod's code from a native library beside its package. The library
// exports "zrv_api_version", every mod function (by its name, or
// "mod_func_" and its index) and the linkage variables that are filled here.
class DynamicLibraryCodeHandle final : public ModCodeHandle {
public:
    DynamicLibraryCodeHandle(const std::filesystem::path& path, const MipsRecomp::Context& context,
                             const ModCodeHandleInputs& inputs);
    bool good() override;
    int32_t get_api_version() override;
    void set_imported_function(size_t import_index, GenericFunction function) override;
    CodeModLoadError populate_reference_symbols(const MipsRecomp::Context& context, std::string& error_param) override;
    uint32_t get_base_event_index() override;
    void set_local_section_address(size_t section_index, int32_t address) override;
    GenericFunction get_function_handle(size_t function_index) override;
    // Why it is not good: the loader's reason, or the exports it lacks.
    const std::string& reason() const { return reason_; }

private:
    bool good_ = false;
    std::string reason_;
    std::unique_ptr<DynamicLibrary> library_;
    std::vector<zrv_func_t*> functions_;
    zrv_func_t** imported_funcs_ = nullptr;
    zrv_func_t** reference_symbol_funcs_ = nullptr;
    uint32_t* base_event_index_ = nullptr;
    uint32_t* section_addresses_ = nullptr;
};

// A mod's code (or hooked game functions) recompiled from its MIPS code
// while the mods load.
class LiveRecompilerCodeHandle final : public ModCodeHandle {
public:
    // start_hooks and return_hooks: function index to hook slot. For
    // recompiled game code, game_sections gives the game section of each
    // section of the context and the game's own section table serves as
    // the local one.
    LiveRecompilerCodeHandle(const MipsRecomp::Context& context, const ModCodeHandleInputs& inputs,
                             std::unordered_map<size_t, size_t> start_hooks,
                             std::unordered_map<size_t, size_t> return_hooks, std::vector<uint16_t> game_sections,
                             bool regenerated);
    ~LiveRecompilerCodeHandle() override;
    bool good() override;
    int32_t get_api_version() override { return 1; }
    void set_imported_function(size_t import_index, GenericFunction function) override;
    CodeModLoadError populate_reference_symbols(const MipsRecomp::Context& context, std::string& error_param) override;
    uint32_t get_base_event_index() override { return base_event_index_; }
    void set_local_section_address(size_t section_index, int32_t address) override;
    GenericFunction get_function_handle(size_t function_index) override;

private:
    uint32_t base_event_index_ = 0;
    std::unique_ptr<MipsRecomp::LiveGeneratorOutput> output_;
    bool good_ = false;
    std::unique_ptr<int32_t[]> section_addresses_;
    size_t num_sections_ = 0;
};

// 1 is Good; -1 NoSpecifiedApiVersion; anything else UnsupportedApiVersion
// with the version as text.
CodeModLoadError check_api_version(int32_t version, std::string& version_text);

// Writes a jump to the function over the first 12 bytes of the native
// function at `target` (movabs rax, function; jmp rax). The caller saves
// what was there.
bool patch_function(void* target, GenericFunction function);
inline constexpr size_t kPatchedBytes = 16;

}  // namespace zrv::mods

template <>
struct std::hash<zrv::mods::HookDefinition> {
    size_t operator()(const zrv::mods::HookDefinition& h) const noexcept {
        const uint64_t place = uint64_t(h.section_rom) << 32 | h.function_vram;
        return std::hash<uint64_t>()(place) ^ (h.at_return ? size_t(0x9E3779B97F4A7C15ull) : 0);
    }
};
