/*
 * Names and identifies the calling thread through pthread and the gettid system call; a priority
 * request does nothing.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void set_current_thread_name(std::string_view name) {
    char buf[16];
    // At most 15 bytes are kept, leaving room for the terminator.
    size_t n = name.size() < sizeof(buf) - 1 ? name.size() : sizeof(buf) - 1;
    name.copy(buf, n);
    buf[n] = '\0';
    pthread_setname_np(pthread_self(), buf);
}

std::string get_current_thread_name() {
    char buf[16] = {};
    pthread_getname_np(pthread_self(), buf, sizeof(buf));
    return buf;
}

uint32_t current_thread_id() {
    thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void set_current_thread_priority(int) {}

}  // namespace platform
