#pragma once
// Reporting problems: a message shown to the user, and an immediate exit
// that names the reporting function and source position.
#include <string>

namespace guestos::error_handling {

struct callbacks_t {
    using show_error_message_t = void(const std::string& text);
    show_error_message_t* show_error_message = nullptr;
};

// Stored once, before any thread of the OS layer starts.
void set_callbacks(const callbacks_t& callbacks);

// "%s\n" on stderr, then the host's callback when one is set. Any thread.
void show_error_message(const std::string& text);
// The host's callback alone when one is set, else "%s\n" on stderr: for a
// message that a user meets repeatedly and should read once each time.
void show_error_through_host(const std::string& text);

// Prints "Exiting with exit status '%i'. Function %s, at file %s:%i\n" and
// ends the process at once (no unwinding, no static destructors).
[[noreturn]] void quick_exit(const char* file, int line, const char* function, int status);

}  // namespace guestos::error_handling

// Fatal exit from the current function and source position.
#define ZRV_QUICK_EXIT() ::guestos::error_handling::quick_exit(__FILE__, __LINE__, __func__, 1)
