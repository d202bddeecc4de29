/*
 * Turns a mod's binary symbol image into a Context and a Context back into such an image. The
 * parser checks the magic and version, reads the remaining records in file order through one
 * forward cursor, tests the indices that can only be judged late, and then copies the function
 * words out of the separate mod binary. The writer gathers the names first, because the header
 * holds the size of the string data, and then emits the same lists in the same order. No list has
 * an offset in the file, so a change to a record's size, fields or position must be made in both
 * directions. On failure the parser hands back an empty Context and the writer an empty vector.
 */
#include "mips_recomp/mod_symbols.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace MipsRecomp {

namespace {

// Eight bytes with no terminating zero, so it is compared and written by sizeof and never as a C
// string.
constexpr char kMagic[8] = {'Z', 'R', 'V', 'R', 'S', 'Y', 'M', 'S'};
constexpr uint32_t kVersion = 1;

// Values of a relocation's last word. Both markers also have the kTargetLocal bit set, so they
// must be tested before it. A word without that bit is the vrom of a section outside the mod.
constexpr uint32_t kTargetImport = 0xFFFFFFFE;
constexpr uint32_t kTargetEvent = 0xFFFFFFFD;
constexpr uint32_t kTargetLocal = 0x80000000;

// Record sizes in bytes, four for each field. The header's 40 bytes are its ten counts; the 12
// bytes of magic and version before it are not included. The writer has no use for these
// constants, so its u32 calls for each record must add up to the same sizes.
constexpr size_t kHeaderSize = 40;
constexpr size_t kSectionHeaderSize = 28;
constexpr size_t kFuncSize = 8;
constexpr size_t kRelocSize = 16;
constexpr size_t kDependencySize = 12;
constexpr size_t kImportSize = 12;
constexpr size_t kDependencyEventSize = 12;
constexpr size_t kReplacementSize = 16;
constexpr size_t kExportSize = 12;
constexpr size_t kCallbackSize = 8;
constexpr size_t kEventSize = 8;
constexpr size_t kHookSize = 16;

// Section indices from this value up are markers, not sections.
constexpr uint32_t kMaxSections = 0xFFDC;

// Puts the word together byte by byte, so neither the alignment of p nor the host's byte order
// matters: 78 56 34 12 reads as 0x12345678.
uint32_t load_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A run of records of one size, read through index and field number.
struct Records {
    // Points into the caller's data and owns nothing, so a Records value is valid only as long as
    // that data.
    const uint8_t* base = nullptr;
    size_t record_size = 0;
    // Does no bounds check: index must be below the count that was taken, and the field must lie
    // inside the record. With 16-byte records, at(2, 3) reads at byte 2 * 16 + 3 * 4 = 44.
    uint32_t at(size_t index, size_t field) const { return load_u32(base + index * record_size + field * 4); }
};

// Forward cursor over the image. offset_ moves only after a take that fits, so it never passes the
// end and the subtraction in take and remaining cannot wrap.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}

    // Takes count records of the given size, or fails when fewer bytes remain.
    bool take(uint64_t count, size_t record_size, Records& out) {
        const uint64_t bytes = count * record_size;  // count < 2^32, so no overflow
        // A refused take leaves both the cursor and out as they were. A count of zero succeeds,
        // and its Records must then not be read.
        if (bytes > data_.size() - offset_) {
            return false;
        }
        out = Records{data_.data() + offset_, record_size};
        offset_ += static_cast<size_t>(bytes);
        return true;
    }

    size_t remaining() const { return data_.size() - offset_; }

private:
    std::span<const uint8_t> data_;
    size_t offset_ = 0;
};

// A record list after the sections; a short read prints which list it was.
bool take_list(Reader& reader, uint32_t count, size_t record_size, const char* what, Records& out) {
    if (reader.take(count, record_size, out)) {
        return true;
    }
    std::printf("Failed to read %s (count: %zu)\n", what, size_t(count));
    return false;
}

