// Font faces: FreeType reads each face's names and style, HarfBuzz shapes
// runs of text with it. Advances are computed at the face's design units
// and scaled to the size, which also serves colour bitmap faces.
#include "font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "rml/string_utilities.h"
#include "rml/system_interface.h"

namespace Rml::fonts {

// One loaded face as both libraries see it: ft supplies names, style flags and glyph images,
// hb_face supplies shaping. The state keeps each record behind a unique_ptr, so raw pointers in
// FontChoice and ShapedGlyph stay valid while the list of faces grows; release_all ends their
// life.
struct FaceRecord {
    String path;
    String family;  // lower case, for matching
    bool italic = false;
    int weight = 400;
    // best_face passes fallback faces over unless nothing else is loaded; face_for_character tries
    // them when the primary face lacks a character.
    bool fallback = false;
    bool variable = false;
    FT_Face ft = nullptr;
    hb_face_t* hb_face = nullptr;
    std::map<int, hb_font_t*> fonts;  // by weight (one entry unless variable)
    // Doubles as the HarfBuzz scale, so positions divided by it are in ems and need only the pixel
    // size as a factor. LoadFontFace keeps it at 1 or more, as it is a divisor.
    float units_per_em = 1000;

    // Creates the HarfBuzz font for a weight on first use and keeps it. A face that is not
    // variable stores one font under key 0 whatever weight is asked; a variable one asked for 400
    // and 700 ends up with two. The record owns the result, and the caller holds the state's mutex
    // because the map may grow.
    hb_font_t* font_for(int wanted_weight) {
        int key = variable ? wanted_weight : 0;
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        hb_font_t* font = hb_font_create(hb_face);
        // With the scale equal to the units per em, one position unit is one design unit, so a
        // font serves every pixel size. An advance of 1024 in a 2048-unit face is 0.5 em, or 8 px
        // at size 16.
        hb_font_set_scale(font, static_cast<int>(units_per_em), static_cast<int>(units_per_em));
        if (variable) {
            hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(wanted_weight)};
            hb_font_set_variations(font, &variation, 1);
        }
        fonts.emplace(key, font);
        return font;
    }
    // Asks for the character's nominal glyph at the face's own weight. It may create that font, so
    // it needs the mutex just as font_for does.
    bool has_glyph(char32_t cp) {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(font_for(weight), cp, &glyph);
    }
};

namespace {

// The mutex guards everything here but generation, which is atomic so that it can be read without
// the lock. It also covers the FreeType faces themselves, whose current size and glyph slot
// render_glyph changes.
struct FontState {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<FaceRecord>> faces;
    std::unordered_map<String, float> widths;
    std::unordered_map<String, std::vector<ShapedGlyph>> shaped;  // drawn runs, by the same key
    std::atomic<uint64_t> generation{0};
};

// The object is never deleted, so it can still be used while other static objects are destroyed at
// exit. release_all empties it but keeps the FreeType library for later loads.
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
        // The top bits of the lead byte give the sequence length: 0xE2 shifted right by 4 is 14,
        // so three bytes. A continuation byte in lead position matches none of the patterns and
        // gives 0.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text counts as broken, which keeps the reads of
        // text[i + k] below inside the string.
        if (length == 0 || i + length > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. Each continuation byte then adds six bits.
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

// Scores every face that is not a fallback and keeps the highest; on a tie the face loaded first
// stays. For an italic 700 request, an upright 400 face of the right family scores 1 + 100000 +
// 3500 and beats an italic 700 face of another family at 1 + 10000 + 5000. Null comes back only
// when no face is loaded.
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
        // A variable face scores like an exact weight. Others lose 5 points per unit of distance,
        // so 400 asked as 700 gives 3500, and from a distance of 1000 on nothing is left.
        score += face->variable ? 5000 : 5000 - std::min(5000, std::abs(face->weight - weight) * 5);
        if (!best || score > best_score) {
            best = face.get();
            best_score = score;
        }
    }
    // With only fallback faces loaded the loop finds nothing, and the first of them serves as the
    // primary face.
    if (!best && !s.faces.empty()) best = s.faces.front().get();
    return best;
}

