// The boot program: the host's real entry and runtime with the whole game
// code, the main loop included. A reporter thread prints, once a second,
// the game phase, the counters, the side states and choices the test
// follows, and the game's threads at the first report; during a fight,
// every 50 ms, the fighters' positions, energies and actions; all as the
// last logic tick left them, until the game ends. With
// ZRV_BOOT_SAVE_FOLDER naming a folder, every save dialog answers at once
// with the next file of that folder, "save-1.png", "save-2.bin", ... (the
// first extension of the dialog's first filter), so a test takes the
// developer tools' dumps without a chooser on screen. With ZRV_BOOT_PRESSES
// naming a FIFO, the test presses as the game goes (boot_presses.h).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "boot_presses.h"
#include "boot_switches.h"
#include "empty_frames.h"
#include "game_image.h"
#include "game_image_microcode.h"
#include "host/geometry_capture.h"
#include "host/host_callbacks.h"
#include "host/program.h"
#include "online_boot.h"
#include "platform/file_dialog.h"
#include "recompiled/aspMain.h"
#include "recompiled/funcs.h"
#include "test_game_program.h"
#include "zrv/runtime.h"

namespace {

uint32_t word(const uint8_t* rdram, uint32_t address) {
    return zrv::mem_wu(const_cast<uint8_t*>(rdram), address);
}
uint32_t half(const uint8_t* rdram, uint32_t address) {
    return zrv::mem_hu(const_cast<uint8_t*>(rdram), address);
}

bool guest_address(uint32_t a) {
    return a >= 0x80000000u && a < 0x80800000u;
}

// The report's lines as the last logic tick left them, without their
// "[boot] " and time prefixes. The game's own thread writes them after each
// tick; the reporter only prints them, so it never reads guest memory, which
// the runtime releases once the game's threads have stopped.
struct Sample {
    std::mutex lock;
    bool taken = false;
    char threads[6][64] = {};
    char banks[64] = {};
    char second[256] = {};
    char fight[256] = {};  // empty without a fighter
};

Sample& sample() {
    static Sample s;
    return s;
}

void sample_threads(const uint8_t* rdram, Sample& s) {
    const uint32_t threads[6] = {0x802578C0u, 0x802AA3F0u, 0x802AC750u, 0x802AB988u, 0x802AD970u, 0x802AE320u};
    for (int i = 0; i < 6; ++i) {
        const uint32_t t = threads[i];
        std::snprintf(s.threads[i], sizeof s.threads[i], "thread %d priority %d queue 0x%08X",
                      int32_t(word(rdram, t + 0x14)), int32_t(word(rdram, t + 0x04)), word(rdram, t + 0x08));
    }
    std::snprintf(s.banks, sizeof s.banks, "sound banks %d, %d sounds", int32_t(word(rdram, 0x800F7AB8)),
                  int32_t(word(rdram, 0x802B25B8)));
}

// The fight while a fighter exists: each fighter's x and y (integer parts),
// energy, the action code and command of its main process, the rounds each
// side has won, the winner code and the round result.
void sample_fight(const uint8_t* rdram, Sample& s) {
    s.fight[0] = '\0';
    const uint32_t objects[2] = {word(rdram, 0x8016994C), word(rdram, 0x80169BF4)};
    if (!guest_address(objects[0]) && !guest_address(objects[1])) {
        return;
    }
    const uint32_t processes[2] = {word(rdram, 0x80169958), word(rdram, 0x80169C08)};
    int x[2] = {0, 0}, y[2] = {0, 0};
    unsigned action[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        if (guest_address(objects[p])) {
            x[p] = int16_t(half(rdram, objects[p] + 0x14));
            y[p] = int16_t(half(rdram, objects[p] + 0x18));
        }
        if (guest_address(processes[p])) {
            action[p] = half(rdram, processes[p] + 0x3F6);
        }
    }
    std::snprintf(s.fight, sizeof s.fight,
                  "phase %u, x %d %d, y %d %d, energy %u %u, action 0x%04X 0x%04X, rounds %u %u, winner %u, "
                  "result %u",
                  half(rdram, 0x80169924), x[0], x[1], y[0], y[1], half(rdram, 0x8016998C), half(rdram, 0x80169C60),
                  action[0], action[1], half(rdram, 0x801699B8), half(rdram, 0x80169C8A), half(rdram, 0x802576A8),
                  half(rdram, 0x80169ADC));
}

void sample_second(const uint8_t* rdram, Sample& s) {
    // The fighters' x (0 without a fighter object).
    int fighter_x[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        if (const uint32_t f = word(rdram, p == 0 ? 0x8016994C : 0x80169BF4); guest_address(f)) {
            fighter_x[p] = int16_t(half(rdram, f + 0x14));
        }
    }
    std::snprintf(s.second, sizeof s.second,
                  "phase %u, arena %d, retrace %u, game clock %u, players %u, round clock %u%u, sides %u %u, "
                  "choices %d %d, fighters %d %d, frames %u, tick %u",
                  half(rdram, 0x80169924), int16_t(half(rdram, 0x802576C6)), word(rdram, 0x80169C5C),
                  half(rdram, 0x8012C6A4), word(rdram, 0x802AECFC), half(rdram, 0x8014C3D6), half(rdram, 0x8014C3D8),
                  half(rdram, 0x80169938), half(rdram, 0x80169BD0), int16_t(half(rdram, 0x8016997C)),
                  int16_t(half(rdram, 0x80169C20)), fighter_x[0], fighter_x[1], word(rdram, 0x80169C6C),
                  boot_presses::ticks());
}

// Every logic tick, on the game's thread, after its input: the switches'
// work, then the report's sample.
void after_tick(uint8_t* rdram) {
    boot_switches::after_tick(rdram);
    Sample& s = sample();
    std::lock_guard held(s.lock);
    sample_threads(rdram, s);
    sample_fight(rdram, s);
    sample_second(rdram, s);
    s.taken = true;
}

// Set once the program's run is over, whether or not a game started.
std::atomic<bool> g_run_over{false};

// Reports until the game ends: the second lines once a second (the game's
// threads with the first), the fight lines every 50 ms, each from the last
// tick's sample (none before the first tick).
void reporter() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool threads_told = false;
    for (uint32_t ms = 50; !g_run_over.load() && !zrv::exit_requested(); ms += 50) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
        Sample& s = sample();
        std::lock_guard held(s.lock);
        if (!s.taken || zrv::exit_requested()) {
            continue;
        }
        if (s.fight[0] != '\0') {
            std::printf("[boot] fight %u ms: %s\n", ms, s.fight);
        }
        if (ms % 1000 == 0) {
            if (!threads_told) {
                for (const char* t : s.threads) {
                    std::printf("[boot] %s\n", t);
                }
                std::printf("[boot] %s\n", s.banks);
                threads_told = true;
            }
            std::printf("[boot] second %u: %s\n", ms / 1000, s.second);
        }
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

// Save dialogs answered with the folder's next file; other dialogs are
// cancelled.
void answer_save_dialogs() {
    const auto folder = hooks::env_value("ZRV_BOOT_SAVE_FOLDER");
    if (!folder) {
        return;
    }
    platform::set_file_dialog_provider([folder = std::filesystem::path(*folder)](
                                           const platform::FileDialogRequest& request) {
        static std::atomic<int> n{0};
        platform::FileDialogResult result;
        if (request.kind != platform::FileDialogKind::Save) {
            return result;
        }
        std::string extension = request.filters.empty() ? "" : request.filters.front().extensions;
        extension = extension.substr(0, extension.find(','));
        result.ok = true;
        result.paths.push_back(folder / ("save-" + std::to_string(++n) + (extension.empty() ? "" : "." + extension)));
        return result;
    });
}

// The game's entry: its zero fill (which takes in the task's microcode
// address), then the boot routine on its stack. Between the two the entry
// puts the image's microcode in place, as the console's loader would.
void entry_with_microcode(uint8_t* rdram, zrv_context* ctx) {
    constexpr uint32_t kZeroFill = 0x800FA5F0, kZeroFillSize = 0x1BB168 + 8;
    std::memset(rdram + zrv::guest_offset(kZeroFill), 0, kZeroFillSize);
    game_image_graphics::write_microcode(rdram);
    ctx->r8 = int64_t(int32_t(kZeroFill + kZeroFillSize));
    ctx->r10 = int64_t(int32_t(0x80080B1C));
    ctx->r29 = int64_t(int32_t(0x802578C0));
    func_80080B1C(rdram, ctx);
}

}  // namespace

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        game_image::make_rom(),
        {boot_game::kInternalName, "System Layer Boot", boot_game::kGameId, boot_game::kShortId, ""},
        entry_with_microcode,
        [] { hooks::overlays::register_overlay_sections(boot_switches::sections(recompiled::function_lists())); });
    g.audio_microcode = aspMain;
    // The game's display-list code writes F3D lists.
    host::geometry_capture().family = host::ListFamily::F3D;
    game_image_graphics::register_rows();
    online_boot::install(g);
    online_boot::state().local_input = boot_presses::apply;
    online_boot::state().after_tick = after_tick;
    answer_save_dialogs();
    boot_presses::start();
    std::thread report;
    if (const double seconds = run_seconds(argc, argv); seconds > 1) {
        report = std::thread(reporter);
    }
    const int rc = host::program_main(argc, argv, g);
    g_run_over.store(true);
    if (report.joinable()) {
        report.join();
    }
    return rc;
}
