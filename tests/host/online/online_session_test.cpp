/*
 * Checks how an online session is set up, fed and ended, frame by frame, over real loopback
 * sockets. One side is the session under test; the other is a second session or a RawPeer that
 * sends hand-built bytes, so malformed, split and late frames can be produced at will. A joining
 * session blocks, so it runs on a thread of its own while the test accepts or answers, and its
 * result is read only after that thread is joined. Results show in the session's state, its ring
 * slots, the lines it printed and the bytes the peer reads back.
 */
#include "host/online_session.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/online.h"
#include "online_fixture.h"
#include "guestmem/guest_memory.h"

namespace {

using namespace online_test;
using host::OnlineSession;
using host::OnlineState;

// A host on loopback, listening on a port of the system's choice.
class HostSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before listen(), as connect_pair does. Port 0 lets the system choose, so tests that
        // run at once do not collide; the tests ask listening_port() for the result.
        session.loopback = true;
        ASSERT_TRUE(session.listen(0, 3));
    }
    // Declared before session, whose print seam keeps a reference to it: members are destroyed in
    // reverse order, so the lines outlive the session.
    Lines lines;
    // The session's clock runs 100 times fast: 10 ms of real time read as one second.
    OnlineSession session{seams(lines, 100)};
};

TEST_F(HostSession, RefusesWhatIsNotThisGameAndKeepsListening) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A frame is a type byte, a four-byte length with the low byte first, then the payload. Index
    // 5 is therefore the first byte of the magic and index 0 the type.
    std::vector<uint8_t> wrong_magic = hello();
    wrong_magic[5] = 'X';
    std::vector<uint8_t> wrong_type = hello();
    wrong_type[0] = 2;
    // hello() sets the length field to the resized payload, so the 15 and 17 byte cases are
    // well-formed frames of the wrong size. The last case is a bare header announcing 0x200000
    // bytes.
    const Case cases[] = {
        {"nothing sent (time-out)", {}},
        {"hello of 15 bytes", hello(kRomId, 15)},
        {"hello of 17 bytes", hello(kRomId, 17)},
        {"another magic", wrong_magic},
        {"another type", wrong_type},
        {"an announced length above the bound", std::vector<uint8_t>{1, 0, 0, 0x20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer raw = RawPeer::connect(session.listening_port());
        if (!c.bytes.empty()) {
            raw.send(c.bytes);
        }
        EXPECT_FALSE(session.accept(1000));
        EXPECT_TRUE(lines.has("[online] rejected a connection (not this game)"));
        EXPECT_TRUE(raw.read(1).empty()) << "the connection is closed";
        // A refusal must leave the listener open: the next case connects to the same one.
        EXPECT_NE(session.listening_port(), 0);
        EXPECT_EQ(session.state, OnlineState::Offline);
    }
}

TEST_F(HostSession, RefusesAnotherRomThenAdmitsTheRightGuest) {
    Lines guest_lines;
    OnlineSession other_rom(seams(guest_lines, 1, kRomId + 1));
    const std::string address = "127.0.0.1:" + std::to_string(session.listening_port());
    // Starts as true so that the false expected below can only come from join().
    bool other_joined = true;
    std::thread t1([&] { other_joined = other_rom.join(address, 5); });
    EXPECT_FALSE(session.accept(2000));
    t1.join();
    EXPECT_FALSE(other_joined);
    EXPECT_TRUE(lines.has("[online] rejected a connection (different ROM)"));
    EXPECT_TRUE(guest_lines.has("[online] the host did not accept (is it running the same game?)"));

    // Joins at the same address, which works only if the refusal above left the listener open.
    OnlineSession guest(seams(guest_lines));
    bool joined = false;
    std::thread t2([&] { joined = guest.join(address, 5); });
    EXPECT_TRUE(session.accept(2000));
    t2.join();
    ASSERT_TRUE(joined);
    EXPECT_TRUE(session.is_connected() && guest.is_connected());
    EXPECT_EQ(session.listening_port(), 0) << "the listener closes once player 2 is in";
    EXPECT_EQ(guest.seed, session.seed);
    // The 3 was given to the host's listen() in SetUp; the guest learns it from the welcome.
    EXPECT_EQ(guest.input_delay, 3);
    EXPECT_EQ(session.status_text(), "online - player 1");
    EXPECT_EQ(guest.status_text(), "online - player 2");
    EXPECT_TRUE(guest_lines.has("[online] connected: player 2, input delay 3 ticks"));
}

TEST_F(HostSession, HostGivesUpAfterTheNetWaitAndLeavesNoListener) {
    // A second host beside the fixture's own, which keeps its port; port 0 gives this one another.
    OnlineSession waiting(seams(lines, 100));
    waiting.loopback = true;
    EXPECT_FALSE(waiting.host(0, 3, 5));
    EXPECT_TRUE(lines.has("[online] nobody joined within 5 s"));
    EXPECT_EQ(waiting.listening_port(), 0);
}

TEST_F(HostSession, ClampsTheDelayAndReportsAPortInUse) {
    struct Case {
        int asked, used;
    };
    // A host's own delay is held to 1 to 30, so 0 becomes 1 and 99 becomes 30. This is narrower
    // than what a guest takes from a welcome, which the GuestSession test below covers.
    for (const Case c : {Case{0, 1}, Case{99, 30}, Case{7, 7}}) {
        OnlineSession s(seams(lines));
        s.loopback = true;
        ASSERT_TRUE(s.listen(0, c.asked));
        EXPECT_EQ(s.input_delay, c.used);
    }
    OnlineSession clash(seams(lines));
    clash.loopback = true;
    const int port = session.listening_port();
    EXPECT_FALSE(clash.listen(port, 3));
    // The error number depends on the platform, so only the text before it is compared.
    const std::string prefix = "[online] cannot listen on port " + std::to_string(port) + " (error ";
    const auto all = lines.all();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// A host of our own making that answers with a given welcome: a delay the
// input rings hold begins the session with it, one past them is refused
// as out of range.
TEST(GuestSession, TakesTheWelcomesDelayUpToWhatTheRingsHold) {
    struct Case {
        uint8_t delay;
        const char* line;
    };
    for (const Case c : {Case{0, "[online] connected: player 2, input delay 0 ticks"},
                         Case{127, "[online] connected: player 2, input delay 127 ticks"},
                         Case{128, "[online] the host's input delay is out of range"},
                         Case{255, "[online] the host's input delay is out of range"}}) {
        SCOPED_TRACE(int(c.delay));
        int error = 0;
        net::Socket listener = net::tcp_listen(net::kLoopback, 0, 1, &error);
        ASSERT_TRUE(listener.valid());
        Lines lines;
        OnlineSession guest(seams(lines));
        bool joined = false;
        // join() returns only once the welcome is answered, so it runs on a thread while this one
        // plays the host.
        std::thread t([&] { joined = guest.join("127.0.0.1:" + std::to_string(net::local_port(listener)), 5); });
        ASSERT_EQ(net::wait_readable(listener, 3000), net::Wait::Ready);
        RawPeer raw(net::tcp_accept(listener));
        // 21 bytes are the 5-byte header, 8 bytes of magic and 8 of ROM id.
        EXPECT_EQ(raw.read(21), hello());
        // The welcome's payload is the delay byte and a 32-bit value, low byte first: 5 bytes, 10
        // with the header.
        std::vector<uint8_t> payload{c.delay};
        for (uint8_t b : le32(1234)) {
            payload.push_back(b);
        }
        raw.send(frame(2, payload));
        t.join();
        // The cases 127 and 128 lie on either side of this bound.
        const bool taken = c.delay <= host::online_wire::kMaxInputDelay;
        EXPECT_EQ(joined, taken);
        EXPECT_EQ(guest.state, taken ? OnlineState::Connected : OnlineState::Offline);
        if (taken) {
            EXPECT_EQ(guest.input_delay, c.delay);
        }
        EXPECT_TRUE(lines.has(c.line));
        // A welcome with a bad delay has a line of its own and must not also be reported as a
        // refusal by the host.
        EXPECT_FALSE(lines.has("[online] the host did not accept (is it running the same game?)"));
        guest.close();
    }
}

TEST(GuestSession, ReportsNoAnswerWhenNobodyListens) {
    // The probe takes a free port from the system and goes out of scope before the join, which
    // leaves a port number that nobody is listening on.
    uint16_t port;
    {
        int error = 0;
        net::Socket probe = net::tcp_listen(net::kLoopback, 0, 1, &error);
        port = net::local_port(probe);
    }
    Lines lines;
    OnlineSession guest(seams(lines, 100));
    EXPECT_FALSE(guest.join("127.0.0.1:" + std::to_string(port), 10));
    const std::string at = "127.0.0.1:" + std::to_string(port);
    EXPECT_TRUE(lines.has("[online] connecting to " + at + " ..."));
    EXPECT_TRUE(lines.has("[online] no answer from " + at));
}

TEST(JoinAddress, SplitsHostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
    };
    // The text is split at the first colon, so "pc-name:1:2" leaves "1:2" as the port, unchecked
    // at this point. Without a colon the port is 7848.
    for (const Case c : {Case{"10.0.0.5", "10.0.0.5", "7848"}, Case{"10.0.0.5:9000", "10.0.0.5", "9000"},
                         Case{"pc-name:1:2", "pc-name", "1:2"}}) {
        EXPECT_EQ(host::split_join_address(c.text), std::make_pair(std::string(c.host), std::string(c.port)));
    }
}

// A host session with a raw guest that speaks the protocol by hand.
class SessionFrames : public HostSession {
protected:
    void SetUp() override {
        // The base class must go first: the raw guest connects to the port its listen() opened.
        HostSession::SetUp();
        // The welcome is already read here, so the first bytes a test reads from raw are what the
        // session sent afterwards.
        raw = std::make_unique<RawPeer>(admitted_raw_guest(session));
    }
    // Lets the bytes reach the host's socket, then files them.
    void settle_and_receive() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.online_receive();
    }
    std::unique_ptr<RawPeer> raw;
};

