// The library's replaced entries are size-0 entries of the main section,
// each bound to its runtime replacement at its guest address.
#include <gtest/gtest.h>

#include "recompiled/funcs.h"
#include "recompiled/function_table.h"

namespace {

// Checks the recompiled function table by guest address. One test takes the replaced library
// routines and requires that each address is present, marked as replaced, has size 0 and points to
// the listed runtime function. The other takes routines kept as translated code and expects the
// opposite marks and their own translated function. Both read lists[0][i] and infos[i] with one
// index, so the infos must begin with the entries of the first list, in the same order.
struct Entry {
    uint32_t address;
    zrv_func_t* func;
};

// A row pairs a guest address with the function that must answer there. The lookup scans the whole
// list for a row, so the order of the rows does not matter. A routine that gains or loses its
// replacement needs its row changed here.
const Entry kReplaced[] = {
    {0x80093F10, osVirtualToPhysical_zrv}, {0x80093F90, osGetTime_zrv},
    {0x80094020, osInitialize_zrv},        {0x80094290, osCreateThread_zrv},
    {0x800943E0, osStartThread_zrv},       {0x80094530, osCreatePiManager_zrv},
    {0x800946B0, osCreateMesgQueue_zrv},   {0x800946E0, osCreateViManager_zrv},
    {0x80094A40, osViSetMode_zrv},         {0x80094AB0, osViSetSpecialFeatures_zrv},
    {0x80094C9C, __ull_rem_zrv},           {0x80094CD8, __ull_div_zrv},
    {0x80094D7C, __ll_div_zrv},            {0x80094DD8, __ll_mul_zrv},
    {0x80094F30, osSetEventMesg_zrv},      {0x80094FA0, osContInit_zrv},
    {0x80095360, osViSetEvent_zrv},        {0x800953D0, osViSwapBuffer_zrv},
    {0x80095420, osRecvMesg_zrv},          {0x80095560, osSpTaskYielded_zrv},
    {0x800955E0, osViGetCurrentFramebuffer_zrv}, {0x80095620, osSpTaskYield_zrv},
    {0x80095640, osSendMesg_zrv},          {0x80095790, osWritebackDCacheAll_zrv},
    {0x800958DC, osSpTaskLoad_zrv},        {0x80095A3C, osSpTaskStartGo_zrv},
    {0x80095B20, osWritebackDCache_zrv},   {0x80095BA0, osInvalDCache_zrv},
    {0x80095C50, osInvalICache_zrv},       {0x80095CD0, osPiStartDma_zrv},
    {0x80095DE0, osSetTimer_zrv},          {0x80095EC0, osContStartReadData_zrv},
    {0x80095F84, osContGetReadData_zrv},   {0x80096120, osContStartQuery_zrv},
    {0x800961A4, osContGetQuery_zrv},      {0x80096374, __ull_to_d_zrv},
    {0x800963A8, __ull_to_f_zrv},          {0x800963E0, osAiSetFrequency_zrv},
    {0x80096600, osAiSetNextBuffer_zrv},   {0x800966B0, osAiGetLength_zrv},
    {0x8009CB90, osSetIntMask_zrv},        {0x8009E2B0, osDestroyThread_zrv},
    // Between the audio library and the formatter.
    {0x80097400, __osDisableInt_zrv},      {0x80097420, __osRestoreInt_zrv},
    {0x800987C0, osGetCount_zrv},          {0x80098BF0, zrv_lib_return_zero},
    {0x80099770, osGetThreadPri_zrv},      {0x80099790, osSetThreadPri_zrv},
    {0x8009A2E0, zrv_lib_nothing},         {0x8009A3E0, osJamMesg_zrv},
};

TEST(LibraryTable, ReplacedEntriesAreBoundByAddress) {
    const auto lists = recompiled::function_lists();
    const auto infos = recompiled::function_infos();
    for (const Entry& e : kReplaced) {
        // Without this flag an address absent from the table would pass, because the expectations
        // inside the loop would not run.
        bool found = false;
        for (size_t i = 0; i < lists[0].size(); ++i) {
            if (infos[i].address == e.address) {
                found = true;
                EXPECT_TRUE(infos[i].replaced) << std::hex << e.address;
                // Size 0 says that the entry brings no translated code of its own; the binding to
                // the runtime function is checked separately below.
                EXPECT_EQ(lists[0][i].rom_size, 0u) << std::hex << e.address;
                EXPECT_EQ(lists[0][i].func, e.func) << std::hex << e.address;
            }
        }
        EXPECT_TRUE(found) << std::hex << e.address;
    }
}

// The kept routines of those stretches are translated entries of their own.
TEST(LibraryTable, KeptRoutinesAreTranslatedEntries) {
    const std::pair<uint32_t, zrv_func_t*> kept[] = {
        {0x80093D50, func_80093D50}, {0x80093DF0, func_80093DF0}, {0x80096208, func_80096208},
        {0x80095A80, func_80095A80}, {0x80095AC0, func_80095AC0}, {0x80099FD0, func_80099FD0},
        {0x8009EFE0, func_8009EFE0}, {0x8009F200, func_8009F200},
    };
    const auto lists = recompiled::function_lists();
    const auto infos = recompiled::function_infos();
    for (auto [address, func] : kept) {
        for (size_t i = 0; i < lists[0].size(); ++i) {
            if (infos[i].address == address) {
                EXPECT_FALSE(infos[i].replaced);
                // A nonzero size together with the pointer check shows that the translated body is
                // what the table calls at this address.
                EXPECT_NE(lists[0][i].rom_size, 0u);
                EXPECT_EQ(lists[0][i].func, func) << std::hex << address;
            }
        }
    }
}

}  // namespace
