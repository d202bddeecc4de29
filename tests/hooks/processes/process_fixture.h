#pragma once
// Process blocks in guest memory and a guest thread's context on a thread of
// its own, for the process hooks.
#include <cstdint>
#include <functional>
#include <thread>

#include "guest_memory_fixture.h"
#include "hooks/hook_points.h"
#include "hooks/processes.h"
#include "zrv/context.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"

namespace zrv::test {

inline constexpr uint32_t kSchedulerBlock = 0x8014C338;

inline gpr sx(uint32_t value) {
    return gpr(int64_t(int32_t(value)));
}

inline void write_block(uint8_t* rdram, uint32_t block, uint32_t ra, uint32_t sp, uint32_t fp = 0, uint32_t gp = 0,
                        uint32_t s_base = 0) {
    mem_wu(rdram, block + 0) = ra;
    mem_wu(rdram, block + 4) = sp;
    mem_wu(rdram, block + 8) = fp;
    mem_wu(rdram, block + 12) = gp;
    for (uint32_t i = 0; i < 8; ++i) {
        mem_wu(rdram, block + 16 + 4 * i) = s_base == 0 ? 0 : s_base + i;
    }
}

// Runs body on a fresh host thread (fiber tables are per thread and a thread
// stays a fiber once it ran a process routine).
inline void on_fresh_thread(const std::function<void()>& body) {
    std::thread(body).join();
}

inline zrv_context fresh_context() {
    zrv_context ctx;
    init_context(&ctx);
    return ctx;
}

}  // namespace zrv::test
