#include "platform/gtk_session.h"

#include <gtk/gtk.h>

#include <clocale>
#include <string>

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

}  // namespace platform::gtk
