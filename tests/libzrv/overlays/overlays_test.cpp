/*
 * Checks how code sections tie ROM positions and guest addresses to host functions. The fixture
 * registers a four-section table, initialises the lookup and loads the main section, so each test
 * starts from the same boot state. Tests then load and unload further sections and look functions
 * up by guest address, sorted position, ROM address or export name. The death tests match the exit
 * status and message of the calls that end the process.
 */
#include <gtest/gtest.h>

#include "zrv/overlays.h"

namespace {

using zrv::overlays::FuncEntry;
using zrv::overlays::SectionTableEntry;

// Empty bodies are enough, since the tests compare these pointers and don't call them.
void main_a(uint8_t*, zrv_context*) {}
void main_b(uint8_t*, zrv_context*) {}
void ovl1_a(uint8_t*, zrv_context*) {}
void ovl2_a(uint8_t*, zrv_context*) {}
void ovl2_b(uint8_t*, zrv_context*) {}
void sec23_a(uint8_t*, zrv_context*) {}
void patched(uint8_t*, zrv_context*) {}

// The number after each function is its offset from the section's start: with main loaded at
// 0x80001000, main_b at 0x20 is found at 0x80001020.
FuncEntry main_funcs[] = {{main_a, 0x0, 0x20}, {main_b, 0x20, 0x40}};
FuncEntry ovl1_funcs[] = {{ovl1_a, 0x0, 0x10}};
FuncEntry ovl2_funcs[] = {{ovl2_a, 0x0, 0x100}, {ovl2_b, 0x100, 0x20}};
FuncEntry sec23_funcs[] = {{sec23_a, 0x0, 0x10}};

// Registered out of ROM order, as the game's table is: sorting moves
// section 23 to position 1.
SectionTableEntry sections[] = {
    {0x00001000, 0x80001000, 0x100000, main_funcs, 2, nullptr, 0, 0, 0},
    {0x00190000, 0x803F0F30, 0x200, ovl1_funcs, 1, nullptr, 0, 1, 0},
    {0x00196470, 0x803F0F30, 0xA58, ovl2_funcs, 2, nullptr, 0, 2, 0},
    {0x00100C80, 0x80500000, 0x1000, sec23_funcs, 1, nullptr, 0, 23, 0},
};

class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        // The 24 makes room for own index 23, although only four sections are registered.
        zrv::overlays::register_overlays(sections, 4, 24, nullptr, 0);
        zrv::overlays::init_overlays();
        // The range covers ROM 0x1000 up to 0x101000, exactly the main section. Section 23 runs
        // from 0x100C80 to 0x101C80, so it isn't wholly inside.
        zrv::overlays::load_overlays(0x1000, int32_t(0x80001000), 0x100000);
    }
};

TEST_F(Overlays, BootLoadsOnlyTheMainSection) {
    EXPECT_EQ(get_function(int32_t(0x80001000)), main_a);
    EXPECT_EQ(get_function(int32_t(0x80001020)), main_b);
    // Section 23 begins inside the range but ends past it.
    EXPECT_EQ(zrv::overlays::find_loaded_function(int32_t(0x80500000)), nullptr);
    // This array goes by a section's own index, not its sorted position, and holds the table's
    // address even while the section isn't loaded.
    EXPECT_EQ(zrv::overlays::section_addresses[23], 0x80500000u);
}

TEST_F(Overlays, SortedPositionsAndOwnIndices) {
    // Sorted by ROM address, the own indices run 0, 23, 1, 2, so position 1 is section 23.
    EXPECT_EQ(zrv::overlays::get_vrom_to_section_map().at(0x00100C80), 1);
    EXPECT_EQ(zrv::overlays::get_section_ram_addr(1), 0x80500000u);
    EXPECT_EQ(zrv::overlays::get_func_by_section_and_offset(1, 0), sec23_a);
    // 0x803F1030 is 0x100 past the section's start, the offset of ovl2_b.
    EXPECT_EQ(zrv::overlays::get_func_by_section_rom_and_vram(0x00196470, 0x803F1030), ovl2_b);
    EXPECT_EQ(zrv::overlays::get_func_by_section_and_offset(0, 0x100000), nullptr);  // past the size
    EXPECT_EQ(zrv::overlays::get_func_by_section_and_offset(9, 0), nullptr);
    // Offset 0x10 lies inside main_a, but only a function's first address matches.
    EXPECT_FALSE(zrv::overlays::get_func_entry_by_section_and_offset(0, 0x10).has_value());
}

