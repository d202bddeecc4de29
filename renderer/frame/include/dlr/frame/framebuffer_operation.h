#pragma once
// A framebuffer operation recorded on the display-list side and performed by
// the thread that draws.
//
// Only WriteChanges exists so far: the tile copies and reinterpretations and
// the setup and record passes come with the framebuffer operations.
#include <cstdint>

namespace DLR {

struct FramebufferOperation {
    enum class Type : uint32_t {
        Unknown = 0,
        // Applies an uploaded change-pool entry to the framebuffer's render target.
        WriteChanges = 1,
    };

    struct WriteChanges {
        uint32_t address = 0;
        uint64_t changeId = 0;
    };

    Type type = Type::Unknown;
    WriteChanges writeChanges;

    static FramebufferOperation writeChangesOperation(uint32_t address, uint64_t changeId) {
        FramebufferOperation operation;
        operation.type = Type::WriteChanges;
        operation.writeChanges = {address, changeId};
        return operation;
    }
};

}  // namespace DLR
