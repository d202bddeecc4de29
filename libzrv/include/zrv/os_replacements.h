/*
 * Lets translated code reach host code for threads, message queues, timers, cartridge copies,
 * caches, video, controllers and audio. The functions share one signature, guest memory plus
 * register context, so a single zrv_func_t pointer type can hold them, and the C declaration says
 * nothing of the arguments the guest call takes. C linkage keeps their symbols as the plain names.
 * os_replacements() hands out the records that pair guest addresses with these functions, so a
 * lookup by guest address can give a host function in the same form as a translated one.
 */
#pragma once
// Native replacements of the console library's functions. Translated code
// calls them like translated functions; each reads its arguments and writes
// its result by the guest calling convention (zrv/guest_call.h).
#include <cstdint>
#include <span>

#include "zrv/context.h"

extern "C" {
void osSetTime_zrv(uint8_t* rdram, zrv_context* ctx);
void osGetTime_zrv(uint8_t* rdram, zrv_context* ctx);
void osGetCount_zrv(uint8_t* rdram, zrv_context* ctx);
void osSetCount_zrv(uint8_t* rdram, zrv_context* ctx);
void osInitialize_zrv(uint8_t* rdram, zrv_context* ctx);
void osGetMemSize_zrv(uint8_t* rdram, zrv_context* ctx);

void osCreateThread_zrv(uint8_t* rdram, zrv_context* ctx);
void osStartThread_zrv(uint8_t* rdram, zrv_context* ctx);
void osStopThread_zrv(uint8_t* rdram, zrv_context* ctx);
void osDestroyThread_zrv(uint8_t* rdram, zrv_context* ctx);
void osGetThreadId_zrv(uint8_t* rdram, zrv_context* ctx);
void osGetThreadPri_zrv(uint8_t* rdram, zrv_context* ctx);
void osSetThreadPri_zrv(uint8_t* rdram, zrv_context* ctx);

void osCreateMesgQueue_zrv(uint8_t* rdram, zrv_context* ctx);
void osSendMesg_zrv(uint8_t* rdram, zrv_context* ctx);
// In the console library a jam puts its message at the front of the queue, where a send puts it at
// the back, so the jammed message is received first.
void osJamMesg_zrv(uint8_t* rdram, zrv_context* ctx);
void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx);

void osSetTimer_zrv(uint8_t* rdram, zrv_context* ctx);
void osStopTimer_zrv(uint8_t* rdram, zrv_context* ctx);

void osCreatePiManager_zrv(uint8_t* rdram, zrv_context* ctx);
void osPiStartDma_zrv(uint8_t* rdram, zrv_context* ctx);
void osEPiStartDma_zrv(uint8_t* rdram, zrv_context* ctx);
void osPiRawStartDma_zrv(uint8_t* rdram, zrv_context* ctx);
void osEPiRawStartDma_zrv(uint8_t* rdram, zrv_context* ctx);

void osWritebackDCacheAll_zrv(uint8_t* rdram, zrv_context* ctx);
void osWritebackDCache_zrv(uint8_t* rdram, zrv_context* ctx);
void osInvalDCache_zrv(uint8_t* rdram, zrv_context* ctx);
void osInvalICache_zrv(uint8_t* rdram, zrv_context* ctx);
// In the console library this returns the previous interrupt state, which the caller hands to
// __osRestoreInt, so nested pairs unwind to the state they began with.
void __osDisableInt_zrv(uint8_t* rdram, zrv_context* ctx);
void __osRestoreInt_zrv(uint8_t* rdram, zrv_context* ctx);
void osSetIntMask_zrv(uint8_t* rdram, zrv_context* ctx);
void osSpTaskLoad_zrv(uint8_t* rdram, zrv_context* ctx);
void osSpTaskYield_zrv(uint8_t* rdram, zrv_context* ctx);
void osSpTaskYielded_zrv(uint8_t* rdram, zrv_context* ctx);
void osCreateViManager_zrv(uint8_t* rdram, zrv_context* ctx);
void osSpTaskStartGo_zrv(uint8_t* rdram, zrv_context* ctx);

void osVirtualToPhysical_zrv(uint8_t* rdram, zrv_context* ctx);
void osViSetMode_zrv(uint8_t* rdram, zrv_context* ctx);
void osViSetSpecialFeatures_zrv(uint8_t* rdram, zrv_context* ctx);
void osViSetEvent_zrv(uint8_t* rdram, zrv_context* ctx);
void osViSwapBuffer_zrv(uint8_t* rdram, zrv_context* ctx);
void osViGetCurrentFramebuffer_zrv(uint8_t* rdram, zrv_context* ctx);
void osSetEventMesg_zrv(uint8_t* rdram, zrv_context* ctx);

void osContInit_zrv(uint8_t* rdram, zrv_context* ctx);
// Console code starts the read here, waits for the message that tells of its end, then fetches the
// result with osContGetReadData; the query pair below is used the same way.
void osContStartReadData_zrv(uint8_t* rdram, zrv_context* ctx);
void osContGetReadData_zrv(uint8_t* rdram, zrv_context* ctx);
void osContStartQuery_zrv(uint8_t* rdram, zrv_context* ctx);
void osContGetQuery_zrv(uint8_t* rdram, zrv_context* ctx);

void osAiSetFrequency_zrv(uint8_t* rdram, zrv_context* ctx);
void osAiSetNextBuffer_zrv(uint8_t* rdram, zrv_context* ctx);
void osAiGetLength_zrv(uint8_t* rdram, zrv_context* ctx);

// The two library routines the game's table binds without a name.
void zrv_lib_return_zero(uint8_t* rdram, zrv_context* ctx);
void zrv_lib_nothing(uint8_t* rdram, zrv_context* ctx);
}

namespace zrv {

// One replacement bound by the game's function table.
struct OsReplacement {
    // The table's ascending order goes by this field, so an added record belongs at its place by
    // address.
    uint32_t guest_address;
    const char* name;
    zrv_func_t* func;
};

// Every replacement the game's table binds, by guest address (ascending).
std::span<const OsReplacement> os_replacements();

}  // namespace zrv
