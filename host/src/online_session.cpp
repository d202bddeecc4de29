/*
 * Links two copies of the game over one TCP connection and exchanges framed messages: controller
 * inputs, state hashes and a leave notice. The hosting side listens, checks the guest's Hello and
 * answers with a Welcome that carries the input delay and the seed; the joining side sends that
 * Hello and adopts both values. Both paths end in online_begin_session, which resets the per-tick
 * rings; from then on online_receive cuts the byte stream into frames and file_frame puts them
 * into those rings. The free functions at the end forward to one process-wide session.
 */
#include "host/online_session.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

#include "guestos/threads.h"
#include "hooks/env_switches.h"
#include "host/online.h"
#include "host/program.h"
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
// How long closing waits for the partner to close its end after the leave.
constexpr uint64_t kLeaveLingerMs = 1000;
// set_status cuts longer texts to this many bytes.
constexpr size_t kStatusMax = 159;

// Output past 511 characters is cut, so a very long host name shortens the line instead of
// overrunning the buffer.
std::string format(const char* fmt, auto... args) {
    char line[512];
    std::snprintf(line, sizeof(line), fmt, args...);
    return line;
}

// Zero when no game is registered; program_main registers the game before it hosts or joins.
uint64_t registered_rom_id() {
    const std::vector<zrv::GameEntry> games = zrv::registered_games();
    return games.empty() ? 0 : games.front().rom_hash;
}

// A relative folder is taken from where the program was started.
const std::string& dump_folder_switch() {
    // Resolved on the first call and kept. That call has to come after program_main has noted the
    // launch folder, because until then resolve_user_path returns a relative path unchanged.
    static const std::string folder = resolve_user_path(hooks::env_value("ZRV_NET_DUMP").value_or("")).string();
    return folder;
}

bool trace_switch() {
    static const bool on = hooks::env_present("ZRV_TRACE");
    return on;
}

// Fills only the seams left empty, so a caller can replace the clock alone and keep the rest.
// After this the session calls each of them without checking.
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

void configure_socket(const net::Socket& socket, bool non_blocking, int receive_timeout_ms) {
    net::set_no_delay(socket);
    net::set_non_blocking(socket, non_blocking);
    net::set_receive_timeout(socket, receive_timeout_ms);
}

// Cuts at the first colon: "myhost:7000" gives "myhost" and "7000", while "myhost" alone gets the
// default port. The port stays text and is not checked here; join hands it to the resolver as it
// is.
std::pair<std::string, std::string> split_join_address(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) {
        return {address, std::to_string(kDefaultPort)};
    }
    return {address.substr(0, colon), address.substr(colon + 1)};
}

OnlineSession::OnlineSession(OnlineSeams seams) : seams_(with_defaults(std::move(seams))) {
    // Room for an incomplete frame of up to one chunk plus the next full chunk without
    // reallocating.
    receive_buffer.reserve(2 * kReceiveChunk);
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
    status = text.substr(0, kStatusMax);
}

// Asks the socket instead of repeating the requested number, because listen accepts port 0, for
// which the system picks a free port.
uint16_t OnlineSession::listening_port() const {
    return listener.valid() ? net::local_port(listener) : 0;
}

