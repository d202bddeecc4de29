/*
 * Shows an open, save or folder chooser through GTK and returns the paths picked, or lets
 * installed functions answer in its place. The public dialog functions go through run_dialog,
 * which asks the provider first, then the test answer, and last run_chooser. run_chooser holds the
 * GTK mutex and blocks until the dialog is answered; meanwhile timers on the same main loop look
 * for the chooser's window, hand it to the shown hook and cancel the dialog on a close request.
 * The installable functions are shared under g_seam_mutex and copied out before they are called.
 */
#include "platform/file_dialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/gtk_session.h"
#include "platform/modal_dialog.h"

namespace platform {
namespace {

// Guards the three functions below. It is held just long enough to copy or replace one, never
// while one runs, so a dialog that stays open does not block a setter.
std::mutex g_seam_mutex;
std::function<FileDialogResult(bool)> g_test_answer;
std::function<FileDialogResult(const FileDialogRequest&)> g_provider;
std::function<void(ShownFileDialog&)> g_shown_hook;

constexpr int kPollMs = 20;
constexpr int kAppearPolls = 250;  // 5 s for the chooser to come up
constexpr auto kChooseLimit = std::chrono::seconds(5);

// "dlz" as a pattern of any case: "*.[dD][lL][zZ]".
std::string any_case_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (char c : extension) {
        const char lower = char(g_ascii_tolower(c)), upper = char(g_ascii_toupper(c));
        // A character without case, such as a digit, stands as it is: "7z" gives "*.7[zZ]". The
        // ASCII conversions do not depend on the locale.
        if (lower == upper) {
            pattern += c;
        } else {
            pattern += {'[', lower, upper, ']'};
        }
    }
    return pattern;
}

// Builds one GTK filter from a comma-separated list: "dlz, .zip" adds a pattern for dlz and one
// for zip.
void add_filter(GtkFileChooser* chooser, const FileDialogFilter& f) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    size_t start = 0;
    // With "dlz,zip" start goes 0, 4, 8, and 8 is past the size of 7. An empty list still gets one
    // pass, which adds no pattern.
    while (start <= f.extensions.size()) {
        size_t end = f.extensions.find(',', start);
        if (end == std::string::npos) end = f.extensions.size();
        std::string extension = f.extensions.substr(start, end - start);
        // For an entry of nothing but spaces and dots the search gives npos, so the whole entry is
        // erased; the next line then finds npos again, which plus one is 0, and the entry stays
        // empty and is skipped.
        extension.erase(0, extension.find_first_not_of(" ."));
        extension.erase(extension.find_last_not_of(' ') + 1);
        if (!extension.empty()) {
            gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
        }
        start = end + 1;
    }
    // A new filter has a floating reference, which the chooser takes over, so it is not released
    // here.
    gtk_file_chooser_add_filter(chooser, filter);
}

// GTK's own chooser window, where the native chooser falls back to one.
GtkWidget* chooser_window() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* t = toplevels; t != nullptr && found == nullptr; t = t->next) {
        GtkWidget* w = GTK_WIDGET(t->data);
        // A chooser that exists but is not on the screen yet is passed over. A null result
        // therefore means either "not yet" or that the dialog is not a GTK window of this process.
        if (GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_widget_get_mapped(w)) {
            found = w;
        }
    }
    // Only the list belongs to the caller; the windows in it stay GTK's.
    g_list_free(toplevels);
    return found;
}

// GTK sizes its own chooser for the saved or a font-based size (1096 x 822
// at the default font) and, without a window manager, leaves it at the
// screen's corner: on a 720-high screen its Open and Cancel row lay below
// the screen. The chooser, as it is made, is kept within the work area of
// the monitor under the pointer, where it is centred.
gboolean fit_chooser_to_screen(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    // The hook sees the realize signal of every widget, so all but file chooser dialogs are let
    // through. Each path returns TRUE, because FALSE would take the hook out at the first
    // unrelated widget and leave run_chooser with a dead id to remove.
    if (count == 0 || !G_VALUE_HOLDS_OBJECT(&values[0])) return TRUE;
    auto* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_FILE_CHOOSER_DIALOG(object)) return TRUE;
    GtkWindow* window = GTK_WINDOW(object);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = nullptr;
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
            int x = 0, y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            monitor = gdk_display_get_monitor_at_point(display, x, y);
        }
    }
    // Reached without a seat, a pointer or a monitor at its position. When there is no primary
    // monitor either, the window keeps GTK's own size and place.
    if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) return TRUE;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    if (area.width <= 0 || area.height <= 0) return TRUE;
    GdkGeometry limits{};
    // Only the upper bound is set: on a work area of 1280 x 720, a chooser that wants 1096 x 822
    // keeps its width and is held to a height of 720.
    limits.max_width = area.width;
    limits.max_height = area.height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MAX_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    return TRUE;
}

