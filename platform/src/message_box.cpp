#include "platform/message_box.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/gtk_session.h"
#include "platform/env.h"
#include "platform/modal_dialog.h"

namespace platform {
namespace {
std::atomic<bool> g_headless{false};
std::atomic<uint64_t> g_parent{0};

bool display_available() {
    auto has = [](const char* name) {
        auto v = get_env(name);
        return v && !v->empty();
    };
    return has("DISPLAY") || has("WAYLAND_DISPLAY");
}

// GTK takes valid UTF-8 only; a text from a file name may not be.
std::string valid_utf8(std::string_view text) {
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string out = valid;
    g_free(valid);
    return out;
}

// The box is the parent's transient, centred on it; a parent that is gone
// leaves the box where GTK puts it.
void place_over_parent(GtkWidget* box, uint64_t parent) {
    GdkDisplay* display = gdk_display_get_default();
    if (parent == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
        return;
    }
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, Window(parent));
    if (foreign == nullptr) {
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
        return;
    }
    gtk_widget_realize(box);
    gdk_window_set_transient_for(gtk_widget_get_window(box), foreign);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(foreign, &frame);
    GtkRequisition size{};
    gtk_widget_get_preferred_size(box, nullptr, &size);
    gtk_window_move(GTK_WINDOW(box), frame.x + (frame.width - size.width) / 2,
                    frame.y + (frame.height - size.height) / 2);
    g_object_unref(foreign);
}

bool show_gtk_box(MessageBoxKind kind, std::string_view title, std::string_view text) {
    std::lock_guard lock(gtk::mutex());
    if (!gtk::ready()) return false;
    const ModalDialogScope modal;
    const GtkMessageType type = kind == MessageBoxKind::Error     ? GTK_MESSAGE_ERROR
                                : kind == MessageBoxKind::Warning ? GTK_MESSAGE_WARNING
                                                                  : GTK_MESSAGE_INFO;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
                                            valid_utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), valid_utf8(title).c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    place_over_parent(box, g_parent.load());
    {
        const gtk::CloseOnRequest on_quit([box] { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CLOSE); });
        gtk_dialog_run(GTK_DIALOG(box));
    }
    gtk_widget_destroy(box);
    gtk::close_windows();
    return true;
}
}  // namespace

void set_headless_message_boxes(bool headless) {
    g_headless.store(headless);
}

void set_message_box_parent(uint64_t window) {
    g_parent.store(window);
}

bool show_message_box(MessageBoxKind kind, std::string_view title, std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
    std::fflush(stderr);
    return show_message_box_only(kind, title, text);
}

bool show_message_box_only(MessageBoxKind kind, std::string_view title, std::string_view text) {
    return !g_headless.load() && display_available() && show_gtk_box(kind, title, text);
}

}  // namespace platform
