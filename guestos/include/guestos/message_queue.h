#pragma once
// Message queues in guest memory, and the external message queue through
// which host threads post messages for the game. Host threads never touch a
// guest queue: the guest thread holding the turn delivers their messages.
#include <cstdint>

namespace guestos {

// Offsets in the guest message queue record (32-bit words).
namespace mesg_queue_field {
inline constexpr uint32_t recv_waiters = 0x00;  // thread queue, id mq
inline constexpr uint32_t send_waiters = 0x04;  // thread queue, id mq + 4
inline constexpr uint32_t valid_count = 0x08;
inline constexpr uint32_t first = 0x0C;
inline constexpr uint32_t msg_count = 0x10;
inline constexpr uint32_t msg_buffer = 0x14;
}  // namespace mesg_queue_field

// The guest's blocking flag.
inline constexpr int32_t kMesgBlock = 1;

enum class MessageSource : uint32_t {
    Timer = 0,
    SP = 1,
    SI = 2,
    AI = 3,
    VI = 4,
    PI = 5,
    DP = 6,
};

// Per source: keep a message whose guest queue is full and retry it later
// (true), or drop it (false).
struct MessageQueueControl {
    bool requeue_timer = false;
    bool requeue_sp = false;
    bool requeue_si = false;
    bool requeue_ai = false;
    bool requeue_vi = false;
    bool requeue_pi = false;
    bool requeue_dp = false;
};

struct QueuedMessage {
    uint32_t queue;
    uint32_t message;
    bool jam;
    bool requeue_if_full;
};

// Stored once, before any thread of the OS layer runs.
void set_message_queue_control(const MessageQueueControl& control);
bool requeue_flag(MessageSource source);

// Guest operations; results are the guest's: 0 done, -1 full or empty when
// not blocking. Send and jam from a host thread that is not a game thread
// post the message and return 0.
void create_message_queue(uint8_t* rdram, uint32_t mq, uint32_t buffer, int32_t count);
int32_t send_message(uint8_t* rdram, uint32_t mq, uint32_t message, int32_t flag);
int32_t jam_message(uint8_t* rdram, uint32_t mq, uint32_t message, int32_t flag);
int32_t receive_message(uint8_t* rdram, uint32_t mq, uint32_t out, int32_t flag);  // out 0: discard

// Cores, on the thread holding the turn.
bool message_queue_send(uint8_t* rdram, uint32_t mq, uint32_t message, bool jam, bool block);
bool message_queue_recv(uint8_t* rdram, uint32_t mq, uint32_t out, bool block);

// Delivers every waiting external message once, without blocking; messages
// that do not fit are posted again (kept) or dropped by their flag.
void deliver_external_messages(uint8_t* rdram);

// From any thread; never blocks.
void send_queued_message(uint32_t mq, uint32_t message, bool jam, MessageSource source);
void enqueue_external_message(uint32_t mq, uint32_t message, bool jam, bool requeue_if_full);

// Waits for one external message (timeout_ms < 0: no time-out) and delivers
// it. The caller then runs the yield check.
void wait_for_external_message(uint8_t* rdram, int64_t timeout_ms);

}  // namespace guestos
