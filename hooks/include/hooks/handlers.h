#pragma once
// What the hook points need of the program above them: the retrace count
// of traces and test switches, the audio output's hold of a task's buffer
// and lockstep online play. The program connects its handlers once at
// start-up; a hook whose handler is not connected does nothing.
#include <cstdint>

#include "zrv/context.h"

namespace hooks {

// Video retraces seen since start (the program's retrace callback counts them).
void count_vi();
uint32_t vi_count();

// hold_audio_task_buffer's work; null disconnects it.
using AudioBufferHold = void (*)(uint8_t* rdram, uint32_t task);
void set_audio_buffer_hold(AudioBufferHold hold);

// The online_* hooks' work.
struct OnlinePlay {
    void (*exchange_inputs)(uint8_t* rdram) = nullptr;
    void (*override_seed)(zrv_context* ctx) = nullptr;
    void (*publish_tick)(uint8_t* rdram) = nullptr;
    void (*mark_session)(uint8_t* rdram) = nullptr;
};
void set_online_play(const OnlinePlay& play);

}  // namespace hooks
