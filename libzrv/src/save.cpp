#include "zrv/save.h"

// The semaphore header relies on the queue header and <cassert>.
#include <cassert>
#include <concurrentqueue/concurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "guestos/error_handling.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "zrv/files.h"
#include "guestmem/guest_memory.h"
#include "zrv/pi.h"
#include "zrv/runtime.h"

namespace zrv {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxBatch = 128;
constexpr int64_t kGatherTimeoutUs = 10'000;

struct SaveContext {
    SaveType save_type = SaveType::None;
    fs::path save_file_path;
    std::vector<uint8_t> buffer;
    // The current file couldn't be opened for a passing cause (out of
    // descriptors or memory): what it holds is unknown, so the buffer is
    // never written over it. Names the file and the cause.
    std::string unread;
    std::mutex mutex;
    // Waited on with time-outs a hundred times a second: no spin first.
    moodycamel::LightweightSemaphore write_sempahore{0, 0};
    moodycamel::LightweightSemaphore swap_pending{0, 0};
    moodycamel::LightweightSemaphore swap_ready{0, 0};
    std::thread writer;
    std::atomic<bool> writer_running{false};
    std::atomic<uint64_t> writes{0};
};

// Never destroyed: an exit while the writer runs must not meet a joinable
// thread in a static destructor.
SaveContext& ctx() {
    static SaveContext* c = new SaveContext;
    return *c;
}

fs::path save_path(const std::string& subfolder, const std::string& file_name) {
    fs::path p = get_app_folder_path() / "saves";
    if (!subfolder.empty()) {
        p /= subfolder;
    }
    return p / (file_name + ".bin");
}

// Writes the file once when requests are pending, taking all of them: one
// write of the whole buffer covers every change made before it.
void flush_pending_writes() {
    SaveContext& c = ctx();
    bool pending = false;
    while (c.write_sempahore.tryWait()) {
        pending = true;
    }
    if (pending) {
        save::write_save_file();
    }
}

void save_write_thread_func() {
    platform::set_current_thread_name("Save Thread");
    SaveContext& c = ctx();
    while (!exit_requested()) {
        int requests = 0;
        while (requests < kMaxBatch && c.write_sempahore.wait(kGatherTimeoutUs)) {
            ++requests;
        }
        if (requests > 0) {
            save::write_save_file();
        }
        if (c.swap_pending.tryWait()) {
            // Writes made during the write above belong to the old file too.
            flush_pending_writes();
            c.swap_ready.signal();
        }
    }
    // A save made at quit still reaches the file.
    flush_pending_writes();
    // A switch that comes after the last round must not wait for ever.
    c.writer_running.store(false);
    if (c.swap_pending.tryWait()) {
        c.swap_ready.signal();
    }
}

std::atomic<void (*)()> g_file_write_hook{nullptr};

// Under the save mutex: the file at the current path, or its backup, into
// the buffer (zero bytes when neither opens). A file that can't be opened
// for a passing cause leaves the buffer zero and the file unread: this run's
// saves stay in memory, and the file and its backup as they are.
void load_save_file_locked(SaveContext& c) {
    fs::path folder = c.save_file_path.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw fs::filesystem_error("create_directories", folder, ec);
    }
    std::string refused;
    platform::RegularFileStream in = open_input_file_or_backup(c.save_file_path, std::ios::binary, &refused);
    c.unread.clear();
    if (in.file().passing()) {
        c.unread = refused;
        std::fprintf(stderr,
                     "[save] %s; not read, and left as it is: the game runs without its save, and what it saves is "
                     "not written over the file\n",
                     refused.c_str());
    } else if (!refused.empty()) {
        std::fprintf(stderr, "[save] %s; %s\n", refused.c_str(),
                     in.good() ? "read its backup copy instead" : "the save starts empty");
    }
    if (in.good()) {
        in.read(reinterpret_cast<char*>(c.buffer.data()), std::streamsize(c.buffer.size()));
    } else {
        std::fill(c.buffer.begin(), c.buffer.end(), uint8_t(0));
    }
}

}  // namespace

void set_save_type(SaveType type) {
    ctx().save_type = type;
}

SaveType get_save_type() {
    return ctx().save_type;
}

fs::path get_save_file_path() {
    std::lock_guard lock(ctx().mutex);
    return ctx().save_file_path;
}

