// The attract loop: the power-on screen with its controller check (once),
// two title screens, the scripted demonstration, and twice per cycle a
// fighter presentation and a computer-controlled demonstration fight.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPresentation = int32_t(0x80257728);
constexpr int32_t kPairIndex = int32_t(0x800AAEAC);
constexpr int32_t kPairs = int32_t(0x800AAEB0);
constexpr int32_t kPresentationTexts = int32_t(0x800AACF0);
constexpr int32_t kDemoScript = int32_t(0x800A9C0C);
constexpr int32_t kCharacter[] = {choice_p1, choice_p2};
constexpr int32_t kEnergy[] = {player_health_p1, player_health_p2};
constexpr int32_t kEnergyShown[] = {int32_t(0x8014C3BC), int32_t(0x8014C3C0)};
constexpr int32_t kFighterObject[] = {fighter_object_p1, fighter_object_p2};
constexpr int32_t kFighterProcess[] = {fighter_process_p1, fighter_process_p2};
constexpr int32_t kButtons[] = {input_p1, input_p2};
constexpr int32_t kWordArrays[] = {int32_t(0x801699C8), int32_t(0x80169A28), int32_t(0x80169A88),
                                   int32_t(0x80169AE8), int32_t(0x80169CA0), int32_t(0x80169D10),
                                   int32_t(0x80169E08), int32_t(0x80169E78)};
constexpr int32_t kFull = 166;

// Copies the default text style with x and y and prints a text with it.
void print_styled(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t text, int32_t x, int32_t y) {
    call3(rdram, ctx, func_80093D50, text_style, default_style, 16);
    MEM_H(0, text_x) = x;
    MEM_H(0, text_y) = y;
    call1(rdram, ctx, func_80004808, text);
}

void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, int32_t routine) {
    call2(rdram, ctx, func_8005A380, kind, routine);
}

// Shows background n: the arena on screen and the table's descriptor.
void load_background(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    MEM_H(0, scene_number) = n;
    call1(rdram, ctx, func_800090CC, MEM_W(arena_scenes + 4 * (n & 0xFFFF), 0));
    func_800097A4(rdram, ctx);
}

// The characters of a demonstration entry.
void set_characters(uint8_t* rdram, int32_t entry) {
    MEM_H(0, kCharacter[0]) = MEM_HU(2, entry);
    MEM_H(0, kCharacter[1]) = MEM_HU(4, entry);
}

}  // namespace

// Resets the attract state of the current process (kind 21) and the
// globals of the game flow.
ZRV_FUNC void func_80071D14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    MEM_H(0, selection_mode) = 0;
    MEM_H(GameProcess::combo_hits, ctx->r16) = 4;
    MEM_H(0, int32_t(0x80257700)) = 0;
    MEM_H(GameProcess::kind, ctx->r16) = 21;
    call1(rdram, ctx, func_8006E490, 7);
    MEM_H(GameProcess::action_code, ctx->r16) = SUB32(ctx->r2, 1);
    func_800035EC(rdram, ctx);
    MEM_H(0, int32_t(0x80169928)) = 0;
    for (int32_t a : kWordArrays) {
        MEM_W(0, a) = 1;
        for (int32_t i = 1; i <= 20; ++i) {
            MEM_W(4 * i, a) = 0;
        }
    }
    Frame::leave(rdram, ctx);
}

// The attract entry: the brightness process (step 2048), the screen
// switched on, the state reset, and the process continues as the loop.
ZRV_FUNC void func_80071F0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start_process(rdram, ctx, 257, int32_t(0x80002708));
    MEM_W(GameProcess::anim_cursor, ctx->r2) = 2048;
    func_80071F8C(rdram, ctx);
    func_80071D14(rdram, ctx);
    MEM_H(0, game_state) = 1;
    restart_current_process(rdram, ctx, after_screen_entry);
}

