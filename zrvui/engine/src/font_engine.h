#pragma once
// Engine-internal: faces on FreeType, shaping with HarfBuzz, and a cache
// of measured words.
#include "rml/font.h"

#include <vector>

namespace Rml::fonts {

struct FaceRecord;

// A face chosen for a family, style and weight (null when no face is loaded).
struct FontChoice {
    FaceRecord* face = nullptr;
    float size_px = 0;
};

FontChoice choose(const String& family, Style::FontStyle style, int weight, float size_px);
FontMetrics metrics(const FontChoice& font);
// Shaped advance of a run of UTF-8 text; missing glyphs come from the
// fallback faces. Results are cached by face, size, spacing and text.
float measure(const FontChoice& font, const String& text, float letter_spacing);
// One shaped glyph: its face and index, and its pen position in pixels
// from the run's start on the baseline (y grows downwards).
struct ShapedGlyph {
    FaceRecord* face = nullptr;
    uint32_t index = 0;
    float x = 0, y = 0;
};
// The glyphs of a run of UTF-8 text, from the same faces and runs that
// measure uses, so that drawn text fills the measured width.
std::vector<ShapedGlyph> shape(const FontChoice& font, const String& text, float letter_spacing);

// A glyph's image: RGBA with straight alpha, white with coverage for
// outline glyphs, the glyph's own colours for colour bitmap glyphs; left
// and top place it from the pen position (top upwards from the baseline).
struct GlyphImage {
    int width = 0, height = 0;
    int left = 0, top = 0;
    bool colour = false;
    std::vector<byte> rgba;
};
// Renders a glyph at a pixel size; bitmap-only faces are scaled from their
// nearest strike. False when the face cannot render it.
bool render_glyph(FaceRecord* face, uint32_t index, float size_px, GlyphImage& out);

// Counts faces loaded so far; layouts depend on it.
uint64_t generation();
// Releases every face (the engine's shut-down).
void release_all();

}  // namespace Rml::fonts