// Waits in short slices so that the deadline follows the session's clock.
bool OnlineSession::wait_socket(const net::Socket& s, bool writable, uint64_t deadline_ms) const {
    for (;;) {
        const uint64_t now = now_ms();
        if (now >= deadline_ms) {
            return false;
        }
        // With 25 ms left the waits are 10, 10 and 5 ms, so the last one does not overshoot the
        // deadline.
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

// Reads first and waits only when nothing is there, so bytes already received count even if the
// deadline has passed. After a false the bytes read so far are gone from the stream, so the caller
// has to give up the connection.
bool OnlineSession::recv_exact(const net::Socket& s, uint8_t* data, size_t count, uint64_t deadline_ms) const {
    size_t have = 0;
    while (have < count) {
        const long n = net::receive_some(s, data + have, count - have);
        if (n > 0) {
            have += size_t(n);
        } else if (n == 0 || !net::would_block(net::last_error()) || !wait_socket(s, false, deadline_ms)) {
            // The order matters: 0 means the partner closed its end, and the last error is worth
            // asking for only after a negative result.
            return false;
        }
    }
    return true;
}

// A frame is a type byte, a little-endian 32-bit payload length and the payload. One deadline
// covers header and payload together. The outputs are meaningful only when this returns true.
bool OnlineSession::read_message(const net::Socket& s, uint64_t deadline_ms, uint8_t& type,
                                 std::vector<uint8_t>& payload) const {
    uint8_t header[kHeaderSize];
    if (!recv_exact(s, header, kHeaderSize, deadline_ms)) {
        return false;
    }
    const uint32_t length = get_le32(header + 1);
    // Checked before the resize, since the length comes from the other side and could otherwise
    // ask for up to 4 GiB.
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
    // Set once per call and not moved by progress, but looked at only when the socket is full.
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
        // The result can be ignored: the next send attempt shows whether there is room or the
        // connection failed.
        net::wait_writable(s, 1);
    }
    return true;
}

// Goes to peer, so the handshakes must store their socket there before they send. A payload up to
// the size of NetHello is copied behind the header and sent in one piece; a larger one follows the
// header in a second send, which the receiver can't tell apart in a byte stream.
bool OnlineSession::send_message(NetMessageType type, const void* payload, uint32_t count) {
    uint8_t frame[kHeaderSize + sizeof(NetHello)];
    frame[0] = uint8_t(type);
    put_le32(frame + 1, count);
    if (count <= sizeof(NetHello)) {
        // A leave passes a null payload, and memcpy must not get a null pointer even for zero
        // bytes.
        if (count != 0) {
            std::memcpy(frame + kHeaderSize, payload, count);
        }
        return send_all(peer, frame, kHeaderSize + count);
    }
    return send_all(peer, frame, kHeaderSize) && send_all(peer, static_cast<const uint8_t*>(payload), count);
}

// Only opens the port; accept must be called afterwards to take a partner. The delay is brought
// into 1 to 30, so 0 becomes 1 and 45 becomes 30.
bool OnlineSession::listen(int port, int delay) {
    listener.close();
    is_host = true;
    input_delay = std::clamp(delay, 1, 30);
    // Reported when the port is out of range and no listen is tried. Without the range check the
    // cast would turn port 70000 into 4464.
    int error = EINVAL;
    if (port >= 0 && port <= 65535) {
        listener = net::tcp_listen(loopback ? net::kLoopback : net::kAnyAddress, uint16_t(port), 1, &error);
    }
    // A waiting client can vanish between the readiness check and the accept; a blocking listener
    // would then hang there.
    if (!listener.valid() || !net::set_non_blocking(listener, true)) {
        print(format("[online] cannot listen on port %d (error %d)", port, error));
        listener.close();
        return false;
    }
    print(format("[online] hosting on port %d, waiting for player 2", int(listening_port())));
    return true;
}

// Makes one attempt. False means that nobody came or that a connection was turned away; the
// listener stays open in both cases, so the caller can try again. A client that connects but stays
// silent holds the call for a further kHostHandshakeTimeoutMs.
bool OnlineSession::accept(int timeout_ms) {
    if (!listener.valid()) {
        return false;
    }
    if (net::wait_readable(listener, std::max(timeout_ms, 0)) != net::Wait::Ready) {
        return false;
    }
    net::Socket client = net::tcp_accept(listener);
    if (!client.valid()) {
        return false;
    }
    // Non-blocking, so that read_message can keep to its deadline.
    configure_socket(client, true, 0);

    uint8_t type = 0;
    std::vector<uint8_t> payload;
    NetHello hello{};
    const bool read = read_message(client, now_ms() + kHostHandshakeTimeoutMs, type, payload);
    if (!read || type != uint8_t(NetMessageType::Hello) || !read_record(payload.data(), payload.size(), hello) ||
        std::memcmp(hello.magic, kHelloMagic, sizeof(kHelloMagic)) != 0) {
        print("[online] rejected a connection (not this game)");
        return false;
    }
    if (hello.rom_id != seams_.rom_id()) {
        print("[online] rejected a connection (different ROM)");
        return false;
    }
    // Mixing in the low bits of the clock varies the seed even if the random source repeats
    // itself. Only the host draws one; the guest takes it from the Welcome, so both sides hold the
    // same value.
    seed = seams_.random() ^ uint32_t(net::monotonic_ns());

    NetWelcome welcome{uint8_t(input_delay), seed};
    // Must come before send_record, which writes to peer.
    peer = std::move(client);
    if (!send_record(NetMessageType::Welcome, welcome)) {
        peer.close();
        return false;
    }
    // A session has one partner, so nobody else may connect from here on.
    listener.close();
    online_begin_session(std::move(peer));
    return true;
}

// Listens and then blocks until a partner is accepted. A wait_seconds of 0 or less waits without
// limit.
bool OnlineSession::host(int port, int delay, int wait_seconds) {
    if (!listen(port, delay)) {
        return false;
    }
    const uint64_t start = now_ms();
    // Returning every 200 ms lets the time limit be checked; a rejected connection counts as one
    // more failed attempt.
    while (!accept(200)) {
        if (wait_seconds > 0 && now_ms() - start > uint64_t(wait_seconds) * 1000) {
            print(format("[online] nobody joined within %d s", wait_seconds));
            close();
            return false;
        }
    }
    return true;
}

// Connects, sends the Hello and takes input delay and seed from the Welcome. The connection
// attempts share one time limit; the wait for the Welcome has its own, which starts once the Hello
// is sent.
bool OnlineSession::join(const std::string& address, int timeout_seconds) {
    is_host = false;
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
        // A socket also turns writable when its connect has failed, so the result has to be asked
        // for separately.
        if (s.valid() && wait_socket(s, true, deadline) && net::connect_result(s)) {
            break;
        }
        s.close();
        const uint64_t retry = now_ms() + kRetryConnectMs;
        // Ends at the deadline if that comes before the retry time: with 40 ms left it pauses
        // about 40 ms, not 100.
        while (now_ms() < std::min(retry, deadline)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
        }
        if (now_ms() >= deadline) {
            print(format("[online] no answer from %s:%s", host_text.c_str(), port_text.c_str()));
            return false;
        }
    }
    configure_socket(s, true, 0);

    NetHello hello{};
    std::memcpy(hello.magic, kHelloMagic, sizeof(kHelloMagic));
    hello.rom_id = seams_.rom_id();
    peer = std::move(s);
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    NetWelcome welcome{};
    if (send_record(NetMessageType::Hello, hello) &&
        read_message(peer, now_ms() + kGuestHandshakeTimeoutMs, type, payload) &&
        type == uint8_t(NetMessageType::Welcome) && read_record(payload.data(), payload.size(), welcome)) {
        // Each side may run up to a delay ahead of the other and send a
        // delay further on, so past kMaxInputDelay an input could land in
        // the 256-slot rings on a tick not yet played.
        if (welcome.input_delay <= kMaxInputDelay) {
            input_delay = welcome.input_delay;
            seed = welcome.seed;
            online_begin_session(std::move(peer));
            return true;
        }
        print("[online] the host's input delay is out of range");
        peer.close();
        return false;
    }
    print("[online] the host did not accept (is it running the same game?)");
    peer.close();
    return false;
}

