/*
 * Copies blocks between guest memory and DMEM through one template, with the direction chosen at
 * compile time, and prints the diagnostic for an unknown jump target. Both images keep byte a at
 * index a ^ 3, so aligned words can move unchanged with memcpy, and the single-byte path applies
 * the flip on each side.
 */
#include "rsp/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace asp {
namespace {

inline uint8_t& guest_byte(uint8_t* rdram, uint32_t physical) { return rdram[physical ^ 3]; }

// Word-sized copies where both sides share their byte lanes and nothing
// wraps; byte by byte otherwise.
template <bool ToDmem>
uint32_t transfer(uint8_t* rdram, uint32_t dmem_address, uint32_t guest, uint32_t length_minus_one) {
    const uint32_t count = length_minus_one + 1;  // 0 for 0xFFFFFFFF
    // The guest address is rounded down to 8 bytes, so only the DMEM side can be misaligned for
    // the word path.
    const uint32_t source = guest & 0xFFFFF8u;
    uint32_t d = dmem_address & 0xFFF;
    uint32_t done = 0;
    if ((d & 3) == 0) {
        while (count - done >= 4 && d + 4 <= zrv::rsp::kDmemSize) {
            // A run stops at the end of DMEM and d then wraps to 0. With d = 0xFF8 and 32 bytes to
            // copy, the first run takes 8 and the second 24.
            const uint32_t run = std::min((count - done) & ~3u, zrv::rsp::kDmemSize - d);
            if constexpr (ToDmem) {
                std::memcpy(zrv::rsp::dmem + d, rdram + source + done, run);
            } else {
                std::memcpy(rdram + source + done, zrv::rsp::dmem + d, run);
            }
            done += run;
            d = (d + run) & 0xFFF;
        }
    }
    // Handles the last 1 to 3 bytes, or the whole block when the DMEM address is not a multiple of
    // 4. A count of 10 from an aligned address leaves 2 bytes here.
    for (; done < count; done++) {
        if constexpr (ToDmem) {
            dmem_byte(dmem_address + done) = guest_byte(rdram, source + done);
        } else {
            guest_byte(rdram, source + done) = dmem_byte(dmem_address + done);
        }
    }
    return count;
}

}  // namespace

uint32_t dma_rdram_to_dmem(uint8_t* rdram, uint32_t dmem_address, uint32_t guest, uint32_t length_minus_one) {
    return transfer<true>(rdram, dmem_address, guest, length_minus_one);
}

uint32_t dma_dmem_to_rdram(uint8_t* rdram, uint32_t dmem_address, uint32_t guest, uint32_t length_minus_one) {
    return transfer<false>(rdram, dmem_address, guest, length_minus_one);
}

void report_unhandled_jump(uint32_t value, const char* file, int line, const uint32_t* r) {
    std::printf("Unhandled jump target 0x%04X in microcode aspMain, coming from [%s:%d]\n", value, file, line);
    // Register 0 is printed as a constant zero, so r[0] is not read, but r must reach index 31.
    std::printf(
        "Register dump: r0  = %08X r1  = %08X r2  = %08X r3  = %08X r4  = %08X r5  = %08X r6  = %08X r7  = %08X\n"
        "               r8  = %08X r9  = %08X r10 = %08X r11 = %08X r12 = %08X r13 = %08X r14 = %08X r15 = %08X\n"
        "               r16 = %08X r17 = %08X r18 = %08X r19 = %08X r20 = %08X r21 = %08X r22 = %08X r23 = %08X\n"
        "               r24 = %08X r25 = %08X r26 = %08X r27 = %08X r28 = %08X r29 = %08X r30 = %08X r31 = %08X\n",
        0u, r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15], r[16],
        r[17], r[18], r[19], r[20], r[21], r[22], r[23], r[24], r[25], r[26], r[27], r[28], r[29], r[30], r[31]);
    std::fflush(stdout);
}

}  // namespace asp
