// A library that takes the real-time signal SIGRTMIN+4 for itself as it
// loads: ignored, or with a handler that restarts what it interrupts.
#include <signal.h>
#include <string.h>

#ifndef ZRV_TEST_IGNORE
static void on_signal(int signal) { (void)signal; }
#endif

__attribute__((constructor)) static void take_signal(void) {
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sigemptyset(&sa.sa_mask);
#ifdef ZRV_TEST_IGNORE
    sa.sa_handler = SIG_IGN;
#else
    sa.sa_handler = on_signal;
    sa.sa_flags = SA_RESTART;
#endif
    sigaction(SIGRTMIN + 4, &sa, NULL);
}
