#include "zrv/rsp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zrv::rsp {

alignas(16) uint8_t dmem[kDmemSize];
uint16_t rcp_table[512];
uint16_t rsq_table[512];

namespace {
callbacks_t g_callbacks;
}

void set_callbacks(const callbacks_t& callbacks) {
    g_callbacks = callbacks;
}

void init() {
    rcp_table[0] = 0xFFFF;
    for (uint64_t i = 1; i < 512; i++) {
        rcp_table[i] = uint16_t((((1ull << 34) / (i + 512)) + 1) >> 8);
    }
    constexpr uint64_t kLimit = 1ull << 44;
    for (uint64_t i = 0; i < 512; i++) {
        const uint64_t d = (i + 512) >> (i & 1);
        // The largest b with (b + 1)^2 * d < 2^44 is near sqrt(2^44 / d);
        // start just below it and step up to the exact value.
        uint64_t b = uint64_t(std::sqrt(double(kLimit) / double(d)));
        b = b > 0x20002 ? b - 3 : 0x20000;
        while ((b + 1) * (b + 1) * d < kLimit) {
            b++;
        }
        rsq_table[i] = uint16_t(b >> 1);
    }
}

bool run_task(uint8_t* rdram, const guestos::OSTask* task) {
    RspUcodeFunc* ucode = g_callbacks.get_rsp_microcode != nullptr ? g_callbacks.get_rsp_microcode(task) : nullptr;
    if (ucode == nullptr) {
        std::fprintf(stderr, "No registered RSP ucode for %u (returned `nullptr`)\n", task->type);
        return false;
    }
    std::memcpy(dmem + kDmemTaskOffset, task, sizeof(guestos::OSTask));
    // The source is 8-byte aligned and the length whole words, so the
    // byte lanes of both sides line up and words copy as they are.
    const uint32_t source = task->ucode_data & 0xFFFFF8u;
    std::memcpy(dmem, rdram + source, kDmemDataSize);

    const RspExitReason reason = ucode(rdram, task->ucode);
    if (reason != RspExitReason::NormalEnd) {
        std::fprintf(stderr, "RSP ucode %u exited unexpectedly. exit_reason: %i\n", task->type, int(reason));
        return false;
    }
    return true;
}

}  // namespace zrv::rsp