TEST_F(Overlays, OverlayLoadsAndUnloadsWithCartridgeCopies) {
    zrv::overlays::load_overlays(0x196470, int32_t(0x803F0F30), 0xA58);
    EXPECT_EQ(get_function(int32_t(0x803F0F30)), ovl2_a);
    EXPECT_EQ(zrv::overlays::section_addresses[2], 0x803F0F30u);

    // A range that only touches the section's start leaves it loaded.
    zrv::overlays::unload_overlays(int32_t(0x803F0000), 0xF30);
    EXPECT_EQ(get_function(int32_t(0x803F0F30)), ovl2_a);

    zrv::overlays::unload_overlays(int32_t(0x803F0F30), 0xA58);
    EXPECT_EQ(zrv::overlays::find_loaded_function(int32_t(0x803F0F30)), nullptr);
    // Once unloaded, the section reports its table address again.
    EXPECT_EQ(zrv::overlays::section_addresses[2], 0x803F0F30u);

    // Another overlay at the same place, loaded elsewhere by a copy.
    zrv::overlays::load_overlays(0x190000, int32_t(0x80600000), 0x200);
    EXPECT_EQ(get_function(int32_t(0x80600000)), ovl1_a);
    EXPECT_EQ(zrv::overlays::section_addresses[1], 0x80600000u);
}

TEST_F(Overlays, ManualPatchAndExportQueries) {
    EXPECT_EQ(zrv::overlays::get_func_by_section_and_offset(0xFFFE, 0x8F000010), nullptr);
    // The null entry ends the list, as no count is passed.
    zrv::overlays::ManualPatchSymbol syms[] = {{0x8F000010, patched}, {0, nullptr}};
    zrv::overlays::register_manual_patch_symbols(syms);
    EXPECT_EQ(zrv::overlays::get_func_by_section_and_offset(0xFFFE, 0x8F000010), patched);
    EXPECT_EQ(zrv::overlays::get_func_by_section_and_offset(0xFFFE, 0x80001000), nullptr);

    zrv::overlays::register_base_export("exp", main_a);
    // A second export under the same name doesn't replace the first.
    zrv::overlays::register_base_export("exp", main_b);
    EXPECT_EQ(zrv::overlays::get_base_export("exp"), main_a);
    EXPECT_EQ(zrv::overlays::get_base_export("none"), nullptr);
    EXPECT_EQ(zrv::overlays::get_base_event_index("none"), -1);
    EXPECT_EQ(zrv::overlays::get_patch_section_ram_addr(0), 0xFFFFFFFFu);
    EXPECT_EQ(zrv::overlays::get_patch_func_entry(0, 0), nullptr);
}

using OverlaysDeath = Overlays;

TEST_F(OverlaysDeath, MissingFunctionIsFatal) {
    // The address is inside main_a but four bytes past its start. EXPECT_EXIT runs the call in a
    // child process, so the exit doesn't end the test run.
    EXPECT_EXIT(get_function(int32_t(0x80001004)), testing::ExitedWithCode(1),
                "Failed to find function at 0x80001004\n");
}

TEST_F(OverlaysDeath, PartialUnloadIsFatal) {
    zrv::overlays::load_overlays(0x196470, int32_t(0x803F0F30), 0xA58);
    // Only 0x100 of the section's 0xA58 bytes are covered, which would leave its tail loaded.
    EXPECT_EXIT(zrv::overlays::unload_overlays(int32_t(0x803F0F30), 0x100), testing::ExitedWithCode(1),
                "Cannot partially unload section\n  rom: 0x00196470 size: 0x00000A58 loaded_addr: 0x803F0F30\n"
                "  unloaded_ram: 0x803F0F30 unloaded_size : 0x00000100\n");
}

TEST_F(OverlaysDeath, DuplicateManualPatchSymbolIsFatal) {
    zrv::overlays::ManualPatchSymbol syms[] = {{0x8F000100, patched}, {0x8F000100, main_a}, {0, nullptr}};
    EXPECT_EXIT(zrv::overlays::register_manual_patch_symbols(syms), testing::ExitedWithCode(1),
                "Duplicate manual patch symbol address \\(syms.ld\\)!\nExiting with exit status '1'. Function "
                "zrv::overlays::register_manual_patch_symbols");
}

}  // namespace
