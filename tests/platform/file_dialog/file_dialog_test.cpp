// The open-file, save-file and folder dialogs: GTK's chooser on an X server of the
// test's own, closed through its test seam, and the answer without a display.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "x_server.h"

// After gtest, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace {
namespace fs = std::filesystem;

// What the seam saw of the chooser; it then closes it as the test says.
struct Seen {
    bool ran = false;
    bool on_screen = false;
    bool folders = false;
    bool multiple = false;
    std::string title;
    std::vector<std::string> filters;
    std::vector<bool> shown;  // a.dlz, b.DLZ, c.txt
    bool chose = false;
};

void watch(Seen& seen, std::optional<fs::path> choose = std::nullopt) {
    platform::set_file_dialog_shown_hook([&seen, choose](platform::ShownFileDialog& d) {
        seen.ran = true;
        seen.on_screen = d.on_screen();
        seen.folders = d.selects_folders();
        seen.multiple = d.selects_multiple();
        seen.title = d.title();
        seen.filters = d.filter_names();
        for (const char* name : {"a.dlz", "b.DLZ", "c.txt"}) seen.shown.push_back(d.shows(fs::path("/x") / name));
        if (choose) {
            seen.chose = d.choose(*choose);
            if (!seen.chose) d.cancel();
        } else {
            d.cancel();
        }
    });
}

class FileDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new rhi_test::XServer;
        const std::string xvfb = rhi_test::findProgram("Xvfb");
        // No window manager: GTK places and sizes its windows itself.
        if (xvfb.empty() || !server->start(xvfb, error, "1280x720x24")) {
            return;
        }
        setenv("DISPLAY", server->display.c_str(), 1);
        // No session bus here: no accessibility bridge, settings in memory.
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        folder = fs::temp_directory_path() / ("zrv_file_dialog_" + std::to_string(getpid()));
        fs::create_directories(folder / "packs");
        for (const char* name : {"a.dlz", "b.DLZ", "c.txt"}) std::ofstream(folder / name) << name;
    }
    static void TearDownTestSuite() {
        platform::set_file_dialog_shown_hook({});
        delete server;
        server = nullptr;
        fs::remove_all(folder);
    }
    void SetUp() override {
        if (server->display.empty()) GTEST_SKIP() << "no X server: " << error;
    }
    void TearDown() override { platform::set_file_dialog_shown_hook({}); }

    static inline rhi_test::XServer* server = nullptr;
    static inline std::string error;
    static inline fs::path folder;
};

TEST_F(FileDialog, ChooserOpensOnTheDisplayAndCancelAnswersNothing) {
    struct Case {
        bool folder, multiple, save;
        std::vector<platform::FileDialogFilter> filters;
        std::string title;
        std::vector<std::string> filter_names;
    };
    const Case cases[] = {
        {false, false, false, {}, "Open", {}},
        {false, true, false, {{"DLZ Files", "dlz"}, {"Images", "png, .jpg"}}, "Open", {"DLZ Files", "Images"}},
        {true, false, false, {}, "Select Folder", {}},
        {false, false, true, {{"JSON Files", "json"}}, "Save", {"JSON Files"}},
    };
    for (const Case& c : cases) {
        Seen seen;
        watch(seen);
        const platform::FileDialogResult r = c.folder ? platform::open_folder_dialog()
                                             : c.save ? platform::save_file_dialog(c.filters)
                                                      : platform::open_file_dialog(c.multiple, c.filters);
        EXPECT_TRUE(seen.ran) << c.title;
        EXPECT_TRUE(seen.on_screen) << c.title;
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.folders, c.folder);
        EXPECT_EQ(seen.multiple, c.multiple);
        EXPECT_EQ(seen.filters, c.filter_names);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.paths.empty());
    }
}

TEST_F(FileDialog, ChosenPathComesBackInTheAnswer) {
    Seen seen;
    watch(seen, folder / "b.DLZ");
    platform::FileDialogResult r = platform::open_file_dialog(true, {{"DLZ Files", "dlz"}});
    EXPECT_TRUE(seen.chose);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.paths, std::vector<fs::path>{folder / "b.DLZ"});
    // The filter matches its extension in any case, and nothing else.
    EXPECT_EQ(seen.shown, (std::vector<bool>{true, true, false}));

    watch(seen, folder / "packs");
    r = platform::open_folder_dialog();
    EXPECT_TRUE(seen.chose);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.paths, std::vector<fs::path>{folder / "packs"});

    // A save chooser takes a file that does not exist yet.
    watch(seen, folder / "packs" / "new.png");
    r = platform::save_file_dialog({{"PNG Files", "png"}});
    EXPECT_TRUE(seen.chose);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.paths, std::vector<fs::path>{folder / "packs" / "new.png"});
    EXPECT_FALSE(fs::exists(folder / "packs" / "new.png")) << "the chooser only names the file";
}

