#pragma once
// The online session: two programs playing one game in lockstep over TCP.
// The host is player 1, the guest player 2. This holds the connection, its
// framing and messages, the handshake that admits only a partner with the
// same ROM, and the per-tick lockstep hooks with desync detection.
//
// The program has one session (online_session(), behind the free functions
// of host/online.h); tests make their own to run a host and a guest in one
// process. A session is used by one thread at a time.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net.h"
#include "zrv/context.h"

namespace host {

enum class OnlineState { Offline = 0, Connected = 1, Lost = 2 };
enum class NetMessageType : uint8_t { Hello = 1, Welcome = 2, Input = 3, StateHash = 4, Leave = 5 };

namespace online_wire {
inline constexpr uint16_t kDefaultPort = 7848;
inline constexpr char kHelloMagic[8] = {'Z', 'R', 'V', 'N', 'E', 'T', '0', '1'};
inline constexpr size_t kHeaderSize = 5;
// Longest payload a frame may announce; longer ones end the connection.
inline constexpr uint32_t kMaxPayload = 0x100000;
inline constexpr int kHostHandshakeTimeoutMs = 5000;
inline constexpr int kGuestHandshakeTimeoutMs = 15000;
inline constexpr uint32_t kHashInterval = 120;
// The largest input delay the input rings hold for a guest.
inline constexpr uint32_t kMaxInputDelay = 127;
inline constexpr uint32_t kSeedStep = 0x9E3779B9u;

inline void put_le32(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}
inline uint32_t get_le32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
}  // namespace online_wire

// The message payloads byte for byte as they travel: little-endian (the
// host's own order), no padding.
#pragma pack(push, 1)
struct NetHello {
    char magic[8];  // online_wire::kHelloMagic, no terminator
    uint64_t rom_id;
};
struct NetWelcome {
    uint8_t input_delay;  // 1-30
    uint32_t seed;
};
struct NetInput {
    uint32_t tick;
    uint16_t buttons;
};
struct NetStateHash {
    uint32_t tick;
    uint32_t hash;
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little, "the message records are the wire's bytes");
static_assert(sizeof(NetHello) == 16 && sizeof(NetWelcome) == 5 && sizeof(NetInput) == 6 &&
              sizeof(NetStateHash) == 8);

// Guest addresses the lockstep hooks read and write (halfwords).
namespace online_addr {
inline constexpr uint32_t kPlayer1Buttons = 0x8014C376;
inline constexpr uint32_t kPlayer2Buttons = 0x8014C374;
inline constexpr uint32_t kFreezeLevel = 0x801B3D00;
inline constexpr uint32_t kRetraceCounter = 0x802AC74C;
inline constexpr uint32_t kGameClock = 0x8012C6A4;
inline constexpr uint32_t kSessionMarker = 0x8012C69C;
}  // namespace online_addr

// What a session takes from its surroundings; each empty member gets the
// program's own (the monotonic clock, the runtime's message pump, stdout,
// the registered game's ROM hash, a random device, the ZRV_NET_DUMP and
// ZRV_TRACE switches).
struct OnlineSeams {
    std::function<uint64_t()> now_ms;
    // Lets the runtime run while the tick hook waits for the partner.
    std::function<void(uint8_t* rdram)> pump;
    // One "[online] ..." line, without its newline.
    std::function<void(const std::string& line)> print;
    std::function<uint64_t()> rom_id;
    std::function<uint32_t()> random;
    // The ZRV_NET_DUMP folder; empty: no dumps.
    std::function<std::string()> dump_folder;
    // Whether ZRV_TRACE is set.
    std::function<bool()> trace;
};

class OnlineSession {
public:
    explicit OnlineSession(OnlineSeams seams = {});
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // Listens, then admits until player 2 is in; a wait above 0 seconds
    // gives up after that long. True when a session began.
    bool host(int port, int input_delay, int wait_seconds);
    bool listen(int port, int input_delay);
    // One admission attempt, waiting up to timeout_ms for a connection.
    bool accept(int timeout_ms);
    // The guest's handshake with "host[:port]".
    bool join(const std::string& address, int timeout_seconds);
    // Ends the session in order (a leave when connected); state Offline.
    void close();
    // Ends the session in disorder; state Lost.
    void online_connection_lost(const char* reason);
    // Drains the socket and files whole frames.
    void online_receive();

