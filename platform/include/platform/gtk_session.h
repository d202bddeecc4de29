#pragma once
// What the GTK dialogs share: GTK is used from one thread at a time, and it
// is started (once a display is there) without changing the program's
// locale.
#include <cstdint>
#include <functional>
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

// While it lives, the dialog's loop looks every few milliseconds for a
// close that came after the dialog opened (close_dialogs) and then cancels
// the dialog until its loop ends. Made and destroyed on the dialog's
// thread with mutex() held.
class CloseOnRequest {
public:
    explicit CloseOnRequest(std::function<void()> cancel);
    ~CloseOnRequest();
    CloseOnRequest(const CloseOnRequest&) = delete;
    CloseOnRequest& operator=(const CloseOnRequest&) = delete;

private:
    static int poll(void* self);
    std::function<void()> cancel_;
    uint64_t opened_;
    unsigned source_ = 0;
};

}  // namespace platform::gtk
