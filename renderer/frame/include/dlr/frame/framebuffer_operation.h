#pragma once
// A framebuffer operation recorded on the display-list side and performed by
// the thread that draws: WriteChanges applies what the CPU wrote into a
// framebuffer's memory to its render target, CreateTileCopy copies an area
// of a render target into a tile copy, ReinterpretTile converts a tile copy
// into one that reads the same bytes in another pixel size or format.
#include <cstdint>

namespace DLR {

// The area of a framebuffer a texture load reads, in pixels of the
// framebuffer image (right and bottom exclusive).
struct FramebufferReadRange {
    uint32_t address = 0;
    uint8_t siz = 0;
    uint8_t fmt = 0;  // the framebuffer's last write format
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t lineWidth = 0;  // pixels per texture line
    uint32_t ditherPattern = 0;

    bool isUsable() const { return top < bottom && left < right; }
    // The field values alone, in order: equal ranges give equal keys
    // whatever their padding holds.
    uint64_t hash() const;

    friend bool operator==(const FramebufferReadRange &, const FramebufferReadRange &) = default;
};

struct FramebufferOperation {
    enum class Type : uint32_t {
        Unknown = 0,
        WriteChanges = 1,
        CreateTileCopy = 2,
        ReinterpretTile = 3,
    };

    struct WriteChanges {
        uint32_t address = 0;
        uint64_t changeId = 0;
    };

    struct CreateTileCopy {
        uint32_t address = 0;
        uint64_t tileCopyId = 0;
        FramebufferReadRange readRange;
    };

    struct ReinterpretTile {
        uint64_t sourceId = 0;
        uint8_t sourceSiz = 0;
        uint8_t sourceFmt = 0;
        uint64_t destinationId = 0;
        uint8_t destinationSiz = 0;
        uint8_t destinationFmt = 0;
        uint8_t ulScaleS = 0;
        uint8_t ulScaleT = 0;
        uint32_t texelShiftS = 0;
        uint32_t texelShiftT = 0;
        uint32_t texelMaskS = 0;
        uint32_t texelMaskT = 0;
        uint64_t tlutHash = 0;  // 0: the tile reads no palette
        uint32_t tlutType = 0;
    };

    Type type = Type::Unknown;
    // The fields of the kind in type; the others stay zero.
    WriteChanges writeChanges;
    CreateTileCopy createTileCopy;
    ReinterpretTile reinterpretTile;

    static FramebufferOperation writeChangesOperation(uint32_t address, uint64_t changeId) {
        FramebufferOperation operation;
        operation.type = Type::WriteChanges;
        operation.writeChanges = {address, changeId};
        return operation;
    }
};

// The builders of the operations the display-list side records.
FramebufferOperation createTileCopy(uint64_t tileCopyId, const FramebufferReadRange &readRange);
FramebufferOperation reinterpretTile(uint64_t sourceId, uint8_t sourceSiz, uint8_t sourceFmt, uint64_t destinationId,
                                     uint8_t destinationSiz, uint8_t destinationFmt, bool ulScaleS, bool ulScaleT,
                                     uint32_t texelShiftS, uint32_t texelShiftT, uint32_t texelMaskS,
                                     uint32_t texelMaskT, uint64_t tlutHash, uint32_t tlutType);

}  // namespace DLR
