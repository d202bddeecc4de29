/*
 * Runs the socket calls over real loopback connections, with both ends in one thread. Sockets are
 * bound to port 0, so the system picks a free port, and local_port tells the other end where to
 * go. Waits have a time limit, so a lost connection fails a test instead of hanging it.
 */
#include "platform/net.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

namespace net = platform::net;

// A connected pair of TCP sockets on loopback.
struct Pair {
    net::Socket client, server;
    Pair() {
        int error = 0;
        // One thread can play both ends because the kernel completes the handshake from the listen
        // queue, before tcp_accept is called.
        net::Socket listener = net::tcp_listen(net::kLoopback, 0, 1, &error);
        client = net::tcp_connect_start({net::kLoopback, net::local_port(listener)});
        EXPECT_EQ(net::wait_writable(client, 2000), net::Wait::Ready);
        EXPECT_TRUE(net::connect_result(client));
        server = net::tcp_accept(listener);
    }
};

TEST(Net, SendingIntoAClosedConnectionFailsWithoutSigpipe) {
    // With SIGPIPE at its default, a plain send() here would end the test.
    std::signal(SIGPIPE, SIG_DFL);
    Pair p;
    p.server.close();
    const char data[64] = {};
    long r = 0;
    // The first send can still succeed, since the peer's reset comes back only after data has
    // reached the closed end. The loop stops at the first failure, so last_error belongs to that
    // send.
    for (int i = 0; i < 100 && r >= 0; ++i) {
        r = net::send_some(p.client, data, sizeof(data));
    }
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(net::last_error() == EPIPE || net::last_error() == ECONNRESET) << net::last_error();
}

TEST(Net, WaitsTimeOutAndNonBlockingReceivesWouldBlock) {
    Pair p;
    EXPECT_EQ(net::wait_readable(p.server, 10), net::Wait::TimedOut);
    // On a blocking socket the receive below would wait for data that has not been sent yet.
    ASSERT_TRUE(net::set_non_blocking(p.server, true));
    char byte;
    EXPECT_EQ(net::receive_some(p.server, &byte, 1), -1);
    EXPECT_TRUE(net::would_block(net::last_error()));
    ASSERT_EQ(net::send_some(p.client, "x", 1), 1);
    EXPECT_EQ(net::wait_readable(p.server, 2000), net::Wait::Ready);
    EXPECT_EQ(net::receive_some(p.server, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}

TEST(Net, ARefusedConnectEndsWritableWithAnError) {
    uint16_t port;
    {
        // The probe only finds a free port; once its block ends nobody listens there, and a
        // connect is refused.
        int error = 0;
        net::Socket probe = net::tcp_listen(net::kLoopback, 0, 1, &error);
        port = net::local_port(probe);
    }
    net::Socket s = net::tcp_connect_start({net::kLoopback, port});
    ASSERT_TRUE(s.valid());
    // A refused connect also makes the socket writable, so Ready alone does not mean connected;
    // connect_result tells the two apart.
    EXPECT_EQ(net::wait_writable(s, 2000), net::Wait::Ready);
    EXPECT_FALSE(net::connect_result(s));
}

TEST(Net, ResolvesDottedQuadsAndListsTheLoopbackInterface) {
    const std::vector<net::Endpoint> found = net::resolve_tcp("127.0.0.1", "9000");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].address, net::kLoopback);
    EXPECT_EQ(found[0].port, 9000);
    bool loopback = false;
    for (const net::InterfaceAddress& i : net::ipv4_interfaces()) {
        if (i.address == net::kLoopback) {
            loopback = i.loopback && i.prefix_length == 8;
        }
    }
    EXPECT_TRUE(loopback);
}

TEST(Net, DatagramsCarryTheirSender) {
    net::Socket receiver = net::udp_socket(true);
    ASSERT_TRUE(net::bind_to(receiver, net::kLoopback, 0));
    net::Socket sender = net::udp_socket(false);
    ASSERT_EQ(net::send_to(sender, "ping", 4, net::kLoopback, net::local_port(receiver)), 4);
    ASSERT_EQ(net::wait_readable(receiver, 2000), net::Wait::Ready);
    char buffer[16];
    // Starts as 0, so a match with loopback shows that the receive filled it in.
    uint32_t from = 0;
    EXPECT_EQ(net::receive_from(receiver, buffer, sizeof(buffer), &from), 4);
    EXPECT_EQ(from, net::kLoopback);
}

}  // namespace
