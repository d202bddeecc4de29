#pragma once
// Engine-internal: faces on FreeType, shaping with HarfBuzz, and a cache
// of measured words.
#include "rml/font.h"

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
// Counts faces loaded so far; layouts depend on it.
uint64_t generation();
// Releases every face (the engine's shut-down).
void release_all();

}  // namespace Rml::fonts
