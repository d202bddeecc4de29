#pragma once
// Helpers of the online-play tests: sessions whose lines are collected and
// whose clock can run fast, a hand-driven protocol peer on loopback, and a
// connected host and guest pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/online_session.h"
#include "platform/net.h"

namespace online_test {

namespace net = platform::net;

inline constexpr uint64_t kRomId = 0x0123456789ABCDEFull;

// The lines a session printed.
class Lines {
public:
    void add(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }
    bool has(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Seams of a test session: this test's ROM id, lines into `lines`, no
// dumps, a pump that sleeps a little; time_scale > 1 runs the clock fast.
inline host::OnlineSeams seams(Lines& lines, uint64_t time_scale = 1, uint64_t rom = kRomId) {
    host::OnlineSeams s;
    s.now_ms = [time_scale] { return net::monotonic_ms() * time_scale; };
    s.pump = [](uint8_t*) { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    s.print = [&lines](const std::string& line) { lines.add(line); };
    s.rom_id = [rom] { return rom; };
    s.dump_folder = [] { return std::string(); };
    s.trace = [] { return false; };
    return s;
}

inline std::vector<uint8_t> frame(uint8_t type, std::vector<uint8_t> payload) {
    std::vector<uint8_t> out{type, uint8_t(payload.size()), uint8_t(payload.size() >> 8),
                             uint8_t(payload.size() >> 16), uint8_t(payload.size() >> 24)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline std::vector<uint8_t> le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

inline std::vector<uint8_t> hello(uint64_t rom = kRomId, size_t size = 16) {
    std::vector<uint8_t> p{'Z', 'R', 'V', 'N', 'E', 'T', '0', '1'};
    for (int i = 0; i < 8; ++i) {
        p.push_back(uint8_t(rom >> (8 * i)));
    }
    p.resize(size, 0);
    return frame(1, p);
}

inline std::vector<uint8_t> input(uint32_t tick, uint16_t buttons) {
    std::vector<uint8_t> p = le32(tick);
    p.push_back(uint8_t(buttons));
    p.push_back(uint8_t(buttons >> 8));
    return frame(3, p);
}

inline std::vector<uint8_t> state_hash(uint32_t tick, uint32_t hash) {
    std::vector<uint8_t> p = le32(tick);
    std::vector<uint8_t> h = le32(hash);
    p.insert(p.end(), h.begin(), h.end());
    return frame(4, p);
}

// One end of a TCP connection on loopback, driven by hand.
class RawPeer {
public:
    explicit RawPeer(net::Socket s) : s_(std::move(s)) { net::set_no_delay(s_); }
    static RawPeer connect(uint16_t port) {
        net::Socket s = net::tcp_connect_start({net::kLoopback, port});
        EXPECT_EQ(net::wait_writable(s, 2000), net::Wait::Ready);
        EXPECT_TRUE(net::connect_result(s));
        net::set_non_blocking(s, false);
        net::set_receive_timeout(s, 3000);
        return RawPeer(std::move(s));
    }
    void send(const std::vector<uint8_t>& bytes) const {
        ASSERT_EQ(net::send_some(s_, bytes.data(), bytes.size()), long(bytes.size()));
    }
    // Up to `count` bytes, fewer when the other end closed first.
    std::vector<uint8_t> read(size_t count) const {
        std::vector<uint8_t> out(count);
        size_t have = 0;
        while (have < count) {
            const long n = net::receive_some(s_, out.data() + have, count - have);
            if (n <= 0) {
                break;
            }
            have += size_t(n);
        }
        out.resize(have);
        return out;
    }
    void close() { s_.close(); }

private:
    net::Socket s_;
};

// A raw client admitted by a host session listening on loopback; the
// welcome has been read.
inline RawPeer admitted_raw_guest(host::OnlineSession& host) {
    RawPeer raw = RawPeer::connect(host.listening_port());
    raw.send(hello());
    EXPECT_TRUE(host.accept(2000));
    EXPECT_EQ(raw.read(10).size(), 10u);  // the welcome frame
    return raw;
}

// A host and a guest session connected over loopback.
inline void connect_pair(host::OnlineSession& host, host::OnlineSession& guest, int delay) {
    host.loopback = true;
    ASSERT_TRUE(host.listen(0, delay));
    const std::string address = "127.0.0.1:" + std::to_string(host.listening_port());
    bool joined = false;
    std::thread joiner([&] { joined = guest.join(address, 5); });
    bool admitted = false;
    for (int i = 0; i < 50 && !admitted; ++i) {
        admitted = host.accept(100);
    }
    joiner.join();
    ASSERT_TRUE(admitted);
    ASSERT_TRUE(joined);
}

}  // namespace online_test
