#pragma once
// What the GTK dialogs share: GTK is used from one thread at a time, and it
// is started (once a display is there) without changing the program's
// locale.
#include <mutex>

namespace platform::gtk {

std::mutex& mutex();

// Starts GTK on the display if it can; call with mutex() held.
bool ready();

}  // namespace platform::gtk
