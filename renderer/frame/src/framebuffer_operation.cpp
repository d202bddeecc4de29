/*
 * Builds framebuffer operation records, setting the type together with the matching payload, and
 * hashes read ranges.
 */
#include "dlr/frame/framebuffer_operation.h"

#include <cstring>

#include <xxhash.h>

namespace DLR {

// Packs the fields one after another instead of hashing the struct itself, whose padding bytes
// could differ between equal ranges.
uint64_t FramebufferReadRange::hash() const {
    // Has to hold every field put below; adding a field means enlarging it.
    uint8_t bytes[30];
    uint8_t *p = bytes;
    auto put = [&p](const auto &value) {
        std::memcpy(p, &value, sizeof(value));
        p += sizeof(value);
    };
    put(address);
    put(siz);
    put(fmt);
    put(left);
    put(top);
    put(right);
    put(bottom);
    put(lineWidth);
    put(ditherPattern);
    return XXH3_64bits(bytes, size_t(p - bytes));
}

FramebufferOperation createTileCopy(uint64_t tileCopyId, const FramebufferReadRange &readRange) {
    FramebufferOperation operation;
    operation.type = FramebufferOperation::Type::CreateTileCopy;
    operation.createTileCopy = {readRange.address, tileCopyId, readRange};
    return operation;
}

FramebufferOperation reinterpretTile(uint64_t sourceId, uint8_t sourceSiz, uint8_t sourceFmt, uint64_t destinationId,
                                     uint8_t destinationSiz, uint8_t destinationFmt, bool ulScaleS, bool ulScaleT,
                                     uint32_t texelShiftS, uint32_t texelShiftT, uint32_t texelMaskS,
                                     uint32_t texelMaskT, uint64_t tlutHash, uint32_t tlutType) {
    FramebufferOperation operation;
    operation.type = FramebufferOperation::Type::ReinterpretTile;
    // Values are matched to members by position, so this order must follow the struct's
    // declaration; swapping neighbours of the same type would still compile.
    operation.reinterpretTile = {sourceId,    sourceSiz,   sourceFmt,  destinationId, destinationSiz,
                                 destinationFmt, ulScaleS,  ulScaleT,   texelShiftS,   texelShiftT,
                                 texelMaskS,  texelMaskT,  tlutHash,   tlutType};
    return operation;
}

}  // namespace DLR
