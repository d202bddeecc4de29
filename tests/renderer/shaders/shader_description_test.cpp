/*
 * Checks how a shader description becomes a text, a hash and a pair of generated raster shaders,
 * and how the blender bits select a fast path. The description is five 32-bit words whose memory
 * order is what the hash covers, while its text form assigns the same words by name in another
 * order. That text is embedded in both generated shaders, so the tests compare exact strings,
 * including number suffixes and spacing. The blender test stands apart: it packs selectors into
 * omL by hand and looks at the number returned.
 */
#include "dlr/shaders/raster_shader_text.h"
#include "dlr/shaders/shader_description.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <cstring>

namespace {

using DLR::ShaderDescription;

// The initialiser order is ccL, ccH, omL, omH, flags, but the text puts omL and omH first. In the
// second row the words 0xFC000000, 1, 2, 3 therefore come out as omL = 2, omH = 3, ccL =
// 4227858432, ccH = 1. The flags are printed without the U suffix.
TEST(ShaderDescription, TextForm) {
    const struct {
        ShaderDescription d;
        const char *text;
    } cases[] = {
        {{}, "RenderParams rp;rp.omL = 0U;rp.omH = 0U;rp.ccL = 0U;rp.ccH = 0U;rp.flags = 0;"},
        {{0xFC000000u, 1, 2, 3, 0x80000000u},
         "RenderParams rp;rp.omL = 2U;rp.omH = 3U;rp.ccL = 4227858432U;rp.ccH = 1U;rp.flags = 2147483648;"},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
         "RenderParams rp;rp.omL = 4294967295U;rp.omH = 4294967295U;rp.ccL = 4294967295U;rp.ccH = 4294967295U;"
         "rp.flags = 4294967295;"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.d.toString(), c.text);
    }
}

TEST(ShaderDescription, HashCoversAllTwentyBytesInOrder) {
    const ShaderDescription d{0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u, 0x55555555u};
    const uint32_t words[5] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u, 0x55555555u};
    // Hashing a plain array of the same words pins both the order and the absence of padding: an
    // extra member, or two swapped ones, would change the result.
    EXPECT_EQ(d.hash(), XXH3_64bits(words, sizeof(words)));
    EXPECT_EQ(ShaderDescription{}.hash(), XXH3_64bits(std::string(20, '\0').data(), 20));

    // Every word, flags included, makes a distinct key.
    for (int field = 0; field < 5; field++) {
        ShaderDescription other = d;
        // Views the description as an array of words, which relies on it being five adjacent
        // 32-bit members. Flipping the top bit also shows that the hash and the text keep the full
        // width of a word.
        reinterpret_cast<uint32_t *>(&other)[field] ^= 1u << 31;
        EXPECT_NE(other.hash(), d.hash()) << field;
        EXPECT_NE(other.toString(), d.toString()) << field;
        EXPECT_FALSE(other == d);
    }
}

