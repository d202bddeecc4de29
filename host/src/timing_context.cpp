/*
 * Wraps a renderer context, passing its calls through while timing display lists and screen
 * updates. With ZRV_TRACE_GFX present, the totals are printed about once a second and then start
 * again from zero. With ZRV_PROFILE_GFX present, send_dl also switches on a stack sampler for the
 * length of the inner call. The sampler is a detached thread that adds to shared, mutex-guarded
 * counts and prints them periodically; those counts grow until reset_counts.
 */
#include "host/timing_context.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "hooks/env_switches.h"
#include "host/frame_limiter.h"
#include "host/host_callbacks.h"
#include "platform/faults.h"

namespace host {

// The inner context must not be null: its setup result and API are copied into this object's own
// fields here, after the move into inner_.
TimingContext::TimingContext(std::unique_ptr<guestos::renderer::RendererContext> inner) : inner_(std::move(inner)) {
    clock_.counter = [] { return uint64_t(SDL_GetPerformanceCounter()); };
    // At least 1, because elapsed_ms divides by it.
    clock_.frequency = std::max<uint64_t>(1, SDL_GetPerformanceFrequency());
    output_ = [](const std::string& line) { std::fputs(line.c_str(), stdout); };
    last_report_ = clock_.counter();
    profile_ = hooks::env_present("ZRV_PROFILE_GFX");
    trace_ = hooks::env_present("ZRV_TRACE_GFX");
    setup_result = inner_->get_setup_result();
    chosen_api = inner_->get_chosen_api();
}

// Resetting in the body destroys the inner context while the wrapper's other members still exist.
TimingContext::~TimingContext() {
    inner_.reset();
}

bool TimingContext::valid() {
    return inner_->valid();
}
guestos::renderer::SetupResult TimingContext::get_setup_result() const {
    return inner_->get_setup_result();
}
guestos::renderer::GraphicsApi TimingContext::get_chosen_api() const {
    return inner_->get_chosen_api();
}
bool TimingContext::update_config(const guestos::renderer::GraphicsConfig& old_config,
                                  const guestos::renderer::GraphicsConfig& new_config) {
    return inner_->update_config(old_config, new_config);
}
void TimingContext::enable_instant_present() {
    inner_->enable_instant_present();
}
void TimingContext::send_dummy_workload(uint32_t framebuffer) {
    inner_->send_dummy_workload(framebuffer);
}
void TimingContext::shutdown() {
    inner_->shutdown();
}
int32_t TimingContext::get_display_framerate() const {
    return inner_->get_display_framerate();
}
float TimingContext::get_resolution_scale() const {
    return inner_->get_resolution_scale();
}

// The report interval restarts because ticks of the old and new clocks can't be compared. The
// counter is called here, so it must be set.
void TimingContext::set_clock(Clock clock) {
    clock_ = std::move(clock);
    clock_.frequency = std::max<uint64_t>(1, clock_.frequency);
    last_report_ = clock_.counter();
}

void TimingContext::set_output(std::function<void(const std::string&)> output) {
    output_ = std::move(output);
}

// Ticks to milliseconds: 2500 ticks at a frequency of 1000000 give 2.5. The unsigned difference
// stays right even if the counter wraps once between the two readings.
double TimingContext::elapsed_ms(uint64_t start, uint64_t end) const {
    return double(end - start) * 1000.0 / double(clock_.frequency);
}

// The frame limiter runs before the start time is read, so its wait is not counted as display list
// time. Sampling brackets the inner call alone.
void TimingContext::send_dl(const guestos::OSTask* task) {
    limit_frame_rate();
    const uint64_t start = clock_.counter();
    if (profile_) {
        profiler::begin_sampling();
    }
    inner_->send_dl(task);
    if (profile_) {
        profiler::end_sampling();
    }
    const double ms = elapsed_ms(start, clock_.counter());
    ++display_lists_;
    display_list_ms_ += ms;
    display_list_max_ms_ = std::max(display_list_max_ms_, ms);
    report_step();
}

void TimingContext::update_screen() {
    const uint64_t start = clock_.counter();
    inner_->update_screen();
    ++screens_;
    screen_ms_ += elapsed_ms(start, clock_.counter());
    report_step();
}

// Runs after each display list and screen update, so a report comes at the first such call 1000 ms
// or more after the last one, and none comes while both are idle. Without tracing the totals just
// keep adding up.
void TimingContext::report_step() {
    const uint64_t now = clock_.counter();
    if (!trace_ || elapsed_ms(last_report_, now) < 1000.0) {
        return;
    }
    output_(format_gfx_report(get_vi_count(), display_lists_, display_list_ms_, display_list_max_ms_, screens_,
                              screen_ms_));
    display_lists_ = 0;
    screens_ = 0;
    display_list_ms_ = 0.0;
    display_list_max_ms_ = 0.0;
    screen_ms_ = 0.0;
    last_report_ = now;
}

// The display list figure is an average, the screen figure a sum: 60 lists in 300 ms print as avg
// 5.0 ms. With no lists the average is 0.0 instead of a division by zero.
std::string format_gfx_report(uint32_t vi, uint32_t display_lists, double display_list_ms, double max_ms,
                              uint32_t screens, double screen_ms) {
    char line[256];
    std::snprintf(line, sizeof(line), "[gfx] VI %u: %u DLs (avg %.1f ms, max %.1f ms in send_dl), %u screens (%.1f ms)\n",
                  vi, display_lists, display_lists != 0 ? display_list_ms / display_lists : 0.0, max_ms, screens,
                  screen_ms);
    return line;
}

namespace profiler {
namespace {

constexpr int kMaxFrames = 24;
// The stack signal's handler and the signal return trampoline come first.
constexpr int kHandlerFrames = 2;

// self counts the innermost function of a sample, total each function found anywhere on its stack.
// The mutex guards all the fields, which the sampler writes and reports read.
struct Counts {
    std::mutex mutex;
    uint32_t samples = 0;
    std::map<uint64_t, uint32_t> self;
    std::map<uint64_t, uint32_t> total;
};

Counts& counts() {
    static Counts c;
    return c;
}

bool g_sampler_started = false;  // graphics thread only
std::atomic<bool> g_sampling{false};

// A thread stopped inside a system call sits on (restarted) or just after
// the x86-64 syscall instruction.
// Only code that is mapped and executable is read (a frame's pc may be junk).
bool waits_in_system_call(const void* pc) {
    const auto* p = static_cast<const uint8_t*>(pc);
    // The instruction is two bytes long, hence the second look at pc - 2. Bytes that can't be read
    // count as no match.
    uint8_t at[2], before[2];
    const bool on = platform::read_code_bytes(p, at, 2) && at[0] == 0x0F && at[1] == 0x05;
    const bool after = platform::read_code_bytes(p - 2, before, 2) && before[0] == 0x0F && before[1] == 0x05;
    return on || after;
}

void print_report() {
    std::fputs(format_report().c_str(), stdout);
    std::fflush(stdout);
}

// Never returns. While sampling is off it only sleeps, and the report time is checked just after a
// sample, so nothing is printed during a pause. Reports are cumulative, as printing does not clear
// the counts.
void sampler_thread() {
    const auto started = std::chrono::steady_clock::now();
    auto last_report = started;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!g_sampling.load()) {
            continue;
        }
        platform::for_each_other_thread_stack(
            [](uint32_t, void* const* frames, int count) {
                // The handler's own frames are skipped: of 10 frames the inner 2 go and 8 are
                // counted. Asking for kMaxFrames + kHandlerFrames leaves room for a full
                // kMaxFrames after that.
                if (count > kHandlerFrames) {
                    count_sample(frames + kHandlerFrames, std::min(count - kHandlerFrames, kMaxFrames));
                }
            },
            kMaxFrames + kHandlerFrames);
        const auto now = std::chrono::steady_clock::now();
        if (now - last_report > std::chrono::milliseconds(8000)) {
            last_report = now;
            print_report();
        }
    }
}

std::vector<std::pair<uint32_t, uint64_t>> sorted(const std::map<uint64_t, uint32_t>& map) {
    std::vector<std::pair<uint32_t, uint64_t>> list;
    for (const auto& [address, count] : map) {
        list.emplace_back(count, address);
    }
    // Pairs compare by count first, so the busiest functions lead; equal counts fall back to the
    // higher address.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a > b; });
    return list;
}

}  // namespace

