// A fighter's scripted moves: the step script player with its input
// windows for a person (at most one stray button), the two-pass chain
// player with its finale, the input matcher, the poses, and the condition
// routines that scripts name by number.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// One step of a move script (16 bytes); its alternatives lie back to back.
struct ScriptStep {
    static constexpr int32_t window = 0x0;  // bits 0-7 input window, bit 15 last alternative
    static constexpr int32_t pose = 0x2;
    static constexpr int32_t input = 0x4;  // bits 0-3 input code, 8-15 ticks per frame
    static constexpr int32_t fail_pose = 0x6;
    static constexpr int32_t condition = 0x8;  // bits 0-7 condition + 1, 8-15 move index
    static constexpr int32_t next = 0xC;
};

constexpr int32_t script_conditions = int32_t(0x800A9044);
constexpr int32_t script_moves = int32_t(0x800B1C4C);
constexpr int32_t char_script_a = int32_t(0x800A8EB0);
constexpr int32_t char_chain = int32_t(0x800A8FA0);
constexpr int32_t char_intro_anim = int32_t(0x800A9024);
constexpr int32_t press_latches[5] = {int32_t(0x8012C670), int32_t(0x8012C674), int32_t(0x8012C678),
                                      int32_t(0x8012C680), int32_t(0x8012C684)};
constexpr int32_t script_no_input = int32_t(0x80169F68);

// Process words of the players.
constexpr int32_t kWindow = GameProcess::frame_countdown;  // u16 input window countdown
constexpr int32_t kScratch = 0x420;
constexpr int32_t kPlayerIndex = 0x424;
constexpr int32_t kStrayCount = 0x428;
constexpr int32_t kPreviousButton = 0x440;

constexpr uint32_t kLastAlternative = 0x8000;
constexpr uint32_t kCallFirst = 0x1111;
constexpr uint32_t kNoWindows = 2;
constexpr uint32_t kChainEnd = 0xFFFF;
constexpr int32_t kScriptAction = 278;
constexpr int32_t kChainAction = 292;
constexpr int32_t kScriptedMoveAction = 1546;

inline gpr player_index(uint8_t* rdram) {
    return S32(current_owner(rdram)) == MEM_W(0, fighter_object_p1) ? 0 : 1;
}

inline int32_t script_mode(uint8_t* rdram) {
    return MEM_H(0, S32(current_owner(rdram)) == MEM_W(0, fighter_object_p1) ? script_mode_p1 : script_mode_p2);
}

inline bool played_by_person(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return yes(rdram, ctx, func_8006CD44);
}

inline void set_action(uint8_t* rdram, int32_t code) {
    MEM_H(GameProcess::action_code, current_process(rdram)) = code;
}

// The input of `code` given now, with fewer than two stray buttons
// latched (a press of the previous step's button is not stray).
inline bool input_given(uint8_t* rdram, gpr code) {
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::input_code, p) = S32(code);
    const gpr flags = MEM_W(4, ADD32(stamp_table, S32(code << 3)));
    const int32_t side = S32(current_owner(rdram)) == MEM_W(0, fighter_object_p2) ? 2 : 0;
    if (MEM_HU(side, flags) == 0) {
        return false;
    }
    MEM_W(kStrayCount, p) = 0;
    MEM_W(kPlayerIndex, p) = S32(player_index(rdram));
    const int32_t offset = MEM_W(kPlayerIndex, p) << 1;
    for (uint32_t k = 0; k < 5; ++k) {
        if (MEM_HU(offset, press_latches[k]) != 0 && k != U32(MEM_W(kPreviousButton, p))) {
            MEM_W(kStrayCount, p) = ADD32(MEM_W(kStrayCount, p), 1);
        }
    }
    return MEM_W(kStrayCount, p) < 2;
}

// The move record of index `index` tested; true when it connects.
inline bool move_fits(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr index) {
    ctx->r4 = MEM_W(0, ADD32(script_moves, S32(index << 2)));
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
    return ctx->r2 == kYes;
}

inline void show_pose(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr pose) {
    ctx->r4 = pose & 0xFFFF;
    func_8005D4F8(rdram, ctx);
}

inline void clear_latches(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005D57C(rdram, ctx);
}

// Before a step's pose: an opponent on the ground stops, the latches
// clear and the step's button becomes the previous one.
inline void begin_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006CDCC(rdram, ctx);
    if (ctx->r2 == kNo) {
        ctx->r4 = MEM_W(GameProcess::opponent, current_process(rdram));
        func_8003DB54(rdram, ctx);
    }
    clear_latches(rdram, ctx);
    const gpr p = current_process(rdram);
    MEM_W(kPreviousButton, p) = MEM_W(GameProcess::input_code, p);
}

