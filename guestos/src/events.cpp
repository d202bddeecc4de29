#include "guestos/events.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <variant>

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include "events_internal.h"
#include "internal.h"
#include "guestos/error_handling.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "guestos/timers.h"
#include "guestmem/guest_memory.h"
#include "guestos/runtime_callbacks.h"

namespace guestos {
namespace {

using clock = std::chrono::steady_clock;

struct SpTaskAction {
    OSTask task;
};
struct ScreenUpdateAction {
    uint32_t regs[kViRegCount];
};
struct UpdateConfigAction {};
struct DummyWorkloadAction {
    uint32_t framebuffer;
};
// Nothing to do: wakes the graphics thread to look at its stop flags.
struct WakeAction {};
using Action = std::variant<SpTaskAction, ScreenUpdateAction, UpdateConfigAction, DummyWorkloadAction, WakeAction>;

struct EventPair {
    uint32_t mq = 0;
    uint32_t msg = 0;
};

// The console's NTSC low-resolution anti-aliased mode, as an OSViMode record.
constexpr uint32_t kBuiltInMode[vi_mode_field::size / 4] = {
    0x02000000,  // type byte 2
    0x311E, 0x140, 0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200, 0,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,  // first field
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,  // second field
};

struct EventsContext {
    std::mutex mutex;  // the pairs and both VI states
    EventPair sp, si, ai, dp;
    ViState vi[2];
    int current = 0;

    std::atomic<uint64_t> retrace_count{0};
    std::atomic<int32_t> setup_result{0};
    std::atomic<int32_t> chosen_api{0};
    uint8_t* rdram = nullptr;

    // The graphics task from its submission to its SP message, under the
    // mutex. An audio task that waits for it asks it to give way: its SP
    // message goes out at once while the renderer goes on reading its list,
    // and when the game starts it again the messages of its end follow as
    // soon as the renderer is done with it.
    enum class Gfx { Idle, Running, GaveWay } gfx = Gfx::Idle;
    bool gfx_drawn_while_away = false;

    detail::SleepingQueue<Action> actions{192};
    detail::SleepingQueue<OSTask*> tasks{192};
    // One count for every task the task thread has run.
    moodycamel::LightweightSemaphore tasks_run{0, 10000};
    std::thread gfx_thread, task_thread, vi_thread;
    // Set by events_shutdown beside the runtime's exit flag.
    std::atomic<bool> stop{false};
    // The frames without a game that the retrace thread queued and the
    // graphics thread has not drawn yet.
    std::atomic<int32_t> idle_frames_queued{0};
    // Settings changes not yet handed to the renderer. Each also queues an
    // action to wake the graphics thread, but the queue takes a producer's
    // actions in runs, so a change behind the retrace thread's frames could
    // wait for hundreds of them: the graphics thread looks here first.
    std::atomic<int32_t> config_updates{0};

