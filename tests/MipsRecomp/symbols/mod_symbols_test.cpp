#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "mips_recomp/mod_symbols.h"
#include "symbol_file_builder.h"

namespace {

using namespace MipsRecomp;
using mips_test::FileSection;
using mips_test::SymbolFile;

const std::unordered_map<uint32_t, uint16_t> kSectionMap = {{0x1000, 3}, {0x2000, 5}};

std::vector<uint8_t> sample_binary(size_t size = 0x40) {
    std::vector<uint8_t> bin(size);
    for (size_t i = 0; i < size; i++) bin[i] = static_cast<uint8_t>(i * 7 + 1);
    return bin;
}

// A file with every kind of record, its strings in the writer's order.
SymbolFile sample() {
    SymbolFile f;
    const auto base = f.name("base_mod");
    const auto dep2 = f.name("dep2");
    const auto alloc = f.name("zrv_alloc");
    const auto on_frame = f.name("on_frame");
    const auto my_export = f.name("my_export");
    const auto my_event = f.name("my_event");
    FileSection code;
    code.rom_addr = 0;
    code.ram_addr = 0x80800000;
    code.size = 0x20;
    code.bss_size = 0x10;
    code.funcs = {{0, 0x10}, {0x10, 0x10}};
    code.relocs = {{0x4, 5, 0x10, 0x80000001},   // local section 1
                   {0x8, 4, 0, 0xFFFFFFFE},      // import 0
                   {0xC, 4, 0, 0xFFFFFFFD},      // event 0
                   {0x14, 6, 0x1234, 0x1000}};   // game section at ROM 0x1000
    FileSection fixed;
    fixed.flags = 3;
    fixed.rom_addr = 0x20;
    fixed.ram_addr = 0x81000000;
    fixed.size = 0x20;
    fixed.funcs = {{0, 0x20}};
    f.sections = {code, fixed};
    f.dependencies = {base, dep2};
    f.imports = {{alloc, 0}};
    f.dependency_events = {{on_frame, 1}};
    f.replacements = {{0, 0x1000, 0x80001000, 1}};
    f.exports = {{1, my_export}};
    f.callbacks = {{0, 2}};
    f.events = {my_event};
    f.hooks = {{2, 0x2000, 0x80002000, 1}};
    return f;
}

struct Parsed {
    ModSymbolsError result;
    std::string output;
};

Parsed parse(const std::vector<uint8_t>& file, const std::vector<uint8_t>& binary, Context& ctx) {
    testing::internal::CaptureStdout();
    const ModSymbolsError result = parse_mod_symbols(file, binary, kSectionMap, ctx);
    std::fflush(stdout);
    return {result, testing::internal::GetCapturedStdout()};
}

bool is_empty(const Context& ctx) {
    return ctx.sections.empty() && ctx.functions.empty() && ctx.functions_by_vram.empty() &&
           ctx.dependencies.empty() && ctx.import_symbols.empty() && ctx.dependency_events.empty() &&
           ctx.replacements.empty() && ctx.exported_funcs.empty() && ctx.callbacks.empty() &&
           ctx.event_symbols.empty() && ctx.hooks.empty();
}

// What the reader leaves to others and the writer needs.
void add_writer_inputs(Context& ctx) {
    ctx.section_functions.assign(ctx.sections.size(), {});
    for (size_t i = 0; i < ctx.functions.size(); i++) {
        ctx.section_functions[ctx.functions[i].section_index].push_back(i);
    }
    ctx.reference_sections.resize(6);
    ctx.reference_sections[3].rom_addr = 0x1000;
    ctx.reference_sections[5].rom_addr = 0x2000;
}

TEST(ModSymbols, ReadsEveryRecord) {
    Context ctx;
    const auto binary = sample_binary();
    const Parsed p = parse(sample().bytes(), binary, ctx);
    ASSERT_EQ(p.result, ModSymbolsError::Good) << p.output;
    EXPECT_EQ(p.output, "");

    ASSERT_EQ(ctx.sections.size(), 2u);
    const Section& s0 = ctx.sections[0];
    EXPECT_EQ(s0.name, "mod_section_0");
    EXPECT_TRUE(s0.relocatable);
    EXPECT_FALSE(s0.fixed_address);
    EXPECT_EQ(s0.bss_size, 0x10u);
    EXPECT_TRUE(ctx.sections[1].fixed_address && ctx.sections[1].globally_loaded);
    EXPECT_TRUE(ctx.section_functions.empty());

    ASSERT_EQ(s0.relocs.size(), 4u);
    EXPECT_EQ(s0.relocs[0], (Reloc{0x80800004, 0x10, 0, 1, RelocType::R_MIPS_HI16, false}));
    EXPECT_EQ(s0.relocs[1], (Reloc{0x80800008, 0, 0, SectionImport, RelocType::R_MIPS_26, true}));
    EXPECT_EQ(s0.relocs[2], (Reloc{0x8080000C, 0, 0, SectionEvent, RelocType::R_MIPS_26, true}));
    EXPECT_EQ(s0.relocs[3], (Reloc{0x80800014, 0x1234, 0, 3, RelocType::R_MIPS_LO16, true}));

    ASSERT_EQ(ctx.functions.size(), 3u);
    EXPECT_EQ(ctx.functions[1].vram, 0x80800010u);
    EXPECT_EQ(ctx.functions[1].rom, 0x10u);
    EXPECT_EQ(ctx.functions[1].name, "my_export");
    EXPECT_EQ(ctx.functions[0].name, "");
    EXPECT_EQ(ctx.functions[2].section_index, 1);
    ASSERT_EQ(ctx.functions[2].words.size(), 8u);
    // Words hold the bytes as they lie in the binary.
    uint32_t expected_word;
    std::memcpy(&expected_word, binary.data() + 0x24, 4);
    EXPECT_EQ(ctx.functions[2].words[1], expected_word);
    EXPECT_EQ(ctx.functions_by_vram.at(0x81000000), (std::vector<size_t>{2}));

    EXPECT_EQ(ctx.dependencies, (std::vector<std::string>{"base_mod", "dep2"}));
    ASSERT_EQ(ctx.import_symbols.size(), 1u);
    EXPECT_EQ(ctx.import_symbols[0].base.name, "zrv_alloc");
    EXPECT_EQ(ctx.dependency_events[0], (DependencyEvent{1, "on_frame"}));
    EXPECT_EQ(ctx.replacements[0], (FunctionReplacement{0, 0x1000, 0x80001000, 1}));
    EXPECT_EQ(ctx.exported_funcs, (std::vector<size_t>{1}));
    EXPECT_EQ(ctx.callbacks[0], (Callback{2, 0}));
    EXPECT_EQ(ctx.event_symbols[0].base.name, "my_event");
    EXPECT_EQ(ctx.hooks[0], (FunctionHook{2, 0x2000, 0x80002000, 1}));
}

TEST(ModSymbols, WrittenFileReadsBackTheSameContext) {
    const auto binary = sample_binary();
    const auto file = sample().bytes();
    Context first;
    ASSERT_EQ(parse(file, binary, first).result, ModSymbolsError::Good);
    add_writer_inputs(first);
    const std::vector<uint8_t> written = write_mod_symbols(first);
    // The sample is laid out as the writer lays a file out.
    EXPECT_EQ(written, file);

    Context second;
    ASSERT_EQ(parse(written, binary, second).result, ModSymbolsError::Good);
    add_writer_inputs(second);
    EXPECT_TRUE(second == first);
}

TEST(ModSymbols, FileHeader) {
    const auto binary = sample_binary();
    Context ctx;
    ctx.add_dependency("left over");  // emptied by every call

    SymbolFile bad_magic = sample();
    bad_magic.magic[7] = 'Z';
    SymbolFile v2 = sample();
    v2.version = 2;
    auto twelve = sample().bytes();
    twelve.resize(12);
    auto eleven = twelve;
    eleven.resize(11);

    const std::pair<std::vector<uint8_t>, ModSymbolsError> cases[] = {
        {{}, ModSymbolsError::NotASymbolFile},
        {eleven, ModSymbolsError::NotASymbolFile},
        {bad_magic.bytes(), ModSymbolsError::NotASymbolFile},
        {v2.bytes(), ModSymbolsError::UnsupportedSymbolFileVersion},
        {twelve, ModSymbolsError::CorruptSymbolFile},
    };
    for (const auto& [file, expected] : cases) {
        const Parsed p = parse(file, binary, ctx);
        EXPECT_EQ(p.result, expected) << file.size();
        EXPECT_EQ(p.output, "");
        EXPECT_TRUE(is_empty(ctx));
    }
}

struct CorruptCase {
    const char* what;
    std::function<void(SymbolFile&)> mutate;
    std::string message;  // empty: refused without a message
};

TEST(ModSymbols, CorruptFilesAreRefusedWithTheirMessage) {
    const CorruptCase cases[] = {
        {"string data size not a multiple of 4", [](SymbolFile& f) { f.string_data_size = 6; },
         "String data size of 6 is not a multiple of 4\n"},
        {"string data past the end", [](SymbolFile& f) { f.string_data_size = 0x10000; }, ""},
        {"more sections than the file holds", [](SymbolFile& f) { f.count_override[0] = 0xFFFFFFFF; }, ""},
        {"third section header missing",
         [](SymbolFile& f) {
             // Nothing follows the two sections but the header claims three.
             SymbolFile cut;
             cut.strings = f.strings;
             cut.sections = f.sections;
             cut.count_override[0] = 3;
             f = cut;
         },
         ""},
        {"fixed address alone", [](SymbolFile& f) { f.sections[1].flags = 1; },
         "Fixed address sections that aren't globally loaded aren't currently supported\n"},
        {"globally loaded alone", [](SymbolFile& f) { f.sections[1].flags = 2; },
         "A globally loaded section must have a fixed address\n"},
        {"function count past the end", [](SymbolFile& f) { f.sections[0].num_funcs = 0x10000000; },
         "Failed to read funcs (count: 268435456)\n"},
        {"relocation count past the end", [](SymbolFile& f) { f.sections[1].num_relocs = 40; },
         "Failed to read relocs (count: 40)\n"},
        {"function offset unaligned", [](SymbolFile& f) { f.sections[1].funcs[0].offset = 2; },
         "Function 0 in section 1 file offset is not a multiple of 4\n"},
        {"function size unaligned", [](SymbolFile& f) { f.sections[0].funcs[1].size = 6; },
         "Function 1 in section 0 size is not a multiple of 4\n"},
        {"relocation outside its section", [](SymbolFile& f) { f.sections[0].relocs[2].offset = 0x1D; },
         "Reloc 2 in section 0 has an offset of 0x1D, beyond the section's size of 0x20\n"},
        // Applied as a host word, it would patch bytes of two guest words.
        {"relocation off a whole word", [](SymbolFile& f) { f.sections[0].relocs[0].offset = 0x6; },
         "Reloc 0 in section 0 has an offset of 0x6, which is not a multiple of 4\n"},
        {"fixed address off a whole word", [](SymbolFile& f) { f.sections[1].ram_addr = 0x81000002; },
         "Section 1 has a fixed address of 0x81000002, which is not a multiple of 4\n"},
        {"relocation to a missing local section", [](SymbolFile& f) { f.sections[0].relocs[0].target_section = 0x80000002; },
         "Reloc 0 in section 0 references local section 2, but only 2 exist\n"},
        {"relocation to an unknown game section", [](SymbolFile& f) { f.sections[0].relocs[3].target_section = 0x1004; },
         "Reloc 3 in section 0 has a target section vrom (00001004) that doesn't match any original section\n"},
        {"relocation to a missing import", [](SymbolFile& f) { f.sections[0].relocs[1].target_offset = 1; },
         "Reloc 1 in section 0 references import 1, but only 1 imports were specified\n"},
        {"relocation to a missing event", [](SymbolFile& f) { f.sections[0].relocs[2].target_offset = 5; },
         "Reloc 2 in section 0 references event 5, but only 1 events were specified\n"},
        {"dependency count past the end", [](SymbolFile& f) { f.count_override[1] = 1000; },
         "Failed to read dependencies (count: 1000)\n"},
        {"dependency name past the strings", [](SymbolFile& f) { f.dependencies[1].size = 100; },
         "Dependency 1 has a name start of 8 and size of 100, which extend beyond the string data's total size of 48\n"},
        {"name whose end wraps around", [](SymbolFile& f) { f.dependencies[0] = {0xFFFFFFFF, 2}; },
         "Dependency 0 has a name start of 4294967295 and size of 2, which extend beyond the string data's total size of 48\n"},
        {"import name past the strings", [](SymbolFile& f) { f.imports[0].name.start = 45; },
         "Import 0 has a name start of 45 and size of 9, which extend beyond the string data's total size of 48\n"},
        {"import of a missing dependency", [](SymbolFile& f) { f.imports[0].index = 2; },
         "Import 0 belongs to dependency 2, but only 2 dependencies were specified\n"},
        {"dependency event name past the strings", [](SymbolFile& f) { f.dependency_events[0].name.start = 49; },
         "Dependency event 0 has a name start of 49 and size of 8, which extend beyond the string data's total size of 48\n"},
        {"replacement count past the end", [](SymbolFile& f) { f.count_override[4] = 7; },
         "Failed to read replacements (count: 7)\n"},
        {"replacement of a missing function", [](SymbolFile& f) { f.replacements[0].func_index = 3; },
         "Replacement 0 has a function index of 3, but the symbol file only has 3 functions\n"},
        {"export of a missing function", [](SymbolFile& f) { f.exports[0].func_index = 3; },
         "Export 0 has a function index of 3, but the symbol file only has 3 functions\n"},
        {"export name past the strings", [](SymbolFile& f) { f.exports[0].name.size = 40; },
         "Export 0 has a name start of 29 and size of 40, which extend beyond the string data's total size of 48\n"},
        {"function exported twice", [](SymbolFile& f) { f.exports.push_back({1, f.events[0]}); },
         "Function 1 is exported twice (my_export and my_event)\n"},
        {"function exported twice, first under an empty name",
         [](SymbolFile& f) { f.exports.insert(f.exports.begin(), {1, {f.exports[0].name.start, 0}}); },
         "Function 1 is exported twice ( and my_export)\n"},
        {"callback on a missing dependency event", [](SymbolFile& f) { f.callbacks[0].event_index = 1; },
         "Callback 0 is connected to dependency event 1, but only 1 dependency events were specified\n"},
        {"callback on a dropped dependency event",
         [](SymbolFile& f) { f.dependency_events[0].index = 9; },
         "Callback 0 is connected to dependency event 0, but only 0 dependency events were specified\n"},
        {"callback of a missing function", [](SymbolFile& f) { f.callbacks[0].func_index = 3; },
         "Callback 0 uses function 3, but only 3 functions were specified\n"},
        {"event count past the end", [](SymbolFile& f) { f.count_override[7] = 5; },
         "Failed to read events (count: 5)\n"},
        {"event name past the strings", [](SymbolFile& f) { f.events[0].start = 48; },
         "Event 0 has a name start of 48 and size of 8, which extend beyond the string data's total size of 48\n"},
        {"hook count past the end", [](SymbolFile& f) { f.count_override[8] = 2; },
         "Failed to read hooks (count: 2)\n"},
        {"hook of a missing function", [](SymbolFile& f) { f.hooks[0].func_index = 7; },
         "Hook 0 has a function index of 7, but the symbol file only has 3 functions\n"},
    };
    const auto binary = sample_binary();
    for (const CorruptCase& c : cases) {
        SymbolFile f = sample();
        c.mutate(f);
        Context ctx;
        const Parsed p = parse(f.bytes(), binary, ctx);
        EXPECT_EQ(p.result, ModSymbolsError::CorruptSymbolFile) << c.what;
        EXPECT_EQ(p.output, c.message) << c.what;
        EXPECT_TRUE(is_empty(ctx)) << c.what;
    }
}

TEST(ModSymbols, EveryTruncationAndTrailingByteIsRefused) {
    const auto binary = sample_binary();
    const auto file = sample().bytes();
    for (size_t size = 0; size < file.size(); size++) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + size);
        Context ctx;
        EXPECT_NE(parse(cut, binary, ctx).result, ModSymbolsError::Good) << size;
        EXPECT_TRUE(is_empty(ctx)) << size;
    }
    auto longer = file;
    longer.push_back(0);
    Context ctx;
    const Parsed p = parse(longer, binary, ctx);
    EXPECT_EQ(p.result, ModSymbolsError::CorruptSymbolFile);
    EXPECT_EQ(p.output, "");
}

