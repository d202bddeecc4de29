/*
 * Maps the guest memory under the threads, the frame scheduler, the graphics buffers and the
 * cartridge DMA. The scheduler's buffer entries hold indices into gfx_buffers and framebuffers,
 * while the DMA entries hold list heads and the records linked on them. The record layouts and
 * steps used with these addresses are in the sys namespace, and the two must agree. Many areas
 * touch, so enlarging one means moving those after it.
 */
#pragma once
// Guest addresses of the system layer: threads, queues, frame scheduler,
// framebuffers, cartridge DMA, as the translated code loads them (sign-
// extended).
#include <cstdint>

namespace recompiled::game::data {

// The N64's boot code leaves the television type in this low-memory word, libultra's osTvType.
inline constexpr int32_t tv_type = int32_t(0x80000300);
inline constexpr int32_t main_loop_arg = int32_t(0x800CA6AA);
// The task takes 0x40 bytes, up to held_mask_table; its display list pointer is at +0x30
// (sys::kTaskDl), 0x800CA6E0.
inline constexpr int32_t gfx_task = int32_t(0x800CA6B0);
inline constexpr int32_t vi_mode_ntsc = int32_t(0x800F7D60);
inline constexpr int32_t vi_mode_other = int32_t(0x800F81C0);
inline constexpr int32_t dead_zone_value = int32_t(0x800F96B0);
inline constexpr int32_t screen_ready = int32_t(0x8014C3E4);
inline constexpr int32_t sprite_palette = int32_t(0x80169988);
inline constexpr int32_t boot_cleared_word = int32_t(0x80169990);
// Holds a record index and not an address: index 1 means gfx_buffers + 20, and -1 means that the
// slot is empty.
inline constexpr int32_t prepared_buffer = int32_t(0x80169A80);
inline constexpr int32_t building_buffer = int32_t(0x80169B40);
inline constexpr int32_t queued_buffer = int32_t(0x80169BCC);
inline constexpr int32_t rsp_buffer = int32_t(0x80169BD4);
inline constexpr int32_t drawing_fb = int32_t(0x80169BDC);
inline constexpr int32_t finished_fb = int32_t(0x80169BE4);
inline constexpr int32_t drawing_framebuffer = drawing_fb;
inline constexpr int32_t finished_framebuffer = finished_fb;
inline constexpr int32_t swapped_framebuffer = int32_t(0x80169BF0);
inline constexpr int32_t shown_fb = int32_t(0x80169BFC);
inline constexpr int32_t reset_pending = int32_t(0x80169C04);
// Two slots of 8 bytes end at choice_p2, 0x80169C20, so a third would overwrite player 2's choice.
inline constexpr int32_t framebuffers = int32_t(0x80169C10);
inline constexpr int32_t gfx_buffers = int32_t(0x80169C28);
// This is the heap field (sys::kGfxHeap) of the first record in gfx_buffers; the second record's
// is 20 bytes on, at 0x80169C40.
inline constexpr int32_t decode_buffers = int32_t(0x80169C2C);
inline constexpr int32_t dl_cursor = int32_t(0x80169C54);
inline constexpr int32_t retrace_count = int32_t(0x80169C5C);
inline constexpr int32_t replaced_stamp = int32_t(0x80169C64);
inline constexpr int32_t submit_count = int32_t(0x80169C6C);
inline constexpr int32_t sched_queue = int32_t(0x80169CF8);
inline constexpr int32_t sched_buffer = int32_t(0x80169D68);
inline constexpr int32_t cont_init_queue = int32_t(0x80169E60);
inline constexpr int32_t cont_init_buffer = int32_t(0x80169ED0);
inline constexpr int32_t cont_buffer = int32_t(0x80169F20);
inline constexpr int32_t timer_buffer = int32_t(0x80169F70);
inline constexpr int32_t dma_message = int32_t(0x80169F9C);
inline constexpr int32_t freeze_level = int32_t(0x801B3D00);  // s16
// Two lists of sys::kGfxDlStep fill the space up to hud_ready: 0x801B3D20 + 2 * 0x12000 =
// 0x801D7D20.
inline constexpr int32_t gfx_dl_start = int32_t(0x801B3D20);
// The second heap starts at 0x801D7D28 + 0x3FC00 = 0x80217928 and ends at gfx_heap_end.
inline constexpr int32_t gfx_heap_start = int32_t(0x801D7D28);
inline constexpr int32_t gfx_heap_end = int32_t(0x80257528);
inline constexpr int32_t alloc_top = int32_t(0x802575E0);
inline constexpr int32_t work_heap_cursor = alloc_top;
inline constexpr int32_t setting648 = int32_t(0x80257648);
inline constexpr int32_t setting652 = int32_t(0x80257652);
inline constexpr int32_t idle_thread = int32_t(0x802578C0);
// The stack entries give the top of a stack, the address just past its highest byte. MIPS stacks
// grow down, so the next variable can start at the same address, as main_thread does here.
inline constexpr int32_t idle_stack = int32_t(0x802AA3F0);
inline constexpr int32_t main_thread = idle_stack;
inline constexpr int32_t main_stack = int32_t(0x802AB1A0);
inline constexpr int32_t pi_manager_buffer = main_stack;
inline constexpr int32_t pi_manager_queue = int32_t(0x802AB970);
inline constexpr int32_t sched_thread = int32_t(0x802AB988);
inline constexpr int32_t sched_stack = int32_t(0x802AC738);
inline constexpr int32_t audio_built = sched_stack;
inline constexpr int32_t audio_waiting = int32_t(0x802AC73C);
inline constexpr int32_t audio_active = int32_t(0x802AC740);
// Shares a word with audio_started at +2, so both need halfword access.
inline constexpr int32_t gfx_yielding = int32_t(0x802AC744);  // u16
inline constexpr int32_t audio_started = int32_t(0x802AC746);  // u16
inline constexpr int32_t game_tick = int32_t(0x802AC74C);  // u16
inline constexpr int32_t dma_thread = int32_t(0x802AC750);
inline constexpr int32_t dma_stack = int32_t(0x802AD500);
inline constexpr int32_t dma_queue = dma_stack;
inline constexpr int32_t dma_queue_buffer = int32_t(0x802AD518);
inline constexpr int32_t dma_io_message = int32_t(0x802AD520);
// A list head is two words, first and last request, which puts dma_high_list 8 bytes further on.
inline constexpr int32_t dma_normal_list = int32_t(0x802AD538);
inline constexpr int32_t dma_high_list = int32_t(0x802AD540);
inline constexpr int32_t dma_current = int32_t(0x802AD548);
inline constexpr int32_t dma_records = int32_t(0x802AD550);
// One past the last record: 0x802AD550 + 32 * 0x20 = 0x802AD950.
inline constexpr int32_t dma_records_end = int32_t(0x802AD950);  // 32 records
inline constexpr int32_t dma_cleared = int32_t(0x802AD958);
inline constexpr int32_t dma_chunk_cart = int32_t(0x802AD95C);
inline constexpr int32_t dma_chunk_ram = int32_t(0x802AD960);
inline constexpr int32_t dma_remaining = int32_t(0x802AD964);
inline constexpr int32_t dma_call_flags = int32_t(0x802AD968);
inline constexpr int32_t cont_done_thread = int32_t(0x802AD970);
inline constexpr int32_t cont_done_stack = int32_t(0x802AE320);
inline constexpr int32_t cont_read_thread = cont_done_stack;
inline constexpr int32_t dma_callback_list = int32_t(0x802AEE00);
inline constexpr int32_t staging = int32_t(0x802B5B80);
inline constexpr int32_t colour_area = int32_t(0x80326060);
// The second framebuffer is one sys::kFramebufferStep on, at 0x803BBD40, and a further step gives
// framebuffer_end.
inline constexpr int32_t framebuffer0 = int32_t(0x80396540);
inline constexpr int32_t framebuffer_end = int32_t(0x803E1540);

}  // namespace recompiled::game::data
