/*
 * Carries out the guest's PI DMA requests between guest memory and the ROM or the save region.
 * do_dma picks the target by physical address, runs the copy at once and then posts the completion
 * message. ROM reads go through copy_clipped_to_guest, which keeps them inside the image, while
 * save transfers go to the save module after a check of the save type.
 */
#include "zrv/pi.h"

#include <cstdio>
#include <stdexcept>

#include "guestos/error_handling.h"
#include "guestos/message_queue.h"
#include "zrv/game.h"
#include "guestmem/guest_memory.h"
#include "zrv/save.h"

namespace zrv {
namespace {

void check_save_type() {
    const SaveType t = get_save_type();
    if (t != SaveType::Sram && t != SaveType::AllowAll) {
        guestos::error_handling::show_error_message("Attempted to use SRAM saving with other save type");
        guestos::error_handling::quick_exit(__FILE__, __LINE__, "do_dma", 1);
    }
}

}  // namespace

// Copies what the buffer holds and zeroes the remainder, so the guest range is written in full
// either way. If 0x10 of 0x20 bytes are in range, the last 0x10 become zero and 0x10 is returned.
uint32_t copy_clipped_to_guest(uint8_t* rdram, uint32_t guest_address, const uint8_t* buffer, uint64_t have,
                               uint64_t offset, uint32_t size) {
    const uint32_t in_range = dma_bytes_in_range(have, offset, size);
    if (in_range != 0) {
        copy_to_guest(rdram, guest_address, buffer + offset, in_range);
    }
    for (uint32_t k = in_range; k < size; ++k) {
        mem_bu(rdram, guest_address + k) = 0;
    }
    return in_range;
}

// The address must not lie below kRomRegionStart; do_dma tests that first.
void copy_rom_to_guest(uint8_t* rdram, uint32_t guest_address, uint32_t physical_address, uint32_t size) {
    const std::span<const uint8_t> rom = get_rom();
    const uint64_t offset = physical_address - kRomRegionStart;
    if (copy_clipped_to_guest(rdram, guest_address, rom.data(), rom.size(), offset, size) < size) {
        std::fprintf(stderr,
                     "[WARN] PI DMA read past the end of the ROM (phys address 0x%08X, size 0x%X, ROM size 0x%zX); "
                     "the rest reads as zero\n",
                     physical_address, size, rom.size());
    }
}

void do_dma(uint8_t* rdram, uint32_t mq, uint32_t guest_address, uint32_t physical_address, uint32_t size,
            uint32_t direction) {
    // Direction 0 moves data into guest memory, any other value out of it.
    if (direction == 0) {
        if (physical_address >= kRomRegionStart) {
            copy_rom_to_guest(rdram, guest_address, physical_address, size);
        } else if (physical_address < kSaveRegionStart) {
            std::fprintf(stderr, "[WARN] PI DMA read from unknown region, phys address 0x%08X\n", physical_address);
            return;
        } else {
            check_save_type();
            save::copy_save_to_guest(rdram, guest_address, physical_address - kSaveRegionStart, size);
        }
    } else {
        if (physical_address > 0x0FFFFFFFu) {
            throw std::runtime_error("ROM DMA write unimplemented");
        }
        if (physical_address < kSaveRegionStart) {
            std::fprintf(stderr, "[WARN] PI DMA write to unknown region, phys address 0x%08X\n", physical_address);
            return;
        }
        check_save_type();
        save::copy_guest_to_save(rdram, guest_address, physical_address - kSaveRegionStart, size);
    }
    // Sent only after the copy, so whoever receives it finds the data in place. Transfers to
    // unknown regions return earlier and post nothing.
    guestos::send_queued_message(mq, 0, false, guestos::MessageSource::PI);
}

}  // namespace zrv
