// libFuzzer target over the manifest reader: any bytes as "mod.json", with
// and without a settings store. Reading must never crash or throw, and a
// good manifest's id is one plain file name.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/paths.h"
#include "zrv/mods/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    for (bool with_store : {true, false}) {
        zrv::mods::ModManifest manifest;
        zrv::config::Config store;
        std::string param;
        const auto error = zrv::mods::parse_manifest(manifest, bytes, param, with_store ? &store : nullptr);
        if (error == zrv::mods::ModOpenError::Good && !platform::is_safe_path_component(manifest.mod_id)) {
            std::abort();
        }
    }
    return 0;
}
