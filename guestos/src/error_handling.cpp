/*
 * Reports error texts on stderr and through the host's optional callback, and ends the process
 * with a line naming the place that asked for it.
 */
#include "guestos/error_handling.h"

#include <cstdio>
#include <cstdlib>

namespace guestos::error_handling {
namespace {
callbacks_t g_callbacks;
}

void set_callbacks(const callbacks_t& callbacks) {
    g_callbacks = callbacks;
}

void show_error_message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (g_callbacks.show_error_message != nullptr) {
        g_callbacks.show_error_message(text);
    }
}

// The host's callback replaces stderr here, while show_error_message writes to stderr first and
// then calls it as well.
void show_error_through_host(const std::string& text) {
    if (g_callbacks.show_error_message != nullptr) {
        g_callbacks.show_error_message(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// Neither static destructors nor atexit handlers run, only handlers registered with at_quick_exit.
void quick_exit(const char* file, int line, const char* function, int status) {
    std::fprintf(stderr, "Exiting with exit status '%i'. Function %s, at file %s:%i\n", status, function, file, line);
    // stderr is unbuffered: the line is out before the process ends.
    std::quick_exit(status);
}

}  // namespace guestos::error_handling
