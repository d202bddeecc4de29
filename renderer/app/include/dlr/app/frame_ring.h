#pragma once
// What the workload and present queues share: the cursors of a ring of four
// slots, and an id that a thread publishes and others wait for.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace DLR {

struct FrameRing {
    int32_t readCursor = 0;
    int32_t writeCursor = 0;
    // Slot of the last finished item; the producer never advances onto it.
    int32_t freeCursor;
    std::mutex cursorMutex;
    std::condition_variable cursorCondition;
    // Raised by every publication once the cursors are written and the mutex
    // is free, so a consumer can spin on it for a moment before it sleeps on
    // the condition.
    std::atomic<uint32_t> publications{0};

    explicit FrameRing(int32_t freeCursor_) : freeCursor(freeCursor_) {}

    // Publishes the slot at writeCursor; polls while the next one is the free
    // slot (the consumer finishes without a wake-up).
    void advanceWriteCursor();
    int32_t previousCursor() const { return writeCursor <= 0 ? 3 : writeCursor - 1; }
    // The consumer takes the last published slot again.
    void repeatPrevious();
    // Waits for a published slot and takes it; -1 once running is false,
    // Errand when none waits and errand is set (raised under cursorMutex).
    // morePending tells whether a newer slot already waits.
    static constexpr int32_t Errand = -2;
    int32_t take(const std::atomic<bool> &running, bool *morePending = nullptr,
                 const std::atomic<bool> *errand = nullptr);
    // The consumer finished the oldest slot it holds.
    void finish();
    // A slot waits to be taken.
    bool hasPending();
};

struct PublishedId {
    uint64_t value = 0;
    std::atomic<uint64_t> latest{0};  // value, readable without the mutex
    std::mutex mutex;
    std::condition_variable condition;

    // Blocks while the value is below id and running holds.
    void waitFor(uint64_t id, const std::atomic<bool> &running);
    void publish(uint64_t id);
    uint64_t get();
};

}  // namespace DLR
