// The manifest reader over arbitrary text: strict parsing, reading into a
// database and writing it back fail only with the JSON library's errors.
#include <cstdint>
#include <string>

#include "dlr/textures/replacement_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false, false);
    if (value.is_discarded()) {
        return 0;
    }
    DLR::ReplacementDatabase db;
    try {
        value.get_to(db);
    } catch (const nlohmann::json::exception &) {
        return 0;
    }
    for (const DLR::ReplacementTexture &t : db.textures) {
        db.resolveOperation(t.path, t.operation);
        db.resolveShift(t.path, t.shift);
    }
    try {
        const std::string text = nlohmann::json(db).dump(4);
        (void)text;
    } catch (const nlohmann::json::type_error &) {
        // invalid UTF-8 in a text of the manifest
    }
    return 0;
}
