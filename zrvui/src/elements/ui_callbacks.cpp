#include "zrvui/ui_callbacks.h"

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

}  // namespace zrvui
