#pragma once
// What the engine asks of the platform: time, paths, logging, cursors, the
// clipboard and the on-screen keyboard.
#include "rml/types.h"

namespace Rml {

namespace Log {
enum Type { LT_ALWAYS, LT_ERROR, LT_ASSERT, LT_WARNING, LT_INFO, LT_DEBUG };
// Formats with printf rules and hands the line to the system interface.
void Message(Type type, const char* format, ...) __attribute__((format(printf, 2, 3)));
}  // namespace Log

class SystemInterface {
public:
    virtual ~SystemInterface() = default;
    // Seconds since some fixed start.
    virtual double GetElapsedTime();
    virtual int TranslateString(String& translated, const String& input);
    // path joined to the folder of document_path, unless path is absolute.
    virtual void JoinPath(String& translated_path, const String& document_path, const String& path);
    // Prints to the standard error stream; answers true.
    virtual bool LogMessage(Log::Type type, const String& message);
    virtual void SetMouseCursor(const String& cursor_name) {}
    virtual void SetClipboardText(const String& text) {}
    virtual void GetClipboardText(String& text) {}
    virtual void ActivateKeyboard(Vector2f caret_position, float line_height) {}
    virtual void DeactivateKeyboard() {}
};

}  // namespace Rml
