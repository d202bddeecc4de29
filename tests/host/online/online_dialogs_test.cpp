/*
 * Tests the online settings file and the dialogs' models without a window, by calling the handlers
 * a front end would call: on_create first, then texts, commands and timer ticks. Message boxes and
 * the clipboard are recorded, and discovery sends its beacons to loopback. The flow tests run the
 * whole path from the first dialog to a connected session, with a second OnlineSession on a thread
 * of this process as the partner. Settings, their path and the online session are shared by the
 * whole process, so the fixtures reset the settings before a test and close the session after it.
 */
#include "host/online_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/online.h"
#include "host/online_session.h"
#include "online_fixture.h"
#include "temp_name_squatters.h"
#include "unreadable_files.h"

namespace {

namespace fs = std::filesystem;
using namespace host;
using online_test::Lines;

struct Box {
    std::string caption, text;
    bool warning;
};

// Stands in for the user's desktop. A box returns at once instead of waiting for a click, so a
// test can go through several refusals and then check them in the order they were raised.
class RecordingServices : public DialogServices {
public:
    void message_box(const std::string& caption, const std::string& text, bool warning) override {
        boxes.push_back({caption, text, warning});
    }
    bool set_clipboard(const std::string& text) override {
        clipboard = text;
        return true;
    }
    std::vector<Box> boxes;
    std::string clipboard;
};

// A missing file reads as an empty string, so a comparison fails with both texts shown.
std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = fs::path(::testing::TempDir()) / ("online_settings_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = dir / "online.txt";
        set_online_settings_path(path);
        // The settings outlive a test, so values left by an earlier one are replaced with the
        // defaults.
        online_settings() = OnlineSettings{};
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // load reads it.
    void write(const std::string& text) { std::ofstream(path) << text; }
    fs::path dir, path;
};

TEST_F(SettingsFile, LoadsPairsAndForcesValuesIntoRange) {
    struct Case {
        const char* text;
        int port, delay;
        const char* host;
    };
    // Numbers out of range fall back to the defaults, not to the nearest limit: delay 31 gives 3.
    // Blanks and newlines separate words alike, an unknown key is skipped together with its value,
    // and a number is read up to its first stray character, so "+8000x" gives 8000. A host name
    // that is too long is cut, not refused.
    const Case cases[] = {
        {"port 0\ndelay 31\n", 7848, 3, ""},
        {"port 9000\n", 9000, 3, ""},
        {"port 70000 delay 0 last_host pc.lan", 7848, 3, "pc.lan"},
        {"delay 12\nfavourite blue\nport +8000x\n", 8000, 12, ""},
        {"port abc\n", 7848, 3, ""},
        {"delay 5\nport", 7848, 5, ""},  // a pair cut short ends the reading
        {"last_host 0123456789012345678901234567890123456789012345678901234567890123456789", 7848, 3,
         "012345678901234567890123456789012345678901234567890123456789012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A key that the text leaves out keeps its old value, so without this reset one case would
        // show through in the next.
        online_settings() = OnlineSettings{};
        write(c.text);
        load_online_settings();
        EXPECT_EQ(online_settings().port, c.port);
        EXPECT_EQ(online_settings().delay, c.delay);
        EXPECT_EQ(online_settings().last_host, c.host);
    }
}

// A FIFO without a writer, a folder or a device in the file's place is
// refused at once with a line, and the values stay.
TEST_F(SettingsFile, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    for (const auto& [kind, reason] : zrvtest::kUnreadableKinds) {
        // The last turn may have left a folder here, which a plain remove would not delete if it
        // held something.
        fs::remove_all(path);
        zrvtest::put_unreadable(path, kind);
        // Opening a FIFO for reading blocks while it has no writer, so the load runs under a time
        // limit.
        zrvtest::ends_within(std::chrono::seconds(10), kind, [&] {
            online_settings() = OnlineSettings{};
            // Differs from the default 7848, so a refused load that reset the settings would show.
            online_settings().port = 9100;
            testing::internal::CaptureStderr();
            load_online_settings();
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "[online] cannot read " + path.string() + ": " + reason + "\n");
            EXPECT_EQ(online_settings().port, 9100);
        });
    }
}

TEST_F(SettingsFile, SavesWithoutAnEmptyHostAndAMissingFileKeepsTheValues) {
    write("port 9000\n");
    load_online_settings();
    ASSERT_TRUE(save_online_settings());
    // The file named no delay, so the save writes the default 3. An empty host gets no line, as
    // its key would stand without a value and break the pairs.
    EXPECT_EQ(read_file(path), "port 9000\ndelay 3\n");
    online_settings().last_host = "10.0.0.5";
    ASSERT_TRUE(save_online_settings());
    EXPECT_EQ(read_file(path), "port 9000\ndelay 3\nlast_host 10.0.0.5\n");
    // With the file gone a load must leave memory alone: the unsaved delay 7 stays and doesn't
    // fall back to 3.
    fs::remove(path);
    online_settings().delay = 7;
    load_online_settings();
    EXPECT_EQ(online_settings().delay, 7);
    EXPECT_EQ(online_settings().last_host, "10.0.0.5");
}

// A FIFO, a folder or a link at the name of a temporary file neither holds
// nor fails a save, and nothing is written through it; a save that can't be
// made says why.
TEST_F(SettingsFile, SavesMakeTheirTemporaryFilesNew) {
    online_settings().last_host = "10.0.0.5";
    zrvtest::writes_beside_squatters(path, [] { return save_online_settings(); });

    // The folder "gone" doesn't exist, and a save is expected to report that and not to create it.
    set_online_settings_path(dir / "gone" / "online.txt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_online_settings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[online] cannot write " + (dir / "gone" / "online.txt").string() + ": No such file or directory\n");
}

// A discovery on a port of the system's choice that sends beacons to
// loopback only.
struct TestLan {
    // The callbacks hold this object's address and read adapters and lan when called. A test may
    // therefore change adapters between dialogs, but a TestLan must stay where it was built: the
    // callbacks of a copy would still use the first one.
    TestLan() {
        LanSeams s;
        s.adapters = [this] { return adapters; };
        s.host_name = [] { return std::string("test-pc"); };
        s.send = [this](uint32_t to, uint16_t, const uint8_t* data, size_t size) {
            if (to == platform::net::kLoopback && lan.listener_port() != 0) {
                platform::net::send_to(sender, data, size, to, lan.listener_port());
            }
        };
        s.port = 0;
        lan = LanDiscovery(s);
    }
    std::vector<NetAdapter> adapters;
    platform::net::Socket sender = platform::net::udp_socket(false);
    LanDiscovery lan;
};

TEST(HostDialogModel, ShowsTheAddressAndRefusesPortsOutOfRange) {
    RecordingServices services;
    OnlineSettings settings;
    TestLan t;
    // The address is written as one number with its first part on top: 0x1A is 26, so 0x1A010203
    // reads 26.1.2.3.
    t.adapters = {{0x1A010203, 0xFF000000, true}};
    HostDialog d(services, settings, t.lan);
    d.on_create();
    EXPECT_EQ(d.text(kIdAddress), "26.1.2.3");
    EXPECT_EQ(d.text(kIdVpnNote), "Radmin VPN found: your partner will see this game in the Join list.");
    EXPECT_EQ(d.text(kIdPort), "7848");
    EXPECT_EQ(d.text(kIdDelay), "3");
    d.on_command(kIdCopy);
    EXPECT_EQ(services.clipboard, "26.1.2.3");

    // Unlike the settings file, the dialog wants the whole text to be a number, so "12a" is
    // refused and not read as 12. A refusal leaves the dialog open and raises one box, hence four
    // boxes.
    for (const char* port : {"0", "70000", "", "12a"}) {
        d.set_text(kIdPort, port);
        d.on_command(kIdOk);
        EXPECT_FALSE(d.ended()) << port;
    }
    ASSERT_EQ(services.boxes.size(), 4u);
    EXPECT_EQ(services.boxes[0].caption, "Host a game");
    EXPECT_EQ(services.boxes[0].text, "The port must be between 1 and 65535.");

    struct Case {
        const char* delay;
        int stored;
    };
    // Here the delay is moved to the nearest limit of 1 to 30 without a message, where the
    // settings file would fall back to 3. Each case needs a dialog of its own because a confirmed
    // one has ended.
    for (const Case c : {Case{"0", 1}, Case{"99", 30}, Case{"5", 5}}) {
        HostDialog again(services, settings, t.lan);
        again.on_create();
        again.set_text(kIdPort, "9000");
        again.set_text(kIdDelay, c.delay);
        again.on_command(kIdOk);
        EXPECT_TRUE(again.ended());
        EXPECT_EQ(again.result(), kIdOk);
        EXPECT_EQ(settings.port, 9000);
        EXPECT_EQ(settings.delay, c.stored);
    }
    // With no adapters the dialog has to fall back to the loopback address and say that no VPN was
    // found.
    t.adapters.clear();
    HostDialog plain(services, settings, t.lan);
    plain.on_create();
    EXPECT_EQ(plain.text(kIdAddress), "127.0.0.1");
    EXPECT_TRUE(plain.text(kIdVpnNote).starts_with("No Radmin VPN found"));
}

class JoinDialogModel : public ::testing::Test {
protected:
    // Sends a handmade beacon: a four-byte mark, the port with its low byte first, 2, the number
    // of players, then the name padded with zeros. Port 9001 is 0x2329 and goes out as 0x29, 0x23.
    void beacon(uint16_t port, uint8_t players = 1) {
        uint8_t b[40] = {'Z', 'R', 'V', ' ', uint8_t(port), uint8_t(port >> 8), 2, players, 'h', 'o', 's', 't'};
        platform::net::send_to(raw, b, sizeof(b), platform::net::kLoopback, t.lan.listener_port());
        // A short pause that gives the datagram time to arrive; the timer tick then picks it up as
        // it would in a running dialog.
        platform::net::wait_readable(raw, 5);
        dialog.on_timer();
    }
    RecordingServices services;
    OnlineSettings settings{7848, 3, "old-host"};
    TestLan t;
    platform::net::Socket raw = platform::net::udp_socket(false);
    // Built from the members above it, so it has to stay below them: members are constructed in
    // the order they are declared and destroyed in reverse.
    JoinDialog dialog{services, settings, t.lan};
};

TEST_F(JoinDialogModel, ListsGamesAndFillsTheFieldsUntilTheUserTypes) {
    dialog.on_create();
    EXPECT_EQ(dialog.text(kIdAddress), "old-host");
    EXPECT_EQ(dialog.timer_ms(), 300);
    beacon(9001);
    ASSERT_EQ(dialog.list_lines().size(), 1u);
    EXPECT_EQ(dialog.list_lines()[0], "host  -  127.0.0.1  -  1 of 2 players");
    EXPECT_EQ(dialog.list_selection(), 0);
    EXPECT_EQ(dialog.text(kIdAddress), "127.0.0.1");
    EXPECT_EQ(dialog.text(kIdPort), "9001");

    dialog.set_text(kIdAddress, "my-friend");
    // Reports the edit as the user's own, which ends the automatic filling for both fields: the
    // next beacon adds a line, yet the port stays 9001 although only the address was typed.
    dialog.on_edit_changed(kIdAddress, true);
    beacon(9002);
    EXPECT_EQ(dialog.list_lines().size(), 2u) << "new games still appear";
    EXPECT_EQ(dialog.text(kIdAddress), "my-friend");
    EXPECT_EQ(dialog.text(kIdPort), "9001");
    // A choice in the list is the user's too, so it replaces the typed address.
    dialog.on_list_selected(1);
    EXPECT_EQ(dialog.text(kIdAddress), "127.0.0.1");
    EXPECT_EQ(dialog.text(kIdPort), "9002");

    dialog.on_list_activated();  // a double click joins
    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(settings.last_host, "127.0.0.1");
    EXPECT_EQ(settings.port, 9002);
    EXPECT_EQ(dialog.timer_ms(), 0);
    EXPECT_EQ(t.lan.listener_port(), 0) << "the search ends with the dialog";
}

TEST_F(JoinDialogModel, RefusesAddressesWithBlanksOrQuotesBeforeLookingAtThePort) {
    dialog.on_create();
    // The port stays invalid throughout. The first three boxes still complain about the address,
    // which shows that it is checked first; the port's message comes once the address is
    // acceptable.
    dialog.set_text(kIdPort, "0");
    for (const char* address : {"", "a b", "a\"b"}) {
        dialog.set_text(kIdAddress, address);
        dialog.on_command(kIdOk);
        EXPECT_FALSE(dialog.ended());
    }
    dialog.set_text(kIdAddress, "pc");
    dialog.on_command(kIdOk);
    ASSERT_EQ(services.boxes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(services.boxes[i].text, "Type the host's address, or wait for the game to appear in the list.");
        EXPECT_EQ(services.boxes[i].caption, "Join a game");
    }
    EXPECT_EQ(services.boxes[3].text, "The port must be between 1 and 65535.");
    dialog.on_command(kIdCancel);
    EXPECT_EQ(dialog.result(), kIdCancel);
    // Cancelling must not store the "pc" typed before it.
    EXPECT_EQ(settings.last_host, "old-host");
}

TEST(JoinDialogSearch, SaysWhenTheSearchPortIsTakenAndStillJoinsByAddress) {
    // Holds a port for the length of the test, so the discovery that is told to use the same one
    // can't open its listener.
    platform::net::Socket exclusive = platform::net::udp_socket(false);
    ASSERT_TRUE(platform::net::bind_to(exclusive, platform::net::kAnyAddress, 0));
    LanSeams s;
    s.port = platform::net::local_port(exclusive);
    s.adapters = [] { return std::vector<NetAdapter>{}; };
    LanDiscovery lan(s);
    RecordingServices services;
    OnlineSettings settings;
    JoinDialog dialog(services, settings, lan);
    dialog.on_create();
    EXPECT_EQ(dialog.text(kIdListCaption), "Games found: (search not available - another copy is already searching)");
    // A tick without a listener must do no harm, and a typed address must still be enough to join.
    dialog.on_timer();
    dialog.set_text(kIdAddress, "10.0.0.5");
    dialog.on_command(kIdOk);
    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(settings.last_host, "10.0.0.5");
}

// A front end that plays the user: fills and confirms the first dialog,
// then lets the wait dialog's timer run.
class ScriptedFrontEnd : public DialogFrontEnd {
public:
    std::function<void(DialogModel&)> fill;
    std::vector<int> resources;
    int run_modal(DialogModel& d) override {
        resources.push_back(d.spec().resource);
        d.on_create();
        // Resource 102 is the wait dialog, which takes no input. Its timer is driven up to 200
        // times with 10 ms between, about two seconds, so a partner that never comes ends as a
        // cancel and not as a hang.
        if (d.spec().resource == 102) {
            for (int i = 0; i < 200 && !d.ended(); ++i) {
                d.on_timer();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return d.ended() ? d.result() : kIdCancel;
        }
        fill(d);
        // A script whose entry was refused leaves the dialog open; that counts as a cancel, so the
        // flow returns.
        return d.ended() ? d.result() : kIdCancel;
    }
};

// The system picks an unused port, and the probe socket goes away on return, so the number can be
// listened on again.
uint16_t free_port() {
    int error = 0;
    platform::net::Socket probe = platform::net::tcp_listen(platform::net::kLoopback, 0, 1, &error);
    return platform::net::local_port(probe);
}

class DialogFlow : public SettingsFile {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        online_set_loopback(true);
    }
    void TearDown() override {
        // The session belongs to the process, so a connection left open would carry over into the
        // next test.
        online_close();
        SettingsFile::TearDown();
    }
    RecordingServices services;
    TestLan t;
    ScriptedFrontEnd front;
};

TEST_F(DialogFlow, HostingWaitsUntilPlayerTwoIsIn) {
    const uint16_t port = free_port();
    front.fill = [&](DialogModel& d) {
        d.set_text(kIdPort, std::to_string(port));
        d.set_text(kIdDelay, "4");
        d.on_command(kIdOk);
    };
    Lines lines;
    OnlineSession guest(online_test::seams(lines, 1, 0));  // the program registers no game here
    bool joined = false;
    // The flow doesn't return until player two is in, so the guest has to join from another
    // thread. Its result is read after joiner.join(), when the thread can no longer write it.
    std::thread joiner([&] { joined = guest.join("127.0.0.1:" + std::to_string(port), 5); });
    EXPECT_TRUE(run_online_dialogs_with(false, front, services, t.lan));
    joiner.join();
    EXPECT_TRUE(joined);
    EXPECT_EQ(front.resources, (std::vector<int>{100, 102}));
    EXPECT_TRUE(online_is_connected());
    // The guest was never told this delay; the 4 typed into the host's dialog reached it over the
    // connection.
    EXPECT_EQ(guest.input_delay, 4);
    // Hosting stores no address, so the file has no last_host line.
    EXPECT_EQ(read_file(path), "port " + std::to_string(port) + "\ndelay 4\n");
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(DialogFlow, APortInUseOrACancelEndsTheFlow) {
    int error = 0;
    // Stays open for the whole test, so listening on the port typed below fails after the dialog
    // itself has accepted it.
    platform::net::Socket taken = platform::net::tcp_listen(platform::net::kLoopback, 0, 1, &error);
    front.fill = [&](DialogModel& d) {
        d.set_text(kIdPort, std::to_string(platform::net::local_port(taken)));
        d.on_command(kIdOk);
    };
    EXPECT_FALSE(run_online_dialogs_with(false, front, services, t.lan));
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, "Could not use that port (another program has it?). Try another port.");
    EXPECT_EQ(services.boxes[0].caption, "Host a game");
    EXPECT_TRUE(services.boxes[0].warning);
    // The settings are saved although listening failed, so the next dialog can offer them again.
    EXPECT_TRUE(fs::exists(path)) << "the values typed are kept";

    front.fill = [](DialogModel& d) { d.on_command(kIdCancel); };
    EXPECT_FALSE(run_online_dialogs_with(true, front, services, t.lan));
    // Still the one box from before: a cancelled dialog ends the flow without a message.
    EXPECT_EQ(services.boxes.size(), 1u);
}

TEST_F(DialogFlow, JoiningConnectsToTheAddressTyped) {
    Lines lines;
    OnlineSession hosting(online_test::seams(lines, 1, 0));
    hosting.loopback = true;
    ASSERT_TRUE(hosting.listen(0, 3));
    const uint16_t port = hosting.listening_port();
    front.fill = [&](DialogModel& d) {
        d.set_text(kIdAddress, "127.0.0.1");
        d.set_text(kIdPort, std::to_string(port));
        d.on_command(kIdOk);
    };
    bool admitted = false;
    // The join needs its partner to answer while the flow runs here, so the host accepts on a
    // thread, in up to 50 short waits that stop at the first success.
    std::thread acceptor([&] {
        for (int i = 0; i < 50 && !admitted; ++i) {
            admitted = hosting.accept(100);
        }
    });
    EXPECT_TRUE(run_online_dialogs_with(true, front, services, t.lan));
    acceptor.join();
    EXPECT_TRUE(admitted);
    EXPECT_TRUE(online_is_connected());
    EXPECT_FALSE(online_is_host());
    EXPECT_EQ(read_file(path), "port " + std::to_string(port) + "\ndelay 3\nlast_host 127.0.0.1\n");
}

}  // namespace

