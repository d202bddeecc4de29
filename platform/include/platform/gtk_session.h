#pragma once
// What the GTK dialogs share: GTK is used from one thread at a time, and it
// is started (once a display is there) without changing the program's
// locale.
#include <mutex>

namespace platform::gtk {

std::mutex& mutex();

// Starts GTK on the display if it can; call with mutex() held.
bool ready();

// Once a dialog is destroyed: runs what GTK has pending and sends its
// requests to the X server, so that the dialog's window leaves the screen
// now (GTK may hold them until its next iteration, which may not come
// before the next dialog). Call with mutex() held.
void close_windows();

}  // namespace platform::gtk
