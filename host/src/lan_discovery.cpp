/*
 * Announces a hosted game on the local network by UDP broadcast and collects the announcements of
 * others. send_beacon is meant to be called repeatedly and limits its own rate; poll_games needs
 * open_listener first, then drains the socket, refreshes or adds games and drops those gone quiet.
 * The clock, adapter list, host name and sending can be replaced through LanSeams. The free
 * functions at the end all work on one shared LanDiscovery.
 */
#include "host/lan_discovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

namespace net = platform::net;

constexpr uint8_t kBeaconMagic[4] = {'Z', 'R', 'V', ' '};
constexpr uint64_t kBeaconIntervalMs = 500;
constexpr uint64_t kAdapterRefreshMs = 5000;
// Eight beacon intervals, so a few lost datagrams don't make a game vanish from the list.
constexpr uint64_t kGameExpiryMs = 4000;
constexpr size_t kMaxDatagram = 256;

uint8_t first_byte(uint32_t address) {
    return uint8_t(address >> 24);
}

bool is_private(uint32_t address) {
    const uint8_t a = first_byte(address), b = uint8_t(address >> 16);
    return a == 10 || a == 192 || (a == 172 && b >= 16 && b <= 31);
}

// Fills in the functions the caller left empty. send stays empty on purpose: that is how
// send_beacon knows to use a real socket.
LanSeams with_defaults(LanSeams s) {
    if (!s.now_ms) {
        s.now_ms = net::monotonic_ms;
    }
    if (!s.adapters) {
        s.adapters = [] { return list_network_adapters(kMaxAdapters); };
    }
    if (!s.host_name) {
        s.host_name = net::host_name;
    }
    return s;
}

}  // namespace

// Takes the address with its first number in the top byte: 0xC0A80105 gives 192.168.1.5. The
// longest result needs 16 bytes with its terminator.
void format_ipv4(uint32_t address, char* buffer, size_t size) {
    std::snprintf(buffer, size, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                  address & 255);
}

// Lower ranks are listed first: Radmin games, then other addresses, then loopback.
int lan_game_rank(const LanGame& game) {
    if (game.radmin) {
        return 0;
    }
    return std::strncmp(game.address, "127.", 4) == 0 ? 2 : 1;
}

void sort_lan_games(LanGame* games, size_t count) {
    std::stable_sort(games, games + count, [](const LanGame& a, const LanGame& b) {
        const int ra = lan_game_rank(a), rb = lan_game_rank(b);
        return ra != rb ? ra < rb : std::strcmp(a.address, b.address) < 0;
    });
}

std::vector<NetAdapter> usable_adapters(const std::vector<net::InterfaceAddress>& interfaces, size_t capacity) {
    std::vector<NetAdapter> out;
    for (const net::InterfaceAddress& i : interfaces) {
        if (out.size() >= capacity) {
            break;
        }
        const uint8_t first = first_byte(i.address);
        if (!i.up || i.loopback || first == 169 || first == 127) {
            continue;
        }
        NetAdapter a;
        a.address = i.address;
        // Prefix 24 gives ~0u << 8, or 255.255.255.0. Prefix 0 is taken apart because shifting 32
        // bits by 32 is undefined, and the min keeps the subtraction from going below 0.
        a.mask = i.prefix_length == 0 ? 0 : ~0u << (32 - std::min<uint32_t>(i.prefix_length, 32));
        // Adapter descriptions are not to be had here; Radmin's network is 26/8.
        a.radmin = first == 26;
        out.push_back(a);
    }
    return out;
}

std::vector<NetAdapter> list_network_adapters(size_t capacity) {
    return usable_adapters(net::ipv4_interfaces(), capacity);
}

LanDiscovery::LanDiscovery(LanSeams seams) : seams_(with_defaults(std::move(seams))) {}

void LanDiscovery::send_beacon(int port, int max_players, int players) {
    const uint64_t now = seams_.now_ms();
    // The first beacon goes out at once, because beacon_open_ is still false.
    if (beacon_open_ && now - last_beacon_ms_ < kBeaconIntervalMs) {
        return;
    }
    if (!beacon_open_) {
        if (!seams_.send) {
            beacon_ = net::udp_socket(false);
            net::set_broadcast(beacon_);
            net::set_non_blocking(beacon_, true);
        }
        beacon_open_ = true;
        host_name_ = seams_.host_name();
        // Set further back than kAdapterRefreshMs, so the check below reads the adapters for the
        // first beacon.
        last_refresh_ms_ = now - 10000;
    }
    // Noted before sending, so a send that fails waits for the next interval like one that worked.
    last_beacon_ms_ = now;
    if (now - last_refresh_ms_ >= kAdapterRefreshMs) {
        adapters_ = seams_.adapters();
        if (adapters_.size() > kMaxAdapters) {
            adapters_.resize(kMaxAdapters);
        }
        last_refresh_ms_ = now;
    }

    // Layout: magic in bytes 0 to 3, port in 4 and 5 with the low byte first, then the two player
    // counts and the name from byte 8. Port 7777 is 0x1E61 and goes out as 0x61, 0x1E. poll_games
    // reads the same offsets, so both must change together.
    uint8_t beacon[kLanBeaconSize] = {};
    std::memcpy(beacon, kBeaconMagic, sizeof(kBeaconMagic));
    beacon[4] = uint8_t(port);
    beacon[5] = uint8_t(port >> 8);
    beacon[6] = uint8_t(max_players);
    beacon[7] = uint8_t(players);
    std::memcpy(beacon + 8, host_name_.data(), std::min<size_t>(host_name_.size(), 31));

    destinations_.clear();
    destinations_.push_back(net::kBroadcast);
    for (const NetAdapter& a : adapters_) {
        destinations_.push_back(a.address | ~a.mask);
    }
    // Lets a listener on the same machine find the game without any network.
    destinations_.push_back(net::kLoopback);
    for (uint32_t to : destinations_) {
        if (seams_.send) {
            seams_.send(to, seams_.port, beacon, sizeof(beacon));
        } else {
            net::send_to(beacon_, beacon, sizeof(beacon), to, seams_.port);
        }
    }
}

