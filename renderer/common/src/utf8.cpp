#include "dlr/common/utf8.h"

#include <climits>

namespace win32 {

namespace {

[[noreturn]] void invalidSequence() {
    throw Utf8ConversionException("Invalid UTF-8 sequence found in input string.",
                                  Utf8ConversionException::NoUnicodeTranslation,
                                  Utf8ConversionException::ConversionType::FromUtf8ToUtf16);
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    if (utf8.size() > static_cast<size_t>(INT_MAX)) {
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
    }

    std::u16string result;
    result.reserve(utf8.size());
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        const uint32_t lead = *p++;
        if (lead < 0x80) {
            result.push_back(static_cast<char16_t>(lead));
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            invalidSequence();
        }
        if (end - p < extra) {
            invalidSequence();
        }
        for (int i = 0; i < extra; i++) {
            const uint32_t c = *p++;
            if ((c & 0xC0) != 0x80) {
                invalidSequence();
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            invalidSequence();
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(cp));
        }
    }
    return result;
}

}  // namespace win32
