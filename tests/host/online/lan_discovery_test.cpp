/*
 * Drives LanDiscovery with a clock, an adapter list, a host name and a send function that belong
 * to the test, while the datagrams themselves travel over real loopback sockets. The listener gets
 * its port from the system, so it has to be open before anything can be sent to it. Tests send
 * beacons, or let the discovery send its own, then poll for the games heard and move the clock by
 * hand to reach the time limits. Sorting and adapter filtering are tested as plain functions,
 * without sockets.
 */
#include "host/lan_discovery.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/net.h"

namespace {

namespace net = platform::net;
using host::LanDiscovery;
using host::LanGame;
using host::NetAdapter;

// The first part goes into the top byte, so ip(127, 0, 0, 1) is 0x7F000001. Widening before the
// shift keeps parts of 128 and above out of the sign bit of an int.
constexpr uint32_t ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

// Builds a datagram: 4 bytes of magic, the port with its low byte first (1002 is 0x03EA, stored as
// EA 03), the most players, the present players, then the name from byte 8 on. At 40 bytes the
// name has 32, and a longer one fills them with no NUL. The size must be at least 8.
std::vector<uint8_t> beacon(uint16_t port, const char* name = "pc", size_t size = 40) {
    std::vector<uint8_t> b(size, 0);
    std::memcpy(b.data(), "ZRV ", 4);
    b[4] = uint8_t(port);
    b[5] = uint8_t(port >> 8);
    b[6] = 2;
    b[7] = 1;
    std::memcpy(b.data() + 8, name, std::min<size_t>(std::strlen(name), size - 8));
    return b;
}

// A discovery on a port of the system's choice with a clock the test moves;
// beacons go only to the loopback destination, the rest are recorded.
class Discovery : public ::testing::Test {
protected:
    Discovery() {
        host::LanSeams s;
        // The seams capture the fixture and read its members at each call, so a test changes the
        // time or the adapters by assigning to them.
        s.now_ms = [this] { return now; };
        s.adapters = [this] { return adapters; };
        s.host_name = [] { return std::string("test-pc"); };
        // The port passed in is ignored: the listener's real port is known only after it opens, so
        // it is asked for at each send.
        s.send = [this](uint32_t to, uint16_t, const uint8_t* data, size_t size) {
            if (to == net::kLoopback) {
                net::send_to(sender, data, size, net::kLoopback, lan.listener_port());
            }
        };
        s.port = 0;
        lan = LanDiscovery(s);
    }
    void SetUp() override { ASSERT_EQ(lan.open_listener(), 0); }
    void send(const std::vector<uint8_t>& datagram, const net::Socket& from) {
        ASSERT_EQ(net::send_to(from, datagram.data(), datagram.size(), net::kLoopback, lan.listener_port()),
                  long(datagram.size()));
    }
    std::vector<LanGame> poll() {
        // Loopback datagrams arrive at once; give the kernel a moment all the same.
        net::wait_readable(probe_wait_, 5);
        LanGame out[host::kMaxLanGames];
        const size_t n = lan.poll_games(out, host::kMaxLanGames);
        return {out, out + n};
    }

    uint64_t now = 100000;
    std::vector<NetAdapter> adapters;
    net::Socket sender = net::udp_socket(false);
    net::Socket probe_wait_ = net::udp_socket(false);
    LanDiscovery lan;
};

// One byte short of 40 is refused, one byte over is accepted, and a single wrong magic byte is
// enough to drop a datagram.
TEST_F(Discovery, AcceptsWholeBeaconsWithTheMagicOnly) {
    std::vector<uint8_t> wrong_magic = beacon(1000);
    wrong_magic[3] = '!';
    send(beacon(1001, "pc", 39), sender);
    send(wrong_magic, sender);
    send(beacon(1002, "pc", 41), sender);
    const std::vector<LanGame> games = poll();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].port, 1002u);
    EXPECT_STREQ(games[0].address, "127.0.0.1");
    EXPECT_EQ(games[0].max_players, 2u);
    EXPECT_EQ(games[0].players, 1u);
    EXPECT_FALSE(games[0].radmin);
}

