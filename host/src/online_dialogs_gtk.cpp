// The online dialogs on GTK 3: each model's layout becomes a modal window
// of fixed-position widgets, its timer a GLib timeout; after every event the
// widgets are brought up to the model's state.
#include <gtk/gtk.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/online_dialogs.h"
#include "platform/gtk_session.h"
#include "platform/modal_dialog.h"

namespace host {
namespace {

// Dialog units to pixels: GTK's default theme is roomier than the layouts'
// 9-point font, so a unit is two pixels each way.
constexpr double kUnitX = 2.0;
constexpr double kUnitY = 2.0;
// Labels up to this height (dialog units) hold one line.
constexpr int kOneLine = 10;

// One object serves as both front end and services, so a message box can be attached to the dialog
// window currently running. run_modal builds the widgets, the static callbacks pass user actions
// to the model, and sync() copies the model's state back to the widgets.
class GtkFrontEnd : public DialogFrontEnd, public DialogServices {
public:
    int run_modal(DialogModel& dialog) override;
    void message_box(const std::string& caption, const std::string& text, bool warning) override;
    bool set_clipboard(const std::string& text) override;

private:
    // State of one open dialog. It lives on run_modal's stack and its address is handed to the
    // signal handlers and the timer, so both must be gone before run_modal returns.
    struct Shown {
        DialogModel* model = nullptr;
        GtkWidget* window = nullptr;
        std::map<int, GtkWidget*> widgets;
        GtkListStore* list = nullptr;
        GtkTreeView* list_view = nullptr;
        guint timer = 0;
        int timer_ms = 0;
        // Starts at the largest 64-bit value, so the first sync does not take the widgets as up to
        // date.
        uint64_t synced = ~0ull;
        // Set while sync() writes to widgets, whose change signals would otherwise come back as
        // user input.
        bool syncing = false;
    };
    static void sync(Shown& s);
    static void after_event(Shown& s) { sync(s); }
    static gboolean on_timer(gpointer data);
    static void on_button(GtkButton* button, gpointer data);
    static void on_entry_changed(GtkEditable* editable, gpointer data);
    static void on_digits_insert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data);
    static void on_selection(GtkTreeSelection* selection, gpointer data);
    static void on_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);

    // Parent for message boxes; null when no dialog runs.
    GtkWidget* current_window_ = nullptr;
};

// Texts can come from the network (host names); GTK takes valid UTF-8 only.
std::string valid_utf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), gssize(text.size()));
    std::string out = valid;
    g_free(valid);
    return out;
}

int control_id(GtkWidget* w) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "control-id"));
}

// Does nothing when the revision has already been shown. Otherwise it writes texts, list,
// selection and timer in one pass, with syncing set so that the resulting signals are ignored.
void GtkFrontEnd::sync(Shown& s) {
    DialogModel& m = *s.model;
    if (m.revision() == s.synced) {
        return;
    }
    s.synced = m.revision();
    s.syncing = true;
    for (const ControlSpec& c : m.spec().controls) {
        auto it = s.widgets.find(c.id);
        if (c.id == 0 || it == s.widgets.end()) {
            continue;
        }
        const std::string text = valid_utf8(m.text(c.id));
        if (c.kind == ControlKind::Edit) {
            if (text != gtk_entry_get_text(GTK_ENTRY(it->second))) {
                gtk_entry_set_text(GTK_ENTRY(it->second), text.c_str());
            }
        } else if (c.kind == ControlKind::Label) {
            gtk_label_set_text(GTK_LABEL(it->second), text.c_str());
        }
    }
    if (s.list != nullptr) {
        // Rebuilt only when the lines changed, so that a selection made with
        // the mouse stays put.
        bool same = true;
        GtkTreeIter iter;
        gboolean more = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(s.list), &iter);
        size_t i = 0;
        for (; more && i < m.list_lines().size(); ++i) {
            gchar* line = nullptr;
            gtk_tree_model_get(GTK_TREE_MODEL(s.list), &iter, 0, &line, -1);
            same = same && line != nullptr && valid_utf8(m.list_lines()[i]) == line;
            g_free(line);
            more = gtk_tree_model_iter_next(GTK_TREE_MODEL(s.list), &iter);
        }
        // Catches rows left over on either side: with 3 rows shown and 2 in the model, more is
        // still true; with 2 shown and 3 in the model, i stops at 2.
        if (!same || more || i != m.list_lines().size()) {
            gtk_list_store_clear(s.list);
            for (const std::string& line : m.list_lines()) {
                gtk_list_store_insert_with_values(s.list, nullptr, -1, 0, valid_utf8(line).c_str(), -1);
            }
        }
        GtkTreeSelection* sel = gtk_tree_view_get_selection(s.list_view);
        if (m.list_selection() >= 0) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(m.list_selection(), -1);
            gtk_tree_selection_select_path(sel, path);
            gtk_tree_path_free(path);
        } else {
            gtk_tree_selection_unselect_all(sel);
        }
    }
    // An unchanged period leaves the running timeout alone, so refreshing the texts does not delay
    // the next tick.
    if (m.timer_ms() != s.timer_ms) {
        if (s.timer != 0) {
            g_source_remove(s.timer);
            s.timer = 0;
        }
        s.timer_ms = m.timer_ms();
        if (s.timer_ms > 0) {
            s.timer = g_timeout_add(guint(s.timer_ms), on_timer, &s);
        }
    }
    s.syncing = false;
}

