#include "dlr/app/frame_ring.h"

#include <thread>

namespace DLR {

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
    cursorCondition.notify_all();
}

void FrameRing::repeatPrevious() {
    {
        std::lock_guard lock(cursorMutex);
        readCursor = previousCursor();
    }
    cursorCondition.notify_all();
}

int32_t FrameRing::take(const std::atomic<bool> &running, bool *morePending) {
    std::unique_lock lock(cursorMutex);
    cursorCondition.wait(lock, [&] { return readCursor != writeCursor || !running; });
    if (!running) {
        return -1;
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

void PublishedId::waitFor(uint64_t id, const std::atomic<bool> &running) {
    std::unique_lock lock(mutex);
    condition.wait(lock, [&] { return value >= id || !running; });
}

void PublishedId::publish(uint64_t id) {
    {
        std::lock_guard lock(mutex);
        value = id;
    }
    condition.notify_all();
}

uint64_t PublishedId::get() {
    std::lock_guard lock(mutex);
    return value;
}

}  // namespace DLR
