#pragma once
// The fighters' horizontal speed words and the object mover of the main
// loop, for scenarios with flights: func_8003DB80, func_8003DB54 and
// func_8006D228 as their texts have them, and one move of an object by its
// speeds.
#include <cstdint>

#include "game_memory.h"
#include "records.h"

namespace kit {

inline constexpr uint32_t kPlayerSpeedP1 = 0x80169984;
inline constexpr uint32_t kPlayerSpeedP2 = 0x80169C58;

// The speed word of the object's player; 0 for an object of neither.
inline uint32_t player_speed_word(uint8_t* rdram, uint32_t object) {
    if (object == zrv::mem_wu(rdram, addr::kPlayer1Object)) {
        return kPlayerSpeedP1;
    }
    return object == zrv::mem_wu(rdram, addr::kPlayer2Object) ? kPlayerSpeedP2 : 0;
}

// The mover: the player's speed as vel_x, the position moved by the
// speeds, vel_y by the gravity.
inline void move_object(const GameMemory& m, uint32_t object) {
    const uint32_t speed = player_speed_word(m.rdram(), object);
    m.w(object + fobj::kVelX) = speed != 0 ? uint32_t(m.w(speed)) : uint32_t(m.w(object + fobj::kVelX));
    m.w(object + fobj::kX) = m.w(object + fobj::kX) + m.w(object + fobj::kVelX);
    m.w(object + fobj::kY) = m.w(object + fobj::kY) + m.w(object + fobj::kVelY);
    m.w(object + fobj::kVelY) = m.w(object + fobj::kVelY) + m.w(object + fobj::kAccelY);
}

}  // namespace kit

// func_8003DB80: a1 into the speed word of a0's player (none: nothing).
#define ZRV_FAKE_PLAYER_SPEED(name)                                                   \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                           \
        ::kit::fakes().enter(#name, rdram, ctx);                                       \
        const uint32_t word = ::kit::player_speed_word(rdram, uint32_t(ctx->r4));      \
        const uint32_t speed = uint32_t(ctx->r5);                                      \
        ::kit::fakes().leave(#name, ctx);                                              \
        if (word != 0) {                                                               \
            zrv::mem_wu(rdram, word) = speed;                                          \
        }                                                                              \
    }

// func_8003DB54: the object's speeds and its player's speed word 0.
#define ZRV_FAKE_STOP(name)                                                           \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                           \
        ::kit::fakes().enter(#name, rdram, ctx);                                       \
        const uint32_t o = uint32_t(ctx->r4);                                          \
        zrv::mem_wu(rdram, o + ::kit::fobj::kVelX) = 0;                                \
        zrv::mem_wu(rdram, o + ::kit::fobj::kVelY) = 0;                                \
        const uint32_t word = ::kit::player_speed_word(rdram, o);                      \
        if (word != 0) {                                                               \
            zrv::mem_wu(rdram, word) = 0;                                              \
        }                                                                              \
        ::kit::fakes().leave(#name, ctx);                                              \
    }

// func_8006D228: a0 = process; v0 = 0x8000 when its object's x word is
// below that of its opponent's object (+0x3BC), signed, else 0x4000.
#define ZRV_FAKE_LEFT_OF_OPPONENT(name)                                                \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                           \
        ::kit::fakes().enter(#name, rdram, ctx);                                       \
        const uint32_t p = uint32_t(ctx->r4);                                          \
        const int32_t own = int32_t(zrv::mem_wu(rdram, zrv::mem_wu(rdram, p + 0x418) + 0x14)); \
        const int32_t other = int32_t(zrv::mem_wu(rdram, zrv::mem_wu(rdram, p + 0x3BC) + 0x14)); \
        ::kit::fakes().leave(#name, ctx);                                              \
        ctx->r2 = own < other ? 0x8000 : 0x4000;                                       \
    }
