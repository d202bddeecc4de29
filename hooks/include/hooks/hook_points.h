#pragma once
// The functions that translated game code calls at its hook points: busy
// waits give the turn away, traces and test switches, overlay loads on
// cartridge copies, the game's processes on fibers, and the audio-buffer
// hold and lockstep online play, which go on to the program's handlers
// (hooks/handlers.h). Apart from the results named here, a hook leaves the
// register context as it found it.
#include <cstdint>

#include "zrv/context.h"

extern "C" {

// Waits up to 1 ms for a host message, delivers the queued ones and gives
// the turn to a ready guest thread of higher priority.
void game_yield(uint8_t* rdram);

// Traces and test switches.
void apply_test_player_switches(uint8_t* rdram);
void trace_point(const char* name);
void trace_vi_framebuffers(uint8_t* rdram, uint32_t current);
void trace_slots(uint8_t* rdram);
void trace_switches(uint8_t* rdram);
void trace_match_check(uint8_t* rdram);
// The arena the game goes on with; the argument without test switches.
uint32_t filter_arena_choice(uint8_t* rdram, uint32_t arena);

// At the entry of the game's cartridge copy, before any data moves.
void on_rom_dma(uint32_t rom, uint32_t ram, uint32_t size);

// Holds an audio task's output buffer until the task has run (with the
// audio output).
void hold_audio_task_buffer(uint8_t* rdram, uint32_t task);

// The game's four process routines, on fibers; operands in a0 and a1.
void process_save(uint8_t* rdram, zrv_context* ctx);
void process_switch(uint8_t* rdram, zrv_context* ctx);
void process_end_and_switch(uint8_t* rdram, zrv_context* ctx);
void process_exec(uint8_t* rdram, zrv_context* ctx);

// Lockstep online play; nothing outside a session.
void online_exchange_inputs(uint8_t* rdram);
void online_override_seed(zrv_context* ctx);
void online_publish_tick(uint8_t* rdram);
void online_mark_session(uint8_t* rdram);

}  // extern "C"
