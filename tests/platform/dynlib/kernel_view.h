#pragma once
// What the kernel shows the loader about its threads and its memory map.
#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZRV_HIDE_WAIT_CHANNEL = 1,  // /proc/self/task/T/wchan cannot be opened
    ZRV_HIDE_SYSCALL = 2,       // nor /proc/self/task/T/syscall
    ZRV_HIDE_MAP_QUERY = 4,     // the memory map answers no query of one mapping
};
void zrv_test_hide_from_loader(unsigned what);

#ifdef __cplusplus
}
#endif
