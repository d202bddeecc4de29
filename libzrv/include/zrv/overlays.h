#pragma once
// Code sections, overlays and lookup of translated functions by guest address.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "zrv/context.h"

namespace zrv::overlays {

struct FuncEntry {
    zrv_func_t* func;
    uint32_t offset;    // guest address minus the section's link address
    uint32_t rom_size;  // 0: a host replacement of an OS call
    // The translation calls into the host (hooks/hook_points.h), which code
    // recompiled from the ROM would lack, so mods can't hook it.
    bool calls_host = false;
};

// One relocation of a section's relocation list (sorted by offset).
struct RelocEntry {
    uint32_t offset;  // in the section
    uint32_t target_offset;
    uint16_t target_section;
    uint8_t type;  // as the MIPS ELF relocation types
};

struct SectionTableEntry {
    uint32_t rom_addr;
    uint32_t ram_addr;
    uint32_t size;
    FuncEntry* funcs;
    size_t num_funcs;
    const RelocEntry* relocs;
    size_t num_relocs;
    size_t index;
    uint64_t trailing_value;
};

struct ManualPatchSymbol {
    uint32_t address;
    zrv_func_t* func;
};

struct PatchExport {
    const char* name;
    uint32_t address;
};

using base_export_t = zrv_func_t;
using ext_base_export_t = void(uint8_t* rdram, zrv_context* ctx, size_t mod_index);

// Registration, before the runtime starts.
void register_overlays(SectionTableEntry* sections, size_t num_code_sections, size_t total_sections,
                       const uint32_t* overlay_indices, size_t num_overlay_indices);
void register_patches(const uint8_t* patch_data, size_t patch_size, SectionTableEntry* sections, size_t count);
void register_manual_patch_symbols(const ManualPatchSymbol* symbols);
void register_base_export(const std::string& name, base_export_t* func);
void register_ext_base_export(const std::string& name, ext_base_export_t* func);
void register_base_events(const char* const* names);
void register_patch_exports(const PatchExport* exports);

// Once per game start, before any load.
void init_overlays();
void copy_patch_data(uint8_t* rdram, uint32_t guest_address);

// Following the game's cartridge copies.
void load_overlays(uint32_t rom, int32_t ram, uint32_t length);
void unload_overlays(int32_t ram, uint32_t length);
void add_loaded_function(int32_t guest_address, zrv_func_t* func);
// The function at a guest address now, or null (no message).
zrv_func_t* find_loaded_function(int32_t guest_address);

// Load address of each section, indexed by its own number; for mod code.
extern uint32_t* section_addresses;
size_t num_section_addresses();

std::optional<FuncEntry> get_func_entry_by_section_and_offset(uint16_t section, uint32_t offset);
zrv_func_t* get_func_by_section_and_offset(uint16_t section, uint32_t offset);
zrv_func_t* get_func_by_section_rom_and_vram(uint32_t rom, uint32_t guest_address);

uint32_t get_section_ram_addr(uint16_t section);
std::pair<const RelocEntry*, size_t> get_section_relocs(uint16_t section);
uint64_t get_section_trailing_value(uint16_t section);
const std::map<uint32_t, uint16_t>& get_vrom_to_section_map();
uint32_t get_patch_section_ram_addr(uint16_t section);
uint32_t get_patch_section_rom_addr(uint16_t section);
std::pair<const RelocEntry*, size_t> get_patch_section_relocs(uint16_t section);
const FuncEntry* get_patch_func_entry(uint16_t section, size_t function_index);
std::optional<FuncEntry> get_patch_func_entry_by_section_and_offset(uint16_t section, uint32_t offset);
std::pair<const uint8_t*, size_t> get_patch_data();
const std::map<uint32_t, uint16_t>& get_vrom_to_patch_section_map();
std::unordered_map<zrv_func_t*, std::pair<uint16_t, size_t>> get_patch_function_indices();
base_export_t* get_base_export(const std::string& name);
ext_base_export_t* get_ext_base_export(const std::string& name);
int32_t get_base_event_index(const std::string& name);
size_t num_base_events();

}  // namespace zrv::overlays

// The translated function at a guest address now; a miss is fatal.
zrv_func_t* get_function(int32_t guest_address);
