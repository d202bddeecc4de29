#pragma once
// Recording fakes of the hook points and of the guest branch to itself, for
// the system-layer tests: each call goes into the kit's call trace (traces
// as "trace:<name>"), runs the action set for its name, and pause_self
// throws GuestExit. Include in one source file per test program.
#include <cstdint>
#include <string>

#include "fakes.h"
#include "zrv/context.h"

namespace syslayer_test {

inline zrv_context& hook_ctx() {
    static zrv_context ctx{};
    return ctx;
}

inline void record(const std::string& name, uint8_t* rdram, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0) {
    kit::Fakes& f = kit::fakes();
    f.calls.push_back(kit::FakeCall{name, {a0, a1, a2, 0}, {0, 0}});
    auto action = f.actions.find(name);
    if (action != f.actions.end()) {
        action->second(rdram, &hook_ctx());
    }
}

}  // namespace syslayer_test

extern "C" {
void trace_point(const char* name) {
    syslayer_test::record(std::string("trace:") + name, nullptr);
}
void game_yield(uint8_t* rdram) {
    syslayer_test::record("game_yield", rdram);
}
void trace_slots(uint8_t* rdram) {
    syslayer_test::record("trace_slots", rdram);
}
void trace_vi_framebuffers(uint8_t* rdram, uint32_t current) {
    syslayer_test::record("trace_vi_framebuffers", rdram, current);
}
void online_publish_tick(uint8_t* rdram) {
    syslayer_test::record("online_publish_tick", rdram);
}
void hold_audio_task_buffer(uint8_t* rdram, uint32_t task) {
    syslayer_test::record("hold_audio_task_buffer", rdram, task);
}
void on_rom_dma(uint32_t rom, uint32_t ram, uint32_t size) {
    syslayer_test::record("on_rom_dma", nullptr, rom, ram, size);
}
}

[[noreturn]] void pause_self(uint8_t* rdram) {
    syslayer_test::record("pause_self", rdram);
    throw kit::GuestExit{"pause_self", 0};
}
