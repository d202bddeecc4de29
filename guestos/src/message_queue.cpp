#include "guestos/message_queue.h"

#include <atomic>
#include <vector>

#include "guestos/threads.h"
#include "internal.h"
#include "guestmem/guest_memory.h"

namespace guestos {
namespace {

std::atomic<uint32_t> g_requeue_mask{0};

// The queue this host thread's guest thread sent to last, the slot it wrote
// there and the waiter it woke last: a thread that answers requests writes
// them again soon after it wakes.
thread_local uint32_t t_last_sent = 0;
thread_local uint32_t t_last_slot = 0;
thread_local uint32_t t_last_woken = 0;

int32_t& field(uint8_t* rdram, uint32_t mq, uint32_t offset) {
    return zrv::mem_w(rdram, mq + offset);
}

bool queue_full(uint8_t* rdram, uint32_t mq) {
    return field(rdram, mq, mesg_queue_field::valid_count) >= field(rdram, mq, mesg_queue_field::msg_count);
}

bool queue_empty(uint8_t* rdram, uint32_t mq) {
    return field(rdram, mq, mesg_queue_field::valid_count) == 0;
}

// i % count without a division for the indices a queue in order gives
// (0 <= i < 2 count); any other the same as i % count.
int32_t wrap_index(int32_t i, int32_t count) {
    if (count > 0 && i >= 0) [[likely]] {
        if (i < count) {
            return i;
        }
        if (i - count < count) {
            return i - count;
        }
    }
    return i % count;
}

// Puts the caller on a waiting list and gives the turn away until woken.
void wait_on(uint8_t* rdram, uint32_t waiters) {
    const uint32_t self = detail::t_current_thread;
    if (self == 0) {
        detail::fatal_wait_without_thread();
    }
    detail::queue_insert(rdram, waiters, self);
    run_next_thread_and_wait(rdram);
    // Woken by a send or receive on the queue, which it reads and writes next.
    detail::prefetch_for_write(rdram + zrv::guest_offset(waiters));
    if (t_last_sent != 0) {
        detail::prefetch_for_write(rdram + zrv::guest_offset(t_last_sent));
        detail::prefetch_for_write(rdram + zrv::guest_offset(t_last_slot));
    }
    if (t_last_woken != 0) {
        detail::prefetch_for_write(rdram + zrv::guest_offset(t_last_woken));
    }
}

// Makes the first thread on a waiting list ready.
[[gnu::always_inline]] inline void wake_first(uint8_t* rdram, uint32_t waiters) {
    if (detail::head_word(rdram, waiters) != 0) {
        t_last_woken = detail::queue_pop(rdram, waiters);
        detail::schedule(rdram, t_last_woken);
    }
}

// The send and receive themselves, inline in the guest's calls.
[[gnu::always_inline]] inline bool send_to(uint8_t* rdram, uint32_t mq, uint32_t message, bool jam, bool block) {
    // A waiting receiver's record is written below: fetched beside the slot.
    if (uint32_t receiver = field(rdram, mq, mesg_queue_field::recv_waiters); receiver != 0) {
        detail::prefetch_for_write(rdram + zrv::guest_offset(receiver));
    }
    while (queue_full(rdram, mq)) {
        if (!block) {
            return false;
        }
        wait_on(rdram, mq + mesg_queue_field::send_waiters);
    }
    int32_t& first = field(rdram, mq, mesg_queue_field::first);
    int32_t& valid = field(rdram, mq, mesg_queue_field::valid_count);
    int32_t count = field(rdram, mq, mesg_queue_field::msg_count);
    int32_t slot;
    if (jam) {
        first = wrap_index(first + count - 1, count);
        slot = first;
    } else {
        slot = wrap_index(first + valid, count);
    }
    uint32_t buffer = zrv::mem_wu(rdram, mq + mesg_queue_field::msg_buffer);
    t_last_slot = buffer + 4u * static_cast<uint32_t>(slot);
    zrv::mem_wu(rdram, t_last_slot) = message;
    valid += 1;
    wake_first(rdram, mq + mesg_queue_field::recv_waiters);
    return true;
}

[[gnu::always_inline]] inline bool receive_from(uint8_t* rdram, uint32_t mq, uint32_t out, bool block) {
    while (queue_empty(rdram, mq)) {
        if (!block) {
            return false;
        }
        // The send that wakes this thread fills the slot at first: it comes
        // beside the queue's record.
        const uint32_t slot = zrv::mem_wu(rdram, mq + mesg_queue_field::msg_buffer) +
                              4u * static_cast<uint32_t>(field(rdram, mq, mesg_queue_field::first));
        wait_on(rdram, mq + mesg_queue_field::recv_waiters);
        __builtin_prefetch(rdram + zrv::guest_offset(slot), 0, 3);
    }
    int32_t& first = field(rdram, mq, mesg_queue_field::first);
    int32_t count = field(rdram, mq, mesg_queue_field::msg_count);
    if (out != 0) {
        uint32_t buffer = zrv::mem_wu(rdram, mq + mesg_queue_field::msg_buffer);
        zrv::mem_wu(rdram, out) = zrv::mem_wu(rdram, buffer + 4u * static_cast<uint32_t>(first));
    }
    first = wrap_index(first + 1, count);
    field(rdram, mq, mesg_queue_field::valid_count) -= 1;
    wake_first(rdram, mq + mesg_queue_field::send_waiters);
    return true;
}

// Delivers one external message without blocking; false when it did not fit
// and is to be kept. Into `keep_room_in` it goes only while a slot stays free
// after it: that queue's sender is about to post its own message there.
bool deliver_one(uint8_t* rdram, const QueuedMessage& m, uint32_t keep_room_in = 0) {
    if (m.queue == 0) {
        return true;  // no queue registered for its event: dropped
    }
    const bool fits = m.queue != keep_room_in || field(rdram, m.queue, mesg_queue_field::valid_count) + 1 <
                                                     field(rdram, m.queue, mesg_queue_field::msg_count);
    if (fits && message_queue_send(rdram, m.queue, m.message, m.jam, false)) {
        return true;
    }
    return !m.requeue_if_full;
}

void deliver_queued(uint8_t* rdram, uint32_t keep_room_in);

// Host messages first, where any wait: most message operations find none.
inline void deliver_pending(uint8_t* rdram, uint32_t keep_room_in) {
    detail::throw_if_stopping();
    if (detail::external_queue().size_approx() != 0) [[unlikely]] {
        deliver_queued(rdram, keep_room_in);
    }
}

// Posting goes through a producer of the posting thread's own, so that a
// thread's messages come out in its order and short-lived threads' producers
// are handed on cleanly.
moodycamel::ProducerToken& producer_token() {
    thread_local moodycamel::ProducerToken token(detail::external_queue());
    return token;
}

int32_t guest_send(uint8_t* rdram, uint32_t mq, uint32_t message, bool jam, int32_t flag) {
    if (!detail::t_is_game_thread) {
        enqueue_external_message(mq, message, jam, false);
        return 0;
    }
    t_last_sent = mq;
    // Host messages go first. Before a blocking send they leave the thread's
    // own message a slot in the queue it posts to: messages that piled up
    // while no guest thread ran can fill a queue as no console could, and a
    // thread that posts to its own queue would then wait for itself for good.
    // Those that don't fit are kept or dropped as for a full queue. A send
    // that does not block cannot wait, so it finds the queue as they leave it.
    const bool block = flag == kMesgBlock;
    deliver_pending(rdram, block ? mq : 0);
    const bool done = send_to(rdram, mq, message, jam, block);
    detail::yield_check(rdram);
    return done ? 0 : -1;
}

}  // namespace

void set_message_queue_control(const MessageQueueControl& c) {
    const bool flags[] = {c.requeue_timer, c.requeue_sp, c.requeue_si, c.requeue_ai,
                          c.requeue_vi,    c.requeue_pi, c.requeue_dp};
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 7; ++i) {
        mask |= flags[i] ? 1u << i : 0u;
    }
    g_requeue_mask.store(mask);
}