    bool is_connected() const { return state == OnlineState::Connected; }
    uint32_t desync_count() const { return desyncs; }
    const std::string& status_text() const { return status; }
    // The listener's port (what port 0 became); 0 without a listener.
    uint16_t listening_port() const;

    // The lockstep hooks (their call sites are in the game code).
    void exchange_inputs(uint8_t* rdram);
    void override_seed(zrv_context* ctx);
    void publish_tick(uint8_t* rdram);
    void mark_session(uint8_t* rdram);

    // FNV-1a over the game's state ranges, in the game's byte order.
    static uint32_t hash_game_state(const uint8_t* rdram);

    // What the receive path filed, by ring slot.
    struct RemoteInput {
        uint16_t buttons;
        bool received;
    };
    RemoteInput remote_input(uint32_t slot) const { return {remote_inputs[slot & 255], remote_received[slot & 255] != 0}; }
    std::pair<uint32_t, uint32_t> remote_hash_at(uint32_t slot) const {
        return {remote_hash_tick[slot & 63], remote_hash[slot & 63]};
    }

    // The session record. Set loopback before listening; the rest is the
    // session's own and only read from outside.
    OnlineState state = OnlineState::Offline;
    bool is_host = false;
    bool loopback = false;
    int32_t input_delay = 3;
    platform::net::Socket listener;
    platform::net::Socket peer;
    uint32_t seed = 0;
    uint32_t seed_calls = 0;
    uint32_t tick = 0;
    uint32_t next_send_tick = 0;
    uint32_t shared_counter = 0;
    uint32_t desyncs = 0;
    std::array<uint16_t, 256> local_inputs{};
    std::array<uint16_t, 256> remote_inputs{};
    std::array<uint8_t, 256> remote_received{};
    std::array<uint32_t, 64> local_hash_tick{};
    std::array<uint32_t, 64> local_hash{};
    std::array<uint32_t, 64> remote_hash_tick{};
    std::array<uint32_t, 64> remote_hash{};
    std::vector<uint8_t> receive_buffer;
    std::string status = "offline";

private:
    uint64_t now_ms() const;
    void print(const std::string& line) const;
    void set_status(const std::string& text);
    bool wait_socket(const platform::net::Socket& s, bool writable, uint64_t deadline_ms) const;
    bool recv_exact(const platform::net::Socket& s, uint8_t* data, size_t count, uint64_t deadline_ms) const;
    bool read_message(const platform::net::Socket& s, uint64_t deadline_ms, uint8_t& type,
                      std::vector<uint8_t>& payload) const;
    bool send_all(const platform::net::Socket& s, const uint8_t* data, size_t count) const;
    bool send_message(NetMessageType type, const void* payload, uint32_t count);
    template <typename Record>
    bool send_record(NetMessageType type, const Record& record) {
        return send_message(type, &record, sizeof(Record));
    }
    void online_begin_session(platform::net::Socket socket);
    void drain_until_partner_closes();
    void file_frame(uint8_t type, const uint8_t* payload, uint32_t length);
    void release_partner(uint8_t* rdram) const;
    void play_tick(uint8_t* rdram);
    void write_input_log(uint32_t tick, uint16_t p1, uint16_t p2);
    void dump_hashed_state(const uint8_t* rdram, uint32_t tick, const uint8_t* hashed) const;
    const char* role() const { return is_host ? "host" : "guest"; }

    OnlineSeams seams_;
    std::FILE* input_log_ = nullptr;
    bool input_log_tried_ = false;
};

// A message record from a payload of its exact size.
template <typename Record>
bool read_record(const uint8_t* payload, size_t length, Record& record) {
    if (length != sizeof(Record)) {
        return false;
    }
    std::memcpy(&record, payload, sizeof(Record));
    return true;
}

// No send coalescing, blocking or not, and a receive time-out in
// milliseconds (0: none).
void configure_socket(const platform::net::Socket& socket, bool non_blocking, int receive_timeout_ms);

// The program's one session.
OnlineSession& online_session();

}  // namespace host
