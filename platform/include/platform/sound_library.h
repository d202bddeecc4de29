#pragma once
// The system sound library under SDL's audio drivers.

namespace platform {

// Keeps the sound library's own error printing (ALSA's "ALSA lib ..."
// lines) off the terminal; the program reports a failed device itself.
// Call before SDL's audio starts; later calls do nothing.
void quiet_sound_library();

}  // namespace platform
