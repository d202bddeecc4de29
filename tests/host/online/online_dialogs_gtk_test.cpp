// The dialogs' GTK front end on an X server of the test's own.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

#include "host/online_dialogs.h"
#include "platform/net.h"

// POSIX leaves this declaration to the program; the spawn below passes it on so that Xvfb gets
// this process's environment.
extern char** environ;

namespace {

using namespace host;

// Xvfb on a display number it picks itself (-displayfd).
class XServer {
public:
    // Blocks until Xvfb has written its display number or has gone. A failure at some step leaves
    // display_ empty, which the fixture takes as a reason to skip its tests.
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end first: it may be descriptor 3 itself.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
        const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end has to go before the read: if Xvfb died without a
        // word, the open copy would hold back the end of file and the loop would wait forever.
        close(fds[1]);
        std::string number;
        char c;
        // Xvfb ends the number with a newline, so "7\n" gives the display ":7". An end of file
        // before that leaves what was read so far.
        while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (rc == 0 && !number.empty()) {
            display_ = ":" + number;
        }
    }
    // The check on pid_ matters: kill with -1, its starting value, would signal every process this
    // user may signal. The wait reaps the child so that no zombie stays.
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class GtkDialogs : public ::testing::Test {
protected:
    // GTK connects to its display once per process, so the tests share one server and one front
    // end. DISPLAY has to be set before the front end starts; without a display front stays null.
    static void SetUpTestSuite() {
        server = new XServer;
        if (!server->display().empty()) {
            setenv("DISPLAY", server->display().c_str(), 1);
            // A GTK warning (such as text that is not UTF-8) fails the test.
            g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL));
            front = gtk_dialog_front_end();
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (front == nullptr) {
            GTEST_SKIP() << "no X server for GTK";
        }
        LanSeams s;
        // Port 0 lets the system choose, so test programs running side by side don't fight over
        // one port. The real number comes from listener_port().
        s.port = 0;
        s.adapters = [] { return std::vector<NetAdapter>{}; };
        s.host_name = [] { return std::string("gtk-\xff-test"); };  // not UTF-8
        // Drops what isn't meant for loopback, and ignores the port asked for in favour of the
        // listener's own. While no listener is open its port is 0 and the beacon is dropped.
        s.send = [this](uint32_t to, uint16_t, const uint8_t* data, size_t size) {
            if (to == platform::net::kLoopback && lan.listener_port() != 0) {
                platform::net::send_to(sender, data, size, to, lan.listener_port());
            }
        };
        lan = LanDiscovery(s);
    }
    static inline XServer* server = nullptr;
    static inline DialogFrontEnd* front = nullptr;
    platform::net::Socket sender = platform::net::udp_socket(false);
    LanDiscovery lan;
    OnlineSettings settings;
};

// The callback fails twice and succeeds on its third call, so the dialog must keep its timer going
// for two misses and then stop it. A timeout of 0 keeps an attempt from holding up GTK's loop.
TEST_F(GtkDialogs, TheWaitDialogRunsItsTimerUntilPlayerTwoIsIn) {
    int attempts = 0;
    WaitDialog wait(*gtk_dialog_services(), settings, lan, "Hosting at 127.0.0.1:7848.", [&](int timeout_ms) {
        EXPECT_EQ(timeout_ms, 0);
        return ++attempts == 3;
    });
    EXPECT_EQ(front->run_modal(wait), kIdOk);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(wait.timer_ms(), 0);
}

TEST_F(GtkDialogs, TheJoinDialogListsAGameAndJoinsItOnActivation) {
    JoinDialog join(*gtk_dialog_services(), settings, lan);
    struct Script {
        JoinDialog* join;
        LanDiscovery* lan;
        int ticks = 0;
    } script{&join, &lan};
    // Every 100 ms a beacon; once the game is listed, a double click.
    const guint source = g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
            auto& s = *static_cast<Script*>(data);
            s.lan->send_beacon(9100, 2, 1);
            // The test of the list comes first, so ticks counts misses alone: 50 or fewer at the
            // end means the game was listed. At 100 ms a turn the limit is about five seconds.
            if (!s.join->list_lines().empty() || ++s.ticks > 50) {
                s.join->on_list_activated();
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        &script);
    const int result = front->run_modal(join);
    if (script.ticks <= 50) {
        EXPECT_EQ(result, kIdOk);
        EXPECT_EQ(settings.last_host, "127.0.0.1");
        EXPECT_EQ(settings.port, 9100);
    } else {
        g_source_remove(source);
        ADD_FAILURE() << "the game was never listed";
    }
}

