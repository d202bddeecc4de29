// Hooked game functions are recompiled from their MIPS code with calls into
// their hook slots, and the translated functions are redirected there.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zrv/mods/mod_context.h"

namespace zrv::mods {
namespace {

// Builds the place part of a load error: section_rom 0x1000 and vram 0x80000450 give "section:
// 0x1000 func: 0x80000450". The 64 bytes hold the longest result, since both numbers have at most
// eight hex digits.
std::string place_text(uint32_t section_rom, uint32_t vram) {
    char text[64];
    std::snprintf(text, sizeof(text), "section: 0x%x func: 0x%08x", section_rom, vram);
    return text;
}

// The game's code sections, or the program's own patch sections.
struct SectionQueries {
    // Picks the table for all three queries. A section index has a meaning only within its own
    // table, so one gathering must not mix the two kinds.
    bool patch;
    uint32_t ram_addr(uint16_t s) const {
        return patch ? overlays::get_patch_section_ram_addr(s) : overlays::get_section_ram_addr(s);
    }
    std::pair<const overlays::RelocEntry*, size_t> relocs(uint16_t s) const {
        return patch ? overlays::get_patch_section_relocs(s) : overlays::get_section_relocs(s);
    }
    std::optional<overlays::FuncEntry> function(uint16_t s, uint32_t offset) const {
        return patch ? overlays::get_patch_func_entry_by_section_and_offset(s, offset)
                     : overlays::get_func_entry_by_section_and_offset(s, offset);
    }
};

}  // namespace

// Puts hooks of one section, and within it of one function, next to each other.
// gather_regeneration_info depends on this: it compares a hook just with the one before it, and
// would add a section or function twice if their hooks were scattered. The slot settles the order
// between hooks of the same function.
void sort_regenerated_hooks(std::vector<RegeneratedHook>& hooks) {
    std::sort(hooks.begin(), hooks.end(), [](const RegeneratedHook& a, const RegeneratedHook& b) {
        if (a.section_rom != b.section_rom) return a.section_rom < b.section_rom;
        if (a.function_vram != b.function_vram) return a.function_vram < b.function_vram;
        return a.slot < b.slot;
    });
}

// Walks the sorted hooks once and collects the sections, functions and relocations to recompile.
// On an error, failed points at the offending element of hooks, so it is valid only as long as
// that list, and info is left partly filled. An empty list gives Good and an empty info.
CodeModLoadError gather_regeneration_info(const std::vector<RegeneratedHook>& hooks,
                                          const std::map<uint32_t, uint16_t>& section_map,
                                          const PatchFunctionMap& patch_functions, bool patch_sections,
                                          std::span<const uint8_t> image, RegenerationInfo& info,
                                          const RegeneratedHook*& failed) {
    const SectionQueries q{patch_sections};
    info = RegenerationInfo{};
    failed = nullptr;
    const RegeneratedHook* previous = nullptr;
    uint16_t section_index = 0;
    uint32_t section_ram = 0;
    const overlays::RelocEntry* relocs = nullptr;
    size_t num_relocs = 0;
    size_t cursor = 0;
    bool is_patch = false;
    // Carried from one hook to the next along with is_patch: both are set at the first hook of a
    // function and hold for its remaining hooks.
    std::pair<uint16_t, size_t> patch_function{};
    for (const RegeneratedHook& hook : hooks) {
        // Two hooks at section 0x1000 and vram 0x80000450, one at the start and one at the return,
        // pass here as one section and one function with two slots.
        const bool new_section = previous == nullptr || previous->section_rom != hook.section_rom;
        if (new_section) {
            auto found = section_map.find(hook.section_rom);
            if (found == section_map.end()) {
                failed = &hook;
                return CodeModLoadError::InvalidHook;
            }
            section_index = found->second;
            section_ram = q.ram_addr(section_index);
            std::tie(relocs, num_relocs) = q.relocs(section_index);
            // Relocation offsets count from the section's start, so the search starts over with
            // each section.
            cursor = 0;
            // The current sizes of the two lists mark where this section's functions and
            // relocations begin. Their end isn't stored: it is the beginning of the next
            // section's, or the end of the list.
            info.sections.push_back({hook.section_rom, section_ram, section_index, info.functions.size(),
                                     info.relocations.size(), num_relocs != 0, std::nullopt});
        }
        if (new_section || previous->function_vram != hook.function_vram) {
            // For example, vram 0x80000450 in a section loaded at 0x80000400 gives offset 0x50,
            // the form in which the function tables are searched.
            const uint32_t offset = hook.function_vram - section_ram;
            const std::optional<overlays::FuncEntry> entry = q.function(section_index, offset);
            if (!entry) {
                failed = &hook;
                return CodeModLoadError::InvalidHook;
            }
            // The function exists, but has no MIPS code to recompile or calls the host, so the mod
            // gets a different error than for a place where no function is.
            if (entry->rom_size == 0 || entry->calls_host) {
                failed = &hook;
                return CodeModLoadError::CannotBeHooked;
            }
            // The map is keyed by the translated function. One found there has been replaced by a
            // patch, so recompiling the game's code for it would bring back the replaced
            // behaviour; its hooks are set aside instead.
            auto patched = patch_functions.find(entry->func);
            is_patch = patched != patch_functions.end();
            if (is_patch) {
                patch_function = patched->second;
            } else {
                // Its code must lie in the image it is recompiled from.
                if (uint64_t(hook.section_rom) + offset + entry->rom_size > image.size()) {
                    // The sum is taken in 64 bits, so a large section_rom can't wrap around and
                    // pass the check. build_regenerated_context copies from the image without
                    // checking again.
                    failed = &hook;
                    return CodeModLoadError::InvalidHook;
                }
                // The two lists grow together: redirected[i] is the translated function that the
                // recompiled functions[i] takes over from.
                info.functions.push_back({offset, entry->rom_size});
                info.redirected.push_back(entry->func);
            }
            while (cursor < num_relocs && relocs[cursor].offset < offset) ++cursor;
            // Takes the relocations inside the function: offset 0x50 and size 0x20 cover 0x50 up
            // to 0x6f. The cursor never moves back within a section, which works because the hooks
            // ascend by address and needs relocations that ascend too.
            for (; cursor < num_relocs && relocs[cursor].offset < uint64_t(offset) + entry->rom_size; ++cursor) {
                const overlays::RelocEntry& r = relocs[cursor];
                info.relocations.push_back({r.offset, r.target_section, r.target_offset, r.type});
            }
        }
        if (is_patch) {
            // Keeps the place the mod named as well as the patch's section and function, from
            // which the second pass finds the code to recompile.
            info.patch_hooks.push_back({patch_function.first, patch_function.second,
                                        {hook.section_rom, hook.function_vram, hook.at_return}, hook.slot});
        } else {
            (hook.at_return ? info.return_hooks : info.start_hooks)[info.functions.size() - 1] = hook.slot;
        }
        previous = &hook;
    }
    return CodeModLoadError::Good;
}

// Turns the gathered lists into recompiler input. Functions keep their index from info, and the
// hook maps and the redirection depend on that.
MipsRecomp::Context build_regenerated_context(const RegenerationInfo& info, std::span<const uint8_t> image) {
    MipsRecomp::Context context;
    context.rom.assign(image.begin(), image.end());
    context.section_functions.resize(info.sections.size());
    for (size_t s = 0; s < info.sections.size(); ++s) {
        const RegenerationInfo::Section& in = info.sections[s];
        MipsRecomp::Section section;
        // Rom and ram addresses are those of the whole section, while its function list holds just
        // the hooked ones.
        section.rom_addr = in.rom_addr;
        section.ram_addr = in.ram_addr;
        section.name = "patch_section_" + std::to_string(s);
        section.relocatable = in.has_relocs;
        section.gp_ram_addr = in.extra;
        // A section whose hooked functions were all replaced by patches has the same start as the
        // next one, which gives an empty range here.
        const bool last = s + 1 == info.sections.size();
        const size_t functions_end = last ? info.functions.size() : info.sections[s + 1].first_function;
        const size_t relocs_end = last ? info.relocations.size() : info.sections[s + 1].first_reloc;
        for (size_t f = in.first_function; f < functions_end; ++f) {
            const RegenerationInfo::Function& fn = info.functions[f];
            MipsRecomp::Function function;
            function.vram = in.ram_addr + fn.offset;
            function.rom = in.rom_addr + fn.offset;
            function.words.resize(fn.size / 4);
            // The words are copied as they lie in the image, with no change of byte order. The
            // range was checked against the image's size when the function was gathered.
            std::memcpy(function.words.data(), image.data() + function.rom, function.words.size() * 4);
            function.name = "patch_function_" + std::to_string(f);
            function.section_index = uint16_t(s);
            // The ranges follow each other from 0 without gaps, so f is also the position at which
            // the function is pushed into context.functions below.
            context.section_functions[s].push_back(f);
            context.functions_by_vram[function.vram].push_back(f);
            context.functions.push_back(std::move(function));
        }
        for (size_t r = in.first_reloc; r < relocs_end; ++r) {
            const RegenerationInfo::Reloc& rel = info.relocations[r];
            MipsRecomp::Reloc reloc;
            reloc.address = in.ram_addr + rel.offset;
            reloc.target_section = rel.target_section;
            reloc.target_section_offset = rel.target_offset;
            // For an event the target offset field carries the event's index, which is passed on
            // as the symbol.
            reloc.symbol_index = rel.target_section == MipsRecomp::SectionEvent ? rel.target_offset : 0;
            reloc.type = MipsRecomp::RelocType(rel.type);
            reloc.reference = true;  // the game's code and data stay where they are
            section.relocs.push_back(reloc);
        }
        context.sections.push_back(std::move(section));
    }
    return context;
}

// Recompiles the gathered functions, and returns null when compiling or filling in the reference
// symbols fails.
std::unique_ptr<LiveRecompilerCodeHandle> create_regenerated_code_handle(const RegenerationInfo& info,
                                                                         std::span<const uint8_t> image) {
    MipsRecomp::Context context = build_regenerated_context(info, image);
    // Both switches must be set before the handle is made, because its constructor already takes
    // the context.
    context.all_reference_sections_relocatable = true;
    context.use_lookup_for_all_function_calls = true;
    // Maps a section's index in the context back to the game's own section index, so it has to
    // keep the order of info.sections.
    std::vector<uint16_t> game_sections;
    for (const RegenerationInfo::Section& s : info.sections) game_sections.push_back(s.game_section);
    auto handle = std::make_unique<LiveRecompilerCodeHandle>(context, runtime_code_inputs(0), info.start_hooks,
                                                             info.return_hooks, std::move(game_sections), true);
    if (!handle->good()) return nullptr;
    // The text of the error is dropped: the caller learns of the failure through the null result
    // and reports an internal error.
    std::string unused;
    if (handle->populate_reference_symbols(context, unused) != CodeModLoadError::Good) return nullptr;
    return handle;
}

// Works in two passes: first the functions recompiled from the game's rom, then those the program
// had replaced, recompiled from its patch data. The hooks must already be in the order of
// sort_regenerated_hooks, as the first pass uses them as they come. An empty result means success.
std::vector<ModLoadErrorDetails> ModContext::regenerate_hooked_functions(std::vector<RegeneratedHook> hooks,
                                                                         const std::map<uint32_t, uint16_t>& section_map,
                                                                         const PatchFunctionMap& patch_functions,
                                                                         std::span<const uint8_t> rom) {
    const std::vector<ModLoadErrorDetails> internal_error = {
        {"", ModLoadError::FailedToLoadCode, error_to_string(CodeModLoadError::InternalError)}};
    // The first mod in load order that hooks the place of a slot.
    auto hooking_mod = [&](size_t slot) -> std::string {
        for (size_t index : loaded_code_mods_) {
            const ModHandle& mod = opened_mods_[index];
            for (const MipsRecomp::FunctionHook& hook : mod.recompiler_context->hooks) {
                // A slot doesn't name its mod, so the mods' hooks are looked up one by one until a
                // definition leads to the slot. Several mods may share a definition; the first is
                // then blamed for the error.
                const HookDefinition definition{hook.section_vrom, hook.vram,
                                                (hook.flags & MipsRecomp::HookAtReturn) != 0};
                auto found = hook_slots_.find(definition);
                if (found != hook_slots_.end() && found->second == slot) return mod.manifest.mod_id;
            }
        }
        return "";
    };
    // Recompiles one gathered set and redirects its functions there.
    auto regenerate = [&](const std::vector<RegeneratedHook>& list, const std::map<uint32_t, uint16_t>& sections,
                          const PatchFunctionMap& patches, bool patch_sections, std::span<const uint8_t> image,
                          std::unique_ptr<ModCodeHandle>& owner,
                          RegenerationInfo& info) -> std::vector<ModLoadErrorDetails> {
        const RegeneratedHook* failed = nullptr;
        const CodeModLoadError error =
            gather_regeneration_info(list, sections, patches, patch_sections, image, info, failed);
        if (error != CodeModLoadError::Good) {
            // failed is set before each return of an error, so it can be used here without a
            // check.
            return {{hooking_mod(failed->slot), ModLoadError::FailedToLoadCode,
                     error_to_string(error) + ":" + place_text(failed->section_rom, failed->function_vram)}};
        }
        // Happens when there are no hooks or all of them lie in replaced functions. It isn't an
        // error, and info still carries the patch hooks to the second pass.
        if (info.functions.empty()) return {};
        std::unique_ptr<LiveRecompilerCodeHandle> handle = create_regenerated_code_handle(info, image);
        if (!handle) return internal_error;
        // Redirects are recorded, so unloading puts the functions back before
        // this code is released.
        owner = std::move(handle);
        for (size_t i = 0; i < info.redirected.size(); ++i) {
            // If this fails midway, the earlier functions are already redirected. Their code stays
            // alive, since owner took the handle before the loop.
            if (!redirect_function(info.redirected[i], owner->get_function_handle(i), "")) return internal_error;
        }
        return {};
    };

    RegenerationInfo info;
    std::vector<ModLoadErrorDetails> failures =
        regenerate(hooks, section_map, patch_functions, false, rom, regenerated_code_handle_, info);
    // The second pass runs only after a first one without errors, and only if some hook fell on a
    // replaced function.
    if (!failures.empty() || info.patch_hooks.empty()) return failures;

    // Functions the program replaced by its own patches: from its patch data.
    std::vector<RegeneratedHook> patch_hooks;
    for (const RegenerationInfo::PatchHook& h : info.patch_hooks) {
        const overlays::FuncEntry* entry = overlays::get_patch_func_entry(h.patch_section, h.patch_function);
        if (entry == nullptr) return internal_error;
        // Translates the hook from the game's place to the patch's: a patch section at 0x80400000
        // and an entry at 0x120 give 0x80400120. The slot stays the same, so the mod's hook is
        // reached from the new code.
        patch_hooks.push_back({overlays::get_patch_section_rom_addr(h.patch_section),
                               overlays::get_patch_section_ram_addr(h.patch_section) + entry->offset,
                               h.definition.at_return, h.slot});
    }
    // The list is still in the order of the game's addresses, which says nothing about the order
    // of the patches' addresses.
    sort_regenerated_hooks(patch_hooks);
    const auto [patch_data, patch_size] = overlays::get_patch_data();
    RegenerationInfo patch_info;
    // The map of patches is empty here, so no hook is set aside again and two passes are enough.
    return regenerate(patch_hooks, overlays::get_vrom_to_patch_section_map(), {}, true,
                      std::span<const uint8_t>(patch_data, patch_size), regenerated_patch_code_handle_, patch_info);
}

}  // namespace zrv::mods
