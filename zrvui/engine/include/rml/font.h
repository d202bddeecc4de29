#pragma once
// Font faces: loaded from files, found by family, style and weight.
#include "rml/property_id.h"
#include "rml/types.h"

namespace Rml {

// Loads a face from a file. A fallback face supplies the glyphs that the
// chosen face lacks. With weight Auto the face's own weight is used; a
// variable face is set to the given weight through its weight axis.
// A family name given replaces the face's own: documents find the face by
// it. Answers false, with a log line, when the file is not a usable face.
bool LoadFontFace(const String& file_path, bool fallback_face = false,
                  Style::FontWeight weight = Style::FontWeight::Auto, const String& family = {});

// Vertical metrics of a face at a size, in pixels.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;  // positive, below the baseline
    float line_height = 0;
    bool found = false;
};

// The metrics of the face that family, style and weight choose.
FontMetrics GetFontMetrics(const String& family, Style::FontStyle style, int weight, float size_px);
// The advance of text set in that face, with the fallback faces for
// characters it lacks (letter spacing added after each character).
float GetStringWidth(const String& text, const String& family, Style::FontStyle style, int weight, float size_px,
                     float letter_spacing = 0);
// The family of the face that would draw the code point, or empty.
String GetFaceFamilyForCharacter(char32_t code_point, const String& family, Style::FontStyle style, int weight);

}  // namespace Rml
