#pragma once
// A matrix group: how the transforms recorded under one group id are
// interpolated between game frames.
#include <cstdint>
#include <string>

namespace DLR {

// Modes from positionMode to perspectiveMode: 0 off, 1 on, 2 automatic.
struct TransformGroup {
    static constexpr uint32_t DefaultId = 0xFFFFFFFF;

    uint32_t id = 0;
    uint8_t decompose = 0;
    uint8_t positionMode = 0;
    uint8_t rotationMode = 0;
    uint8_t scaleMode = 0;
    uint8_t skewMode = 0;
    uint8_t perspectiveMode = 0;
    uint8_t vertexMode = 0;
    uint8_t texcoordMode = 0;
    uint8_t tileMode = 0;
    uint8_t lookAtMode = 0;
    uint8_t orderMode = 0;
    uint8_t aspectMode = 0;
    uint8_t editable = 0;

    // The group every workload starts with.
    static constexpr TransformGroup defaults() {
        TransformGroup g;
        g.id = DefaultId;
        g.decompose = 1;
        g.positionMode = g.rotationMode = g.scaleMode = g.skewMode = g.perspectiveMode = 2;
        g.tileMode = 2;
        g.lookAtMode = 2;
        g.orderMode = 1;
        return g;
    }

    // "0x<id> (POS .. EDIT ..)", as the developer tools list a group.
    std::string toString() const;

    friend bool operator==(const TransformGroup &, const TransformGroup &) = default;
};

}  // namespace DLR
