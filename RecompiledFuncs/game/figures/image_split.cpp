// The split of a fighter into seven images that fly apart off the screen
// while the untouchable fighter moves beside the opponent, and the seven
// images that fly back together onto it.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcSavedCursor = 0x3CC;
constexpr int32_t kProcArrived = 0x414;
constexpr int32_t kProcLastImage = 0x420;
constexpr int32_t kProcSavedVx = 0x434;
constexpr int32_t kProcSavedVy = 0x438;
constexpr int32_t kProcSource = 0x440;
constexpr int32_t kProcImageNumber = 0x444;
constexpr int32_t kImageSpeeds = int32_t(0x800A8238);
constexpr int32_t kImagePalette = int32_t(0x800BC0A4);
constexpr int32_t kFlyApart = int32_t(0x80048074);
constexpr int32_t kFlyTogether = int32_t(0x80047F20);
constexpr uint32_t kSplitFlags = 0x0120;

// Images 2 to 8, each from its part of script 7 of bank 1, placed on the
// fighter and run by a process of id 0x112 at `entry`; +0x420 = the last
// process. Needs the caller's frame for the stack word.
void make_images(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    ctx->r16 = own_object(rdram);
    MEM_W(kProcSource, current(rdram)) = S32(ctx->r16);
    MEM_W(kProcImageNumber, current(rdram)) = 2;
    do {
        select_animation(rdram, ctx, 1, 7);
        ctx->r4 = MEM_W(kProcImageNumber, current(rdram));
        func_8000D1F4(rdram, ctx);
        ctx->r4 = MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram)));
        ctx->r5 = MEM_W(0x5C, ctx->r16);
        ctx->r6 = MEM_W(0x58, ctx->r16);
        ctx->r7 = 0;
        MEM_W(0x10, ctx->r29) = 0;
        func_8006DBC8(rdram, ctx);
        ctx->r17 = ctx->r2;  // I
        MEM_H(GameObject::character, ctx->r17) = MEM_H(GameObject::character, ctx->r16);
        ctx->r4 = normal_palettes;
        func_8000F098(rdram, ctx);
        ctx->r4 = kImagePalette;
        ctx->r5 = ctx->r17;
        func_8006D5DC(rdram, ctx);
        MEM_H(0x30, ctx->r17) = 0x0200;
        MEM_H(0x1C, ctx->r17) = 81;
        ctx->r4 = ctx->r17;
        ctx->r5 = ctx->r16;
        func_8006E02C(rdram, ctx);
        ctx->r4 = ctx->r17;
        ctx->r5 = S64(object_list);
        func_8000126C(rdram, ctx);
        ctx->r4 = 0x112;
        ctx->r5 = entry;
        func_8005A380(rdram, ctx);
        MEM_W(kProcLastImage, current(rdram)) = S32(ctx->r2);
        MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
        MEM_W(kProcImageNumber, current(rdram)) = ADD32(MEM_W(kProcImageNumber, current(rdram)), 1);
    } while (MEM_W(kProcImageNumber, current(rdram)) != 9);
}

// An image's table speed (dx, dy), the image number made its index.
void image_speed(uint8_t* rdram, int32_t& dx, int32_t& dy) {
    const gpr p = current(rdram);
    MEM_W(kProcImageNumber, p) = ADD32(MEM_W(kProcImageNumber, p), -2);
    const gpr entry = ADD32(kImageSpeeds, MEM_W(kProcImageNumber, p) * 8);
    dx = S32(MEM_W(0, entry));
    dy = S32(MEM_W(4, entry));
}

