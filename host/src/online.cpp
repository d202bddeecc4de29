/*
 * Both entry points print one notice to stderr and report failure: false from the dialogs, 1 from
 * the self-test.
 */
#include "host/online.h"

#include <cstdio>

namespace host {
namespace {

void not_available() {
    std::fprintf(stderr, "[online] online play is not available in this build\n");
}

}  // namespace

bool run_online_dialogs(bool, const std::filesystem::path&) {
    not_available();
    return false;
}

int online_dialog_selftest() {
    not_available();
    return 1;
}

}  // namespace host