bool change_save_file(const std::string& subfolder, const std::string& file_name) {
    if ((!subfolder.empty() && !platform::is_safe_path_component(subfolder)) ||
        !platform::is_safe_path_component(file_name)) {
        guestos::error_handling::show_error_message("Refused to switch to the save file \"" + file_name +
                                                    "\" of \"" + subfolder +
                                                    "\": a save name must be one plain file name.");
        return false;
    }
    SaveContext& c = ctx();
    if (c.writer_running.load()) {
        c.swap_pending.signal();
        // The writer answers at the end of its round. Should it have ended
        // meanwhile, its last act answers for it.
        while (!c.swap_ready.wait(100'000)) {
            if (!c.writer_running.load() && c.swap_pending.tryWait()) {
                break;
            }
        }
    }
    // One hold: no writer round may see the new path with the old buffer.
    std::lock_guard lock(c.mutex);
    c.save_file_path = save_path(subfolder, file_name);
    load_save_file_locked(c);
    return true;
}

namespace save {

uint32_t get_save_size(SaveType type) {
    switch (type) {
        case SaveType::Eep4k: return 512;
        case SaveType::Eep16k: return 2048;
        case SaveType::Sram: return 0x8000;
        case SaveType::Flashram:
        case SaveType::AllowAll: return 0x20000;
        case SaveType::None:
        default: return 0;
    }
}

void init_saves(uint8_t*) {
    SaveContext& c = ctx();
    {
        std::lock_guard lock(c.mutex);
        c.save_file_path = save_path("", current_game_id());
        c.buffer.resize(get_save_size(c.save_type));
    }
    load_save_file();
    if (!c.writer.joinable()) {
        c.writer_running.store(true);
        c.writer = std::thread(save_write_thread_func);
    }
}

void join_save_thread() {
    SaveContext& c = ctx();
    if (c.writer.joinable()) {
        c.writer.join();
        c.writer = std::thread();
    }
}

void load_save_file() {
    SaveContext& c = ctx();
    std::lock_guard lock(c.mutex);
    load_save_file_locked(c);
}

void set_file_write_hook(void (*hook)()) {
    g_file_write_hook.store(hook);
}

bool write_save_file() {
    SaveContext& c = ctx();
    fs::path path;
    bool ok = false;
    std::string reason;
    errno = 0;
    {
        std::lock_guard lock(c.mutex);
        if (!c.unread.empty()) return false;
        path = c.save_file_path;
        auto out = open_temp_output_file(path, std::ios::binary);
        if (out) {
            out.write(reinterpret_cast<const char*>(c.buffer.data()), std::streamsize(c.buffer.size()));
            out.close();
            ok = bool(out);
        }
        if (!ok) reason = errno != 0 ? std::strerror(errno) : "unknown reason";
    }
    if (auto* hook = g_file_write_hook.load()) {
        hook();
    }
    ok = ok && commit_temp_output_file(path, &reason);
    if (!ok) {
        remove_temp_output_file(path);
        // One path only: the text would otherwise come twice with every retry.
        guestos::error_handling::show_error_through_host(
            "Failed to write to the save file. Check your file permissions and whether the save folder has been "
            "moved to Dropbox or similar, as this can cause issues.\n" +
            path.string() + ": " + (reason.empty() ? "unknown reason" : reason));
        return false;
    }
    c.writes.fetch_add(1);
    return true;
}

uint64_t save_file_writes() {
    return ctx().writes.load();
}

void copy_save_to_guest(uint8_t* rdram, uint32_t guest_address, uint32_t save_offset, uint32_t size) {
    SaveContext& c = ctx();
    std::lock_guard lock(c.mutex);
    const uint64_t have = c.buffer.size();
    if (copy_clipped_to_guest(rdram, guest_address, c.buffer.data(), have, save_offset, size) < size) {
        std::fprintf(stderr, "[WARN] PI DMA read past the end of save memory (offset 0x%08X, size 0x%X, save size 0x%X); "
                             "the rest reads as zero\n",
                     save_offset, size, uint32_t(have));
    }
}

void copy_guest_to_save(uint8_t* rdram, uint32_t guest_address, uint32_t save_offset, uint32_t size) {
    SaveContext& c = ctx();
    {
        std::lock_guard lock(c.mutex);
        const uint64_t have = c.buffer.size();
        const uint32_t in_range = dma_bytes_in_range(have, save_offset, size);
        if (in_range != 0) {
            copy_from_guest(rdram, c.buffer.data() + save_offset, guest_address, in_range);
        }
        if (in_range < size) {
            std::fprintf(stderr, "[WARN] PI DMA write past the end of save memory (offset 0x%08X, size 0x%X, save size 0x%X); "
                                 "the rest is dropped\n",
                         save_offset, size, uint32_t(have));
        }
    }
    c.write_sempahore.signal();
}

}  // namespace save
}  // namespace zrv