// With smoothShade clear, the flat colour travels between the stages as a COLOR1 output and a
// nointerpolation input. With it set, COLOR1 disappears from both: the vertex shader writes to a
// local variable and the pixel shader copies the smooth colour. The two sides must change
// together, or the stage interfaces no longer match.
TEST(RasterShaderText, FlatColourFollowsSmoothShade) {
    ShaderDescription flat{};
    ShaderDescription smooth{};
    smooth.flags = DLR::RenderFlags::smoothShade;
    const auto flatText = DLR::generateRasterShaderText(flat);
    const auto smoothText = DLR::generateRasterShaderText(smooth);

    auto has = [](const std::string &text, const char *piece) { return text.find(piece) != std::string::npos; };
    EXPECT_TRUE(has(flatText.vertexShader, ", out float4 oFlatColor : COLOR1) {"));
    EXPECT_TRUE(has(flatText.pixelShader, ", nointerpolation in float4 vertexFlatColor : COLOR1"));
    EXPECT_FALSE(has(flatText.pixelShader, "float4 vertexFlatColor = vertexSmoothColor;"));
    EXPECT_FALSE(has(smoothText.vertexShader, "COLOR1"));
    EXPECT_FALSE(has(smoothText.pixelShader, "COLOR1"));
    EXPECT_TRUE(has(smoothText.vertexShader, ") { float4 oFlatColor;"));
    EXPECT_TRUE(has(smoothText.pixelShader, "float4 vertexFlatColor = vertexSmoothColor;"));

    // Both texts carry the constants; the tail of each is fixed.
    const std::string params = "RenderParams getRenderParams() {" + smooth.toString() + "; return rp; }";
    // toString() already ends in a semicolon, so the expected text has two in a row before the
    // return.
    EXPECT_TRUE(has(smoothText.vertexShader, params.c_str()));
    EXPECT_TRUE(has(smoothText.pixelShader, params.c_str()));
    const std::string pixelTail =
        ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {float4 vertexFlatColor = "
        "vertexSmoothColor;   float4 resultColor;   float4 resultAlpha;   if (!RasterPS(getRenderParams(), "
        "vertexPosition, vertexUV, vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha)) discard;   "
        "pixelColor = resultColor;   pixelAlpha = resultAlpha;}";
    EXPECT_TRUE(smoothText.pixelShader.ends_with(pixelTail));
    EXPECT_TRUE(flatText.vertexShader.ends_with(
        ", out float4 oFlatColor : COLOR1) {   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, "
        "oSmoothColor, oFlatColor);}"));
}

TEST(RasterShaderText, CommonHeaderDeclaresTheSharedRecord) {
    const auto text = DLR::generateRasterShaderText({});
    // The header is whatever precedes getRenderParams() in the vertex text. The pixel text must
    // start with exactly the same characters.
    const std::string header = text.vertexShader.substr(0, text.vertexShader.find("RenderParams getRenderParams()"));
    EXPECT_EQ(header, text.pixelShader.substr(0, header.size()));
    // Every line ends in CR LF.
    for (size_t i = header.find('\n'); i != std::string::npos; i = header.find('\n', i + 1)) {
        // Guards the header[i - 1] below against a line feed at the very start.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(header[i - 1], '\r');
    }
    // Line breaks are dropped but indentation stays, which is why the pieces searched for below
    // contain runs of four spaces.
    std::string flat;
    for (char ch : header) {
        if (ch != '\r' && ch != '\n') {
            flat += ch;
        }
    }
    EXPECT_NE(flat.find("uint select_uint(bool cond, uint val1, uint val2) {    return select(cond, val1, val2);}"),
              std::string::npos);
    EXPECT_NE(flat.find("int select_int(bool cond, int val1, int val2) {    return select(cond, val1, val2);}"),
              std::string::npos);
    EXPECT_NE(flat.find("typedef uint RenderFlags;"), std::string::npos);
    // The member order here is the memory order of the description, not the order in which
    // toString() assigns.
    EXPECT_NE(flat.find("struct RenderParams {    uint ccL;    uint ccH;    uint omL;    uint omH;    RenderFlags "
                        "flags;};"),
              std::string::npos);
}

// Blender selectors of omL: cycle 0 P/A/M/B at bits 30/26/22/18, cycle 1 at 28/24/20/16.
constexpr uint32_t blender(uint32_t p0, uint32_t a0, uint32_t m0, uint32_t b0, uint32_t p1, uint32_t a1, uint32_t m1,
                           uint32_t b1) {
    // Selectors are two bits wide and sit side by side from bit 31 down to bit 16, so an argument
    // above 3 would spill into its neighbour. blender(0, 0, 1, 0, 0, 0, 1, 0) gives 0x00500000.
    // The low half stays free for flags such as bit 14.
    return (p0 << 30) | (a0 << 26) | (m0 << 22) | (b0 << 18) | (p1 << 28) | (a1 << 24) | (m1 << 20) | (b1 << 16);
}

TEST(ShaderDescription, BlenderFastPath) {
    constexpr uint32_t forceBlend = 1u << 14;
    constexpr uint32_t twoCycle = 1u << 20, oneCycle = 0, copyMode = 2u << 20;
    // P/M: 0 input, 1 memory, 2 blend, 3 fog; A: 0 combiner alpha, 1 fog alpha, 2 shade, 3 zero; B: 0 one minus A.
    const uint32_t standard = blender(0, 0, 1, 0, 0, 0, 1, 0);
    const uint32_t fogThenMemory = blender(3, 1, 1, 0, 0, 2, 1, 0);
    // The expected value is 1 for the plain memory blend in both cycles, 2 for fog followed by the
    // memory blend, and 0 when neither applies. The zero rows depart from the standard case in a
    // single respect, such as the mode, the force-blend bit or one selector, to show that this
    // alone is enough to lose the fast path.
    const struct {
        const char *what;
        uint32_t omL, omH, expected;
    } cases[] = {
        {"standard memory blend in both cycles", standard | forceBlend, twoCycle, 1},
        {"without force blend only cycle 0 is analysed", standard, twoCycle, 0},
        {"one-cycle mode", standard | forceBlend, oneCycle, 0},
        {"copy mode", standard | forceBlend, copyMode, 0},
        {"fog then memory blend", fogThenMemory | forceBlend, twoCycle, 2},
        {"input colour and combiner alpha in both is path 1 only", blender(0, 0, 1, 0, 0, 0, 1, 0) | forceBlend,
         twoCycle, 1},
        {"memory as P in cycle 0", blender(1, 0, 1, 0, 0, 0, 1, 0) | forceBlend, twoCycle, 0},
        {"no memory read", blender(0, 0, 2, 0, 0, 0, 3, 0) | forceBlend, twoCycle, 0},
        {"trivial cycle 0 and standard cycle 1", blender(0, 3, 1, 0, 0, 0, 1, 0) | forceBlend, twoCycle, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DLR::blenderFastPath(c.omL, c.omH), c.expected) << c.what;
    }
}

} // namespace
