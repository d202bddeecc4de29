#pragma once
// Checked ranges of guest memory: every renderer read of RDRAM goes through
// here, so a command or record pointing past the guest memory reads nothing.
#include <cstdint>

#include "guestmem/guest_memory.h"

namespace DLR {

// The host pointer of [address, address + length) of the guest memory whose
// address 0 is at rdram, or null when the range leaves the guest memory.
inline uint8_t *rdramRange(uint8_t *rdram, uint32_t address, uint64_t length) {
    if (rdram == nullptr || uint64_t(address) + length > zrv::kGuestMemorySize) {
        return nullptr;
    }
    return rdram + address;
}

inline const uint8_t *rdramRange(const uint8_t *rdram, uint32_t address, uint64_t length) {
    return rdramRange(const_cast<uint8_t *>(rdram), address, length);
}

}  // namespace DLR
