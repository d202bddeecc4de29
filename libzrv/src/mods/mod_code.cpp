#include "zrv/mods/mod_code.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "mips_recomp/live_generator.h"
#include "platform/memory.h"
#include "zrv/forms.h"
#include "zrv/mods/hooks.h"
#include "zrv/overlays.h"

namespace zrv::mods {

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::filesystem::path& loaded = ec ? path : absolute;
    handle_ = platform::open_library(loaded);
    if (handle_ == nullptr) {
        // The caller names the library; the loader's words follow that.
        error_ = platform::last_library_error();
        if (const std::string own = loaded.string() + ": "; error_.rfind(own, 0) == 0) error_.erase(0, own.size());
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

// ---- code handles ----

namespace zrv::mods {
namespace {

int64_t status_read(zrv_context* ctx) { return int64_t(int32_t(cop0_status_read(ctx))); }
zrv_func_t* function_at(uint32_t vram) { return get_function(int32_t(vram)); }

zrv_func_t* function_of(const GenericFunction& function) { return std::get<zrv_func_t*>(function); }

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%llx", (unsigned long long)value);
    return text;
}

// The game function a call from mod code reaches, or the error text.
zrv_func_t* reference_target(uint16_t section, uint32_t offset, std::string& error_param) {
    zrv_func_t* f = overlays::get_func_by_section_and_offset(section, offset);
    if (f == nullptr) {
        error_param = "section: " + hex(section) + " func offset: 0x" + hex(offset);
    }
    return f;
}

template <typename T>
T* find_variable(const DynamicLibrary& library, const char* name) {
    return static_cast<T*>(library.get_symbol(name));
}

}  // namespace

ModCodeHandleInputs runtime_code_inputs(uint32_t base_event_index) {
    ModCodeHandleInputs in;
    in.base_event_index = base_event_index;
    in.trigger_event = zrv_trigger_event;
    in.get_function = function_at;
    in.cop0_status_write = cop0_status_write;
    in.cop0_status_read = status_read;
    in.switch_error = switch_error;
    in.do_break = do_break;
    in.reference_section_addresses = overlays::section_addresses;
    in.reference_section_count = overlays::num_section_addresses();
    return in;
}

CodeModLoadError check_api_version(int32_t version, std::string& version_text) {
    version_text.clear();
    if (version == 1) return CodeModLoadError::Good;
    if (version == -1) return CodeModLoadError::NoSpecifiedApiVersion;
    version_text = std::to_string(version);
    return CodeModLoadError::UnsupportedApiVersion;
}

bool patch_function(void* target, GenericFunction function) {
    const uint64_t address = reinterpret_cast<uint64_t>(function_of(function));
    uint8_t jump[12] = {0x48, 0xB8};
    std::memcpy(jump + 2, &address, 8);
    jump[10] = 0xFF;
    jump[11] = 0xE0;
    return platform::write_code(target, jump, sizeof(jump));
}

// ---- native library ----

DynamicLibraryCodeHandle::DynamicLibraryCodeHandle(const std::filesystem::path& path,
                                                   const MipsRecomp::Context& context,
                                                   const ModCodeHandleInputs& inputs) {
    library_ = std::make_unique<DynamicLibrary>(path);
    if (!library_->good()) {
        reason_ = library_->error();
        return;
    }
    functions_.reserve(context.functions.size());
    for (size_t i = 0; i < context.functions.size(); ++i) {
        const std::string& own = context.functions[i].name;
        const std::string name = own.empty() ? "mod_func_" + std::to_string(i) : own;
        auto* f = reinterpret_cast<zrv_func_t*>(library_->get_symbol(name.c_str()));
        if (f == nullptr) {
            reason_ = "the library exports no function \"" + name + "\" (mod function " + std::to_string(i) + ")";
            return;
        }
        functions_.push_back(f);
    }
    imported_funcs_ = find_variable<zrv_func_t*>(*library_, "imported_funcs");
    reference_symbol_funcs_ = find_variable<zrv_func_t*>(*library_, "reference_symbol_funcs");
    base_event_index_ = find_variable<uint32_t>(*library_, "base_event_index");
    section_addresses_ = find_variable<uint32_t>(*library_, "section_addresses");
    void* trigger = library_->get_symbol("zrv_trigger_event");
    void* lookup = library_->get_symbol("get_function");
    void* status_write = library_->get_symbol("cop0_status_write");
    void* status_read_var = library_->get_symbol("cop0_status_read");
    void* switch_err = library_->get_symbol("switch_error");
    void* brk = library_->get_symbol("do_break");
    void* sections = library_->get_symbol("reference_section_addresses");
    const std::pair<const char*, const void*> linkage[] = {
        {"imported_funcs", imported_funcs_}, {"reference_symbol_funcs", reference_symbol_funcs_},
        {"base_event_index", base_event_index_}, {"zrv_trigger_event", trigger}, {"get_function", lookup},
        {"cop0_status_write", status_write}, {"cop0_status_read", status_read_var}, {"switch_error", switch_err},
        {"do_break", brk}, {"reference_section_addresses", sections}, {"section_addresses", section_addresses_}};
    std::string missing;
    size_t count = 0;
    for (const auto& [name, address] : linkage) {
        if (address == nullptr) missing += std::string(count++ == 0 ? "" : ", ") + "\"" + name + "\"";
    }
    good_ = count == 0;
    if (!good_) {
        reason_ = (count == 1 ? "the library exports no linkage variable "
                              : "the library exports none of the linkage variables ") +
                  missing;
        return;
    }
    *base_event_index_ = inputs.base_event_index;
    auto store = [](void* variable, auto value) { std::memcpy(variable, &value, sizeof(value)); };
    store(trigger, inputs.trigger_event);
    store(lookup, inputs.get_function);
    store(status_write, inputs.cop0_status_write);
    store(status_read_var, inputs.cop0_status_read);
    store(switch_err, inputs.switch_error);
    store(brk, inputs.do_break);
    store(sections, inputs.reference_section_addresses);
}

bool DynamicLibraryCodeHandle::good() { return library_ != nullptr && library_->good() && good_; }
int32_t DynamicLibraryCodeHandle::get_api_version() { return library_ ? library_->get_api_version() : -1; }

void DynamicLibraryCodeHandle::set_imported_function(size_t import_index, GenericFunction function) {
    imported_funcs_[import_index] = function_of(function);
}

CodeModLoadError DynamicLibraryCodeHandle::populate_reference_symbols(const MipsRecomp::Context& context,
                                                                      std::string& error_param) {
    // In the order the library's translator numbered its calls into the game.
    size_t next = 0;
    for (const MipsRecomp::Section& section : context.sections) {
        for (const MipsRecomp::Reloc& reloc : section.relocs) {
            if (reloc.type != MipsRecomp::RelocType::R_MIPS_26 || !reloc.reference ||
                reloc.target_section == MipsRecomp::SectionEvent ||
                reloc.target_section == MipsRecomp::SectionImport) {
                continue;
            }
            zrv_func_t* f = reference_target(reloc.target_section, reloc.target_section_offset, error_param);
            if (f == nullptr) return CodeModLoadError::InvalidReferenceSymbol;
            reference_symbol_funcs_[next++] = f;
        }
    }
    return CodeModLoadError::Good;
}

uint32_t DynamicLibraryCodeHandle::get_base_event_index() { return *base_event_index_; }
void DynamicLibraryCodeHandle::set_local_section_address(size_t section_index, int32_t address) {
    section_addresses_[section_index] = uint32_t(address);
}
GenericFunction DynamicLibraryCodeHandle::get_function_handle(size_t function_index) {
    return functions_.at(function_index);
}

// ---- live recompilation ----

LiveRecompilerCodeHandle::LiveRecompilerCodeHandle(const MipsRecomp::Context& context,
                                                   const ModCodeHandleInputs& inputs,
                                                   std::unordered_map<size_t, size_t> start_hooks,
                                                   std::unordered_map<size_t, size_t> return_hooks,
                                                   std::vector<uint16_t> game_sections, bool regenerated)
    : base_event_index_(inputs.base_event_index) {
    MipsRecomp::LiveGeneratorInputs in;
    in.base_event_index = inputs.base_event_index;
    in.cop0_status_write = inputs.cop0_status_write;
    in.cop0_status_read = inputs.cop0_status_read;
    in.switch_error = inputs.switch_error;
    in.do_break = inputs.do_break;
    in.get_function = inputs.get_function;
    in.syscall_handler = nullptr;
    in.pause_self = pause_self;
    in.trigger_event = inputs.trigger_event;
    in.reference_section_addresses = reinterpret_cast<const int32_t*>(inputs.reference_section_addresses);
    in.reference_section_count = inputs.reference_section_count;
    if (regenerated) {
        in.local_section_addresses = in.reference_section_addresses;
        in.local_section_count = in.reference_section_count;
    } else {
        num_sections_ = context.sections.size();
        section_addresses_ = std::make_unique<int32_t[]>(num_sections_ == 0 ? 1 : num_sections_);
        in.local_section_addresses = section_addresses_.get();
        in.local_section_count = num_sections_;
    }
    in.run_hook = run_hook;
    in.entry_func_hooks = std::move(start_hooks);
    in.return_func_hooks = std::move(return_hooks);
    in.section_table_indices = std::move(game_sections);

    MipsRecomp::LiveGenerator generator(context.functions.size(), in);
    bool all = true;
    for (size_t i = 0; i < context.functions.size() && all; ++i) {
        std::ostringstream discarded;
        all = MipsRecomp::recompile_function_live(generator, context, i, discarded, {}, true);
    }
    output_ = std::make_unique<MipsRecomp::LiveGeneratorOutput>(generator.finish());
    good_ = all && output_->good;
}

LiveRecompilerCodeHandle::~LiveRecompilerCodeHandle() = default;

bool LiveRecompilerCodeHandle::good() { return good_; }

void LiveRecompilerCodeHandle::set_imported_function(size_t import_index, GenericFunction function) {
    output_->populate_import_symbol_jumps(import_index, reinterpret_cast<const void*>(function_of(function)));
}

CodeModLoadError LiveRecompilerCodeHandle::populate_reference_symbols(const MipsRecomp::Context&,
                                                                      std::string& error_param) {
    for (size_t i = 0; i < output_->num_reference_symbol_jumps(); ++i) {
        const auto [section, offset] = output_->get_reference_symbol(i);
        zrv_func_t* f = reference_target(section, offset, error_param);
        if (f == nullptr) return CodeModLoadError::InvalidReferenceSymbol;
        output_->set_reference_symbol_jump(i, reinterpret_cast<const void*>(f));
    }
    return CodeModLoadError::Good;
}

void LiveRecompilerCodeHandle::set_local_section_address(size_t section_index, int32_t address) {
    if (section_index < num_sections_) section_addresses_[section_index] = address;
}

GenericFunction LiveRecompilerCodeHandle::get_function_handle(size_t function_index) {
    return output_->functions.at(function_index);
}

}  // namespace zrv::mods
