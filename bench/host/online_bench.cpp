// Online play's per-tick costs against baselines in the same run:
// - the state hash against FNV-1a over 2048 contiguous bytes;
// - one lockstep tick (send ahead, drain, play) against a bare exchange of
//   two 11-byte frames over the same loopback connection.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/online_session.h"
#include "platform/net.h"

namespace {

namespace net = platform::net;

// The hash benchmarks read one buffer built on first use by memory(), and the lockstep benchmark
// hands the same buffer to the session. The connection benchmarks drive both ends of a loopback
// link from the benchmark's own thread. Each send must therefore come before the read that waits
// for it, and each side must take in exactly the bytes the other sent, or a later read starts in
// the middle of a frame.
constexpr uint64_t kRom = 42;

std::vector<uint8_t>& memory() {
    static std::vector<uint8_t> m = [] {
        std::vector<uint8_t> v(0x420000);
        for (size_t i = 0; i < v.size(); ++i) {
            // Multiplication binds before the shift, so this keeps bits 24 to 31 of the product:
            // index 1 gives 0x9E, index 2 gives 0x3C.
            v[i] = uint8_t(i * 2654435761u >> 24);
        }
        return v;
    }();
    return m;
}

void BM_Fnv2048Contiguous(benchmark::State& state) {
    const uint8_t* bytes = memory().data() + 0x14C300;
    for (auto _ : state) {
        uint32_t h = 0x811C9DC5u;
        for (int i = 0; i < 2048; ++i) {
            h = (h ^ bytes[i]) * 16777619u;
        }
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_Fnv2048Contiguous);

void BM_StateHash(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::OnlineSession::hash_game_state(memory().data()));
    }
}
BENCHMARK(BM_StateHash);

std::vector<uint8_t> frame(uint8_t type, const std::vector<uint8_t>& payload) {
    // The header is five bytes, and only the low byte of the length is filled in, so a payload may
    // hold at most 255 bytes. The 16-byte hello becomes a 21-byte frame.
    std::vector<uint8_t> out{type, uint8_t(payload.size()), 0, 0, 0};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool read_exact(const net::Socket& s, uint8_t* out, size_t n) {
    size_t have = 0;
    // TCP may deliver a frame in pieces, so it reads on until all n bytes are there.
    while (have < n) {
        const long r = net::receive_some(s, out + have, n - have);
        if (r <= 0) {
            return false;
        }
        have += size_t(r);
    }
    return true;
}

// A host session and a hand-driven guest on loopback, admitted.
struct Pair {
    host::OnlineSession session;
    net::Socket guest;
    explicit Pair(host::OnlineSeams s) : session(std::move(s)) {
        session.loopback = true;
        session.listen(0, 1);
        guest = net::tcp_connect_start({net::kLoopback, session.listening_port()});
        net::wait_writable(guest, 1000);
        // Back to blocking, so that read_exact waits for the host's bytes.
        net::set_non_blocking(guest, false);
        net::set_no_delay(guest);
        std::vector<uint8_t> hello = {'Z', 'R', 'V', 'N', 'E', 'T', '0', '1', kRom, 0, 0, 0, 0, 0, 0, 0};
        const std::vector<uint8_t> f = frame(1, hello);
        // Sent before accept, which runs on this same thread and could not wait for a later hello.
        net::send_some(guest, f.data(), f.size());
        session.accept(1000);
        uint8_t welcome[10];
        read_exact(guest, welcome, sizeof(welcome));
    }
};

host::OnlineSeams quiet() {
    host::OnlineSeams s;
    s.print = [](const std::string&) {};
    s.rom_id = [] { return kRom; };
    s.pump = [](uint8_t*) {};
    s.dump_folder = [] { return std::string(); };
    s.trace = [] { return false; };
    return s;
}

void BM_LoopbackFramePair(benchmark::State& state) {
    int error = 0;
    net::Socket listener = net::tcp_listen(net::kLoopback, 0, 1, &error);
    net::Socket left = net::tcp_connect_start({net::kLoopback, net::local_port(listener)});
    net::wait_writable(left, 1000);
    net::set_non_blocking(left, false);
    net::set_no_delay(left);
    net::Socket right = net::tcp_accept(listener);
    net::set_no_delay(right);
    uint8_t f[11] = {3, 6};
    uint8_t in[11];
    for (auto _ : state) {
        net::send_some(left, f, sizeof(f));
        read_exact(right, in, sizeof(in));
        net::send_some(right, f, sizeof(f));
        read_exact(left, in, sizeof(in));
    }
}
BENCHMARK(BM_LoopbackFramePair);

void BM_LockstepTick(benchmark::State& state) {
    Pair p(quiet());
    std::vector<uint8_t>& m = memory();
    uint32_t next = 1;  // delay 1: tick 0 is given
    uint8_t in[64];
    for (auto _ : state) {
        uint8_t f[11] = {3, 6, 0, 0, 0};
        std::memcpy(f + 5, &next, 4);
        ++next;
        // The guest's input goes first, so that it is already under way when the session looks for
        // it.
        net::send_some(p.guest, f, sizeof(f));
        p.session.exchange_inputs(m.data());
        read_exact(p.guest, in, 11);  // the host's input frame
        // next is already advanced: the first iteration has 2 here, so the hash is read on
        // iterations 1, 121, 241 and so on.
        if ((next - 2) % 120 == 0) {
            read_exact(p.guest, in, 13);  // and its state hash
        }
    }
    if (!p.session.is_connected()) {
        state.SkipWithError("the session was lost");
    }
}
BENCHMARK(BM_LockstepTick);

}  // namespace
