#pragma once
// Fibers (ConvertThreadToFiber, CreateFiber, SwitchToFiber, DeleteFiber)
// come with the game's cooperative processes, on Boost.Context.
//
// A fiber is a separately scheduled stack within one host thread. Switching
// is symmetric: any fiber may switch to any other fiber of its thread. A
// deleted fiber's stack is released as it is, without unwinding: nothing
// with a destructor may be alive on a fiber's stack when it is deleted.
#include <cstddef>

namespace platform {

struct FiberRecord;
using Fiber = FiberRecord*;
using FiberStart = void (*)(void* param);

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
void switch_to_fiber(Fiber fiber);

// Releases a fiber made by create_fiber that is not running. Deleting the
// thread's initial fiber record only forgets it.
void delete_fiber(Fiber fiber);

// Fibers made by create_fiber and not yet deleted, over all threads.
size_t live_fiber_count();

}  // namespace platform
