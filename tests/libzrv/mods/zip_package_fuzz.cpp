// libFuzzer target over zip packages in memory: any bytes as a ".zrm".
// Opening and reading every file the mod system asks for must never crash,
// and no read may return more than its cap.
#include <cstdint>
#include <cstdlib>

#include "zrv/mods/mod_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrv::mods::ModOpenError error = zrv::mods::ModOpenError::Good;
    zrv::mods::ZipModFileHandle zip(std::span<const uint8_t>(data, size), error);
    struct Read {
        const char* name;
        uint64_t cap;
    } reads[] = {{"mod.json", zrv::mods::kMaxManifestSize},     {"thumb.dds", zrv::mods::kMaxThumbnailSize},
                 {"thumb.png", zrv::mods::kMaxThumbnailSize},   {"mod_syms.bin", 1u << 20},
                 {"mod_binary.bin", 1u << 20},                  {"patch.bps", 1u << 20},
                 {"MOD.JSON", zrv::mods::kMaxManifestSize}};
    for (const Read& r : reads) {
        bool exists = false;
        bool too_large = false;
        const auto bytes = zip.read_file(r.name, exists, r.cap, &too_large);
        if (bytes.size() > r.cap || (!exists && !bytes.empty()) || (too_large && exists)) {
            std::abort();
        }
        (void)zip.file_exists(r.name);
    }
    return 0;
}
