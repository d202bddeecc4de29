#pragma once
// Texture packs for the tests: manifests of a few entries and PNG images of
// a given size, written into a folder or returned as bytes for a zip.
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dlr/textures/replacement_database.h"
#include "temp_folder.h"

namespace pack_test {

struct Entry {
    uint64_t hash;
    std::string path;  // empty: found by its hash text
    std::string operation = "auto";
};

inline std::string manifest(const std::vector<Entry> &entries, uint32_t hashVersion = 5,
                            const std::string &defaultOperation = "stall") {
    std::string text = "{\"configuration\": {\"configurationVersion\": 3, \"hashVersion\": " +
                       std::to_string(hashVersion) + ", \"defaultOperation\": \"" + defaultOperation +
                       "\"}, \"textures\": [";
    for (size_t i = 0; i < entries.size(); i++) {
        const Entry &e = entries[i];
        text += std::string(i > 0 ? "," : "") + "{\"path\": \"" + e.path + "\", \"hashes\": {\"dlr\": \"" +
                DLR::hashToString(e.hash) + "\"}, \"operation\": \"" + e.operation + "\"}";
    }
    return text + "]}";
}

// A PNG of the RGBA8 texels, width x height.
inline std::vector<uint8_t> pngOf(const std::vector<uint8_t> &pixels, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void *context, void *data, int size) {
            auto *v = static_cast<std::vector<uint8_t> *>(context);
            v->insert(v->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        },
        &out, int(width), int(height), 4, pixels.data(), int(width * 4));
    return out;
}

// An RGBA image whose texels tell their position.
inline std::vector<uint8_t> png(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i * 7);
    return pngOf(pixels, width, height);
}

// A low-mip cache of one 4 x 4 RGBA8 record for the image at name.
inline std::vector<uint8_t> lowMipCache(const std::string &name) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {0x434D4F4Cu, 0u, 4u, 4u, 28u, 1u, uint32_t(name.size()), 64u, 16u}) put(v);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.resize(512 + 64, 0x80);
    return bytes;
}

}  // namespace pack_test
