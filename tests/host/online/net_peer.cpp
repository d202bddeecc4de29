// One side of a two-program online test over loopback, or the dialogs'
// self-test:
//   net_peer host <folder>   listens on a free port, writes it to <folder>/port
//   net_peer guest <folder>  joins the port written there
//   net_peer --mp-selftest
// Both sides play 600 ticks of a small synthetic game; with ZRV_NET_DUMP set
// each writes its input log. Exit status 0 when the session ran without a
// desync.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/online.h"
#include "host/online_session.h"
#include "guestmem/guest_memory.h"

namespace {

namespace fs = std::filesystem;
using namespace host::online_addr;

constexpr uint32_t kTicks = 600;
constexpr uint32_t kStateWord = 0x80169800;   // hashed
constexpr uint32_t kSeedWord = 0x80169804;    // hashed
constexpr uint32_t kHistory = 0x80257600;     // hashed, 16 halfword pairs

uint16_t buttons(bool is_host, uint32_t tick) {
    uint32_t x = tick * 2654435761u ^ (is_host ? 0x9E37u : 0x7F4Au);
    x ^= x >> 13;
    return uint16_t(x * 0x85EBCA6Bu >> 16);
}

// One tick of the synthetic game: read the input words, mix them into the
// state, now and then ask for a seed.
void game_tick(host::OnlineSession& s, uint8_t* rdram, bool is_host, uint32_t tick) {
    zrv::mem_hu(rdram, kPlayer1Buttons) = buttons(is_host, tick);
    s.exchange_inputs(rdram);
    const uint16_t p1 = zrv::mem_hu(rdram, kPlayer1Buttons);
    const uint16_t p2 = zrv::mem_hu(rdram, kPlayer2Buttons);
    zrv::mem_wu(rdram, kStateWord) = zrv::mem_wu(rdram, kStateWord) * 31u + p1 * 7u + p2;
    zrv::mem_hu(rdram, kHistory + 4 * (tick % 16)) = p1;
    zrv::mem_hu(rdram, kHistory + 4 * (tick % 16) + 2) = p2;
    if (tick % 100 == 0) {
        zrv_context ctx{};
        s.override_seed(&ctx);
        zrv::mem_wu(rdram, kSeedWord) ^= uint32_t(ctx.r10) | uint32_t(ctx.r5 & 0xFFFF);
    }
    s.publish_tick(rdram);
}

int play(bool is_host, const fs::path& folder) {
    host::OnlineSeams seams;
    seams.pump = [](uint8_t*) { std::this_thread::sleep_for(std::chrono::microseconds(100)); };
    seams.rom_id = [] { return uint64_t(0x5346535F54455354ull); };
    host::OnlineSession session(seams);
    session.loopback = true;
    const fs::path port_file = folder / "port";
    if (is_host) {
        if (!session.listen(0, 3)) {
            return 2;
        }
        {
            std::ofstream(fs::path(port_file) += ".temp") << session.listening_port();
        }
        fs::rename(fs::path(port_file) += ".temp", port_file);
        bool admitted = false;
        for (int i = 0; i < 100 && !admitted; ++i) {
            admitted = session.accept(100);
        }
        if (!admitted) {
            return 2;
        }
    } else {
        for (int i = 0; i < 1000 && !fs::exists(port_file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string port;
        std::ifstream(port_file) >> port;
        if (port.empty() || !session.join("127.0.0.1:" + port, 10)) {
            return 2;
        }
    }
    std::vector<uint8_t> memory(0x420000);
    for (uint32_t t = 0; t < kTicks; ++t) {
        game_tick(session, memory.data(), is_host, t);
    }
    const bool whole = session.is_connected() && session.desync_count() == 0;
    // The partner may still be a tick or two behind; leave once it is done.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("[peer] %s: %u ticks, %u desyncs, %s\n", is_host ? "host" : "guest", session.tick,
                session.desync_count(), session.status_text().c_str());
    session.close();
    return whole ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "--mp-selftest") == 0) {
        return host::online_dialog_selftest();
    }
    if (argc == 3 && (std::strcmp(argv[1], "host") == 0 || std::strcmp(argv[1], "guest") == 0)) {
        return play(std::strcmp(argv[1], "host") == 0, argv[2]);
    }
    std::fprintf(stderr, "usage: net_peer host|guest <folder> | --mp-selftest\n");
    return 2;
}
