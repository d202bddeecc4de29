/*
 * Shows the guest's framebuffer in an SDL window without a GPU; display lists are ignored. On the
 * graphics thread update_screen converts the picture that the VI registers describe and leaves it
 * in a shared Frame. On the main thread present_latest_frame scales that frame onto the window's
 * surface. The Frame's mutex and its fresh flag join the two sides. set_game_window has to run
 * before create_render_context, because the context keeps the window pointer it finds at creation.
 */
#include "host/ui_services.h"

#include <array>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "guestos/events.h"
#include "guestmem/guest_memory.h"
#include "zrv/game.h"
#include "zrv/runtime.h"
#include "zrvinput/controls_file.h"

namespace zrvui {
namespace fs = std::filesystem;

namespace {

std::atomic<SDL_Window*> g_window{nullptr};

}  // namespace


void set_game_window(SDL_Window* window) {
    g_window = window;
}
SDL_Window* get_game_window() {
    return g_window;
}

namespace renderer {
namespace {

// The latest frame, handed from the graphics thread to the main thread,
// which owns the window's surface.
struct Frame {
    std::mutex mutex;
    std::vector<uint32_t> pixels;  // XRGB8888
    int width = 0;
    int height = 0;
    bool fresh = false;
};

Frame& frame() {
    static Frame f;
    return f;
}

class FramebufferContext final : public guestos::renderer::RendererContext {
public:
    // A null window does not throw: it is reported through setup_result and valid(). The register
    // pointer is kept and read anew at each screen update.
    FramebufferContext(uint8_t* rdram, SDL_Window* window) : rdram_(rdram), window_(window) {
        if (window_ == nullptr) {
            setup_result = guestos::renderer::SetupResult::GraphicsDeviceNotFound;
        }
        chosen_api = guestos::renderer::GraphicsApi::Vulkan;
        vi_regs_ = guestos::get_vi_regs();
    }
    bool valid() override { return window_ != nullptr; }
    bool update_config(const guestos::renderer::GraphicsConfig& old_config,
                       const guestos::renderer::GraphicsConfig& new_config) override {
        return !(old_config == new_config);
    }
    void enable_instant_present() override {}
    void send_dl(const guestos::OSTask*) override {}
    void send_dummy_workload(uint32_t framebuffer) override {
        // Drops the segment bits of a guest address: 0x80200000 becomes offset 0x200000. The clear
        // covers a 320x240 picture of 16-bit pixels, 153600 bytes, and is skipped if it would run
        // past the console's RAM.
        const uint32_t base = framebuffer & 0x00FFFFFFu;
        if (base + 320u * 240u * 2u <= zrv::kConsoleRamSize) {
            std::memset(rdram_ + base, 0, 320u * 240u * 2u);
        }
    }
    void update_screen() override;
    void shutdown() override {}
    int32_t get_display_framerate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }

private:
    uint8_t* rdram_;
    SDL_Window* window_;
    const uint32_t* vi_regs_;
    std::vector<uint32_t> scratch_;
};

void FramebufferContext::update_screen() {
    namespace reg = guestos::vi_reg;
    const uint32_t origin = vi_regs_[reg::origin] & 0x00FFFFFFu;
    const int width = int(vi_regs_[reg::width] & 0xFFFu);
    const uint32_t type = vi_regs_[reg::status] & 3u;
    // Types 2 and 3 are 16-bit and 32-bit pixels; lower ones carry no picture. Returning here
    // leaves the previous frame in place.
    if (width <= 0 || width > 1024 || type < 2) {
        return;
    }
    // The height is derived from a 4:3 shape, not read from a register: 320 gives 240, 640 gives
    // 480.
    const int height = width * 3 / 4;
    const uint32_t bpp = type == 3 ? 4 : 2;
    // Summed in 64 bits so that it can't wrap. A picture that would reach past RAM is not read at
    // all.
    if (uint64_t(origin) + uint64_t(width) * uint64_t(height) * bpp > zrv::kConsoleRamSize) {
        return;
    }
    // Converted on this thread; the window is redrawn only when the picture
    // changed, so an idle launcher costs no blits.
    std::vector<uint32_t>& pixels = scratch_;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t at = zrv::kGuestBase + origin + uint32_t(y * width + x) * bpp;
            uint32_t rgb;
            if (bpp == 2) {
                const uint16_t p = zrv::mem_hu(rdram_, at);
                const uint32_t r = (p >> 11) & 31, g = (p >> 6) & 31, b = (p >> 1) & 31;
                // Widens 5 bits to 8 by repeating the top bits below, so 31 becomes 255 and 16
                // becomes 132. The pixel's lowest bit, its alpha, is dropped.
                rgb = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            } else {
                // The cast makes the shift unsigned: the alpha byte falls off the low end and the
                // top byte becomes zero.
                rgb = uint32_t(zrv::mem_w(rdram_, at)) >> 8;
            }
            pixels[size_t(y * width + x)] = rgb;
        }
    }
    Frame& f = frame();
    // Locked only after the conversion, so the main thread never waits for the pixel loop.
    std::lock_guard lock(f.mutex);
    if (f.width == width && f.height == height && f.pixels == pixels) {
        return;
    }
    // The swap hands the old frame's buffer back as scratch, to be reused by the next conversion.
    f.pixels.swap(pixels);
    f.width = width;
    f.height = height;
    f.fresh = true;
}

}  // namespace

// The passed window handle and the other two settings are unused; the window comes from
// set_game_window.
std::unique_ptr<guestos::renderer::RendererContext> create_render_context(uint8_t* rdram,
                                                                          guestos::renderer::WindowHandle, int,
                                                                          bool) {
    return std::make_unique<FramebufferContext>(rdram, get_game_window());
}

}  // namespace renderer

// Main thread: shows the latest frame in the game window.
void present_latest_frame() {
    SDL_Window* window = get_game_window();
    renderer::Frame& f = renderer::frame();
    std::lock_guard lock(f.mutex);
    if (window == nullptr || !f.fresh) {
        return;
    }
    f.fresh = false;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) {
        return;
    }
    // The surface borrows f.pixels instead of copying them, so the lock must be held until it is
    // freed; otherwise the graphics thread could swap the buffer away in mid-blit. The pitch is
    // four bytes per pixel.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(f.pixels.data(), f.width, f.height, 32, f.width * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (source != nullptr) {
        SDL_BlitScaled(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window);
    }
}

}  // namespace zrvui
