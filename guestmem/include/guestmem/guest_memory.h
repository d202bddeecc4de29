#pragma once
// The guest memory model: a 4 GiB window whose first 512 MiB are the guest's
// memory. Guest address A (0x80000000-based, sign-extended in registers)
// lives at offset A - 0x80000000. 32-bit words are in host byte order, so
// 16-bit accesses use A ^ 2 and 8-bit accesses A ^ 3.
#include <cstddef>
#include <cstdint>

namespace zrv {

inline constexpr uint64_t kGuestWindowSize = 0x100000000ull;  // reserved, no access
inline constexpr uint32_t kGuestMemorySize = 0x20000000u;     // read/write part
inline constexpr uint32_t kGuestBase = 0x80000000u;           // guest address of offset 0
inline constexpr uint32_t kConsoleRamSize = 0x00800000u;      // what the game is told
inline constexpr uint32_t kModMemoryBase = 0x81000000u;
inline constexpr uint32_t kPatchDataAddress = 0x80801000u;
inline constexpr uint32_t kGuestMemoryEnd = 0xA0000000u;

// Offset of a guest address held in a register (64-bit, sign-extended);
// wraps modulo 2^32 so that any value lands inside the 4 GiB window.
inline constexpr uint32_t guest_offset(uint64_t address) {
    return static_cast<uint32_t>(address - 0xFFFFFFFF80000000ull);
}

// Guest address of a host pointer into the window.
inline uint32_t guest_address(const uint8_t* rdram, const void* host) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(host) - rdram) + kGuestBase;
}

// One guest address is reached with several access widths (a halfword
// store, then a word load): these types may alias one another, so the
// compiler keeps such accesses in order.
using guest_s32 [[gnu::may_alias]] = int32_t;
using guest_u32 [[gnu::may_alias]] = uint32_t;
using guest_s16 [[gnu::may_alias]] = int16_t;
using guest_u16 [[gnu::may_alias]] = uint16_t;

// References to guest memory; usable as store targets.
inline guest_s32& mem_w(uint8_t* rdram, uint64_t address) {
    return *reinterpret_cast<guest_s32*>(rdram + guest_offset(address));
}
inline guest_u32& mem_wu(uint8_t* rdram, uint64_t address) {
    return *reinterpret_cast<guest_u32*>(rdram + guest_offset(address));
}
inline guest_s16& mem_h(uint8_t* rdram, uint64_t address) {
    return *reinterpret_cast<guest_s16*>(rdram + guest_offset(address ^ 2));
}
inline guest_u16& mem_hu(uint8_t* rdram, uint64_t address) {
    return *reinterpret_cast<guest_u16*>(rdram + guest_offset(address ^ 2));
}
inline int8_t& mem_b(uint8_t* rdram, uint64_t address) {
    return *reinterpret_cast<int8_t*>(rdram + guest_offset(address ^ 3));
}
inline uint8_t& mem_bu(uint8_t* rdram, uint64_t address) {
    return *reinterpret_cast<uint8_t*>(rdram + guest_offset(address ^ 3));
}

// 64-bit values: the high word at A, the low word at A + 4.
inline uint64_t load_u64(uint8_t* rdram, uint64_t address) {
    return (uint64_t(mem_wu(rdram, address)) << 32) | mem_wu(rdram, address + 4);
}
inline void store_u64(uint8_t* rdram, uint64_t address, uint64_t value) {
    mem_wu(rdram, address) = static_cast<uint32_t>(value >> 32);
    mem_wu(rdram, address + 4) = static_cast<uint32_t>(value);
}

// Copies between a big-endian byte stream (cartridge image, save data) and
// guest memory: stream byte i is guest byte A + i.
void copy_to_guest(uint8_t* rdram, uint32_t address, const uint8_t* src, size_t size);
void copy_from_guest(uint8_t* rdram, uint8_t* dst, uint32_t address, size_t size);

}  // namespace zrv
