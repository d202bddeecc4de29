#pragma once
// A synthetic cartridge behind the game's DMA queue: the PI copies a chunk
// at once and queues its completion, the dma thread's receive blocks (a
// GuestExit) once none is queued, and the waiting copy's yield lets the dma
// thread complete what the PI finished and start the next request. A test
// program defines the three routines once with ZRV_CARTRIDGE_DMA() and
// fills kit::cartridge().rom.
#include <cstdint>
#include <deque>
#include <vector>

#include "call.h"
#include "recompiled/funcs.h"

namespace kit {

struct Cartridge {
    std::vector<uint8_t> rom;
    std::deque<uint32_t> messages;

    // A ROM of `size` bytes of a fixed pattern, nothing pending.
    void fill(uint32_t size) {
        messages.clear();
        rom.resize(size);
        for (uint32_t i = 0; i < size; ++i) {
            rom[i] = byte(i);
        }
    }
    static uint8_t byte(uint32_t at) { return uint8_t(at * 29 + (at >> 8)); }
};

inline Cartridge& cartridge() {
    static Cartridge c;
    return c;
}

}  // namespace kit

#define ZRV_CARTRIDGE_DMA()                                                                                 \
    extern "C" void osPiStartDma_zrv(uint8_t* rdram, zrv_context* ctx) {                                    \
        auto& cart = ::kit::cartridge();                                                                    \
        const uint32_t from = uint32_t(ctx->r7), ram = zrv::mem_wu(rdram, uint32_t(ctx->r29) + 0x10),       \
                       size = zrv::mem_wu(rdram, uint32_t(ctx->r29) + 0x14);                                \
        for (uint32_t i = 0; i < size; ++i) {                                                               \
            zrv::mem_bu(rdram, ram + i) = from + i < cart.rom.size() ? cart.rom[from + i] : 0;              \
        }                                                                                                   \
        cart.messages.push_back(0);                                                                         \
    }                                                                                                       \
    extern "C" void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx) {                                      \
        auto& cart = ::kit::cartridge();                                                                    \
        if (cart.messages.empty()) {                                                                        \
            throw ::kit::GuestExit{"osRecvMesg_zrv", uint32_t(ctx->r4)};                                    \
        }                                                                                                   \
        zrv::mem_wu(rdram, uint32_t(ctx->r5)) = cart.messages.front();                                     \
        cart.messages.pop_front();                                                                          \
    }                                                                                                       \
    extern "C" void game_yield(uint8_t* rdram) {                                                            \
        zrv_context thread{};                                                                               \
        zrv::init_context(&thread);                                                                         \
        thread.r29 = ::kit::sx(0x80380000);                                                                 \
        try {                                                                                               \
            func_800830B0(rdram, &thread);                                                                  \
        } catch (const ::kit::GuestExit&) {                                                                 \
        }                                                                                                   \
    }
