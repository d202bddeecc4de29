#include "host/online_session.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

#include "guestos/threads.h"
#include "hooks/env_switches.h"
#include "host/online.h"
#include "zrv/game.h"

namespace host {
namespace {

namespace net = platform::net;
using namespace online_wire;

// Longest slice a handshake wait sleeps before it looks at the clock again.
constexpr int kWaitSliceMs = 10;
// How long a send may stall on a full socket before the connection counts
// as gone.
constexpr uint64_t kSendGiveUpMs = 10000;
// The guest's pause between connection attempts the host refused.
constexpr uint64_t kRetryConnectMs = 100;
constexpr size_t kReceiveChunk = 4096;
constexpr size_t kStatusMax = 159;

std::string format(const char* fmt, auto... args) {
    char line[512];
    std::snprintf(line, sizeof(line), fmt, args...);
    return line;
}

uint64_t registered_rom_id() {
    const std::vector<zrv::GameEntry> games = zrv::registered_games();
    return games.empty() ? 0 : games.front().rom_hash;
}

const std::string& dump_folder_switch() {
    static const std::string folder = hooks::env_value("ZRV_NET_DUMP").value_or("");
    return folder;
}

bool trace_switch() {
    static const bool on = hooks::env_present("ZRV_TRACE");
    return on;
}

OnlineSeams with_defaults(OnlineSeams s) {
    if (!s.now_ms) {
        s.now_ms = net::monotonic_ms;
    }
    if (!s.pump) {
        s.pump = guestos::pump_external_messages_and_yield;
    }
    if (!s.print) {
        s.print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    }
    if (!s.rom_id) {
        s.rom_id = registered_rom_id;
    }
    if (!s.random) {
        s.random = [] { return std::random_device{}(); };
    }
    if (!s.dump_folder) {
        s.dump_folder = dump_folder_switch;
    }
    if (!s.trace) {
        s.trace = trace_switch;
    }
    return s;
}

}  // namespace

std::pair<std::string, std::string> split_join_address(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) {
        return {address, std::to_string(kDefaultPort)};
    }
    return {address.substr(0, colon), address.substr(colon + 1)};
}

OnlineSession::OnlineSession(OnlineSeams seams) : seams_(with_defaults(std::move(seams))) {
    receive_buffer_.reserve(2 * kReceiveChunk);
}

OnlineSession::~OnlineSession() {
    close();
    if (input_log_ != nullptr) {
        std::fclose(input_log_);
    }
}

uint64_t OnlineSession::now_ms() const {
    return seams_.now_ms();
}

void OnlineSession::print(const std::string& line) const {
    seams_.print(line);
}

void OnlineSession::set_status(const std::string& text) {
    status_ = text.substr(0, kStatusMax);
}

uint16_t OnlineSession::listening_port() const {
    return listener_.valid() ? net::local_port(listener_) : 0;
}

// Waits in short slices so that the deadline follows the session's clock.
bool OnlineSession::wait_socket(const net::Socket& s, bool writable, uint64_t deadline_ms) const {
    for (;;) {
        const uint64_t now = now_ms();
        if (now >= deadline_ms) {
            return false;
        }
        const int slice = int(std::min<uint64_t>(deadline_ms - now, kWaitSliceMs));
        const net::Wait w = writable ? net::wait_writable(s, slice) : net::wait_readable(s, slice);
        if (w == net::Wait::Ready) {
            return true;
        }
        if (w == net::Wait::Failed) {
            return false;
        }
    }
}

bool OnlineSession::recv_exact(const net::Socket& s, uint8_t* data, size_t count, uint64_t deadline_ms) const {
    size_t have = 0;
    while (have < count) {
        const long n = net::receive_some(s, data + have, count - have);
        if (n > 0) {
            have += size_t(n);
        } else if (n == 0 || !net::would_block(net::last_error()) || !wait_socket(s, false, deadline_ms)) {
            return false;
        }
    }
    return true;
}

bool OnlineSession::read_message(const net::Socket& s, uint64_t deadline_ms, uint8_t& type,
                                 std::vector<uint8_t>& payload) const {
    uint8_t header[kHeaderSize];
    if (!recv_exact(s, header, kHeaderSize, deadline_ms)) {
        return false;
    }
    const uint32_t length = get_le32(header + 1);
    if (length > kMaxPayload) {
        return false;
    }
    type = header[0];
    payload.resize(length);
    return length == 0 || recv_exact(s, payload.data(), length, deadline_ms);
}

// Gives up when the socket stays full for kSendGiveUpMs, so that a partner
// who stopped reading cannot hold the game thread without end.
bool OnlineSession::send_all(const net::Socket& s, const uint8_t* data, size_t count) const {
    const uint64_t give_up = now_ms() + kSendGiveUpMs;
    size_t sent = 0;
    while (sent < count) {
        const long n = net::send_some(s, data + sent, count - sent);
        if (n >= 0) {
            sent += size_t(n);
            continue;
        }
        if (!net::would_block(net::last_error()) || now_ms() >= give_up) {
            return false;
        }
        net::wait_writable(s, 1);
    }
    return true;
}

