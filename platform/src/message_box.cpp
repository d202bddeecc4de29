#include "platform/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/env.h"

namespace platform {
namespace {
std::atomic<bool> g_headless{false};

bool display_available() {
    auto has = [](const char* name) {
        auto v = get_env(name);
        return v && !v->empty();
    };
    return has("DISPLAY") || has("WAYLAND_DISPLAY");
}
}  // namespace

void set_headless_message_boxes(bool headless) {
    g_headless.store(headless);
}

bool show_message_box(MessageBoxKind kind, std::string_view title, std::string_view text) {
    std::string t(title), m(text);
    if (!g_headless.load() && display_available()) {
        Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                       : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, t.c_str(), m.c_str(), nullptr) == 0) {
            return true;
        }
    }
    std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
    std::fflush(stderr);
    return false;
}

}  // namespace platform
