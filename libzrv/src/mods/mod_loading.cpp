// Loading the enabled mods at game start: the checks, the ROM patch, the
// placement of mod code in guest memory, and unloading after a failure.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "guestmem/guest_memory.h"
#include "mips_recomp/mod_symbols.h"
#include "platform/memory.h"
#include "zrv/mods/bps.h"
#include "zrv/mods/hooks.h"
#include "zrv/mods/mod_context.h"
#include "zrv/mods/mod_files.h"

namespace zrv::mods {
namespace {

// Gives -1, 0 or 1 and compares the parts as numbers, so 1.10.0 is newer than 1.9.9. Text attached
// to a version plays no part.
int compare_versions(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    return 0;
}

std::string numbers(const Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

// A file of a package read within its cap; a larger one is said on one line.
std::vector<char> read_capped(ModHandle& mod, const char* name, uint64_t cap, const char* what, bool& exists,
                              bool& too_large) {
    // Callers must look at this before exists, which is false for an oversized file as well as for
    // a missing one.
    too_large = false;
    std::vector<char> data = mod.manifest.file_handle->read_file(name, exists, cap, &too_large);
    if (too_large) {
        std::printf("Mod %s: %s is larger than the %llu bytes %s may have\n", mod.manifest.mod_id.c_str(), name,
                    (unsigned long long)cap, what);
    }
    return data;
}

// A view, not a copy: it is good while the vector lives and keeps its size.
std::span<const uint8_t> bytes_of(const std::vector<char>& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

}  // namespace

// Brings the enabled mods into the game in stages and returns the failures, an empty list meaning
// success. Most stages go through all their mods before giving up, so the player sees every
// problem of a stage at once; a stage with failures then unloads and stops. The order matters:
// addresses, event numbers and hook slots are settled for all mods before the first code handle is
// made, and all handles exist before linking begins. ram_used grows by what each code mod took
// from load_address on.
std::vector<ModLoadErrorDetails> ModContext::load_mods(const GameEntry& game, const std::string& game_mode_id,
                                                       uint8_t* rdram, int32_t load_address, uint32_t& ram_used) {
    ram_used = 0;
    // The base events take the first numbers, and mods' events follow.
    num_events_ = overlays::num_base_events();
    loaded_code_mods_.clear();

    // The ROM hooked functions are recompiled from, without any mod's patch,
    // readable until the load ends.
    std::vector<uint8_t> rom_copy;
    // Stays empty for compressed code without a decompression routine; load_mod_code then refuses
    // mods that have hooks.
    std::span<const uint8_t> rom_view;
    if (game.has_compressed_code) {
        if (game.decompression_routine != nullptr) {
            rom_copy = game.decompression_routine(get_rom());
            rom_view = rom_copy;
        }
    } else {
        rom_view = get_rom();
    }
    const PatchFunctionMap patch_functions = overlays::get_patch_function_indices();

    const int64_t game_index = game_index_of(game.mod_game_id);
    if (game_index < 0) {
        return {{game.mod_game_id, ModLoadError::InvalidGame, ""}};
    }
    // Redirecting again would save already patched bytes as the originals, so a second load does
    // nothing and reports no failure.
    if (!patched_functions_.empty()) {
        std::printf("Mods already loaded!\n");
        return {};
    }
    const std::map<uint32_t, uint16_t>& section_map = overlays::get_vrom_to_section_map();
    const std::unordered_map<uint32_t, uint16_t> sections_by_rom(section_map.begin(), section_map.end());

    std::vector<ModLoadErrorDetails> failures;
    // Also undoes what the failed stage itself had done, such as functions already redirected by
    // mods that linked well.
    auto fail_and_unload = [&]() {
        unload_mods();
        return failures;
    };

    // The taking part, in opening order.
    std::vector<size_t> active;
    loaded_mods_by_id_.clear();
    for (size_t index = 0; index < opened_mods_.size(); ++index) {
        ModHandle& mod = opened_mods_[index];
        const std::string& id = mod.manifest.mod_id;
        // To take part a mod must belong to this game, be enabled by hand or automatically, and,
        // if it is a custom game mode, be the very one chosen.
        if (std::find(mod.game_indices.begin(), mod.game_indices.end(), size_t(game_index)) ==
                mod.game_indices.end() ||
            (!is_mod_enabled(id) && !is_mod_auto_enabled(id)) ||
            (mod.manifest.custom_gamemode && id != game_mode_id)) {
            continue;
        }
        active.push_back(index);
        // Filled for all mods before dependencies are checked, so a mod may depend on one opened
        // after it.
        loaded_mods_by_id_.emplace(id, index);
        std::printf("Loading mod %s\n", id.c_str());
        std::string param;
        const ModLoadError error = load_mod(mod, param);
        if (error != ModLoadError::Good) {
            failures.push_back({id, error, param});
        }
    }
    if (!failures.empty()) return fail_and_unload();

    // At most one ROM patch.
    std::optional<size_t> patch_mod;
    for (size_t index : active) {
        const ModHandle& mod = opened_mods_[index];
        if (std::find(mod.mod_content_types.begin(), mod.mod_content_types.end(), bps_patch_content_type_id) ==
            mod.mod_content_types.end()) {
            continue;
        }
        // The first patch in opening order holds the place, and each later one is reported as
        // conflicting with it.
        if (!patch_mod) {
            patch_mod = index;
        } else {
            failures.push_back({mod.manifest.mod_id, ModLoadError::RomPatchConflict,
                                "conflicts with " + opened_mods_[*patch_mod].manifest.display_name});
        }
    }
    if (!failures.empty()) return fail_and_unload();

    if (patch_mod) {
        ModHandle& mod = opened_mods_[*patch_mod];
        bool exists = false;
        bool too_large = false;
        const std::vector<char> patch =
            read_capped(mod, "patch.bps", kMaxRomPatchSize, "a ROM patch", exists, too_large);
        std::vector<uint8_t> patched;
        // Comes before the exists test, since an oversized patch has exists false too and would be
        // taken for an internal error.
        if (too_large) {
            failures.push_back({mod.manifest.mod_id, ModLoadError::InvalidRomPatch, ""});
        } else if (!exists) {
            failures.push_back({mod.manifest.mod_id, ModLoadError::InvalidRomPatch, "Internal error"});
        } else if (apply_bps_patch(get_rom(), bytes_of(patch), patched) != 0) {
            failures.push_back({mod.manifest.mod_id, ModLoadError::InvalidRomPatch, ""});
        }
        if (!failures.empty()) return fail_and_unload();
        // An empty rom_copy with a non-empty view means the view still borrows the runtime's ROM.
        // A decompressed copy is our own already and needs no second one.
        if (!rom_view.empty() && rom_copy.empty()) {
            // The runtime's bytes go away with the new contents.
            rom_copy.assign(rom_view.begin(), rom_view.end());
            rom_view = rom_copy;
        }
        // Reached only once the patch has applied in full, so a bad one leaves the ROM as it was.
        set_rom_contents(std::move(patched));
    }

    for (size_t index : active) {
        std::vector<std::pair<ModLoadError, std::string>> errors;
        check_dependencies(opened_mods_[index], errors);
        for (auto& [error, param] : errors) {
            failures.push_back({opened_mods_[index].manifest.mod_id, error, std::move(param)});
        }
    }
    if (!failures.empty()) return fail_and_unload();

    // Code and data of the code mods, one after another from the load address.
    std::vector<uint32_t> base_event_indices(opened_mods_.size(), 0);
    // Unsigned, as guest addresses from 0x80000000 up are negative in the int32_t parameter.
    uint32_t current = uint32_t(load_address);
    for (size_t index : loaded_code_mods_) {
        ModHandle& mod = opened_mods_[index];
        // Read before load_mod_code adds the mod's events. With 10 base events and a first mod
        // that has 3, the bases are 10 and then 13.
        const size_t first_event = num_events_;
        uint32_t used = 0;
        const CodeModLoadError error =
            load_mod_code(rdram, sections_by_rom, mod, int32_t(current), !rom_view.empty(), used);
        if (error != CodeModLoadError::Good) {
            failures.push_back({mod.manifest.mod_id, ModLoadError::FailedToLoadCode, error_to_string(error)});
            // A failed mod takes no space, and the rest are still tried so that their errors are
            // reported too.
            continue;
        }
        current += used;
        ram_used += used;
        base_event_indices[index] = uint32_t(first_event);
    }
    if (!failures.empty()) return fail_and_unload();

    // The tables can be sized only now, when every code mod has added its events and hooks to the
    // counts.
    setup_events(num_events_);
    setup_hooks(hook_slots_.size());
    processed_hook_slots_.assign(hook_slots_.size(), false);

    auto code_failure = [&](const ModHandle& mod, CodeModLoadError error, const std::string& param,
                            std::string reason = {}) {
        std::string text = error_to_string(error);
        if (!param.empty()) text += ":" + param;
        failures.push_back({mod.manifest.mod_id, ModLoadError::FailedToLoadCode, text, std::move(reason)});
    };
    // One loop makes all handles and the next links them; joined into one, a mod could not import
    // from a code mod that comes later.
    for (size_t index : loaded_code_mods_) {
        std::string param, reason;
        const CodeModLoadError error =
            create_mod_code_handles(rdram, opened_mods_[index], base_event_indices[index], param, &reason);
        if (error != CodeModLoadError::Good) code_failure(opened_mods_[index], error, param, std::move(reason));
    }
    if (!failures.empty()) return fail_and_unload();

    for (size_t index : loaded_code_mods_) {
        std::string param;
        const CodeModLoadError error = resolve_mod_code(opened_mods_[index], index, patch_functions, param);
        if (error != CodeModLoadError::Good) code_failure(opened_mods_[index], error, param);
    }
    if (!failures.empty()) return fail_and_unload();

    std::vector<RegeneratedHook> to_regenerate;
    for (const auto& [definition, slot] : hook_slots_) {
        // What is left are hooks on functions no mod replaces; the game's own function must be
        // recompiled with the hook calls in it.
        if (!processed_hook_slots_[slot]) {
            to_regenerate.push_back({definition.section_rom, definition.function_vram, definition.at_return, slot});
        }
        // Needed for every slot, regenerated or not, because finish_hook_setup reads the direction
        // from it.
        set_hook_type(slot, definition.at_return);
    }
    if (!to_regenerate.empty()) {
        sort_regenerated_hooks(to_regenerate);
        failures = regenerate_hooked_functions(std::move(to_regenerate), section_map, patch_functions, rom_view);
        if (!failures.empty()) return fail_and_unload();
    }

    // Sorting waits until the last callback is registered; later ones would stay at the end of
    // their list.
    finish_event_setup(*this);
    finish_hook_setup(*this);
    // Set only on full success, while unload_mods puts it back to -1.
    active_game_index_ = game_index;
    return {};
}

// Checks the runtime's version against the mod's minimum, then lets each content type that has an
// on_enabled handler act on the mod. A mod that is too demanding is turned away before any handler
// runs.
ModLoadError ModContext::load_mod(ModHandle& mod, std::string& error_param) {
    mod.section_load_addresses.clear();
    const Version& minimum = mod.manifest.minimum_zrv_version;
    if (compare_versions(get_project_version(), minimum) < 0) {
        error_param = minimum.to_string();
        return ModLoadError::MinimumZrvVersionNotMet;
    }
    for (ModContentTypeId id : mod.mod_content_types) {
        if (id < content_types_.size() && content_types_[id].on_enabled) {
            content_types_[id].on_enabled(*this, mod);
        }
    }
    return ModLoadError::Good;
}

// Collects all unmet requirements of one mod instead of stopping at the first. It also fixes mods
// in place for the session: one that lists any dependency, even an optional one, can't be toggled
// at runtime, nor can a mod that another requires.
void ModContext::check_dependencies(ModHandle& mod, std::vector<std::pair<ModLoadError, std::string>>& errors) {
    errors.clear();
    if (!mod.manifest.dependencies.empty()) {
        mod.runtime_toggleable = false;
    }
    for (const Dependency& dependency : mod.manifest.dependencies) {
        // Neither the presence nor the version of an optional dependency is checked.
        if (dependency.optional) continue;
        auto loaded = loaded_mods_by_id_.find(dependency.mod_id);
        if (loaded == loaded_mods_by_id_.end()) {
            errors.emplace_back(ModLoadError::MissingDependency, dependency.mod_id);
            continue;
        }
        ModHandle& found = opened_mods_[loaded->second];
        // The stated version is a minimum: a mod asking for 1.2.0 accepts 1.3.0 and refuses 1.1.9.
        if (compare_versions(dependency.version, found.manifest.version) > 0) {
            errors.emplace_back(ModLoadError::WrongDependencyVersion,
                                "requires mod \"" + dependency.mod_id + "\" " + numbers(dependency.version) +
                                    ", got " + numbers(found.manifest.version));
        }
        found.runtime_toggleable = false;
    }
}

// Parses a mod's symbols, places its sections in guest memory and adds its events and hooks to the
// shared counts. Those counts change at the very end, so a mod that fails on the way adds nothing
// to them, though guest memory may already hold some of its sections.
CodeModLoadError ModContext::load_mod_code(uint8_t* rdram, const std::unordered_map<uint32_t, uint16_t>& section_map,
                                           ModHandle& mod, int32_t load_address, bool hooks_available,
                                           uint32_t& ram_used) {
    ram_used = 0;
    bool syms_exist = false;
    bool binary_exists = false;
    bool syms_too_large = false;
    bool binary_too_large = false;
    const std::vector<char> syms =
        read_capped(mod, "mod_syms.bin", kMaxModCodeSize, "a symbol file", syms_exist, syms_too_large);
    const std::vector<char> binary =
        read_capped(mod, "mod_binary.bin", kMaxModCodeSize, "mod code", binary_exists, binary_too_large);
    // Tested first, because an oversized file has exists false and would be reported as missing by
    // the next two lines.
    if (syms_too_large || binary_too_large) return CodeModLoadError::FailedToParseSyms;
    if (syms_exist && !binary_exists) return CodeModLoadError::HasSymsButNoBinary;
    if (binary_exists && !syms_exist) return CodeModLoadError::HasBinaryButNoSyms;

    MipsRecomp::Context& context = *mod.recompiler_context;
    if (MipsRecomp::parse_mod_symbols(bytes_of(syms), bytes_of(binary), section_map, context) !=
        MipsRecomp::ModSymbolsError::Good) {
        return CodeModLoadError::FailedToParseSyms;
    }
    context.all_reference_sections_relocatable = true;
    context.skip_reference_addend_check = true;
    // Hooked game functions are recompiled from ROM bytes, which hooks_available says can be read.
    if (!hooks_available && !context.hooks.empty()) return CodeModLoadError::HooksUnavailable;

    mod.exports_by_name.clear();
    mod.events_by_name.clear();
    for (size_t function_index : context.exported_funcs) {
        // The function index is what get_export_function later hands to the code handle.
        mod.exports_by_name.emplace(context.functions[function_index].name, function_index);
    }
    for (size_t i = 0; i < context.event_symbols.size(); ++i) {
        // Numbered from 0 within the mod; get_global_event_index adds the base.
        mod.events_by_name.emplace(context.event_symbols[i].base.name, i);
    }
    // Refusing undeclared names here is what lets resolve_mod_code look in the manifest for each
    // mod that isn't loaded.
    for (const std::string& dependency : context.dependencies) {
        if (dependency != "*" && dependency != "." && mod.manifest.dependencies_by_id.count(dependency) == 0) {
            return CodeModLoadError::MissingDependencyInManifest;
        }
    }

    // Each section that is not at a fixed address is copied after the one
    // before, 1024 bytes after its end rounded up to 16.
    mod.section_load_addresses.assign(context.sections.size(), 0);
    // In 64 bits, so that a huge section size makes end large enough to fail the range test
    // instead of wrapping round to a small address.
    uint64_t current = uint32_t(load_address);
    for (size_t i = 0; i < context.sections.size(); ++i) {
        const MipsRecomp::Section& section = context.sections[i];
        if (section.fixed_address) {
            // Its relocations are applied where it stands, in guest memory.
            if (section.ram_addr < kGuestBase ||
                uint64_t(section.ram_addr) + section.size > uint64_t(kGuestBase) + kGuestMemorySize) {
                return CodeModLoadError::FailedToParseSyms;
            }
            mod.section_load_addresses[i] = section.ram_addr;
            continue;
        }
        const uint64_t end = current + section.size + section.bss_size;
        // The first test keeps the copy inside mod_binary.bin, the others keep section and zeroed
        // tail inside guest memory. All come before a byte is written.
        if (uint64_t(section.rom_addr) + section.size > binary.size() || current < kGuestBase ||
            end > uint64_t(kGuestBase) + kGuestMemorySize) {
            return CodeModLoadError::FailedToParseSyms;
        }
        copy_to_guest(rdram, uint32_t(current), bytes_of(binary).data() + section.rom_addr, section.size);
        // The bss part has no bytes in the file, and the mod's code expects it to start at zero.
        for (uint64_t a = current + section.size; a < end; ++a) mem_bu(rdram, a) = 0;
        mod.section_load_addresses[i] = uint32_t(current);
        // An end at 0x80800123 is rounded up to 0x80800130, and the next section starts at
        // 0x80800530.
        current = ((end + 15) & ~uint64_t(15)) + 1024;
    }
    // Data words that point into the mod's own sections follow them.
    for (size_t i = 0; i < context.sections.size(); ++i) {
        const MipsRecomp::Section& section = context.sections[i];
        for (const MipsRecomp::Reloc& reloc : section.relocs) {
            // Other relocation types, and those against reference symbols, are not data words of
            // this kind and are left alone here.
            if (reloc.type != MipsRecomp::RelocType::R_MIPS_32 || reloc.reference) continue;
            const uint64_t offset = uint64_t(reloc.address) - section.ram_addr;
            // The address test is needed beside the size test: an address one byte below the
            // section makes offset wrap to the largest value, and adding 4 gives 3, which would
            // pass.
            if (reloc.target_section >= context.sections.size() || reloc.address < section.ram_addr ||
                offset + 4 > section.size) {
                return CodeModLoadError::FailedToParseSyms;
            }
            const MipsRecomp::Section& target = context.sections[reloc.target_section];
            // How far the target section moved, in arithmetic that wraps at 32 bits and so works
            // downwards too. From 0x80100000 to 0x80800000 is 0x700000, which turns a stored
            // 0x80100010 into 0x80800010. A fixed target gives 0.
            const uint32_t delta = mod.section_load_addresses[reloc.target_section] - target.ram_addr;
            mem_wu(rdram, mod.section_load_addresses[i] + offset) += delta;
        }
    }
    // Includes the gap after the last section, so the next mod starts clear of this one. Fixed
    // sections are not counted.
    ram_used = uint32_t(current - uint32_t(load_address));
    num_events_ += context.event_symbols.size();
    for (const MipsRecomp::FunctionHook& hook : context.hooks) {
        const HookDefinition definition{hook.section_vrom, hook.vram, (hook.flags & MipsRecomp::HookAtReturn) != 0};
        // A new definition gets the next number, from 0 without gaps, as the slot tables need. If
        // another mod already hooks the same function at the same end, emplace changes nothing and
        // both share the slot.
        hook_slots_.emplace(definition, hook_slots_.size());
    }
    // The recompiler reads the code from here later, when the local binary is gone.
    context.rom.assign(bytes_of(binary).begin(), bytes_of(binary).end());
    return CodeModLoadError::Good;
}

// Takes back the links of a load, finished or failed at any stage. The game's original code is
// restored first, because until then its functions jump into mod code, shims and regenerated
// functions that the lines below let go. The opened mods themselves stay open.
void ModContext::unload_mods() {
    for (const auto& [function, patched] : patched_functions_) {
        if (!platform::write_code(reinterpret_cast<void*>(function), patched.original.data(), kPatchedBytes)) {
            std::fprintf(stderr, "Could not restore a replaced game function at %p\n",
                         reinterpret_cast<void*>(function));
        }
    }
    // An empty map is also what allows load_mods to run again.
    patched_functions_.clear();
    loaded_mods_by_id_.clear();
    hook_slots_.clear();
    processed_hook_slots_.clear();
    shim_functions_.clear();
    reset_events();
    reset_hooks();
    // Nothing jumps into the recompiled game functions any more.
    regenerated_code_handle_.reset();
    regenerated_patch_code_handle_.reset();
    num_events_ = overlays::num_base_events();
    active_game_index_ = -1;
}

}  // namespace zrv::mods