TEST_F(Discovery, KeysGamesByAddressAndPortAndCutsLongNames) {
    send(beacon(2000, "first"), sender);
    send(beacon(2001, "other"), sender);
    // The third beacon updates the first game instead of adding one. The field holds 32
    // characters, and 31 of them are kept to leave room for the NUL.
    send(beacon(2000, "0123456789012345678901234567890123456789"), sender);  // no NUL in its field
    const std::vector<LanGame> games = poll();
    ASSERT_EQ(games.size(), 2u);
    // Both games have the same address and the test relies on no order between them, so the entry
    // is picked by port.
    const LanGame& updated = games[0].port == 2000 ? games[0] : games[1];
    EXPECT_STREQ(updated.host_name, "0123456789012345678901234567890");
}

TEST_F(Discovery, ForgetsGamesSilentForOver4000Ms) {
    send(beacon(3000), sender);
    // Polling before the clock moves lets the first game count as heard at 100000; if both were
    // read in the last poll, neither would be old.
    poll();
    now += 1;
    send(beacon(3001), sender);
    poll();
    now += 4000;  // 4000 ms after the second game, 4001 after the first
    const std::vector<LanGame> games = poll();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].port, 3001u);
}

TEST_F(Discovery, HoldsSixteenGamesAtMost) {
    // Ports 4000 to 4016 make 17 separate games, one more than can be held.
    for (uint16_t p = 0; p < 17; ++p) {
        send(beacon(uint16_t(4000 + p)), sender);
    }
    EXPECT_EQ(poll().size(), 16u);
}

TEST(LanGames, SortRadminFirstLoopbackLastThenByAddress) {
    LanGame games[4];
    const char* addresses[] = {"127.0.0.1", "192.168.1.5", "26.1.2.3", "10.0.0.7"};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(games[i].address, addresses[i]);
        games[i].radmin = addresses[i][0] == '2' && addresses[i][1] == '6';
    }
    host::sort_lan_games(games, 4);
    EXPECT_STREQ(games[0].address, "26.1.2.3");
    EXPECT_STREQ(games[1].address, "10.0.0.7");
    EXPECT_STREQ(games[2].address, "192.168.1.5");
    EXPECT_STREQ(games[3].address, "127.0.0.1");
}

TEST_F(Discovery, BeaconsGoToEveryBroadcastAndLoopbackAtMostTwiceASecond) {
    adapters = {{ip(192, 168, 1, 5), 0xFFFFFF00, false}, {ip(26, 1, 2, 3), 0xFF000000, true}};
    lan.send_beacon(7848, 2, 1);
    EXPECT_EQ(lan.last_destinations(),
              (std::vector<uint32_t>{net::kBroadcast, ip(192, 168, 1, 255), ip(26, 255, 255, 255), net::kLoopback}));
    // The discovery hears its own loopback beacon; 7848 is the game's port carried in the data,
    // not the port the datagram went to.
    const std::vector<LanGame> games = poll();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_STREQ(games[0].host_name, "test-pc");
    EXPECT_EQ(games[0].port, 7848u);

    // Within 500 ms nothing goes out; the adapters are read again after 5 s.
    adapters.clear();
    now += 499;
    lan.send_beacon(7848, 2, 1);
    EXPECT_EQ(lan.last_destinations().size(), 4u);
    now += 1;
    lan.send_beacon(7848, 2, 1);
    EXPECT_EQ(lan.last_destinations().size(), 4u) << "the adapter list is still the old one";
    // The clock now stands at 105500, more than 5 s after the adapters were read at 100000, so the
    // emptied list takes effect and only the two fixed destinations remain.
    now += 5000;
    lan.send_beacon(7848, 2, 1);
    EXPECT_EQ(lan.last_destinations(), (std::vector<uint32_t>{net::kBroadcast, net::kLoopback}));
}