// Common start for both sides. input_delay, seed and is_host must be set before, and everything
// left from an earlier session is reset here.
void OnlineSession::online_begin_session(net::Socket socket) {
    peer = std::move(socket);
    configure_socket(peer, true, 0);
    state = OnlineState::Connected;
    tick = 0;
    receive_buffer.clear();
    desyncs = 0;
    seed_calls = 0;
    shared_counter = 0;
    remote_received.fill(0);
    // Marks a slot as holding no hash; 0 would look like a hash of tick 0.
    local_hash_tick.fill(0xFFFFFFFFu);
    remote_hash_tick.fill(0xFFFFFFFFu);
    // No message ever brings the first input_delay ticks, so they are filled with released
    // controls and marked as received. With a delay of 3, ticks 0, 1 and 2 are filled here and
    // tick 3 is the first one sent.
    for (int32_t t = 0; t < input_delay; ++t) {
        local_inputs[t] = 0;
        remote_inputs[t] = 0;
        remote_received[t] = 1;
    }
    next_send_tick = uint32_t(input_delay);
    const int player = is_host ? 1 : 2;
    set_status(format("online - player %d", player));
    print(format("[online] connected: player %d, input delay %d ticks", player, int(input_delay)));
}

// Drops what the partner still sends until it closes its end, as it does
// once it has read the leave: closing with unread bytes would reset the
// connection, and the partner's next send would fail before it reads the
// leave.
void OnlineSession::drain_until_partner_closes() {
    const uint64_t deadline = now_ms() + kLeaveLingerMs;
    uint8_t chunk[kReceiveChunk];
    for (;;) {
        const long n = net::receive_some(peer, chunk, sizeof(chunk));
        // The deadline covers the whole drain, so a partner that stays silent delays closing by at
        // most kLeaveLingerMs.
        if (n == 0 || (n < 0 && (!net::would_block(net::last_error()) || !wait_socket(peer, false, deadline)))) {
            return;
        }
    }
}

