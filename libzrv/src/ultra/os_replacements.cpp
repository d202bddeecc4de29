/*
 * Bridges the guest's libultra calls to the native guestos layer. Each handler receives guest
 * memory and the guest's registers, decodes its arguments from a0 to a3 and the guest stack, calls
 * into guestos or do_dma, and puts any result back in the register context. Handlers with an empty
 * body leave that context untouched, so the guest finds its return register as it was. The only
 * state held here is a per-thread pointer to the controller read in progress; queues, threads,
 * timers and the rest live behind guestos.
 */
#include "zrv/os_replacements.h"

#include <algorithm>
#include <string>

#include "guestos/audio.h"
#include "guestos/error_handling.h"
#include "guestos/events.h"
#include "guestos/input.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "guestos/timers.h"
#include "zrv/guest_call.h"
#include "zrv/pi.h"
#include "zrv/forms.h"

using namespace zrv;

namespace {

// Keeps the low 32 bits of an argument register. n must be 0 to 3; the fifth argument onward comes
// from get_stack_arg, whose index 0 is the word at sp+0x10.
uint32_t arg_u32(const zrv_context* ctx, int n) {
    const gpr regs[] = {ctx->r4, ctx->r5, ctx->r6, ctx->r7};
    return uint32_t(regs[n]);
}

// Shows the message before quitting, because quick_exit ends the process and control must not come
// back to the guest caller.
[[noreturn]] void raw_dma_stub(const char* name) {
    guestos::error_handling::show_error_message(
        std::string("Stub `") + name +
        "` function called!\nMost games do not call this function directly, which means the libultra function\n"
        "that uses this function was not properly named.\n\n");
    guestos::error_handling::quick_exit(__FILE__, __LINE__, name, 1);
}

// Points at a GuestCall on the stack of osContStartReadData_zrv, and is non-null only while that
// handler is inside start_controller_read on this same thread.
thread_local const GuestCall* controller_read_call = nullptr;

}  // namespace

// Null outside a controller read and on other threads. The result must not be kept, since the
// object it points at dies when the handler returns.
const GuestCall* zrv::current_controller_read() { return controller_read_call; }

extern "C" {

// Time.
void osSetTime_zrv(uint8_t*, zrv_context* ctx) {
    guestos::set_time(get_arg_a0a1(ctx));
}
void osGetTime_zrv(uint8_t*, zrv_context* ctx) {
    set_return_64(ctx, guestos::get_time());
}
void osGetCount_zrv(uint8_t*, zrv_context* ctx) {
    // The guest sees a 32-bit counter that wraps: a count of 0x100000005 would read as 5.
    set_return_u32(ctx, uint32_t(guestos::get_count()));
}
void osSetCount_zrv(uint8_t*, zrv_context*) {
    // The count register follows the host clock; writes have no effect.
}
void osInitialize_zrv(uint8_t*, zrv_context*) {}
void osGetMemSize_zrv(uint8_t*, zrv_context* ctx) {
    set_return_u32(ctx, kConsoleRamSize);
}

// Threads.
void osCreateThread_zrv(uint8_t* rdram, zrv_context* ctx) {
    // Six arguments: four in registers, then the stack pointer at sp+0x10 and the priority at
    // sp+0x14. The id and the priority are signed, the others are taken as raw 32-bit words.
    guestos::create_thread(rdram, arg_u32(ctx, 0), get_arg_a1(ctx), arg_u32(ctx, 2), arg_u32(ctx, 3),
                           get_stack_arg(rdram, ctx, 0), int32_t(get_stack_arg(rdram, ctx, 1)));
}
void osStartThread_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::start_thread(rdram, arg_u32(ctx, 0));
}
void osStopThread_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::stop_thread(rdram, arg_u32(ctx, 0));
}
void osDestroyThread_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::destroy_thread(rdram, arg_u32(ctx, 0));
}
void osGetThreadId_zrv(uint8_t* rdram, zrv_context* ctx) {
    set_return_s32(ctx, guestos::get_thread_id(rdram, arg_u32(ctx, 0)));
}
void osGetThreadPri_zrv(uint8_t* rdram, zrv_context* ctx) {
    set_return_s32(ctx, guestos::get_thread_priority(rdram, arg_u32(ctx, 0)));
}
void osSetThreadPri_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::set_thread_priority(rdram, arg_u32(ctx, 0), get_arg_a1(ctx));
}

// Message queues.
void osCreateMesgQueue_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::create_message_queue(rdram, arg_u32(ctx, 0), arg_u32(ctx, 1), get_arg_a2(ctx));
}
void osSendMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    set_return_s32(ctx, guestos::send_message(rdram, arg_u32(ctx, 0), arg_u32(ctx, 1), get_arg_a2(ctx)));
}
void osJamMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    set_return_s32(ctx, guestos::jam_message(rdram, arg_u32(ctx, 0), arg_u32(ctx, 1), get_arg_a2(ctx)));
}
void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    // Here a1 is the guest address that receives the message, whereas for send and jam it is the
    // message itself.
    set_return_s32(ctx, guestos::receive_message(rdram, arg_u32(ctx, 0), arg_u32(ctx, 1), get_arg_a2(ctx)));
}