TEST_F(SessionFrames, ParsesSplitFramesOnceWholeAndTwoFramesInOrder) {
    const std::vector<uint8_t> f = input(5, 0x1234);
    // The 11 bytes arrive as 3, 7 and 1: the first cut falls inside the header, the second just
    // before the high byte of the buttons. Nothing may be filed until that last byte is in.
    raw->send({f.begin(), f.begin() + 3});
    settle_and_receive();
    raw->send({f.begin() + 3, f.end() - 1});
    settle_and_receive();
    EXPECT_FALSE(session.remote_input(5).received);
    raw->send({f.end() - 1, f.end()});
    settle_and_receive();
    EXPECT_TRUE(session.remote_input(5).received);
    EXPECT_EQ(session.remote_input(5).buttons, 0x1234);

    // Two frames for one slot in one read: the second wins.
    std::vector<uint8_t> two = input(6, 0x0001);
    const std::vector<uint8_t> second = input(6, 0x0002);
    two.insert(two.end(), second.begin(), second.end());
    raw->send(two);
    settle_and_receive();
    EXPECT_EQ(session.remote_input(6).buttons, 0x0002);
    EXPECT_TRUE(session.is_connected());
}

TEST_F(SessionFrames, FilesRingSlotsAndIgnoresTicksOutsideTheWindow) {
    // Play 100 ticks with delay 3: the raw guest sends each tick's input.
    std::vector<uint8_t> memory(0x420000);
    uint8_t* rdram = memory.data();
    // With delay 3, ticks 0 to 2 need no guest input. Each pass sends the input for tick t and
    // then plays tick t - 3, so the session does not have to wait for the guest.
    for (uint32_t t = 3; t < 100 + 3; ++t) {
        raw->send(input(t, 0));
        session.exchange_inputs(rdram);
    }
    ASSERT_EQ(session.tick, 100u);
    // The session stands at tick 100. Tick 300 is 200 ahead, inside the window, and lands in slot
    // 300 - 256 = 44.
    raw->send(input(300, 0xBEEF));
    raw->send(input(99, 0x1111));   // already played
    raw->send(input(356, 0x2222));  // 256 ahead: would overwrite tick 100's slot
    raw->send(state_hash(7200, 0xCAFEF00D));
    settle_and_receive();
    EXPECT_EQ(session.remote_input(44).buttons, 0xBEEF);
    EXPECT_TRUE(session.remote_input(44).received);
    // Tick 99's input did arrive during the loop; the flag was cleared when the tick was played,
    // and the late frame must not set it again.
    EXPECT_FALSE(session.remote_input(99).received);
    // Slot 100 still holds the 0 that the loop sent for tick 100.
    EXPECT_NE(session.remote_input(100).buttons, 0x2222);
    // The hash for tick 7200 is found at index 60, which is 7200 / 120.
    EXPECT_EQ(session.remote_hash_at(60), std::make_pair(7200u, 0xCAFEF00Du));
}

