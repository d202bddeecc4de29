#pragma once
// Event lengths of the test's game data (code included), shared by the
// sequencer tests and the sound program's cartridge image.
#include <cstdint>

namespace seq {

inline uint8_t length_of(uint8_t code) {
    switch (code) {
        case 0x07: case 0x09: case 0x11: case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1E: case 0x1F:
        case 0x20:
            return 3;
        case 0x13:
            return 4;
        case 0x14: case 0x15:
            return 5;
        case 0x08: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x12:
        case 0x16: case 0x17:
            return 2;
        default:
            return 1;
    }
}

}  // namespace seq