// The input window: `matcher` once per pass after three passes; true when
// it matched, false when the window ran out.
template <typename F>
inline bool window(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frames, F matcher) {
    MEM_H(kWindow, current_process(rdram)) = S32(frames);
    sleep(rdram, ctx, 3);
    gpr p = current_process(rdram);
    MEM_H(kWindow, p) = SUB32(MEM_HU(kWindow, p), 3);
    for (;;) {
        sleep(rdram, ctx, 1);
        if (matcher()) {
            return true;
        }
        p = current_process(rdram);
        MEM_H(kWindow, p) = SUB32(MEM_HU(kWindow, p), 1);
        if (MEM_HU(kWindow, p) == 0) {
            return false;
        }
    }
}

inline void closing_pose(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_character(rdram);
    func_8005D754(rdram, ctx);
    show_pose(rdram, ctx, ctx->r2);
    play_to_end(rdram, ctx, 4);
}

inline void opponent_into(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    ctx->r4 = 0;
    ctx->r5 = routine;
    func_8006D730(rdram, ctx);
}

inline void move_owner(uint8_t* rdram, int32_t dx) {
    const gpr own = current_owner(rdram);
    MEM_H(GameObject::pos_x, own) = ADD32(MEM_H(GameObject::pos_x, own), dx);
}

}  // namespace

// ---- Poses, latches and the matcher ----

// a0 = pose code: bit 15 the table half, bits 8-14 the animation, bits
// 0-7 the frame to start from.
ZRV_FUNC void func_8005D4F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    select_animation(rdram, ctx, S32(ctx->r16 >> 15), S32((ctx->r16 >> 8) & 0x7F));
    ctx->r4 = ctx->r16 & 0xFF;
    func_8000D1F4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8005D57C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_W(kScratch, p) = S32(player_index(rdram));
    const int32_t offset = MEM_W(kScratch, p) << 1;
    for (int32_t latch : press_latches) {
        MEM_H(offset, latch) = 0;
    }
}

// a0 = the character: its closing pose.
ZRV_FUNC void func_8005D754(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    switch (ctx->r4 & 0xFFFF) {
    case 17: ctx->r2 = 0x9302; break;
    case 19: case 20: case 21: case 23: case 26: ctx->r2 = 0x8002; break;
    default: ctx->r2 = 0x1002; break;
    }
}

// a0 = address of the word holding the current step: the first matching
// alternative of its group goes into the word (0x8000), else 0x4000.
ZRV_FUNC void func_8005D230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = MEM_W(0, ctx->r16);
    for (;;) {
        if (input_given(rdram, MEM_HU(ScriptStep::input, ctx->r17) & 0xF)) {
            const gpr c = MEM_HU(ScriptStep::condition, ctx->r17) & 0xFF;
            MEM_W(kScratch, current_process(rdram)) = S32(c);
            bool match = c == 0;
            if (!match) {
                LOOKUP_FUNC(MEM_W(0, ADD32(script_conditions, S32((c - 1) << 2))))(rdram, ctx);
                match = ctx->r2 != kNo;
            }
            if (match) {
                MEM_W(0, ctx->r16) = S32(ctx->r17);
                ctx->r2 = kYes;
                break;
            }
        }
        if ((MEM_HU(ScriptStep::window, ctx->r17) & kLastAlternative) != 0) {
            ctx->r2 = kNo;
            break;
        }
        ctx->r17 = ADD32(ctx->r17, 16);
    }
    Frame::leave(rdram, ctx);
}

// a0 = a chain step: its input given now.
ZRV_FUNC void func_8005D7A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = input_given(rdram, MEM_HU(2, ctx->r4) & 0xF) ? kYes : kNo;
}

// ---- The script player ----

