#pragma once
// What the code entry and the code screen's row share: the wrap of a
// stepped digit, the marker halfword of each digit value, and the image
// a digit object takes.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "recompiled/funcs.h"

namespace recompiled::game::code_digits {

inline constexpr int32_t kOwn = 0x418;
inline constexpr int32_t kPosition = 0x420;
inline constexpr int32_t kChosenImage = 0x424;
inline constexpr int32_t kStep = 0x42C;

// d below 0 becomes 9, above 9 becomes 0.
inline int32_t wrap(int32_t d) {
    return d < 0 ? 9 : d >= 10 ? 0 : d;
}

// The marker halfword of digit d, through the guarded jump table of `func`.
inline int32_t marker(int32_t d, const char* func, uint32_t at, uint32_t table) {
    switch (d) {
        case 0: return int32_t(0x8012C670);
        case 1: return int32_t(0x8012C672);
        case 2: return int32_t(0x8012C674);
        case 3: return int32_t(0x8012C676);
        case 4: return int32_t(0x8012C678);
        case 5: return int32_t(0x8012C67A);
        case 6: return int32_t(0x8012C680);
        case 7: return int32_t(0x8012C682);
        case 8: return int32_t(0x8012C684);
        case 9: return int32_t(0x8012C686);
        default: switch_error(func, at, table);
    }
}

// Position i takes digit d on `object`: the entered halfword, the marker,
// the image record in the process's +0x424, its palette and its frame.
inline void take(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t object, int32_t i, int32_t d, int32_t marker_at) {
    MEM_H(2 * i, data::code_symbols) = d;
    MEM_H(0, marker_at) = d;
    const int32_t image = MEM_W(4 * d, data::digit_images);
    MEM_W(kChosenImage, current_process(rdram)) = image;
    call2(rdram, ctx, func_8006D5DC, MEM_W(data::SpriteFrame::palette_source, image), object);
    const int32_t chosen = MEM_W(kChosenImage, current_process(rdram));
    call3(rdram, ctx, func_8000E61C, 1, chosen, MEM_HU(data::GameObject::draw_flags, object));
}

}  // namespace recompiled::game::code_digits
