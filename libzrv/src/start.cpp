#include "zrv/start.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "guestos/error_handling.h"
#include "guestos/threads.h"
#include "platform/file_limit.h"
#include "platform/memory.h"
#include "guestmem/guest_memory.h"
#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrv/heap.h"
#include "zrv/mods/exports.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"
#include "zrv/pi.h"
#include "zrv/save.h"

namespace zrv {
namespace fs = std::filesystem;

namespace {

struct BootWord {
    uint32_t address;
    uint32_t value;
};

constexpr BootWord kBootWords[] = {
    {0x80000300, 1},           // television type: NTSC
    {0x80000308, 0xB0000000},  // cartridge ROM base
    {0x8000030C, 0},           // reset type: cold
    {0x80000318, 0x00800000},  // memory size: 8 MiB
};

// How long the teardown waits for guest threads to leave guest memory.
constexpr int kGuestStopTimeoutMs = 2000;

// A run with no launcher to go back to ends when its mods fail to load;
// start() then throws the message. Written by the game entry thread before
// it ends, read after the join.
bool g_end_on_failed_start = false;
std::string g_failed_start_text;

void game_start_thread(uint8_t* rdram, guestos::renderer::WindowHandle window) {
    guestos::set_native_thread_name("Game Start Thread");
    guestos::init_guestos(rdram, window);
    zrv_context ctx{};
    while (!run_game(rdram, &ctx)) {
    }
}

void print_mode_list(const std::string& short_id) {
    for (const auto& d : mods::get_all_mod_details(short_id)) {
        if (!d.custom_gamemode) {
            continue;
        }
        bool enabled = mods::is_mod_enabled(d.mod_id) || mods::is_mod_auto_enabled(d.mod_id);
        std::fprintf(stderr, "\"%s\" (%s)%s\n", d.mod_id.c_str(), d.display_name.c_str(),
                     enabled ? "" : " (Disabled)");
    }
}

// What the user can do about each cause of an unread file, and the cause
// itself: the system's text for it ends the file's line.
struct UnreadRemedy {
    int error;
    std::string (*text)();
};
const UnreadRemedy kUnreadRemedies[] = {
    {EMFILE,
     [] {
         return "Every mod package stays open while the program runs, and it may keep " +
                std::to_string(platform::open_file_limit()) + " files open at once: remove packages from " +
                mods::get_mods_folder_path().string() + " or raise the limit of open files (ulimit -Hn).";
     }},
    {ENFILE,
     [] {
         return std::string("The system as a whole has no open files left: close other programs, or raise the "
                            "system's limit (fs.file-max), then start again.");
     }},
    {ENOMEM, [] { return std::string("The system is out of memory: close other programs, then start again."); }},
};

// Why the start stops when mods' files couldn't be opened: the first file
// with its cause, how many more, and what the user can do for each cause.
std::string unread_mods_text(const std::vector<std::string>& unread) {
    std::string text = "Can't start: " + unread.front();
    if (unread.size() > 1) {
        text += ", and " + std::to_string(unread.size() - 1) + " more of the mods' files couldn't be opened";
    }
    text += ". Nothing of the mods was changed.";
    for (const UnreadRemedy& remedy : kUnreadRemedies) {
        const std::string cause = std::string(": ") + std::strerror(remedy.error);
        if (std::any_of(unread.begin(), unread.end(), [&](const std::string& file) { return file.ends_with(cause); })) {
            text += " " + remedy.text();
        }
    }
    return text;
}

}  // namespace

void print_game_list(std::FILE* out) {
    for (const GameEntry& g : registered_games()) {
        std::fprintf(out, "\"%s\" (%s)%s\n", g.mod_game_id.c_str(), g.display_name.c_str(),
                     is_rom_valid(g.game_id) ? "" : " (No ROM)");
    }
}

void read_runtime_options(int argc, const char* const* argv) {
    std::optional<std::string> short_id;
    std::optional<std::string> mode;
    bool mode_missing = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--game") {
            if (i + 1 < argc) {
                short_id = argv[++i];
            } else {
                std::fprintf(stderr, "No argument was specified for the game. Possible options are:\n");
                print_game_list(stderr);
            }
        } else if (arg == "--game-mode") {
            if (i + 1 < argc) {
                mode = argv[++i];
            } else {
                mode_missing = true;
            }
        }
    }
    if (!short_id) {
        if (mode_missing) {
            std::fprintf(stderr,
                         "No argument was specified for the game mode. The game must be specified first to show "
                         "the options.\n");
        }
        return;
    }
    const char* id = short_id->c_str();
    std::optional<GameEntry> game;
    for (const GameEntry& g : registered_games()) {
        if (g.mod_game_id == *short_id) {
            game = g;
            break;
        }
    }
    if (!game) {
        std::fprintf(stderr, "Game \"%s\" is not available. Possible options are:\n", id);
        print_game_list(stderr);
        return;
    }
    if (!is_rom_valid(game->game_id)) {
        std::fprintf(stderr, "Game \"%s\" does not have a valid ROM. Please select a ROM on the launcher first.\n",
                     id);
        std::fprintf(stderr, "Game \"%s\" is not available. Possible options are:\n", id);
        print_game_list(stderr);
        return;
    }
    if (!mode && !mode_missing) {
        start_game(game->game_id, "");
        return;
    }
    if (mode_missing) {
        std::fprintf(stderr, "No argument was specified for the game mode. Possible options are:\n");
        print_mode_list(*short_id);
        return;
    }
    std::optional<std::string> chosen;
    for (const auto& d : mods::get_all_mod_details(*short_id)) {
        if (d.mod_id == *mode && d.custom_gamemode) {
            if (mods::is_mod_enabled(d.mod_id) || mods::is_mod_auto_enabled(d.mod_id)) {
                chosen = d.mod_id;
            } else {
                std::fprintf(stderr, "Game mode \"%s\" is disabled. Please enable it on the mods menu first.\n",
                             mode->c_str());
            }
            break;
        }
    }
    if (!chosen) {
        std::fprintf(stderr, "Game mode \"%s\" is not available. Possible options are:\n", mode->c_str());
        print_mode_list(*short_id);
        return;
    }
    start_game(game->game_id, *chosen);
}