TEST(ModSymbols, FunctionsMustLieInsideTheBinary) {
    const auto file = sample().bytes();
    Context ctx;
    // The last function ends exactly at 0x40.
    EXPECT_EQ(parse(file, sample_binary(0x40), ctx).result, ModSymbolsError::Good);
    EXPECT_EQ(parse(file, sample_binary(0x3F), ctx).result, ModSymbolsError::FunctionOutOfBounds);
    EXPECT_TRUE(is_empty(ctx));
    // A function that reaches past 4 GiB in the binary's offsets.
    SymbolFile far = sample();
    far.sections[1].rom_addr = 0xFFFFFFF0;
    far.sections[1].funcs[0] = {0, 0x20};
    EXPECT_EQ(parse(far.bytes(), sample_binary(), ctx).result, ModSymbolsError::FunctionOutOfBounds);
    EXPECT_TRUE(is_empty(ctx));

    // The contents of a section the loader copies must lie in the binary; a
    // fixed-address section is not copied.
    SymbolFile big = sample();
    big.sections[0].size = 0x41;
    const Parsed p = parse(big.bytes(), sample_binary(), ctx);
    EXPECT_EQ(p.result, ModSymbolsError::FunctionOutOfBounds);
    EXPECT_EQ(p.output, "Section 0 has a ROM address of 0x0 and size of 0x41, which extend beyond the mod binary's size of 0x40\n");
    EXPECT_TRUE(is_empty(ctx));
    SymbolFile big_fixed = sample();
    big_fixed.sections[1].size = 0x10000;
    EXPECT_EQ(parse(big_fixed.bytes(), sample_binary(), ctx).result, ModSymbolsError::Good);
}

