// The game's entry until its translated code is linked in: the shared trap
// of functions that are not translated yet. Weak, so that the translated
// entry replaces it.
#include "guestos/error_handling.h"
#include "zrv/context.h"

extern "C" __attribute__((weak)) void func_80001000(uint8_t*, zrv_context*) {
    guestos::error_handling::show_error_message("func_80001000 is not translated yet");
    ZRV_QUICK_EXIT();
}
