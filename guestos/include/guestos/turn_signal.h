#pragma once
// The turn's own signal between guest threads, without the scheduling around
// it: signal_turn wakes the thread blocked in wait_for_turn on the same
// context, which spins for it first while its turns mostly come back quickly.
// The hand-over benchmark's baseline passes its turns with these alone.
#include "guestos/threads.h"

namespace guestos::detail {

void signal_turn(UltraThreadContext* next);
void wait_for_turn(UltraThreadContext* self);

}  // namespace guestos::detail
