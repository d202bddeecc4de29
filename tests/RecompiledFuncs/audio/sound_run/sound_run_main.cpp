// The sound program: the host's real entry and runtime with the game's
// system layer, audio start-up, audio manager, sample-fetch cache, sound
// driver, synthesizer and audio microcode. Its main loop stands in for the
// power-on screen (the bank load, then audio on) and for the game's frames
// (an empty display list whenever a buffer is prepared); it starts sound
// 0 at frame 30 and asks it to stop at frame 90, and reports every audio
// frame's sample count with the retrace its task started at and how far the
// headless output had then fallen behind the retraces, and where in the
// sample stream each request fell. With ZRV_SOUND_FRAMES=<n> the run
// ends (a quit) after its n-th frame, however long a busy machine takes to
// get there; its --seconds are then only a deadline.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "empty_frames.h"
#include "hooks/env_switches.h"
#include "hooks/handlers.h"
#include "host/audio_output.h"
#include "host/host_callbacks.h"
#include "host/program.h"
#include "recompiled/aspMain.h"
#include "recompiled/funcs.h"
#include "sound_game.h"
#include "test_game_program.h"
#include "zrv/runtime.h"

namespace {

constexpr int32_t kFrames = int32_t(0x802AFD88), kFrameIndex = int32_t(0x800F7A9C);
constexpr uint32_t kStartFrame = 30, kStopFrame = 90;

// Every audio frame in the order the scheduler takes its task over, noted
// by the buffer hold's hook on the scheduler's thread (the main loop, which
// a loaded machine holds up, sees the game's three frame slots too late):
// its sample count, the retrace, the sample frames the headless output had
// gone without, and what went wrong with its task. The
// hook comes when a task is made to wait for the graphics task to give way
// and again when the task starts; the second is not noted. A task noted
// once the next frame was built comes after its buffer went out; a frame
// whose task never came is noted before the next one.
struct StartedFrame {
    int32_t count;
    uint32_t retrace;
    uint64_t behind;
    const char* note;
};
std::mutex g_started_mutex;
std::vector<StartedFrame> g_started;
int32_t g_last_slot = -1;

void note_task_start(uint8_t* rdram, uint32_t task) {
    if (task >= 0x80000008u && task <= 0x807FFFFFu && MEM_W(0, S32(task)) == 2) {
        const int32_t frame = S32(task - 8);
        int32_t slot = -1;
        for (int32_t i = 0; i < 3; ++i) {
            if (MEM_W(4 * i, kFrames) == frame) slot = i;
        }
        if (slot >= 0 && slot != g_last_slot) {
            const uint32_t vi = host::get_vi_count();
            const uint64_t behind = host::headless_audio_frames_behind();
            std::lock_guard lock(g_started_mutex);
            for (int32_t s = (g_last_slot + 1) % 3; g_last_slot >= 0 && s != slot; s = (s + 1) % 3) {
                g_started.push_back({MEM_H(4, MEM_W(4 * s, kFrames)), vi, behind, ", never started"});
            }
            const bool late = MEM_W(0, kFrameIndex) != (slot + 1) % 3;
            g_started.push_back({MEM_H(4, frame), vi, behind, late ? ", started after its buffer went out" : ""});
            g_last_slot = slot;
        }
    }
    host::hold_audio_buffer(rdram, task);
}

// Reports the audio frames started since the last call; the samples of
// the frames built (those started, and the one or two built since).
struct AudioFrames {
    size_t next = 0;
    uint64_t started = 0;
    uint64_t samples = 0;
    void report(uint8_t* rdram) {
        std::lock_guard lock(g_started_mutex);
        for (; next < g_started.size(); ++next) {
            const StartedFrame& f = g_started[next];
            std::printf("[sound] audio frame %d at retrace %u behind %llu%s\n", f.count, f.retrace,
                        (unsigned long long)f.behind, f.note);
            started += uint64_t(f.count);
        }
        samples = started;
        for (int32_t s = (g_last_slot + 1) % 3; g_last_slot >= 0 && s != MEM_W(0, kFrameIndex); s = (s + 1) % 3) {
            samples += uint64_t(MEM_H(4, MEM_W(4 * s, kFrames)));
        }
    }
};

}  // namespace

ZRV_FUNC void func_80013EB8(uint8_t* rdram, zrv_context* ctx) {
    func_80082D94(rdram, ctx);
    hooks::set_audio_buffer_hold(note_task_start);
    MEM_W(0, S32(0x800CA6A0)) = 1;
    std::printf("[sound] banks loaded: %d, %d sounds\n", MEM_W(0, S32(0x800F7AB8)), MEM_W(0, S32(0x802B25B8)));
    std::fflush(stdout);
    AudioFrames frames;
    const auto quit_switch = hooks::env_value("ZRV_SOUND_FRAMES");
    const unsigned long quit_after = quit_switch ? std::strtoul(quit_switch->c_str(), nullptr, 10) : 0;
    for (uint32_t frame = 1;; ++frame) {
        boot_game::submit_empty_frame(rdram, ctx);
        frames.report(rdram);
        if (frame == kStartFrame) {
            ctx->r4 = 0;
            func_8008AA30(rdram, ctx);
            std::printf("[sound] start %d after %llu samples\n", S32(ctx->r2), (unsigned long long)frames.samples);
        } else if (frame == kStopFrame) {
            ctx->r4 = 0;
            func_8008AC9C(rdram, ctx);
            std::printf("[sound] stop after %llu samples\n", (unsigned long long)frames.samples);
        }
        std::fflush(stdout);
        if (frame == quit_after) {
            zrv::quit();
        }
    }
}

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        sound_game::make_rom(),
        {boot_game::kInternalName, "Sound Run", boot_game::kGameId, boot_game::kShortId, ""}, func_80001000,
        boot_game::register_function_table);
    g.audio_microcode = aspMain;
    return host::program_main(argc, argv, g);
}