    ViState& next() { return vi[current ^ 1]; }
};

EventsContext& ctx() {
    static auto* c = new EventsContext();  // threads may post until the process ends
    return *c;
}

events::callbacks_t g_events_callbacks;
rsp::callbacks_t g_rsp_callbacks;

// The renderer's copy of the VI registers; the retrace thread's working copy.
uint32_t g_renderer_vi_regs[kViRegCount];
uint32_t g_working_vi_regs[kViRegCount];

std::atomic<int32_t> g_display_refresh_rate{60};
std::atomic<float> g_resolution_scale{1.0f};

moodycamel::LightweightSemaphore& main_loop_exited() {
    static moodycamel::LightweightSemaphore s(0, 10000);
    return s;
}

bool stopping() {
    return detail::runtime_exit_requested() || ctx().stop.load();
}

void queue_action(Action action) {
    ctx().actions.enqueue(std::move(action));
}

void post_pair(const EventPair& pair, MessageSource source) {
    send_queued_message(pair.mq, pair.msg, false, source);
}

// A task's SP message goes to the front of the game's queue. Held up, the
// game's scheduler finds several retraces waiting at once, and each takes
// over the audio task built at the last one: one handled before the SP
// message of the task under way (or of the graphics task giving way to it)
// put the next audio task in the place of the one waiting to start, whose
// command list then never ran; a voice that started in it stayed silent for
// its whole length.
void post_sp(const EventsContext& c) {
    send_queued_message(c.sp.mq, c.sp.msg, true, MessageSource::SP);
}

std::string setup_error_text(renderer::SetupResult result, renderer::GraphicsApi api) {
    const std::string advice = "\nPlease make sure your GPU drivers and your OS are up to date.";
    switch (result) {
        case renderer::SetupResult::DynamicLibrariesNotFound:
            return "Failed to load dynamic libraries. Make sure the DLLs are next to the zrv executable.";
        case renderer::SetupResult::InvalidGraphicsAPI:
            return renderer::get_graphics_api_name(api) +
                   " is not supported on this platform. Please select a different graphics API.";
        case renderer::SetupResult::GraphicsAPINotFound:
            return "Unable to initialize " + renderer::get_graphics_api_name(api) + "." + advice;
        case renderer::SetupResult::GraphicsDeviceNotFound:
            return "Unable to find compatible graphics device." + advice;
        default:
            return {};
    }
}

// Result stored for a host callback that handed back no context.
constexpr int32_t kNoContext = -1;

void gfx_thread_func(uint8_t* rdram, moodycamel::LightweightSemaphore* ready, renderer::WindowHandle window) {
    set_native_thread_name("Gfx Thread");
    set_native_thread_priority(1);
    EventsContext& c = ctx();

    renderer::GraphicsConfig old_config = renderer::get_graphics_config();
    std::unique_ptr<renderer::RendererContext> context =
        renderer::create_render_context(rdram, window, old_config.developer_mode);
    if (context == nullptr) {
        c.setup_result.store(kNoContext);
        ready->signal();
        return;
    }
    c.chosen_api.store(int32_t(context->get_chosen_api()));
    if (!context->valid()) {
        c.setup_result.store(int32_t(context->get_setup_result()));
        ready->signal();
        context.reset();
        return;
    }
    c.setup_result.store(0);
    if (g_events_callbacks.gfx_init_callback != nullptr) {
        g_events_callbacks.gfx_init_callback();
    }
    rsp::init();
    ready->signal();

    // The loop ends on the exit flag or the stop: both come with a wake
    // (notify_main_loop_exited, events_shutdown), so it sleeps until an
    // action comes instead of looking at them every millisecond.
    moodycamel::ConsumerToken token(c.actions);
    Action action;
    while (!stopping()) {
        c.actions.wait_dequeue(token, action);
        for (int32_t n = c.config_updates.load(); n > 0; n = c.config_updates.load()) {
            if (!c.config_updates.compare_exchange_weak(n, n - 1)) continue;
            renderer::GraphicsConfig new_config = renderer::get_graphics_config();
            if (context->update_config(old_config, new_config)) {
                old_config = new_config;
            }
        }
        if (auto* task = std::get_if<SpTaskAction>(&action)) {
            // The SP message frees the game's display-list buffer, so it
            // waits until the renderer has read the list.
            context->send_dl(&task->task);
            std::lock_guard lock(c.mutex);
            if (c.gfx == EventsContext::Gfx::GaveWay) {
                c.gfx_drawn_while_away = true;
            } else {
                c.gfx = EventsContext::Gfx::Idle;
                post_sp(c);
                post_pair(c.dp, MessageSource::DP);
            }
        } else if (auto* update = std::get_if<ScreenUpdateAction>(&action)) {
            std::memcpy(g_renderer_vi_regs, update->regs, sizeof(g_renderer_vi_regs));
            context->update_screen();
            g_display_refresh_rate.store(context->get_display_framerate());
            g_resolution_scale.store(context->get_resolution_scale());
        } else if (auto* dummy = std::get_if<DummyWorkloadAction>(&action)) {
            context->send_dummy_workload(dummy->framebuffer);
            c.idle_frames_queued.fetch_sub(1);
        }
    }

    main_loop_exited().wait();
    context->shutdown();
    context.reset();
}

void task_thread_func(uint8_t* rdram, moodycamel::LightweightSemaphore* ready) {
    set_native_thread_name("SP Task Thread");
    set_native_thread_priority(1);
    ready->signal();
    EventsContext& c = ctx();
    moodycamel::ConsumerToken token(c.tasks);
    for (;;) {
        OSTask* task = nullptr;
        c.tasks.wait_dequeue(token, task);
        if (task == nullptr) {
            return;
        }
        if (!rsp::run_task(rdram, task)) {
            std::fprintf(stderr, "Failed to execute task type: %u\n", task->type);
            ZRV_QUICK_EXIT();
        }
        sp_complete();
        c.tasks_run.signal();
    }
}

// Registers for the next state's mode and framebuffer; the first field's
// registers (the second set is never used).
void compute_vi_regs(const ViState& next, uint32_t* regs) {
    auto word = [&](uint32_t offset) { return next.mode[offset / 4]; };
    auto field = [&](uint32_t offset) { return word(vi_mode_field::field0 + offset); };
    regs[vi_reg::status] = next.control;
    regs[vi_reg::origin] = virtual_to_physical(next.framebuffer) + field(vi_mode_field::origin);
    regs[vi_reg::width] = word(vi_mode_field::width);
    regs[vi_reg::burst] = word(vi_mode_field::burst);
    regs[vi_reg::v_sync] = word(vi_mode_field::v_sync);
    regs[vi_reg::h_sync] = word(vi_mode_field::h_sync);
    regs[vi_reg::leap] = word(vi_mode_field::leap);
    regs[vi_reg::h_start] = word(vi_mode_field::h_start);
    regs[vi_reg::x_scale] = word(vi_mode_field::x_scale);
    regs[vi_reg::v_start] = field(vi_mode_field::v_start);
    regs[vi_reg::v_burst] = field(vi_mode_field::v_burst);
    regs[vi_reg::v_intr] = field(vi_mode_field::v_intr);
    regs[vi_reg::y_scale] = field(vi_mode_field::y_scale);
}

// How many frames without a game may wait for the graphics thread.
constexpr int32_t kIdleFramesAhead = 2;

void vi_thread_func() {
    set_native_thread_name("VI Thread");
    set_native_thread_priority(4);
    EventsContext& c = ctx();
    uint32_t remaining = 1;
    bool toggle = false;
    while (!stopping()) {
        auto due = retrace_due_time(c.retrace_count.load());
        if (retrace_should_wait(due, clock::now())) {
            sleep_until(due);
        }
        c.retrace_count.store(retrace_count_after(time_since_start()));

        const bool game_started = detail::runtime_game_started();
        // Without a game each retrace brings a frame to draw; a graphics
        // thread slower than the retraces skips some rather than fall ever
        // further behind, with a settings change queued after them.
        const bool behind = !game_started && c.idle_frames_queued.load() >= kIdleFramesAhead;
        if (!game_started && !behind) {
            c.idle_frames_queued.fetch_add(1);
            set_dummy_vi_frame(toggle);
            toggle = !toggle;
            uint32_t framebuffer;
            {
                std::lock_guard lock(c.mutex);
                framebuffer = c.next().framebuffer;
            }
            queue_action(DummyWorkloadAction{framebuffer});
        }

        if (!behind) {
            ScreenUpdateAction update;
            std::memcpy(update.regs, g_working_vi_regs, sizeof(update.regs));
            queue_action(update);
        }

        {
            std::lock_guard lock(c.mutex);
            if (c.next().mode != nullptr) {
                compute_vi_regs(c.next(), g_working_vi_regs);
                c.current ^= 1;
                c.next() = c.vi[c.current];
            }
        }

        if (game_started) {
            std::lock_guard lock(c.mutex);
            const ViState& current = c.vi[c.current];
            if (--remaining == 0) {
                if (current.mq != 0) {
                    send_queued_message(current.mq, current.msg, false, MessageSource::VI);
                }
                remaining = uint32_t(current.retrace_count);
            }
            if (c.ai.mq != 0) {
                post_pair(c.ai, MessageSource::AI);
            }
        }

        if (g_events_callbacks.vi_callback != nullptr) {
            g_events_callbacks.vi_callback();
        }
    }
}

// Back to the state of the program's start, for a later events_init: the
// threads are gone, and nothing may point into guest memory that is released.
void reset_state() {
    EventsContext& c = ctx();
    Action action;
    while (c.actions.try_dequeue(action)) {
    }
    c.idle_frames_queued.store(0);
    c.config_updates.store(0);
    OSTask* task;
    while (c.tasks.try_dequeue(task)) {
    }
    while (c.tasks_run.tryWait()) {
    }
    std::lock_guard lock(c.mutex);
    c.sp = c.si = c.ai = c.dp = EventPair{};
    c.vi[0] = c.vi[1] = ViState{};
    c.current = 0;
    c.gfx = EventsContext::Gfx::Idle;
    c.gfx_drawn_while_away = false;
    c.retrace_count.store(0);
    c.setup_result.store(0);
    c.chosen_api.store(0);
    std::memset(g_renderer_vi_regs, 0, sizeof(g_renderer_vi_regs));
    std::memset(g_working_vi_regs, 0, sizeof(g_working_vi_regs));
}

}  // namespace

namespace events {
void set_callbacks(const callbacks_t& callbacks) {
    g_events_callbacks = callbacks;
}
}  // namespace events

namespace rsp {
void set_callbacks(const callbacks_t& callbacks) {
    g_rsp_callbacks = callbacks;
}
void init() {
    if (g_rsp_callbacks.init != nullptr) {
        g_rsp_callbacks.init();
    }
}
bool run_task(uint8_t* rdram, const OSTask* task) {
    return g_rsp_callbacks.run_task != nullptr && g_rsp_callbacks.run_task(rdram, task);
}
}  // namespace rsp

namespace detail {
void queue_update_config_action() {
    ctx().config_updates.fetch_add(1);
    queue_action(UpdateConfigAction{});
}
}  // namespace detail

// ---- start and stop ----

void events_init(uint8_t* rdram, renderer::WindowHandle window) {
    EventsContext& c = ctx();
    c.stop.store(false);
    moodycamel::LightweightSemaphore gfx_ready(0, 10000);
    moodycamel::LightweightSemaphore task_ready(0, 10000);
    c.rdram = rdram;

    c.gfx_thread = std::thread(gfx_thread_func, rdram, &gfx_ready, window);
    c.task_thread = std::thread(task_thread_func, rdram, &task_ready);
    gfx_ready.wait();
    task_ready.wait();

    int32_t result = c.setup_result.load();
    if (result == 0) {
        c.vi_thread = std::thread(vi_thread_func);
        return;
    }
    std::string text = setup_error_text(renderer::SetupResult(result), renderer::GraphicsApi(c.chosen_api.load()));
    if (!text.empty()) {
        error_handling::show_error_message("An error has been encountered on startup: " + text);
    }
    throw std::runtime_error("Failed to initialize the renderer");
}

void events_shutdown() {
    EventsContext& c = ctx();
    c.stop.store(true);
    queue_action(WakeAction{});
    if (c.gfx_thread.joinable()) {
        c.gfx_thread.join();
    }
    if (c.vi_thread.joinable()) {
        c.vi_thread.join();
    }
    if (c.task_thread.joinable()) {
        c.tasks.enqueue(nullptr);
        c.task_thread.join();
    }
    reset_state();
}

void notify_main_loop_exited() {
    main_loop_exited().signal();
    queue_action(WakeAction{});
}

// ---- guest-facing operations ----

void set_event_message(uint32_t event, uint32_t mq, uint32_t msg) {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    switch (event) {
        case kEventSp: c.sp = {mq, msg}; break;
        case kEventSi: c.si = {mq, msg}; break;
        case kEventAi: c.ai = {mq, msg}; break;
        case kEventDp: c.dp = {mq, msg}; break;
        default: break;
    }
}

void set_vi_event(uint32_t mq, uint32_t msg, int32_t retrace_count) {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    ViState& next = c.next();
    next.mq = mq;
    next.msg = msg;
    next.retrace_count = retrace_count;
}

void set_vi_mode(uint8_t* rdram, uint32_t mode) {
    // The retrace thread reads the record later: it must lie whole inside
    // guest memory, word-aligned.
    const uint64_t offset = zrv::guest_offset(mode);
    if (offset + vi_mode_field::size > zrv::kGuestMemorySize || (offset & 3) != 0) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) {
            std::fprintf(stderr, "[WARN] Ignoring a video mode record at 0x%08X, outside guest memory\n", mode);
        }
        return;
    }
    const auto* record = reinterpret_cast<const uint32_t*>(rdram + offset);
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    ViState& next = c.next();
    next.mode = record;
    next.control = record[vi_mode_field::control / 4];
}

