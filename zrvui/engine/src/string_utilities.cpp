/*
 * Trims, splits and lower-cases text by ASCII rules alone, whatever the locale. The splitter
 * passes its pieces through the trimmer and drops those left blank, so "a;; b" split at ';' gives
 * "a" and "b". Delimiters inside quotes or parentheses do not split.
 */
#include "rml/string_utilities.h"

namespace Rml::StringUtilities {

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
}  // namespace

String StripWhitespace(const String& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

void ExpandString(StringList& out, const String& text, char delimiter) {
    int depth = 0;
    char quote = 0;
    String part;
    auto flush = [&] {
        String trimmed = StripWhitespace(part);
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
        part.clear();
    };
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // An unmatched ')' must not push depth below zero, or the depth == 0 test would fail
            // and later delimiters would stop splitting.
            if (depth > 0) --depth;
        } else if (depth == 0 && (c == delimiter || (delimiter == ' ' && is_space(c)))) {
            flush();
            continue;
        }
        part += c;
    }
    flush();
}

String ToLower(String text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace Rml::StringUtilities
