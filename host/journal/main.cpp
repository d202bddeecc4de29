// zrv-journal <file>...: writes the journals of the saves a program left
// beside these files as it ended, each file's as soon as its lock is free
// and each on its own; a journal it can't write stays for the next program
// that saves the file.
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_limit.h"
#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrv/mods/mod_context.h"
#include "zrvinput/controls_file.h"

namespace {

void write_journals(const std::filesystem::path& path) {
    zrv::with_file_lock_waiting(path, [&] { return zrv::config::apply_journals(path); });
}

}  // namespace

int main(int argc, char** argv) {
    platform::take_starter_open_file_limit();
    // The program that starts this waits for this first process only: the
    // waiting goes on in a child of its own.
    const pid_t child = ::fork();
    if (child != 0) return child > 0 ? 0 : 1;
    zrv::mods::register_mods_journal();
    zrvinput::register_controls_journal();
    std::vector<std::thread> threads;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        try {
            threads.emplace_back(write_journals, path);
        } catch (const std::system_error&) {
            write_journals(path);
        }
    }
    for (std::thread& thread : threads) thread.join();
    return 0;
}