void set_vi_special_features(uint32_t features) {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    ViState& next = c.next();
    uint32_t& control = next.control;
    if (features & 0x01) control |= 0x08;
    if (features & 0x02) control &= ~0x08u;
    if (features & 0x04) control |= 0x04;
    if (features & 0x08) control &= ~0x04u;
    if (features & 0x10) control |= 0x10;
    if (features & 0x20) control &= ~0x10u;
    if (features & 0x40) {
        control &= ~0x300u;
        control |= 0x10000;
    }
    if (features & 0x80) {
        control &= ~0x10000u;
        if (next.mode != nullptr) {
            control |= next.mode[vi_mode_field::control / 4] & 0x300;
        }
    }
}

void set_next_framebuffer(uint32_t framebuffer) {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    c.next().framebuffer = framebuffer;
}

uint32_t get_current_framebuffer() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    return c.vi[c.current].framebuffer;
}

void submit_rsp_task(uint8_t* rdram, uint32_t task) {
    auto* record = reinterpret_cast<OSTask*>(rdram + zrv::guest_offset(task));
    if (record->type == kGraphicsTask) {
        EventsContext& c = ctx();
        {
            std::lock_guard lock(c.mutex);
            if (c.gfx == EventsContext::Gfx::GaveWay) {
                // The task that gave way, started again: it is not drawn twice.
                if (c.gfx_drawn_while_away) {
                    c.gfx = EventsContext::Gfx::Idle;
                    c.gfx_drawn_while_away = false;
                    post_sp(c);
                    post_pair(c.dp, MessageSource::DP);
                } else {
                    c.gfx = EventsContext::Gfx::Running;
                }
                return;
            }
            c.gfx = EventsContext::Gfx::Running;
        }
        SpTaskAction action;
        std::memcpy(&action.task, record, sizeof(OSTask));
        queue_action(action);
    } else {
        // The game builds the next frames' command lists into the ones its
        // tasks read, two tasks apart, so a task that ran a few retraces
        // late on a busy machine read a later frame's list: the submission
        // returns once the task has run, as its list still stands.
        EventsContext& c = ctx();
        c.tasks.enqueue(record);
        if (c.task_thread.joinable()) {
            while (!c.tasks_run.wait(100'000) && !stopping()) {
            }
        }
    }
}

void yield_graphics_task() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    // A task that gave way already does so again for the next audio task.
    if (c.gfx != EventsContext::Gfx::Idle) {
        c.gfx = EventsContext::Gfx::GaveWay;
        post_sp(c);
    }
}

