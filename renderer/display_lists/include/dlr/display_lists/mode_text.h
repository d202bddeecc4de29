#pragma once
// The display processor's state in the names of the console's graphics
// library, as the debugger shows it: tile formats, sizes and addressing, the
// combiner's formulas, the other-mode words with the blender of both cycles
// and the geometry mode. The texts are built as lines first, so they can be
// read without a UI, then drawn as Dear ImGui text.
#include <cstdint>
#include <string>
#include <vector>

namespace DLR {

// One text line; beside: on the line before it (SameLine); indent: the
// nesting steps below the node's own level.
struct TextLine {
    std::string text;
    bool beside = false;
    uint32_t indent = 0;

    friend bool operator==(const TextLine &, const TextLine &) = default;
};

// The name of the value, with "Unknown (%d)" filled in for values without one.
std::string imageFormatName(uint8_t format);
std::string pixelSizeName(uint8_t size);
std::string tileAddressingName(uint8_t mode);

// (N(a)(a) - N(b)(b)) * N(c)(c) + N(d)(d) of the combine command's words for
// cycle 0 or 1.
std::string colorCombinerFormula(uint32_t w0, uint32_t w1, uint32_t cycle);
std::string alphaCombinerFormula(uint32_t w0, uint32_t w1, uint32_t cycle);

// The node contents of the other-mode low word (with the blender; the high
// word gives the cycle type), of the high word and of the geometry mode in
// the renderer's layout.
std::vector<TextLine> otherModeLowLines(uint32_t otherModeL, uint32_t otherModeH);
std::vector<TextLine> otherModeHighLines(uint32_t otherModeH);
std::vector<TextLine> geometryModeLines(uint32_t geometryMode, uint32_t cullMask, uint32_t smoothShadingMask);

// Dear ImGui output into the current window.
void drawTextLines(const std::vector<TextLine> &lines);
// The label as a line and the value's name beside it.
void drawImageFormat(const char *label, uint8_t format);
void drawPixelSize(const char *label, uint8_t size);
void drawTileAddressing(const char *label, uint8_t mode);

}  // namespace DLR
