#pragma once
// Finding hosted games on the local network and on VPN networks: a waiting
// host sends UDP beacons, the join dialog listens for them; the adapter list
// also tells which address to show and whether Radmin VPN is present.
//
// The program has one discovery (lan_discovery(), behind the free
// functions); tests make their own with a fake clock, adapter list and
// beacon destinations. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net.h"

namespace host {

inline constexpr uint16_t kLanPort = 7847;
inline constexpr size_t kLanBeaconSize = 40;
inline constexpr size_t kMaxLanGames = 16;
inline constexpr size_t kMaxAdapters = 16;

// One usable IPv4 address of a network adapter (host byte order).
struct NetAdapter {
    uint32_t address = 0;
    uint32_t mask = 0;
    bool radmin = false;
};

// One game heard on the network.
struct LanGame {
    char address[32] = {};    // the beacon sender's dotted quad
    char host_name[32] = {};  // from the beacon
    uint32_t port = 0;
    uint32_t max_players = 0;
    uint32_t players = 0;
    bool radmin = false;
    uint64_t last_seen_ms = 0;
};

struct LanSeams {
    std::function<uint64_t()> now_ms;
    std::function<std::vector<NetAdapter>()> adapters;
    std::function<std::string()> host_name;
    // Sends one beacon to address:port; empty: a datagram on the beacon socket.
    std::function<void(uint32_t address, uint16_t port, const uint8_t* data, size_t size)> send;
    // The port beacons go to and the listener binds.
    uint16_t port = kLanPort;
};

class LanDiscovery {
public:
    explicit LanDiscovery(LanSeams seams = {});

    // Beacons to every destination, at most once per 500 ms.
    void send_beacon(int port, int max_players, int players);
    void close_beacon_socket() {
        beacon_.close();
        beacon_open_ = false;
    }
    // 0 when listening (also when it already was), -1 when the port is taken.
    int open_listener();
    void close_listener() { listener_.close(); }
    // Takes in waiting beacons, drops games silent for over 4000 ms and
    // returns the list sorted: Radmin games first, loopback last.
    size_t poll_games(LanGame* out, size_t capacity);
    // The address to give a partner; 1 when an adapter's, 0 for "127.0.0.1".
    int host_address_text(char* buffer, size_t size, bool* radmin);
    // The port the listener is bound to (tests listen on port 0).
    uint16_t listener_port() const { return listener_.valid() ? platform::net::local_port(listener_) : 0; }
    // Beacon destinations of the last sending, in order.
    const std::vector<uint32_t>& last_destinations() const { return destinations_; }

private:
    LanSeams seams_;
    platform::net::Socket beacon_;
    platform::net::Socket listener_;
    bool beacon_open_ = false;
    uint64_t last_beacon_ms_ = 0;
    uint64_t last_refresh_ms_ = 0;
    std::vector<NetAdapter> adapters_;
    std::string host_name_;
    std::vector<LanGame> games_;
    std::vector<uint32_t> destinations_;
};

LanDiscovery& lan_discovery();

// The free functions of the program's discovery.
void send_lan_beacon(int port, int max_players, int players);
void close_beacon_socket();
int open_lan_listener();
void close_lan_listener();
size_t poll_lan_games(LanGame* out, size_t capacity);
int get_host_address_text(char* buffer, size_t size, bool* radmin);

// 0 for a Radmin game, 2 for a loopback address, 1 for the rest.
int lan_game_rank(const LanGame& game);
// Up, not loopback, IPv4, neither link-local nor 127.x; at most capacity.
std::vector<NetAdapter> list_network_adapters(size_t capacity = kMaxAdapters);
// The usable entries among interface addresses (what list_network_adapters
// keeps of the system's list).
std::vector<NetAdapter> usable_adapters(const std::vector<platform::net::InterfaceAddress>& interfaces,
                                        size_t capacity);
// Radmin games first, loopback games last, each group by address text.
void sort_lan_games(LanGame* games, size_t count);
// "%u.%u.%u.%u", most significant byte first.
void format_ipv4(uint32_t address, char* buffer, size_t size);

}  // namespace host
