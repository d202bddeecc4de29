/*
 * Turns the bytes of an ELF file into a recompiler context in one pass of dependent steps. The
 * section headers give the lowest address, which becomes image offset 0, and each kept section is
 * then copied to its address minus that base. Symbols become functions whose words are read back
 * out of that image, so the sections must be placed first. Relocations come last, since they look
 * up both the symbol list and the map from ELF section numbers to context sections.
 */
#include "mips_elf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace mips_test {

namespace {

// The bounds check runs on every read, so a truncated file ends in an exception instead of a read
// past the buffer.
uint32_t be32(const std::vector<uint8_t>& d, size_t off) {
    if (off + 4 > d.size()) throw std::runtime_error("ELF read past end");
    return (uint32_t(d[off]) << 24) | (uint32_t(d[off + 1]) << 16) | (uint32_t(d[off + 2]) << 8) | d[off + 3];
}
uint16_t be16(const std::vector<uint8_t>& d, size_t off) {
    if (off + 2 > d.size()) throw std::runtime_error("ELF read past end");
    return uint16_t((d[off] << 8) | d[off + 1]);
}

// Field order matters: read_mips_elf fills this by position. The alignment word between info and
// entsize in the file is left out.
struct Shdr {
    uint32_t name, type, flags, addr, offset, size, link, info, entsize;
};

constexpr uint32_t SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_RELA = 4, SHT_NOBITS = 8, SHT_REL = 9;
constexpr uint32_t SHF_ALLOC = 2;

}  // namespace

// Linear search that returns the first match. After read_mips_elf the list is ordered by address,
// so of two functions sharing a name the lower one is found.
size_t ElfImage::function_index(const std::string& name) const {
    for (size_t i = 0; i < context.functions.size(); i++) {
        if (context.functions[i].name == name) return i;
    }
    throw std::runtime_error("no fixture function " + name);
}

// Does not check that the file exists; a wrong name shows up when read_mips_elf fails to open the
// path.
std::string fixture_path(const std::string& name) { return std::string(ZRV_MIPS_FIXTURE_DIR) + "/" + name + ".elf"; }

