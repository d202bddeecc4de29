#pragma once
// The hand-over of element events to mods' callbacks: every event is copied
// once per registered callback into a process-wide lock-free queue, which a
// game thread drains.
#include <concurrentqueue/concurrentqueue.h>

#include "zrv/context.h"
#include "zrvui/element.h"

namespace zrvui {

struct QueuedCallback {
    ResourceId resource;
    Event event;
    UICallback callback;
};

moodycamel::ConcurrentQueue<QueuedCallback>& ui_callback_queue();

// Never blocks; an item the queue cannot take is dropped.
void queue_ui_callback(ResourceId resource, const Event& event, const UICallback& callback);

// Game thread, no UI context open: calls each queued callback's guest
// function with a0 = the element, a1 = the 16-byte event record written at
// the caller's argument area (sp), a2 = the user data, under the callback's
// context. Items of contexts that are gone and events without a record are
// dropped; sp is as it was on return.
void run_ui_callbacks(uint8_t* rdram, zrv_context* ctx);

}  // namespace zrvui
