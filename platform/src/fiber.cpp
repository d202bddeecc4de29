/*
 * Runs fibers on Boost.Context, giving each created one its own mapped stack, while a converted
 * thread gets a record for the stack it already runs on. The thread-local t_current names the
 * running record; a fiber's first entry and the local-storage calls both depend on it. The two
 * switch hooks bracket a jump so that the sanitizers follow the change of stack. Local-storage
 * indexes are shared by the whole process, but the values belong to a fiber, or to the thread when
 * it runs on its own stack.
 */
#include "platform/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>


#if defined(__SANITIZE_ADDRESS__)
#define ZRV_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZRV_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZRV_FIBER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZRV_FIBER_TSAN 1
#endif
#endif

#if defined(ZRV_FIBER_ASAN)
extern "C" {
void __sanitizer_start_switch_fiber(void** fake_stack_save, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fake_stack_save, const void** bottom_old, size_t* size_old);
void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
}
#endif
#if defined(ZRV_FIBER_TSAN)
extern "C" {
void* __tsan_get_current_fiber(void);
void* __tsan_create_fiber(unsigned flags);
void __tsan_destroy_fiber(void* fiber);
void __tsan_switch_to_fiber(void* fiber, unsigned flags);
}
#endif

namespace ctx = boost::context::detail;