// The ten words in file order. The first nine count records, while string_data_size counts bytes.
struct Header {
    uint32_t num_sections, num_dependencies, num_imports, num_dependency_events, num_replacements, num_exports,
        num_callbacks, num_events, num_hooks, string_data_size;
};

// View of the packed names. They have no terminators, so a name exists only as a start and a
// length.
struct StringData {
    const uint8_t* base;
    size_t size;

    // Adds in 64 bits, so a large start cannot wrap back into range: 0xFFFFFFFF + 2 stays
    // 0x100000001 and is refused.
    bool holds(uint32_t start, uint32_t size_) const { return uint64_t(start) + size_ <= size; }
    // Copies the name out, so the string outlives the file data. holds must have accepted the same
    // range first.
    std::string get(uint32_t start, uint32_t size_) const {
        return std::string(reinterpret_cast<const char*>(base) + start, size_);
    }
};

// Prints the name-check failure for a record kind; false when the name lies
// outside the string data.
bool check_name(const StringData& strings, const char* kind, size_t index, uint32_t start, uint32_t size) {
    // An empty name passes as long as its start is not beyond the end of the string data.
    if (strings.holds(start, size)) {
        return true;
    }
    std::printf("%s %zu has a name start of %u and size of %u, which extend beyond the string data's total size of %zu\n",
                kind, index, start, size, strings.size);
    return false;
}