bool OnlineSession::send_message(NetMessageType type, const uint8_t* payload, uint32_t count) {
    uint8_t frame[kHeaderSize + kHelloSize];
    frame[0] = uint8_t(type);
    put_le32(frame + 1, count);
    if (count <= kHelloSize) {
        std::memcpy(frame + kHeaderSize, payload, count);
        return send_all(peer_, frame, kHeaderSize + count);
    }
    return send_all(peer_, frame, kHeaderSize) && send_all(peer_, payload, count);
}

bool OnlineSession::listen(int port, int input_delay) {
    listener_.close();
    is_host_ = true;
    input_delay_ = std::clamp(input_delay, 1, 30);
    int error = EINVAL;
    if (port >= 0 && port <= 65535) {
        listener_ = net::tcp_listen(loopback_ ? net::kLoopback : net::kAnyAddress, uint16_t(port), 1, &error);
    }
    if (!listener_.valid() || !net::set_non_blocking(listener_, true)) {
        print(format("[online] cannot listen on port %d (error %d)", port, error));
        listener_.close();
        return false;
    }
    print(format("[online] hosting on port %d, waiting for player 2", int(listening_port())));
    return true;
}

bool OnlineSession::accept(int timeout_ms) {
    if (!listener_.valid()) {
        return false;
    }
    if (net::wait_readable(listener_, std::max(timeout_ms, 0)) != net::Wait::Ready) {
        return false;
    }
    net::Socket client = net::tcp_accept(listener_);
    if (!client.valid()) {
        return false;
    }
    net::set_no_delay(client);
    net::set_non_blocking(client, true);

    uint8_t type = 0;
    std::vector<uint8_t> hello;
    const bool read = read_message(client, now_ms() + kHostHandshakeTimeoutMs, type, hello);
    if (!read || type != uint8_t(NetMessageType::Hello) || hello.size() != kHelloSize ||
        std::memcmp(hello.data(), kHelloMagic, sizeof(kHelloMagic)) != 0) {
        print("[online] rejected a connection (not this game)");
        return false;
    }
    const uint64_t rom = uint64_t(get_le32(hello.data() + 8)) | uint64_t(get_le32(hello.data() + 12)) << 32;
    if (rom != seams_.rom_id()) {
        print("[online] rejected a connection (different ROM)");
        return false;
    }
    seed_ = seams_.random() ^ uint32_t(net::monotonic_ns());

    uint8_t welcome[kWelcomeSize];
    welcome[0] = uint8_t(input_delay_);
    put_le32(welcome + 1, seed_);
    peer_ = std::move(client);
    if (!send_message(NetMessageType::Welcome, welcome, kWelcomeSize)) {
        peer_.close();
        return false;
    }
    listener_.close();
    begin_session(std::move(peer_));
    return true;
}

bool OnlineSession::host(int port, int input_delay, int wait_seconds) {
    if (!listen(port, input_delay)) {
        return false;
    }
    const uint64_t start = now_ms();
    while (!accept(200)) {
        if (wait_seconds > 0 && now_ms() - start > uint64_t(wait_seconds) * 1000) {
            print(format("[online] nobody joined within %d s", wait_seconds));
            close();
            return false;
        }
    }
    return true;
}

bool OnlineSession::join(const std::string& address, int timeout_seconds) {
    is_host_ = false;
    const auto [host_text, port_text] = split_join_address(address);
    const std::vector<net::Endpoint> found = net::resolve_tcp(host_text, port_text);
    if (found.empty()) {
        print(format("[online] cannot find %s", host_text.c_str()));
        return false;
    }
    print(format("[online] connecting to %s:%s ...", host_text.c_str(), port_text.c_str()));

    // A host that refuses (not listening yet) is asked again until the wait
    // has run out.
    const uint64_t deadline = now_ms() + uint64_t(timeout_seconds > 0 ? timeout_seconds : 10) * 1000;
    net::Socket s;
    for (;;) {
        s = net::tcp_connect_start(found.front());
        if (s.valid() && wait_socket(s, true, deadline) && net::connect_result(s)) {
            break;
        }
        s.close();
        const uint64_t retry = now_ms() + kRetryConnectMs;
        while (now_ms() < std::min(retry, deadline)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
        }
        if (now_ms() >= deadline) {
            print(format("[online] no answer from %s:%s", host_text.c_str(), port_text.c_str()));
            return false;
        }
    }
    net::set_no_delay(s);

    uint8_t hello[kHelloSize];
    std::memcpy(hello, kHelloMagic, sizeof(kHelloMagic));
    const uint64_t rom = seams_.rom_id();
    put_le32(hello + 8, uint32_t(rom));
    put_le32(hello + 12, uint32_t(rom >> 32));
    peer_ = std::move(s);
    uint8_t type = 0;
    std::vector<uint8_t> welcome;
    // A delay outside 1-30 is no host of ours.
    if (send_message(NetMessageType::Hello, hello, kHelloSize) &&
        read_message(peer_, now_ms() + kGuestHandshakeTimeoutMs, type, welcome) &&
        type == uint8_t(NetMessageType::Welcome) && welcome.size() == kWelcomeSize && welcome[0] >= 1 &&
        welcome[0] <= 30) {
        input_delay_ = welcome[0];
        seed_ = get_le32(welcome.data() + 1);
        begin_session(std::move(peer_));
        return true;
    }
    print("[online] the host did not accept (is it running the same game?)");
    peer_.close();
    return false;
}