// What the shown hook gets to inspect and answer the open dialog. It borrows both pointers and
// lives on the stack of poll_for_chooser, so it must not be kept after the hook returns. window_
// is null when no GTK chooser window came up in time; title and filters are still read from
// native_ then.
class GtkShownDialog : public ShownFileDialog {
public:
    GtkShownDialog(GtkFileChooserNative* native, GtkWidget* window) : native_(native), window_(window) {}

    std::string title() const override {
        const char* t = gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(native_));
        return t != nullptr ? t : "";
    }
    bool on_screen() const override { return window_ != nullptr && gtk_widget_get_mapped(window_); }
    bool selects_folders() const override {
        return gtk_file_chooser_get_action(GTK_FILE_CHOOSER(native_)) == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    }
    bool selects_multiple() const override { return gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(native_)); }
    std::vector<std::string> filter_names() const override {
        std::vector<std::string> names;
        GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(native_));
        for (GSList* f = filters; f != nullptr; f = f->next) {
            const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(f->data));
            names.emplace_back(name != nullptr ? name : "");
        }
        g_slist_free(filters);
        return names;
    }
    bool shows(const std::filesystem::path& file) const override {
        GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(native_));
        // With no filter in force nothing is hidden.
        if (filter == nullptr) {
            return true;
        }
        const std::string name = file.filename().string();
        GtkFileFilterInfo info{};
        // The flags tell GTK which fields below are filled in; both strings must outlive the
        // filter call.
        info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
        info.filename = file.c_str();
        info.display_name = name.c_str();
        return gtk_file_filter_filter(filter, &info);
    }
    void cancel() override {
        // A GTK window is answered as if its Cancel button had been pressed. Without one there is
        // nothing to respond to, so the native object is hidden.
        if (window_ != nullptr) {
            gtk_dialog_response(GTK_DIALOG(window_), GTK_RESPONSE_CANCEL);
        } else {
            gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native_));
        }
    }
    bool choose(const std::filesystem::path& path) override {
        if (window_ == nullptr) {
            return false;
        }
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(window_);
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
            // A save chooser takes a file that need not exist: its folder,
            // and its name typed into the name field.
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
            gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        } else {
            gtk_file_chooser_select_filename(chooser, path.c_str());
        }
        // The chooser loads the folder before the selection shows in it; a
        // file its filter hides never does.
        const auto deadline = std::chrono::steady_clock::now() + kChooseLimit;
        // Waits for exactly this one path, so an earlier selection or an additional one does not
        // pass. This runs inside a timer callback of the dialog's own loop, which cannot go on
        // until it returns; the folder loads only because the loop is turned by hand here, every 5
        // ms, without blocking.
        while (selected(chooser) != std::vector<std::filesystem::path>{path}) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(5000);
        }
        gtk_dialog_response(GTK_DIALOG(window_), GTK_RESPONSE_ACCEPT);
        return true;
    }

