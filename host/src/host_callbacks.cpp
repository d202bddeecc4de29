#include "host/host_callbacks.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "guestos/error_handling.h"
#include "hooks/handlers.h"
#include "host/audio_dump.h"
#include "host/audio_output.h"
#include "host/crash_report.h"
#include "host/online.h"
#include "host/online_session.h"
#include "host/scripted_input.h"
#include "guestmem/guest_memory.h"

namespace host {
namespace {

std::atomic<uint8_t*> g_rdram{nullptr};
// Written and read on the task thread only.
const guestos::OSTask* g_current_audio_task = nullptr;

zrv::rsp::RspExitReason untranslated_audio_microcode(uint8_t*, uint32_t) {
    guestos::error_handling::show_error_message("aspMain is not translated yet");
    ZRV_QUICK_EXIT();
}

std::atomic<zrv::rsp::RspUcodeFunc*> g_audio_microcode{untranslated_audio_microcode};

// The audio output holds a task's output buffer until the task has run.
void finish_audio_task() {
    if (g_current_audio_task != nullptr) {
        release_audio_buffer(g_current_audio_task);
    }
}

zrv::rsp::RspExitReason run_audio_microcode(uint8_t* rdram, uint32_t ucode) {
    zrv::rsp::RspExitReason reason = g_audio_microcode.load()(rdram, ucode);
    finish_audio_task();
    return reason;
}

zrv::rsp::RspExitReason skip_audio_microcode(uint8_t*, uint32_t) {
    finish_audio_task();
    return zrv::rsp::RspExitReason::NormalEnd;
}

// The headless output plays on the run's VI clock: each retrace period
// plays rate / 60 sample frames of what was queued up to the period's end,
// never more than was queued (an output that ran dry plays from the next
// queue on, as a device does).
struct HeadlessOutput {
    std::mutex lock;
    uint64_t queued = 0;     // sample frames
    uint64_t played = 0;     // sample frames x 60, in the periods before played_to
    uint32_t played_to = 0;  // the current retrace period
    uint64_t dry = 0;        // sample frames x 60 the periods had nothing queued for
    uint32_t rate = kDefaultAudioFrequency;
    bool started = false;

