#include "dlr/app/frame_ring.h"

#include <thread>

namespace DLR {
namespace {

// About as long as the lightweight semaphore spins before it sleeps: the
// queues hand over one record a frame, mostly to a thread already waiting.
constexpr int SpinCount = 10000;

// Spins while changed() is false; true once it turned true.
template <typename Changed>
bool spinUntil(Changed changed) {
    for (int i = 0; i < SpinCount; i++) {
        if (changed()) {
            return true;
        }
        std::atomic_signal_fence(std::memory_order_acquire);
    }
    return false;
}

}  // namespace

void FrameRing::wake() {
    { std::lock_guard lock(cursorMutex); }
    cursorCondition.notify_all();
}

void FrameRing::advanceWriteCursor() {
    const int32_t next = (writeCursor.load(std::memory_order_relaxed) + 1) & 3;
    while (next == seenFree) {
        seenFree = freeCursor.load(std::memory_order_acquire);
        if (next == seenFree) {
            std::this_thread::yield();
        }
    }
    writeCursor.store(next, std::memory_order_release);
    wake();
}

void FrameRing::repeatPrevious() {
    readCursor.store(previousCursor(), std::memory_order_release);
    wake();
}

int32_t FrameRing::take(const std::atomic<bool> &running, bool *morePending, const std::atomic<bool> *errand) {
    auto asked = [&] { return errand != nullptr && errand->load(std::memory_order_acquire); };
    auto pending = [&] {
        return readCursor.load(std::memory_order_acquire) != writeCursor.load(std::memory_order_acquire);
    };
    for (;;) {
        if (!pending() && running && !asked() && !spinUntil([&] { return pending() || !running || asked(); })) {
            std::unique_lock lock(cursorMutex);
            cursorCondition.wait(lock, [&] { return pending() || !running || asked(); });
        }
        if (!running) {
            return -1;
        }
        int32_t slot = readCursor.load(std::memory_order_acquire);
        const int32_t write = writeCursor.load(std::memory_order_acquire);
        if (slot == write) {
            if (asked()) {
                return Errand;
            }
            continue;
        }
        // repeatPrevious may have moved the cursor since: then read again.
        const int32_t next = (slot + 1) & 3;
        if (readCursor.compare_exchange_strong(slot, next, std::memory_order_acq_rel)) {
            if (morePending != nullptr) {
                *morePending = writeCursor.load(std::memory_order_acquire) != next;
            }
            return slot;
        }
    }
}

void FrameRing::finish() {
    freeCursor.store((freeCursor.load(std::memory_order_relaxed) + 1) & 3, std::memory_order_release);
}

bool FrameRing::hasPending() const {
    return readCursor.load(std::memory_order_acquire) != writeCursor.load(std::memory_order_acquire);
}

// An id seen in latest is taken from there: the publisher may still hold the
// mutex it wrote it under, and taking the mutex would sleep on it.
void PublishedId::waitFor(uint64_t id, const std::atomic<bool> &running) {
    if (latest.load(std::memory_order_acquire) >= id) {
        return;
    }
    if (running && spinUntil([&] { return latest.load(std::memory_order_acquire) >= id || !running; }) &&
        latest.load(std::memory_order_acquire) >= id) {
        return;
    }
    std::unique_lock lock(mutex);
    condition.wait(lock, [&] { return value >= id || !running; });
}

void PublishedId::publish(uint64_t id) {
    {
        std::lock_guard lock(mutex);
        value = id;
        latest.store(id, std::memory_order_release);
    }
    condition.notify_all();
}

uint64_t PublishedId::get() {
    std::lock_guard lock(mutex);
    return value;
}

}  // namespace DLR
