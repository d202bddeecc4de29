#pragma once
// The host's callbacks for the runtime (the headless set and the parts of
// the windowed set that do not need a window), the host VI counter, the
// game's initialisation callback and the texts of the ROM check results.
#include <cstddef>
#include <cstdint>
#include <string>

#include "guestos/input.h"
#include "guestos/os_task.h"
#include "guestos/renderer_context.h"
#include "zrv/context.h"
#include "zrv/game.h"
#include "zrv/rsp.h"

namespace host {

// Video retraces seen since start (the retrace thread's callback counts them,
// in the game hooks' counter).
void count_vi();
uint32_t get_vi_count();

// Hands the audio output's buffer hold and online play to the game hooks
// (hooks/handlers.h); once, before the game starts.
void connect_game_hooks();

// The guest memory base once a game has started; null before.
uint8_t* guest_memory_base();

// A build without the ROM hash, on one line: nothing can be checked and how
// to give the hash; the stored ROM it leaves alone is named when there is one.
std::string no_hash_text(const zrv::GameEntry& entry);

// The message for a result of zrv::select_rom; sha1 is the supported
// image's digest as 40 lower-case hex digits (or empty when unknown).
std::string rom_error_text(zrv::RomValidationError code, const std::string& sha1);

// "[host] %s\n" on stderr; any thread.
void print_host_error(const std::string& text);

// Registration record's initialisation callback: remembers guest memory and
// writes the 6102 security-chip boot word at 0x80000310.
void on_game_init(uint8_t* rdram, zrv_context* ctx);

// The audio microcode run for audio tasks; a program that registers none
// keeps the default, a trap.
void set_audio_microcode(zrv::rsp::RspUcodeFunc* ucode);
// Microcode of a task: audio tasks only (type 2); others are reported.
zrv::rsp::RspUcodeFunc* get_rsp_microcode(const guestos::OSTask* task);
// The audio task a buffer is held for (the last one handed out); null before.
const guestos::OSTask* current_audio_task();

// Headless set.
void headless_poll_input();
bool headless_get_input(int controller, uint16_t* buttons, float* x, float* y);
void headless_set_rumble(int controller, bool on);
guestos::input::ConnectedDeviceInfo headless_controller_connected(int controller);
void headless_queue_samples(int16_t* samples, size_t count);
uint32_t headless_audio_frames_remaining();
// The sample frames the headless output's retraces found nothing queued to
// play since it started: how far a late game has left it behind the clock.
uint64_t headless_audio_frames_behind();
void headless_set_frequency(uint32_t rate);
guestos::renderer::WindowHandle headless_create_window(void* gfx_data);

}  // namespace host
