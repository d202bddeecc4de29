#pragma once
// A pack's "dlr-low-mip-cache.bin": small versions of its replacement
// images in their GPU formats, records back to back, each level's data at
// a file offset that is a multiple of 512 so that it is copied to its
// texture straight from one upload buffer holding the whole file.
#include <cstdint>
#include <memory>
#include <vector>

#include "dlr/textures/replacement_map.h"
#include "rhi/rhi.h"

namespace DLR {

constexpr const char *LowMipCacheFileName = "dlr-low-mip-cache.bin";

// Creates a texture per record whose name the map does not hold yet and
// records one barrier call and the level copies on commandList; the map
// and totalMemory change only on success. False, with nothing recorded and
// nothing kept, for a record with a wrong magic or version or one that
// reaches past the file. Of two records of one file with one name the
// later stays; the earlier's texture goes to released, which the caller
// keeps until the command list has run.
bool loadLowMipCache(rhi::RenderDevice *device, rhi::RenderCommandList *commandList, const uint8_t *bytes,
                     uint64_t size, std::unique_ptr<rhi::RenderBuffer> &uploadBuffer,
                     LowMipCacheTextures &lowMipTextures, uint64_t &totalMemory,
                     std::vector<std::unique_ptr<Texture>> &released);

}  // namespace DLR
