// The timing context around a recording renderer context, its reports on a
// clock of the test's, and the sampling profiler.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host_callbacks.h"
#include "host/timing_context.h"

extern "C" {
// Frames with names of their own (exported: the profiler names frames by
// the dynamic symbol table).
[[gnu::noinline]] void zrv_prof_leaf() { asm volatile("nop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop"); }
[[gnu::noinline]] void zrv_prof_mid() { asm volatile("nop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop"); }
[[gnu::noinline]] void zrv_prof_outer() { asm volatile("nop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop"); }
[[gnu::noinline]] void zrv_prof_busy(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    volatile uint64_t x = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 1000; ++i) x = x + uint64_t(i);
    }
}
}

namespace {
using guestos::renderer::GraphicsApi;
using guestos::renderer::GraphicsConfig;
using guestos::renderer::SetupResult;

uint64_t g_ticks = 0;  // milliseconds

// Records every call; display lists and screens take the time the test sets.
class Recorder final : public guestos::renderer::RendererContext {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {
        setup_result = SetupResult::GraphicsDeviceNotFound;
        chosen_api = GraphicsApi::Vulkan;
    }
    ~Recorder() override { log_.push_back("destroyed"); }
    bool valid() override { log_.push_back("valid"); return false; }
    bool update_config(const GraphicsConfig& o, const GraphicsConfig& n) override {
        log_.push_back("update_config " + std::to_string(o.res_option) + " " + std::to_string(n.res_option));
        return true;
    }
    void enable_instant_present() override { log_.push_back("instant"); }
    void send_dl(const guestos::OSTask* task) override {
        log_.push_back("send_dl " + std::to_string(task->type));
        g_ticks += dl_ms;
        if (busy_ms != 0) zrv_prof_busy(busy_ms);
        // Busy until the sampler has seen this thread: on a loaded machine
        // its first tick can come long after the display list began.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (busy_until_sampled && host::profiler::sample_count() == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            zrv_prof_busy(5);
        }
    }
    void send_dummy_workload(uint32_t fb) override { log_.push_back("dummy " + std::to_string(fb)); }
    void update_screen() override {
        log_.push_back("screen");
        g_ticks += screen_ms;
    }
    void shutdown() override { log_.push_back("shutdown"); }
    int32_t get_display_framerate() const override { return 144; }
    float get_resolution_scale() const override { return 2.5f; }

    uint64_t dl_ms = 0, screen_ms = 0;
    int busy_ms = 0;
    bool busy_until_sampled = false;

private:
    std::vector<std::string>& log_;
};

struct Wrapped {
    std::vector<std::string> log;
    std::vector<std::string> lines;
    Recorder* inner = nullptr;
    std::unique_ptr<host::TimingContext> context;

    explicit Wrapped(bool trace) {
        if (trace) setenv("ZRV_TRACE_GFX", "", 1);
        auto r = std::make_unique<Recorder>(log);
        inner = r.get();
        context = std::make_unique<host::TimingContext>(std::move(r));
        unsetenv("ZRV_TRACE_GFX");
        context->set_clock({[] { return g_ticks; }, 1000});
        context->set_output([this](const std::string& l) { lines.push_back(l); });
    }
};

TEST(TimingContext, ForwardsEverySlotAndPrintsNothingWithoutSwitches) {
    Wrapped w(false);
    host::TimingContext& c = *w.context;
    EXPECT_EQ(c.get_setup_result(), SetupResult::GraphicsDeviceNotFound);
    EXPECT_EQ(c.get_chosen_api(), GraphicsApi::Vulkan);
    EXPECT_FALSE(c.valid());
    GraphicsConfig a, b;
    b.res_option = 2;
    EXPECT_TRUE(c.update_config(a, b));
    c.enable_instant_present();
    guestos::OSTask task{};
    task.type = guestos::kGraphicsTask;
    c.send_dl(&task);
    c.send_dummy_workload(0x80700000u);
    c.update_screen();
    c.shutdown();
    EXPECT_EQ(c.get_display_framerate(), 144);
    EXPECT_EQ(c.get_resolution_scale(), 2.5f);
    g_ticks += 5000;
    c.send_dl(&task);
    EXPECT_TRUE(w.lines.empty());
    w.context.reset();
    EXPECT_EQ(w.log, (std::vector<std::string>{"valid", "update_config 0 2", "instant", "send_dl 1",
                                               "dummy 2154823680", "screen", "shutdown", "send_dl 1", "destroyed"}));
}

TEST(TimingContext, ReportsOncePerSecond) {
    Wrapped w(true);
    guestos::OSTask task{};
    const uint32_t vi = host::get_vi_count();
    // Three display lists of 2, 4 and 6 ms and no screen update within the second.
    for (uint64_t ms : {2, 4, 6}) {
        w.inner->dl_ms = ms;
        w.context->send_dl(&task);
    }
    EXPECT_TRUE(w.lines.empty());
    g_ticks += 988;  // 1000 ms since the start
    w.inner->dl_ms = 0;
    w.context->send_dl(&task);
    // Then a second with screen updates only.
    w.inner->screen_ms = 3;
    w.context->update_screen();
    g_ticks += 997;
    w.context->update_screen();
    const std::vector<std::string> expected = {
        "[gfx] VI " + std::to_string(vi) + ": 4 DLs (avg 3.0 ms, max 6.0 ms in send_dl), 0 screens (0.0 ms)\n",
        "[gfx] VI " + std::to_string(vi) + ": 0 DLs (avg 0.0 ms, max 0.0 ms in send_dl), 2 screens (6.0 ms)\n",
    };
    EXPECT_EQ(w.lines, expected);
}

