// Font faces: FreeType reads each face's names and style, HarfBuzz shapes
// runs of text with it. Advances are computed at the face's design units
// and scaled to the size, which also serves colour bitmap faces.
#include "font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <atomic>
#include <map>
#include <mutex>

#include "rml/string_utilities.h"
#include "rml/system_interface.h"

namespace Rml::fonts {

struct FaceRecord {
    String path;
    String family;  // lower case, for matching
    bool italic = false;
    int weight = 400;
    bool fallback = false;
    bool variable = false;
    FT_Face ft = nullptr;
    hb_face_t* hb_face = nullptr;
    std::map<int, hb_font_t*> fonts;  // by weight (one entry unless variable)
    float units_per_em = 1000;

    hb_font_t* font_for(int wanted_weight) {
        int key = variable ? wanted_weight : 0;
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        hb_font_t* font = hb_font_create(hb_face);
        hb_font_set_scale(font, static_cast<int>(units_per_em), static_cast<int>(units_per_em));
        if (variable) {
            hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(wanted_weight)};
            hb_font_set_variations(font, &variation, 1);
        }
        fonts.emplace(key, font);
        return font;
    }
    bool has_glyph(char32_t cp) {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(font_for(weight), cp, &glyph);
    }
};

namespace {

struct FontState {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<FaceRecord>> faces;
    std::unordered_map<String, float> widths;
    std::atomic<uint64_t> generation{0};
};

FontState& state() {
    static FontState* s = new FontState;
    return *s;
}

// Decodes UTF-8; a broken sequence yields U+FFFD and moves one byte on.
std::vector<char32_t> decode(const String& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

FaceRecord* best_face(FontState& s, const String& family, Style::FontStyle style, int weight) {
    String wanted = StringUtilities::ToLower(family);
    bool want_italic = style == Style::FontStyle::Italic;
    FaceRecord* best = nullptr;
    int best_score = 0;
    // Family first, then style, then the nearest weight; a face of another
    // family serves only when the family is unknown.
    for (const auto& face : s.faces) {
        if (face->fallback) continue;
        int score = 1;
        if (face->family == wanted) score += 100000;
        if (face->italic == want_italic) score += 10000;
        score += face->variable ? 5000 : 5000 - std::min(5000, std::abs(face->weight - weight) * 5);
        if (!best || score > best_score) {
            best = face.get();
            best_score = score;
        }
    }
    if (!best && !s.faces.empty()) best = s.faces.front().get();
    return best;
}

FaceRecord* face_for_character(FontState& s, FaceRecord* primary, char32_t cp) {
    if (primary->has_glyph(cp)) return primary;
    for (const auto& face : s.faces)
        if (face->fallback && face.get() != primary && face->has_glyph(cp)) return face.get();
    return primary;
}

float shape_run(FaceRecord* face, int weight, const std::vector<char32_t>& cps, size_t begin, size_t end) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(cps.data()), static_cast<int>(cps.size()),
                        static_cast<unsigned>(begin), static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face->font_for(weight), buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    int64_t advance = 0;
    for (unsigned i = 0; i < count; ++i) advance += positions[i].x_advance;
    hb_buffer_destroy(buffer);
    return static_cast<float>(advance) / face->units_per_em;
}

}  // namespace

FontChoice choose(const String& family, Style::FontStyle style, int weight, float size_px) {
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    return {best_face(s, family, style, weight), size_px};
}

FontMetrics metrics(const FontChoice& font) {
    FontMetrics out;
    if (!font.face) return out;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(font.face->font_for(font.face->weight), &extents);
    float scale = font.size_px / font.face->units_per_em;
    out.ascent = extents.ascender * scale;
    out.descent = -extents.descender * scale;
    out.line_height = (extents.ascender - extents.descender + extents.line_gap) * scale;
    out.found = true;
    return out;
}

float measure(const FontChoice& font, const String& text, float letter_spacing) {
    if (!font.face || text.empty()) return 0;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    String key = std::to_string(reinterpret_cast<uintptr_t>(font.face)) + '/' + std::to_string(font.size_px) + '/' +
                 std::to_string(letter_spacing) + '/' + text;
    if (auto it = s.widths.find(key); it != s.widths.end()) return it->second;

    std::vector<char32_t> cps = decode(text);
    float width = 0;
    size_t run_start = 0;
    FaceRecord* run_face = nullptr;
    for (size_t i = 0; i <= cps.size(); ++i) {
        FaceRecord* face = i < cps.size() ? face_for_character(s, font.face, cps[i]) : nullptr;
        if (i == cps.size() || (run_face && face != run_face)) {
            if (run_face) width += shape_run(run_face, font.face->weight, cps, run_start, i) * font.size_px;
            run_start = i;
        }
        run_face = face;
    }
    width += letter_spacing * static_cast<float>(cps.size());
    if (s.widths.size() > 100000) s.widths.clear();
    s.widths.emplace(std::move(key), width);
    return width;
}

uint64_t generation() { return state().generation.load(); }

void release_all() {
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    for (auto& face : s.faces) {
        for (auto& [weight, font] : face->fonts) hb_font_destroy(font);
        hb_face_destroy(face->hb_face);
        FT_Done_Face(face->ft);
    }
    s.faces.clear();
    s.widths.clear();
    ++s.generation;
}

}  // namespace Rml::fonts

namespace Rml {

bool LoadFontFace(const String& file_path, bool fallback_face, Style::FontWeight weight) {
    using namespace fonts;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.library && FT_Init_FreeType(&s.library) != 0) {
        Log::Message(Log::LT_ERROR, "Font engine: FreeType could not start");
        return false;
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(s.library, file_path.c_str(), 0, &ft) != 0) {
        Log::Message(Log::LT_ERROR, "Font engine: '%s' is not a readable font face", file_path.c_str());
        return false;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file_path.c_str());
    if (!blob) {
        FT_Done_Face(ft);
        Log::Message(Log::LT_ERROR, "Font engine: could not read '%s'", file_path.c_str());
        return false;
    }
    auto face = std::make_unique<FaceRecord>();
    face->path = file_path;
    face->ft = ft;
    face->hb_face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    face->units_per_em = static_cast<float>(std::max(1u, hb_face_get_upem(face->hb_face)));
    face->family = StringUtilities::ToLower(ft->family_name ? ft->family_name : "");
    face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    face->fallback = fallback_face;
    face->variable = FT_HAS_MULTIPLE_MASTERS(ft);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    int own_weight = os2 ? os2->usWeightClass : ((ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    face->weight = weight == Style::FontWeight::Auto ? own_weight : static_cast<int>(weight);
    s.faces.push_back(std::move(face));
    s.widths.clear();
    ++s.generation;
    return true;
}

FontMetrics GetFontMetrics(const String& family, Style::FontStyle style, int weight, float size_px) {
    return fonts::metrics(fonts::choose(family, style, weight, size_px));
}

float GetStringWidth(const String& text, const String& family, Style::FontStyle style, int weight, float size_px,
                     float letter_spacing) {
    return fonts::measure(fonts::choose(family, style, weight, size_px), text, letter_spacing);
}

String GetFaceFamilyForCharacter(char32_t code_point, const String& family, Style::FontStyle style, int weight) {
    using namespace fonts;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    FaceRecord* primary = best_face(s, family, style, weight);
    if (!primary) return {};
    FaceRecord* face = face_for_character(s, primary, code_point);
    return face->has_glyph(code_point) ? face->family : String();
}

}  // namespace Rml