// Fallback faces are tried in the order they were loaded. When none has the character the primary
// face is answered, so the result is never null and the text shows that face's missing glyph.
FaceRecord* face_for_character(FontState& s, FaceRecord* primary, char32_t cp) {
    if (primary->has_glyph(cp)) return primary;
    for (const auto& face : s.faces)
        if (face->fallback && face.get() != primary && face->has_glyph(cp)) return face.get();
    return primary;
}

// Splits the code points into runs of one face (the primary face, or the
// first fallback face that has the character) and hands each run on.
template <typename F>
void for_each_run(FontState& s, FaceRecord* primary, const std::vector<char32_t>& cps, F&& run) {
    size_t run_start = 0;
    FaceRecord* run_face = nullptr;
    // The loop goes one step past the end, where the face is null, to hand on the last run.
    // Characters served by faces P, P, F, P give the runs [0, 2), [2, 3) and [3, 4); empty input
    // gives none.
    for (size_t i = 0; i <= cps.size(); ++i) {
        FaceRecord* face = i < cps.size() ? face_for_character(s, primary, cps[i]) : nullptr;
        if (i == cps.size() || (run_face && face != run_face)) {
            if (run_face) run(run_face, run_start, i);
            run_start = i;
        }
        run_face = face;
    }
}

// Shapes cps[begin, end) with the face; the buffer is the caller's to destroy.
hb_buffer_t* shape_buffer(FaceRecord* face, int weight, const std::vector<char32_t>& cps, size_t begin, size_t end) {
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is passed with the run's offset and length, so HarfBuzz sees the characters
    // around the run as context. Cluster values are then indices into cps.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(cps.data()), static_cast<int>(cps.size()),
                        static_cast<unsigned>(begin), static_cast<int>(end - begin));
    // Direction, script and language are not set by the callers, so HarfBuzz takes them from the
    // run's own characters.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face->font_for(weight), buffer, nullptr, 0);
    return buffer;
}

// Answers the run's advance in ems; measure multiplies by the pixel size. Summing whole design
// units before the one division keeps rounding errors from adding up over a long run.
float shape_run(FaceRecord* face, int weight, const std::vector<char32_t>& cps, size_t begin, size_t end) {
    hb_buffer_t* buffer = shape_buffer(face, weight, cps, begin, end);
    unsigned count = 0;
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    int64_t advance = 0;
    for (unsigned i = 0; i < count; ++i) advance += positions[i].x_advance;
    hb_buffer_destroy(buffer);
    return static_cast<float>(advance) / face->units_per_em;
}

// Straight alpha from FreeType's premultiplied BGRA.
void unpremultiply_bgra(const FT_Bitmap& bitmap, std::vector<byte>& out) {
    out.resize(size_t(bitmap.width) * bitmap.rows * 4);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // FreeType's pitch is negative for bitmaps stored bottom-up, so the row offset has to be
        // worked out in a signed type.
        const byte* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            const byte* p = row + x * 4;
            byte* o = &out[(size_t(y) * bitmap.width + x) * 4];
            int a = p[3];
            // Divides the colour by its alpha with rounding: 64 at alpha 128 becomes (64 * 255 +
            // 64) / 128 = 128. Alpha 0 gives 0 rather than a division by zero, and the cap holds
            // colours that exceed their alpha.
            auto straight = [a](int c) { return static_cast<byte>(a ? std::min(255, (c * 255 + a / 2) / a) : 0); };
            o[0] = straight(p[2]), o[1] = straight(p[1]), o[2] = straight(p[0]), o[3] = static_cast<byte>(a);
        }
    }
}

