/*
 * Stands in for a renderer without drawing: it counts display lists and screen updates, and on
 * request prints a census of one list or captures geometry. create_null_renderer must run first,
 * as it gives the shared GeometryCapture its memory and output path. send_dl then feeds it each
 * list, and shutdown writes the file.
 */
#include "host/null_renderer.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "hooks/env_switches.h"
#include "host/frame_limiter.h"
#include "host/geometry_capture.h"
#include "host/host_callbacks.h"
#include "host/program.h"

namespace host {
namespace {

std::atomic<uint32_t> g_display_lists{0};
std::atomic<uint32_t> g_screen_updates{0};
std::atomic<bool> g_stats_printed{false};

// ZRV_DL_STATS, read once: the VI count from which one census is printed.
// A value that is no count (not a plain number, or below 0) is warned about;
// below 0 means at once.
const std::optional<uint32_t>& stats_switch() {
    static const std::optional<uint32_t> value = []() -> std::optional<uint32_t> {
        auto text = hooks::env_value("ZRV_DL_STATS");
        if (!text) {
            return std::nullopt;
        }
        const int64_t n = hooks::parse_lenient_int(*text);
        if (!hooks::is_plain_number(*text) || n < 0) {
            std::fprintf(stderr, "[host] ZRV_DL_STATS=\"%s\" is not a VI count (a whole number, 0 or more): read as %lld\n",
                         text->c_str(), static_cast<long long>(std::max<int64_t>(n, 0)));
        }
        // Clamped before narrowing, so 5000000000 becomes 4294967295 rather than wrapping to a
        // small count.
        return uint32_t(std::clamp<int64_t>(n, 0, UINT32_MAX));
    }();
    return value;
}

}  // namespace

NullRenderer::NullRenderer() {
    setup_result = guestos::renderer::SetupResult::Success;
    chosen_api = guestos::renderer::GraphicsApi::Auto;
}

// True for 1, 2, 3, 120, 240 and so on, which keeps the log short. The test for 0 is needed
// because 0 % 120 is 0 too.
bool is_progress_display_list(uint32_t n) {
    return n == 1 || n == 2 || n == 3 || (n != 0 && n % 120 == 0);
}

void NullRenderer::send_dl(const guestos::OSTask* task) {
    limit_frame_rate();
    // fetch_add returns the old value, so the first list is number 1.
    uint32_t n = g_display_lists.fetch_add(1) + 1;
    if (is_progress_display_list(n)) {
        std::printf("[null renderer] display list #%u: ucode=0x%08X data_ptr=0x%08X size=0x%X\n", n, task->ucode,
                    task->data_ptr, task->data_size);
    }
    GeometryCapture& capture = geometry_capture();
    const uint32_t dl = task->data_ptr;
    const auto& stats = stats_switch();
    if (stats && !g_stats_printed.load() && capture.rdram != nullptr) {
        const uint32_t from = *stats;
        // The exchange lets just one caller through, so the census covers a single list: the first
        // sent once the VI count has reached the start value.
        if (get_vi_count() >= from && !g_stats_printed.exchange(true)) {
            std::fputs(display_list_stats(capture.rdram, dl, capture.family).c_str(), stdout);
        }
    }
    // A non-empty path is what turns capturing on, here and in shutdown.
    if (!capture.obj_path.empty()) {
        capture.capture(dl);
    }
}

void NullRenderer::update_screen() {
    g_screen_updates.fetch_add(1);
}

void NullRenderer::shutdown() {
    std::printf("[null renderer] shutdown after %u display lists, %u screen updates\n", g_display_lists.load(),
                g_screen_updates.load());
    GeometryCapture& capture = geometry_capture();
    if (!capture.obj_path.empty()) {
        // Written once at the end, so the file holds the geometry of all captured lists together.
        capture.write_obj(capture.obj_path);
    }
}

uint32_t null_renderer_display_lists() {
    return g_display_lists.load();
}

uint32_t null_renderer_screen_updates() {
    return g_screen_updates.load();
}

std::unique_ptr<guestos::renderer::RendererContext> create_null_renderer(uint8_t* rdram,
                                                                         guestos::renderer::WindowHandle,
                                                                         bool) {
    GeometryCapture& capture = geometry_capture();
    capture.rdram = rdram;
    if (auto path = hooks::env_value("ZRV_CAPTURE_OBJ")) {
        capture.obj_path = resolve_user_path(*path).string();
    }
    return std::make_unique<NullRenderer>();
}

}  // namespace host
