#include "host/program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "guestos/guestos.h"
#include "host/command_line.h"
#include "host/crash_report.h"
#include "hooks/env_switches.h"
#include "host/frontend.h"
#include "host/audio_output.h"
#include "zrvui/program_config.h"
#include "zrvui/save_failures.h"
#include "host/host_callbacks.h"
#include "host/null_renderer.h"
#include "host/online.h"
#include "host/quit_signals.h"
#include "mips_recomp/instruction.h"
#include "platform/file_limit.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "zrv/runtime.h"
#include "zrv/start.h"

namespace host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramId = "SteelFistPC";

fs::path g_launch_folder;

fs::path executable_folder(const char* argv0) {
    fs::path folder = platform::program_folder();
    if (!folder.empty()) {
        return folder;
    }
    return fs::absolute(argv0).parent_path();
}

// Ends the run after --seconds; a run that ends before (a quit) does not
// wait for it.
void watchdog_thread(int32_t seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (zrv::exit_requested()) {
            return;
        }
        std::this_thread::sleep_until(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    std::printf("[host] %d seconds elapsed, %u VIs; quitting\n", seconds, get_vi_count());
    if (hooks::env_present("ZRV_STACKS")) {
        dump_thread_stacks();
    }
    zrv::quit();
}

zrv::Configuration headless_configuration() {
    zrv::Configuration c;
    zrv::Version::from_string(ZRV_PROJECT_VERSION, c.project_version);
    c.rsp.get_rsp_microcode = get_rsp_microcode;
    c.renderer.create_render_context = create_null_renderer;
    c.audio = {headless_queue_samples, headless_audio_frames_remaining, headless_set_frequency};
    c.input = {headless_poll_input, headless_get_input, headless_set_rumble, headless_controller_connected};
    c.gfx.create_window = headless_create_window;
    c.events.vi_callback = count_vi;
    c.error_handling.show_error_message = print_host_error;
    c.end_on_failed_start = true;
    c.message_queue_control.requeue_timer = true;
    c.message_queue_control.requeue_sp = true;
    c.message_queue_control.requeue_si = true;
    c.message_queue_control.requeue_dp = true;
    return c;
}

// Why the file can't be read; empty when it can. The same open as the ROM
// check's: a FIFO, a folder or a device is refused at once.
std::string unopenable_reason(const fs::path& path) {
    platform::RegularFile file;
    return file.open(path) ? std::string() : file.reason();
}

// Validates and stores the ROM at `path`. A refusal goes to `out` under
// `tag`: the result's text and the reason with the path, or, in a build
// without the ROM hash, the no-hash text once the file opens.
bool store_rom(const fs::path& path, const GameRegistration& game, const zrv::GameEntry& entry, std::FILE* out,
               const char* tag) {
    auto say = [out, tag](const std::string& text) { std::fprintf(out, "%s %s\n", tag, text.c_str()); };
    std::string reason;
    zrv::RomValidationError result = zrv::RomValidationError::FailedToOpen;
    if (game.rom_hash_known) {
        result = zrv::select_rom(path, entry.game_id, &reason);
    } else if (reason = unopenable_reason(path); reason.empty()) {
        say(no_hash_text(entry));
        return false;
    }
    if (result == zrv::RomValidationError::Good) {
        return true;
    }
    say(rom_error_text(result, game.sha1));
    if (!reason.empty()) {
        say(path.string() + ": " + reason);
    }
    return false;
}

// The windowed set over the headless one.
void use_windowed_callbacks(zrv::Configuration& c) {
    c.audio = {audio_queue_samples, audio_frames_remaining, audio_set_frequency};
    c.renderer.create_render_context = frontend_create_render_context;
    c.input = {frontend_poll_input, frontend_get_input, frontend_set_rumble, frontend_controller_connected};
    c.gfx = {frontend_pre_init, frontend_create_window, frontend_update};
    c.error_handling.show_error_message = zrvui::message_box;
    c.end_on_failed_start = false;  // the launcher comes back
}

}  // namespace