// Scales an RGBA image by averaging the source pixels under each target
// pixel (weighted by alpha so that edges do not darken).
std::vector<byte> scale_rgba(const std::vector<byte>& src, int sw, int sh, int dw, int dh) {
    std::vector<byte> out(size_t(dw) * dh * 4);
    for (int y = 0; y < dh; ++y) {
        // Target row y averages the source rows [y0, y1). Five rows scaled to two give 0 to 2 and
        // 2 to 5; when enlarging, the max still leaves one row, so n below is never 0.
        int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            uint64_t sum[4] = {}, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const byte* p = &src[(size_t(sy) * sw + sx) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += uint64_t(p[c]) * p[3];
                    sum[3] += p[3];
                    ++n;
                }
            byte* o = &out[(size_t(y) * dw + x) * 4];
            // The alpha-weighted sum is divided by the alpha sum: an opaque red pixel averaged
            // with a clear one keeps red at 255, while alpha becomes 255 / 2 = 127.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<byte>(sum[3] ? sum[c] / sum[3] : 0);
            o[3] = static_cast<byte>(sum[3] / n);
        }
    }
    return out;
}

// The cache key of a run: face, size and spacing as raw bytes, then the text.
String run_key(const FontChoice& font, float letter_spacing, const String& text) {
    // The prefix has a fixed length, so the text behind it cannot run into the numbers. The weight
    // is not part of the key, because shaping takes it from the face.
    String key(sizeof font.face + 2 * sizeof(float), '\0');
    std::memcpy(key.data(), &font.face, sizeof font.face);
    std::memcpy(key.data() + sizeof font.face, &font.size_px, sizeof(float));
    std::memcpy(key.data() + sizeof font.face + sizeof(float), &letter_spacing, sizeof(float));
    return key + text;
}

}  // namespace

// Pairs the best face with the size. The face is null only when none is loaded, which metrics,
// measure and shape each check first; the pointer must not be used after release_all.
FontChoice choose(const String& family, Style::FontStyle style, int weight, float size_px) {
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    return {best_face(s, family, style, weight), size_px};
}

// Reads the horizontal extents at the face's own weight in design units and scales them to pixels.
// The lock is needed although nothing is cached here, as font_for may create the font.
FontMetrics metrics(const FontChoice& font) {
    FontMetrics out;
    if (!font.face) return out;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(font.face->font_for(font.face->weight), &extents);
    float scale = font.size_px / font.face->units_per_em;
    out.ascent = extents.ascender * scale;
    // HarfBuzz gives the descender as a negative number below the baseline: -200 in a 1000-unit
    // face at size 20 becomes a descent of 4.
    out.descent = -extents.descender * scale;
    out.line_height = (extents.ascender - extents.descender + extents.line_gap) * scale;
    out.found = true;
    return out;
}

// Answers from the width cache, or decodes the text, splits it into runs by face and adds up their
// shaped advances.
float measure(const FontChoice& font, const String& text, float letter_spacing) {
    if (!font.face || text.empty()) return 0;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    String key = run_key(font, letter_spacing, text);
    if (auto it = s.widths.find(key); it != s.widths.end()) return it->second;

    std::vector<char32_t> cps = decode(text);
    float width = 0;
    for_each_run(s, font.face, cps, [&](FaceRecord* face, size_t begin, size_t end) {
        // A fallback run is shaped at the primary face's weight too, which matters only when the
        // fallback face is variable.
        width += shape_run(face, font.face->weight, cps, begin, end) * font.size_px;
    });
    // Spacing is added once per code point, the last one included: three characters at 2 px add 6.
    width += letter_spacing * static_cast<float>(cps.size());
    // The whole cache is dropped once it is too large. No order of use is kept, and any width can
    // be worked out again.
    if (s.widths.size() > 100000) s.widths.clear();
    s.widths.emplace(std::move(key), width);
    return width;
}

