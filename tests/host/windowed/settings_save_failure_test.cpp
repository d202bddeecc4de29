// A data folder the program can't write (a read-only mount in a mount
// namespace of the program's own; a read-only folder where this user can't
// mount): a change on the General page, then the page left, tells in the
// window which file can't be saved, why, and that the change holds only
// until the program ends; a second change, the page left again, tells
// nothing more. A change and then a signal ends the program without
// waiting for anyone. The program's window under Xvfb, keys through the X
// server's test extension and the test pad for the tabs.
#include <X11/keysym.h>
#include <signal.h>

#include <cstring>

#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

class SettingsSaveFailure : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(data(), fs::perms::owner_all, ec);
        ShotProgram::TearDown();
    }

    // The next run on a read-only data folder.
    void make_data_read_only() {
        if (geteuid() != 0) {
            fs::permissions(data(), fs::perms::owner_read | fs::perms::owner_exec);
            return;
        }
        program_ = exe_;
        exe_ = "unshare";
        prefix_ = {"--mount", "--propagation", "private", "--", "sh", "-c",
                   "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
                   data().string(), program_.string()};
    }

    // A first run makes the data folder and its files; the next start
    // finds it read-only.
    void make_files_then_read_only(XServer& x) {
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("first launcher", launcher_entries_fault));
        x.request_close(x.find(title_));
        ASSERT_EQ(wait_for_exit(), 0) << read_text(file("stderr.txt"));
        ASSERT_TRUE(fs::exists(data() / "general.json"));
        make_data_read_only();
    }
    // The program on the read-only data folder, at its launcher.
    void start_read_only(XServer& x) {
        if (pad_ >= 0) close(pad_);
        pad_ = -1;
        pad_reports_ = 0;
        x_ = &x;
        XWarpPointer(x.display(), 0, DefaultRootWindow(x.display()), 0, 0, 0, 0, 2, 2);
        XSync(x.display(), False);
        ASSERT_NO_FATAL_FAILURE(start_with_pad(prefix_, x));
        title_ = std::string(kTitle) + " - No ROM is stored in " + data().string() +
                 ": choose Load ROM, or start with --rom <file>.";
        ASSERT_NE(x.wait_for(title_), 0u) << read_text(file("stderr.txt"));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("launcher", launcher_entries_fault));
    }

    // The shared prompt as the program reports it: "hidden" or
    // "<header> | <content>".
    std::string prompt() { return reported("prompt"); }
    bool wait_prompt(const std::function<bool(const std::string&)>& done, std::string& seen) {
        for (auto deadline = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(200ms)) {
            if (done(seen = prompt())) return true;
        }
        return false;
    }
    size_t failed_saves_of(const fs::path& path) {
        const std::string err = read_text(file("stderr.txt"));
        const std::string line = "[config] Couldn't save " + path.string() + ": ";
        size_t n = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) n++;
        return n;
    }

    fs::path program_;
    std::vector<std::string> prefix_;
};

TEST_F(SettingsSaveFailure, ShownOnce) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const fs::path general = data() / "general.json";

    ASSERT_NO_FATAL_FAILURE(make_files_then_read_only(x));
    ASSERT_NO_FATAL_FAILURE(start_read_only(x));
    const Window w = x.find(title_);
    EXPECT_EQ(prompt(), "hidden");

    // Rumble Strength raised on General, then the Graphics tab.
    for (int i = 0; i < 2; i++) keys(w, {XK_Down});
    keys(w, {XK_Return});
    ASSERT_TRUE(wait_settings("tab 0")) << settings();
    keys(w, {XK_Down, XK_Right, XK_Right});
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    std::string seen;
    ASSERT_TRUE(wait_prompt([](const std::string& p) { return p != "hidden"; }, seen)) << seen;
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("the message", [](const rhi_test::Screenshot&) { return ""; }));
    EXPECT_EQ(seen.rfind("Settings not saved | Couldn't save ", 0), 0u) << seen;
    for (const std::string& words : {general.filename().string(), std::string("(Read-only file system)."),
                                     std::string("kept only until the program ends.")}) {
        EXPECT_NE(seen.find(words), std::string::npos) << words << " not in " << seen;
    }
    EXPECT_EQ(failed_saves_of(general), 1u) << read_text(file("stderr.txt"));
    keys(w, {XK_Return});
    ASSERT_TRUE(wait_prompt([](const std::string& p) { return p == "hidden"; }, seen)) << seen;

    // Back to General, Rumble Strength raised again, the page left again:
    // once that save has failed and the page after it shows, no message.
    ASSERT_NO_FATAL_FAILURE(pad("tap leftshoulder"));
    ASSERT_TRUE(wait_settings("tab 0")) << settings();
    keys(w, {XK_Right});
    ASSERT_NO_FATAL_FAILURE(pad("tap rightshoulder"));
    ASSERT_TRUE(wait_settings("tab 1")) << settings();
    for (auto deadline = std::chrono::steady_clock::now() + 300s;
         failed_saves_of(general) < 2 && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
    }
    ASSERT_EQ(failed_saves_of(general), 2u) << "waited for the second failed save\n" << read_text(file("stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(pad("tap leftshoulder"));
    ASSERT_TRUE(wait_settings("tab 0")) << settings();
    EXPECT_EQ(prompt(), "hidden");
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("no second message", [](const rhi_test::Screenshot&) { return ""; }));

    x.request_close(w);
    EXPECT_EQ(wait_for_exit(), 0) << read_text(file("stderr.txt"));
}

// Rumble Strength raised and the page still open, then the signal of a
// log-out or a service stop (SIGTERM), or Ctrl+C (SIGINT): the end's save of
// the page fails, the terminal says so, and the program ends by itself with
// the signal's status. No message box waits for a click (its copy on the
// terminal would tell).
TEST_F(SettingsSaveFailure, ASignalsEndWaitsForNobody) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const fs::path general = data() / "general.json";
    ASSERT_NO_FATAL_FAILURE(make_files_then_read_only(x));
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        ASSERT_NO_FATAL_FAILURE(start_read_only(x));
        const Window w = x.find(title_);
        for (int i = 0; i < 2; i++) keys(w, {XK_Down});
        keys(w, {XK_Return});
        ASSERT_TRUE(wait_settings("tab 0")) << settings();
        const std::string before = reported("values");
        keys(w, {XK_Down, XK_Right, XK_Right});
        ASSERT_NO_FATAL_FAILURE(wait_for_change(before));
        ASSERT_NO_FATAL_FAILURE(wait_for_shot("changed", [](const rhi_test::Screenshot&) { return ""; }));
        ASSERT_EQ(kill(game_, number), 0);

        const char* box = "kept only until the program ends.";
        int status = -1;
        for (auto deadline = std::chrono::steady_clock::now() + 300s;
             status < 0 && std::chrono::steady_clock::now() < deadline &&
             read_text(file("stderr.txt")).find(box) == std::string::npos;) {
            status = exit_status_within(game_, 100ms);
        }
        if (status >= 0) game_ = -1;
        const std::string err = read_text(file("stderr.txt"));
        EXPECT_EQ(err.find(box), std::string::npos) << "a message box waits at the end:\n" << err;
        ASSERT_EQ(status, 128 + number) << err;
        EXPECT_EQ(failed_saves_of(general), 1u) << err;
    }
}

}  // namespace