// The first call starts the one sampler thread; later calls only raise the flag. The started flag
// is a plain bool, so calls must stay on one thread.
void begin_sampling() {
    if (!g_sampler_started) {
        std::thread(sampler_thread).detach();
        g_sampler_started = true;
    }
    g_sampling.store(true);
}

void end_sampling() {
    g_sampling.store(false);
}

bool sampler_started() {
    return g_sampler_started;
}

// Brings every pc inside a function to one key: 0x1234 at offset 0x34 becomes 0x1200. An address
// without a symbol stands for itself.
uint64_t function_start(uint64_t address) {
    char name[256];
    uint64_t offset = 0;
    if (platform::symbolize(reinterpret_cast<const void*>(address), name, sizeof(name), &offset)) {
        return address - offset;
    }
    return address;
}

std::string symbol_name(uint64_t address) {
    char name[256];
    uint64_t offset = 0;
    if (platform::symbolize(reinterpret_cast<const void*>(address), name, sizeof(name), &offset)) {
        return name;
    }
    char hex[32];
    std::snprintf(hex, sizeof(hex), "%" PRIx64, address);
    return hex;
}

// Uses the frames up to the first null, at most kMaxFrames. Returns false, counting nothing, for
// an empty stack or a thread waiting in a system call, so the percentages cover running threads
// only.
bool count_sample(void* const* frames, int count) {
    int n = 0;
    while (n < count && n < kMaxFrames && frames[n] != nullptr) {
        ++n;
    }
    if (n == 0 || waits_in_system_call(frames[0])) {
        return false;
    }
    // Symbols are looked up before the lock is taken, which keeps the locked part short.
    std::vector<uint64_t> starts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        starts[size_t(i)] = function_start(reinterpret_cast<uint64_t>(frames[i]));
    }
    Counts& c = counts();
    std::lock_guard lock(c.mutex);
    ++c.samples;
    ++c.self[starts[0]];
    std::set<uint64_t> seen;
    for (uint64_t start : starts) {
        // A recursive function appears several times on one stack but counts once per sample, so
        // its total can't exceed 100%.
        if (seen.insert(start).second) {
            ++c.total[start];
        }
    }
    return true;
}