fs::path resolve_user_path(const fs::path& path) {
    if (path.empty() || path.is_absolute() || g_launch_folder.empty()) {
        return path;
    }
    return g_launch_folder / path;
}

int program_main(int argc, char** argv, const GameRegistration& game) {
    // Every mod package stays open while its mod is: take all the open files
    // the system grants, before any thread starts.
    platform::raise_open_file_limit();
    // First, so that a signal's end comes after all that the exit runs.
    end_by_quit_signal_at_exit();
    // Then every end, the early ones too, hands its waiting saves on.
    zrv::finish_saves_at_exit();
    // A console is always there on this platform (ZRV_CONSOLE has nothing to do).
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    install_crash_handlers();
    connect_game_hooks();

    CommandLine cl = parse_command_line(argc, argv);
    for (const std::string& w : cl.warnings) {
        print_host_error(w);
    }
    if (cl.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (cl.self_test) {
        return online_dialog_selftest();
    }
    if (hooks::env_present("ZRV_HEADLESS")) {
        cl.headless = true;
    }
    platform::set_headless_message_boxes(cl.headless);

    // Paths the user gave are taken from where the program was started.
    std::error_code ec;
    g_launch_folder = fs::current_path(ec);
    cl.rom_path = resolve_user_path(cl.rom_path);
    cl.import_path = resolve_user_path(cl.import_path);
    const fs::path exe_folder = executable_folder(argv[0]);
    fs::current_path(exe_folder);

    fs::path data_folder = exe_folder / "zrv_data";
    if (!cl.headless) {
        zrvui::programconfig::set_program_id(kProgramId);
        data_folder = zrvui::programconfig::get_app_folder_path();
    }
    zrv::set_app_folder_path(data_folder);
    // A start that can't go on: one line, and in a windowed run one message
    // box whose copy on stderr is that line.
    auto fail_to_start = [&](const std::string& text) {
        if (cl.headless || !cl.import_path.empty()) {
            print_host_error(text);
        } else {
            platform::show_message_box(platform::MessageBoxKind::Error, game.entry.display_name, text);
        }
        return 1;
    };
    if (data_folder.empty()) {
        std::string why;
        platform::local_app_data_folder(&why);
        return fail_to_start("Can't find a per-user data folder: " + why +
                             ". Set HOME or XDG_DATA_HOME, or put a file named portable.txt in the program's folder " +
                             exe_folder.string() + " to keep the data there.");
    }
    if (fs::create_directories(data_folder, ec); ec || !fs::is_directory(data_folder)) {
        return fail_to_start("Can't create the data folder " + data_folder.string() + ": " +
                             (ec ? ec.message() : "a file of that name is in the way"));
    }


    zrv::GameEntry entry = game.entry;
    entry.on_init_callback = on_game_init;
    if (!cl.headless && cl.import_path.empty()) {
        // The window tells of settings that can't be saved.
        zrvui::install_save_failure_notices();
        register_launcher(entry);
    }
    zrv::register_game(entry);

    if (!cl.import_path.empty()) {
        if (!store_rom(cl.import_path, game, entry, stdout, "[import]")) {
            return 1;
        }
        std::printf("[import] ROM stored\n");
        return 0;
    }

    if (game.register_sections != nullptr) {
        game.register_sections();
    }
    if (game.audio_microcode != nullptr) {
        set_audio_microcode(game.audio_microcode);
    }

    if (!cl.rom_path.empty() && !store_rom(cl.rom_path, game, entry, stderr, "[host]")) {
        return 1;
    }
    std::vector<fs::path> removed;
    zrv::check_all_stored_roms(&removed);
    for (const fs::path& path : removed) {
        print_host_error("The stored ROM " + path.string() + " failed its check (it no longer matches " +
                         entry.display_name + ") and was removed.");
    }
    const bool rom_stored = zrv::is_rom_valid(entry.game_id);
    if (cl.start_at_once() && !rom_stored) {
        // Each text once on stderr: a box's copy there stands for its line.
        if (!game.rom_hash_known) {
            const std::string text = no_hash_text(entry);
            if (cl.headless) {
                print_host_error(text);
            } else {
                platform::show_message_box(platform::MessageBoxKind::Warning, entry.display_name, text);
            }
            return 1;
        }
        const std::string looked = "Looked for a stored ROM in " + data_folder.string() + ".";
        print_host_error("No ROM yet: run once with --rom <path to the " + entry.display_name + " ROM>.");
        if (cl.headless) {
            print_host_error(looked);
        } else {
            platform::show_message_box(platform::MessageBoxKind::Warning, entry.display_name,
                                       "The game's ROM is not set up yet. Start " + entry.display_name +
                                           " once and pick your ROM in the launcher.\n" + looked);
        }
        return 1;
    }
    if (!cl.headless && !rom_stored) {
        // The window's title and the console say where a ROM comes from: the
        // launcher's "Load ROM" or the command line.
        const std::string text = !game.rom_hash_known ? no_hash_text(entry)
                                                      : "No ROM is stored in " + data_folder.string() +
                                                            ": choose Load ROM, or start with --rom <file>.";
        std::printf("[host] %s\n", text.c_str());
        set_window_notice(text);
    }

    bool dialogs_ran = false;
    if (cl.dialogs != OnlineDialogs::None) {
        if (cl.headless) {
            print_host_error("The online dialogs need a window; use --host or --join with --headless.");
            return 0;
        }
        if (!run_online_dialogs(cl.dialogs == OnlineDialogs::Join, zrv::get_app_folder_path() / "online.txt")) {
            return 0;
        }
        dialogs_ran = true;
    }

    std::vector<const char*> runtime_args{argv[0]};
    if (cl.start_at_once()) {
        runtime_args.push_back("--game");
        runtime_args.push_back(entry.mod_game_id.c_str());
    }
    zrv::Configuration config = headless_configuration();
    config.argc = int(runtime_args.size());
    config.argv = runtime_args.data();
    if (!cl.headless) {
        use_windowed_callbacks(config);
    }

    const bool online = cl.online();
    if (online && !dialogs_ran) {
        online_set_loopback(cl.loopback);
        bool connected = cl.host ? online_host(cl.port, cl.input_delay, cl.net_wait)
                                 : online_join(cl.join_address, cl.net_wait > 0 ? cl.net_wait : 10);
        if (!connected) {
            print_host_error(cl.host ? "Nobody joined the game." : "Could not join the game (see the log for the reason).");
            return 1;
        }
    }

    // Before any mod is recompiled (the runtime's start loads mods).
    MipsRecomp::disable_rabbitizer_pseudos();

    std::thread watchdog;
    if (cl.seconds > 0) {
        watchdog = std::thread(watchdog_thread, cl.seconds);
    }
    // The runtime stopped before any thread of its own ran, or a game start
    // failed with nothing to go back to.
    auto stopped = [&](const std::string& text) {
        end_quit_signals_at_once();
        if (watchdog.joinable()) watchdog.detach();
        if (online) online_close();
        return fail_to_start(text);
    };
    // From here a signal's end writes what a quit writes.
    catch_quit_signals();
    try {
        zrv::start(config);
    } catch (const fs::filesystem_error& e) {
        // The runtime's own folders in the data folder could not be made.
        if (e.path1().parent_path() != data_folder) throw;
        const bool in_the_way = fs::exists(e.path1(), ec) && !fs::is_directory(e.path1(), ec);
        return stopped("Can't create the folder " + e.path1().string() + " in the data folder: " +
                       (in_the_way ? "a file of that name is in the way" : e.code().message()));
    } catch (const zrv::StartError& e) {
        return stopped(e.what());
    }
    // The saves are done: a signal from here ends the program at once. A
    // signal's end leaves the settings that couldn't be saved to the lines
    // the terminal already has: a box would wait for a person who may not
    // be there.
    end_quit_signals_at_once();
    if (!cl.headless && quit_signal() == 0) {
        zrvui::show_save_failures_left();
    }
    if (online) {
        std::printf("[online] %s, %u desyncs\n", online_status_text().c_str(), online_desync_count());
        online_close();
    }
    if (watchdog.joinable()) {
        watchdog.join();
    }
    return 0;
}

}  // namespace host
