// The guest's branch to itself: the thread serves its messages for ever.
// Alone in its file, so that game-code tests can link a fake of it.
#include "guestos/message_queue.h"
#include "guestos/threads.h"

void pause_self(uint8_t* rdram) {
    for (;;) {
        guestos::wait_for_external_message(rdram, -1);
        guestos::check_running_queue(rdram);
    }
}
