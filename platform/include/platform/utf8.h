/*
 * Both directions are plain bit arithmetic on values, with no locale and no shared state. The
 * encoder picks a length of one to four bytes from the size of the code point, while the decoder
 * gets the length from the lead byte and checks the assembled value before it writes any UTF-16.
 */
#pragma once
// UTF-8 encoding of one code point, and strict decoding of UTF-8 to UTF-16.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Appends to what out holds. cp is not checked for surrogates or the upper limit, so the caller
// passes a valid code point.
inline void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

inline std::string utf8(char32_t cp) {
    std::string out;
    append_utf8(out, cp);
    return out;
}

// Strict decoding: false for an ill-formed sequence (stray continuation
// byte, overlong form, surrogate, value above U+10FFFF, cut-off sequence),
// with `out` then holding what was decoded before it. Zero bytes decode like
// any other.
inline bool utf8_to_utf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    // UTF-16 never needs more units than UTF-8 has bytes, so this one reservation is enough.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const uint32_t lead = *p++;
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t minimum;
        // C0 and C1 could only begin overlong forms of values below 0x80.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // Checked before the loop, which reads extra bytes without looking at end.
        if (end - p < extra) {
            return false;
        }
        for (int i = 0; i < extra; i++) {
            const uint32_t c = *p++;
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // E0 80 80 gives 0, below its minimum of 0x800; F4 90 80 80 gives 0x110000, above the
        // limit.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        // U+1F600 leaves 0xF600, which splits into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return true;
}

}  // namespace platform