// The message box an invalid entry raises from inside a running dialog:
// its Host or Join pressed, the box is watched from its own loop until the
// screen shows it drawn with its text (light, with dark text on it, not
// black), then closed, and the dialog after it.
struct BoxWatch {
    std::string text;
    bool pressed = false;
    bool seen = false;
    bool done = false;
    // Starts as a failure, so a box that never comes fails the test; box_fault's empty answer
    // clears it.
    std::string fault = "no message box came";
    // Counted from the building of the object, not from the opening of its dialog. The test builds
    // both cases in one table, so they share nearly the same deadline.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

// Gives the first mapped toplevel that the predicate accepts, or null. The list is the caller's to
// free, but the windows in it stay GTK's.
GtkWindow* toplevel(const std::function<bool(GtkWindow*)>& holds) {
    GList* all = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* i = all; i != nullptr && found == nullptr; i = i->next) {
        if (holds(GTK_WINDOW(i->data)) && gtk_widget_get_mapped(GTK_WIDGET(i->data))) found = GTK_WINDOW(i->data);
    }
    g_list_free(all);
    return found;
}

// What is wrong with the box as the X server shows it; empty when drawn.
std::string box_fault(GtkWidget* box, const std::string& text) {
    // g_object_get hands out a copy of the text, which is freed before the first return.
    gchar* shown = nullptr;
    g_object_get(box, "text", &shown, nullptr);
    const std::string label = shown != nullptr ? shown : "";
    g_free(shown);
    if (label != text) return "the box says \"" + label + "\"";
    GdkWindow* window = gtk_widget_get_window(box);
    const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
    if (shot == nullptr) return "no screenshot of the box";
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    size_t light = 0, dark = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows may be padded, so the row step is the stride and not width times channels: 101
            // pixels of 3 bytes fill 303 bytes of a 304-byte row.
            const guchar* p = pixels + y * stride + x * channels;
            const int level = (p[0] + p[1] + p[2]) / 3;
            light += level > 200;
            dark += level < 80;
        }
    }
    g_object_unref(shot);
    const size_t all = size_t(width) * height;
    // A black window fails on the light count and a blank light one on the dark count. Levels from
    // 80 to 200, such as the soft edges of letters, count for neither.
    if (light < all / 2 || dark == 0)
        return "the box is not drawn: " + std::to_string(light) + " light and " + std::to_string(dark) +
               " dark pixels of " + std::to_string(all);
    return "";
}

// Runs every 100 ms as a small state machine: press the dialog's default button, check the box
// until it is drawn, then close the dialog once the box is gone.
gboolean watch_box(gpointer data) {
    auto& w = *static_cast<BoxWatch*>(data);
    GtkWindow* dialog = toplevel([](GtkWindow* t) { return !GTK_IS_MESSAGE_DIALOG(t); });
    if (!w.pressed) {
        if (dialog != nullptr && gtk_window_get_default_widget(dialog) != nullptr) {
            // Set before the idle source runs, so a later tick can't press twice. GLib doesn't
            // dispatch a source inside its own dispatch, so a press made right here would stop
            // this timer while the box is open.
            w.pressed = true;
            // Pressed from a source of its own, whose dispatch the box's loop
            // then runs inside, as a click's does.
            g_idle_add(
                [](gpointer d) -> gboolean {
                    gtk_widget_activate(gtk_window_get_default_widget(GTK_WINDOW(d)));
                    return G_SOURCE_REMOVE;
                },
                dialog);
        }
        return G_SOURCE_CONTINUE;
    }
    GtkWindow* box = toplevel([](GtkWindow* t) { return GTK_IS_MESSAGE_DIALOG(t); });
    if (box != nullptr) {
        w.seen = true;
        w.fault = box_fault(GTK_WIDGET(box), w.text);
        // A box not drawn yet gets another look on the next tick. Past the deadline it is closed
        // with its fault kept, so the test fails instead of hanging.
        if (w.fault.empty() || std::chrono::steady_clock::now() > w.deadline) {
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        }
        return G_SOURCE_CONTINUE;
    }
    // No box is up now: either it was seen and has closed, or it didn't come in time. Closing the
    // dialog is what makes run_modal return kIdCancel.
    if (w.seen || std::chrono::steady_clock::now() > w.deadline) {
        if (dialog != nullptr) gtk_window_close(dialog);
        w.done = true;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

TEST_F(GtkDialogs, AnInvalidEntrysMessageBoxIsDrawnInsideTheDialog) {
    // Port 0 makes the host dialog's entry invalid, and the empty address does so for the join
    // dialog.
    settings.port = 0;
    settings.last_host.clear();
    HostDialog host_dialog(*gtk_dialog_services(), settings, lan);
    JoinDialog join_dialog(*gtk_dialog_services(), settings, lan);
    struct {
        DialogModel* dialog;
        BoxWatch watch;
    } cases[] = {{&host_dialog, {"The port must be between 1 and 65535."}},
                 {&join_dialog, {"Type the host's address, or wait for the game to appear in the list."}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.dialog->spec().caption);
        const guint source = g_timeout_add(100, watch_box, &c.watch);
        EXPECT_EQ(front->run_modal(*c.dialog), kIdCancel);
        // A finished watcher has removed its own source, and removing it again would log a
        // critical message, which is fatal here. An unfinished one must go, since it points into
        // cases.
        if (!c.watch.done) g_source_remove(source);
        EXPECT_TRUE(c.watch.seen);
        EXPECT_EQ(c.watch.fault, "") << "waited for the message box to show its text";
    }
}

}  // namespace
