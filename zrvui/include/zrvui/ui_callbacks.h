#pragma once
// The hand-over of element events to mods' callbacks: every event is copied
// once per registered callback into a process-wide lock-free queue, which a
// game thread drains.
#include <concurrentqueue/concurrentqueue.h>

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

}  // namespace zrvui
