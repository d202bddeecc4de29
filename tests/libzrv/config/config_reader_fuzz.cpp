// libFuzzer target over the settings file reader: any bytes as a page
// store's file and as a mod store's file. Loading must not crash, and
// whatever was loaded must survive a save and a second load unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config_round_trip.h"

namespace {

std::filesystem::path scratch;

void remove_scratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

void run(bool mod, const uint8_t* data, size_t size) {
    if (std::string problem = zrv::config::test::round_trip(scratch, mod, data, size); !problem.empty()) {
        std::fprintf(stderr, "%s store: %s\n", mod ? "mod" : "page", problem.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = zrv::config::test::make_round_trip_scratch();
    if (scratch.empty()) {
        std::abort();
    }
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    run(false, data, size);
    run(true, data, size);
    return 0;
}