void init_guest_memory(uint8_t* rdram, zrv_context* ctx, const GameEntry& game) {
    overlays::init_overlays();
    overlays::load_overlays(0x1000, int32_t(game.entrypoint_address), kEntryCodeSize);
    copy_rom_to_guest(rdram, game.entrypoint_address, kRomRegionStart + 0x1000, kEntryCodeSize);
    overlays::copy_patch_data(rdram, kPatchDataAddress);
    ctx->f_odd = &ctx->f0.u32h;
    ctx->fr_mode = 0;
    for (const BootWord& w : kBootWords) {
        mem_w(rdram, w.address) = w.value;
    }
}

bool run_game(uint8_t* rdram, zrv_context* ctx) {
    if (wait_for_game_start() != GameStartState::Started) {
        return true;
    }
    std::string game_id = current_game_id();
    if (game_id.empty() && exit_requested()) {
        return true;  // quit came between the start and this thread waking
    }
    if (!load_stored_rom(game_id)) {
        // The boot needs the image; the message asks for a restart, so end.
        guestos::error_handling::show_error_message("Error opening stored ROM! Please restart this program.");
        quit();
        return true;
    }
    const GameEntry* found = find_game(game_id);
    if (found == nullptr) {
        throw std::bad_optional_access();
    }
    const GameEntry game = *found;
    init_guest_memory(rdram, ctx, game);
    if (game.on_init_callback != nullptr) {
        game.on_init_callback(rdram, ctx);
    }
    uint32_t mod_ram_used = 0;
    if (!game.mod_game_id.empty()) {
        // The current-game mutex comes before the mod-context lock, never inside it.
        const std::string mode = current_game_mode_id();
        std::vector<mods::ModLoadErrorDetails> failures;
        {
            std::lock_guard lock(mods::mod_context_mutex());
            failures = mods::mod_context().load_mods(game, mode, rdram, int32_t(kModMemoryBase), mod_ram_used);
        }
        if (!failures.empty()) {
            std::string text = "Error loading mods:\n\n";
            for (const auto& f : failures) {
                auto [details, known] = mods::get_mod_details(f.mod_id);
                text += known ? details.display_name : f.mod_id;
                text += ": " + mods::error_to_string(f.error);
                if (!f.error_param.empty()) {
                    text += " (" + f.error_param + ")";
                }
                text += (f.reason.empty() ? "" : ": " + f.reason) + "\n";
            }
            if (g_end_on_failed_start) {
                g_failed_start_text = text;
                quit();
                return true;
            }
            // One path: a window's box prints its own line of it.
            guestos::error_handling::show_error_through_host(text);
            abandon_game_start();
            return false;
        }
    }
    init_heap(rdram, kModMemoryBase + mod_ram_used);
    set_save_type(game.save_type);
    save::init_saves(rdram);
    try {
        game.entrypoint(rdram, ctx);
    } catch (const guestos::thread_terminated&) {
    }
    return true;
}

