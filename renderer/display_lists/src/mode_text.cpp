/*
 * Turns packed RDP mode words and small format codes into readable text, and draws that text with
 * ImGui. The text side cuts bit fields out of the words, looks them up in name tables and returns
 * strings or lists of TextLine, without touching ImGui. drawTextLines then lays out such a list,
 * following each line's indent and its flag for sharing a row with the line before. The small draw
 * functions at the end put a label and a decoded name on one row. They and drawTextLines need a
 * current ImGui window.
 */
#include "dlr/display_lists/mode_text.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include <imgui.h>

#include "dlr/display_lists/render_params.h"

namespace DLR {

namespace {

// Text beyond 255 characters is cut off, since vsnprintf stops at the buffer size and still adds
// the terminator.
std::string format(const char *fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// The table's entry, or "Unknown (value)".
template <size_t N>
std::string nameOrUnknown(const char *const (&names)[N], uint8_t value) {
    // A null entry marks a gap in a table. It must be caught here because a std::string cannot be
    // built from a null pointer. Image format 1 therefore prints as "Unknown (1)".
    if (value < N && names[value] != nullptr) {
        return names[value];
    }
    return format("Unknown (%d)", int(value));
}

// Both ends are inclusive: bits(0x00300000, 20, 21) is 3. The range must be narrower than 32 bits,
// as a shift by 32 is undefined.
uint32_t bits(uint32_t word, uint32_t low, uint32_t high) {
    return (word >> low) & ((1u << (high - low + 1)) - 1);
}

// Shows each input's raw selector number in brackets after its name, so different selectors that
// decode to the same name can still be told apart.
std::string formula(const char *a, uint32_t av, const char *b, uint32_t bv, const char *c, uint32_t cv, const char *d,
                    uint32_t dv) {
    return format("(%s(%u) - %s(%u)) * %s(%u) + %s(%u)", a, av, b, bv, c, cv, d, dv);
}

// Where a combiner selector sits: in the first (w0) or second (w1) word of
// the combine command, bits low to high.
struct SelectorBits {
    bool secondWord;
    uint32_t low, high;
};

// Subtract A, subtract B, multiply and add, for cycle 0 and cycle 1.
constexpr SelectorBits ColorSelectors[2][4] = {
    {{false, 20, 23}, {true, 28, 31}, {false, 15, 19}, {true, 15, 17}},
    {{false, 5, 8}, {true, 24, 27}, {false, 0, 4}, {true, 6, 8}},
};
// Alpha selectors are three bits wide, giving raw values 0 to 7. For cycle 1 all four come from
// the second word, unlike the color ones.
constexpr SelectorBits AlphaSelectors[2][4] = {
    {{false, 12, 14}, {true, 12, 14}, {false, 9, 11}, {true, 9, 11}},
    {{true, 21, 23}, {true, 3, 5}, {true, 18, 20}, {true, 0, 2}},
};

// The outputs follow the column order of the tables: subtract A, subtract B, multiply, add.
void combinerSelectors(const SelectorBits (&fields)[4], uint32_t w0, uint32_t w1, uint32_t &a, uint32_t &b,
                       uint32_t &c, uint32_t &d) {
    uint32_t *values[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; i++) {
        *values[i] = bits(fields[i].secondWord ? w1 : w0, fields[i].low, fields[i].high);
    }
}

// These three tables are indexed straight from two-bit selectors with no range check, so each must
// keep four entries. The color names serve both P and M; the next two tables serve A and B.
constexpr const char *BlenderColorNames[] = {"CC_OR_BLENDER", "FRAMEBUFFER_COLOR", "BLEND_COLOR", "FOG_COLOR"};
constexpr const char *BlenderAlphaNames[] = {"CC_ALPHA", "FOG_ALPHA", "SHADE_ALPHA", "ZERO"};
constexpr const char *BlenderOneMinusNames[] = {"ONE_MINUS_A", "FRAMEBUFFER_ALPHA", "ONE", "ZERO"};

// With beside set, the line is drawn on the same row as the one added before it, and drawTextLines
// ignores its indent.
void add(std::vector<TextLine> &lines, std::string text, uint32_t indent = 0, bool beside = false) {
    lines.push_back({std::move(text), beside, indent});
}

void addLabelled(std::vector<TextLine> &lines, const char *label, const char *name) {
    add(lines, label);
    add(lines, name, 0, true);
}

}  // namespace

std::string imageFormatName(uint8_t value) {
    static constexpr const char *Names[] = {"G_IM_FMT_RGBA", nullptr, "G_IM_FMT_CI", "G_IM_FMT_IA", "G_IM_FMT_I"};
    return nameOrUnknown(Names, value);
}

std::string pixelSizeName(uint8_t value) {
    static constexpr const char *Names[] = {"G_IM_SIZ_4b", "G_IM_SIZ_8b", "G_IM_SIZ_16b", "G_IM_SIZ_32b"};
    return nameOrUnknown(Names, value);
}

std::string tileAddressingName(uint8_t value) {
    static constexpr const char *Names[] = {"G_TX_WRAP", "G_TX_MIRROR", "G_TX_CLAMP", "G_TX_MIRROR | G_TX_CLAMP"};
    return nameOrUnknown(Names, value);
}

// Any nonzero cycle picks the second row of selectors. The four inputs have separate decoders
// because the same number can mean different things in each position.
std::string colorCombinerFormula(uint32_t w0, uint32_t w1, uint32_t cycle) {
    uint32_t a, b, c, d;
    combinerSelectors(ColorSelectors[cycle != 0], w0, w1, a, b, c, d);
    return formula(colorInputName(decodeColorSubAInput(a)), a, colorInputName(decodeColorSubBInput(b)), b,
                   colorInputName(decodeColorMultiplyInput(c)), c, colorInputName(decodeColorAddInput(d)), d);
}

// A, B and D share one decoder; the multiply input C has its own.
std::string alphaCombinerFormula(uint32_t w0, uint32_t w1, uint32_t cycle) {
    uint32_t a, b, c, d;
    combinerSelectors(AlphaSelectors[cycle != 0], w0, w1, a, b, c, d);
    return formula(alphaInputName(decodeAlphaInput(a)), a, alphaInputName(decodeAlphaInput(b)), b,
                   alphaInputName(decodeAlphaMultiplyInput(c)), c, alphaInputName(decodeAlphaInput(d)), d);
}

// Describes the low mode word. The high word is needed too, because the cycle type there decides
// how many blender cycles count.
std::vector<TextLine> otherModeLowLines(uint32_t L, uint32_t H) {
    static constexpr const char *AlphaCompare[] = {"G_AC_NONE", "G_AC_THRESHOLD", "UNKNOWN", "G_AC_DITHER"};
    static constexpr const char *CoverageDestination[] = {"CVG_DST_CLAMP", "CVG_DST_WRAP", "CVG_DST_FULL",
                                                          "CVG_DST_SAVE"};
    static constexpr const char *ZMode[] = {"ZMODE_OPA", "ZMODE_INTER", "ZMODE_XLU", "ZMODE_DEC"};
    std::vector<TextLine> lines;
    add(lines, format("Alpha compare: %s", AlphaCompare[bits(L, 0, 1)]));
    add(lines, format("Coverage destination: %s", CoverageDestination[bits(L, 8, 9)]));
    add(lines, format("Coverage multiply alpha: %d", int(bits(L, 12, 12))));
    add(lines, format("Alpha coverage select: %d", int(bits(L, 13, 13))));
    add(lines, format("Color on coverage: %d", int(bits(L, 7, 7))));
    add(lines, format("Anti-aliasing enabled: %d", int(bits(L, 3, 3))));
    add(lines, bits(L, 2, 2) != 0 ? "Z source: G_ZS_PRIM" : "Z source: G_ZS_PIXEL");
    add(lines, format("Z compare: %d", int(bits(L, 4, 4))));
    add(lines, format("Z update: %d", int(bits(L, 5, 5))));
    add(lines, format("Z mode: %s", ZMode[bits(L, 10, 11)]));
    const bool forceBlender = bits(L, 14, 14) != 0;
    add(lines, format("Force blender: %d", int(forceBlender)));

    // The analysis takes both words as one 64-bit value with the high word on top; the cast comes
    // first so that the shift keeps its bits.
    const BlenderAnalysis analysis = analyzeBlender((uint64_t(H) << 32) | L);
    const uint32_t cycleType = bits(H, 20, 21);
    // Two-cycle mode uses 2 blender cycles, one-cycle mode 1, and copy and fill modes none.
    const int cyclesUsed = cycleType == 1 ? 2 : cycleType == 0 ? 1 : 0;
    // Without the force bit the last cycle used is not counted as computed: two-cycle mode gives 1
    // and one-cycle mode 0.
    const int cyclesComputed = forceBlender ? cyclesUsed : cycleType == 1 ? 1 : 0;
    add(lines, format("Blender cycles used: %d", cyclesUsed));
    add(lines, format("Blender cycles computed: %d", cyclesComputed));
    add(lines, format("Blender simple emulation: %d", int(analysis.standard)));
    if (!analysis.standard) {
        add(lines, format("Blender approximation: %d", int(analysis.fastPathClass)));
    }
    for (int i = 0; i < 2; i++) {
        // Cycle 1's selectors sit two bits below those of cycle 0: P is in bits 30-31 for cycle 0
        // and 28-29 for cycle 1.
        const uint32_t shift = i == 0 ? 0 : 2;
        const char *p = BlenderColorNames[bits(L, 30 - shift, 31 - shift)];
        const char *a = BlenderAlphaNames[bits(L, 26 - shift, 27 - shift)];
        const char *m = BlenderColorNames[bits(L, 22 - shift, 23 - shift)];
        const char *b = BlenderOneMinusNames[bits(L, 18 - shift, 19 - shift)];
        add(lines, format("Cycle #%d:", i));
        add(lines, format("P: %s", p), 1);
        add(lines, format("M: %s", m), 1);
        add(lines, format("A: %s", a), 1);
        add(lines, format("B: %s", b), 1);
        add(lines, format("Color = (%s * %s + %s * %s)", p, a, m, b), 1);
        // The divisor is shown for the last computed cycle alone. When none is computed the
        // comparison is with -1, so neither cycle gets it.
        if (i == cyclesComputed - 1) {
            add(lines, format(" / (%s + %s)", a, b), 1, true);
        }
        if (!analysis.standard) {
            const BlenderAnalysis::Cycle &cycle = analysis.cycles[i];
            add(lines, format("Passthrough: %d", int(cycle.constantOrPass)), 1);
            add(lines, format("Numerator can overflow: %d", int(cycle.unusualDivisor)), 1);
            add(lines, format("Uses framebuffer color: %d", int(cycle.readsMemory)), 1);
        }
    }
    return lines;
}

// The two-bit fields go through one table, where low is the field's lowest bit and the names are
// in value order. The single-bit flags follow separately.
std::vector<TextLine> otherModeHighLines(uint32_t H) {
    struct Field {
        const char *label;
        uint32_t low;
        const char *names[4];
    };
    static constexpr Field Fields[] = {
        {"Cycle type:", 20, {"G_CYC_1CYCLE", "G_CYC_2CYCLE", "G_CYC_COPY", "G_CYC_FILL"}},
        {"Texture filtering:", 12, {"G_TF_POINT", "Unknown", "G_TF_BILERP", "G_TF_AVERAGE"}},
        {"Texture detail:", 17, {"G_TD_CLAMP", "G_TD_SHARPEN", "G_TD_DETAIL", "G_TD_SHARPEN | G_TD_DETAIL"}},
        {"Texture LUT:", 14, {"G_TT_NONE", "Unknown", "G_TT_RGBA16", "G_TT_IA16"}},
        {"Alpha Dither:", 4, {"G_AD_PATTERN", "G_AD_NOTPATTERN", "G_AD_NOISE", "G_AD_DISABLE"}},
        {"RGB Dither:", 6, {"G_CD_MAGICSQ", "G_CD_BAYER", "G_CD_NOISE", "G_CD_DISABLE"}},
    };
    std::vector<TextLine> lines;
    for (const Field &field : Fields) {
        addLabelled(lines, field.label, field.names[bits(H, field.low, field.low + 1)]);
    }
    add(lines, format("Combiner key: %s", bits(H, 8, 8) != 0 ? "G_CK_KEY" : "G_CK_NONE"));
    add(lines, format("Texture LOD: %s", bits(H, 16, 16) != 0 ? "G_TL_LOD" : "G_TL_TILE"));
    add(lines, format("Texture perspective: %s", bits(H, 19, 19) != 0 ? "G_TP_PERSP" : "G_TP_NONE"));
    return lines;
}

// The cull and smooth shading masks are supplied by the caller, while the other bit positions are
// fixed here.
std::vector<TextLine> geometryModeLines(uint32_t G, uint32_t cullMask, uint32_t smoothShadingMask) {
    std::vector<TextLine> lines;
    add(lines, format("Lighting: %d", int(bits(G, 17, 17))));
    add(lines, format("Point lighting: %d", int(bits(G, 22, 22))));
    add(lines, format("Texture gen: %d", int(bits(G, 18, 18))));
    add(lines, format("Texture gen linear: %d", int(bits(G, 19, 19))));
    add(lines, format("Fog: %d", int(bits(G, 16, 16))));
    // Printed as masked, without shifting down: a mask of 0x600 with just 0x400 set shows 1024.
    add(lines, format("Cull flags: %u", G & cullMask));
    add(lines, format("Shading: %u", bits(G, 2, 2)));
    add(lines, format("Shading smooth: %u", (G & smoothShadingMask) != 0 ? 1u : 0u));
    return lines;
}

// ImGui's indent is cumulative, so the level reached so far is tracked and only the difference is
// applied. Lines placed beside another leave it unchanged.
void drawTextLines(const std::vector<TextLine> &lines) {
    uint32_t indent = 0;
    for (const TextLine &line : lines) {
        if (line.beside) {
            ImGui::SameLine();
        } else {
            for (; indent < line.indent; indent++) {
                ImGui::Indent();
            }
            for (; indent > line.indent; indent--) {
                ImGui::Unindent();
            }
        }
        // Drawn unformatted, so a percent sign in the text is shown as it is.
        ImGui::TextUnformatted(line.text.c_str());
    }
    // Returns to the starting level, or widgets drawn later in the same window would stay shifted.
    for (; indent > 0; indent--) {
        ImGui::Unindent();
    }
}

namespace {

void drawNamed(const char *label, const std::string &name) {
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::TextUnformatted(name.c_str());
}

}  // namespace

void drawImageFormat(const char *label, uint8_t value) {
    drawNamed(label, imageFormatName(value));
}

void drawPixelSize(const char *label, uint8_t value) {
    drawNamed(label, pixelSizeName(value));
}

void drawTileAddressing(const char *label, uint8_t value) {
    drawNamed(label, tileAddressingName(value));
}

}  // namespace DLR
