#pragma once
// The records of the stream threads: an image to read from a pack, and an
// image read, decoded and uploaded, waiting for the upload thread.
#include <cstdint>
#include <memory>
#include <string>

#include "dlr/textures/file_system.h"
#include "dlr/textures/texture.h"

namespace DLR {

struct StreamRequest {
    uint32_t fileSystemIndex = 0;
    std::string relativePath;
    bool fromPreload = false;
    // The pack's file system, held by the request so that the stream threads
    // never read the replacement map.
    std::shared_ptr<FileSystem> fileSystem;
    // The replacement state's generation when queued; older results are
    // dropped.
    uint64_t generation = 0;
};

struct StreamedTexture {
    std::unique_ptr<Texture> texture;  // its upload has completed
    uint32_t fileSystemIndex = 0;
    std::string relativePath;
    bool fromPreload = false;
    uint64_t generation = 0;
};

}  // namespace DLR
