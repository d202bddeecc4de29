#pragma once
// Cartridge DMA: reads of the ROM and the save memory, writes of the save
// memory, carried out at once against the ROM and save buffers.
#include <cstdint>

namespace zrv {

inline constexpr uint32_t kSaveRegionStart = 0x08000000u;
inline constexpr uint32_t kRomRegionStart = 0x10000000u;

// Direction 0 reads from the cartridge into guest memory; any other value
// writes guest memory to the cartridge. A completed transfer posts message
// 0 to the guest queue mq.
void do_dma(uint8_t* rdram, uint32_t mq, uint32_t guest_address, uint32_t physical_address, uint32_t size,
            uint32_t direction);

// How many bytes of a transfer of `size` bytes from `offset` lie inside a
// buffer of `have` bytes.
inline uint32_t dma_bytes_in_range(uint64_t have, uint64_t offset, uint32_t size) {
    return offset >= have ? 0 : uint32_t(have - offset < size ? have - offset : size);
}

// Copies the part of a transfer that lies inside a buffer of `have` bytes to
// guest memory and zero-fills the rest; the number of bytes that were inside.
uint32_t copy_clipped_to_guest(uint8_t* rdram, uint32_t guest_address, const uint8_t* buffer, uint64_t have,
                               uint64_t offset, uint32_t size);

// Copies ROM bytes from a physical address (>= 0x10000000) to guest memory;
// bytes past the end of the ROM image arrive as zero (with a warning).
void copy_rom_to_guest(uint8_t* rdram, uint32_t guest_address, uint32_t physical_address, uint32_t size);

}  // namespace zrv
