/*
 * Fixes where the scheduler's process lists and the display objects' pool and list heads lie in
 * guest memory. Code that walks a list starts from one of these addresses, and the process helpers
 * read process_current to find the record they work on. Some addresses have two names, so a write
 * through one name is seen through the other.
 */
#pragma once
// Guest addresses of the process and object pools, the scheduler's globals
// and the display lists, as the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t pass_ticks = int32_t(0x8012C69C);  // u16
inline constexpr int32_t frame_stamp = int32_t(0x8012C6A4);  // u16
inline constexpr int32_t game_clock = frame_stamp;
inline constexpr int32_t process_pool = int32_t(0x8012D328);
inline constexpr int32_t process_current = int32_t(0x8014C31C);
// Because the address doubles as a marker, a value read from process_current may be this list head
// and not a process record.
inline constexpr int32_t process_active_list = int32_t(0x8014C324);  // also "no process runs"
inline constexpr int32_t process_list_head = process_active_list;
inline constexpr int32_t comeback_flag = int32_t(0x8014C328);
inline constexpr int32_t process_free_list = int32_t(0x8014C32C);
inline constexpr int32_t ladder_losses = int32_t(0x8014C330);
inline constexpr int32_t scheduler_block = int32_t(0x8014C338);
// This is scheduler_block + 0xC, the word after the block's first three.
inline constexpr int32_t scheduler_gp = int32_t(0x8014C344);
inline constexpr int32_t tick_cycle = int32_t(0x8014C3DC);
inline constexpr int32_t object_pool = int32_t(0x8014C3F0);
inline constexpr int32_t object_free_list = int32_t(0x80156A68);
// Head i is at object_list + 8 * i: text_list is head 1, object_list_88 head 3 and object_list_c8
// head 11, the last.
inline constexpr int32_t object_list = int32_t(0x80156A70);  // 12 heads, 8 bytes apart
inline constexpr int32_t object_lists = object_list;
inline constexpr int32_t text_list = int32_t(0x80156A78);
inline constexpr int32_t object_list_88 = int32_t(0x80156A88);
inline constexpr int32_t object_list_90 = int32_t(0x80156A90);
inline constexpr int32_t object_list_98 = int32_t(0x80156A98);
inline constexpr int32_t object_list_a0 = int32_t(0x80156AA0);
inline constexpr int32_t object_list_b0 = int32_t(0x80156AB0);
inline constexpr int32_t object_list_b8 = int32_t(0x80156AB8);
// Head 10 has only its first word to itself: option_flags lies at +4, so clearing 8 bytes here
// would clear the options too.
inline constexpr int32_t object_list_c0 = int32_t(0x80156AC0);
inline constexpr int32_t object_list_c8 = int32_t(0x80156AC8);

}  // namespace recompiled::game::data
