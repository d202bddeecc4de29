#include "host/online.h"

#include <cstdio>

namespace host {
namespace {

void not_available() {
    std::fprintf(stderr, "[online] online play is not available in this build\n");
}

}  // namespace

void online_set_loopback(bool) {}

bool online_host(int32_t, int32_t, int32_t) {
    not_available();
    return false;
}

bool online_join(const std::string&, int32_t) {
    not_available();
    return false;
}

bool online_is_connected() {
    return false;
}

std::string online_status_text() {
    return "offline";
}

uint32_t online_desync_count() {
    return 0;
}

void online_close() {}

bool run_online_dialogs(bool, const std::filesystem::path&) {
    not_available();
    return false;
}

int online_dialog_selftest() {
    not_available();
    return 1;
}

}  // namespace host