// a0 = the first step. A computer fighter below level 2 performs none.
ZRV_FUNC void func_8005CFBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // sp+0x18: the current step; s0: the script mode.
    using Frame = StackFrame<0x28, 1>;
    Frame::enter(rdram, ctx);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    ctx->r16 = S32(script_mode(rdram));
    MEM_W(kPreviousButton, current_process(rdram)) = 0;
    set_action(rdram, kScriptAction);
    clear_latches(rdram, ctx);
    for (;;) {
        gpr step = MEM_W(0x18, ctx->r29);
        MEM_W(kScratch, current_process(rdram)) = MEM_HU(ScriptStep::window, step) & 0xFF;
        bool failed = false;
        if (!played_by_person(rdram, ctx)) {
            sleep(rdram, ctx, 4);
            if (level(rdram) < 2) {
                Frame::leave(rdram, ctx);
                return;
            }
        } else if (MEM_H(0, script_no_input) == 0 && S32(ctx->r16) != S32(kNoWindows)) {
            failed = !window(rdram, ctx, MEM_W(kScratch, current_process(rdram)), [&] {
                ctx->r4 = ADD32(ctx->r29, 0x18);
                func_8005D230(rdram, ctx);
                return ctx->r2 == kYes;
            });
        }
        if (!failed) {
            begin_step(rdram, ctx);
            step = MEM_W(0x18, ctx->r29);
            if (MEM_HU(ScriptStep::pose, step) == kCallFirst) {
                LOOKUP_FUNC(MEM_W(ScriptStep::next, step))(rdram, ctx);
                step = MEM_W(0x18, ctx->r29);
            }
            show_pose(rdram, ctx, MEM_HU(ScriptStep::pose, step));
            play_to_end(rdram, ctx, MEM_HU(ScriptStep::input, MEM_W(0x18, ctx->r29)) >> 8);
            if (!move_fits(rdram, ctx, MEM_HU(ScriptStep::condition, MEM_W(0x18, ctx->r29)) >> 8)) {
                sleep(rdram, ctx, 16);
                failed = true;
            }
        }
        if (failed) {
            sleep(rdram, ctx, 5);
            show_pose(rdram, ctx, MEM_HU(ScriptStep::fail_pose, MEM_W(0x18, ctx->r29)));
            break;
        }
        func_8003F558(rdram, ctx);
        step = MEM_W(0x18, ctx->r29);
        MEM_W(GameProcess::last_step, current_process(rdram)) = S32(step);
        const gpr next = MEM_W(ScriptStep::next, step);
        if (U32(next) < 0x80000000u) {
            sleep(rdram, ctx, S32(next & 0xFFFF));
            break;
        }
        MEM_W(0x18, ctx->r29) = S32(next);
    }
    play_to_end(rdram, ctx, 4);
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

// ---- The chain player ----

