// The lockstep hooks of online play. Sessions are not part of this build
// (nothing is ever connected), and outside a session each hook leaves guest
// memory and the registers as they are.
#include "host/hook_points.h"

extern "C" void online_exchange_inputs(uint8_t*) {}

extern "C" void online_override_seed(zrv_context*) {}

extern "C" void online_publish_tick(uint8_t*) {}

extern "C" void online_mark_session(uint8_t*) {}
