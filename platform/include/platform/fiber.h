#pragma once
// Fibers (ConvertThreadToFiber, CreateFiber, SwitchToFiber, DeleteFiber)
// come with the game's cooperative processes, on Boost.Context.
//
// A fiber is a separately scheduled stack within one host thread. Switching
// is symmetric: any fiber may switch to any other fiber of its thread. A
// deleted fiber's stack is released as it is, without unwinding: nothing
// with a destructor may be alive on a fiber's stack when it is deleted.
#include <cstddef>
#include <cstdint>

#include <boost/context/detail/fcontext.hpp>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZRV_FIBER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZRV_FIBER_SANITIZED 1
#endif
#endif

namespace platform {

using FiberStart = void (*)(void* param);

// Fiber-local storage slots (FlsAlloc); see fls_alloc below.
inline constexpr uint32_t kFlsSlots = 8;
inline constexpr uint32_t kFlsOutOfIndexes = 0xFFFFFFFFu;

struct FiberRecord {
    boost::context::detail::fcontext_t context = nullptr;  // where it continues while suspended
    void* mapping = nullptr;                                // guard page and stack
    size_t mapping_size = 0;
    const void* stack_bottom = nullptr;  // lowest usable byte (the initial fiber's once it left)
    size_t stack_size = 0;
    FiberStart start = nullptr;
    void* param = nullptr;
    bool initial = false;
    void* asan_fake_stack = nullptr;
    void* tsan_fiber = nullptr;
    void* fls[kFlsSlots] = {};  // unused by a thread's initial record
};
using Fiber = FiberRecord*;

namespace fiber_detail {
extern thread_local constinit FiberRecord* t_current;
// Sanitizer bookkeeping around a switch (sanitized builds only).
void before_switch(FiberRecord* from, FiberRecord* to);
void after_switch(FiberRecord* self, FiberRecord* from, bool fresh);
}  // namespace fiber_detail

// The calling thread as a fiber. A thread that already is one gets the
// fiber it runs on (the record of its initial stack, or the fiber now
// running). Never fails.
Fiber convert_thread_to_fiber();

// The fiber running on the calling thread, or null when the thread was
// never converted.
Fiber current_fiber();

// A new fiber that runs start(param) on a stack of stack_size bytes (rounded
// up to whole pages) with a guard page below it. The start routine must
// never return; a fiber ends only by being deleted. Null on failure, with
// the system's error code in last_fiber_error().
Fiber create_fiber(size_t stack_size, FiberStart start, void* param);
unsigned long last_fiber_error();

// Suspends the running fiber and continues `fiber` where it last switched
// away (or at its start routine). The calling thread must be a fiber.
// Inline: the game's processes switch several times per frame.
inline void switch_to_fiber(Fiber fiber) {
    FiberRecord* from = fiber_detail::t_current;
    if (fiber == from) {
        return;
    }
    fiber_detail::t_current = fiber;
#if defined(ZRV_FIBER_SANITIZED)
    fiber_detail::before_switch(from, fiber);
#endif
    const boost::context::detail::transfer_t t = boost::context::detail::jump_fcontext(fiber->context, from);
    auto* previous = static_cast<FiberRecord*>(t.data);
    previous->context = t.fctx;
#if defined(ZRV_FIBER_SANITIZED)
    fiber_detail::after_switch(from, previous, false);
#endif
}

// Releases a fiber made by create_fiber that is not running. Deleting the
// thread's initial fiber record only forgets it.
void delete_fiber(Fiber fiber);

// Fiber-local storage (FlsAlloc, FlsGetValue, FlsSetValue): per slot, one
// value for every fiber made by create_fiber, and one for each thread,
// which its initial fiber shares. When delete_fiber releases a fiber, the
// slot's callback receives the fiber's value if it is not null, on the
// deleting thread; a thread's values go to the callbacks when it ends.
// Slots are never freed; kFlsOutOfIndexes when all are taken.
using FlsCallback = void (*)(void* value);
uint32_t fls_alloc(FlsCallback callback);
// Null for a slot never set on the running fiber (or an invalid slot).
void* fls_get_value(uint32_t index);
// False for an invalid slot.
bool fls_set_value(uint32_t index, void* value);

// Fibers made by create_fiber and not yet deleted, over all threads.
size_t live_fiber_count();

}  // namespace platform
