#pragma once
// Message boxes (MessageBoxW): an SDL message box when a display is there;
// otherwise the text goes to the standard error stream.
#include <string_view>

namespace platform {

enum class MessageBoxKind { Error, Warning, Information };

// Blocks until the user closes the box. Returns false when no box could be
// shown (the text was then printed to stderr).
bool show_message_box(MessageBoxKind kind, std::string_view title, std::string_view text);

// When set, no box is attempted and every message goes to stderr.
void set_headless_message_boxes(bool headless);

}  // namespace platform