// Walks the same runs as measure but keeps the glyphs. The pen carries on from run to run, so
// glyphs of different faces line up on one baseline.
std::vector<ShapedGlyph> shape(const FontChoice& font, const String& text, float letter_spacing) {
    std::vector<ShapedGlyph> out;
    if (!font.face || text.empty()) return out;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    String key = run_key(font, letter_spacing, text);
    if (auto it = s.shaped.find(key); it != s.shaped.end()) return it->second;
    std::vector<char32_t> cps = decode(text);
    float pen = 0;
    for_each_run(s, font.face, cps, [&](FaceRecord* face, size_t begin, size_t end) {
        hb_buffer_t* buffer = shape_buffer(face, font.face->weight, cps, begin, end);
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        float scale = font.size_px / face->units_per_em;
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, codepoint holds the glyph index in this face. HarfBuzz's y grows
            // upwards, so the offset is negated for ShapedGlyph's downward y.
            out.push_back({face, infos[i].codepoint, pen + positions[i].x_offset * scale, -positions[i].y_offset * scale});
            pen += positions[i].x_advance * scale;
            // Letter spacing follows each character: once per cluster.
            if (i + 1 == count || infos[i + 1].cluster != infos[i].cluster) pen += letter_spacing;
        }
        hb_buffer_destroy(buffer);
    });
    if (s.shaped.size() > 20000) s.shaped.clear();
    s.shaped.emplace(std::move(key), out);
    return out;
}

// Holds the lock throughout, because the size, the variation coordinates and the glyph slot all
// belong to the shared FT_Face. An early false leaves out as it was.
bool render_glyph(FaceRecord* face, uint32_t index, float size_px, GlyphImage& out) {
    if (!face || size_px <= 0) return false;
    FontState& s = state();
    std::lock_guard lock(s.mutex);
    FT_Face ft = face->ft;
    // A variable face renders at the weight it was loaded for, as it shapes.
    if (face->variable) {
        FT_MM_Var* axes = nullptr;
        if (FT_Get_MM_Var(ft, &axes) == 0) {
            std::vector<FT_Fixed> coordinates(axes->num_axis);
            for (FT_UInt i = 0; i < axes->num_axis; ++i) {
                const FT_Var_Axis& axis = axes->axis[i];
                // Coordinates are 16.16 fixed point, so weight 700 is 700 * 65536, held within the
                // axis's range. The other axes stay at their defaults.
                coordinates[i] = axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')
                                     ? std::clamp<FT_Fixed>(FT_Fixed(face->weight) * 65536, axis.minimum, axis.maximum)
                                     : axis.def;
            }
            FT_Set_Var_Design_Coordinates(ft, axes->num_axis, coordinates.data());
            FT_Done_MM_Var(s.library, axes);
        }
    }
    float scale = 1;
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (FT_HAS_COLOR(ft)) flags |= FT_LOAD_COLOR;
    if (!FT_IS_SCALABLE(ft) && ft->num_fixed_sizes > 0) {
        // The smallest strike at least as large as wanted, else the largest.
        int best = 0;
        // With strikes of 20, 32 and 109 px, a wish for 24 moves from 20 to 32 and stays there,
        // while a wish for 200 climbs to 109. y_ppem counts in 1/64 px.
        for (int i = 0; i < ft->num_fixed_sizes; ++i) {
            float ppem = ft->available_sizes[i].y_ppem / 64.0f;
            float best_ppem = ft->available_sizes[best].y_ppem / 64.0f;
            bool fits = ppem >= size_px, best_fits = best_ppem >= size_px;
            if ((fits && (!best_fits || ppem < best_ppem)) || (!fits && !best_fits && ppem > best_ppem)) best = i;
        }
        if (FT_Select_Size(ft, best) != 0) return false;
        scale = size_px / (ft->available_sizes[best].y_ppem / 64.0f);
    } else if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(size_px * 64)), 72, 72) != 0) {
        return false;
    }
    if (FT_Load_Glyph(ft, index, flags) != 0 || FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    // This refers to the face's glyph slot, which the next load overwrites, so the pixels are
    // copied into out while the lock is held.
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    out = {};
    out.left = ft->glyph->bitmap_left;
    out.top = ft->glyph->bitmap_top;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
        out.colour = true;
        unpremultiply_bgra(bitmap, out.rgba);
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Starts fully white and opaque; the loop then writes only the alpha, as the coverage.
        out.rgba.assign(size_t(w) * h * 4, 255);
        for (int y = 0; y < h; ++y) {
            const byte* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
            for (int x = 0; x < w; ++x) {
                // Mono bitmaps pack eight pixels to a byte, highest bit first: x = 10 reads bit 5
                // of byte 1.
                byte a = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) * 255;
                out.rgba[(size_t(y) * w + x) * 4 + 3] = a;
            }
        }
    } else {
        return false;
    }
    // Only a strike of another size needs scaling. An empty image has no pixels to average and is
    // left alone.
    if (scale != 1 && w > 0 && h > 0) {
        int dw = std::max(1, static_cast<int>(std::lround(w * scale)));
        int dh = std::max(1, static_cast<int>(std::lround(h * scale)));
        out.rgba = scale_rgba(out.rgba, w, h, dw, dh);
        out.left = static_cast<int>(std::lround(out.left * scale));
        out.top = static_cast<int>(std::lround(out.top * scale));
        w = dw, h = dh;
    }
    out.width = w;
    out.height = h;
    return true;
}