// a0 = the first chain step: two passes over the chain (the second without
// input windows, at half the ticks), then the finale; a failed step ends
// with the opponent falling. Never returns.
ZRV_FUNC void func_8005D9A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0: the first step, s1: the current step, s2: the pass, s3: x0.
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    clear_latches(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_80050420(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8000DA0C(rdram, ctx);
    MEM_H(0, sequence_cue) = 6;
    MEM_W(kPreviousButton, current_process(rdram)) = 0;
    set_action(rdram, kChainAction);
    ctx->r18 = 0;
    ctx->r17 = ctx->r16;
    for (;;) {
        MEM_W(kScratch, current_process(rdram)) = 12;
        if (ctx->r18 == 0 && played_by_person(rdram, ctx)) {
            const bool given = window(rdram, ctx, 12, [&] {
                ctx->r4 = ctx->r17;
                func_8005D7A4(rdram, ctx);
                return ctx->r2 == kYes;
            });
            if (!given) {
                break;
            }
        } else {
            sleep(rdram, ctx, 4);
        }
        begin_step(rdram, ctx);
        show_pose(rdram, ctx, MEM_HU(0, ctx->r17));
        ctx->r19 = S32(MEM_H(GameObject::pos_x, current_owner(rdram)));
        gpr ticks = MEM_HU(2, ctx->r17) >> (ctx->r18 == 0 ? 8 : 9);
        play_to_end(rdram, ctx, ticks == 0 ? 1 : S32(ticks));
        const int32_t x = MEM_H(GameObject::pos_x, current_owner(rdram));
        MEM_H(GameObject::pos_x, current_owner(rdram)) = x - (x - S32(ctx->r19)) / 2;
        if (!move_fits(rdram, ctx, MEM_HU(4, ctx->r17) >> 8)) {
            sleep(rdram, ctx, 16);
            break;
        }
        func_8003F558(rdram, ctx);
        MEM_W(GameProcess::last_step, current_process(rdram)) = S32(ctx->r17);
        ctx->r17 = ADD32(ctx->r17, 6);
        move_owner(rdram, (MEM_HU(GameObject::draw_flags, current_owner(rdram)) & kFacesLeft) != 0 ? -4 : 4);
        if (MEM_HU(0, ctx->r17) != kChainEnd) {
            continue;
        }
        if (ctx->r18 == 0) {
            ctx->r4 = 6;
            func_80026E84(rdram, ctx);
            ctx->r18 = 1;
            ctx->r17 = ctx->r16;
            continue;
        }
        show_pose(rdram, ctx, 0xB01);
        func_8000527C(rdram, ctx);
        play_to_end(rdram, ctx, 2);
        opponent_into(rdram, ctx, knocked_out_entry);
        sleep(rdram, ctx, 82);
        closing_pose(rdram, ctx);
        sleep(rdram, ctx, 8);
        func_80005AF4(rdram, ctx);
        func_80026FC4(rdram, ctx);
        continue_as(rdram, ctx, base_routine);
        return;
    }
    sleep(rdram, ctx, 3);
    opponent_into(rdram, ctx, fall_and_park_entry);
    closing_pose(rdram, ctx);
    func_80005AF4(rdram, ctx);
    MEM_H(0, sequence_cue) = -1;
    sleep(rdram, ctx, 1);
    MEM_H(0, sequence_cue) = 0;
    sleep(rdram, ctx, 48);
    continue_as(rdram, ctx, base_routine);
}

// ---- The character's scripted moves ----

ZRV_FUNC void func_8005CDBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0: the script mode.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_80050420(rdram, ctx);
    ctx->r16 = S32(script_mode(rdram));
    const gpr intro = MEM_BU(0, ADD32(char_intro_anim, S32(own_character(rdram))));
    select_animation(rdram, ctx, S32(intro >> 7), S32(intro & 0x7F));
    ctx->r4 = 2;
    ctx->r5 = 1;
    ctx->r6 = 266;
    ctx->r7 = 0xFFFF;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 15;
    func_8003F298(rdram, ctx);
    // Reading: "every other case" is the grab that is not the round's
    // finish for a person; a failed grab check does neither.
    if (ctx->r2 == kYes) {
        func_8003E170(rdram, ctx);
        if (MEM_HU(0, round_result) == 3 && played_by_person(rdram, ctx)) {
            const gpr chain = MEM_W(0, ADD32(char_chain, S32(own_character(rdram) << 2)));
            if (chain != 0) {
                ctx->r4 = chain;
                func_8005D9A0(rdram, ctx);
                return;
            }
        } else {
            const gpr script = MEM_W(0, ADD32(char_script_a, S32(own_character(rdram) << 2)));
            if (script != 0 && MEM_H(0, script_block) == 0 && ctx->r16 != 0) {
                ctx->r4 = script;
                func_8005CFBC(rdram, ctx);
            } else {
                set_action(rdram, kScriptedMoveAction);
                sleep(rdram, ctx, 10);
            }
        }
    }
    ctx->r4 = kScriptedMoveAction;
    ctx->r5 = 3;
    func_800762E0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8005CF6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr chain = MEM_W(0, ADD32(char_chain, S32(own_character(rdram) << 2)));
    if (chain != 0) {
        ctx->r4 = chain;
        func_8005D9A0(rdram, ctx);
        return;
    }
    func_8006D628(rdram, ctx);
}

// a0 = ticks per frame.
ZRV_FUNC void func_8005CD8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    sleep(rdram, ctx, 16);
    ctx->r4 = 0;
    ctx->r5 = ctx->r16;
    func_800762E0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// ---- Conditions named by scripts ----

ZRV_FUNC void func_8005D61C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(GameProcess::tick_routine, current_process(rdram)) = S32(current_process(rdram));
    ctx->r4 = 16;
    ctx->r5 = 16;
    ctx->r6 = S64(int32_t(0x800AD8C0));
    func_8004BFD4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005D654(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = kNo;
}

ZRV_FUNC void func_8005D660(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_process(rdram);
    func_8003E0F8(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005D6D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_process(rdram);
    func_8003E0B4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005D684(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_process(rdram);
    ctx->r5 = 0x1000;
    func_8003E13C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005D6AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_process(rdram);
    ctx->r5 = 0x4000;
    func_8003E13C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Marks the opponent (flags bit 0x800) once it has taken more than two hits.
ZRV_FUNC void func_8005D6F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    if (MEM_HU(GameProcess::combo_hits, MEM_W(GameProcess::opponent_process, p)) > 2) {
        const gpr opp = MEM_W(GameProcess::opponent, p);
        MEM_W(0x24, opp) = MEM_W(0x24, opp) | 0x800;
    }
    ctx->r2 = kYes;
}

ZRV_FUNC void func_8005D730(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr opp = MEM_W(GameProcess::opponent, current_process(rdram));
    MEM_W(0x24, opp) = MEM_W(0x24, opp) | 0x800;
    ctx->r2 = kYes;
}