// Parses everything after the file header. word_counts receives each
// function's word count; the words are filled once the binary is checked.
bool parse_v1(std::span<const uint8_t> data, const std::unordered_map<uint32_t, uint16_t>& sections_by_vrom,
              Context& ctx, std::vector<uint32_t>& word_counts) {
    // The takes below must run in exactly the order of the file, since each one starts where the
    // last ended. A false return can leave ctx partly filled; parse_mod_symbols then replaces it.
    Reader reader(data);
    Records hr;
    if (!reader.take(1, kHeaderSize, hr)) {
        return false;
    }
    const Header h{hr.at(0, 0), hr.at(0, 1), hr.at(0, 2), hr.at(0, 3), hr.at(0, 4),
                   hr.at(0, 5), hr.at(0, 6), hr.at(0, 7), hr.at(0, 8), hr.at(0, 9)};
    // The string data is followed directly by the section headers, so a multiple of 4 keeps those
    // at word offsets in the file. The writer pads to meet this.
    if (h.string_data_size % 4 != 0) {
        std::printf("String data size of %zu is not a multiple of 4\n", size_t(h.string_data_size));
        return false;
    }
    Records sr;
    if (!reader.take(h.string_data_size, 1, sr)) {
        return false;
    }
    const StringData strings{sr.base, h.string_data_size};

    // Every section needs at least its header: a count the rest of the file
    // cannot hold is refused before anything is allocated for it.
    if (uint64_t(h.num_sections) * kSectionHeaderSize > reader.remaining()) {
        return false;
    }
    // Section indices are narrowed to uint16_t further down. The highest index accepted here is
    // 0xFFDB, which fits and stays below the markers.
    if (h.num_sections > kMaxSections) {
        std::printf("The symbol file has %u sections, but at most %u are supported\n", h.num_sections, kMaxSections);
        return false;
    }
    // Sized once before the loop, so the reference to the current section stays valid throughout.
    ctx.sections.resize(h.num_sections);
    for (size_t i = 0; i < h.num_sections; i++) {
        Section& section = ctx.sections[i];
        Records sh;
        if (!reader.take(1, kSectionHeaderSize, sh)) {
            return false;
        }
        const uint32_t flags = sh.at(0, 0);
        section.rom_addr = sh.at(0, 1);
        section.ram_addr = sh.at(0, 2);
        section.size = sh.at(0, 3);
        section.bss_size = sh.at(0, 4);
        const uint32_t num_funcs = sh.at(0, 5);
        const uint32_t num_relocs = sh.at(0, 6);
        // The file holds no section names, so they are made from the index: the first is
        // mod_section_0.
        section.name = "mod_section_" + std::to_string(i);
        section.relocatable = true;
        section.fixed_address = (flags & 1) != 0;
        section.globally_loaded = (flags & 2) != 0;
        // Together with the next test this lets through only sections with both flags or with
        // neither, so the two low bits of flags are 0 or 3. Higher bits are ignored.
        if (section.fixed_address && !section.globally_loaded) {
            std::printf("Fixed address sections that aren't globally loaded aren't currently supported\n");
            return false;
        }
        if (section.globally_loaded && !section.fixed_address) {
            std::printf("A globally loaded section must have a fixed address\n");
            return false;
        }
        if (section.fixed_address && section.ram_addr % 4 != 0) {
            std::printf("Section %zu has a fixed address of 0x%X, which is not a multiple of 4\n", i, section.ram_addr);
            return false;
        }
        Records funcs, relocs;
        // Functions and relocations are both taken before either is decoded. The reserves and
        // resizes that follow are thus bounded by bytes the file really has, not by a bare count.
        if (!reader.take(num_funcs, kFuncSize, funcs)) {
            std::printf("Failed to read funcs (count: %d)\n", static_cast<int>(num_funcs));
            return false;
        }
        if (!reader.take(num_relocs, kRelocSize, relocs)) {
            std::printf("Failed to read relocs (count: %d)\n", static_cast<int>(num_relocs));
            return false;
        }
        ctx.functions.reserve(ctx.functions.size() + num_funcs);
        word_counts.reserve(word_counts.size() + num_funcs);
        for (size_t j = 0; j < num_funcs; j++) {
            const uint32_t offset = funcs.at(j, 0);
            const uint32_t size = funcs.at(j, 1);
            // Tests the position in the mod binary, not the offset alone. If the 32-bit sum wraps,
            // its remainder by 4 is unchanged.
            if ((section.rom_addr + offset) % 4 != 0) {
                std::printf("Function %zu in section %zu file offset is not a multiple of 4\n", j, i);
                return false;
            }
            if (size % 4 != 0) {
                std::printf("Function %zu in section %zu size is not a multiple of 4\n", j, i);
                return false;
            }
            Function func;
            // One offset serves both address spaces: with ram_addr 0x80400000, rom_addr 0x1000 and
            // offset 0x20, vram is 0x80400020 and rom is 0x1020.
            func.vram = section.ram_addr + offset;
            func.rom = section.rom_addr + offset;
            func.section_index = static_cast<uint16_t>(i);
            // The current size is the index the function is about to get, so this must come before
            // the push. Functions are numbered straight on across sections, and exports,
            // callbacks, replacements and hooks use those numbers. An address maps to a list
            // because several functions may share it.
            ctx.functions_by_vram[func.vram].push_back(ctx.functions.size());
            ctx.functions.push_back(std::move(func));
            // Pushed in step with ctx.functions, so one index serves both when the words are
            // copied later.
            word_counts.push_back(size / 4);
        }
        section.relocs.resize(num_relocs);
        for (size_t k = 0; k < num_relocs; k++) {
            Reloc& reloc = section.relocs[k];
            const uint32_t offset = relocs.at(k, 0);
            const uint32_t target_offset = relocs.at(k, 2);
            const uint32_t target = relocs.at(k, 3);
            // The relocated word lies inside the section's contents, so the
            // loader never patches outside the bytes it placed.
            if (uint64_t(offset) + 4 > section.size) {
                std::printf("Reloc %zu in section %zu has an offset of 0x%X, beyond the section's size of 0x%X\n", k, i,
                            offset, section.size);
                return false;
            }
            // A relocated word is a whole guest word (sections land on 16s).
            if (offset % 4 != 0) {
                std::printf("Reloc %zu in section %zu has an offset of 0x%X, which is not a multiple of 4\n", k, i,
                            offset);
                return false;
            }
            reloc.address = section.ram_addr + offset;
            // Only the low byte of the field is the type; the writer likewise stores a single byte
            // widened to a word.
            reloc.type = static_cast<RelocType>(relocs.at(k, 1) & 0xFF);
            // For these two markers the third field is a symbol index instead of an offset. It
            // cannot be tested yet, because the imports and events have not been read; the loop
            // after the last list does that.
            if (target == kTargetImport || target == kTargetEvent) {
                reloc.target_section = target == kTargetImport ? SectionImport : SectionEvent;
                reloc.symbol_index = target_offset;
                reloc.target_section_offset = 0;
                reloc.reference = true;
            } else if (target & kTargetLocal) {
                // The low 16 bits are the section index, so 0x80000003 means section 3. It is
                // compared with the header's count, which allows a target section that has not
                // been parsed yet.
                const uint32_t index = target & 0xFFFF;
                if (index >= h.num_sections) {
                    std::printf("Reloc %zu in section %zu references local section %u, but only %zu exist\n", k, i,
                                index, size_t(h.num_sections));
                    return false;
                }
                reloc.target_section = static_cast<uint16_t>(index);
                reloc.target_section_offset = target_offset;
                reloc.symbol_index = 0;
                reloc.reference = false;
            } else {
                // What remains is a vrom, which the caller's map turns into an index. The writer
                // goes the other way through reference_sections.
                auto it = sections_by_vrom.find(target);
                if (it == sections_by_vrom.end()) {
                    std::printf(
                        "Reloc %zu in section %zu has a target section vrom (%08X) that doesn't match any original section\n",
                        k, i, target);
                    return false;
                }
                reloc.target_section = it->second;
                reloc.target_section_offset = target_offset;
                reloc.symbol_index = 0;
                // Tells this index apart from a local one: target_section 3 with reference set is
                // not the mod's own section 3.
                reloc.reference = true;
            }
        }
    }

    // Read before imports and dependency events, since both refer to dependencies by index.
    Records deps;
    if (!take_list(reader, h.num_dependencies, kDependencySize, "dependencies", deps)) {
        return false;
    }
    for (size_t i = 0; i < h.num_dependencies; i++) {
        // Field 0 is reserved and not looked at; the writer puts zero there.
        const uint32_t start = deps.at(i, 1), size = deps.at(i, 2);
        if (!check_name(strings, "Dependency", i, start, size)) {
            return false;
        }
        ctx.add_dependency(strings.get(start, size));
    }

    Records imports;
    if (!take_list(reader, h.num_imports, kImportSize, "imports", imports)) {
        return false;
    }
    for (size_t i = 0; i < h.num_imports; i++) {
        const uint32_t start = imports.at(i, 0), size = imports.at(i, 1), dep = imports.at(i, 2);
        if (!check_name(strings, "Import", i, start, size)) {
            return false;
        }
        // Compares with the list built so far, not with the header's count, so the index is valid
        // for what ctx really holds.
        if (dep >= ctx.dependencies.size()) {
            std::printf("Import %zu belongs to dependency %u, but only %zu dependencies were specified\n", i, dep,
                        ctx.dependencies.size());
            return false;
        }
        ctx.add_import_symbol(strings.get(start, size), dep);
    }

    Records dep_events;
    if (!take_list(reader, h.num_dependency_events, kDependencyEventSize, "dependency events", dep_events)) {
        return false;
    }
    for (size_t i = 0; i < h.num_dependency_events; i++) {
        const uint32_t start = dep_events.at(i, 0), size = dep_events.at(i, 1), dep = dep_events.at(i, 2);
        if (!check_name(strings, "Dependency event", i, start, size)) {
            return false;
        }
        size_t unused = 0;
        ctx.add_dependency_event(strings.get(start, size), dep, unused);  // out-of-range dependencies are dropped
    }

    Records replacements;
    if (!take_list(reader, h.num_replacements, kReplacementSize, "replacements", replacements)) {
        return false;
    }
    ctx.replacements.reserve(h.num_replacements);
    for (size_t i = 0; i < h.num_replacements; i++) {
        // The fields go over in file order: function index, section vrom, vram and flags. The
        // function index is tested once the lists have been read.
        ctx.replacements.push_back(FunctionReplacement{replacements.at(i, 0), replacements.at(i, 1),
                                                       replacements.at(i, 2), replacements.at(i, 3)});
    }

    Records exports;
    if (!take_list(reader, h.num_exports, kExportSize, "exports", exports)) {
        return false;
    }
    ctx.exported_funcs.resize(h.num_exports);
    // A function is exported once, whatever its name: an empty name doesn't
    // leave it free for a second export that the writer could not give back.
    std::vector<bool> exported(ctx.functions.size());
    for (size_t i = 0; i < h.num_exports; i++) {
        const uint32_t func_index = exports.at(i, 0), start = exports.at(i, 1), size = exports.at(i, 2);
        // Must come before func_index is used on ctx.functions and on exported, which have the
        // same length.
        if (func_index >= ctx.functions.size()) {
            std::printf("Export %zu has a function index of %u, but the symbol file only has %zu functions\n", i,
                        func_index, ctx.functions.size());
            return false;
        }
        if (!check_name(strings, "Export", i, start, size)) {
            return false;
        }
        Function& func = ctx.functions[func_index];
        std::string name = strings.get(start, size);
        // Tested before the name is stored, so the message can still show the name from the first
        // export beside the new one.
        if (exported[func_index]) {
            std::printf("Function %u is exported twice (%s and %s)\n", func_index, func.name.c_str(), name.c_str());
            return false;
        }
        ctx.exported_funcs[i] = func_index;
        exported[func_index] = true;
        // The export's name becomes the function's own name, which is where the writer looks for
        // it. Functions without an export get no name from the file.
        func.name = std::move(name);
    }

    Records callbacks;
    if (!take_list(reader, h.num_callbacks, kCallbackSize, "callbacks", callbacks)) {
        return false;
    }
    ctx.callbacks.reserve(h.num_callbacks);
    for (size_t i = 0; i < h.num_callbacks; i++) {
        const uint32_t event_index = callbacks.at(i, 0), func_index = callbacks.at(i, 1);
        // Counts the events ctx holds, not those in the header, because add_dependency_event may
        // have dropped some.
        if (event_index >= ctx.dependency_events.size()) {
            std::printf("Callback %zu is connected to dependency event %u, but only %zu dependency events were specified\n",
                        i, event_index, ctx.dependency_events.size());
            return false;
        }
        if (func_index >= ctx.functions.size()) {
            std::printf("Callback %zu uses function %u, but only %zu functions were specified\n", i, func_index,
                        ctx.functions.size());
            return false;
        }
        ctx.add_callback(event_index, func_index);
    }

    Records events;
    if (!take_list(reader, h.num_events, kEventSize, "events", events)) {
        return false;
    }
    ctx.event_symbols.reserve(h.num_events);
    for (size_t i = 0; i < h.num_events; i++) {
        const uint32_t start = events.at(i, 0), size = events.at(i, 1);
        if (!check_name(strings, "Event", i, start, size)) {
            return false;
        }
        ctx.add_event_symbol(strings.get(start, size));
    }

    Records hooks;
    if (!take_list(reader, h.num_hooks, kHookSize, "hooks", hooks)) {
        return false;
    }
    ctx.hooks.reserve(h.num_hooks);
    for (size_t i = 0; i < h.num_hooks; i++) {
        ctx.hooks.push_back(FunctionHook{hooks.at(i, 0), hooks.at(i, 1), hooks.at(i, 2), hooks.at(i, 3)});
    }

    // The hooks are the last list, so the image must end exactly here; even one extra byte is
    // refused.
    if (reader.remaining() != 0) {
        return false;
    }

    // Indices into lists that come later in the file: relocations name
    // imports and events, replacements and hooks name functions.
    for (size_t i = 0; i < ctx.sections.size(); i++) {
        const auto& relocs = ctx.sections[i].relocs;
        for (size_t k = 0; k < relocs.size(); k++) {
            const Reloc& reloc = relocs[k];
            // symbol_index is an index only for the import and event markers. Other relocations
            // carry 0 there and were settled when they were read.
            if (reloc.target_section == SectionImport && reloc.symbol_index >= ctx.import_symbols.size()) {
                std::printf("Reloc %zu in section %zu references import %u, but only %zu imports were specified\n", k, i,
                            reloc.symbol_index, ctx.import_symbols.size());
                return false;
            }
            if (reloc.target_section == SectionEvent && reloc.symbol_index >= ctx.event_symbols.size()) {
                std::printf("Reloc %zu in section %zu references event %u, but only %zu events were specified\n", k, i,
                            reloc.symbol_index, ctx.event_symbols.size());
                return false;
            }
        }
    }
    for (size_t i = 0; i < ctx.replacements.size(); i++) {
        if (ctx.replacements[i].func_index >= ctx.functions.size()) {
            std::printf("Replacement %zu has a function index of %u, but the symbol file only has %zu functions\n", i,
                        ctx.replacements[i].func_index, ctx.functions.size());
            return false;
        }
    }
    for (size_t i = 0; i < ctx.hooks.size(); i++) {
        if (ctx.hooks[i].func_index >= ctx.functions.size()) {
            std::printf("Hook %zu has a function index of %u, but the symbol file only has %zu functions\n", i,
                        ctx.hooks[i].func_index, ctx.functions.size());
            return false;
        }
    }
    return true;
}