// The image's palette slot released, the image unlinked and freed, the
// process ended.
void free_image(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr image) {
    ctx->r4 = MEM_HU(0x40, image);
    func_80002C14(rdram, ctx);
    ctx->r4 = image;
    ctx->r5 = S64(object_list);
    func_80001730(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

}  // namespace

// The split (action code 0x20A): the fighter keeps moving through the
// preamble, plays script 7 of bank 1, sends seven images flying apart,
// turns untouchable and moves beside the opponent, then reassembles.
// Never returns.
ZRV_FUNC void func_80047B0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r8 = current(rdram);
    MEM_W(kProcSavedVx, ctx->r8) = MEM_W(GameObject::vel_x, ctx->r16);
    MEM_W(kProcSavedVy, ctx->r8) = MEM_W(GameObject::vel_y, ctx->r16);
    set_state(rdram, 0x20A);
    ctx->r4 = ctx->r16;
    func_800504A0(rdram, ctx);
    MEM_W(GameObject::vel_x, ctx->r16) = MEM_W(kProcSavedVx, current(rdram));
    MEM_W(GameObject::vel_y, ctx->r16) = MEM_W(kProcSavedVy, current(rdram));
    play_set1(rdram, ctx, 3, 7);
    make_images(rdram, ctx, kFlyApart);
    ctx->r4 = 8;
    func_8002A820(rdram, ctx);
    sleep(rdram, ctx, 1);
    ctx->r16 = own_object(rdram);
    clear_motion(rdram, ctx, ctx->r16);
    MEM_W(GameObject::flags, ctx->r16) = S32((U32(MEM_W(GameObject::flags, ctx->r16)) | kSplitFlags) & ~0x0010u);
    func_80049910(rdram, ctx);
    face_opponent(rdram, ctx);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    sleep(rdram, ctx, 10);
    func_80047D50(rdram, ctx);
    end_action(rdram, ctx);
}

// The reassembly: seven images fly together onto the fighter; once the
// last has arrived the fighter can be hit again and shows script 7 of
// bank 1 backwards.
ZRV_FUNC void func_80047D50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    make_images(rdram, ctx, kFlyTogether);
    ctx->r8 = current(rdram);
    MEM_W(kProcImageNumber, ctx->r8) = MEM_W(kProcLastImage, ctx->r8);
    ctx->r4 = 9;
    func_8002A820(rdram, ctx);
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_HU(kProcArrived, MEM_W(kProcImageNumber, current(rdram))) == 0);
    ctx->r16 = own_object(rdram);
    MEM_W(GameObject::flags, ctx->r16) = S32((U32(MEM_W(GameObject::flags, ctx->r16)) & ~kSplitFlags) | 0x0010u);
    ctx->r4 = 3;
    ctx->r5 = 7;
    func_8000DFA8(rdram, ctx);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// A converging image's process: it starts 24 ticks of travel out along its
// table direction and flies back at 1.5 times the speed for 16 ticks,
// marks its arrival, and is freed 3 ticks later.
ZRV_FUNC void func_80047F20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_W(kProcSavedCursor, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    int32_t dx = 0;
    int32_t dy = 0;
    image_speed(rdram, dx, dy);
    move_by(rdram, ctx, ctx->r16, S32(U32(dx) * 24) >> 16, S32(U32(dy) * 24) >> 16);
    MEM_W(GameObject::vel_y, ctx->r16) = -(dy + (dy >> 1));
    ctx->r4 = ctx->r16;
    ctx->r5 = -(dx + (dx >> 1));
    ctx->r6 = 2;
    func_8007F27C(rdram, ctx);
    ctx->r17 = 16;
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameProcess::anim_cursor, current(rdram)) = MEM_W(kProcSavedCursor, current(rdram));
    ctx->r4 = ctx->r16;
    func_8000E20C(rdram, ctx);
    MEM_H(kProcArrived, current(rdram)) = 8;
    sleep(rdram, ctx, 3);
    free_image(rdram, ctx, ctx->r16);
}

// An image's process flying apart: at its table speed until it has left
// the visible window, then freed.
ZRV_FUNC void func_80048074(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    int32_t dx = 0;
    int32_t dy = 0;
    image_speed(rdram, dx, dy);
    MEM_W(GameObject::vel_y, ctx->r16) = dy;
    ctx->r4 = ctx->r16;
    ctx->r5 = dx;
    ctx->r6 = 2;
    func_8007F27C(rdram, ctx);
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_80001CE0(rdram, ctx);
    } while (U32(ctx->r2) == 2);
    free_image(rdram, ctx, ctx->r16);
}
