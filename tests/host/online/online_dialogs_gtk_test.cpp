// The dialogs' GTK front end on an X server of the test's own.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/online_dialogs.h"
#include "platform/net.h"

extern char** environ;

namespace {

using namespace host;

// Xvfb on a display number it picks itself (-displayfd).
class XServer {
public:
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
        close(fds[1]);
        std::string number;
        char c;
        while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (rc == 0 && !number.empty()) {
            display_ = ":" + number;
        }
    }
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
        s.port = 0;
        s.adapters = [] { return std::vector<NetAdapter>{}; };
        s.host_name = [] { return std::string("gtk-\xff-test"); };  // not UTF-8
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

}  // namespace
