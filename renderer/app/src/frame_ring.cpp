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

// Publications are counted once the mutex is free again, so that a consumer
// that spins on the count finds the mutex free when it sees the change
// instead of sleeping on it.
void FrameRing::advanceWriteCursor() {
    const int32_t next = (writeCursor + 1) & 3;
    for (;;) {
        std::unique_lock lock(cursorMutex);
        if (next != freeCursor) {
            writeCursor = next;
            break;
        }
        lock.unlock();
        std::this_thread::yield();
    }
    publications.fetch_add(1, std::memory_order_release);
    cursorCondition.notify_all();
}

void FrameRing::repeatPrevious() {
    {
        std::lock_guard lock(cursorMutex);
        readCursor = previousCursor();
    }
    publications.fetch_add(1, std::memory_order_release);
    cursorCondition.notify_all();
}

int32_t FrameRing::take(const std::atomic<bool> &running, bool *morePending, const std::atomic<bool> *errand) {
    auto asked = [&] { return errand != nullptr && errand->load(std::memory_order_acquire); };
    std::unique_lock lock(cursorMutex);
    if (readCursor == writeCursor && running && !asked()) {
        const uint32_t seen = publications.load(std::memory_order_relaxed);
        lock.unlock();
        spinUntil([&] { return publications.load(std::memory_order_acquire) != seen || !running || asked(); });
        lock.lock();
    }
    cursorCondition.wait(lock, [&] { return readCursor != writeCursor || !running || asked(); });
    if (!running) {
        return -1;
    }
    if (readCursor == writeCursor) {
        return Errand;
    }
    const int32_t slot = readCursor;
    readCursor = (readCursor + 1) & 3;
    if (morePending != nullptr) {
        *morePending = writeCursor != readCursor;
    }
    return slot;
}

void FrameRing::finish() {
    std::lock_guard lock(cursorMutex);
    freeCursor = (freeCursor + 1) & 3;
}

bool FrameRing::hasPending() {
    std::lock_guard lock(cursorMutex);
    return readCursor != writeCursor;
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
