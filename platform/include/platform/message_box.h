#pragma once
// Message boxes (MessageBoxW): a modal GTK message box when a display is
// there, over the program's window once it is known. The text always goes
// to the standard error stream too.
#include <cstdint>
#include <string_view>

namespace platform {

enum class MessageBoxKind { Error, Warning, Information };

// Blocks until the user closes the box. Returns false when no box could be
// shown (the text is then only on stderr).
bool show_message_box(MessageBoxKind kind, std::string_view title, std::string_view text);

// The same box without the copy on stderr, for a caller that prints its
// own line of the text.
bool show_message_box_only(MessageBoxKind kind, std::string_view title, std::string_view text);

// When set, no box is attempted and every message goes to stderr.
void set_headless_message_boxes(bool headless);

// The program's window (an X11 window id; 0 for none): boxes stay over it
// and open centred on it.
void set_message_box_parent(uint64_t window);

}  // namespace platform
