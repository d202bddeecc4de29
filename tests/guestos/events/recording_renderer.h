/*
 * Stands in for a real renderer by logging to one global log and answering from one global setup.
 * The factory logs "create" and builds the context, whose constructor copies the setup result and
 * API choice. Other answers and the two hooks are read from the setup at each call, so a test can
 * still change them after creation, but not the copied pair. Entries are built on the calling
 * thread and appended under the log's mutex, so tests can read or wait from another thread.
 */
#pragma once
// A renderer context for tests: it records every call with its arguments
// and the thread it came on, and does what the test set up.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "guestos/events.h"
#include "guestos/renderer_context.h"
#include "platform/thread.h"

namespace guestos::test {

// Which fields carry data depends on op: words stays empty and both configs keep their defaults
// unless the logging call fills them.
struct RendererCall {
    std::string op;
    std::string thread;
    std::vector<uint32_t> words;  // task record, framebuffer, VI registers, window thread id ...
    renderer::GraphicsConfig old_config;
    renderer::GraphicsConfig new_config;
};

class RendererLog {
public:
    void add(RendererCall call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        // Notifying after the inner scope has released the mutex lets a woken waiter take it
        // without blocking on this thread.
        changed_.notify_all();
    }
    // Returns a copy, so a test can walk the entries while other threads keep appending.
    std::vector<RendererCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<RendererCall> calls(const std::string& op) const {
        std::vector<RendererCall> out;
        // Iterates over the snapshot and takes no lock here: calls() locks the mutex itself, and
        // std::mutex must not be locked twice by one thread.
        for (auto& c : calls()) {
            if (c.op == op) out.push_back(c);
        }
        return out;
    }
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (auto& c : calls()) out.push_back(c.op);
        return out;
    }
    // Waits until op has been called n times.
    bool wait_for(const std::string& op, size_t n, int timeout_ms = 5000) const {
        std::unique_lock lock(mutex_);
        // Counts over the whole log since the last clear(), so calls logged before the wait count
        // too. With two "update_screen" entries present, n = 2 returns at once; on timeout the
        // result is false unless the count has been reached by then.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            size_t k = 0;
            for (auto& c : calls_) k += c.op == op;
            return k >= n;
        });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RendererCall> calls_;
};

// How the next context behaves; set before the events layer starts.
struct RendererSetup {
    bool valid = true;
    renderer::SetupResult result = renderer::SetupResult::Success;
    renderer::GraphicsApi api = renderer::GraphicsApi::Vulkan;
    bool update_config_result = true;
    int32_t framerate = 60;
    float scale = 1.0f;
    std::function<void(const OSTask&)> on_send_dl;  // runs inside send_dl
    std::function<void()> on_dummy_workload;        // runs inside send_dummy_workload
};

// Inline variables give every source file that includes this header the same log and setup.
inline RendererLog g_renderer_log;
inline RendererSetup g_renderer_setup;

class RecordingRendererContext : public renderer::RendererContext {
public:
    RecordingRendererContext() {
        setup_result = g_renderer_setup.result;
        chosen_api = g_renderer_setup.api;
    }
    ~RecordingRendererContext() override { record("destroy"); }
    bool valid() override {
        record("valid");
        return g_renderer_setup.valid;
    }
    renderer::SetupResult get_setup_result() const override {
        record("get_setup_result");
        return setup_result;
    }
    renderer::GraphicsApi get_chosen_api() const override {
        record("get_chosen_api");
        return chosen_api;
    }
    bool update_config(const renderer::GraphicsConfig& old_config,
                       const renderer::GraphicsConfig& new_config) override {
        // Built with make() rather than record() because the configs must be attached before the
        // entry is added.
        RendererCall call = make("update_config");
        call.old_config = old_config;
        call.new_config = new_config;
        g_renderer_log.add(call);
        return g_renderer_setup.update_config_result;
    }
    void enable_instant_present() override { record("enable_instant_present"); }
    void send_dl(const OSTask* task) override {
        const auto* words = reinterpret_cast<const uint32_t*>(task);
        // Two pointers select the vector's range constructor, which copies 16 words (64 bytes).
        // The copy is taken before the hook, so the entry shows the task as it was on entry.
        record("send_dl", {words, words + 16});
        if (g_renderer_setup.on_send_dl) {
            g_renderer_setup.on_send_dl(*task);
        }
        // Entries logged between "send_dl" and this one arrived while the hook was running, which
        // lets a test check for overlap with other threads.
        record("send_dl_done");
    }
    void send_dummy_workload(uint32_t framebuffer) override {
        record("send_dummy_workload", {framebuffer});
        if (g_renderer_setup.on_dummy_workload) {
            g_renderer_setup.on_dummy_workload();
        }
    }
    void update_screen() override {
        const uint32_t* regs = get_vi_regs();
        record("update_screen", {regs, regs + kViRegCount});
    }
    void shutdown() override { record("shutdown"); }
    int32_t get_display_framerate() const override {
        record("get_display_framerate");
        return g_renderer_setup.framerate;
    }
    float get_resolution_scale() const override {
        record("get_resolution_scale");
        return g_renderer_setup.scale;
    }

private:
    // Reads the name of the current thread, so it has to run on the thread that made the call.
    static RendererCall make(const std::string& op, std::vector<uint32_t> words = {}) {
        RendererCall call;
        call.op = op;
        call.thread = platform::get_current_thread_name();
        call.words = std::move(words);
        return call;
    }
    static void record(const std::string& op, std::vector<uint32_t> words = {}) {
        g_renderer_log.add(make(op, std::move(words)));
    }
};

// The host's create_render_context callback.
inline std::unique_ptr<renderer::RendererContext> create_recording_context(uint8_t*, renderer::WindowHandle window,
                                                                           bool developer_mode) {
    RendererCall call;
    call.op = "create";
    call.thread = platform::get_current_thread_name();
    // Word 0 is the window's thread id and word 1 the developer flag as 1 or 0.
    call.words = {window.thread_id, developer_mode ? 1u : 0u};
    g_renderer_log.add(call);
    return std::make_unique<RecordingRendererContext>();
}

}  // namespace guestos::test
