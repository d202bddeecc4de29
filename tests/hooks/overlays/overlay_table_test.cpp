/*
 * Feeds ROM-to-memory copies to on_rom_dma and checks which code sections count as loaded
 * afterwards. Each section is registered once per suite with a single stub function that stores
 * its section number, so a lookup by guest address tells which overlay answers there. The loaded
 * set is shared by all tests, so SetUp empties it before each one. Results are read back through
 * the loaded list, through such calls, or from the trace output.
 */
#include "hooks/overlay_table.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hooks/hook_points.h"
#include "zrv/forms.h"

namespace {

using hooks::overlays::code_sections;
using hooks::overlays::kNumCodeSections;
using hooks::overlays::loaded_overlays;

// One function per section, at the section's start, telling its section.
int g_called = -1;
template <int N>
void section_func(uint8_t*, zrv_context*) {
    g_called = N;
}

// Expands the indices into section_func<0>, section_func<1> and so on, so that element i reports
// section i when called.
template <size_t... I>
std::array<zrv_func_t*, sizeof...(I)> make_funcs(std::index_sequence<I...>) {
    return {section_func<int(I)>...};
}

struct OverlayTable : ::testing::Test {
    static void SetUpTestSuite() {
        // Each span in lists points into entries; static storage keeps both alive after this
        // function returns, while the tests still use the registration.
        static std::array<std::array<zrv::overlays::FuncEntry, 1>, kNumCodeSections> entries;
        static std::array<std::span<zrv::overlays::FuncEntry>, kNumCodeSections> lists;
        const auto funcs = make_funcs(std::make_index_sequence<kNumCodeSections>());
        for (size_t i = 0; i < kNumCodeSections; ++i) {
            // Offset 0 puts the stub at the section's first byte, so looking up a loaded section's
            // start address finds it.
            entries[i][0] = {funcs[i], 0, 8};
            lists[i] = entries[i];
        }
        hooks::overlays::register_overlay_sections(lists);
    }
    void SetUp() override {
        zrv::overlays::init_overlays();
        // A copy over all of guest memory unloads whatever a test left.
        on_rom_dma(0, 0x80000000u, 0x7FFFFFFFu);
        ASSERT_TRUE(loaded_overlays().empty());
    }
    static std::vector<uint32_t> loaded_roms() {
        std::vector<uint32_t> roms;
        for (const auto& o : loaded_overlays()) {
            roms.push_back(o.rom);
        }
        return roms;
    }
    // The section whose function a call by guest address reaches, or -1.
    static int at(uint32_t guest_address) {
        zrv_func_t* f = zrv::overlays::find_loaded_function(S32(guest_address));
        if (f == nullptr) {
            return -1;
        }
        // Cleared first, so a call that reaches no stub yields -1 and not the number left by an
        // earlier call. The stubs ignore both arguments, which is why null pointers will do.
        g_called = -1;
        uint8_t* rdram = nullptr;
        LOOKUP_FUNC(guest_address)(rdram, nullptr);
        return g_called;
    }
};

TEST_F(OverlayTable, TableHoldsTheGamesSections) {
    const auto sections = code_sections();
    EXPECT_EQ(sections[0].rom, 0x1000u);
    EXPECT_EQ(sections[0].num_funcs, 3678u);
    uint32_t overlay_funcs = 0;
    for (size_t i = 1; i < kNumCodeSections; ++i) {
        overlay_funcs += sections[i].num_funcs;
        // Sections 1 to 20 share one link address, so loading any of them replaces another;
        // sections 21 to 24 are linked elsewhere.
        EXPECT_EQ(sections[i].ram == 0x803F0F30u, i <= 20) << i;
    }
    EXPECT_EQ(overlay_funcs, 176u);
    EXPECT_EQ(sections[24].rom, 0x133820u);
    EXPECT_EQ(sections[24].size, 0x2A48u);
    // The runtime sorted them by ROM address: all 25 are known by ROM.
    EXPECT_EQ(zrv::overlays::get_vrom_to_section_map().size(), kNumCodeSections);
}

struct DmaCase {
    const char* what;
    uint32_t rom, ram, size;
    std::vector<uint32_t> loaded;  // ROM addresses, in loading order
};

TEST_F(OverlayTable, CopiesLoadOnlyWholeSectionsAtTheirLinkAddress) {
    // The 0x5C cases are one word short of the section's 0x60 bytes, at its end or its start. The
    // larger copy starts 0x30 early in both ROM and memory, so 0x184130 still lands at 0x803F0F30
    // and the section counts as whole.
    const std::vector<DmaCase> cases = {
        {"section 1 whole", 0x184130, 0x803F0F30, 0x60, {0x184130}},
        {"destination without bit 31", 0x184130, 0x003F0F30, 0x60, {0x184130}},
        {"section 1 in part", 0x184130, 0x803F0F30, 0x5C, {}},
        {"section 1 from a later start", 0x184134, 0x803F0F34, 0x5C, {}},
        {"section 1 to another address", 0x184130, 0x80400000, 0x60, {}},
        {"section 1 inside a larger copy", 0x184100, 0x803F0F00, 0x100, {0x184130}},
        {"main code", 0x1000, 0x80001000, 0x9E260, {}},
        {"section 23", 0x100C80, 0x802B5B80, 0xC6C, {0x100C80}},
        // Sections 23 and 24 whole: only 23 lands at its link address.
        {"sections 23 and 24", 0x100C80, 0x802B5B80, 0x133820 + 0x2A48 - 0x100C80, {0x100C80}},
    };
    for (const DmaCase& c : cases) {
        // The fixture runs SetUp once per test, not per case; without this call an overlay loaded
        // by one row would show up in the next.
        SetUp();
        on_rom_dma(c.rom, c.ram, c.size);
        EXPECT_EQ(loaded_roms(), c.loaded) << c.what;
    }
}

TEST_F(OverlayTable, LoadingOverAnotherOverlayUnloadsItFirst) {
    on_rom_dma(0x184130, 0x803F0F30, 0x60);
    EXPECT_EQ(at(0x803F0F30), 1);
    on_rom_dma(0x196470, 0x803F0F30, 0xA58);
    EXPECT_EQ(loaded_roms(), std::vector<uint32_t>{0x196470});
    EXPECT_EQ(at(0x803F0F30), 2);
    // And back, through an address without bit 31.
    on_rom_dma(0x184130, 0x003F0F30, 0x60);
    EXPECT_EQ(at(0x803F0F30), 1);
    // The recorded address has bit 31 set although the copy named 0x003F0F30.
    EXPECT_EQ(loaded_overlays().front().ram, 0x803F0F30u);
}

TEST_F(OverlayTable, DataCopyOverALoadedOverlayUnloadsItAndLoadsNothing) {
    on_rom_dma(0x312C20, 0x803F6470, 0x268);  // section 21
    on_rom_dma(0x100C80, 0x802B5B80, 0xC6C);  // section 23
    on_rom_dma(0x32A3A0, 0x803FC120, 0x1D0);  // section 22
    // The list keeps loading order, not section order: 23 comes before 22.
    EXPECT_EQ(loaded_roms(), (std::vector<uint32_t>{0x312C20, 0x100C80, 0x32A3A0}));
    // Data over the last word of section 21 only.
    on_rom_dma(0x500000, 0x803F6470 + 0x264, 0x10);
    // Section 21 ends at 0x803F66D8 and the copy starts at 0x803F66D4, so four shared bytes are
    // enough to drop it whole, while the others keep their order.
    EXPECT_EQ(loaded_roms(), (std::vector<uint32_t>{0x100C80, 0x32A3A0}));
    EXPECT_EQ(at(0x803F6470), -1);
    EXPECT_EQ(at(0x802B5B80), 23);
    // Touching the end of an area is no overlap.
    on_rom_dma(0x500000, 0x802B5B80 + 0xC6C, 0x10);
    // This copy ends at 0x802B5B80, exactly where section 23 begins; end addresses are exclusive.
    on_rom_dma(0x500000, 0x802B5B70, 0x10);
    EXPECT_EQ(loaded_roms(), (std::vector<uint32_t>{0x100C80, 0x32A3A0}));
}

TEST_F(OverlayTable, TraceLines) {
    hooks::overlays::set_trace_overlays(true);
    hooks::overlays::set_trace_dma(true);
    testing::internal::CaptureStdout();
    on_rom_dma(0x184130, 0x003F0F30, 0x60);
    on_rom_dma(0x196470, 0x803F0F30, 0xA58);
    const std::string out = testing::internal::GetCapturedStdout();
    // The switches outlast the test, so they go off again before later tests copy anything.
    hooks::overlays::set_trace_overlays(false);
    hooks::overlays::set_trace_dma(false);
    // The dma line prints the destination as passed, the ovl lines with bit 31 set, and an unload
    // comes before the load that caused it.
    EXPECT_EQ(out,
              "[dma] rom 0x184130 -> 0x003F0F30 size 0x60\n"
              "[ovl] load rom 0x184130 ram 0x803F0F30 size 0x60\n"
              "[dma] rom 0x196470 -> 0x803F0F30 size 0xA58\n"
              "[ovl] unload rom 0x184130 ram 0x803F0F30\n"
              "[ovl] load rom 0x196470 ram 0x803F0F30 size 0xA58\n");
}

}  // namespace