// Moves on with each successful load and with release_all, so a holder of measured results can
// tell by a changed number that the faces changed.
uint64_t generation() { return state().generation.load(); }

// HarfBuzz fonts go before their face. Both caches must be cleared as well: their keys and glyphs
// hold face addresses, which a later record could get again.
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
    s.shaped.clear();
    ++s.generation;
}

}  // namespace Rml::fonts

namespace Rml {

// Opens the file with FreeType and again with HarfBuzz, and adds the record only when both have
// succeeded, so a failed load leaves the list of faces as it was.
bool LoadFontFace(const String& file_path, bool fallback_face, Style::FontWeight weight, const String& family) {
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
        // No record owns the FreeType face yet, so it has to be closed by hand here.
        FT_Done_Face(ft);
        Log::Message(Log::LT_ERROR, "Font engine: could not read '%s'", file_path.c_str());
        return false;
    }
    auto face = std::make_unique<FaceRecord>();
    face->path = file_path;
    face->ft = ft;
    face->hb_face = hb_face_create(blob, 0);
    // The HarfBuzz face holds its own reference to the blob, so this one can go.
    hb_blob_destroy(blob);
    face->units_per_em = static_cast<float>(std::max(1u, hb_face_get_upem(face->hb_face)));
    // A family name given by the caller replaces the file's own. It is stored in lower case
    // because best_face lowers only the name it looks for.
    face->family = StringUtilities::ToLower(!family.empty() ? family : ft->family_name ? ft->family_name : "");
    face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    face->fallback = fallback_face;
    face->variable = FT_HAS_MULTIPLE_MASTERS(ft);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // The OS/2 table gives the weight as a number; without that table only the bold flag is left
    // to go by.
    int own_weight = os2 ? os2->usWeightClass : ((ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    face->weight = weight == Style::FontWeight::Auto ? own_weight : static_cast<int>(weight);
    s.faces.push_back(std::move(face));
    // A new fallback face may now supply characters that cached runs took from elsewhere, so
    // earlier widths and glyphs no longer hold.
    s.widths.clear();
    s.shaped.clear();
    ++s.generation;
    return true;
}

// choose gives the lock back before metrics takes it. The mutex is not recursive, so these calls
// must not be made with it held.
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
    // face_for_character answers the primary face even when no face has the character, so the
    // glyph is asked for once more; an empty string then means that no face has it.
    FaceRecord* face = face_for_character(s, primary, code_point);
    return face->has_glyph(code_point) ? face->family : String();
}

}  // namespace Rml
