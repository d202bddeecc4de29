/*
 * Keeps the tables that turn guest addresses, ROM addresses and section numbers into host
 * functions, all held in one process-wide Store. The register functions fill in sections, patches
 * and exports. init_overlays then sorts the code sections and resets the load state, so sections
 * and patches have to be registered before it runs. After that, load_overlays and unload_overlays
 * keep the function map and the section addresses in step with guest memory, and get_function
 * resolves guest calls through that map. No lock is taken here.
 */
#include "zrv/overlays.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "guestos/error_handling.h"
#include "guestmem/guest_memory.h"

namespace zrv::overlays {
namespace {

// A code section currently in guest memory. The position is only meaningful while the table keeps
// its order, which is why init_overlays empties this list before it sorts.
struct LoadedSection {
    uint32_t loaded_addr;
    size_t position;  // in the sorted table
};

struct Store {
    SectionTableEntry* sections = nullptr;
    size_t num_code_sections = 0;
    size_t total_sections = 0;
    const uint32_t* overlay_indices = nullptr;
    size_t num_overlay_indices = 0;

    // Current guest address of each section, indexed by the section's own index field and not by
    // its sorted position. section_addresses points into this buffer, so resizing it anywhere but
    // in init_overlays would leave that pointer dangling.
    std::vector<uint32_t> addresses;
    std::map<uint32_t, uint16_t> sections_by_rom;
    // Keyed by the guest address where a function starts. Patch functions, overlay functions and
    // those from add_loaded_function share this map, and the last one written at an address wins.
    std::unordered_map<uint32_t, zrv_func_t*> loaded_funcs;
    std::vector<LoadedSection> loaded_sections;
    std::unordered_map<uint32_t, zrv_func_t*> manual_patch_symbols;
    std::unordered_map<std::string, base_export_t*> base_exports;
    std::unordered_map<std::string, ext_base_export_t*> ext_base_exports;
    std::unordered_map<std::string, size_t> base_events;

