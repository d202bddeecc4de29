// The boot image's graphics microcode: the image's graphics task names it,
// and with the boot program's rows the renderer knows it as F3D, while the
// program's own tables do not.
#include <gtest/gtest.h>

#include <vector>

#include "dlr/display_lists/gbi.h"
#include "game_image.h"
#include "game_image_microcode.h"

namespace {

namespace gfx = game_image_graphics;

uint32_t rom_word(const std::vector<uint8_t>& rom, uint32_t address) {
    const uint32_t at = address - 0x80000000u;
    return uint32_t(rom[at]) << 24 | uint32_t(rom[at + 1]) << 16 | uint32_t(rom[at + 2]) << 8 | rom[at + 3];
}

TEST(BootGraphics, TheTaskNamesTheImagesMicrocode) {
    const std::vector<uint8_t> rom = game_image::make_rom();
    EXPECT_EQ(rom_word(rom, gfx::kGfxTask + 0x10), 0x80270000u);
    EXPECT_EQ(rom_word(rom, gfx::kGfxTask + gfx::kTaskUcodeData), gfx::kData);
    EXPECT_EQ(rom_word(rom, gfx::kGfxTask + gfx::kTaskUcodeDataSize), gfx::kDataSize);
}

TEST(BootGraphics, TheRowsNameTheF3DFamily) {
    std::vector<uint8_t> rdram(0x800000);
    gfx::write_microcode(rdram.data());
    const uint32_t text = gfx::kText & 0xFFFFF8u, data = gfx::kData & 0xFFFFF8u;

    const gfx::Rows rows = gfx::rows();
    DLR::GBIManager known({rows.text}, {rows.data});
    const DLR::GBI* gbi = known.identifyMicrocode(rdram.data(), text, data);
    ASSERT_NE(gbi, nullptr);
    EXPECT_EQ(gbi->family, DLR::GBIFamily::F3D);

    // The program's own tables stay without the image's microcode.
    DLR::GBIManager builtin;
    EXPECT_EQ(builtin.identifyMicrocode(rdram.data(), text, data), nullptr);
    // A changed byte of the text is another microcode.
    zrv::mem_bu(rdram.data(), gfx::kText + 0x40) ^= 1;
    EXPECT_EQ(known.identifyMicrocode(rdram.data(), text, data), nullptr);
}

}  // namespace