TEST_F(SessionFrames, LeaveEndsTheSessionAndFramesBehindItAreNotRead) {
    // A leave is a bare header with no payload. The input goes out in the same send, so both
    // frames can reach the session in one read.
    std::vector<uint8_t> bytes = frame(5, {});
    const std::vector<uint8_t> behind = input(7, 0x7777);
    bytes.insert(bytes.end(), behind.begin(), behind.end());
    raw->send(bytes);
    settle_and_receive();
    EXPECT_EQ(session.state, OnlineState::Lost);
    EXPECT_FALSE(session.remote_input(7).received);
    EXPECT_TRUE(lines.has("[online] connection lost (partner left) - the other player's controls are released"));
    // close() moves the state from Lost to Offline, while the status text still tells how the
    // session ended.
    session.close();
    EXPECT_EQ(session.status_text(), "partner disconnected");
    EXPECT_EQ(session.state, OnlineState::Offline);
    EXPECT_TRUE(raw->read(5).empty()) << "nothing is sent after a loss";
}

TEST_F(SessionFrames, EndsOnAnOverlongFrameOrAClosedConnection) {
    // The header alone ends the session; it does not wait for the announced payload.
    raw->send({3, 0x01, 0x00, 0x10, 0x00});  // announces 0x100001 bytes
    settle_and_receive();
    EXPECT_EQ(session.state, OnlineState::Lost);
    EXPECT_TRUE(lines.has("[online] connection lost (network error) - the other player's controls are released"));

    // The fixture's session is lost by now, so the second ending needs a host of its own.
    OnlineSession other(seams(lines));
    other.loopback = true;
    ASSERT_TRUE(other.listen(0, 3));
    RawPeer quitter = admitted_raw_guest(other);
    // Closes without a leave frame, which the session tells apart from a partner that left.
    quitter.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    other.online_receive();
    EXPECT_EQ(other.state, OnlineState::Lost);
    EXPECT_TRUE(
        lines.has("[online] connection lost (partner closed the game) - the other player's controls are released"));
}

