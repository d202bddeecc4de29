/*
 * Passes UI events on to callbacks in guest code. queue_ui_callback puts the event, its resource
 * and the callback into a concurrent queue; run_ui_callbacks drains it later, writes the event as
 * four words into guest memory and calls the guest function with the resource id, the record's
 * address and the user data in r4 to r6.
 */
#include "zrvui/ui_callbacks.h"

#include <bit>

#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"

namespace zrvui {

namespace {
moodycamel::ConcurrentQueue<QueuedCallback> queue;
}  // namespace

moodycamel::ConcurrentQueue<QueuedCallback>& ui_callback_queue() { return queue; }

void queue_ui_callback(ResourceId resource, const Event& event, const UICallback& callback) {
    // Each producing thread gets its own implicit producer; enqueue fails
    // (and the item is dropped) only when the queue cannot allocate one.
    queue.enqueue(QueuedCallback{resource, event, callback});
}

namespace {

// The event's words at record (zeroed first); false for a type mods never get.
bool write_event_record(uint8_t* rdram, int32_t record, const Event& event) {
    uint32_t words[4] = {uint32_t(event.type), 0, 0, 0};
    switch (event.type) {
    case EventType::Click: {
        const auto& click = std::get<EventClick>(event.variant);
        words[1] = std::bit_cast<uint32_t>(click.x);
        words[2] = std::bit_cast<uint32_t>(click.y);
        break;
    }
    case EventType::Focus: words[1] = std::get<EventFocus>(event.variant).active ? 1 : 0; break;
    case EventType::Hover: words[1] = std::get<EventHover>(event.variant).active ? 1 : 0; break;
    case EventType::Enable: words[1] = std::get<EventEnable>(event.variant).active ? 1 : 0; break;
    case EventType::Drag: {
        const auto& drag = std::get<EventDrag>(event.variant);
        words[1] = std::bit_cast<uint32_t>(drag.x);
        words[2] = std::bit_cast<uint32_t>(drag.y);
        words[3] = uint32_t(drag.phase);
        break;
    }
    case EventType::Update: break;
    case EventType::MenuAction: words[1] = uint32_t(std::get<EventMenuAction>(event.variant).action); break;
    // Returns before anything is written, and the caller then drops the item; Text events end
    // here.
    default: return false;
    }
    for (int i = 0; i < 4; ++i) zrv::mem_w(rdram, record + 4 * i) = int32_t(words[i]);
    return true;
}

}  // namespace

void run_ui_callbacks(uint8_t* rdram, zrv_context* ctx) {
    const int32_t record = int32_t(ctx->r29);
    // The record fills the 16 bytes from the old stack pointer up. Lowering r29 by 16 keeps the
    // callback's stack, which grows downwards, clear of it: with r29 at 0x1000 the record is at
    // 0x1000 and the callback starts at 0x0FF0.
    ctx->r29 = uint64_t(int64_t(record - 16));
    QueuedCallback item;
    while (queue.try_dequeue(item)) {
        // The context may have been destroyed since the event was queued. Both skips come before
        // open, so open and close stay paired.
        if (!item.callback.context.exists()) continue;
        if (!write_event_record(rdram, record, item.event)) continue;
        item.callback.context.open();
        // Registers hold 32-bit values sign-extended to 64 bits, hence the casts through int32_t
        // and int64_t.
        ctx->r4 = uint64_t(int64_t(int32_t(item.resource.id)));
        ctx->r5 = uint64_t(int64_t(record));
        ctx->r6 = uint64_t(int64_t(int32_t(item.callback.userdata)));
        ::get_function(int32_t(item.callback.callback))(rdram, ctx);
        item.callback.context.close();
    }
    ctx->r29 = uint64_t(int64_t(record));
}

}  // namespace zrvui