void OnlineSession::begin_session(net::Socket socket) {
    peer_ = std::move(socket);
    net::set_no_delay(peer_);
    net::set_non_blocking(peer_, true);
    net::set_receive_timeout(peer_, 0);
    state_ = OnlineState::Connected;
    tick_ = 0;
    receive_buffer_.clear();
    desyncs_ = 0;
    seed_calls_ = 0;
    shared_counter_ = 0;
    remote_received_.fill(0);
    local_hash_tick_.fill(0xFFFFFFFFu);
    remote_hash_tick_.fill(0xFFFFFFFFu);
    for (int32_t t = 0; t < input_delay_; ++t) {
        local_inputs_[t] = 0;
        remote_inputs_[t] = 0;
        remote_received_[t] = 1;
    }
    next_send_tick_ = uint32_t(input_delay_);
    const int player = is_host_ ? 1 : 2;
    set_status(format("online - player %d", player));
    print(format("[online] connected: player %d, input delay %d ticks", player, int(input_delay_)));
}

void OnlineSession::close() {
    if (peer_.valid() && state_ == OnlineState::Connected) {
        send_message(NetMessageType::Leave, nullptr, 0);
    }
    peer_.close();
    listener_.close();
    state_ = OnlineState::Offline;
}

void OnlineSession::connection_lost(const char* reason) {
    if (state_ == OnlineState::Connected) {
        print(format("[online] connection lost (%s) - the other player's controls are released", reason));
    }
    peer_.close();
    receive_buffer_.clear();
    state_ = OnlineState::Lost;
    set_status("partner disconnected");
}

void OnlineSession::file_frame(uint8_t type, const uint8_t* payload, uint32_t length) {
    if (type == uint8_t(NetMessageType::Input) && length == kInputSize) {
        const uint32_t t = get_le32(payload);
        // Only ticks still to be played; others would overwrite a pending slot.
        if (t - tick_ <= 255) {
            remote_inputs_[t & 255] = uint16_t(payload[4] | payload[5] << 8);
            remote_received_[t & 255] = 1;
        }
    } else if (type == uint8_t(NetMessageType::StateHash) && length == kStateHashSize) {
        const uint32_t t = get_le32(payload);
        const uint32_t slot = (t / kHashInterval) % 64;
        remote_hash_tick_[slot] = t;
        remote_hash_[slot] = get_le32(payload + 4);
    } else if (type == uint8_t(NetMessageType::Leave)) {
        connection_lost("partner left");
    }
}

// Parses after every chunk, so the buffer never holds more than one frame
// and one chunk.
void OnlineSession::receive() {
    uint8_t chunk[kReceiveChunk];
    while (state_ == OnlineState::Connected) {
        const long n = net::receive_some(peer_, chunk, sizeof(chunk));
        if (n == 0) {
            connection_lost("partner closed the game");
            return;
        }
        if (n < 0) {
            if (!net::would_block(net::last_error())) {
                connection_lost("network error");
            }
            return;
        }
        receive_buffer_.insert(receive_buffer_.end(), chunk, chunk + n);
        size_t pos = 0;
        while (receive_buffer_.size() - pos >= kHeaderSize) {
            const uint8_t* frame = receive_buffer_.data() + pos;
            const uint32_t length = get_le32(frame + 1);
            if (length > kMaxPayload) {
                connection_lost("network error");
                return;
            }
            if (receive_buffer_.size() - pos - kHeaderSize < length) {
                break;
            }
            file_frame(frame[0], frame + kHeaderSize, length);
            if (state_ != OnlineState::Connected) {
                return;
            }
            pos += kHeaderSize + length;
        }
        receive_buffer_.erase(receive_buffer_.begin(), receive_buffer_.begin() + ptrdiff_t(pos));
    }
}

OnlineSession& online_session() {
    static OnlineSession session;
    return session;
}

void online_set_loopback(bool loopback) {
    online_session().set_loopback(loopback);
}

bool online_host(int32_t port, int32_t input_delay, int32_t wait_seconds) {
    return online_session().host(port, input_delay, wait_seconds);
}

bool online_listen(int32_t port, int32_t input_delay) {
    return online_session().listen(port, input_delay);
}

bool online_accept(int32_t timeout_ms) {
    return online_session().accept(timeout_ms);
}

bool online_join(const std::string& address, int32_t timeout_seconds) {
    return online_session().join(address, timeout_seconds);
}

bool online_is_connected() {
    return online_session().is_connected();
}

bool online_is_host() {
    return online_session().is_host();
}

std::string online_status_text() {
    return online_session().status_text();
}

uint32_t online_desync_count() {
    return online_session().desync_count();
}

void online_close() {
    online_session().close();
}

}  // namespace host
