#include "platform/sound_library.h"

#include <mutex>

#include "platform/dynlib.h"

namespace platform {
namespace {

// ALSA's error handler type (snd_lib_error_handler_t).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_sound_library() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The same library SDL loads later; it stays loaded so that the
        // handler outlives every use.
        LibraryHandle alsa = open_library("libasound.so.2");
        if (alsa == nullptr) {
            return;
        }
        auto set_handler = reinterpret_cast<int (*)(AlsaErrorHandler)>(find_symbol(alsa, "snd_lib_error_set_handler"));
        if (set_handler != nullptr) {
            set_handler(ignore_alsa_error);
        }
    });
}

}  // namespace platform
