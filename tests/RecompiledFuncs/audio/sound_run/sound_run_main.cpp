// The sound program: the host's real entry and runtime with the game's
// system layer, audio start-up, audio manager, sample-fetch cache, sound
// driver, synthesizer and audio microcode. Its main loop stands in for the
// power-on screen (the bank load, then audio on) and for the game's frames
// (an empty display list whenever a buffer is prepared); it starts sound
// 0 at frame 30 and asks it to stop at frame 90, and reports every audio
// frame's sample count with the retrace it was seen at, and where in the
// sample stream each request fell.
#include <cstdio>

#include "empty_frames.h"
#include "host/host_callbacks.h"
#include "host/program.h"
#include "recompiled/aspMain.h"
#include "recompiled/funcs.h"
#include "sound_game.h"
#include "test_game_program.h"

namespace {

constexpr int32_t kFrames = int32_t(0x802AFD88), kFrameIndex = int32_t(0x800F7A9C);
constexpr uint32_t kStartFrame = 30, kStopFrame = 90;

// Reports the audio frames built since the last call; the samples built.
struct AudioFrames {
    int32_t next = 0;
    uint64_t samples = 0;
    void report(uint8_t* rdram) {
        while (next != MEM_W(0, kFrameIndex)) {
            const int32_t count = MEM_H(4, MEM_W(4 * next, kFrames));
            std::printf("[sound] audio frame %d at retrace %u\n", count, host::get_vi_count());
            samples += uint64_t(count);
            next = next == 2 ? 0 : next + 1;
        }
    }
};

}  // namespace

ZRV_FUNC void func_80013EB8(uint8_t* rdram, zrv_context* ctx) {
    func_80082D94(rdram, ctx);
    MEM_W(0, S32(0x800CA6A0)) = 1;
    std::printf("[sound] banks loaded: %d, %d sounds\n", MEM_W(0, S32(0x800F7AB8)), MEM_W(0, S32(0x802B25B8)));
    std::fflush(stdout);
    AudioFrames frames;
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