// Appends words low byte first whatever the host's byte order, the mirror of load_u32.
class Writer {
public:
    void u32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out.insert(out.end(), b, b + 4);
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    std::vector<uint8_t> out;
};

// Byte offset and length of a name inside the string data, as stored in the records.
struct NameRef {
    uint32_t start, size;
};

}  // namespace

ModSymbolsError parse_mod_symbols(std::span<const uint8_t> data, std::span<const uint8_t> binary,
                                  const std::unordered_map<uint32_t, uint16_t>& sections_by_vrom,
                                  Context& context_out) {
    // Whatever the caller passed in is dropped at once, so old contents never survive, even when
    // the magic is wrong.
    context_out = Context{};
    // 12 is the 8 bytes of magic plus the 4 of version. The size test runs first, so neither the
    // compare nor the version read can pass the end of short input.
    if (data.size() < 12 || std::memcmp(data.data(), kMagic, sizeof(kMagic)) != 0) {
        return ModSymbolsError::NotASymbolFile;
    }
    if (load_u32(data.data() + 8) != kVersion) {
        return ModSymbolsError::UnsupportedSymbolFileVersion;
    }
    std::vector<uint32_t> word_counts;
    if (!parse_v1(data.subspan(12), sections_by_vrom, context_out, word_counts)) {
        context_out = Context{};
        return ModSymbolsError::CorruptSymbolFile;
    }
    // The loader copies each section that is not at a fixed address out of
    // the binary, so its contents must lie inside it.
    for (size_t i = 0; i < context_out.sections.size(); i++) {
        const Section& section = context_out.sections[i];
        // The 64-bit sum keeps a high address from wrapping: 0xFFFFFFF0 + 0x20 gives 0x100000010,
        // not 0x10. bss_size is left out of the sum. Fixed-address sections are skipped here, but
        // their functions still go through the next loop.
        if (!section.fixed_address && uint64_t(section.rom_addr) + section.size > binary.size()) {
            std::printf("Section %zu has a ROM address of 0x%X and size of 0x%X, which extend beyond the mod binary's "
                        "size of 0x%zX\n",
                        i, section.rom_addr, section.size, binary.size());
            context_out = Context{};
            return ModSymbolsError::FunctionOutOfBounds;
        }
    }
    for (size_t i = 0; i < context_out.functions.size(); i++) {
        Function& func = context_out.functions[i];
        // Must come before the resize and the copy: it limits the allocation to what the binary
        // holds and keeps the read inside it.
        if (uint64_t(func.rom) + uint64_t(word_counts[i]) * 4 > binary.size()) {
            context_out = Context{};
            return ModSymbolsError::FunctionOutOfBounds;
        }
        func.words.resize(word_counts[i]);
        // The bytes are copied without swapping, so the words keep the byte order of the binary.
        // The test avoids calling memcpy with a null pointer for a function of no words.
        if (!func.words.empty()) std::memcpy(func.words.data(), binary.data() + func.rom, size_t(word_counts[i]) * 4);
    }
    return ModSymbolsError::Good;
}

