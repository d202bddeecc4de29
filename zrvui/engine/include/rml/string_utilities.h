#pragma once
// Text helpers of the style sheet language.
#include "rml/types.h"

namespace Rml::StringUtilities {

// Splits at delimiter outside parentheses and quotes, trimming each part;
// empty parts are dropped.
void ExpandString(StringList& out, const String& text, char delimiter = ',');
String StripWhitespace(const String& text);
String ToLower(String text);

}  // namespace Rml::StringUtilities
