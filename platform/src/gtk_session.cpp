#include "platform/gtk_session.h"

#include <gtk/gtk.h>

#include <clocale>
#include <string>

#include "platform/dialog_thread.h"

namespace platform::gtk {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

// GTK sets the process's locale from the environment when it starts; the
// program's own (number formats above all) is put back.
bool ready() {
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const bool ok = gtk_init_check(nullptr, nullptr);
    std::setlocale(LC_ALL, locale.c_str());
    return ok;
}

void close_windows() {
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

CloseOnRequest::CloseOnRequest(std::function<void()> cancel)
    : cancel_(std::move(cancel)), opened_(close_count_at_open()) {
    source_ = g_timeout_add(20, poll, this);
}

CloseOnRequest::~CloseOnRequest() { g_source_remove(source_); }

int CloseOnRequest::poll(void* self) {
    auto* request = static_cast<CloseOnRequest*>(self);
    if (close_count() > request->opened_) request->cancel_();
    return G_SOURCE_CONTINUE;
}

}  // namespace platform::gtk