// The attract loop; it never ends by itself.
ZRV_FUNC void func_800713F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80071D14(rdram, ctx);
    MEM_H(0, game_state) = 1;
    for (;;) {
        MEM_H(0, mode_flag) = 0;
        if (MEM_HU(0, control_on) != 0) {
            func_80005630(rdram, ctx);
            call1(rdram, ctx, func_80005A90, 626);
            MEM_H(0, mode_flag) = 1;
        } else {
            func_8007186C(rdram, ctx);
            func_80071A44(rdram, ctx);
        }
        func_80071B80(rdram, ctx);
        func_80071B24(rdram, ctx);
        MEM_H(0, mode_flag) = 0;
        call1(rdram, ctx, func_80005A90, 594);
        MEM_H(0, mode_flag) = 1;
        func_80071514(rdram, ctx);
        MEM_H(0, mode_flag) = 0;
        func_80005630(rdram, ctx);
        call2(rdram, ctx, func_800054A8, 41, 0);
        for (ctx->r16 = 0; ctx->r16 < 2; ctx->r16 = ctx->r16 + 1) {
            func_8005B520(rdram, ctx);
            if (ctx->r16 == 0) {
                func_80005630(rdram, ctx);
            }
            call1(rdram, ctx, func_80070ED0, MEM_HU(0, kPresentation));
            func_80071BD8(rdram, ctx);
        }
    }
}