private:
    static std::vector<std::filesystem::path> selected(GtkFileChooser* chooser) {
        std::vector<std::filesystem::path> paths;
        // The caller owns both the list and each string in it, hence the two kinds of free.
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        for (GSList* n = names; n != nullptr; n = n->next) {
            paths.emplace_back(static_cast<const char*>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
        return paths;
    }

    GtkFileChooserNative* native_;
    GtkWidget* window_;
};

// State shared by run_chooser and its timer. It sits on run_chooser's stack, so the timer must be
// gone before that function returns.
struct HookWait {
    GtkFileChooserNative* native;
    std::function<void(ShownFileDialog&)> hook;
    int polls = 0;
    guint source = 0;
};

gboolean poll_for_chooser(gpointer data) {
    auto* wait = static_cast<HookWait*>(data);
    GtkWidget* window = chooser_window();
    // Polls again until the window is up or the count reaches 250, which at 20 ms each is 5 s. On
    // running out the hook is still called, once, with a null window, so that it can cancel the
    // dialog.
    if (window == nullptr && ++wait->polls < kAppearPolls) {
        return G_SOURCE_CONTINUE;
    }
    // Returning G_SOURCE_REMOVE ends the timer; the zero tells run_chooser that there is no source
    // left to remove.
    wait->source = 0;
    GtkShownDialog shown(wait->native, window);
    wait->hook(shown);
    return G_SOURCE_REMOVE;
}

FileDialogResult run_chooser(FileDialogKind kind, const std::vector<FileDialogFilter>& filters) {
    // Held for the whole life of the dialog, so a second thread that wants a chooser waits until
    // this one is closed.
    std::lock_guard gtk_lock(gtk::mutex());
    FileDialogResult result;
    if (!gtk::ready()) {
        std::fprintf(stderr, "[dialog] No file dialog: there is no display to show it on.\n");
        return result;
    }
    const ModalDialogScope modal;
    const bool folder = kind == FileDialogKind::Folder;
    const bool save = kind == FileDialogKind::Save;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        folder ? "Select Folder" : save ? "Save" : "Open", nullptr,
        folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
               : save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        folder ? "_Select" : save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, kind == FileDialogKind::OpenMultiple);
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    for (const FileDialogFilter& f : filters) {
        add_filter(chooser, f);
    }

    HookWait wait{native, {}};
    {
        std::lock_guard seam_lock(g_seam_mutex);
        wait.hook = g_shown_hook;
    }
    // The timer is started before the run, since the run blocks; its first poll comes from the
    // dialog's own loop.
    if (wait.hook) {
        wait.source = g_timeout_add(kPollMs, poll_for_chooser, &wait);
    }
    // GTK's own chooser is made and realised inside the run.
    const guint realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    const gulong fit = g_signal_add_emission_hook(realize, 0, fit_chooser_to_screen, nullptr, nullptr);
    gint response = GTK_RESPONSE_CANCEL;
    {
        // Its timer compares the close count with the one at its construction and calls this on
        // every poll after a request, until the run ends. The inner scope stops it before the
        // native object it captures is destroyed.
        const gtk::CloseOnRequest on_quit([native] {
            if (GtkWidget* window = chooser_window()) {
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            } else {
                gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native));
            }
        });
        response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
    }
    // The hook applies to widgets of the whole process, so it is kept for this one run only.
    g_signal_remove_emission_hook(realize, fit);
    // Nonzero only when the dialog was answered before the hook had its turn. Left in place, the
    // timer would later read wait after it has gone out of scope.
    if (wait.source != 0) {
        g_source_remove(wait.source);
    }
    if (response == GTK_RESPONSE_ACCEPT) {
        result.ok = true;
        // The names are read before the native dialog is destroyed below.
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        for (GSList* n = names; n != nullptr; n = n->next) {
            result.paths.emplace_back(static_cast<const char*>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
    }
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
    // Destroying the native dialog does not drop the reference that its creation gave, so it is
    // released separately.
    g_object_unref(native);
    // No main loop runs after this, so the pending events are worked off here to take the window
    // off the screen.
    gtk::close_windows();
    // Every kind but OpenMultiple promises at most one path.
    if (kind != FileDialogKind::OpenMultiple && result.paths.size() > 1) {
        result.paths.resize(1);
    }
    return result;
}

}  // namespace

namespace {

// The scripted provider's answer when there is one, else the chooser's.
FileDialogResult run_dialog(FileDialogKind kind, const std::vector<FileDialogFilter>& filters) {
    std::function<FileDialogResult(const FileDialogRequest&)> provider;
    std::function<FileDialogResult(bool)> answer;
    {
        // Copies are taken so that the call is made without the lock: a provider may itself
        // install another one without deadlock.
        std::lock_guard lock(g_seam_mutex);
        provider = g_provider;
        answer = g_test_answer;
    }
    if (provider) {
        return provider(FileDialogRequest{kind, filters});
    }
    const bool open = kind == FileDialogKind::Open || kind == FileDialogKind::OpenMultiple;
    // The test answer only knows single or multiple opening; save and folder requests go on to the
    // real chooser even while it is set.
    if (answer && open) {
        return answer(kind == FileDialogKind::OpenMultiple);
    }
    return run_chooser(kind, filters);
}

}  // namespace

FileDialogResult open_file_dialog(bool multiple, const std::vector<FileDialogFilter>& filters) {
    return run_dialog(multiple ? FileDialogKind::OpenMultiple : FileDialogKind::Open, filters);
}

FileDialogResult save_file_dialog(const std::vector<FileDialogFilter>& filters) {
    return run_dialog(FileDialogKind::Save, filters);
}

FileDialogResult open_folder_dialog() {
    return run_dialog(FileDialogKind::Folder, {});
}

// Takes over every kind of dialog, ahead of the test answer. An empty function removes it again.
void set_file_dialog_provider(std::function<FileDialogResult(const FileDialogRequest&)> provider) {
    std::lock_guard lock(g_seam_mutex);
    g_provider = std::move(provider);
}

void set_file_dialog_for_testing(std::function<FileDialogResult(bool multiple)> answer) {
    std::lock_guard lock(g_seam_mutex);
    g_test_answer = std::move(answer);
}

// Read once per dialog before it runs, so a change made while a chooser is open counts from the
// next one.
void set_file_dialog_shown_hook(std::function<void(ShownFileDialog&)> hook) {
    std::lock_guard lock(g_seam_mutex);
    g_shown_hook = std::move(hook);
}

}  // namespace platform