// The shown window with the title at or below w; 0 for none.
Window shown_window(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    bool found = false;
    if (XFetchName(d, w, &name) != 0 && name != nullptr) {
        XWindowAttributes a{};
        found = name == title && XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
        XFree(name);
    }
    if (found) return w;
    Window root, parent, *children = nullptr, shown = 0;
    unsigned count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && shown == 0; i++) shown = shown_window(d, children[i], title);
    if (children != nullptr) XFree(children);
    return shown;
}
Window shown_chooser(Display* d, Window w) { return shown_window(d, w, "Open"); }
bool chooser_shown(Display* d, Window w) { return shown_chooser(d, w) != 0; }

// On a 1280 x 720 screen without a window manager the chooser lies within
// the screen, its Open and Cancel row included.
TEST_F(FileDialog, TheChooserFitsTheScreen) {
    Display* d = XOpenDisplay(server->display.c_str());
    ASSERT_NE(d, nullptr);
    XWindowAttributes a{};
    int x = 0, y = 0;
    bool seen = false;
    platform::set_file_dialog_shown_hook([&](platform::ShownFileDialog& dialog) {
        // GTK sends its window to the server from its loop, which waits here.
        Window chooser = 0;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             chooser == 0 && std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            chooser = shown_chooser(d, DefaultRootWindow(d));
        }
        Window child = 0;
        seen = chooser != 0 && XGetWindowAttributes(d, chooser, &a) != 0 &&
               XTranslateCoordinates(d, chooser, DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
        dialog.cancel();
    });
    platform::open_file_dialog(false);
    XCloseDisplay(d);
    ASSERT_TRUE(seen) << "no chooser on the screen";
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + a.width, 1280) << a.width << " wide at " << x;
    EXPECT_LE(y + a.height, 720) << a.height << " high at " << y;
}

// The chooser's window has left the screen when the call returns, even
// where GTK's loop gets no further turn after it: here another thread takes
// the loop from the chooser's close on. Whether GTK had sent the window's
// removal by then varies, so the chooser closes ten times.
TEST_F(FileDialog, TheClosedChoosersWindowIsGoneWhenTheCallReturns) {
    Display* d = XOpenDisplay(server->display.c_str());
    ASSERT_NE(d, nullptr);
    for (int run = 0; run < 10; run++) {
        SCOPED_TRACE("close " + std::to_string(run + 1));
        std::atomic<bool> closed{false}, held{false}, release{false};
        platform::set_file_dialog_shown_hook([&](platform::ShownFileDialog& dialog) {
            dialog.cancel();
            closed = true;
        });
        std::thread holder([&] {
            while (!closed) std::this_thread::yield();
            while (!g_main_context_acquire(nullptr)) std::this_thread::yield();
            held = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            g_main_context_release(nullptr);
        });
        platform::open_file_dialog(false);
        closed = true;  // a chooser that never showed leaves no holder waiting
        // The holder takes the loop once the call has let it go, which a busy
        // machine may schedule well after the call returns.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !held && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool was_held = held;
        bool shown = true;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             shown && std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            shown = chooser_shown(d, DefaultRootWindow(d));
        release = true;
        holder.join();
        EXPECT_TRUE(was_held);
        EXPECT_FALSE(shown) << "the chooser's window stayed on the screen";
        if (shown) break;
    }
    XCloseDisplay(d);
}

