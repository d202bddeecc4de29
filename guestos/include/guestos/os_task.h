#pragma once
// The signal-processor task record as the game fills it in guest memory:
// sixteen 32-bit words in host byte order, pointers as guest addresses.
#include <cstdint>

namespace guestos {

struct OSTask {
    uint32_t type;  // 1 graphics, 2 audio
    uint32_t flags;
    uint32_t ucode_boot;
    uint32_t ucode_boot_size;
    uint32_t ucode;
    uint32_t ucode_size;
    uint32_t ucode_data;
    uint32_t ucode_data_size;
    uint32_t dram_stack;
    uint32_t dram_stack_size;
    uint32_t output_buff;
    uint32_t output_buff_size;
    uint32_t data_ptr;
    uint32_t data_size;
    uint32_t yield_data_ptr;
    uint32_t yield_data_size;
};
static_assert(sizeof(OSTask) == 64);

inline constexpr uint32_t kGraphicsTask = 1;
inline constexpr uint32_t kAudioTask = 2;

}  // namespace guestos
