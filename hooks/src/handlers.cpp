/*
 * Keeps the retrace count and the program's handlers, and passes hook calls on to them. A hook
 * finds its handler at each call and does nothing when it is null.
 */
#include "hooks/handlers.h"

#include <atomic>

#include "hooks/hook_points.h"

namespace hooks {
namespace {

std::atomic<uint32_t> g_vi_count{0};
std::atomic<AudioBufferHold> g_audio_hold{nullptr};
// Replaced as a whole by set_online_play, so a member left null there disconnects that hook.
OnlinePlay g_online;

// A hook's work where its handler is connected.
template <typename Arg>
void forward(void (*handler)(Arg), Arg arg) {
    if (handler != nullptr) {
        handler(arg);
    }
}

}  // namespace

void count_vi() {
    g_vi_count.fetch_add(1);
}

uint32_t vi_count() {
    return g_vi_count.load();
}

void set_audio_buffer_hold(AudioBufferHold hold) {
    g_audio_hold.store(hold);
}

void set_online_play(const OnlinePlay& play) {
    g_online = play;
}

}  // namespace hooks

using namespace hooks;

extern "C" void hold_audio_task_buffer(uint8_t* rdram, uint32_t task) {
    // Loaded once into a local, so that a disconnect between the test and the call cannot turn it
    // into a call through null.
    if (AudioBufferHold hold = g_audio_hold.load(); hold != nullptr) {
        hold(rdram, task);
    }
}

extern "C" void online_exchange_inputs(uint8_t* rdram) {
    forward(g_online.exchange_inputs, rdram);
}

extern "C" void online_override_seed(zrv_context* ctx) {
    forward(g_online.override_seed, ctx);
}

extern "C" void online_publish_tick(uint8_t* rdram) {
    forward(g_online.publish_tick, rdram);
}

extern "C" void online_mark_session(uint8_t* rdram) {
    forward(g_online.mark_session, rdram);
}