// Timers: a0 timer, a2:a3 countdown, sp+0x10:0x14 interval, sp+0x18 queue,
// sp+0x1C message.
void osSetTimer_zrv(uint8_t* rdram, zrv_context* ctx) {
    // A 64-bit argument starts at an even register, so a1 is skipped and the countdown sits in
    // a2:a3.
    const uint64_t countdown = get_arg_a2a3(ctx);
    // High word first: stack words 1 and 2 give 0x100000002. The widening must come before the
    // shift, as shifting a 32-bit value by 32 is undefined.
    const uint64_t interval = (uint64_t(get_stack_arg(rdram, ctx, 0)) << 32) | get_stack_arg(rdram, ctx, 1);
    guestos::set_timer(rdram, arg_u32(ctx, 0), countdown, interval, get_stack_arg(rdram, ctx, 2),
                       get_stack_arg(rdram, ctx, 3));
    set_return_s32(ctx, 0);
}
void osStopTimer_zrv(uint8_t*, zrv_context* ctx) {
    guestos::stop_timer(arg_u32(ctx, 0));
    set_return_s32(ctx, 0);
}

// Cartridge DMA: a0 I/O message, a1 priority, a2 direction, a3 cartridge
// address, sp+0x10 guest address, sp+0x14 size, sp+0x18 queue.
void osCreatePiManager_zrv(uint8_t*, zrv_context*) {}
void osPiStartDma_zrv(uint8_t* rdram, zrv_context* ctx) {
    // Dropping the top four bits makes every alias of a cartridge address equal: 0xB0001000 and
    // 0x00001000 both become offset 0x1000 on top of kRomRegionStart.
    const uint32_t physical = (arg_u32(ctx, 3) & 0x0FFFFFFFu) | kRomRegionStart;
    // The I/O message in a0 and the priority in a1 are not read; completion concerns only the
    // queue passed here.
    do_dma(rdram, get_stack_arg(rdram, ctx, 2), get_stack_arg(rdram, ctx, 0), physical, get_stack_arg(rdram, ctx, 1),
           arg_u32(ctx, 2));
    set_return_s32(ctx, 0);
}
// a0 handle, a1 I/O message (its fields: +0x08 guest address, +0x0C cartridge
// address, +0x10 size, +0x04 queue), a2 direction.
void osEPiStartDma_zrv(uint8_t* rdram, zrv_context* ctx) {
    // The handle in a0 is not consulted, so the message's cartridge address alone selects the
    // source. All fields are read before the transfer starts.
    const uint32_t mb = arg_u32(ctx, 1);
    const uint32_t queue = mem_wu(rdram, int32_t(mb + 0x04));
    const uint32_t dram = mem_wu(rdram, int32_t(mb + 0x08));
    const uint32_t dev = mem_wu(rdram, int32_t(mb + 0x0C));
    const uint32_t size = mem_wu(rdram, int32_t(mb + 0x10));
    do_dma(rdram, queue, dram, (dev & 0x0FFFFFFFu) | kRomRegionStart, size, arg_u32(ctx, 2));
    set_return_s32(ctx, 0);
}
void osPiRawStartDma_zrv(uint8_t*, zrv_context*) {
    raw_dma_stub("osPiRawStartDma_zrv");
}
void osEPiRawStartDma_zrv(uint8_t*, zrv_context*) {
    raw_dma_stub("osEPiRawStartDma_zrv");
}

// Caches, interrupts and tasks need nothing here.
void osWritebackDCacheAll_zrv(uint8_t*, zrv_context*) {}
void osWritebackDCache_zrv(uint8_t*, zrv_context*) {}
void osInvalDCache_zrv(uint8_t*, zrv_context*) {}
void osInvalICache_zrv(uint8_t*, zrv_context*) {}
// Saves no state and returns no value; __osRestoreInt_zrv in turn reads no argument.
void __osDisableInt_zrv(uint8_t*, zrv_context*) {}
void __osRestoreInt_zrv(uint8_t*, zrv_context*) {}
void osSetIntMask_zrv(uint8_t*, zrv_context*) {}
void osSpTaskLoad_zrv(uint8_t*, zrv_context*) {}
void osSpTaskYield_zrv(uint8_t*, zrv_context*) {
    guestos::yield_graphics_task();
}
void osSpTaskYielded_zrv(uint8_t*, zrv_context* ctx) {
    set_return_s32(ctx, guestos::graphics_task_yielded() ? 1 : 0);
}
void osCreateViManager_zrv(uint8_t*, zrv_context*) {}

