#include <cstdio>

#include "host/crash_report.h"

int main(int argc, char** argv) {
    host::install_crash_handlers();
    std::fprintf(stderr, "[host] this build has no game start yet; see the README\n");
    return 1;
}