// The source continues only if the model kept its period and has not ended. WaitDialog, for
// example, sets 0 after a player joins, so its 200 ms source is removed by the return value.
gboolean GtkFrontEnd::on_timer(gpointer data) {
    Shown& s = *static_cast<Shown*>(data);
    const int period = s.timer_ms;
    s.model->on_timer();
    const bool keep = s.model->timer_ms() == period && !s.model->ended();
    // The id is cleared because a finished source must not be removed again, by sync() or by
    // run_modal.
    if (!keep) {
        // This source ends; sync() installs the model's new timer, if any.
        s.timer = 0;
        s.timer_ms = 0;
        // Makes sync() run even if the revision has not moved since the last one.
        s.synced = ~0ull;
    }
    sync(s);
    return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void GtkFrontEnd::on_button(GtkButton* button, gpointer data) {
    Shown& s = *static_cast<Shown*>(data);
    s.model->on_command(control_id(GTK_WIDGET(button)));
    after_event(s);
}

// Passes typed text to the model, then marks the revision as shown. Anything else that
// on_edit_changed altered would therefore reach the widgets only at the next change.
void GtkFrontEnd::on_entry_changed(GtkEditable* editable, gpointer data) {
    Shown& s = *static_cast<Shown*>(data);
    if (s.syncing) {
        return;
    }
    const int id = control_id(GTK_WIDGET(editable));
    s.model->set_text(id, gtk_entry_get_text(GTK_ENTRY(editable)));
    s.model->on_edit_changed(id, gtk_widget_has_focus(GTK_WIDGET(editable)));
    s.synced = s.model->revision();  // the widget already shows it
}

// Runs before the entry's own insertion; stopping the signal drops the whole insertion, so pasting
// "78a" adds nothing, not 78. Texts written by sync() pass through here too, so the model must put
// only digits in these fields.
void GtkFrontEnd::on_digits_insert(GtkEditable* editable, gchar* text, gint length, gint*, gpointer) {
    const gint n = length < 0 ? gint(strlen(text)) : length;
    for (gint i = 0; i < n; ++i) {
        if (!g_ascii_isdigit(text[i])) {
            g_signal_stop_emission_by_name(editable, "insert-text");
            gtk_widget_error_bell(GTK_WIDGET(editable));
            return;
        }
    }
}

void GtkFrontEnd::on_selection(GtkTreeSelection* selection, gpointer data) {
    Shown& s = *static_cast<Shown*>(data);
    if (s.syncing) {
        return;
    }
    GtkTreeIter iter;
    GtkTreeModel* model = nullptr;
    // Losing the selection is not reported; the model keeps its last row.
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) {
        return;
    }
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    const int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    s.model->on_list_selected(index);
    after_event(s);
}

void GtkFrontEnd::on_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data) {
    Shown& s = *static_cast<Shown*>(data);
    s.model->on_list_activated();
    after_event(s);
}

// Closing the window counts as Cancel, so the model's own clean-up runs, such as JoinDialog
// stopping its search.
gboolean GtkFrontEnd::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    Shown& s = *static_cast<Shown*>(data);
    s.model->on_command(kIdCancel);
    after_event(s);
    return TRUE;  // the window goes when the model has ended
}