TEST_F(SessionFrames, SendsEachTicksInputAheadThenTheStateHash) {
    std::vector<uint8_t> memory(0x420000);
    zrv::mem_hu(memory.data(), host::online_addr::kPlayer1Buttons) = 0xABCD;
    session.exchange_inputs(memory.data());  // tick 0 plays with no input (delay 3)
    // 11 bytes are the 5-byte header, the 4-byte tick and the 2-byte buttons.
    EXPECT_EQ(raw->read(11), input(3, 0xABCD)) << "an input frame is 11 bytes, for tick 0 + delay";
    // The local press goes out for tick 3, so tick 0 itself sees released buttons.
    EXPECT_EQ(zrv::mem_hu(memory.data(), host::online_addr::kPlayer1Buttons), 0);
    // Tick 0 is a hashed tick, so a frame of 5 + 4 + 4 bytes follows. The expected hash is taken
    // from the memory as the exchange left it.
    EXPECT_EQ(raw->read(13), state_hash(0, OnlineSession::hash_game_state(memory.data())));
    EXPECT_EQ(session.tick, 1u);
}

TEST_F(SessionFrames, CloseSendsALeave) {
    session.close();
    // Asks for one byte more than the 5 of a leave, so anything sent behind it would show.
    EXPECT_EQ(raw->read(6), frame(5, {}));
    EXPECT_EQ(session.state, OnlineState::Offline);
}

}  // namespace