// A close ends the chooser and the message box open on the dialog thread as
// their Cancel does, and drops the jobs still waiting, telling their
// waiters on the dialog thread; a dialog opened after it shows as before.
TEST_F(FileDialog, ACloseEndsTheOpenDialogsAndDropsThoseWaiting) {
    Display* d = XOpenDisplay(server->display.c_str());
    ASSERT_NE(d, nullptr);
    auto wait_shown = [&](const std::string& title) {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
            if (shown_window(d, DefaultRootWindow(d), title) != 0) return true;
        return false;
    };
    const std::string box_title = "A box for the close";
    struct Case {
        const char* title;
        std::function<bool()> show;  // true when the dialog was answered OK
    };
    const Case cases[] = {
        {"Open", [] { return platform::open_file_dialog(false).ok; }},
        {box_title.c_str(),
         [&] { return platform::show_message_box(platform::MessageBoxKind::Error, box_title, "text"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::atomic<int> ended{0}, told{0};
        std::atomic<bool> answered_ok{true}, dropped_ran{false};
        std::thread::id shown_on, told_on;
        platform::run_on_dialog_thread([&] {
            shown_on = std::this_thread::get_id();
            answered_ok = c.show();
            ended++;
        });
        platform::run_on_dialog_thread([&] { dropped_ran = true; },
                                       [&] {
                                           told_on = std::this_thread::get_id();
                                           told++;
                                       });
        ASSERT_TRUE(wait_shown(c.title)) << "the dialog never showed";
        platform::close_dialogs();
        platform::wait_for_dialogs();
        EXPECT_EQ(ended.load(), 1);
        EXPECT_FALSE(dropped_ran.load());
        EXPECT_EQ(told.load(), 1) << "the dropped job's waiter was never told";
        EXPECT_EQ(told_on, shown_on);
        if (std::string(c.title) == "Open") {
            EXPECT_FALSE(answered_ok.load());
        }
        EXPECT_FALSE(shown_window(d, DefaultRootWindow(d), c.title) != 0) << "the dialog stayed on the screen";
    }
    // After the close a chooser shows and answers as before.
    Seen seen;
    watch(seen);
    platform::run_on_dialog_thread([] { platform::open_file_dialog(false); });
    platform::wait_for_dialogs();
    EXPECT_TRUE(seen.on_screen);
    XCloseDisplay(d);
}

// The finish at the UI's end ends the dialog thread itself, so that what
// GTK and GLib keep for the thread goes with it (left, a leak checker finds
// it at the program's end); a job queued later runs on a thread of its own.
TEST(DialogThread, TheFinishEndsTheThreadAndALaterJobStartsAnother) {
    std::thread::id first, second;
    platform::run_on_dialog_thread([&] { first = std::this_thread::get_id(); });
    platform::wait_for_dialogs();
    ASSERT_NE(first, std::thread::id());
    std::thread::id ended_at_finish;
    platform::run_on_dialog_thread([&] {
        // Its thread-local storage goes as the thread ends.
        static thread_local struct Mark {
            std::thread::id* at = nullptr;
            ~Mark() {
                if (at != nullptr) *at = std::this_thread::get_id();
            }
        } mark;
        mark.at = &ended_at_finish;
    });
    // The finish drops jobs still waiting: this one has run first.
    platform::wait_for_dialogs();
    platform::finish_dialogs();
    EXPECT_EQ(ended_at_finish, first) << "the dialog thread still runs after the finish";
    platform::run_on_dialog_thread([&] { second = std::this_thread::get_id(); });
    platform::wait_for_dialogs();
    EXPECT_NE(second, std::thread::id()) << "a job after the finish never ran";
    platform::finish_dialogs();
}

// A dropped job's waiter is told once however many closes come before the
// dialog thread gets to it (a quit's close, then a fatal box's).
TEST(DialogThread, ADroppedJobsWaiterIsToldThoughAnotherCloseComesFirst) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> busy{false};
    platform::run_on_dialog_thread([&busy, released] {
        busy = true;
        released.wait();
    });
    while (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<int> ran{0}, told{0};
    platform::run_on_dialog_thread([&] { ran++; }, [&] { told++; });
    platform::close_dialogs();
    platform::close_dialogs();
    release.set_value();
    platform::wait_for_dialogs();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(told.load(), 1) << "the second close dropped the waiter's word";
    platform::finish_dialogs();
}

// A fresh process: GTK has never seen a display there.
TEST(FileDialogWithoutDisplay, AnswersCancelledWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            const platform::FileDialogResult file = platform::open_file_dialog(false);
            const platform::FileDialogResult dir = platform::open_folder_dialog();
            std::exit(file.ok || dir.ok ? 1 : 0);
        },
        testing::ExitedWithCode(0),
        "^\\[dialog\\] No file dialog: there is no display to show it on.\n"
        "\\[dialog\\] No file dialog: there is no display to show it on.\n$");
}

}  // namespace