uint32_t sample_count() {
    Counts& c = counts();
    std::lock_guard lock(c.mutex);
    return c.samples;
}

// Copies the counts under the lock and formats after releasing it, so symbol lookups don't hold up
// the sampler.
std::string format_report() {
    Counts& c = counts();
    std::vector<std::pair<uint32_t, uint64_t>> self, total;
    uint32_t samples;
    {
        std::lock_guard lock(c.mutex);
        self = sorted(c.self);
        total = sorted(c.total);
        samples = c.samples;
    }
    std::string out;
    char line[512];
    auto entries = [&](const std::vector<std::pair<uint32_t, uint64_t>>& list, size_t limit) {
        for (size_t i = 0; i < list.size() && i < limit; ++i) {
            // Shares are of all samples: 50 of 200 print as 25.0%. The total list can add up to
            // more than 100%, since one sample counts for several functions.
            std::snprintf(line, sizeof(line), "[profile]   %5.1f%% %s\n",
                          samples != 0 ? list[i].first * 100.0 / samples : 0.0, symbol_name(list[i].second).c_str());
            out += line;
        }
    };
    std::snprintf(line, sizeof(line), "[profile] %u samples. self:\n", samples);
    out += line;
    entries(self, 15);
    out += "[profile] total:\n";
    entries(total, 25);
    return out;
}

void reset_counts() {
    Counts& c = counts();
    std::lock_guard lock(c.mutex);
    c.samples = 0;
    c.self.clear();
    c.total.clear();
}

}  // namespace profiler
}  // namespace host