    // Plays the periods before retrace period vi; everything queued so far
    // was queued in them.
    void play_to(uint32_t vi) {
        if (!started) {
            started = true;
            played_to = vi;
        }
        if (int32_t(vi - played_to) > 0) {
            const uint64_t due = played + uint64_t(vi - played_to) * rate;
            played = std::min(queued * 60, due);
            dry += due - played;
            played_to = vi;
        }
    }
    // What is still queued when the period of retrace vi ends.
    uint32_t left_after(uint32_t vi) {
        play_to(vi);
        return uint32_t(queued - std::min(queued * 60, played + rate) / 60);
    }
};

HeadlessOutput& headless_output() {
    static HeadlessOutput o;
    return o;
}

constexpr guestos::input::ConnectedDeviceInfo kNothing{0, 0};
constexpr guestos::input::ConnectedDeviceInfo kController{1, 0};

}  // namespace

void count_vi() {
    hooks::count_vi();
}

uint32_t get_vi_count() {
    return hooks::vi_count();
}

void connect_game_hooks() {
    hooks::set_audio_buffer_hold(hold_audio_buffer);
    hooks::set_online_play({
        [](uint8_t* rdram) { online_session().exchange_inputs(rdram); },
        [](zrv_context* ctx) { online_session().override_seed(ctx); },
        [](uint8_t* rdram) { online_session().publish_tick(rdram); },
        [](uint8_t* rdram) { online_session().mark_session(rdram); },
    });
}

uint8_t* guest_memory_base() {
    return g_rdram.load();
}

std::string no_hash_text(const zrv::GameEntry& entry) {
    std::string text = "This build has no ROM hash for " + entry.display_name +
                       ", so no ROM can be checked: configure it with -DZRV_ROM_XXH3=<hash> (and "
                       "-DZRV_ROM_SHA1=<digest>), see the README.";
    std::error_code ec;
    const std::filesystem::path stored = zrv::stored_rom_path(entry.game_id);
    if (std::filesystem::is_regular_file(stored, ec)) {
        text += " The stored ROM " + stored.string() + " is left as it is.";
    }
    return text;
}

std::string rom_error_text(zrv::RomValidationError code, const std::string& sha1) {
    switch (code) {
    case zrv::RomValidationError::FailedToOpen:
        return "The file couldn't be opened.";
    case zrv::RomValidationError::NotARom:
        return "The file isn't an N64 ROM.";
    case zrv::RomValidationError::IncorrectRom:
    case zrv::RomValidationError::IncorrectVersion:
        return "This isn't Steel Fist Saga (USA) (Rev 2) for the N64 (SHA-1 " +
               (sha1.empty() ? std::string("not known to this build") : sha1) + ").";
    default:
        return "The ROM couldn't be loaded.";
    }
}

void print_host_error(const std::string& text) {
    std::fprintf(stderr, "[host] %s\n", text.c_str());
}

void on_game_init(uint8_t* rdram, zrv_context*) {
    g_rdram.store(rdram);
    set_crash_guest_memory_base(rdram);
    zrv::mem_w(rdram, 0x80000310) = 6102;
}

void set_audio_microcode(zrv::rsp::RspUcodeFunc* ucode) {
    g_audio_microcode.store(ucode);
}

zrv::rsp::RspUcodeFunc* get_rsp_microcode(const guestos::OSTask* task) {
    if (task->type != guestos::kAudioTask) {
        std::fprintf(stderr, "[host] no RSP microcode for task type %u\n", task->type);
        return nullptr;
    }
    g_current_audio_task = task;
    return task->data_size == 0 ? skip_audio_microcode : run_audio_microcode;
}

const guestos::OSTask* current_audio_task() {
    return g_current_audio_task;
}

void headless_poll_input() {}

bool headless_get_input(int controller, uint16_t* buttons, float* x, float* y) {
    *buttons = 0;
    *x = 0;
    *y = 0;
    if (online_is_connected() && controller != 0) {
        return true;
    }
    bool named = get_scripted_input(controller, get_vi_count(), *buttons, *x, *y);
    return named || controller == 0;
}

void headless_set_rumble(int, bool) {}

guestos::input::ConnectedDeviceInfo headless_controller_connected(int controller) {
    if (controller == 0 || script_drives_controller(controller) || (online_is_connected() && controller == 1)) {
        return kController;
    }
    return kNothing;
}

// A buffer reaches the dump once its task has run (the audio output's
// held buffers), and plays on the VI clock from when it was handed over.
void headless_queue_samples(int16_t* samples, size_t count) {
    if (count == 0 || count > kMaxQueuedSamples) {
        return;
    }
    audio_queue_samples(samples, count);
    HeadlessOutput& o = headless_output();
    std::lock_guard held(o.lock);
    o.play_to(get_vi_count());
    o.queued += count / 2;
}

uint32_t headless_audio_frames_remaining() {
    HeadlessOutput& o = headless_output();
    std::lock_guard held(o.lock);
    return o.left_after(get_vi_count());
}

uint64_t headless_audio_frames_behind() {
    HeadlessOutput& o = headless_output();
    std::lock_guard held(o.lock);
    o.play_to(get_vi_count());
    return o.dry / 60;
}

void headless_set_frequency(uint32_t rate) {
    set_dump_sample_rate(rate);
    HeadlessOutput& o = headless_output();
    std::lock_guard held(o.lock);
    o.play_to(get_vi_count());
    o.rate = rate == 0 ? kDefaultAudioFrequency : rate;
}

guestos::renderer::WindowHandle headless_create_window(void*) {
    return {};
}

}  // namespace host
