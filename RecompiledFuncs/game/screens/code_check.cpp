// The check of an entered six-symbol code against the game's code list,
// and the starts of the three special modes.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kEntryComplete = int32_t(0x802575A4);
constexpr int32_t kCodeList = int32_t(0x800A77D8);  // words, 0 ends
constexpr int32_t kPosition = 0x43C;
constexpr int32_t kPhaseTitle = 1;
constexpr int32_t kPhaseSpecial = 18;
constexpr int32_t kSpecialTrack = 589;

using Frame = StackFrame<0x18, 0>;

// The steps every special mode start shares up to its banner, with the
// background value `background`.
void prepare(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t background) {
    MEM_H(0, game_state) = kPhaseSpecial;
    func_80071E40(rdram, ctx);
    func_8006C810(rdram, ctx);
    call1(rdram, ctx, func_80071024, background);
    call1(rdram, ctx, func_80005A90, kSpecialTrack);
}

// The steps after the banner, loading overlay `overlay`.
void load(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t overlay) {
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    call1(rdram, ctx, func_80002184, 384);
    call1(rdram, ctx, func_80005BD0, overlay);
}

}  // namespace

// A complete entry is packed (first symbol in the top 4 of 24 bits) and
// looked up in the code list: 0x8014C3EA = its position or -1; the symbols
// are cleared. The option codes follow. Nothing in game phase 1.
ZRV_FUNC void func_8003B378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_H(0, game_state) == kPhaseTitle) {
        return;
    }
    Frame::enter(rdram, ctx);
    if (MEM_H(0, kEntryComplete) == 1) {
        int32_t value = 0;
        for (int32_t i = 0; i < 6; ++i) {
            value = (value << 4) | (MEM_HU(2 * i, code_symbols) & 0xF);
        }
        const int32_t p = current_process(rdram);
        MEM_H(0, matched_code) = -1;
        MEM_W(kPosition, p) = 0;
        for (int32_t at = kCodeList; MEM_W(0, at) != 0; at = ADD32(at, 4)) {
            if (MEM_W(0, at) == value && MEM_H(0, matched_code) == -1) {
                MEM_H(0, matched_code) = MEM_W(kPosition, p);
            }
            MEM_W(kPosition, p) = ADD32(MEM_W(kPosition, p), 1);
        }
        for (int32_t i = 0; i < 6; ++i) {
            MEM_H(2 * i, code_symbols) = 0;
        }
    }
    func_8006F0F0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8003B498(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    prepare(rdram, ctx, 1);
    call3(rdram, ctx, func_80004448, int32_t(0x800B4494), 160, 50);
    load(rdram, ctx, 30);
    func_803E1540_s24(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = the player whose buttons the game reads (its low half), a1 = the
// reveal's size (1: three texts of fourteen, else two of nine).
ZRV_FUNC void func_8003B518(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame2 = StackFrame<0x20, 2>;
    Frame2::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    ctx->r17 = U32(ctx->r5) & 0xFFFF;
    prepare(rdram, ctx, 0);
    call3(rdram, ctx, func_80004448, int32_t(0x800B43FC), 160, 50);
    load(rdram, ctx, 30);
    call1(rdram, ctx, func_803E37A4_s24, S32(ctx->r16));
    if ((U32(ctx->r2) & 0xFFFF) == U32(match::kYes)) {
        if (ctx->r17 == 1) {
            call2(rdram, ctx, func_803E3588_s24, 3, 14);
        } else {
            call2(rdram, ctx, func_803E3588_s24, 2, 9);
        }
    }
    Frame2::leave(rdram, ctx);
}

ZRV_FUNC void func_8003B5D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    prepare(rdram, ctx, 2);
    call3(rdram, ctx, func_80093D50, text_style, int32_t(0x800B42E4), 16);
    MEM_H(0, text_x) = 160;
    MEM_H(0, text_y) = 84;
    MEM_H(0, int32_t(0x80169C7A)) = -1;
    call1(rdram, ctx, func_80004808, int32_t(0x800B452C));
    load(rdram, ctx, 29);
    func_802B6718_s23(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Process body: func_8002FDD4, then the process ends.
ZRV_FUNC void func_8003B684(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8002FDD4(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
