// A native mod library whose loading lasts until the program has been told
// to quit (at most half a minute), found through the program's exports; it
// says so on the standard error stream.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

__attribute__((visibility("default"))) const int32_t zrv_api_version = 1;

__attribute__((constructor)) static void hold_until_quit(void) {
    bool (*exit_requested)(void) = (bool (*)(void))dlsym(RTLD_DEFAULT, "_ZN3zrv14exit_requestedEv");
    if (exit_requested == NULL) {
        fprintf(stderr, "[gate] the program exports no exit flag\n");
        return;
    }
    const struct timespec ms = {0, 1000000};
    for (int i = 0; i < 30000 && !exit_requested(); ++i) nanosleep(&ms, NULL);
    if (exit_requested()) fprintf(stderr, "[gate] the quit came during the load\n");
}