namespace {

TEST_F(DialogFlow, AJoinTheHostRefusesEndsInAWarning) {
    Lines lines;
    // The last argument differs from the 0 used in the other flow tests and gives this host
    // another game, so the connection is made but the join is turned down.
    OnlineSession other_game(online_test::seams(lines, 1, 1));  // another ROM
    other_game.loopback = true;
    ASSERT_TRUE(other_game.listen(0, 3));
    const std::string address = "127.0.0.1:" + std::to_string(other_game.listening_port());
    front.fill = [&](DialogModel& d) {
        d.set_text(kIdAddress, "127.0.0.1");
        d.set_text(kIdPort, std::to_string(other_game.listening_port()));
        d.on_command(kIdOk);
    };
    // A single accept is enough, and its result is left aside: the outcome is checked on the
    // joining side, by the one warning and the missing connection.
    std::thread refuser([&] { other_game.accept(3000); });
    EXPECT_FALSE(run_online_dialogs_with(true, front, services, t.lan));
    refuser.join();
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, "Could not join " + address + ".\nIs the host waiting, and running the same game?");
    EXPECT_EQ(services.boxes[0].caption, "Join a game");
    EXPECT_TRUE(services.boxes[0].warning);
    EXPECT_FALSE(online_is_connected());
}

}  // namespace