ElfImage read_mips_elf(const std::string& path, const ElfOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 52 bytes is the size of an ELF32 header, so the header reads below stay inside the file.
    // Byte 4 is the class (1 for 32-bit) and byte 5 the byte order (2 for big-endian).
    if (d.size() < 52 || d[0] != 0x7F || d[1] != 'E' || d[4] != 1 || d[5] != 2) {
        throw std::runtime_error(path + " is not a big-endian ELF32 file");
    }
    const uint32_t shoff = be32(d, 32);
    const uint16_t shentsize = be16(d, 46), shnum = be16(d, 48), shstrndx = be16(d, 50);
    std::vector<Shdr> sh(shnum);
    for (size_t i = 0; i < shnum; i++) {
        // The stride comes from the file's own header entry size.
        const size_t o = shoff + i * shentsize;
        sh[i] = {be32(d, o), be32(d, o + 4), be32(d, o + 8), be32(d, o + 12), be32(d, o + 16),
                 be32(d, o + 20), be32(d, o + 24), be32(d, o + 28), be32(d, o + 36)};
    }
    // Stops at the terminating zero or at the end of the file, so an offset beyond the file yields
    // an empty string.
    auto str = [&](const Shdr& table, uint32_t off) {
        std::string s;
        for (size_t p = table.offset + off; p < d.size() && d[p]; p++) s.push_back(char(d[p]));
        return s;
    };

    ElfImage out;
    MipsRecomp::Context& ctx = out.context;
    // ELF section index -> context section index.
    std::map<size_t, uint16_t> section_map;
    // lo covers zero-filled sections too, but hi grows with file-backed ones alone, so trailing
    // bss adds no bytes to the image.
    uint32_t lo = UINT32_MAX, hi = 0;
    for (size_t i = 0; i < shnum; i++) {
        if (!(sh[i].flags & SHF_ALLOC) || sh[i].size == 0) continue;
        if (sh[i].type != SHT_PROGBITS && sh[i].type != SHT_NOBITS) continue;
        lo = std::min(lo, sh[i].addr);
        if (sh[i].type == SHT_PROGBITS) hi = std::max(hi, sh[i].addr + sh[i].size);
    }
    if (lo == UINT32_MAX) throw std::runtime_error(path + " has no allocated sections");
    out.base = lo;
    out.image.assign(hi > lo ? hi - lo : 0, 0);
    // Must keep the same sections as the loop above: lo and hi were measured over those, and the
    // copy below relies on each file-backed section lying between them.
    for (size_t i = 0; i < shnum; i++) {
        if (!(sh[i].flags & SHF_ALLOC) || sh[i].size == 0) continue;
        if (sh[i].type != SHT_PROGBITS && sh[i].type != SHT_NOBITS) continue;
        MipsRecomp::Section section;
        section.name = str(sh[shstrndx], sh[i].name);
        section.ram_addr = sh[i].addr;
        // With lo at 0x80001000, a section at 0x80001200 gets rom_addr 0x200. Gaps between
        // sections stay zero in the image.
        section.rom_addr = sh[i].addr - lo;
        if (sh[i].type == SHT_PROGBITS) {
            section.size = sh[i].size;
            if (sh[i].offset + sh[i].size > d.size()) throw std::runtime_error("section past end of file");
            std::copy_n(d.begin() + sh[i].offset, sh[i].size, out.image.begin() + (sh[i].addr - lo));
        } else {
            section.bss_size = sh[i].size;
        }
        section.relocatable = options.relocatable;
        // Taken before the push, so the size is the index the new section is about to get.
        section_map[i] = uint16_t(ctx.sections.size());
        ctx.sections.push_back(std::move(section));
    }
    ctx.rom = out.image;
    ctx.section_functions.resize(ctx.sections.size());

    // Symbols: functions, and the values relocations refer to.
    struct Sym {
        uint32_t value;
        uint16_t shndx;
    };
    // Holds every symbol, not just functions, because a relocation names its symbol by position in
    // the table. Skipping an entry here would shift all later ones.
    std::vector<Sym> syms;
    for (size_t i = 0; i < shnum; i++) {
        if (sh[i].type != SHT_SYMTAB) continue;
        const Shdr& strtab = sh[sh[i].link];
        for (size_t o = sh[i].offset; o + 16 <= sh[i].offset + sh[i].size; o += 16) {
            const uint32_t name = be32(d, o), value = be32(d, o + 4), size = be32(d, o + 8);
            const uint8_t info = d[o + 12];
            const uint16_t shndx = be16(d, o + 14);
            syms.push_back({value, shndx});
            // The low four bits of info are the symbol type. Undefined symbols have section 0,
            // which is never in the map, so they drop out here as well.
            if ((info & 15) != 2 || size == 0 || !section_map.contains(shndx)) continue;  // STT_FUNC
            MipsRecomp::Function func;
            func.name = str(strtab, name);
            func.vram = value;
            func.rom = value - lo;
            func.section_index = section_map[shndx];
            // Whole words only: a size of 10 gives two words.
            for (uint32_t w = 0; w < size / 4; w++) {
                const uint8_t* p = out.image.data() + func.rom + 4 * w;
                uint32_t word;
                // No byte swap: on a little-endian host the bytes 27 BD FF E0 become the value
                // 0xE0FFBD27.
                std::memcpy(&word, p, 4);  // as the words lie in the binary
                func.words.push_back(word);
            }
            const size_t index = ctx.functions.size();
            ctx.functions_by_vram[func.vram].push_back(index);
            ctx.section_functions[func.section_index].push_back(index);
            ctx.functions.push_back(std::move(func));
        }
    }
    std::sort(ctx.functions.begin(), ctx.functions.end(),
              [](const auto& a, const auto& b) { return a.vram < b.vram; });
    // Both tables hold positions in ctx.functions, which the sort has just changed, so they are
    // rebuilt. Walking in sorted order also leaves each section's list in ascending address order.
    ctx.functions_by_vram.clear();
    for (auto& list : ctx.section_functions) list.clear();
    for (size_t i = 0; i < ctx.functions.size(); i++) {
        ctx.functions_by_vram[ctx.functions[i].vram].push_back(i);
        ctx.section_functions[ctx.functions[i].section_index].push_back(i);
    }

    if (options.relocatable) {
        for (size_t i = 0; i < shnum; i++) {
            if (sh[i].type != SHT_RELA && sh[i].type != SHT_REL) continue;
            // info is the ELF index of the section being patched; relocations for sections that
            // were not kept, such as debug data, are passed over.
            if (!section_map.contains(sh[i].info)) continue;
            const bool rela = sh[i].type == SHT_RELA;
            const uint32_t ent = rela ? 12 : 8;
            auto& relocs = ctx.sections[section_map[sh[i].info]].relocs;
            for (size_t o = sh[i].offset; o + ent <= sh[i].offset + sh[i].size; o += ent) {
                const uint32_t offset = be32(d, o), info = be32(d, o + 4);
                // A REL entry has no addend field, so its addend counts as 0 here.
                const int32_t addend = rela ? int32_t(be32(d, o + 8)) : 0;
                // An info of 0x00000C05 splits into symbol 12 and type 5.
                const uint32_t type = info & 0xFF, sym = info >> 8;
                if (type != 4 && type != 5 && type != 6) continue;  // R_MIPS_26, HI16, LO16
                // The range test must come first, as it guards the index into syms. A failure is
                // noted in errors and the import goes on, unlike the exceptions used for
                // unreadable files.
                if (sym >= syms.size() || !section_map.contains(syms[sym].shndx)) {
                    out.errors.push_back("relocation against an unknown section");
                    continue;
                }
                const uint16_t target = section_map[syms[sym].shndx];
                MipsRecomp::Reloc r;
                // Linked with --emit-relocs, r_offset is the guest address.
                r.address = offset;
                r.type = MipsRecomp::RelocType(type);
                r.target_section = target;
                // Unsigned arithmetic wraps, so negative addends work: value 0x80001234, addend -4
                // and a section at 0x80001000 give 0x230.
                r.target_section_offset = syms[sym].value + uint32_t(addend) - ctx.sections[target].ram_addr;
                relocs.push_back(r);
            }
            // Several relocation sections may feed one list, hence the sort after each. Being
            // stable, it keeps file order for entries at the same address.
            std::stable_sort(relocs.begin(), relocs.end(),
                             [](const auto& a, const auto& b) { return a.address < b.address; });
        }
    }
    return out;
}

}  // namespace mips_test