TEST_F(Discovery, ShowsRadminThenAPrivateThenTheFirstAddress) {
    struct Case {
        std::vector<NetAdapter> adapters;
        const char* text;
        int result;
        bool radmin;
    };
    const Case cases[] = {
        {{{ip(172, 32, 0, 4), 0, false}}, "172.32.0.4", 1, false},
        {{{ip(192, 0, 2, 9), 0, false}, {ip(10, 1, 1, 1), 0, false}}, "192.0.2.9", 1, false},
        {{{ip(8, 8, 4, 4), 0, false}, {ip(172, 16, 0, 1), 0, false}}, "172.16.0.1", 1, false},
        {{{ip(10, 1, 1, 1), 0, false}, {ip(26, 1, 2, 3), 0, true}}, "26.1.2.3", 1, true},
        {{}, "127.0.0.1", 0, false},
    };
    for (const Case& c : cases) {
        // The clock stands still between cases, so the address text must come from a fresh reading
        // of the adapters, not from a list kept for 5 s.
        adapters = c.adapters;
        char text[64];
        // Starting from true shows that the call writes false itself, even with no adapters.
        bool radmin = true;
        EXPECT_EQ(lan.host_address_text(text, sizeof(text), &radmin), c.result);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(radmin, c.radmin);
    }
}

TEST(NetworkAdapters, KeepUpNonLoopbackAddressesWithTheirMasks) {
    const std::vector<net::InterfaceAddress> interfaces = {
        {"lo", net::kLoopback, 8, true, true},          {"eth0", ip(192, 168, 1, 5), 24, true, false},
        {"eth1", ip(10, 0, 0, 1), 8, false, false},     {"eth2", ip(169, 254, 1, 1), 16, true, false},
        {"radmin", ip(26, 1, 2, 3), 8, true, false},    {"odd", ip(127, 1, 0, 1), 8, true, false},
        {"wide", ip(100, 64, 0, 1), 0, true, false},
    };
    const std::vector<NetAdapter> a = host::usable_adapters(interfaces, 16);
    // Left are eth0, radmin and wide. The others are a loopback, an interface that is down, a
    // link-local 169.254 address, and a 127 address whose interface isn't marked as loopback.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].address, ip(192, 168, 1, 5));
    EXPECT_EQ(a[0].mask, 0xFFFFFF00u);
    EXPECT_FALSE(a[0].radmin);
    EXPECT_EQ(a[1].mask, 0xFF000000u);
    EXPECT_TRUE(a[1].radmin);
    // A prefix length of 0 needs care, since shifting a 32-bit value by 32 is undefined; the mask
    // must come out as 0.
    EXPECT_EQ(a[2].mask, 0u);
    EXPECT_EQ(host::usable_adapters(interfaces, 1).size(), 1u);
    char text[16];
    host::format_ipv4(ip(26, 1, 2, 3), text, sizeof(text));
    EXPECT_STREQ(text, "26.1.2.3");
}

TEST_F(Discovery, ATakenPortMakesTheListenerFail) {
    host::LanSeams s;
    s.port = lan.listener_port();
    LanDiscovery second(s);
    // Both ask for address reuse, as the original does; a port bound without
    // it cannot be shared.
    net::Socket exclusive = net::udp_socket(false);
    // Port 0 lets the system pick a free port, which is then read back and given to the listener
    // that must fail.
    ASSERT_TRUE(net::bind_to(exclusive, net::kAnyAddress, 0));
    s.port = net::local_port(exclusive);
    LanDiscovery blocked(s);
    EXPECT_EQ(blocked.open_listener(), -1);
    // This one uses the port that the fixture's listener already holds, and opens all the same.
    EXPECT_EQ(second.open_listener(), 0);
    EXPECT_EQ(second.open_listener(), 0) << "already open";
}

}  // namespace