TEST(ModSymbols, AcceptedEdgeCases) {
    SymbolFile f = sample();
    // Flags 0 on the second section; offset 2 in a section at ROM 2 is aligned.
    f.sections[1].flags = 0;
    f.sections[1].rom_addr = 2;
    f.sections[1].funcs = {{2, 4}};
    // A second section at the first one's address: both functions are listed.
    FileSection twin;
    twin.ram_addr = 0x80800000;
    twin.funcs = {{0, 4}};
    f.sections.push_back(twin);
    f.hooks[0].func_index = 3;
    // A repeated dependency id gets no index of its own; the import after it
    // names the second distinct dependency.
    const auto again = f.name("base_mod");
    const auto extra = f.name("extra");
    f.dependencies.push_back(again);
    f.imports.push_back({extra, 1});
    // Out-of-range dependency events are dropped without a message.
    f.dependency_events.push_back({extra, 7});
    // Two functions exported under one name; an empty name at the end of the strings.
    f.exports.push_back({0, f.exports[0].name});
    f.string_data_size = -1;
    const uint32_t end = static_cast<uint32_t>((f.strings.size() + 3) / 4 * 4);
    f.events.push_back({end, 0});

    Context ctx;
    const Parsed p = parse(f.bytes(), sample_binary(), ctx);
    ASSERT_EQ(p.result, ModSymbolsError::Good) << p.output;
    EXPECT_EQ(p.output, "");
    EXPECT_EQ(ctx.functions[2].rom, 4u);
    EXPECT_EQ(ctx.functions_by_vram.at(0x80800000), (std::vector<size_t>{0, 3}));
    EXPECT_EQ(ctx.dependencies.size(), 2u);
    EXPECT_EQ(ctx.import_symbols[1].dependency_index, 1u);
    EXPECT_EQ(ctx.dependency_events.size(), 1u);
    EXPECT_EQ(ctx.functions[0].name, "my_export");
    EXPECT_EQ(ctx.functions[1].name, "my_export");
    EXPECT_EQ(ctx.event_symbols[1].base.name, "");
}