uint8_t* code_of(void (*f)()) { return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(f)); }

TEST(Profiler, CountsSelfAndTotalOncePerSample) {
    host::profiler::reset_counts();
    void* stack[] = {code_of(zrv_prof_leaf) + 1, code_of(zrv_prof_mid) + 2, code_of(zrv_prof_mid) + 3,
                     code_of(zrv_prof_outer) + 1};
    ASSERT_TRUE(host::profiler::count_sample(stack, 4));
    ASSERT_TRUE(host::profiler::count_sample(stack + 1, 3));
    // An address without a symbol counts under itself.
    std::vector<uint8_t> anonymous(16, 0x90);
    void* raw[] = {anonymous.data() + 4, code_of(zrv_prof_outer)};
    ASSERT_TRUE(host::profiler::count_sample(raw, 2));
    // A thread waiting in a system call, on or just after the instruction, is
    // not counted; the code is read only where it is mapped and executable.
    const long page = sysconf(_SC_PAGESIZE);
    auto* code = static_cast<uint8_t*>(mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(code, MAP_FAILED);
    const uint8_t syscall_code[] = {0x90, 0x0F, 0x05, 0x90};
    std::memcpy(code, syscall_code, sizeof(syscall_code));
    ASSERT_EQ(mprotect(code, size_t(page), PROT_READ | PROT_EXEC), 0);
    ASSERT_EQ(mprotect(code + page, size_t(page), PROT_NONE), 0);
    void* waiting[] = {code + 1, code_of(zrv_prof_outer)};
    void* waiting_after[] = {code + 3, code_of(zrv_prof_outer)};
    EXPECT_FALSE(host::profiler::count_sample(waiting, 2));
    EXPECT_FALSE(host::profiler::count_sample(waiting_after, 2));
    void* empty[] = {nullptr};
    EXPECT_FALSE(host::profiler::count_sample(empty, 1));
    EXPECT_EQ(host::profiler::sample_count(), 3u);

    char hex[32];
    std::snprintf(hex, sizeof(hex), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(anonymous.data() + 4)));
    EXPECT_EQ(host::profiler::symbol_name(reinterpret_cast<uintptr_t>(anonymous.data() + 4)), hex);
    EXPECT_EQ(host::profiler::function_start(reinterpret_cast<uintptr_t>(code_of(zrv_prof_mid) + 3)),
              reinterpret_cast<uintptr_t>(code_of(zrv_prof_mid)));

    // Self: leaf, mid and the raw address once each (ties by descending
    // address); total: outer in all three, mid in two (not three).
    const std::string report = host::profiler::format_report();
    EXPECT_EQ(report.rfind("[profile] 3 samples. self:\n", 0), 0u) << report;
    const size_t total_at = report.find("[profile] total:\n");
    ASSERT_NE(total_at, std::string::npos);
    const std::string total = report.substr(total_at);
    EXPECT_NE(total.find("[profile]   100.0% zrv_prof_outer\n[profile]    66.7% zrv_prof_mid\n"), std::string::npos)
        << total;
    EXPECT_NE(report.find(std::string("[profile]    33.3% ") + hex + "\n"), std::string::npos) << report;
    EXPECT_NE(report.substr(0, total_at).find("[profile]    33.3% zrv_prof_leaf\n"), std::string::npos) << report;

    // A junk pc (an unmapped page, or data) is counted, its bytes not read.
    host::profiler::reset_counts();
    void* junk[] = {code + page + 1};
    void* data_pc[] = {const_cast<uint8_t*>(syscall_code) + 1};
    EXPECT_TRUE(host::profiler::count_sample(junk, 1));
    EXPECT_TRUE(host::profiler::count_sample(data_pc, 1));
    munmap(code, size_t(page) * 2);
}

TEST(Profiler, SamplesTheThreadInsideSendDl) {
    host::profiler::reset_counts();
    setenv("ZRV_PROFILE_GFX", "1", 1);
    Wrapped w(false);
    unsetenv("ZRV_PROFILE_GFX");
    EXPECT_FALSE(host::profiler::sampler_started());
    guestos::OSTask task{};
    w.inner->busy_until_sampled = true;
    w.context->send_dl(&task);
    EXPECT_TRUE(host::profiler::sampler_started());
    // Every 2 ms while the display list lasts (ThreadSanitizer defers the
    // signals, a loaded machine the sampler's ticks).
    EXPECT_GE(host::profiler::sample_count(), 1u);
    EXPECT_NE(host::profiler::format_report().find("% zrv_prof_busy\n"), std::string::npos)
        << host::profiler::format_report();
    // Between display lists nothing is sampled.
    const uint32_t after = host::profiler::sample_count();
    zrv_prof_busy(50);
    EXPECT_LE(host::profiler::sample_count(), after + 1);
}

}  // namespace
