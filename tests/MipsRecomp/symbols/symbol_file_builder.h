// Builds mod symbol files field by field, so that tests can break any field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mips_test {

struct FileSection {
    uint32_t flags = 0, rom_addr = 0, ram_addr = 0, size = 0, bss_size = 0;
    struct Func {
        uint32_t offset, size;
    };
    struct Reloc {
        uint32_t offset, type, target_offset, target_section;
    };
    std::vector<Func> funcs;
    std::vector<Reloc> relocs;
    // Counts written to the header; negative means the list's size.
    int64_t num_funcs = -1, num_relocs = -1;
};

struct SymbolFile {
    struct Name {
        uint32_t start, size;
    };
    struct NamedIndex {
        Name name;
        uint32_t index;
    };
    struct FourWords {
        uint32_t func_index, section_vrom, vram, flags;
    };
    struct Export {
        uint32_t func_index;
        Name name;
    };
    struct CallbackRec {
        uint32_t event_index, func_index;
    };

    char magic[9] = "ZRVRSYMS";
    uint32_t version = 1;
    std::string strings;
    int64_t string_data_size = -1;  // negative: the size of strings
    std::vector<FileSection> sections;
    std::vector<Name> dependencies;
    std::vector<NamedIndex> imports;         // name, dependency index
    std::vector<NamedIndex> dependency_events;
    std::vector<FourWords> replacements;
    std::vector<Export> exports;
    std::vector<CallbackRec> callbacks;
    std::vector<Name> events;
    std::vector<FourWords> hooks;
    // Header counts that differ from the lists (index: 0 sections … 8 hooks).
    int64_t count_override[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

    // Adds a name to the string data (no padding) and gives its reference.
    Name name(const std::string& text) {
        const Name n{static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(text.size())};
        strings += text;
        return n;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto u32 = [&](uint64_t v) {
            for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        out.insert(out.end(), magic, magic + 8);
        u32(version);
        std::string padded = strings;
        if (string_data_size < 0) padded.resize((padded.size() + 3) / 4 * 4, '\0');
        const size_t sizes[9] = {sections.size(), dependencies.size(), imports.size(),
                                 dependency_events.size(), replacements.size(), exports.size(),
                                 callbacks.size(), events.size(), hooks.size()};
        for (int i = 0; i < 9; i++) u32(count_override[i] >= 0 ? uint64_t(count_override[i]) : sizes[i]);
        u32(string_data_size >= 0 ? uint64_t(string_data_size) : padded.size());
        out.insert(out.end(), padded.begin(), padded.end());
        for (const FileSection& s : sections) {
            for (uint32_t v : {s.flags, s.rom_addr, s.ram_addr, s.size, s.bss_size}) u32(v);
            u32(s.num_funcs >= 0 ? uint64_t(s.num_funcs) : s.funcs.size());
            u32(s.num_relocs >= 0 ? uint64_t(s.num_relocs) : s.relocs.size());
            for (const auto& f : s.funcs) {
                u32(f.offset);
                u32(f.size);
            }
            for (const auto& r : s.relocs) {
                for (uint32_t v : {r.offset, r.type, r.target_offset, r.target_section}) u32(v);
            }
        }
        for (const Name& d : dependencies) {
            u32(0);
            u32(d.start);
            u32(d.size);
        }
        for (const auto* list : {&imports, &dependency_events}) {
            for (const NamedIndex& r : *list) {
                u32(r.name.start);
                u32(r.name.size);
                u32(r.index);
            }
        }
        for (const FourWords& r : replacements) {
            for (uint32_t v : {r.func_index, r.section_vrom, r.vram, r.flags}) u32(v);
        }
        for (const Export& e : exports) {
            u32(e.func_index);
            u32(e.name.start);
            u32(e.name.size);
        }
        for (const CallbackRec& c : callbacks) {
            u32(c.event_index);
            u32(c.func_index);
        }
        for (const Name& e : events) {
            u32(e.start);
            u32(e.size);
        }
        for (const FourWords& h : hooks) {
            for (uint32_t v : {h.func_index, h.section_vrom, h.vram, h.flags}) u32(v);
        }
        return out;
    }
};

}  // namespace mips_test