bool requeue_flag(MessageSource source) {
    return (g_requeue_mask.load(std::memory_order_relaxed) >> static_cast<uint32_t>(source)) & 1u;
}

void create_message_queue(uint8_t* rdram, uint32_t mq, uint32_t buffer, int32_t count) {
    field(rdram, mq, mesg_queue_field::recv_waiters) = 0;
    field(rdram, mq, mesg_queue_field::send_waiters) = 0;
    field(rdram, mq, mesg_queue_field::valid_count) = 0;
    field(rdram, mq, mesg_queue_field::first) = 0;
    field(rdram, mq, mesg_queue_field::msg_count) = count;
    zrv::mem_wu(rdram, mq + mesg_queue_field::msg_buffer) = buffer;
}

bool message_queue_send(uint8_t* rdram, uint32_t mq, uint32_t message, bool jam, bool block) {
    return send_to(rdram, mq, message, jam, block);
}

bool message_queue_recv(uint8_t* rdram, uint32_t mq, uint32_t out, bool block) {
    return receive_from(rdram, mq, out, block);
}

int32_t send_message(uint8_t* rdram, uint32_t mq, uint32_t message, int32_t flag) {
    return guest_send(rdram, mq, message, false, flag);
}

int32_t jam_message(uint8_t* rdram, uint32_t mq, uint32_t message, int32_t flag) {
    return guest_send(rdram, mq, message, true, flag);
}

