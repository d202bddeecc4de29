// The texts of the display processor's state: names with their unknown
// values, the combiner formulas, the blender's cycles and the other-mode and
// geometry-mode fields, and their Dear ImGui lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "dlr/display_lists/mode_text.h"
#include "imgui_headless.h"

namespace {

// Builds raw combiner, blender, other-mode and geometry-mode words bit by bit and compares the
// text made from them with literal strings. The formula and name functions return a string that is
// compared whole, while the mode functions return TextLine records, searched here by exact text or
// by prefix, or compared as a complete list. Two tests also pass the result through a headless
// Dear ImGui frame and search the text it drew. The tests share no state, so they can run in any
// order.
bool hasLine(const std::vector<DLR::TextLine> &lines, const std::string &text) {
    return std::any_of(lines.begin(), lines.end(), [&](const DLR::TextLine &l) { return l.text == text; });
}

size_t countBeside(const std::vector<DLR::TextLine> &lines, const std::string &prefix) {
    // rfind with position 0 can match only at the start, so this is a prefix test. The beside flag
    // must be set too, so a divisor standing on a line of its own would not be counted.
    return std::count_if(lines.begin(), lines.end(),
                         [&](const DLR::TextLine &l) { return l.beside && l.text.rfind(prefix, 0) == 0; });
}

TEST(ModeText, NamesFillInTheValueTheyDoNotKnow) {
    struct Case {
        std::string (*name)(uint8_t);
        uint8_t value;
        const char *text;
    };
    // The values sit at the edges of the named ranges: format 1 is a gap between named ones, while
    // size 4 and addressing 4 come just after the last name tested, 3.
    const Case cases[] = {
        {DLR::imageFormatName, 0, "G_IM_FMT_RGBA"},      {DLR::imageFormatName, 1, "Unknown (1)"},
        {DLR::imageFormatName, 4, "G_IM_FMT_I"},         {DLR::imageFormatName, 200, "Unknown (200)"},
        {DLR::pixelSizeName, 3, "G_IM_SIZ_32b"},         {DLR::pixelSizeName, 4, "Unknown (4)"},
        {DLR::tileAddressingName, 3, "G_TX_MIRROR | G_TX_CLAMP"}, {DLR::tileAddressingName, 4, "Unknown (4)"},
    };
    for (const Case &c : cases) {
        // The cast makes a failure print a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(c.name(c.value), c.text) << int(c.value);
    }
    dlr_test::HeadlessImGui ui;
    const std::string text = ui.frameText([] { DLR::drawImageFormat("fmt:", 1); });
    EXPECT_NE(text.find("fmt:"), std::string::npos) << text;
    EXPECT_NE(text.find("Unknown (1)"), std::string::npos) << text;
}

TEST(ModeText, CombinerFormulasNameEachSelectorAndShowItsValue) {
    // Colour cycle 0: a = 1 (texel 0), b = 15 (zero), c = 20 (zero), d = 4 (shade).
    const uint32_t w0 = (1u << 20) | (20u << 15);
    const uint32_t w1 = (15u << 28) | (4u << 15);
    // The selectors sit in (a - b) * c + d order, with a and c taken from w0 and b and d from w1.
    EXPECT_EQ(DLR::colorCombinerFormula(w0, w1, 0), "(C_TEXEL0(1) - C_ZERO(15)) * C_ZERO(20) + C_SHADE(4)");
    // Cycle 1 of the same words: every selector 0 but the multiply's (bits 0-4 of w0).
    EXPECT_EQ(DLR::colorCombinerFormula(w0 | 14u, w1, 1),
              "(C_COMBINED(0) - C_COMBINED(0)) * C_PRIM_LOD_FRAC(14) + C_COMBINED(0)");
    // Alpha: the multiply's 0 is the LOD fraction, 6 and 7 are one and zero elsewhere.
    const uint32_t a0 = (6u << 12) | (0u << 9);
    const uint32_t a1 = (7u << 12) | (6u << 9);
    EXPECT_EQ(DLR::alphaCombinerFormula(a0, a1, 0),
              "(A_ONE(6) - A_ZERO(7)) * A_LOD_FRACTION(0) + A_ONE(6)");
    // In cycle 1 the four alpha selectors come from the second word, a at bit 21, b at bit 3, c at
    // bit 18 and d at bit 0, so the first word can stay 0.
    EXPECT_EQ(DLR::alphaCombinerFormula(0, (1u << 21) | (2u << 3) | (3u << 18) | 5u, 1),
              "(A_TEXEL0(1) - A_TEXEL1(2)) * A_PRIMITIVE(3) + A_ENVIRONMENT(5)");
}

TEST(ModeText, BothBlenderCyclesAreListedAndTheComputedOneIsDivided) {
    // P = blend colour, A = shade alpha, M = framebuffer, B = one minus A in cycle 0.
    const uint32_t blender = (2u << 30) | (2u << 26) | (1u << 22) | (0u << 18);
    struct Case {
        uint32_t cycleType;  // H bits 20-21
        bool forceBlender;
        const char *used;
        const char *computed;
        // Kept apart from the computed count because it does not follow from it: two cycles with
        // the blender forced compute 2 but still show one divisor.
        size_t divided;  // cycle lines carrying " / (A + B)"
    };
    const Case cases[] = {
        {0, false, "Blender cycles used: 1", "Blender cycles computed: 0", 0},
        {1, false, "Blender cycles used: 2", "Blender cycles computed: 1", 1},
        {1, true, "Blender cycles used: 2", "Blender cycles computed: 2", 1},
        {2, false, "Blender cycles used: 0", "Blender cycles computed: 0", 0},
        {3, true, "Blender cycles used: 0", "Blender cycles computed: 0", 0},
    };
    for (const Case &c : cases) {
        const uint32_t L = blender | (c.forceBlender ? 1u << 14 : 0u);
        const auto lines = DLR::otherModeLowLines(L, c.cycleType << 20);
        // Both headings are expected for every cycle type, even where the text says that 0 cycles
        // are used.
        EXPECT_TRUE(hasLine(lines, "Cycle #0:")) << c.cycleType;
        EXPECT_TRUE(hasLine(lines, "Cycle #1:")) << c.cycleType;
        EXPECT_TRUE(hasLine(lines, c.used)) << c.cycleType;
        EXPECT_TRUE(hasLine(lines, c.computed)) << c.cycleType;
        EXPECT_EQ(countBeside(lines, " / ("), c.divided) << c.cycleType << c.forceBlender;
    }
    const auto twoCycle = DLR::otherModeLowLines(blender, 1u << 20);
    EXPECT_TRUE(hasLine(twoCycle, "Color = (BLEND_COLOR * SHADE_ALPHA + FRAMEBUFFER_COLOR * ONE_MINUS_A)"));
    // Cycle 0's divisor follows its colour line.
    const auto colour = std::find_if(twoCycle.begin(), twoCycle.end(),
                                     [](const DLR::TextLine &l) { return l.text.rfind("Color = ", 0) == 0; });
    // An ASSERT, because the next line dereferences colour + 1 and the test has to stop if the
    // colour line is the last.
    ASSERT_NE(colour + 1, twoCycle.end());
    EXPECT_EQ((colour + 1)->text, " / (SHADE_ALPHA + ONE_MINUS_A)");
    EXPECT_EQ(colour->indent, 1u);
}

TEST(ModeText, OtherModeFields) {
    // From bit 0 up: alpha compare 3, Z source 1, Z compare 1, coverage destination 3 at bit 8 and
    // Z mode 3 at bit 10. Bits 5 and 14 stay clear, which gives the zeros for Z update and force
    // blender.
    const uint32_t L = 3u | (1u << 2) | (1u << 4) | (3u << 8) | (3u << 10);
    const auto low = DLR::otherModeLowLines(L, 0);
    for (const char *line : {"Alpha compare: G_AC_DITHER", "Coverage destination: CVG_DST_SAVE", "Z source: G_ZS_PRIM",
                             "Z compare: 1", "Z update: 0", "Z mode: ZMODE_DEC", "Force blender: 0"}) {
        EXPECT_TRUE(hasLine(low, line)) << line;
    }
    // Filter 1 and LUT 1 have no name; detail 3 is both flags.
    const uint32_t H = (1u << 12) | (1u << 14) | (3u << 17) | (2u << 20) | (1u << 8) | (1u << 19);
    const auto high = DLR::otherModeHighLines(H);
    // Each entry is text, beside, indent. Fields left at 0 in H still get a name, such as
    // G_AD_PATTERN and G_TL_TILE.
    const std::vector<DLR::TextLine> expected = {
        {"Cycle type:", false, 0},        {"G_CYC_COPY", true, 0},
        {"Texture filtering:", false, 0}, {"Unknown", true, 0},
        {"Texture detail:", false, 0},    {"G_TD_SHARPEN | G_TD_DETAIL", true, 0},
        {"Texture LUT:", false, 0},       {"Unknown", true, 0},
        {"Alpha Dither:", false, 0},      {"G_AD_PATTERN", true, 0},
        {"RGB Dither:", false, 0},        {"G_CD_MAGICSQ", true, 0},
        {"Combiner key: G_CK_KEY", false, 0}, {"Texture LOD: G_TL_TILE", false, 0},
        {"Texture perspective: G_TP_PERSP", false, 0},
    };
    // Comparing the whole vector also fixes the order of the lines and their beside flags, which
    // hasLine ignores.
    EXPECT_EQ(high, expected);

    // The second and third arguments are the masks for culling and smooth shading. Culling prints
    // the masked bits unshifted in decimal, 0x3000 as 12288, and smooth shading reads 0 because
    // 0x200 is not set in the mode.
    const auto geometry = DLR::geometryModeLines((1u << 17) | (1u << 2) | 0x3000, 0x3000, 0x200);
    EXPECT_TRUE(hasLine(geometry, "Lighting: 1"));
    EXPECT_TRUE(hasLine(geometry, "Cull flags: 12288"));
    EXPECT_TRUE(hasLine(geometry, "Shading: 1"));
    EXPECT_TRUE(hasLine(geometry, "Shading smooth: 0"));
}

// The lines come out as Dear ImGui text, values beside their labels and the
// cycles' contents indented.
TEST(ModeText, LinesAreDrawnAsUiText) {
    dlr_test::HeadlessImGui ui;
    const std::string text = ui.frameText([] { DLR::drawTextLines(DLR::otherModeHighLines(2u << 20)); });
    // Label and value are separate TextLine records, so finding them joined by a space shows that
    // beside kept them on one line.
    EXPECT_NE(text.find("Cycle type: G_CYC_COPY"), std::string::npos) << text;
    const std::string blender = ui.frameText([] { DLR::drawTextLines(DLR::otherModeLowLines(0, 1u << 20)); });
    EXPECT_NE(blender.find("Cycle #1:"), std::string::npos) << blender;
    EXPECT_NE(blender.find(" / ("), std::string::npos) << blender;
}

}  // namespace