TEST(ModSymbols, WriterEdgesAndFailures) {
    Context ctx;
    ASSERT_EQ(parse(sample().bytes(), sample_binary(), ctx).result, ModSymbolsError::Good);
    ctx.reference_sections.resize(6);
    ctx.reference_sections[3].rom_addr = 0x1000;

    // Without section_functions the sections carry no function records.
    {
        SymbolFile expected = sample();
        for (FileSection& s : expected.sections) s.funcs.clear();
        expected.sections[1].flags = 3;
        const auto written = write_mod_symbols(ctx);
        EXPECT_EQ(written, expected.bytes());
    }

    struct Failure {
        std::function<void(Context&)> mutate;
        std::string message;
    };
    const Failure failures[] = {
        {[](Context& c) { c.sections[0].relocs[0].target_section = SectionAbsolute; },
         "Internal error: reloc 0 in section 0 references an absolute symbol and should have been relocated already. "
         "Please report this issue.\n"},
        {[](Context& c) { c.sections[0].relocs[0].target_section = 2; },
         "Internal error: reloc 0 in section 0 references section 2, but only 2 exist. Please report this issue.\n"},
        {[](Context& c) { c.sections[0].relocs[3].target_section = 9; },
         "Internal error: reloc 3 in section 0 references reference section 9, but only 6 exist. Please report this "
         "issue.\n"},
    };
    for (const Failure& f : failures) {
        Context broken;
        ASSERT_EQ(parse(sample().bytes(), sample_binary(), broken).result, ModSymbolsError::Good);
        broken.reference_sections.resize(6);
        f.mutate(broken);
        testing::internal::CaptureStdout();
        const auto written = write_mod_symbols(broken);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), f.message);
        EXPECT_TRUE(written.empty());
    }
}

}  // namespace
