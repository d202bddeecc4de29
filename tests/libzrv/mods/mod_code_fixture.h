#pragma once
// A test mod's code: one section of assembled MIPS (mips/hook_mod.s) linked
// at kModRam, its functions, replacements, hooks and imports, written as the
// package files "mod_syms.bin" and "mod_binary.bin".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "mips_recomp/context.h"
#include "mips_recomp/mod_symbols.h"

namespace zrv::mods::test {

using Bytes = std::vector<uint8_t>;
inline constexpr uint32_t kModRam = 0x80F00000u;

inline Bytes read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A mod's code: one section of the hook mod's binary at kModRam.
struct ModCode {
    MipsRecomp::Context context;
    Bytes binary;

    explicit ModCode(Bytes bin, uint32_t bss = 0) : binary(std::move(bin)) {
        MipsRecomp::Section s;
        s.rom_addr = 0;
        s.ram_addr = kModRam;
        s.size = uint32_t(binary.size());
        s.bss_size = bss;
        s.relocatable = true;
        context.sections.push_back(s);
        context.section_functions.resize(1);
    }
    static ModCode hooks() { return ModCode(read_file(ZRV_TEST_HOOK_MOD_CODE)); }

    size_t function(uint32_t offset, uint32_t size, const std::string& name = "") {
        MipsRecomp::Function f;
        f.vram = kModRam + offset;
        f.rom = offset;
        f.name = name;
        f.words.resize(size / 4);
        std::memcpy(f.words.data(), binary.data() + offset, size);
        const size_t index = context.functions.size();
        context.functions.push_back(std::move(f));
        context.section_functions[0].push_back(index);
        if (!name.empty()) context.exported_funcs.push_back(index);
        return index;
    }
    ModCode& replace(size_t function, uint32_t section_rom, uint32_t vram, uint32_t flags = 0) {
        context.replacements.push_back({uint32_t(function), section_rom, vram, flags});
        return *this;
    }
    ModCode& hook(size_t function, uint32_t section_rom, uint32_t vram, bool at_return) {
        context.hooks.push_back({uint32_t(function), section_rom, vram, at_return ? MipsRecomp::HookAtReturn : 0});
        return *this;
    }
    // The return hook's call (at 0x28) is of this import.
    ModCode& import_call(const std::string& dependency, const std::string& name) {
        context.add_dependency(dependency);
        context.add_import_symbol(name, context.dependencies_by_name.at(dependency));
        MipsRecomp::Reloc r;
        r.address = kModRam + 0x28;
        r.type = MipsRecomp::RelocType::R_MIPS_26;
        r.target_section = MipsRecomp::SectionImport;
        r.symbol_index = uint32_t(context.import_symbols.size() - 1);
        r.reference = true;
        context.sections[0].relocs.push_back(r);
        return *this;
    }
    // The call at 0x28 triggers the mod's own event of that name instead.
    ModCode& event_call(const std::string& name) {
        context.add_event_symbol(name);
        MipsRecomp::Reloc r;
        r.address = kModRam + 0x28;
        r.type = MipsRecomp::RelocType::R_MIPS_26;
        r.target_section = MipsRecomp::SectionEvent;
        r.symbol_index = uint32_t(context.event_symbols.size() - 1);
        r.reference = true;
        context.sections[0].relocs.push_back(r);
        return *this;
    }
    ModCode& callback(size_t function, const std::string& dependency, const std::string& event) {
        context.add_dependency(dependency);
        size_t index = 0;
        context.add_dependency_event(event, context.dependencies_by_name.at(dependency), index);
        context.add_callback(index, function);
        return *this;
    }
    // A data word of section `section` at `offset` that points into the
    // first section, which the loader relocates by that section's move.
    ModCode& data_word(uint32_t offset, size_t section = 0) {
        MipsRecomp::Reloc word;
        word.address = context.sections[section].ram_addr + offset;
        word.type = MipsRecomp::RelocType::R_MIPS_32;
        word.target_section = 0;
        context.sections[section].relocs.push_back(word);
        return *this;
    }
    // A second section of 8 bytes at a fixed address, with a data word.
    ModCode& fixed_section(uint32_t ram) {
        MipsRecomp::Section fixed;
        fixed.ram_addr = ram;
        fixed.size = 8;
        fixed.fixed_address = fixed.globally_loaded = true;
        context.sections.push_back(fixed);
        context.section_functions.resize(context.sections.size());
        return data_word(4, context.sections.size() - 1);
    }
    ModCode& import_return_value() { return import_call("*", "zrvhook_get_return_s32"); }
    std::map<std::string, std::string> files() const {
        const Bytes syms = MipsRecomp::write_mod_symbols(context);
        EXPECT_FALSE(syms.empty());
        return {{"mod_syms.bin", text_of(syms)}, {"mod_binary.bin", text_of(binary)}};
    }
};

}  // namespace zrv::mods::test