// Tasks, video and system events.
void osSpTaskStartGo_zrv(uint8_t* rdram, zrv_context* ctx) {
    // Since osSpTaskLoad_zrv does nothing, the task's address first reaches guestos here.
    guestos::submit_rsp_task(rdram, arg_u32(ctx, 0));
}
void osVirtualToPhysical_zrv(uint8_t*, zrv_context* ctx) {
    set_return_u32(ctx, guestos::virtual_to_physical(arg_u32(ctx, 0)));
}
void osViSetMode_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::set_vi_mode(rdram, arg_u32(ctx, 0));
}
void osViSetSpecialFeatures_zrv(uint8_t*, zrv_context* ctx) {
    guestos::set_vi_special_features(arg_u32(ctx, 0));
}
void osViSetEvent_zrv(uint8_t*, zrv_context* ctx) {
    guestos::set_vi_event(arg_u32(ctx, 0), arg_u32(ctx, 1), get_arg_a2(ctx));
}
void osViSwapBuffer_zrv(uint8_t*, zrv_context* ctx) {
    guestos::set_next_framebuffer(arg_u32(ctx, 0));
}
void osViGetCurrentFramebuffer_zrv(uint8_t*, zrv_context* ctx) {
    set_return_s32(ctx, int32_t(guestos::get_current_framebuffer()));
}
void osSetEventMesg_zrv(uint8_t*, zrv_context* ctx) {
    guestos::set_event_message(arg_u32(ctx, 0), arg_u32(ctx, 1), arg_u32(ctx, 2));
}

// Controllers: a0 queue (unused), a1 address of the pattern byte, a2 status array.
void osContInit_zrv(uint8_t* rdram, zrv_context* ctx) {
    uint8_t pattern = 0;
    const int32_t result = guestos::init_controllers(rdram, &pattern, arg_u32(ctx, 2));
    // The pattern goes through a host local and is then stored with mem_bu, so the guest byte is
    // addressed like other guest memory. It is stored whatever the result; 0 if init_controllers
    // leaves it unset.
    mem_bu(rdram, int32_t(arg_u32(ctx, 1))) = pattern;
    set_return_s32(ctx, result);
}
void osContStartReadData_zrv(uint8_t* rdram, zrv_context* ctx) {
    GuestCall call{rdram, ctx};
    // Published before the read so that code running inside it can find this guest call, and
    // cleared right after, before call goes out of scope and the pointer would dangle.
    controller_read_call = &call;
    const int32_t result = guestos::start_controller_read();
    controller_read_call = nullptr;
    set_return_s32(ctx, result);
}
// a0: pad array of 6-byte records (buttons, stick x, stick y, error byte);
// records of controllers with an error are left as they are.
void osContGetReadData_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::ControllerReadRecord records[4];
    guestos::get_controller_read_data(records);
    const uint32_t pads = arg_u32(ctx, 0);
    // Capped at the size of records; a count of zero leaves guest memory untouched.
    const int32_t count = std::min(guestos::get_controller_count(), 4);
    for (int32_t i = 0; i < count; ++i) {
        if (records[i].error != 0) {
            continue;
        }
        // With pads at 0x80100000, controller 2 starts at 0x8010000C: buttons there, sticks at
        // 0x8010000E and 0x8010000F, error at 0x80100010. The sixth byte is padding and is not
        // written.
        const uint32_t pad = pads + 6 * uint32_t(i);
        mem_hu(rdram, int32_t(pad)) = records[i].buttons;
        mem_b(rdram, int32_t(pad + 2)) = records[i].stick_x;
        mem_b(rdram, int32_t(pad + 3)) = records[i].stick_y;
        mem_bu(rdram, int32_t(pad + 4)) = 0;
    }
}
void osContStartQuery_zrv(uint8_t*, zrv_context* ctx) {
    set_return_s32(ctx, guestos::start_controller_query());
}
void osContGetQuery_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::get_controller_query(rdram, arg_u32(ctx, 0));
}

// Audio.
void osAiSetFrequency_zrv(uint8_t*, zrv_context* ctx) {
    guestos::set_audio_frequency(arg_u32(ctx, 0));
    // Reports the requested rate itself, not one rounded to a hardware divider, so a request for
    // 32000 returns 32000.
    set_return_s32(ctx, get_arg_a0(ctx));
}
void osAiSetNextBuffer_zrv(uint8_t* rdram, zrv_context* ctx) {
    guestos::queue_audio_buffer(rdram, arg_u32(ctx, 0), arg_u32(ctx, 1));
    // Always reports success, whatever the queue's state.
    set_return_s32(ctx, 0);
}
void osAiGetLength_zrv(uint8_t*, zrv_context* ctx) {
    set_return_u32(ctx, guestos::get_remaining_audio_bytes());
}

// Stands in for library functions whose callers look at the result and take 0 as the answer.
void zrv_lib_return_zero(uint8_t*, zrv_context* ctx) {
    set_return_s32(ctx, 0);
}
// Sets no return value, so it suits only functions whose result the guest does not use.
void zrv_lib_nothing(uint8_t*, zrv_context*) {}

}  // extern "C"
