// The zip pack reader over arbitrary archive bytes: creation and every
// entry's load must stay inside the mapping.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dlr/textures/file_system_zip.h"

namespace {

const std::string &scratchPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/dlr_zip_fuzz_XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        return std::string(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *file = std::fopen(scratchPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (const char *base : {"", "pack"}) {
        auto files = DLR::FileSystemZip::create(scratchPath(), base);
        if (files == nullptr) {
            continue;
        }
        std::vector<uint8_t> buffer;
        const DLR::FileSystemIterator end = files->end();
        for (DLR::FileSystemIterator it = files->begin(); !(it == end); ++it) {
            const uint64_t entrySize = files->getSize(*it);
            // Sizes come from the archive: only small ones are read whole.
            if (entrySize <= (1u << 20)) {
                buffer.resize(entrySize);
                files->load(*it, buffer.data(), entrySize);
            }
            files->exists(files->makeCanonical(*it));
        }
    }
    return 0;
}