    SectionTableEntry* patch_sections = nullptr;
    size_t num_patch_sections = 0;
    std::vector<uint8_t> patch_data;
    std::map<uint32_t, uint16_t> patch_sections_by_rom;
};

Store& store() {
    static Store s;
    return s;
}

// Matches function starts only: with a function at offset 0x40, an offset of 0x44 finds nothing.
// The entry is returned as a copy.
std::optional<FuncEntry> find_entry(const SectionTableEntry& section, uint32_t offset) {
    if (offset >= section.size) {
        return std::nullopt;
    }
    for (size_t i = 0; i < section.num_funcs; ++i) {
        if (section.funcs[i].offset == offset) {
            return section.funcs[i];
        }
    }
    return std::nullopt;
}

}  // namespace

// Null until init_overlays has run, and set again each time it runs.
uint32_t* section_addresses = nullptr;

size_t num_section_addresses() {
    return store().addresses.size();
}

// Only the pointers are stored, so both arrays must outlive their use here. The section table must
// also be writable, because init_overlays sorts it in place.
void register_overlays(SectionTableEntry* sections, size_t num_code_sections, size_t total_sections,
                       const uint32_t* overlay_indices, size_t num_overlay_indices) {
    Store& s = store();
    s.sections = sections;
    s.num_code_sections = num_code_sections;
    s.total_sections = total_sections;
    s.overlay_indices = overlay_indices;
    s.num_overlay_indices = num_overlay_indices;
}

// The patch bytes are copied and the caller may free them, but the section table is kept by
// pointer and must stay alive.
void register_patches(const uint8_t* patch_data, size_t patch_size, SectionTableEntry* sections, size_t count) {
    Store& s = store();
    s.patch_data.assign(patch_data, patch_data + patch_size);
    s.patch_sections = sections;
    s.num_patch_sections = count;
    s.patch_sections_by_rom.clear();
    for (size_t i = 0; i < count; ++i) {
        // emplace keeps the first section when two share a ROM address.
        s.patch_sections_by_rom.emplace(sections[i].rom_addr, static_cast<uint16_t>(i));
    }
}

void copy_patch_data(uint8_t* rdram, uint32_t guest_address) {
    const auto& data = store().patch_data;
    copy_to_guest(rdram, guest_address, data.data(), data.size());
}

void register_manual_patch_symbols(const ManualPatchSymbol* symbols) {
    Store& s = store();
    // The list ends at the first entry with a null func. An address given twice is treated as
    // fatal, since a lookup could return only one of the two functions.
    for (const ManualPatchSymbol* sym = symbols; sym->func != nullptr; ++sym) {
        if (!s.manual_patch_symbols.emplace(sym->address, sym->func).second) {
            std::printf("Duplicate manual patch symbol address: %08X\n", sym->address);
            std::fflush(stdout);
            guestos::error_handling::show_error_message("Duplicate manual patch symbol address (syms.ld)!");
            guestos::error_handling::quick_exit(__FILE__, __LINE__, "zrv::overlays::register_manual_patch_symbols", 1);
        }
    }
}

// The first function registered under a name stays; later ones are ignored. register_patch_exports
// goes through here too, so a patch export can't replace a name that is already taken.
void register_base_export(const std::string& name, base_export_t* func) {
    store().base_exports.emplace(name, func);
}

void register_ext_base_export(const std::string& name, ext_base_export_t* func) {
    store().ext_base_exports.emplace(name, func);
}

// An event's index is its place in the null-terminated list, and a repeated name keeps its first
// index.
void register_base_events(const char* const* names) {
    Store& s = store();
    for (size_t i = 0; names[i] != nullptr; ++i) {
        s.base_events.emplace(names[i], i);
    }
}

// Resolves each export's address to a function through the patch sections, so register_patches
// must have been called first. The list ends at a null name.
void register_patch_exports(const PatchExport* exports) {
    Store& s = store();
    for (const PatchExport* e = exports; e->name != nullptr; ++e) {
        for (size_t p = 0; p < s.num_patch_sections; ++p) {
            const SectionTableEntry& sec = s.patch_sections[p];
            // Without this test the subtraction below would wrap around for addresses under the
            // section's start.
            if (e->address < sec.ram_addr) {
                continue;
            }
            if (auto entry = find_entry(sec, e->address - sec.ram_addr)) {
                register_base_export(e->name, entry->func);
                break;
            }
        }
    }
}

void init_overlays() {
    Store& s = store();
    s.loaded_funcs.clear();
    s.loaded_sections.clear();
    s.sections_by_rom.clear();
    // Sized by total_sections, not by the code sections alone, so entries that no code section
    // claims stay 0.
    s.addresses.assign(s.total_sections, 0);
    section_addresses = s.addresses.data();

    // load_overlays does a binary search by ROM address and needs this order. The sort also fixes
    // the positions that the ROM map and the section lookups use.
    std::sort(s.sections, s.sections + s.num_code_sections,
              [](const SectionTableEntry& a, const SectionTableEntry& b) { return a.rom_addr < b.rom_addr; });
    for (size_t p = 0; p < s.num_code_sections; ++p) {
        const SectionTableEntry& sec = s.sections[p];
        if (sec.index < s.addresses.size()) {
            s.addresses[sec.index] = sec.ram_addr;
        }
        s.sections_by_rom[sec.rom_addr] = static_cast<uint16_t>(p);
    }
    // Patch functions are entered at their link addresses up front, as they don't pass through
    // load_overlays.
    for (size_t p = 0; p < s.num_patch_sections; ++p) {
        const SectionTableEntry& sec = s.patch_sections[p];
        for (size_t i = 0; i < sec.num_funcs; ++i) {
            s.loaded_funcs[sec.ram_addr + sec.funcs[i].offset] = sec.funcs[i].func;
        }
    }
}

// Registers the sections that a copy of length bytes from rom to ram brings in whole. Functions
// already known at the same addresses are replaced.
void load_overlays(uint32_t rom, int32_t ram, uint32_t length) {
    Store& s = store();
    SectionTableEntry* begin = s.sections;
    SectionTableEntry* end = s.sections + s.num_code_sections;
    SectionTableEntry* it = std::lower_bound(begin, end, rom, [](const SectionTableEntry& sec, uint32_t r) {
        return sec.rom_addr < r;
    });
    // Computed in 64 bits so that a range reaching past 0xFFFFFFFF doesn't wrap and look empty.
    const uint64_t range_end = uint64_t(rom) + length;
    for (; it != end && it->rom_addr < range_end; ++it) {
        // A section only partly covered by the copy is skipped, but the scan goes on, since a
        // later, shorter one may still fit.
        if (uint64_t(it->rom_addr) + it->size > range_end) {
            continue;
        }
        // The section keeps its distance from the start of the copy: with rom 0x1000 and ram
        // 0x80200000, a section at ROM 0x1800 lands at 0x80200800.
        const uint32_t load_addr = uint32_t(ram) + (it->rom_addr - rom);
        for (size_t i = 0; i < it->num_funcs; ++i) {
            s.loaded_funcs[load_addr + it->funcs[i].offset] = it->funcs[i].func;
        }
        s.loaded_sections.push_back({load_addr, size_t(it - begin)});
        if (it->index < s.addresses.size()) {
            s.addresses[it->index] = load_addr;
        }
    }
}

// Forgets the loaded sections inside the given guest range. Only sections recorded by
// load_overlays are considered, so patch functions elsewhere are untouched.
void unload_overlays(int32_t ram, uint32_t length) {
    Store& s = store();
    const uint64_t lo = uint32_t(ram);
    const uint64_t hi = lo + length;
    for (size_t i = 0; i < s.loaded_sections.size();) {
        const LoadedSection ls = s.loaded_sections[i];
        const SectionTableEntry& sec = s.sections[ls.position];
        const uint64_t sec_lo = ls.loaded_addr;
        const uint64_t sec_hi = sec_lo + sec.size;
        // Both ranges are half-open: unloading 0x1000 bytes at 0x80200000 leaves a section that
        // starts at 0x80201000 alone.
        if (!(lo < sec_hi && sec_lo < hi)) {
            ++i;
            continue;
        }
        // Functions are tracked per whole section, so a section that is only partly overwritten
        // has no valid state and ends the program.
        if (sec_lo < lo || sec_hi > hi) {
            std::fprintf(stderr,
                         "Cannot partially unload section\n  rom: 0x%08X size: 0x%08X loaded_addr: 0x%08X\n"
                         "  unloaded_ram: 0x%08X unloaded_size : 0x%08X\n",
                         sec.rom_addr, sec.size, ls.loaded_addr, uint32_t(ram), length);
            std::exit(1);
        }
        for (size_t f = 0; f < sec.num_funcs; ++f) {
            s.loaded_funcs.erase(ls.loaded_addr + sec.funcs[f].offset);
        }
        // An unloaded section falls back to its link address, the same value init_overlays gave
        // it.
        if (sec.index < s.addresses.size()) {
            s.addresses[sec.index] = sec.ram_addr;
        }
        // i stays as it is, because the next element moves into this slot.
        s.loaded_sections.erase(s.loaded_sections.begin() + ptrdiff_t(i));
    }
}

// init_overlays clears the map, so functions added before it are lost.
void add_loaded_function(int32_t guest_address, zrv_func_t* func) {
    store().loaded_funcs[uint32_t(guest_address)] = func;
}

zrv_func_t* find_loaded_function(int32_t guest_address) {
    const auto& funcs = store().loaded_funcs;
    auto it = funcs.find(uint32_t(guest_address));
    return it == funcs.end() ? nullptr : it->second;
}

// The section number here is the sorted position, as found in get_vrom_to_section_map, and not the
// index field.
std::optional<FuncEntry> get_func_entry_by_section_and_offset(uint16_t section, uint32_t offset) {
    const Store& s = store();
    if (section >= s.num_code_sections) {
        return std::nullopt;
    }
    return find_entry(s.sections[section], offset);
}

zrv_func_t* get_func_by_section_and_offset(uint16_t section, uint32_t offset) {
    if (auto entry = get_func_entry_by_section_and_offset(section, offset)) {
        return entry->func;
    }
    // Section 0xFFFE stands for the manual patch symbols; its offset is taken as a full guest
    // address and looked up as such.
    if (section == 0xFFFE && offset >= 0x8F000000u && offset <= 0x8FFFFFFFu) {
        const auto& map = store().manual_patch_symbols;
        auto it = map.find(offset);
        return it == map.end() ? nullptr : it->second;
    }
    return nullptr;
}

zrv_func_t* get_func_by_section_rom_and_vram(uint32_t rom, uint32_t guest_address) {
    const Store& s = store();
    auto it = s.sections_by_rom.find(rom);
    if (it == s.sections_by_rom.end()) {
        return nullptr;
    }
    // For an address below the section the subtraction wraps to a huge offset, which the size
    // check in find_entry then turns down: 0x80100000 - 0x80100400 gives 0xFFFFFC00.
    return get_func_by_section_and_offset(it->second, guest_address - s.sections[it->second].ram_addr);
}

uint32_t get_section_ram_addr(uint16_t section) {
    return store().sections[section].ram_addr;
}

std::pair<const RelocEntry*, size_t> get_section_relocs(uint16_t section) {
    const Store& s = store();
    if (section >= s.num_code_sections) {
        return {nullptr, 0};
    }
    return {s.sections[section].relocs, s.sections[section].num_relocs};
}

uint64_t get_section_trailing_value(uint16_t section) {
    const Store& s = store();
    return section < s.num_code_sections ? s.sections[section].trailing_value : 0;
}

const std::map<uint32_t, uint16_t>& get_vrom_to_section_map() {
    return store().sections_by_rom;
}

// An unknown section gives 0xFFFFFFFF rather than 0.
uint32_t get_patch_section_ram_addr(uint16_t section) {
    const Store& s = store();
    return section < s.num_patch_sections ? s.patch_sections[section].ram_addr : 0xFFFFFFFFu;
}

uint32_t get_patch_section_rom_addr(uint16_t section) {
    const Store& s = store();
    return section < s.num_patch_sections ? s.patch_sections[section].rom_addr : 0xFFFFFFFFu;
}

std::pair<const RelocEntry*, size_t> get_patch_section_relocs(uint16_t section) {
    const Store& s = store();
    if (section >= s.num_patch_sections) {
        return {nullptr, 0};
    }
    return {s.patch_sections[section].relocs, s.patch_sections[section].num_relocs};
}

const FuncEntry* get_patch_func_entry(uint16_t section, size_t function_index) {
    const Store& s = store();
    if (section >= s.num_patch_sections || function_index >= s.patch_sections[section].num_funcs) {
        return nullptr;
    }
    return &s.patch_sections[section].funcs[function_index];
}

std::optional<FuncEntry> get_patch_func_entry_by_section_and_offset(uint16_t section, uint32_t offset) {
    const Store& s = store();
    if (section >= s.num_patch_sections) {
        return std::nullopt;
    }
    return find_entry(s.patch_sections[section], offset);
}

// The pointer stays valid until register_patches replaces the bytes.
std::pair<const uint8_t*, size_t> get_patch_data() {
    const auto& d = store().patch_data;
    return {d.data(), d.size()};
}

const std::map<uint32_t, uint16_t>& get_vrom_to_patch_section_map() {
    return store().patch_sections_by_rom;
}

// Maps each patch function back to its section and its place there. A function listed more than
// once reports the first place. The map is built anew on every call, so callers with many lookups
// should keep the result.
std::unordered_map<zrv_func_t*, std::pair<uint16_t, size_t>> get_patch_function_indices() {
    const Store& s = store();
    std::unordered_map<zrv_func_t*, std::pair<uint16_t, size_t>> out;
    for (size_t p = 0; p < s.num_patch_sections; ++p) {
        for (size_t i = 0; i < s.patch_sections[p].num_funcs; ++i) {
            out.emplace(s.patch_sections[p].funcs[i].func, std::make_pair(uint16_t(p), i));
        }
    }
    return out;
}

base_export_t* get_base_export(const std::string& name) {
    const auto& m = store().base_exports;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

ext_base_export_t* get_ext_base_export(const std::string& name) {
    const auto& m = store().ext_base_exports;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

int32_t get_base_event_index(const std::string& name) {
    const auto& m = store().base_events;
    auto it = m.find(name);
    return it == m.end() ? -1 : int32_t(it->second);
}

size_t num_base_events() {
    return store().base_events.size();
}

}  // namespace zrv::overlays

// Never returns null: an address with no loaded function ends the program, so callers can call the
// result directly.
zrv_func_t* get_function(int32_t guest_address) {
    if (zrv_func_t* f = zrv::overlays::find_loaded_function(guest_address)) {
        return f;
    }
    std::fprintf(stderr, "Failed to find function at 0x%08X\n", uint32_t(guest_address));
    std::exit(1);
}