int32_t receive_message(uint8_t* rdram, uint32_t mq, uint32_t out, int32_t flag) {
    deliver_pending(rdram, 0);
    bool done = receive_from(rdram, mq, out, flag == kMesgBlock);
    detail::yield_check(rdram);
    return done ? 0 : -1;
}

void deliver_external_messages(uint8_t* rdram) {
    deliver_pending(rdram, 0);
}

namespace {
void deliver_queued(uint8_t* rdram, uint32_t keep_room_in) {
    auto& queue = detail::external_queue();
    thread_local std::vector<QueuedMessage> kept;
    QueuedMessage m;
    // Only what is waiting now: a busy producer cannot keep the pass going.
    for (size_t waiting = queue.size_approx(); waiting > 0 && queue.try_dequeue(m); --waiting) {
        if (!deliver_one(rdram, m, keep_room_in)) {
            kept.push_back(m);
        }
    }
    if (!kept.empty()) {
        // Tried once per pass; posted again in their order.
        queue.enqueue_bulk(producer_token(), kept.begin(), kept.size());
        kept.clear();
    }
}
}  // namespace

void send_queued_message(uint32_t mq, uint32_t message, bool jam, MessageSource source) {
    enqueue_external_message(mq, message, jam, requeue_flag(source));
}

void enqueue_external_message(uint32_t mq, uint32_t message, bool jam, bool requeue_if_full) {
    detail::external_queue().enqueue(producer_token(), QueuedMessage{mq, message, jam, requeue_if_full});
}

void wait_for_external_message(uint8_t* rdram, int64_t timeout_ms) {
    detail::throw_if_stopping();
    auto& queue = detail::external_queue();
    QueuedMessage m;
    if (timeout_ms < 0) {
        queue.wait_dequeue(m);
    } else if (!queue.wait_dequeue_timed(m, timeout_ms * 1000)) {
        detail::throw_if_stopping();
        return;
    }
    detail::throw_if_stopping();
    if (!deliver_one(rdram, m)) {
        queue.enqueue(producer_token(), m);
    }
}

}  // namespace guestos

#if defined(__SANITIZE_THREAD__)
// The lock-free queues hand their blocks over with fences, which the race
// detector does not follow (the queue's own header says so); their own
// internals are left out of its reports. Our code around them is checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:moodycamel::ConcurrentQueue\n";
}
#endif
