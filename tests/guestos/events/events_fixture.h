#pragma once
// The events layer running against a recording renderer, with the test's
// thread standing for the game thread that receives the messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>
#include <vector>

#include "guest_memory_fixture.h"
#include "guestos/events.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "recording_renderer.h"
#include "zrv/runtime.h"

namespace guestos::test {

// Guest addresses used by the tests.
inline constexpr uint32_t kQueueBase = 0x80200000;   // queue records, 0x20 apart
inline constexpr uint32_t kBufferBase = 0x80210000;  // message buffers, 0x400 apart
inline constexpr uint32_t kTaskBase = 0x80300000;    // task records, 0x40 apart
inline constexpr uint32_t kModeAddress = 0x80310000;
inline constexpr uint32_t kOutWord = 0x80400000;
inline uint32_t queue_addr(int i) { return kQueueBase + 0x20u * i; }
inline uint32_t task_addr(int i) { return kTaskBase + 0x40u * i; }

// What the VI thread reports after each retrace.
struct Retrace {
    std::chrono::steady_clock::time_point time;
    uint64_t count;
};
inline std::mutex g_retrace_mutex;
inline std::vector<Retrace> g_retraces;
inline std::mutex g_on_retrace_mutex;
inline std::function<void(size_t pass)> g_on_retrace;  // on the VI thread, pass from 1

// g_on_retrace for the scope of a test body: declared after the locals the
// function refers to, it is gone (and no call of it under way) before they
// are, though the VI thread runs on until the fixture's TearDown.
class OnRetrace {
public:
    explicit OnRetrace(std::function<void(size_t pass)> f) {
        std::lock_guard lock(g_on_retrace_mutex);
        g_on_retrace = std::move(f);
    }
    ~OnRetrace() {
        std::lock_guard lock(g_on_retrace_mutex);
        g_on_retrace = nullptr;
    }
    OnRetrace(const OnRetrace&) = delete;
    OnRetrace& operator=(const OnRetrace&) = delete;
};

inline std::atomic<int> g_gfx_init_calls{0};
inline std::atomic<int> g_rsp_init_calls{0};
inline std::string g_rsp_init_thread;
inline std::atomic<bool> g_rsp_init_after_gfx_init{false};

// The task thread's runner: records the tasks it got.
inline std::mutex g_task_mutex;
inline std::vector<std::pair<uint32_t, std::string>> g_tasks_run;  // (data_ptr, thread)
// How long the task runner takes over each task.
inline std::atomic<int> g_task_ms{0};
inline std::atomic<bool> g_task_result{true};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_renderer_log.clear();
        g_renderer_setup = {};
        g_retraces.clear();
        g_on_retrace = nullptr;
        g_gfx_init_calls = 0;
        g_rsp_init_calls = 0;
        g_tasks_run.clear();
        g_task_ms = 0;
        g_task_result = true;
        renderer::set_callbacks({create_recording_context, nullptr});
        events::set_callbacks({on_vi, on_gfx_init});
        rsp::set_callbacks({on_rsp_init, on_run_task});
        MessageQueueControl control;
        control.requeue_timer = control.requeue_sp = control.requeue_si = control.requeue_dp = true;
        set_message_queue_control(control);
        set_game_thread_flag();
        zrv::connect_os_layer();
    }

    void TearDown() override {
        if (started_) {
            notify_main_loop_exited();
        }
        events_shutdown();
        reset_guest_threads();  // messages left for this test's queues
        events::set_callbacks({});
        rsp::set_callbacks({});
        renderer::set_callbacks({});
    }

    void start() {
        events_init(rdram(), renderer::WindowHandle{nullptr, 1234});
        started_ = true;
    }

    uint8_t* rdram() const { return memory_.rdram(); }
    uint32_t& word(uint32_t address) const { return zrv::mem_wu(rdram(), address); }

    void make_queue(int i, int32_t count = 64) {
        create_message_queue(rdram(), queue_addr(i), kBufferBase + 0x400u * i, count);
    }
    // One message of queue i, delivering what host threads posted.
    std::optional<uint32_t> try_receive(int i) {
        if (receive_message(rdram(), queue_addr(i), kOutWord, 0) == 0) {
            return word(kOutWord);
        }
        return std::nullopt;
    }
    std::optional<uint32_t> receive(int i, int timeout_ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            if (auto m = try_receive(i)) return m;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }

    // A task record in guest memory.
    void write_task(int i, uint32_t type, uint32_t data_ptr) {
        for (uint32_t w = 0; w < 16; w++) word(task_addr(i) + 4 * w) = 0x1000u * (i + 1) + w;
        word(task_addr(i)) = type;
        word(task_addr(i) + 0x30) = data_ptr;
    }

    static size_t retrace_count() {
        std::lock_guard lock(g_retrace_mutex);
        return g_retraces.size();
    }
    static bool wait_retraces(size_t n, int timeout_ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (retrace_count() < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // send_dl signals send_dl_entered_, then waits for send_dl_release_.
    void hold_send_dl() {
        g_renderer_setup.on_send_dl = [this](const OSTask&) {
            send_dl_entered_.release();
            send_dl_release_.acquire();
        };
    }

    zrv::test::GuestMemory memory_;
    bool started_ = false;
    std::binary_semaphore send_dl_entered_{0}, send_dl_release_{0};

private:
    static void on_vi() {
        size_t pass;
        {
            std::lock_guard lock(g_retrace_mutex);
            g_retraces.push_back({std::chrono::steady_clock::now(), get_retrace_count()});
            pass = g_retraces.size();
        }
        std::lock_guard lock(g_on_retrace_mutex);
        if (g_on_retrace) g_on_retrace(pass);
    }
    static void on_gfx_init() { g_gfx_init_calls++; }
    static void on_rsp_init() {
        g_rsp_init_after_gfx_init = g_gfx_init_calls.load() == 1;
        g_rsp_init_thread = platform::get_current_thread_name();
        g_rsp_init_calls++;
    }
    static bool on_run_task(uint8_t*, const OSTask* task) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_task_ms.load()));
        std::lock_guard lock(g_task_mutex);
        g_tasks_run.emplace_back(task->data_ptr, platform::get_current_thread_name());
        return g_task_result.load();
    }
};

}  // namespace guestos::test
