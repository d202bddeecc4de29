#pragma once
// The object pool's own code for the tests of its callers. The library
// RecompiledFuncs_test_real_object_pool compiles object_pool.cpp a second
// time with its functions named real_func_..., and their callees named
// pool_func_... (stand-ins below), so a test that fakes the rest of the game
// still runs the real object makers:
//
//   ZRV_REAL_OBJECT_MAKER(func_8006DA14)  // records, then runs the real one
//
// The stand-ins: the allocator takes the free list's first record
// (free_objects chains the records a test wants handed out), a palette load
// answers slot 0, the frame set-up and the releases do nothing, and the
// fatal stop throws GuestExit as its fake does.
#include <cstdint>
#include <initializer_list>

#include "fakes.h"
#include "game_memory.h"

extern "C" {
void real_func_8006DA14(uint8_t* rdram, zrv_context* ctx);
void real_func_8006DA5C(uint8_t* rdram, zrv_context* ctx);
void real_func_8006DAF4(uint8_t* rdram, zrv_context* ctx);
void real_func_8006DBC8(uint8_t* rdram, zrv_context* ctx);
void real_func_8006DCD8(uint8_t* rdram, zrv_context* ctx);
void real_func_8006DC34(uint8_t* rdram, zrv_context* ctx);
}

#define ZRV_REAL_OBJECT_MAKER(name) ZRV_KIT_FORM_(name, real_##name(rdram, ctx);)

namespace kit {

// The free list holds `records`, in that order, and nothing else.
inline void free_objects(const GameMemory& m, std::initializer_list<uint32_t> records) {
    uint32_t link = addr::kObjectFreeList;
    for (uint32_t r : records) {
        m.w(link) = r;
        link = r;
    }
    m.w(link) = 0;
}

// A maker's first frame for a base of 0: the script word at `script` names
// the animation-table word at `table_word`, which holds the address of a
// frame record (zeros) just after it.
inline void first_frame(const GameMemory& m, uint32_t script, uint32_t table_word) {
    m.w(script) = table_word;
    m.w(table_word) = table_word + 0x10;
}

}  // namespace kit
