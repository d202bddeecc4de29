// The second build of the sound program: the headless run's audio callbacks
// are the audio output's (SDL's device, the held buffers and their race
// trace) instead of the dump. Linked ahead of the host's library, these
// take the place of its headless ones. The audio output reads the sound
// tab's volume, which a headless run does not register: the seam makes it
// (without a file) before the audio starts.
#include "host/audio_output.h"
#include "host/host_callbacks.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"

namespace host {

void headless_queue_samples(int16_t* samples, size_t count) {
    audio_queue_samples(samples, count);
}

uint32_t headless_audio_frames_remaining() {
    return audio_frames_remaining();
}

void headless_set_frequency(uint32_t rate) {
    if (zrvui::config::lookup_config("sound") == nullptr) zrvui::config::create_sound_tab("Sound");
    audio_set_frequency(rate);
}

}  // namespace host
