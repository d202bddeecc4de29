#pragma once
// The renderer keeps text in UTF-8; this is its one conversion to UTF-16.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win32 {

class Utf8ConversionException : public std::runtime_error {
public:
    enum class ConversionType : uint32_t { FromUtf8ToUtf16 = 0 };

    // The system's "no Unicode translation" error.
    static constexpr uint32_t NoUnicodeTranslation = 1113;

    Utf8ConversionException(const char *message, uint32_t errorCode, ConversionType type)
        : std::runtime_error(message), errorCode_(errorCode), type_(type) {}

    uint32_t errorCode() const { return errorCode_; }
    ConversionType direction() const { return type_; }

private:
    uint32_t errorCode_;
    ConversionType type_;
};

// Strict conversion: an ill-formed sequence (stray continuation byte,
// overlong form, surrogate, value above U+10FFFF, cut-off sequence) throws
// Utf8ConversionException; zero bytes are converted like any other.
// Inputs longer than 2147483647 bytes throw std::overflow_error.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace win32