// Returns 0 when listening, also if it already was, and -1 when the socket can't be set up. The
// list is emptied only on a fresh open, so a repeated call loses no games.
int LanDiscovery::open_listener() {
    if (listener_.valid()) {
        return 0;
    }
    listener_ = net::udp_socket(true);
    if (!listener_.valid() || !net::set_non_blocking(listener_, true) ||
        !net::bind_to(listener_, net::kAnyAddress, seams_.port)) {
        listener_.close();
        return -1;
    }
    games_.clear();
    return 0;
}

size_t LanDiscovery::poll_games(LanGame* out, size_t capacity) {
    const uint64_t now = seams_.now_ms();
    uint8_t datagram[kMaxDatagram];
    uint32_t from = 0;
    long n;
    // The non-blocking mode set in open_listener ends this loop once nothing is waiting. An empty
    // datagram gives 0 and fails the size check instead of stopping the loop.
    while (listener_.valid() && (n = net::receive_from(listener_, datagram, sizeof(datagram), &from)) >= 0) {
        if (size_t(n) < kLanBeaconSize || std::memcmp(datagram, kBeaconMagic, sizeof(kBeaconMagic)) != 0) {
            continue;
        }
        char address[32];
        format_ipv4(from, address, sizeof(address));
        const uint32_t port = uint32_t(datagram[4] | datagram[5] << 8);
        // Address and port together identify a game, so one machine can host several.
        auto it = std::find_if(games_.begin(), games_.end(), [&](const LanGame& g) {
            return g.port == port && std::strcmp(g.address, address) == 0;
        });
        if (it == games_.end()) {
            // A full list turns away new games only; those already known are still refreshed.
            if (games_.size() >= kMaxLanGames) {
                continue;
            }
            it = games_.emplace(games_.end());
        }
        std::memcpy(it->address, address, sizeof(address));
        it->port = port;
        std::memcpy(it->host_name, datagram + 8, sizeof(it->host_name));
        // The name comes from the network and may lack its terminator.
        it->host_name[sizeof(it->host_name) - 1] = '\0';
        it->max_players = datagram[6];
        it->players = datagram[7];
        it->last_seen_ms = now;
        it->radmin = first_byte(from) == 26;
    }
    for (size_t i = 0; i < games_.size();) {
        if (now - games_[i].last_seen_ms > kGameExpiryMs) {
            // The last entry fills the gap, so i stays put to check that one next. The order of
            // games_ changes, which is harmless as the copy handed out is sorted.
            games_[i] = games_.back();
            games_.pop_back();
        } else {
            ++i;
        }
    }
    const size_t count = std::min(games_.size(), capacity);
    std::copy_n(games_.begin(), count, out);
    sort_lan_games(out, count);
    return count;
}

// Prefers a Radmin adapter, then a private address, then the first one found. Returns 1 with an
// adapter's address, or 0 with loopback when there is none; radmin may be null.
int LanDiscovery::host_address_text(char* buffer, size_t size, bool* radmin) {
    const std::vector<NetAdapter> adapters = seams_.adapters();
    const size_t n = std::min(adapters.size(), kMaxAdapters);
    const NetAdapter* chosen = nullptr;
    for (size_t i = 0; i < n && chosen == nullptr; ++i) {
        if (adapters[i].radmin) {
            chosen = &adapters[i];
        }
    }
    for (size_t i = 0; i < n && chosen == nullptr; ++i) {
        if (is_private(adapters[i].address)) {
            chosen = &adapters[i];
        }
    }
    if (chosen == nullptr && n > 0) {
        chosen = &adapters[0];
    }
    if (radmin != nullptr) {
        *radmin = chosen != nullptr && chosen->radmin;
    }
    if (chosen == nullptr) {
        std::snprintf(buffer, size, "127.0.0.1");
        return 0;
    }
    format_ipv4(chosen->address, buffer, size);
    return 1;
}

// Built on first use. The methods above take no lock, so calls must not overlap between threads.
LanDiscovery& lan_discovery() {
    static LanDiscovery discovery;
    return discovery;
}

void send_lan_beacon(int port, int max_players, int players) {
    lan_discovery().send_beacon(port, max_players, players);
}

void close_beacon_socket() {
    lan_discovery().close_beacon_socket();
}

int open_lan_listener() {
    return lan_discovery().open_listener();
}

void close_lan_listener() {
    lan_discovery().close_listener();
}

size_t poll_lan_games(LanGame* out, size_t capacity) {
    return lan_discovery().poll_games(out, capacity);
}

int get_host_address_text(char* buffer, size_t size, bool* radmin) {
    return lan_discovery().host_address_text(buffer, size, radmin);
}

}  // namespace host
