/*
 * Checks the conversion from UTF-8 to UTF-16: well-formed text comes out whole, and ill-formed
 * bytes raise one kind of exception with fixed details.
 */
#include <gtest/gtest.h>

#include <string>

#include "dlr/common/utf8.h"

using win32::Utf8ConversionException;
using win32::Utf8ToUtf16;

TEST(Utf8ToUtf16, ConvertsTextKeepingZeroBytes) {
    EXPECT_TRUE(Utf8ToUtf16("").empty());
    EXPECT_EQ(Utf8ToUtf16("DLR Workload"), u"DLR Workload");
    // The length is passed explicitly because a string built from the bare literal would end at
    // the zero byte.
    EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    // Two, three and four bytes; the last becomes a surrogate pair.
    EXPECT_EQ(Utf8ToUtf16("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00E9\u20AC\U0001F600");
}

TEST(Utf8ToUtf16, IllFormedSequencesThrow) {
    const char *cases[] = {
        "\x80",              // lone continuation byte
        "ab\xC3",            // cut-off sequence
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xC3\x28",          // bad continuation
        "\xFF",
    };
    for (const char *text : cases) {
        // The exception object itself is needed, since its message, code and direction are checked
        // as well as its type.
        try {
            Utf8ToUtf16(text);
            ADD_FAILURE() << "no exception for " << testing::PrintToString(std::string(text));
        } catch (const Utf8ConversionException &e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
            EXPECT_EQ(e.errorCode(), 1113u);
            EXPECT_EQ(e.direction(), Utf8ConversionException::ConversionType::FromUtf8ToUtf16);
        }
    }
}
