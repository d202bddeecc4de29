#pragma once
// The video-interface and signal-processor side of the OS layer: the
// graphics thread ("Gfx Thread") that owns the renderer context, the task
// thread ("SP Task Thread") that runs non-graphics tasks, and the retrace
// thread ("VI Thread") that keeps the 60 Hz schedule, the VI registers and
// the retrace and audio event messages.
#include <chrono>
#include <cstdint>

#include "guestos/os_task.h"
#include "guestos/renderer_context.h"

namespace guestos {

namespace events {
struct callbacks_t {
    using vi_callback_t = void();
    using gfx_init_callback_t = void();
    vi_callback_t* vi_callback = nullptr;              // after every retrace, on the VI thread
    gfx_init_callback_t* gfx_init_callback = nullptr;  // once the renderer is up, on the Gfx thread
};
void set_callbacks(const callbacks_t& callbacks);
}  // namespace events

// The runtime's hooks for signal-processor tasks: init builds the vector
// unit's tables (on the Gfx thread), run_task runs one task (on the task thread).
namespace rsp {
struct callbacks_t {
    using init_t = void();
    using run_task_t = bool(uint8_t* rdram, const OSTask* task);
    init_t* init = nullptr;
    run_task_t* run_task = nullptr;
};
void set_callbacks(const callbacks_t& callbacks);
void init();
bool run_task(uint8_t* rdram, const OSTask* task);
}  // namespace rsp

// Starts the Gfx and task threads and waits until both are ready; on success
// starts the VI thread. A renderer that failed its set-up is reported
// ("An error has been encountered on startup: ...") and throws
// std::runtime_error "Failed to initialize the renderer".
void events_init(uint8_t* rdram, renderer::WindowHandle window);
// Stops and joins the Gfx, VI and task threads. The Gfx thread first waits
// for notify_main_loop_exited.
void events_shutdown();
// Given once by the main thread after its polling loop has ended; the Gfx
// thread shuts the renderer down only after it.
void notify_main_loop_exited();

// Event numbers of set_event_message.
inline constexpr uint32_t kEventSp = 4;
inline constexpr uint32_t kEventSi = 5;
inline constexpr uint32_t kEventAi = 6;
inline constexpr uint32_t kEventDp = 9;

// Guest-facing operations (from the thread holding the turn).
void set_event_message(uint32_t event, uint32_t mq, uint32_t msg);  // other events ignored
void set_vi_event(uint32_t mq, uint32_t msg, int32_t retrace_count);
void set_vi_mode(uint8_t* rdram, uint32_t mode);  // guest address of an OSViMode record
void set_vi_special_features(uint32_t features);
void set_next_framebuffer(uint32_t framebuffer);
uint32_t get_current_framebuffer();
// Graphics tasks go to the Gfx thread (copied), others to the task thread
// by pointer: their record must stay until the SP message arrives.
void submit_rsp_task(uint8_t* rdram, uint32_t task);
// A graphics task that has not posted its SP message gives way to an audio
// task: the SP message goes out now, and yielded answers true until the game
// starts the task again; the renderer is not stopped, and the task's end
// (SP and DP messages) comes once both it is done and the task was started
// again. No graphics task running: nothing happens.
void yield_graphics_task();
bool graphics_task_yielded();

// Direct-mapped segments 0x80000000-0xBFFFFFFF lose their top three bits;
// other addresses are returned unchanged.
uint32_t virtual_to_physical(uint32_t address);

// Completions: post the registered message of the event.
void sp_complete();
void dp_complete();
void si_complete();

// The renderer's VI register block (14 words in hardware order), filled by
// the Gfx thread before every update_screen.
uint32_t* get_vi_regs();
inline constexpr int kViRegCount = 14;
namespace vi_reg {
inline constexpr int status = 0, origin = 1, width = 2, v_intr = 3, v_current = 4, burst = 5, v_sync = 6,
                     h_sync = 7, leap = 8, h_start = 9, v_start = 10, v_burst = 11, x_scale = 12, y_scale = 13;
}

// Offsets in the guest OSViMode record (words in host byte order).
namespace vi_mode_field {
inline constexpr uint32_t control = 0x04, width = 0x08, burst = 0x0C, v_sync = 0x10, h_sync = 0x14,
                          leap = 0x18, h_start = 0x1C, x_scale = 0x20, v_current = 0x24;
inline constexpr uint32_t field0 = 0x28, field1 = 0x3C;  // field register sets
inline constexpr uint32_t origin = 0, y_scale = 4, v_start = 8, v_burst = 12, v_intr = 16;  // within a set
inline constexpr uint32_t size = 0x50;
}  // namespace vi_mode_field

// Framebuffers of the dummy frames shown while no game runs.
inline constexpr uint32_t kDummyFramebuffer0 = 0x80700000u;
inline constexpr uint32_t kDummyFramebuffer1 = 0x80725800u;

// One VI state; the runtime keeps the current one and the next one (which
// the game writes).
struct ViState {
    const uint32_t* mode = nullptr;  // host pointer to an OSViMode record
    uint32_t framebuffer = 0;
    uint32_t mq = 0;
    uint32_t msg = 0;
    uint32_t control = 0;
    int32_t retrace_count = 1;
};
// Copies of both states, under the events mutex (for diagnostics and tests).
ViState get_current_vi_state();
ViState get_next_vi_state();
// The built-in mode of the dummy frames into the next state.
void set_dummy_vi_frame(bool second_framebuffer);

// Retrace schedule: retrace n is due at the start time point plus
// floor(n * 1e6 / 60) microseconds.
std::chrono::steady_clock::time_point retrace_due_time(uint64_t count);
// Whether the VI thread sleeps until the due time: not when it has passed or
// lies two seconds or more ahead.
bool retrace_should_wait(std::chrono::steady_clock::time_point due, std::chrono::steady_clock::time_point now);
// The counter after a retrace at this time since the start: missed retraces
// are skipped, not caught up.
uint64_t retrace_count_after(std::chrono::nanoseconds since_start);
// The retrace counter.
uint64_t get_retrace_count();

// Values the renderer last reported after a screen update.
int32_t get_display_refresh_rate();
float get_resolution_scale();
// The frame rate to aim for, by the settings' refresh-rate choice.
int32_t get_target_framerate(int32_t game_rate);

}  // namespace guestos
