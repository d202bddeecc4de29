/*
 * Locates the audio side's state in guest memory: its settings, the manager's frame counters, the
 * command lists and the cache that fetches samples. The settings form one run of words starting at
 * tuning, and the cache's state another starting at cache_started. The queues are followed by the
 * storage for their requests and messages, so the sizes of these areas are bound by the next
 * address.
 */
#pragma once
// Guest addresses of the sound side: start-up, the audio manager and its
// fetch cache, as the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t audio_on = int32_t(0x800CA6A0);
inline constexpr int32_t frame_counter = int32_t(0x800F7A90);
inline constexpr int32_t fetch_dma_count = int32_t(0x800F7A94);
inline constexpr int32_t list_index = int32_t(0x800F7A98);
inline constexpr int32_t frame_index = int32_t(0x800F7A9C);
inline constexpr int32_t previous_frame = int32_t(0x800F7AA0);
inline constexpr int32_t manager_active = int32_t(0x800F7AA4);
// The base of seven consecutive words; fetch_buffer_count is the word at +0 and max_updates the
// one at +0x18.
inline constexpr int32_t tuning = int32_t(0x800F7B38);
inline constexpr int32_t fetch_buffer_count = tuning;
inline constexpr int32_t fetch_request_count = int32_t(0x800F7B3C);
inline constexpr int32_t fetch_buffer_size = int32_t(0x800F7B40);
inline constexpr int32_t spare_frames = int32_t(0x800F7B44);
inline constexpr int32_t keep_frames = int32_t(0x800F7B48);
inline constexpr int32_t max_voices = int32_t(0x800F7B4C);
inline constexpr int32_t max_updates = int32_t(0x800F7B50);
inline constexpr int32_t synth_driver = int32_t(0x800F8670);
inline constexpr int32_t overflow_message = int32_t(0x800F9774);
inline constexpr int32_t song_request = int32_t(0x80169940);
inline constexpr int32_t audio_heap = int32_t(0x801699A0);
inline constexpr int32_t audio_heap_base = int32_t(0x80257A70);
// An index here must be 0 or 1, because entry 2 would be the first word of audio_frames.
inline constexpr int32_t command_lists = int32_t(0x802AFD80);  // 2 words
// Three words end exactly at synth_record: 0x802AFD88 + 0xC = 0x802AFD94.
inline constexpr int32_t audio_frames = int32_t(0x802AFD88);  // 3 words
inline constexpr int32_t synth_record = int32_t(0x802AFD94);
// FetchCache, the sample-fetch cache's state.
inline constexpr int32_t cache_started = int32_t(0x802AFDE0);
inline constexpr int32_t cache_in_use = int32_t(0x802AFDE4);
inline constexpr int32_t cache_free = int32_t(0x802AFDE8);
inline constexpr int32_t cache_descriptors = int32_t(0x802AFDEC);
inline constexpr int32_t minimum_frame = int32_t(0x802AFDF0);
inline constexpr int32_t nominal_frame = int32_t(0x802AFDF4);
inline constexpr int32_t maximum_frame = int32_t(0x802AFDF8);
inline constexpr int32_t list_capacity = int32_t(0x802AFDFC);
inline constexpr int32_t voice_area = int32_t(0x802AFE00);
inline constexpr int32_t voice_bytes = int32_t(0x802AFE04);
// The 0x18 bytes up to fetch_requests are the size of a libultra OSMesgQueue; read_queue has the
// same room before read_messages.
inline constexpr int32_t fetch_queue = int32_t(0x802AFE08);
inline constexpr int32_t fetch_requests = int32_t(0x802AFE20);
inline constexpr int32_t fetch_messages = int32_t(0x802AFE24);
inline constexpr int32_t read_queue = int32_t(0x802AFE28);
// The room up to client_record is 0x20 bytes, enough for eight one-word messages.
inline constexpr int32_t read_messages = int32_t(0x802AFE40);
inline constexpr int32_t client_record = int32_t(0x802AFE60);
// This lies inside the client's area, at client_record + 0x14.
inline constexpr int32_t client_data = int32_t(0x802AFE74);

}  // namespace recompiled::game::data
