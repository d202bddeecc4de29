// libFuzzer target over zip packages in memory: any bytes as a ".zrm".
// Opening and reading every file the mod system asks for must never crash,
// and no read may return more than the archive can hold.
#include <cstdint>
#include <cstdlib>

#include "zrv/mods/mod_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrv::mods::ModOpenError error = zrv::mods::ModOpenError::Good;
    zrv::mods::ZipModFileHandle zip(std::span<const uint8_t>(data, size), error);
    for (const char* name : {"mod.json", "thumb.dds", "thumb.png", "mod_syms.bin", "mod_binary.bin", "patch.bps",
                             "MOD.JSON"}) {
        bool exists = false;
        const auto bytes = zip.read_file(name, exists);
        if (bytes.size() > zip.entry_size_limit() || (!exists && !bytes.empty())) {
            std::abort();
        }
        (void)zip.file_exists(name);
    }
    return 0;
}