void finish_saves() {
    // Never destroyed: an exit runs this while statics are destroyed. An
    // exit from within the end finds it begun.
    static auto* mutex = new std::recursive_mutex;
    static bool begun = false;
    std::lock_guard lock(*mutex);
    if (std::exchange(begun, true)) return;
    mods::finish_config_saves();
    finish_deferred_saves();
    config::write_failed_saves();
}

void finish_saves_at_exit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The mod context first: one made after the handlers would be
        // destroyed before they run.
        mods::mod_context();
        std::atexit(finish_saves);
        std::at_quick_exit(finish_saves);
    });
}

void start(const Configuration& config) {
    set_project_version(config.project_version);
    check_all_stored_roms();
    connect_os_layer();
    rsp::set_callbacks(config.rsp);
    guestos::preinit(guestos::rsp::callbacks_t{rsp::init, rsp::run_task}, config.renderer, config.audio,
                     config.input, config.gfx, config.events, config.error_handling, config.threads);

    void* gfx_data = config.gfx.pre_init != nullptr ? config.gfx.pre_init() : nullptr;
    guestos::renderer::WindowHandle window = config.window_handle;
    if (window == guestos::renderer::WindowHandle{} && config.gfx.create_window != nullptr) {
        window = config.gfx.create_window(gfx_data);
    }
    guestos::set_message_queue_control(config.message_queue_control);

    // A folder that can't be made leaves the start as the file-system error,
    // before any thread is started; the host says why.
    const fs::path app = get_app_folder_path();
    for (const char* sub : {"mods", "mod_config"}) {
        std::error_code ec;
        if (fs::create_directories(app / sub, ec); !ec && !fs::is_directory(app / sub, ec)) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        if (ec) {
            throw fs::filesystem_error("create_directories", app / sub, ec);
        }
    }
    {
        std::lock_guard lock(mods::mod_context_mutex());
        mods::mod_context().set_mods_config_path(app / "mods.json");
        mods::mod_context().set_mod_config_directory(app / "mod_config");
    }
    if (const std::vector<std::string> unread = mods::scan_mods(); !unread.empty()) {
        throw StartError(unread_mods_text(unread));
    }

    auto* rdram = static_cast<uint8_t*>(platform::reserve_no_access(kGuestWindowSize));
    if (rdram != nullptr && !platform::protect_read_write(rdram, kGuestMemorySize)) {
        platform::release(rdram, kGuestWindowSize);
        rdram = nullptr;
    }
    if (rdram == nullptr) {
        guestos::error_handling::show_error_message("Failed to allocate memory!");
        return;
    }

    overlays::register_base_export("zrv_alloc", zrv_alloc);
    overlays::register_base_export("zrv_free", zrv_free);
    mods::register_config_exports();
    mods::register_hook_exports();

    g_end_on_failed_start = config.end_on_failed_start;
    std::thread game_thread(game_start_thread, rdram, window);
    read_runtime_options(config.argc, config.argv);

    if (config.gfx.update == nullptr) {
        // Without a per-frame update the loop only looks for the exit flag:
        // sleep until it is set instead of every millisecond.
        wait_for_exit();
    }
    while (!exit_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (config.gfx.update != nullptr) {
            config.gfx.update(gfx_data);
        }
    }

    guestos::notify_main_loop_exited();
    // Guest threads (the entry thread among them) unwind at their next
    // scheduling point, so that neither the join below nor the release of
    // guest memory waits on or races with game code.
    guestos::stop_guest_threads(kGuestStopTimeoutMs);
    game_thread.join();
    // The last saves come before the renderer's end, which waits for the GPU
    // and for its compile threads of the lowest priority: a log-out or a
    // service stop that kills the program a while after its signal must not
    // find them unwritten. The cartridge's writes of the game, then the
    // end's other saves.
    save::join_save_thread();
    finish_saves();
    guestos::events_shutdown();
    guestos::join_thread_cleaner_thread();
    if (!platform::release(rdram, kGuestWindowSize)) {
        std::printf("Failed to free rdram\n");
    }
    if (!g_failed_start_text.empty()) throw StartError(std::exchange(g_failed_start_text, {}));
}

}  // namespace zrv