// The power-on screen: a message while the sound banks load, the audio
// switched on, then the controller check.
ZRV_FUNC void func_80071A44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80001050(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    print_styled(rdram, ctx, int32_t(0x800B8C94), 160, 24);
    sleep_ticks(rdram, ctx, 4);
    func_80082D94(rdram, ctx);
    func_80004FA0(rdram, ctx);
    func_80005994(rdram, ctx);
    func_80005630(rdram, ctx);
    sleep_ticks(rdram, ctx, 2);
    // The frame scheduler builds an audio task only while this word is
    // non-zero; the banks are loaded now, so audio is switched on.
    MEM_W(0, audio_on) = 1;
    func_80001050(rdram, ctx);
    func_8007188C(rdram, ctx);
    MEM_H(0, control_on) = 1;
    call1(rdram, ctx, func_80005A90, 626);
    MEM_H(0, mode_flag) = 1;
    func_8006D380(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The controller check: with no controller the message stays for good;
// with one the game waits for bit 0x800 of a player's game buttons.
ZRV_FUNC void func_8007188C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    const uint32_t players = U32(MEM_W(0, read_count));
    if (players < 2) {
        if (players == 0) {
            func_8006D380(rdram, ctx);
        }
        MEM_H(0, screen_ready) = 1;
        call1(rdram, ctx, func_80093DF0, 0);
        MEM_W(0, backdrop) = plain_backdrop;
        call2(rdram, ctx, func_800054A8, 113, 0);
        call3(rdram, ctx, func_80004220, int32_t(0x800AAEA0), 160, 24);
        print_styled(rdram, ctx, players == 0 ? int32_t(0x800AAD74) : int32_t(0x800AADE8), 160, 52);
        if (players == 0) {
            func_8006D628(rdram, ctx);
            return;
        }
        while ((MEM_HU(0, kButtons[0]) & 0x800) == 0 && (MEM_HU(0, kButtons[1]) & 0x800) == 0) {
            sleep_ticks(rdram, ctx, 1);
        }
    }
    sleep_ticks(rdram, ctx, 4);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8007186C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80071E40(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The first title screen: arena 24 scrolled by 64, the title for 192 ticks.
ZRV_FUNC void func_80071B80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_80008E30, 24);
    MEM_H(0, view_x) = ADD32(MEM_H(0, view_x), 64);
    call1(rdram, ctx, func_8003436C, int32_t(0x800B4D50));
    sleep_ticks(rdram, ctx, 192);
    func_8006D2FC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The second title screen: background 43 with its sound and scroll.
ZRV_FUNC void func_80071B24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80001050(rdram, ctx);
    MEM_H(0, scene_number) = 43;
    call1(rdram, ctx, func_800090CC, int32_t(0x803F1194));
    func_800097A4(rdram, ctx);
    call2(rdram, ctx, func_800054A8, 41, 0);
    call1(rdram, ctx, func_80002184, 320);
    func_80071FB4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The demonstration: the script at 0x800A9C0C played with the energies full
// and the flag at 0x801B3D08 raised for its length.
ZRV_FUNC void func_80071514(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    MEM_H(0, selection_active) = 0;
    MEM_H(0, kEnergy[0]) = kFull;
    MEM_H(0, kEnergy[1]) = kFull;
    MEM_H(0, round_result) = 0;
    ctx->r16 = MEM_HU(0, sound_off);
    MEM_H(0, sound_off) = 1;
    call1(rdram, ctx, func_80005650, 0);
    MEM_W(0, fade_level) = 0x10000;
    MEM_H(0, cpu_level) = 9;
    call1(rdram, ctx, func_800715A4, kDemoScript);
    MEM_H(0, sound_off) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// Plays a demonstration script (a0): 24-byte scene entries, each a fight
// set up on an arena with the two fighters placed and possibly sent into
// given routines, run for its duration; 0xFFFF ends the script, a
// duration of 0 leaves the last scene running.
ZRV_FUNC void func_800715A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the entry.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (;;) {
        func_8006D2FC(rdram, ctx);
        call1(rdram, ctx, func_80005650, 0);
        set_characters(rdram, S32(ctx->r16));
        MEM_W(0, frame_routine) = 0;
        func_8000419C(rdram, ctx);
        MEM_H(0, kEnergy[1]) = kFull;
        MEM_H(0, kEnergy[0]) = kFull;
        MEM_H(0, kEnergyShown[1]) = kFull;
        MEM_H(0, kEnergyShown[0]) = kFull;
        func_80003BA0(rdram, ctx);
        if (MEM_HU(0, ctx->r16) == 0xFFFF) {
            break;
        }
        MEM_B(0, int32_t(0x80257668)) = 255;
        // The background is loaded as everywhere else: the descriptor, then
        // its set-up.
        load_background(rdram, ctx, MEM_HU(0, ctx->r16));
        start_process(rdram, ctx, 9, int32_t(0x80009748));
        set_characters(rdram, S32(ctx->r16));
        func_8000E7D4(rdram, ctx);
        func_8000419C(rdram, ctx);
        MEM_H(GameObject::pos_x, MEM_W(0, kFighterObject[0])) = ADD32(MEM_H(0, view_x), MEM_H(6, ctx->r16));
        MEM_H(GameObject::pos_x, MEM_W(0, kFighterObject[1])) = ADD32(MEM_H(8, ctx->r16), MEM_H(0, view_x));
        for (int32_t p = 0; p < 2; ++p) {
            const int32_t routine = MEM_W(0xC + 4 * p, ctx->r16);
            if (routine != 0) {
                MEM_W(GameProcess::block_ra, MEM_W(0, kFighterProcess[p])) = routine;
            }
        }
        start_process(rdram, ctx, 11, int32_t(0x80070A08));
        start_process(rdram, ctx, 8, int32_t(0x8000B20C));
        func_8006E14C(rdram, ctx);
        if (MEM_HU(0x14, ctx->r16) == 0) {
            break;
        }
        sleep_ticks(rdram, ctx, MEM_HU(0x14, ctx->r16));
        func_8006EE58(rdram, ctx);
        func_80008E94(rdram, ctx);
        ctx->r16 = ADD32(ctx->r16, 24);
    }
    Frame::leave(rdram, ctx);
}

// A fighter presentation (a0): the next index advanced (27 only while the
// hidden fighter is allowed), the scene, its text slid in, 690 ticks shown.
ZRV_FUNC void func_80070ED0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the presentation.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    int32_t next = MEM_HU(0, kPresentation) + 1;
    if (next >= 27 && !(next == 27 && MEM_HU(0, code_flag_b) == 1)) {
        next = 0;
    }
    MEM_H(0, kPresentation) = next;
    call1(rdram, ctx, func_80070F9C, S32(ctx->r16));
    sleep_ticks(rdram, ctx, 4);
    call2(rdram, ctx, func_80071284, MEM_W(kPresentationTexts + 4 * S32(ctx->r16), 0), 13);
    call1(rdram, ctx, func_80005A90, 626);
    MEM_H(0, countdown_done) = 1;
    sleep_ticks(rdram, ctx, 40);
    MEM_H(0, countdown_done) = 0;
    sleep_ticks(rdram, ctx, 640);
    func_8006D2FC(rdram, ctx);
    func_8006C810(rdram, ctx);
    sleep_ticks(rdram, ctx, 10);
    Frame::leave(rdram, ctx);
}

// The presentation scene of character a0: arena 37, its picture objects
// built and held still.
ZRV_FUNC void func_80070F9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_80008E30, 37);
    call1(rdram, ctx, func_80005BD0, 27);
    call1(rdram, ctx, func_80032E38, S32(ctx->r16));
    sleep_ticks(rdram, ctx, 26);
    MEM_H(0, countdown_done) = 1;
    for (gpr o = MEM_W(0, object_list); o != 0; o = MEM_W(0, o)) {
        MEM_W(GameObject::vel_x, o) = 0;
    }
    call2(rdram, ctx, func_800054A8, S32(ctx->r16), 1);
    Frame::leave(rdram, ctx);
}

