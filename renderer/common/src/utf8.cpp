/*
 * Converts UTF-8 to UTF-16 through the platform layer and reports a failed conversion as an
 * exception.
 */
#include "dlr/common/utf8.h"

#include <climits>

#include "platform/utf8.h"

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
    // Runs before the platform call, so input longer than INT_MAX bytes throws std::overflow_error
    // and is never converted.
    if (utf8.size() > static_cast<size_t>(INT_MAX)) {
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
    }

    std::u16string result;
    if (!platform::utf8_to_utf16(utf8, result)) {
        invalidSequence();
    }
    return result;
}

}  // namespace win32
