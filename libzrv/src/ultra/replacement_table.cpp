/*
 * Ties fixed guest code addresses to the native handlers that run in place of the game's own
 * library routines. Each row pairs an entry address with a handler's name and its function
 * pointer, and os_replacements() hands the whole table out as a read-only view. Besides the
 * operating system calls it covers 64-bit arithmetic helpers such as __ll_mul_zrv, and two generic
 * handlers take the place of routines that need only a zero result or no action. The rows stand in
 * ascending address order without duplicates; a new one should keep that, and its name should
 * match its function.
 */
#include "zrv/os_replacements.h"
#include "zrv/forms.h"

namespace zrv {
namespace {

// The game's library functions that run natively, by guest address.
constexpr OsReplacement kReplacements[] = {
    {0x80089840, "osSetTime_zrv", osSetTime_zrv},
    {0x80093F10, "osVirtualToPhysical_zrv", osVirtualToPhysical_zrv},
    {0x80093F90, "osGetTime_zrv", osGetTime_zrv},
    {0x80094020, "osInitialize_zrv", osInitialize_zrv},
    {0x80094290, "osCreateThread_zrv", osCreateThread_zrv},
    {0x800943E0, "osStartThread_zrv", osStartThread_zrv},
    {0x80094530, "osCreatePiManager_zrv", osCreatePiManager_zrv},
    {0x800946B0, "osCreateMesgQueue_zrv", osCreateMesgQueue_zrv},
    {0x800946E0, "osCreateViManager_zrv", osCreateViManager_zrv},
    {0x80094A40, "osViSetMode_zrv", osViSetMode_zrv},
    {0x80094AB0, "osViSetSpecialFeatures_zrv", osViSetSpecialFeatures_zrv},
    {0x80094C9C, "__ull_rem_zrv", __ull_rem_zrv},
    {0x80094CD8, "__ull_div_zrv", __ull_div_zrv},
    {0x80094D7C, "__ll_div_zrv", __ll_div_zrv},
    {0x80094DD8, "__ll_mul_zrv", __ll_mul_zrv},
    {0x80094F30, "osSetEventMesg_zrv", osSetEventMesg_zrv},
    {0x80094FA0, "osContInit_zrv", osContInit_zrv},
    {0x80095360, "osViSetEvent_zrv", osViSetEvent_zrv},
    {0x800953D0, "osViSwapBuffer_zrv", osViSwapBuffer_zrv},
    {0x80095420, "osRecvMesg_zrv", osRecvMesg_zrv},
    {0x80095560, "osSpTaskYielded_zrv", osSpTaskYielded_zrv},
    {0x800955E0, "osViGetCurrentFramebuffer_zrv", osViGetCurrentFramebuffer_zrv},
    {0x80095620, "osSpTaskYield_zrv", osSpTaskYield_zrv},
    {0x80095640, "osSendMesg_zrv", osSendMesg_zrv},
    {0x80095790, "osWritebackDCacheAll_zrv", osWritebackDCacheAll_zrv},
    {0x800958DC, "osSpTaskLoad_zrv", osSpTaskLoad_zrv},
    {0x80095A3C, "osSpTaskStartGo_zrv", osSpTaskStartGo_zrv},
    {0x80095B20, "osWritebackDCache_zrv", osWritebackDCache_zrv},
    {0x80095BA0, "osInvalDCache_zrv", osInvalDCache_zrv},
    {0x80095C50, "osInvalICache_zrv", osInvalICache_zrv},
    {0x80095CD0, "osPiStartDma_zrv", osPiStartDma_zrv},
    {0x80095DE0, "osSetTimer_zrv", osSetTimer_zrv},
    {0x80095EC0, "osContStartReadData_zrv", osContStartReadData_zrv},
    {0x80095F84, "osContGetReadData_zrv", osContGetReadData_zrv},
    {0x80096120, "osContStartQuery_zrv", osContStartQuery_zrv},
    {0x800961A4, "osContGetQuery_zrv", osContGetQuery_zrv},
    {0x80096374, "__ull_to_d_zrv", __ull_to_d_zrv},
    {0x800963A8, "__ull_to_f_zrv", __ull_to_f_zrv},
    {0x800963E0, "osAiSetFrequency_zrv", osAiSetFrequency_zrv},
    {0x80096600, "osAiSetNextBuffer_zrv", osAiSetNextBuffer_zrv},
    {0x800966B0, "osAiGetLength_zrv", osAiGetLength_zrv},
    {0x80097400, "__osDisableInt_zrv", __osDisableInt_zrv},
    {0x80097420, "__osRestoreInt_zrv", __osRestoreInt_zrv},
    {0x800987C0, "osGetCount_zrv", osGetCount_zrv},
    {0x80098BF0, "zrv_lib_return_zero", zrv_lib_return_zero},
    {0x80099770, "osGetThreadPri_zrv", osGetThreadPri_zrv},
    {0x80099790, "osSetThreadPri_zrv", osSetThreadPri_zrv},
    {0x8009A2E0, "zrv_lib_nothing", zrv_lib_nothing},
    {0x8009A3E0, "osJamMesg_zrv", osJamMesg_zrv},
    {0x8009CB90, "osSetIntMask_zrv", osSetIntMask_zrv},
    {0x8009E2B0, "osDestroyThread_zrv", osDestroyThread_zrv},
};

}  // namespace

// The view covers a constexpr array with static storage, so it stays valid for the whole run, and
// callers may keep it without copying or freeing anything. Its length comes from the initializer,
// so adding or removing a row needs no count changed elsewhere. The array itself is local to this
// source, which makes this function the way in for other code. The addresses are exact entry
// points in one particular game image, so a row is right only for that image.
std::span<const OsReplacement> os_replacements() {
    return kReplacements;
}

}  // namespace zrv
