/*
 * Measures time from a steady clock, passes strings through untranslated, resolves paths against
 * the document's folder and prints log lines to stderr; Log::Message formats its text and hands it
 * to the current system interface.
 */
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "rml/core.h"

namespace Rml {

double SystemInterface::GetElapsedTime() {
    // Set on the first call, which therefore returns about 0.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int SystemInterface::TranslateString(String& translated, const String& input) {
    translated = input;
    return 0;
}

void SystemInterface::JoinPath(String& translated_path, const String& document_path, const String& path) {
    if (path.empty() || path[0] == '/') {
        translated_path = path;
        return;
    }
    // "ui/main.rml" with "a.png" gives "ui/a.png"; without a slash in the document path, the path
    // stays as given.
    size_t slash = document_path.rfind('/');
    translated_path = (slash == String::npos ? String() : document_path.substr(0, slash + 1)) + path;
}

bool SystemInterface::LogMessage(Log::Type type, const String& message) {
    static const char* const prefixes[] = {"", "[Error] ", "[Assert] ", "[WARN] ", "[Info] ", "[Debug] "};
    std::fprintf(stderr, "%s%s\n", prefixes[type], message.c_str());
    return true;
}

namespace Log {

void Message(Type type, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Cuts a longer message to 1023 characters.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    GetSystemInterface()->LogMessage(type, buffer);
}

}  // namespace Log

}  // namespace Rml
