#pragma once
// The renderer context of windowed runs: a wrapper that owns the UI's
// context, forwards every operation to it, paces display lists through the
// frame limiter, measures how long the renderer takes for each display list
// and screen update (a "[gfx]" line per second with ZRV_TRACE_GFX) and,
// with ZRV_PROFILE_GFX, samples every thread's stack while display lists
// are processed ("[profile]" reports every 8 seconds).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guestos/renderer_context.h"

namespace host {

class TimingContext final : public guestos::renderer::RendererContext {
public:
    explicit TimingContext(std::unique_ptr<guestos::renderer::RendererContext> inner);
    ~TimingContext() override;

    bool valid() override;
    guestos::renderer::SetupResult get_setup_result() const override;
    guestos::renderer::GraphicsApi get_chosen_api() const override;
    bool update_config(const guestos::renderer::GraphicsConfig& old_config,
                       const guestos::renderer::GraphicsConfig& new_config) override;
    void enable_instant_present() override;
    void send_dl(const guestos::OSTask* task) override;
    void send_dummy_workload(uint32_t framebuffer) override;
    void update_screen() override;
    void shutdown() override;
    int32_t get_display_framerate() const override;
    float get_resolution_scale() const override;

    // The report clock (counter ticks and ticks per second) and where the
    // lines go; tests replace them.
    struct Clock {
        std::function<uint64_t()> counter;
        uint64_t frequency = 1;
    };
    void set_clock(Clock clock);
    void set_output(std::function<void(const std::string&)> output);

private:
    double elapsed_ms(uint64_t start, uint64_t end) const;
    void report_step();

    std::unique_ptr<guestos::renderer::RendererContext> inner_;
    uint32_t display_lists_ = 0;
    uint32_t screens_ = 0;
    double display_list_ms_ = 0.0;
    double display_list_max_ms_ = 0.0;
    double screen_ms_ = 0.0;
    uint64_t last_report_ = 0;
    bool profile_ = false;
    bool trace_ = false;
    Clock clock_;
    std::function<void(const std::string&)> output_;
};

// The "[gfx]" line of one report.
std::string format_gfx_report(uint32_t vi, uint32_t display_lists, double display_list_ms, double max_ms,
                              uint32_t screens, double screen_ms);

namespace profiler {

// Starts the sampler thread at the first call, then marks display-list
// processing; the sampler only samples while marked.
void begin_sampling();
void end_sampling();
bool sampler_started();

// Counts one stack (return addresses, innermost first): once to the self
// count of the innermost frame's function, once per sample to the total
// count of every function on it. A stack whose innermost frame waits in a
// system call is not counted. False when nothing was counted.
bool count_sample(void* const* frames, int count);

// "[profile]" lines: the hottest 15 by self count and 25 by total count.
std::string format_report();
uint32_t sample_count();

// The function start of an address (itself when unknown) and its name
// (lower-case hex without prefix when unknown).
uint64_t function_start(uint64_t address);
std::string symbol_name(uint64_t address);

// Forgets every count (tests).
void reset_counts();

}  // namespace profiler
}  // namespace host