// Special background a0 + 39.
ZRV_FUNC void func_80071024(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    load_background(rdram, ctx, ADD32(ctx->r4, 39) & 0xFFFF);
    Frame::leave(rdram, ctx);
}

// A demonstration fight of the next pair from the list on a random arena,
// 774 ticks long, then the scene is cleared.
ZRV_FUNC void func_80071BD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80071E40(rdram, ctx);
    const int32_t pair = MEM_HU(0, kPairIndex);
    MEM_H(0, kPairIndex) = pair + 1 >= 18 ? 0 : pair + 1;
    MEM_H(0, kCharacter[0]) = MEM_HU(kPairs + 4 * pair, 0);
    MEM_H(0, kCharacter[1]) = MEM_HU(kPairs + 4 * pair + 2, 0);
    call1(rdram, ctx, func_8006E490, 29);
    MEM_H(0, arena_id) = SUB32(ctx->r2, 1);
    func_8003A6BC(rdram, ctx);
    if (MEM_HU(0, int32_t(0x80169FA4)) == 0) {
        func_80032550(rdram, ctx);
    }
    start_process(rdram, ctx, 21, int32_t(0x8003AA24));
    sleep_ticks(rdram, ctx, 6);
    start_process(rdram, ctx, 11, int32_t(0x80070A08));
    sleep_ticks(rdram, ctx, 768);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    MEM_H(0, countdown_done) = 1;
    MEM_W(0, scroll_speeds) = 0;
    MEM_H(0, int32_t(0x80169BD8)) = 0xFFFF;
    MEM_H(0, int32_t(0x8016993A)) = 0xFFFF;
    func_8000AEE4(rdram, ctx);
    call1(rdram, ctx, func_80005650, 0);
    func_8003B308(rdram, ctx);
    sleep_ticks(rdram, ctx, 48);
    func_80071F8C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80071E40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80071E68(rdram, ctx);
    MEM_H(0, hud_ready) = 0;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80071E68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_H(0, fade_colour) = 0;
    MEM_H(0, second_mode) = 0;
    MEM_H(0, hud_ready) = 1;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80071EB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_H(0, fade_colour) = 0;
    MEM_H(0, second_mode) = 0;
    MEM_H(0, draw_setting) = 1;
    MEM_H(0, hud_ready) = 0;
    func_80005630(rdram, ctx);
    func_8006C810(rdram, ctx);
    sleep_ticks(rdram, ctx, 2);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80071F8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_800020E0, 32);
    func_80071FB4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80071FB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80071FDC(rdram, ctx);
    sleep_ticks(rdram, ctx, 6);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80071FDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8006C810(rdram, ctx);
    func_8006D380(rdram, ctx);
    MEM_H(0, hud_ready) = 0;
    MEM_H(0, draw_setting) = 1;
    Frame::leave(rdram, ctx);
}

// The picture object of the image descriptor at 0x803E1540 (overlay 12):
// its frame size and graphics slot from the descriptor, at (72, 13),
// priority 50, in the main list; v0 the object.
ZRV_FUNC void func_800717AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the object.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_800061DC, 12);
    MEM_B(0, overlay_in_use) = 255;
    MEM_W(0x10, ctx->r29) = 1;
    ctx->r7 = 0;
    call3(rdram, ctx, func_8006DBC8, framebuffer_end, 0, 0);
    ctx->r16 = ctx->r2;
    MEM_H(GameObject::width, ctx->r16) = MEM_HU(SpriteFrame::width, framebuffer_end);
    MEM_H(GameObject::height, ctx->r16) = MEM_HU(SpriteFrame::height, framebuffer_end);
    ctx->r6 = MEM_HU(GameObject::resource, ctx->r16);
    ctx->r7 = 1;
    call2(rdram, ctx, func_80080538, MEM_W(GameObject::create_param, ctx->r16), MEM_W(SpriteFrame::image, framebuffer_end));
    MEM_H(GameObject::resource, ctx->r16) = S32(ctx->r2);
    MEM_H(GameObject::pos_x, ctx->r16) = 72;
    MEM_H(GameObject::pos_y, ctx->r16) = 13;
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 1;
    MEM_H(GameObject::sort_key, ctx->r16) = 50;
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
    ctx->r2 = ctx->r16;
    Frame::leave(rdram, ctx);
}
