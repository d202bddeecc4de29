// The boot program: the host's real entry and runtime with the whole game
// code, the main loop included. A reporter thread prints, once a second,
// the game phase, the counters, the side states and choices the test
// follows, and the game's threads at the first report.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "empty_frames.h"
#include "game_image.h"
#include "host/host_callbacks.h"
#include "host/program.h"
#include "online_boot.h"
#include "recompiled/aspMain.h"
#include "recompiled/funcs.h"
#include "test_game_program.h"

namespace {

uint32_t word(const uint8_t* rdram, uint32_t address) {
    return zrv::mem_wu(const_cast<uint8_t*>(rdram), address);
}
uint32_t half(const uint8_t* rdram, uint32_t address) {
    return zrv::mem_hu(const_cast<uint8_t*>(rdram), address);
}

void report_threads(const uint8_t* rdram) {
    for (uint32_t t : {0x802578C0u, 0x802AA3F0u, 0x802AC750u, 0x802AB988u, 0x802AD970u, 0x802AE320u}) {
        std::printf("[boot] thread %d priority %d queue 0x%08X\n", int32_t(word(rdram, t + 0x14)),
                    int32_t(word(rdram, t + 0x04)), word(rdram, t + 0x08));
    }
}

// Reports until shortly before the run's end (guest memory goes with it).
void reporter(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point stop = start + std::chrono::milliseconds(int64_t(seconds * 1000) - 500);
    for (uint32_t n = 1;; ++n) {
        const Clock::time_point at = start + std::chrono::seconds(n);
        if (at > stop) {
            return;
        }
        std::this_thread::sleep_until(at);
        const uint8_t* rdram = host::guest_memory_base();
        if (rdram == nullptr) {
            continue;
        }
        if (n == 1) {
            report_threads(rdram);
            std::printf("[boot] sound banks %d, %d sounds\n", int32_t(word(rdram, 0x800F7AB8)),
                        int32_t(word(rdram, 0x802B25B8)));
        }
        // The fighters' x (0 without a fighter object).
        int fighter_x[2] = {0, 0};
        for (int p = 0; p < 2; ++p) {
            if (const uint32_t f = word(rdram, p == 0 ? 0x8016994C : 0x80169BF4); f >= 0x80000000u && f < 0x80800000u) {
                fighter_x[p] = int16_t(half(rdram, f + 0x14));
            }
        }
        std::printf("[boot] second %u: phase %u, arena %d, retrace %u, game clock %u, players %u, round clock %u%u, "
                    "sides %u %u, choices %d %d, fighters %d %d\n",
                    n, half(rdram, 0x80169924), int16_t(half(rdram, 0x802576C6)), word(rdram, 0x80169C5C),
                    half(rdram, 0x8012C6A4), word(rdram, 0x802AECFC), half(rdram, 0x8014C3D6),
                    half(rdram, 0x8014C3D8), half(rdram, 0x80169938), half(rdram, 0x80169BD0),
                    int16_t(half(rdram, 0x8016997C)), int16_t(half(rdram, 0x80169C20)), fighter_x[0], fighter_x[1]);
        std::fflush(stdout);
    }
}

double run_seconds(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            return std::atof(argv[i + 1]);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        game_image::make_rom(),
        {boot_game::kInternalName, "System Layer Boot", boot_game::kGameId, boot_game::kShortId, ""}, func_80001000,
        boot_game::register_function_table);
    g.audio_microcode = aspMain;
    online_boot::install(g);
    std::thread report;
    if (const double seconds = run_seconds(argc, argv); seconds > 1) {
        report = std::thread(reporter, seconds);
    }
    const int rc = host::program_main(argc, argv, g);
    if (report.joinable()) {
        report.join();
    }
    return rc;
}