namespace platform {

namespace fiber_detail {
thread_local constinit FiberRecord* t_current = nullptr;
}  // namespace fiber_detail

using fiber_detail::t_current;

namespace {

std::atomic<size_t> g_live_fibers{0};
thread_local std::unique_ptr<FiberRecord> t_initial;
thread_local unsigned long t_last_error = 0;

// Next free index and also the number handed out; it never goes down, so an index is not reused.
std::atomic<uint32_t> g_fls_next{0};
std::atomic<FlsCallback> g_fls_callbacks[kFlsSlots];

// The thread's own values, released when the thread ends.
struct ThreadFls {
    void* values[kFlsSlots] = {};
    ~ThreadFls() { release(values); }
    static void release(void** values) {
        const uint32_t used = std::min(g_fls_next.load(std::memory_order_acquire), kFlsSlots);
        for (uint32_t i = 0; i < used; ++i) {
            const FlsCallback callback = g_fls_callbacks[i].load(std::memory_order_acquire);
            if (values[i] != nullptr && callback != nullptr) {
                // Runs on the thread that does the release, with the slot still holding its value;
                // null values get no callback.
                callback(values[i]);
            }
            values[i] = nullptr;
        }
    }
};
thread_local ThreadFls t_fls;

void** fls_values() {
    FiberRecord* fiber = t_current;
    // A converted thread keeps using the thread's own table, so values set before the conversion
    // stay visible after it.
    return fiber != nullptr && !fiber->initial ? fiber->fls : t_fls.values;
}

size_t page_size() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

// Sanitizer bookkeeping around one switch: `from` leaves, `to` comes in.
void fiber_detail::before_switch(FiberRecord* from, FiberRecord* to) {
#if defined(ZRV_FIBER_ASAN)
    // Saves the leaving fiber's fake stack in its record, for after_switch to hand back when that
    // fiber runs again.
    __sanitizer_start_switch_fiber(&from->asan_fake_stack, to->stack_bottom, to->stack_size);
#endif
#if defined(ZRV_FIBER_TSAN)
    __tsan_switch_to_fiber(to->tsan_fiber, 0);
#endif
    (void)from;
    (void)to;
}

// On arrival: `self` runs again, `from` is the fiber that switched to it.
void fiber_detail::after_switch(FiberRecord* self_fake_stack_owner, FiberRecord* from, bool fresh) {
#if defined(ZRV_FIBER_ASAN)
    const void* bottom = nullptr;
    size_t size = 0;
    __sanitizer_finish_switch_fiber(fresh ? nullptr : self_fake_stack_owner->asan_fake_stack, &bottom, &size);
    // A converted thread's record starts without stack bounds. They are learned here on the first
    // switch away from it, so that before_switch can name them on the way back.
    if (from->stack_bottom == nullptr) {
        from->stack_bottom = bottom;
        from->stack_size = size;
    }
#endif
    (void)self_fake_stack_owner;
    (void)from;
    (void)fresh;
}

namespace {

// First code on a new stack. The switching side must have set t_current to the new fiber and
// passed the record being left, whose context is saved here so that it can be resumed.
void fiber_entry(ctx::transfer_t t) {
    FiberRecord* from = static_cast<FiberRecord*>(t.data);
    from->context = t.fctx;
    FiberRecord* self = t_current;
    fiber_detail::after_switch(self, from, true);
    self->start(self->param);
    // Nothing lies below this frame to return to, so a start routine has to switch away instead of
    // returning.
    std::fprintf(stderr, "fiber start routine returned\n");
    std::abort();
}

}  // namespace

Fiber convert_thread_to_fiber() {
    // Converting twice gives the same record, so handles already held stay valid.
    if (t_current != nullptr) {
        return t_current;
    }
    t_initial = std::make_unique<FiberRecord>();
    t_initial->initial = true;
#if defined(ZRV_FIBER_TSAN)
    t_initial->tsan_fiber = __tsan_get_current_fiber();
#endif
    t_current = t_initial.get();
    return t_current;
}

Fiber current_fiber() {
    return t_current;
}

Fiber create_fiber(size_t stack_size, FiberStart start, void* param) {
    const size_t page = page_size();
    // Rounds up to whole pages: with 4096-byte pages, 10000 becomes 12288, and the guard page
    // makes the mapping 16384.
    const size_t usable = (stack_size + page - 1) / page * page;
    const size_t total = usable + page;
    void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) {
        t_last_error = static_cast<unsigned long>(errno);
        return nullptr;
    }
    // The stack grows down towards this lowest page, so running off its end faults instead of
    // overwriting other memory.
    if (mprotect(mapping, page, PROT_NONE) != 0) {
        // Read before munmap, which may change errno.
        t_last_error = static_cast<unsigned long>(errno);
        munmap(mapping, total);
        return nullptr;
    }
    auto* fiber = new FiberRecord;
    fiber->mapping = mapping;
    fiber->mapping_size = total;
    fiber->stack_bottom = static_cast<char*>(mapping) + page;
    fiber->stack_size = usable;
    fiber->start = start;
    fiber->param = param;
    // make_fcontext takes the top of the stack, here the end of the mapping.
    fiber->context = ctx::make_fcontext(static_cast<char*>(mapping) + total, usable, fiber_entry);
#if defined(ZRV_FIBER_TSAN)
    fiber->tsan_fiber = __tsan_create_fiber(0);
#endif
    g_live_fibers.fetch_add(1, std::memory_order_relaxed);
    return fiber;
}

unsigned long last_fiber_error() {
    return t_last_error;
}

void delete_fiber(Fiber fiber) {
    // A converted thread's record belongs to t_initial and has no mapping to free.
    if (fiber == nullptr || fiber->initial) {
        return;
    }
    // Callbacks run while the record still exists, but t_current is the caller's, so local-storage
    // calls made inside them reach the caller's values.
    ThreadFls::release(fiber->fls);
#if defined(ZRV_FIBER_TSAN)
    __tsan_destroy_fiber(fiber->tsan_fiber);
#endif
#if defined(ZRV_FIBER_ASAN)
    // The stack goes without unwinding: forget the poisoning of its frames,
    // or a later mapping at the same address would inherit it.
    __asan_unpoison_memory_region(fiber->stack_bottom, fiber->stack_size);
#endif
    munmap(fiber->mapping, fiber->mapping_size);
    delete fiber;
    g_live_fibers.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t fls_alloc(FlsCallback callback) {
    uint32_t index = g_fls_next.load(std::memory_order_relaxed);
    do {
        if (index >= kFlsSlots) {
            return kFlsOutOfIndexes;
        }
    } while (!g_fls_next.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel));
    g_fls_callbacks[index].store(callback, std::memory_order_release);
    return index;
}

void* fls_get_value(uint32_t index) {
    return index < kFlsSlots ? fls_values()[index] : nullptr;
}

bool fls_set_value(uint32_t index, void* value) {
    if (index >= kFlsSlots) {
        return false;
    }
    fls_values()[index] = value;
    return true;
}

size_t live_fiber_count() {
    return g_live_fibers.load(std::memory_order_relaxed);
}

}  // namespace platform
