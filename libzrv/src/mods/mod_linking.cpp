// A code mod's code handle (a native library beside its package, or its
// MIPS code recompiled), its native libraries, and linking it to the game,
// the program and the other mods.
#include <cstdio>
#include <cstring>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "zrv/mods/exports.h"
#include "zrv/mods/hooks.h"
#include "zrv/mods/mod_context.h"

namespace zrv::mods {
namespace {

namespace fs = std::filesystem;

// A package whose name ends so is linked from a library lying beside it instead of being
// recompiled.
constexpr std::string_view kOfflineSuffix = ".offline.zrm";

// Names a game function in an error, as in "section: 0x1000 func: 0x80001000". With eight digits
// for both numbers the text has 36 characters, well within the buffer.
std::string place_text(uint32_t section_rom, uint32_t vram) {
    char text[64];
    std::snprintf(text, sizeof(text), "section: 0x%x func: 0x%08x", section_rom, vram);
    return text;
}

}  // namespace

// Looks among the recompiled functions first, so a native export of the same name is hidden by one
// from the mod's code. On failure out keeps its old value.
bool ModHandle::get_export_function(const std::string& name, GenericFunction& out) const {
    if (auto it = exports_by_name.find(name); it != exports_by_name.end() && code_handle) {
        out = code_handle->get_function_handle(it->second);
        return true;
    }
    if (auto it = native_exports_by_name.find(name); it != native_exports_by_name.end()) {
        out = it->second;
        return true;
    }
    return false;
}

// Turns the mod's own event number into the one event_table is indexed by: event 2 of a mod whose
// base is 10 is event 12. The base lives in the code handle, so before that exists no event is
// found.
bool ModHandle::get_global_event_index(const std::string& name, size_t& out) const {
    auto it = events_by_name.find(name);
    if (it == events_by_name.end() || !code_handle) return false;
    out = it->second + code_handle->get_base_event_index();
    return true;
}

// Takes the same two indices that resolve_mod_code packs into the shim value of an unmet
// dependency, and gives the names to show for them. An index out of range gives empty strings, not
// an error.
std::pair<std::string, std::string> ModContext::get_mod_import_info(size_t mod_index, size_t import_index) const {
    if (mod_index >= opened_mods_.size()) return {};
    const MipsRecomp::Context& context = *opened_mods_[mod_index].recompiler_context;
    if (import_index >= context.import_symbols.size()) return {};
    const MipsRecomp::ImportSymbol& import = context.import_symbols[import_index];
    const std::string dependency =
        import.dependency_index < context.dependencies.size() ? context.dependencies[import.dependency_index] : "";
    return {dependency, import.base.name};
}

// Makes the mod's functions callable, but links nothing yet. It needs the section addresses set by
// load_mod_code and the full hook_slots_ of all mods, with processed_hook_slots_ already sized to
// match. On failure error_param names the library or export at fault, where there is one, and
// reason, if given, gets the loader's text.
CodeModLoadError ModContext::create_mod_code_handles(uint8_t*, ModHandle& mod, uint32_t base_event_index,
                                                     std::string& error_param, std::string* reason) {
    error_param.clear();
    MipsRecomp::Context& context = *mod.recompiler_context;

    // Hooks on a function the mod replaces are called by the replacement.
    std::unordered_map<size_t, size_t> start_hooks;
    std::unordered_map<size_t, size_t> return_hooks;
    for (const MipsRecomp::FunctionReplacement& replacement : context.replacements) {
        // Start and return are separate slots, so one replaced function may have either or both.
        for (bool at_return : {false, true}) {
            auto slot = hook_slots_.find({replacement.section_vrom, replacement.vram, at_return});
            if (slot == hook_slots_.end()) continue;
            (at_return ? return_hooks : start_hooks)[replacement.func_index] = slot->second;
            // Tells load_mods that this slot is served, which keeps it from regenerating the
            // game's function for it.
            processed_hook_slots_[slot->second] = true;
        }
    }

    const ModCodeHandleInputs inputs = runtime_code_inputs(base_event_index);
    const std::string package = mod.manifest.mod_root_path.string();
    mod.code_handle.reset();
    // The length test comes first because the subtraction would wrap for a shorter path, and
    // compare would then throw.
    if (package.size() >= kOfflineSuffix.size() &&
        package.compare(package.size() - kOfflineSuffix.size(), kOfflineSuffix.size(), kOfflineSuffix) == 0) {
        // Hook calls are put in while recompiling; a library that is already built has no place
        // for them.
        if (!start_hooks.empty() || !return_hooks.empty()) return CodeModLoadError::OfflineModHooked;
        // Replaces the last extension alone: with a suffix of ".so", "a.offline.zrm" leads to
        // "a.offline.so" in the same folder.
        const fs::path library = fs::path(mod.manifest.mod_root_path).replace_extension(platform::kLibrarySuffix);
        auto handle = std::make_unique<DynamicLibraryCodeHandle>(library, context, inputs);
        if (!handle->good()) {
            error_param = library.string();
            if (reason != nullptr) *reason = handle->reason();
            return CodeModLoadError::FailedToLoadOfflineLibrary;
        }
        std::string version_text;
        const CodeModLoadError version = check_api_version(handle->get_api_version(), version_text);
        mod.code_handle = std::move(handle);
        if (version != CodeModLoadError::Good) {
            // The version text, when there is one, follows the path after a colon.
            error_param = library.string() + (version_text.empty() ? "" : ":" + version_text);
            return version;
        }
    } else {
        auto handle = std::make_unique<LiveRecompilerCodeHandle>(context, inputs, std::move(start_hooks),
                                                                 std::move(return_hooks), std::vector<uint16_t>{},
                                                                 false);
        if (!handle->good()) return CodeModLoadError::FailedToRecompile;
        mod.code_handle = std::move(handle);
    }

    // Left over from an earlier load, these names would make load_native_library report each
    // export as a duplicate.
    mod.native_exports_by_name.clear();
    for (const NativeLibraryManifest& entry : mod.manifest.native_libraries) {
        std::string why;
        const CodeModLoadError error = load_native_library(mod, entry, error_param, why);
        if (error != CodeModLoadError::Good) {
            if (reason != nullptr) *reason = why;
            return error;
        }
    }

    // Calls by address reach the mod's functions where they were placed.
    for (size_t i = 0; i < context.functions.size(); ++i) {
        const MipsRecomp::Function& function = context.functions[i];
        // The index is used on both sections and section_load_addresses, which load_mod_code gave
        // the same length.
        if (function.section_index >= context.sections.size()) return CodeModLoadError::FailedToParseSyms;
        const MipsRecomp::Section& section = context.sections[function.section_index];
        // Moves the function by as much as its section moved. One linked at 0x80100040 in a
        // section at 0x80100000 that was placed at 0x80800000 is found at 0x80800040. In a fixed
        // section the two section addresses cancel out and the linked address remains.
        const uint32_t address = mod.section_load_addresses[function.section_index] + function.vram - section.ram_addr;
        // std::get throws for any other kind of function, so the mod's code handle must give plain
        // zrv_func_t pointers here.
        overlays::add_loaded_function(int32_t(address), std::get<zrv_func_t*>(mod.code_handle->get_function_handle(i)));
    }
    return CodeModLoadError::Good;
}

// Opens one library named in the manifest and adds its listed exports to native_exports_by_name.
// Names are checked against the whole mod, so two of its libraries can't export the same one. An
// error stops at the first bad export and leaves the earlier ones in the map.
CodeModLoadError ModContext::load_native_library(ModHandle& mod, const NativeLibraryManifest& entry,
                                                 std::string& error_param, std::string& reason) {
    const std::string file_name = entry.name + platform::kLibrarySuffix;
    // One plain name in the mod's folder: nothing else on the machine loads.
    if (!platform::is_safe_path_component(entry.name)) {
        error_param = file_name;
        reason = "not a plain file name (one without \"/\", \"\\\" or \":\", other than \".\" and \"..\")";
        return CodeModLoadError::FailedToLoadNativeLibrary;
    }
    // The mod takes ownership before any check, because the export pointers stored below are good
    // only while the library stays loaded.
    mod.loaded_native_libraries.push_back(
        std::make_unique<DynamicLibrary>(mod.manifest.mod_root_path.parent_path() / file_name));
    const DynamicLibrary& library = *mod.loaded_native_libraries.back();
    if (!library.good()) {
        error_param = file_name;
        reason = library.error();
        return CodeModLoadError::FailedToLoadNativeLibrary;
    }
    std::string version_text;
    const CodeModLoadError version = check_api_version(library.get_api_version(), version_text);
    if (version != CodeModLoadError::Good) {
        error_param = file_name + (version_text.empty() ? "" : ":" + version_text);
        return version;
    }
    for (const std::string& name : entry.exports) {
        if (mod.native_exports_by_name.count(name) != 0) {
            error_param = name;
            return CodeModLoadError::DuplicateExport;
        }
        void* symbol = library.get_symbol(name.c_str());
        if (symbol == nullptr) {
            error_param = entry.name + ":" + name;
            return CodeModLoadError::FailedToFindNativeExport;
        }
        mod.native_exports_by_name.emplace(name, reinterpret_cast<zrv_func_t*>(symbol));
    }
    return CodeModLoadError::Good;
}

// Sends calls of a game function to a mod's function by overwriting the first kPatchedBytes of its
// code. The entry in patched_functions_ serves three ends: unload_mods restores from it,
// resolve_mod_code finds conflicts in it, and load_mods takes a non-empty map as a sign that mods
// are loaded.
bool ModContext::redirect_function(zrv_func_t* target, GenericFunction to, const std::string& mod_id) {
    PatchedFunction saved;
    saved.mod_id = mod_id;
    // Has to happen before patch_function, while the old code is still there to copy.
    std::memcpy(saved.original.data(), reinterpret_cast<const void*>(target), kPatchedBytes);
    // Recorded first, so that an unload puts back whatever the write did.
    patched_functions_.emplace(target, std::move(saved));
    return patch_function(reinterpret_cast<void*>(target), to);
}

// Links one mod: its imports, event callbacks, hooks, section addresses and, last, its
// replacements of game functions. Imports and events may belong to any loaded mod, so every code
// mod must have its handle before the first call, which is why load_mods does this in a loop of
// its own. The first error ends it, with callbacks and redirects made so far still in place for
// unload_mods to take back.
CodeModLoadError ModContext::resolve_mod_code(ModHandle& mod, size_t mod_index,
                                              const PatchFunctionMap& patch_functions, std::string& error_param) {
    error_param.clear();
    const MipsRecomp::Context& context = *mod.recompiler_context;
    ModCodeHandle& code = *mod.code_handle;

    CodeModLoadError error = code.populate_reference_symbols(context, error_param);
    if (error != CodeModLoadError::Good) return error;

    // Wraps a handler that wants a third argument as a function with the usual two, with value
    // bound in. The shim is owned by shim_functions_ because the mod's code keeps its bare
    // pointer; it must live until unload_mods.
    auto add_shim = [&](void (*target)(uint8_t*, zrv_context*, uint64_t), uint64_t value) {
        shim_functions_.push_back(std::make_unique<MipsRecomp::ShimFunction>(target, value));
        return GenericFunction(shim_functions_.back()->function);
    };
    for (size_t i = 0; i < context.import_symbols.size(); ++i) {
        const MipsRecomp::ImportSymbol& import = context.import_symbols[i];
        const std::string& dependency = context.dependencies.at(import.dependency_index);
        const std::string& name = import.base.name;
        GenericFunction function;
        bool found = false;
        // The dependency "*" stands for the program and the game's base, "." for the mod itself,
        // and anything else for a mod id.
        if (dependency == "*") {
            if (overlays::base_export_t* plain = overlays::get_base_export(name)) {
                function = plain;
                found = true;
            } else if (overlays::ext_base_export_t* per_mod = overlays::get_ext_base_export(name)) {
                // The shim passes the importing mod's index, so the export can tell which mod
                // calls it.
                function = add_shim(per_mod, mod_index);
                found = true;
            }
        } else if (dependency == ".") {
            found = mod.get_export_function(name, function);
        } else if (auto loaded = loaded_mods_by_id_.find(dependency); loaded != loaded_mods_by_id_.end()) {
            found = opened_mods_[loaded->second].get_export_function(name, function);
        } else if (mod.manifest.dependencies_by_id.count(dependency) != 0) {
            // Declared but not loaded: load_mods has already refused missing required mods, so
            // this one is optional. The import gets a handler instead of failing the load, and
            // trouble starts only if it is called. The value holds both indices, import 3 of mod 5
            // being 0x0000000300000005.
            function = add_shim(unmet_dependency_handler, (uint64_t(i) << 32) | uint64_t(mod_index));
            found = true;
        } else {
            error_param = "Failed to find import dependency while loading code: " + dependency;
            return CodeModLoadError::InternalError;
        }
        if (!found) {
            error_param = dependency + ":" + name;
            return CodeModLoadError::InvalidImport;
        }
        code.set_imported_function(i, function);
    }

    for (const MipsRecomp::Callback& callback : context.callbacks) {
        const MipsRecomp::DependencyEvent& event = context.dependency_events.at(callback.dependency_event_index);
        const std::string& dependency = context.dependencies.at(event.dependency_index);
        const GenericFunction function = code.get_function_handle(callback.function_index);
        size_t event_index = 0;
        if (dependency == "*") {
            // Base events already have global numbers, so no base is added; a negative one means
            // the name is unknown.
            const int32_t base = overlays::get_base_event_index(event.name);
            if (base < 0) {
                error_param = dependency + ":" + event.name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
            event_index = size_t(base);
        } else if (dependency == "." || loaded_mods_by_id_.count(dependency) != 0) {
            // Another mod's events are reachable here because its code handle, and with it its
            // base index, was made in the earlier loop.
            const ModHandle& owner = dependency == "." ? mod : opened_mods_[loaded_mods_by_id_.at(dependency)];
            if (!owner.get_global_event_index(event.name, event_index)) {
                error_param = dependency + ":" + event.name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
        } else if (auto declared = mod.manifest.dependencies_by_id.find(dependency);
                   declared != mod.manifest.dependencies_by_id.end() &&
                   mod.manifest.dependencies[declared->second].optional) {
            continue;
        } else {
            error_param = "Failed to find callback dependency while loading code: " + dependency;
            return CodeModLoadError::InternalError;
        }
        // Registered in loading order; finish_event_setup puts the callbacks into mod order
        // afterwards.
        register_event_callback(event_index, mod_index, function);
    }

    for (const MipsRecomp::FunctionHook& hook : context.hooks) {
        // The same key load_mod_code built from this hook, so the slot is normally there; a miss
        // means the two have come apart.
        auto slot = hook_slots_.find({hook.section_vrom, hook.vram, (hook.flags & MipsRecomp::HookAtReturn) != 0});
        if (slot == hook_slots_.end()) {
            error_param = "Failed to register hook";
            return CodeModLoadError::InternalError;
        }
        register_hook_callback(slot->second, mod_index, code.get_function_handle(hook.func_index));
    }

    // The code was recompiled without knowing where its sections lie, so it is told each guest
    // address here, before anything is redirected into it.
    for (size_t i = 0; i < context.sections.size(); ++i) {
        code.set_local_section_address(i, int32_t(mod.section_load_addresses[i]));
    }

    for (const MipsRecomp::FunctionReplacement& replacement : context.replacements) {
        zrv_func_t* target = overlays::get_func_by_section_rom_and_vram(replacement.section_vrom, replacement.vram);
        if (target == nullptr) {
            error_param = place_text(replacement.section_vrom, replacement.vram);
            return CodeModLoadError::InvalidFunctionReplacement;
        }
        // The force flag lets a mod replace a function the program itself has patched. It has no
        // effect on the next test, between mods.
        if ((replacement.flags & MipsRecomp::ReplacementForce) == 0 && patch_functions.count(target) != 0) {
            error_param = place_text(replacement.section_vrom, replacement.vram);
            return CodeModLoadError::BaseZrvConflict;
        }
        // The first replacement linked keeps the function, and the error names its mod. A second
        // one for the same target would also overwrite the saved original bytes' meaning, as they
        // must be the game's own.
        if (auto earlier = patched_functions_.find(target); earlier != patched_functions_.end()) {
            error_param = earlier->second.mod_id;
            return CodeModLoadError::ModConflict;
        }
        if (!redirect_function(target, code.get_function_handle(replacement.func_index), mod.manifest.mod_id)) {
            error_param = place_text(replacement.section_vrom, replacement.vram);
            return CodeModLoadError::InternalError;
        }
    }
    return CodeModLoadError::Good;
}

}  // namespace zrv::mods
