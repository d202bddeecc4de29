// The same guest address names a different arena's function depending on
// which section the last cartridge copy brought in; a copy over part of a
// loaded section and a lookup with nothing loaded stop the program.
#include <gtest/gtest.h>

#include "hooks/hook_points.h"
#include "hooks/overlay_table.h"
#include "recompiled/function_table.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

namespace {

struct ArenaLoading : testing::Test {
    static void SetUpTestSuite() {
        hooks::overlays::register_overlay_sections(recompiled::function_lists());
    }
    void SetUp() override {
        zrv::overlays::init_overlays();
        on_rom_dma(0, 0x80000000u, 0x7FFFFFFFu);
    }
    static zrv_func_t* at(uint32_t a) { return zrv::overlays::find_loaded_function(int32_t(a)); }
};

TEST_F(ArenaLoading, ACopyReplacesTheSectionAtTheArenaAddress) {
    struct Step { uint32_t rom, size; uint32_t address; zrv_func_t* want; };
    const Step steps[] = {
        {0x184130, 0x60, 0x803F0F30, func_803F0F30_s01},
        {0x278A40, 0x410, 0x803F0F30, func_803F0F30_s15},
        {0x278A40, 0x410, 0x803F11C4, func_803F11C4_s15},
        {0x278A40, 0x410, 0x803F11B0, func_803F11B0_s15},
        {0x2496F0, 0x8, 0x803F0F30, func_803F0F30_s07},
        {0x272370, 0x8C, 0x803F0FB4, func_803F0FB4_s14},
        {0x1B7120, 0x74, 0x803F0F7C, func_803F0F7C_s03},
    };
    for (const Step& s : steps) {
        // The copy of a whole ROM block: code and the data after it.
        on_rom_dma(s.rom, 0x803F0F30, s.size + 0x1000);
        EXPECT_EQ(at(s.address), s.want) << std::hex << s.rom;
        EXPECT_EQ(get_function(int32_t(s.address)), s.want);
    }
    // Section 15's address 0x803F11C4 is nothing in section 3.
    EXPECT_EQ(at(0x803F11C4), nullptr);
}

// The hook unloads a section that a copy touches at all; the runtime's own
// unload of part of a section stops.
TEST_F(ArenaLoading, PartialCopyAndMissingSectionStop) {
    on_rom_dma(0x184130, 0x803F0F30, 0x60);
    EXPECT_EXIT(zrv::overlays::unload_overlays(int32_t(0x803F0F40), 0x10), testing::ExitedWithCode(1),
                "Cannot partially unload section");
    on_rom_dma(0x500000, 0x803F0F40, 0x10);
    EXPECT_EQ(at(0x803F0F30), nullptr);
    EXPECT_EXIT(get_function(int32_t(0x803F0F30)), testing::ExitedWithCode(1),
                "Failed to find function at 0x803F0F30");
}

}  // namespace