// Builds the widgets first, then calls on_create and sync() so the window appears with its texts
// in place, and handles events until the model ends.
int GtkFrontEnd::run_modal(DialogModel& dialog) {
    const platform::ModalDialogScope modal;
    Shown s;
    s.model = &dialog;
    const DialogSpec& spec = dialog.spec();
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(s.window), spec.caption);
    gtk_window_set_modal(GTK_WINDOW(s.window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(s.window), FALSE);
    gtk_window_set_position(GTK_WINDOW(s.window), GTK_WIN_POS_CENTER);
    GtkWidget* fixed = gtk_fixed_new();
    // At two pixels a unit, the 260 by 150 host layout becomes 520 by 300 pixels.
    gtk_widget_set_size_request(fixed, int(spec.width * kUnitX), int(spec.height * kUnitY));
    gtk_container_add(GTK_CONTAINER(s.window), fixed);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(on_delete), &s);

    GtkWidget* default_button = nullptr;
    for (const ControlSpec& c : spec.controls) {
        GtkWidget* w = nullptr;
        GtkWidget* placed = nullptr;
        switch (c.kind) {
        case ControlKind::Label:
            w = gtk_label_new(c.text);
            gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
            gtk_label_set_max_width_chars(GTK_LABEL(w), 1);  // keep to the requested width
            if (c.height <= kOneLine) {
                gtk_label_set_ellipsize(GTK_LABEL(w), PANGO_ELLIPSIZE_END);
            } else {
                gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
            }
            break;
        case ControlKind::Edit:
            w = gtk_entry_new();
            gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
            if (c.digits_only) {
                g_signal_connect(w, "insert-text", G_CALLBACK(on_digits_insert), &s);
            }
            g_signal_connect(w, "changed", G_CALLBACK(on_entry_changed), &s);
            break;
        case ControlKind::Button:
        case ControlKind::DefaultButton:
            w = gtk_button_new_with_label(c.text);
            g_signal_connect(w, "clicked", G_CALLBACK(on_button), &s);
            if (c.kind == ControlKind::DefaultButton) {
                gtk_widget_set_can_default(w, TRUE);
                default_button = w;
            }
            break;
        case ControlKind::ListBox: {
            s.list = gtk_list_store_new(1, G_TYPE_STRING);
            w = gtk_tree_view_new_with_model(GTK_TREE_MODEL(s.list));
            // The view now holds its own reference, so the store lives and dies with it and s.list
            // stays usable until the window is destroyed.
            g_object_unref(s.list);
            s.list_view = GTK_TREE_VIEW(w);
            gtk_tree_view_set_headers_visible(s.list_view, FALSE);
            gtk_tree_view_append_column(
                s.list_view, gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr));
            g_signal_connect(gtk_tree_view_get_selection(s.list_view), "changed", G_CALLBACK(on_selection), &s);
            g_signal_connect(w, "row-activated", G_CALLBACK(on_row_activated), &s);
            placed = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(placed), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(placed), w);
            break;
        }
        }
        // A list is sized and placed through its scrolled window, while its id stays on the tree
        // view that sync() works on.
        if (placed == nullptr) {
            placed = w;
        }
        g_object_set_data(G_OBJECT(w), "control-id", GINT_TO_POINTER(c.id));
        gtk_widget_set_size_request(placed, int(c.width * kUnitX), int(c.height * kUnitY));
        gtk_fixed_put(GTK_FIXED(fixed), placed, int(c.x * kUnitX), int(c.y * kUnitY));
        if (c.id != 0) {
            s.widgets[c.id] = w;
        }
    }

    dialog.on_create();
    sync(s);
    gtk_widget_show_all(s.window);
    if (default_button != nullptr) {
        gtk_widget_grab_default(default_button);
    }
    // Saved so that a dialog opened from within another gives the place back when it closes.
    GtkWidget* outer = current_window_;
    current_window_ = s.window;
    // gtk_main_iteration blocks until there is an event, so the loop does not spin; ended() is
    // checked after each one.
    while (!dialog.ended()) {
        gtk_main_iteration();
    }
    current_window_ = outer;
    // The timeout holds a pointer to s and must not outlive it.
    if (s.timer != 0) {
        g_source_remove(s.timer);
    }
    gtk_widget_destroy(s.window);
    platform::gtk::close_windows();
    return dialog.result();
}

// gtk_dialog_run has its own loop, so the timer of the dialog behind keeps firing while the box is
// open; JoinDialog may refresh its list meanwhile.
void GtkFrontEnd::message_box(const std::string& caption, const std::string& text, bool warning) {
    const platform::ModalDialogScope modal;
    // The text goes through %s, so a percent sign in it is shown and not read as a format.
    GtkWidget* box = gtk_message_dialog_new(current_window_ != nullptr ? GTK_WINDOW(current_window_) : nullptr,
                                            GTK_DIALOG_MODAL, warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_OTHER,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

bool GtkFrontEnd::set_clipboard(const std::string& text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (clipboard == nullptr) {
        return false;
    }
    gtk_clipboard_set_text(clipboard, text.c_str(), -1);
    // Asks for the text to be kept by the clipboard manager, so that it can outlast the program.
    gtk_clipboard_store(clipboard);
    return true;
}

// GTK started as for the platform's dialogs, which keeps the program's C
// locale (GTK's own start takes the user's).
GtkFrontEnd* gtk_front_end() {
    // Made once, on the first call, and never deleted. If GTK is not ready then, the null result
    // is kept and later calls do not try again.
    static GtkFrontEnd* front_end = [] {
        std::lock_guard lock(platform::gtk::mutex());
        return platform::gtk::ready() ? new GtkFrontEnd : nullptr;
    }();
    return front_end;
}

}  // namespace

DialogFrontEnd* gtk_dialog_front_end() {
    return gtk_front_end();
}

DialogServices* gtk_dialog_services() {
    return gtk_front_end();
}

}  // namespace host
