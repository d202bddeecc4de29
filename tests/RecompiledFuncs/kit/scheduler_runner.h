#pragma once
// Game processes on the real scheduler and the process fibers: the
// pool set up, processes started at translated functions registered at
// their guest addresses, and passes run from the "main loop" (the test).
// Build and use a runner on one fresh host thread (on_fresh_thread):
// fibers belong to the thread that made them. A test linking the runner
// defines the hook points the scheduler reports to once, with
// ZRV_SCHEDULER_HOOK_STUBS(), and carries the label threads.
#include <functional>
#include <thread>

#include "call.h"
#include "game_memory.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

namespace kit {

class SchedulerRunner {
public:
    explicit SchedulerRunner(GameMemory& memory) : memory_(memory), caller_(memory) {
        memory_.w(addr::kSchedulerGp) = kGp;
        caller_.call(func_8005A2C0);
    }

    // v0 of creating a process of `kind` at guest address `entry`, where
    // `routine` is registered; created from the main loop, it runs first
    // on the next pass.
    uint32_t start(uint16_t kind, uint32_t entry, zrv_func_t* routine) {
        zrv::overlays::add_loaded_function(int32_t(entry), routine);
        memory_.w(addr::kProcessCurrent) = addr::kProcessListHead;
        return caller_.call(func_8005A380, {kind, entry});
    }

    // One pass of the scheduler.
    void pass() { caller_.call(func_8005A758); }

    // Passes until `done` holds after one, or `limit` passes; the number run.
    int run_until(const std::function<bool()>& done, int limit) {
        int n = 0;
        while (n < limit) {
            pass();
            ++n;
            if (done()) {
                break;
            }
        }
        return n;
    }

    // Whether `record` is in the active list.
    bool active(uint32_t record) const {
        for (uint32_t r : memory_.list(addr::kProcessListHead, addr::kProcessCount + 1)) {
            if (r == record) {
                return true;
            }
        }
        return false;
    }

    // How many active processes are of `kind`.
    int count(uint16_t kind) const {
        int n = 0;
        for (uint32_t r : memory_.list(addr::kProcessListHead, addr::kProcessCount + 1)) {
            n += memory_.hu(r + proc::kKind) == kind ? 1 : 0;
        }
        return n;
    }

    Caller& caller() { return caller_; }

    static constexpr uint32_t kGp = 0x80123450;

private:
    GameMemory& memory_;
    Caller caller_;
};

// A process routine that sleeps a pass at a time until it is ended.
inline void sleeping_routine(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

inline void on_fresh_thread(const std::function<void()>& body) {
    std::thread(body).join();
}

}  // namespace kit

// The hook points that the scheduler calls, doing nothing.
#define ZRV_SCHEDULER_HOOK_STUBS()                    \
    extern "C" void trace_point(const char*) {}       \
    extern "C" void online_mark_session(uint8_t*) {}  \
    extern "C" void game_yield(uint8_t*) {}