// The leave has to go out before the socket closes, and only a connected session sends one. A
// second call, or one after a lost connection, therefore sends nothing and does not wait.
void OnlineSession::close() {
    if (peer.valid() && state == OnlineState::Connected) {
        if (send_message(NetMessageType::Leave, nullptr, 0)) {
            drain_until_partner_closes();
        }
    }
    peer.close();
    listener.close();
    state = OnlineState::Offline;
}

// Moves to Lost, not Offline, and prints only when the session was still connected. Clearing the
// buffer invalidates pointers into it, which matters to online_receive.
void OnlineSession::online_connection_lost(const char* reason) {
    if (state == OnlineState::Connected) {
        print(format("[online] connection lost (%s) - the other player's controls are released", reason));
    }
    peer.close();
    receive_buffer.clear();
    state = OnlineState::Lost;
    set_status("partner disconnected");
}

// Stores one complete frame. A frame of another type, or one whose record can't be read, is
// dropped without ending the connection.
void OnlineSession::file_frame(uint8_t type, const uint8_t* payload, uint32_t length) {
    NetInput input{};
    NetStateHash hash{};
    if (type == uint8_t(NetMessageType::Input) && read_record(payload, length, input)) {
        // Only ticks still to be played; others would overwrite a pending slot.
        if (input.tick - tick <= 255) {
            // With tick at 1000, inputs for 1000 to 1255 are taken, and 1003 lands in slot 235.
            // The window is as long as the ring, so no two of its ticks share a slot.
            remote_inputs[input.tick & 255] = input.buttons;
            remote_received[input.tick & 255] = 1;
        }
    } else if (type == uint8_t(NetMessageType::StateHash) && read_record(payload, length, hash)) {
        // Dividing first gives successive hash ticks successive slots. A slot is used again after
        // 64 hashes, so the tick is kept beside the hash to tell whose it is.
        const uint32_t slot = (hash.tick / kHashInterval) % 64;
        remote_hash_tick[slot] = hash.tick;
        remote_hash[slot] = hash.hash;
    } else if (type == uint8_t(NetMessageType::Leave)) {
        online_connection_lost("partner left");
    }
}

// Parses after every chunk, so the buffer never holds more than one frame
// and one chunk.
void OnlineSession::online_receive() {
    uint8_t chunk[kReceiveChunk];
    while (state == OnlineState::Connected) {
        const long n = net::receive_some(peer, chunk, sizeof(chunk));
        if (n == 0) {
            online_connection_lost("partner closed the game");
            return;
        }
        if (n < 0) {
            if (!net::would_block(net::last_error())) {
                online_connection_lost("network error");
            }
            return;
        }
        receive_buffer.insert(receive_buffer.end(), chunk, chunk + n);
        size_t pos = 0;
        while (receive_buffer.size() - pos >= kHeaderSize) {
            const uint8_t* frame = receive_buffer.data() + pos;
            const uint32_t length = get_le32(frame + 1);
            // No frame may be this long, so the stream can't be followed any further.
            if (length > kMaxPayload) {
                online_connection_lost("network error");
                return;
            }
            // The rest of the frame is still on its way; its start stays in the buffer for the
            // next chunk.
            if (receive_buffer.size() - pos - kHeaderSize < length) {
                break;
            }
            file_frame(frame[0], frame + kHeaderSize, length);
            // A leave has closed the connection and cleared the buffer, so neither frame nor pos
            // may be used again.
            if (state != OnlineState::Connected) {
                return;
            }
            pos += kHeaderSize + length;
        }
        // Removes all parsed frames in one go, so the leftover bytes move to the front only once
        // per chunk.
        receive_buffer.erase(receive_buffer.begin(), receive_buffer.begin() + ptrdiff_t(pos));
    }
}

// Created on first use. Its destructor runs at a normal exit and closes a connection that is still
// open.
OnlineSession& online_session() {
    static OnlineSession session;
    return session;
}

// Takes effect at the next listen, so it has to be called before hosting starts.
void online_set_loopback(bool loopback) {
    online_session().loopback = loopback;
}

bool online_host(int32_t port, int32_t input_delay, int32_t wait_seconds) {
    return online_session().host(port, input_delay, wait_seconds);
}

bool online_listen(int32_t port, int32_t input_delay) {
    return online_session().listen(port, input_delay);
}

// For a caller with its own loop: after online_listen, call this repeatedly instead of blocking in
// online_host.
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
    return online_session().is_host;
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
