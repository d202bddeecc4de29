#pragma once
// Between the events and renderer-context sources.

namespace guestos::detail {

// Queues a settings change for the Gfx thread.
void queue_update_config_action();

}  // namespace guestos::detail