// An empty result means that ctx was inconsistent, with the reason printed. A Context with nothing
// in it still yields the magic, the version and ten zero counts.
std::vector<uint8_t> write_mod_symbols(const Context& ctx) {
    // Names, back to back in the string data.
    std::string strings;
    // Takes the start before appending, so "abc" and then "de" give {0, 3} and {3, 2}. Repeated
    // names are stored again rather than shared.
    auto add_name = [&](std::string_view name) {
        const NameRef ref{static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(name.size())};
        strings += name;
        return ref;
    };
    // Each list runs parallel to its list in ctx, and the record loops at the end read both by the
    // same index.
    std::vector<NameRef> dep_names, import_names, dep_event_names, export_names, event_names;
    for (const std::string& dep : ctx.dependencies) dep_names.push_back(add_name(dep));
    for (const ImportSymbol& imp : ctx.import_symbols) import_names.push_back(add_name(imp.base.name));
    for (const DependencyEvent& ev : ctx.dependency_events) dep_event_names.push_back(add_name(ev.name));
    for (size_t func_index : ctx.exported_funcs) {
        if (func_index >= ctx.functions.size()) {
            std::printf("Internal error: export of function %zu, but only %zu functions exist. Please report this issue.\n",
                        func_index, ctx.functions.size());
            return {};
        }
        export_names.push_back(add_name(ctx.functions[func_index].name));
    }
    for (const EventSymbol& ev : ctx.event_symbols) event_names.push_back(add_name(ev.base.name));
    // Rounds up to a multiple of 4, which the parser demands: 5 bytes become 8, and 8 stay 8. It
    // runs after the last name, so the starts already handed out still hold.
    strings.resize((strings.size() + 3) / 4 * 4, '\0');

    Writer w;
    w.bytes(kMagic, sizeof(kMagic));
    w.u32(kVersion);
    // The order must match the fields of Header, with the padded string size last.
    for (size_t count : {ctx.sections.size(), ctx.dependencies.size(), ctx.import_symbols.size(),
                         ctx.dependency_events.size(), ctx.replacements.size(), ctx.exported_funcs.size(),
                         ctx.callbacks.size(), ctx.event_symbols.size(), ctx.hooks.size(), strings.size()}) {
        w.u32(static_cast<uint32_t>(count));
    }
    w.bytes(strings.data(), strings.size());

    // Static and empty, so funcs can bind to it by reference without copying a list. A section
    // with no entry in section_functions is written with zero functions.
    static const std::vector<size_t> no_functions;
    for (size_t i = 0; i < ctx.sections.size(); i++) {
        const Section& section = ctx.sections[i];
        const auto& funcs = i < ctx.section_functions.size() ? ctx.section_functions[i] : no_functions;
        w.u32((section.fixed_address ? 1u : 0u) | (section.globally_loaded ? 2u : 0u));
        w.u32(section.rom_addr);
        w.u32(section.ram_addr);
        w.u32(section.size);
        w.u32(section.bss_size);
        w.u32(static_cast<uint32_t>(funcs.size()));
        w.u32(static_cast<uint32_t>(section.relocs.size()));
        // The parser numbers functions in the order written here, while the lists further down
        // store ctx.functions indices unchanged. The two agree when the section lists, taken one
        // after another, run through ctx.functions in index order.
        for (size_t func_index : funcs) {
            if (func_index >= ctx.functions.size()) {
                std::printf("Internal error: section %zu lists function %zu, but only %zu exist. Please report this issue.\n",
                            i, func_index, ctx.functions.size());
                return {};
            }
            const Function& func = ctx.functions[func_index];
            w.u32(func.vram - section.ram_addr);
            w.u32(static_cast<uint32_t>(func.words.size() * 4));
        }
        for (size_t k = 0; k < section.relocs.size(); k++) {
            const Reloc& reloc = section.relocs[k];
            uint32_t value = reloc.target_section_offset;
            uint32_t target = 0;
            // The markers live in target_section itself, so they must be ruled out before that
            // value is used as an index into either section list.
            if (reloc.target_section == SectionImport) {
                value = reloc.symbol_index;
                target = kTargetImport;
            } else if (reloc.target_section == SectionEvent) {
                value = reloc.symbol_index;
                target = kTargetEvent;
            } else if (reloc.target_section == SectionAbsolute) {
                std::printf("Internal error: reloc %zu in section %zu references an absolute symbol and should have been "
                            "relocated already. Please report this issue.\n",
                            k, i);
                return {};
            } else if (reloc.reference) {
                if (reloc.target_section >= ctx.reference_sections.size()) {
                    std::printf("Internal error: reloc %zu in section %zu references reference section %u, but only %zu "
                                "exist. Please report this issue.\n",
                                k, i, unsigned(reloc.target_section), ctx.reference_sections.size());
                    return {};
                }
                // Stores the section's vrom rather than its index, so the reader needs only a map
                // from vrom and not the same order of reference sections.
                target = ctx.reference_sections[reloc.target_section].rom_addr;
            } else {
                if (reloc.target_section >= ctx.sections.size()) {
                    std::printf("Internal error: reloc %zu in section %zu references section %u, but only %zu exist. "
                                "Please report this issue.\n",
                                k, i, unsigned(reloc.target_section), ctx.sections.size());
                    return {};
                }
                // Section 3 becomes 0x80000003, which the parser splits again into the local bit
                // and the index.
                target = kTargetLocal + reloc.target_section;
            }
            // Back to an offset from the section's start; the parser adds ram_addr again.
            w.u32(reloc.address - section.ram_addr);
            w.u32(static_cast<uint8_t>(reloc.type));
            w.u32(value);
            w.u32(target);
        }
    }

    for (const NameRef& name : dep_names) {
        w.u32(0);  // reserved byte and padding
        w.u32(name.start);
        w.u32(name.size);
    }
    for (size_t i = 0; i < ctx.import_symbols.size(); i++) {
        w.u32(import_names[i].start);
        w.u32(import_names[i].size);
        w.u32(static_cast<uint32_t>(ctx.import_symbols[i].dependency_index));
    }
    for (size_t i = 0; i < ctx.dependency_events.size(); i++) {
        w.u32(dep_event_names[i].start);
        w.u32(dep_event_names[i].size);
        w.u32(static_cast<uint32_t>(ctx.dependency_events[i].dependency_index));
    }
    for (const FunctionReplacement& r : ctx.replacements) {
        w.u32(r.func_index);
        w.u32(r.section_vrom);
        w.u32(r.vram);
        // Keeps only the force bit, though the parser stores the whole flags word, so other bits
        // are lost on a round trip.
        w.u32(r.flags & ReplacementForce);
    }
    for (size_t i = 0; i < ctx.exported_funcs.size(); i++) {
        w.u32(static_cast<uint32_t>(ctx.exported_funcs[i]));
        w.u32(export_names[i].start);
        w.u32(export_names[i].size);
    }
    for (const Callback& cb : ctx.callbacks) {
        w.u32(static_cast<uint32_t>(cb.dependency_event_index));
        w.u32(static_cast<uint32_t>(cb.function_index));
    }
    for (const NameRef& name : event_names) {
        w.u32(name.start);
        w.u32(name.size);
    }
    for (const FunctionHook& hook : ctx.hooks) {
        w.u32(hook.func_index);
        w.u32(hook.section_vrom);
        w.u32(hook.vram);
        // As with replacements, a single flag bit is written. Nothing may follow the hooks, or the
        // parser refuses the image.
        w.u32(hook.flags & HookAtReturn);
    }
    // out is a member of w, not a local variable itself, so a plain return would copy the whole
    // image.
    return std::move(w.out);
}

}  // namespace MipsRecomp
