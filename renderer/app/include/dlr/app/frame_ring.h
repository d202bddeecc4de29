#pragma once
// What the workload and present queues share: the cursors of a ring of four
// slots, and an id that a thread publishes and others wait for.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace DLR {

// Each side writes its cursors on a cache line of its own and reads the
// other's without a lock, so a hand-over to a consumer that spins moves one
// line; the mutex and condition serve only a consumer that sleeps.
struct FrameRing {
    // The producer's: the slot it fills, published when advanced.
    alignas(64) std::atomic<int32_t> writeCursor{0};
    // The producer's last reading of freeCursor: the ring was not full by it,
    // and freeCursor only moves on, so it is read again only when it says full.
    int32_t seenFree;
    // The consumer's (repeatPrevious sets it too): the next slot it takes.
    alignas(64) std::atomic<int32_t> readCursor{0};
    // The consumer's: the slot of the last finished item, onto which the
    // producer never advances. Apart from readCursor, which the producer's
    // reading of this would take from the consumer.
    alignas(64) std::atomic<int32_t> freeCursor;
    // A consumer that found nothing sleeps on these; whoever changes what it
    // waits for takes the mutex before the wake, so none is missed.
    alignas(64) std::mutex cursorMutex;
    std::condition_variable cursorCondition;

    explicit FrameRing(int32_t freeCursor_) : seenFree(freeCursor_), freeCursor(freeCursor_) {}

    // Publishes the slot at writeCursor; polls while the next one is the free
    // slot (the consumer finishes without a wake-up).
    void advanceWriteCursor();
    int32_t previousCursor() const {
        const int32_t write = writeCursor.load(std::memory_order_acquire);
        return write <= 0 ? 3 : write - 1;
    }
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
    bool hasPending() const;

private:
    // Wakes a consumer asleep on the condition.
    void wake();
};

// Apart from the ring's lines: its waiter spins on latest while the ring's
// consumer writes its own.
struct alignas(64) PublishedId {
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