bool graphics_task_yielded() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    return c.gfx == EventsContext::Gfx::GaveWay;
}

uint32_t virtual_to_physical(uint32_t address) {
    if (address >= 0x80000000u && address < 0xC0000000u) {
        return address & 0x1FFFFFFFu;
    }
    return address;
}

// ---- completions ----

void sp_complete() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    post_sp(c);
}

void dp_complete() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    post_pair(c.dp, MessageSource::DP);
}

void si_complete() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    post_pair(c.si, MessageSource::SI);
}

// ---- VI state ----

uint32_t* get_vi_regs() {
    return g_renderer_vi_regs;
}

ViState get_current_vi_state() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    return c.vi[c.current];
}

ViState get_next_vi_state() {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    return c.next();
}

void set_dummy_vi_frame(bool second_framebuffer) {
    EventsContext& c = ctx();
    std::lock_guard lock(c.mutex);
    ViState& next = c.next();
    next.mode = kBuiltInMode;
    next.control = 0x311E;
    next.framebuffer = second_framebuffer ? kDummyFramebuffer1 : kDummyFramebuffer0;
}

// ---- retrace schedule ----

clock::time_point retrace_due_time(uint64_t count) {
    return get_start_time() + std::chrono::microseconds(count * 1000000 / 60);
}

bool retrace_should_wait(clock::time_point due, clock::time_point now) {
    if (due < now) {
        return false;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(due - now).count() <= 1;
}

uint64_t retrace_count_after(std::chrono::nanoseconds since_start) {
    return uint64_t(since_start.count()) * 60 / 1000000000 + 1;
}

uint64_t get_retrace_count() {
    return ctx().retrace_count.load();
}

// ---- renderer values ----

int32_t get_display_refresh_rate() {
    return g_display_refresh_rate.load();
}

float get_resolution_scale() {
    return g_resolution_scale.load();
}

int32_t get_target_framerate(int32_t game_rate) {
    renderer::GraphicsConfig config = renderer::get_graphics_config();
    switch (config.rr_option) {
        case 1: return get_display_refresh_rate();
        case 2: return config.rr_manual_value;
        default: return game_rate;
    }
}

}  // namespace guestos
