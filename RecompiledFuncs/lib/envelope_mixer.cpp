// The envelope mixer at the end of every physical voice: applies the
// voice's timed updates at their sample positions, keeps the volume ramps,
// turns pan and effect mix into gains, and emits the commands that mix the
// resampled samples into the dry and wet buffers; with the ramp-rate and
// ramped-volume arithmetic it uses.
#include <bit>
#include <cmath>

#include "lib/audio_node_calls.h"
#include "recompiled/funcs.h"

namespace {

constexpr int32_t kActiveSynth = int32_t(0x800F8670);
// EnvelopeMixer fields.
constexpr int kSource = 0x00, kState = 0x14, kPan = 0x18, kVolume = 0x1A, kLeft = 0x1C, kRight = 0x1E;
constexpr int kDry = 0x20, kWet = 0x22, kLeftFraction = 0x24, kLeftRate = 0x26, kLeftTarget = 0x28;
constexpr int kRightFraction = 0x2A, kRightRate = 0x2C, kRightTarget = 0x2E, kElapsed = 0x30, kLength = 0x34;
constexpr int kFirst = 0x38, kHead = 0x3C, kTail = 0x40, kCleared = 0x44, kMotion = 0x48;
// VoiceUpdate fields.
constexpr int kNext = 0x00, kTime = 0x04, kType = 0x08, kUnity = 0x0A, kValue = 0x0C, kRamp = 0x10;
constexpr int kStartPan = 0x12, kStartMix = 0x13, kStartRamp = 0x14, kStartWave = 0x18;
constexpr int kUpdateOffset = 0xD8;
// Game data.
constexpr int32_t kPanTable = int32_t(0x800F8950), kRateTable = int32_t(0x800F8A50);
constexpr int32_t kC1 = int32_t(0x800F99C0), kC2 = int32_t(0x800F99C8);
constexpr uint32_t kDryLeft = 0x440, kDryRight = 0x580, kWetLeft = 0x6C0, kWetRight = 0x800;

double load_double(uint8_t* rdram, int32_t address) { return std::bit_cast<double>(LD(0, address)); }
int32_t pan_gain(uint8_t* rdram, int32_t index) { return MEM_H(2 * index, kPanTable); }
int32_t scaled(int32_t volume, int32_t gain) { return (volume * gain) >> 15; }

// The targets of the current volume, pan and the left and right gains.
int32_t left_target(uint8_t* rdram, int32_t mixer) {
    return scaled(MEM_H(kVolume, mixer), pan_gain(rdram, MEM_H(kPan, mixer)));
}
int32_t right_target(uint8_t* rdram, int32_t mixer) {
    return scaled(MEM_H(kVolume, mixer), pan_gain(rdram, 127 - MEM_H(kPan, mixer)));
}

// The mixer's own parameter routine (it passes what it does not handle on).
void own_parameter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mixer, int32_t command, int32_t value) {
    audio_lib::node_parameter(rdram, ctx, mixer, command, value);
}

// The volume reached after `elapsed` samples of a channel's ramp.
int32_t ramped(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t elapsed, int32_t rate, int32_t fraction, int32_t start) {
    ctx->r4 = elapsed;
    ctx->r5 = rate;
    ctx->r6 = fraction;
    ctx->f12.fl = CVT_S_W(U32(start));
    func_8009C3BC(rdram, ctx);
    return TRUNC_W_S(ctx->f0.fl);
}

// A channel's ramp rate toward its target over the ramp length; the
// fraction goes through s1 as the routine takes it.
void ramp_rate(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mixer, int current, int target, int rate, int fraction) {
    const gpr saved = ctx->r17;
    ctx->f16.d = CVT_D_W(U32(MEM_H(current, mixer)));
    ctx->f14.d = CVT_D_W(U32(MEM_H(target, mixer)));
    ctx->r4 = MEM_W(kLength, mixer);
    ctx->r17 = mixer + fraction;
    func_8009BF54(rdram, ctx);
    MEM_H(rate, mixer) = S32(ctx->r2);
    ctx->r17 = saved;
}

}  // namespace

// Envelope mixer a0 with its state from heap a1: stopped, volumes 1.
ZRV_FUNC void func_8009A7BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t mixer = S32(ctx->r4), heap = S32(ctx->r5);
    ctx->r5 = S32(0x8009C46C);
    ctx->r6 = S32(0x8009BE74);
    ctx->r7 = 4;
    func_8009E3B0(rdram, ctx);
    MEM_W(kState, mixer) = audio_lib::allocate(rdram, ctx, heap, 1, 80);
    MEM_W(kFirst, mixer) = 1;
    MEM_W(kMotion, mixer) = 0;
    MEM_H(kPan, mixer) = 0;
    MEM_H(kVolume, mixer) = 1;
    MEM_H(kLeft, mixer) = 1;
    MEM_H(kRight, mixer) = 1;
    MEM_H(kLeftTarget, mixer) = 1;
    MEM_H(kRightTarget, mixer) = 1;
    MEM_H(kLeftRate, mixer) = 1;
    MEM_H(kLeftFraction, mixer) = 0;
    MEM_H(kDry, mixer) = 0;
    MEM_H(kWet, mixer) = 0;
    MEM_W(kElapsed, mixer) = 0;
    MEM_W(kLength, mixer) = 0;
    MEM_W(kHead, mixer) = 0;
    MEM_W(kTail, mixer) = 0;
    MEM_W(kCleared, mixer) = 0;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Envelope mixer parameters: 1 source, 3 append an update, 4 reset and 9
// start (both also go on to the source), others to the source. v0 = 0.
ZRV_FUNC void func_8009BE74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t mixer = S32(ctx->r4), command = S32(ctx->r5), value = S32(ctx->r6);
    bool pass_on = true;
    if (command == 1) {
        MEM_W(kSource, mixer) = value;
        pass_on = false;
    } else if (command == 3) {
        if (MEM_W(kTail, mixer) != 0) {
            MEM_W(kNext, MEM_W(kTail, mixer)) = value;
        } else {
            MEM_W(kHead, mixer) = value;
        }
        MEM_W(kTail, mixer) = value;
        pass_on = false;
    } else if (command == 4) {
        MEM_W(kFirst, mixer) = 1;
        MEM_W(kMotion, mixer) = 0;
        MEM_H(kVolume, mixer) = 1;
    } else if (command == 9) {
        MEM_W(kMotion, mixer) = 1;
    }
    if (pass_on && MEM_W(kSource, mixer) != 0) {
        audio_lib::node_parameter(rdram, ctx, MEM_W(kSource, mixer), command, value);
    }
    ctx->r2 = 0;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Pull: the due updates in order, each after a sub-frame of the samples up
// to its time (none for frees and starts), then a sub-frame of the rest.
ZRV_FUNC void alEnvmixerPull(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x48);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x44, sp) = S32(ctx->r31);
    const gpr saved[] = {ctx->r16, ctx->r19, ctx->r21, ctx->r22};
    const int32_t mixer = S32(ctx->r4), n = S32(ctx->r6), time = S32(ctx->r7);
    int32_t at = MEM_W(0x58, sp);
    const int32_t offset_slot = sp + 0x20, source_slot = sp + 0x22;
    MEM_H(0, offset_slot) = 0;
    MEM_H(0, source_slot) = 0;
    // A sub-frame with the operands in the registers it takes them in.
    auto sub_frame = [&](int32_t count) {
        ctx->r19 = mixer;
        ctx->r21 = count;
        ctx->r22 = source_slot;
        ctx->r16 = offset_slot;
        ctx->r7 = time;
        ctx->r8 = at;
        func_8009C124(rdram, ctx);
        at = S32(ctx->r2);
    };
    int32_t position = time, remaining = n;
    for (int32_t update; (update = MEM_W(kHead, mixer)) != 0;) {
        const int32_t delta = SUB32(MEM_W(kTime, update), position);
        if (remaining < delta) {
            break;
        }
        position = MEM_W(kTime, update);
        const uint32_t type = MEM_HU(kType, update);
        const int32_t value = MEM_W(kValue, update);
        auto freeze_volumes = [&] {
            sub_frame(delta);
            if (MEM_W(kElapsed, mixer) < MEM_W(kLength, mixer)) {
                MEM_H(kLeft, mixer) = ramped(rdram, ctx, MEM_W(kElapsed, mixer), MEM_H(kLeftRate, mixer),
                                             MEM_HU(kLeftFraction, mixer), MEM_H(kLeft, mixer));
                MEM_H(kRight, mixer) = ramped(rdram, ctx, MEM_W(kElapsed, mixer), MEM_H(kRightRate, mixer),
                                              MEM_HU(kRightFraction, mixer), MEM_H(kRight, mixer));
            } else {
                MEM_H(kLeftTarget, mixer) = left_target(rdram, mixer);
                MEM_H(kLeft, mixer) = MEM_H(kLeftTarget, mixer);
                MEM_H(kRightTarget, mixer) = right_target(rdram, mixer);
                MEM_H(kRight, mixer) = MEM_H(kRightTarget, mixer);
                MEM_W(kElapsed, mixer) = MEM_W(kLength, mixer);
            }
            if (MEM_H(kLeft, mixer) == 0) MEM_H(kLeft, mixer) = 1;
            if (MEM_H(kRight, mixer) == 0) MEM_H(kRight, mixer) = 1;
        };
        auto start_wave = [&](int32_t wave) {
            if (MEM_H(kUnity, update) != 0) {
                own_parameter(rdram, ctx, mixer, 8, 0);
            }
            own_parameter(rdram, ctx, mixer, 5, wave);
            own_parameter(rdram, ctx, mixer, 9, 0);
        };
        if (type > 16) {
            sub_frame(delta);
            own_parameter(rdram, ctx, mixer, S32(type), value);
        } else {
            switch (type) {
            case 0:
                MEM_W(kUpdateOffset, value) = 0;
                ctx->r4 = MEM_W(0, kActiveSynth);
                ctx->r5 = value;
                func_80096720(rdram, ctx);
                break;
            case 13: {
                start_wave(MEM_W(kStartWave, update));
                MEM_W(kFirst, mixer) = 1;
                MEM_W(kElapsed, mixer) = 0;
                MEM_W(kLength, mixer) = MEM_W(kStartRamp, update);
                const int32_t v = MEM_H(kRamp, update);
                MEM_H(kVolume, mixer) = (v * v) >> 15;
                MEM_H(kPan, mixer) = MEM_BU(kStartPan, update);
                const int32_t mix = MEM_BU(kStartMix, update);
                MEM_H(kDry, mixer) = pan_gain(rdram, mix);
                MEM_H(kWet, mixer) = pan_gain(rdram, 127 - mix);
                if (MEM_W(kLength, mixer) == 0) {
                    MEM_H(kLeft, mixer) = left_target(rdram, mixer);
                    MEM_H(kRight, mixer) = right_target(rdram, mixer);
                } else {
                    MEM_H(kLeft, mixer) = 1;
                    MEM_H(kRight, mixer) = 1;
                }
                if (const int32_t source = MEM_W(kSource, mixer); source != 0) {
                    audio_lib::node_parameter(rdram, ctx, source, 7, MEM_W(kValue, update));
                }
                break;
            }
            case 14:
                start_wave(value);
                break;
            case 11:
            case 12:
            case 16:
                freeze_volumes();
                if (type == 12) {
                    MEM_H(kPan, mixer) = value;
                } else if (type == 11) {
                    MEM_W(kElapsed, mixer) = 0;
                    MEM_H(kVolume, mixer) = (value * value) >> 15;
                    MEM_W(kLength, mixer) = MEM_W(kRamp, update);
                } else {
                    MEM_H(kDry, mixer) = pan_gain(rdram, value);
                    MEM_H(kWet, mixer) = pan_gain(rdram, 127 - value);
                }
                MEM_W(kFirst, mixer) = 1;
                break;
            case 15:
                sub_frame(delta);
                own_parameter(rdram, ctx, mixer, 4, 0);
                break;
            case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
                sub_frame(delta);
                own_parameter(rdram, ctx, mixer, S32(type), value);
                break;
            default:
                switch_error(__func__, 0x8009C46C, 0x800F99D0);
            }
        }
        MEM_H(0, offset_slot) = MEM_H(0, offset_slot) + 2 * delta;
        remaining -= delta;
        MEM_W(kHead, mixer) = MEM_W(kNext, update);
        if (MEM_W(kHead, mixer) == 0) {
            MEM_W(kTail, mixer) = 0;
        }
        ctx->r4 = update;
        func_800967B8(rdram, ctx);
    }
    sub_frame(remaining);
    if (MEM_W(kElapsed, mixer) > MEM_W(kLength, mixer)) {
        MEM_W(kElapsed, mixer) = MEM_W(kLength, mixer);
    }
    ctx->r16 = saved[0], ctx->r19 = saved[1], ctx->r21 = saved[2], ctx->r22 = saved[3];
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x44, sp);
    ctx->r29 = ADD32(ctx->r29, 0x48);
}

// One sub-frame; s3 mixer, s5 samples, s6 the source halfword, s0 the
// mix-offset halfword, a3 the pass's time, t0 the list position; v0 = the
// new position. Pulls the source and mixes it, with new ramps and volume
// commands after a change.
ZRV_FUNC void func_8009C124(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t mixer = S32(ctx->r19), c = S32(ctx->r21), source_slot = S32(ctx->r22);
    const int32_t offset_slot = S32(ctx->r16);
    int32_t at = S32(ctx->r8);
    if (MEM_W(kMotion, mixer) == 1 && c != 0) {
        at = audio_lib::node_pull(rdram, ctx, MEM_W(kSource, mixer), source_slot, c, S32(ctx->r7), at);
        const uint32_t in = U32(MEM_H(0, source_slot)), off = U32(MEM_H(0, offset_slot));
        audio_lib::put_command(rdram, at, 0x08000000 | (in & 0xFFFF),
                               ((off + kDryLeft) << 16) | (U32(2 * c) & 0xFFFF));
        audio_lib::put_command(rdram, at, 0x08080000 | ((off + kDryRight) & 0xFFFF),
                               ((off + kWetLeft) << 16) | ((off + kWetRight) & 0xFFFF));
        ctx->r4 = MEM_W(kState, mixer);
        osVirtualToPhysical_zrv(rdram, ctx);
        const uint32_t state = U32(ctx->r2);
        if (MEM_W(kFirst, mixer) == 0) {
            audio_lib::put_command(rdram, at, 0x03080000, state);
        } else {
            MEM_W(kFirst, mixer) = 0;
            MEM_H(kLeftTarget, mixer) = left_target(rdram, mixer);
            ramp_rate(rdram, ctx, mixer, kLeft, kLeftTarget, kLeftRate, kLeftFraction);
            MEM_H(kRightTarget, mixer) = right_target(rdram, mixer);
            ramp_rate(rdram, ctx, mixer, kRight, kRightTarget, kRightRate, kRightFraction);
            auto half = [&](int offset) { return MEM_HU(offset, mixer); };
            audio_lib::put_command(rdram, at, 0x09060000 | half(kLeft), 0);
            audio_lib::put_command(rdram, at, 0x09040000 | half(kRight), 0);
            audio_lib::put_command(rdram, at, 0x09020000 | half(kLeftTarget),
                                   (half(kLeftRate) << 16) | half(kLeftFraction));
            audio_lib::put_command(rdram, at, 0x09000000 | half(kRightTarget),
                                   (half(kRightRate) << 16) | half(kRightFraction));
            audio_lib::put_command(rdram, at, 0x09080000 | half(kDry), half(kWet));
            audio_lib::put_command(rdram, at, 0x03090000, state);
        }
        MEM_H(0, source_slot) = MEM_H(0, source_slot) + 2 * c;
        MEM_W(kElapsed, mixer) = MEM_W(kElapsed, mixer) + c;
    }
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Ramp rate from f16 (current) to f14 (target) over a0 samples: v0 = the
// integer part, the halfword at s1 = the fraction of the factor applied
// once per 8 samples.
ZRV_FUNC void func_8009BF54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    double a = ctx->f16.d, b = ctx->f14.d;
    const int32_t n = S32(ctx->r4), fraction_slot = S32(ctx->r17);
    int32_t integer = 0;
    uint32_t fraction = 0;
    if (n == 0) {
        if (a <= b) {
            integer = 0x7FFF;
            fraction = 0xFFFF;
        }
    } else {
        if (b < 1.0) b = 1.0;
        if (a <= 0.0) a = 1.0;
        const int32_t exponent = sp + 0x18;
        ctx->f12.d = DIV_D(b, a);
        ctx->r6 = exponent;
        func_8009BD88(rdram, ctx);
        const int32_t k = TRUNC_W_D(MUL_D(16.0, ctx->f0.d));
        const double l = CVT_D_W(U32(MEM_W(0, exponent))) + load_double(rdram, kRateTable + 8 * (k - 8));
        double x = DIV_D(MUL_D(load_double(rdram, kC1), l), 1073741824.0) + 1.0;
        int32_t p = TRUNC_W_D(MUL_D(DIV_D(1.0, CVT_D_W(U32(n))), 1073741824.0));
        double y = 1.0;
        while (p != 0) {
            if (p & 1) y = MUL_D(y, x);
            x = MUL_D(x, x);
            p >>= 1;
        }
        const double z = MUL_D(MUL_D(MUL_D(y, y), MUL_D(y, y)), MUL_D(MUL_D(y, y), MUL_D(y, y)));
        integer = int16_t(TRUNC_W_D(z));
        fraction = U32(TRUNC_W_D(MUL_D(z - CVT_D_W(U32(integer)), load_double(rdram, kC2)))) & 0xFFFF;
    }
    MEM_H(0, fraction_slot) = S32(fraction);
    ctx->r2 = integer;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// f0 = start volume f12 after a0 samples of the ramp (a1 integer, a2
// fraction), one factor per 8 samples.
ZRV_FUNC void func_8009C3BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t steps = S32(ctx->r4) >> 3;
    if (steps == 0) {
        ctx->f0.fl = ctx->f12.fl;
        return;
    }
    float r = DIV_S(CVT_S_W(U32(S32(ctx->r5) << 16)) + CVT_S_W(U32(ctx->r6)), 65536.0f);
    float y = 1.0f;
    for (int i = 0; i < 32; i++) {
        if (steps & 1) y = MUL_S(y, r);
        steps >>= 1;
        if (steps == 0) break;
        r = MUL_S(r, r);
    }
    ctx->f0.fl = MUL_S(ctx->f12.fl, y);
}

// f0 = the mantissa of f12 in [0.5, 1) with its sign, the word at a2 = the
// binary exponent; 0 for 0.
ZRV_FUNC void func_8009BD88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t exponent = S32(ctx->r6);
    MEM_W(0, exponent) = 0;
    const double x = ctx->f12.d;
    if (x == 0.0) {
        ctx->f0.d = 0.0;
        return;
    }
    double f = std::fabs(x);
    while (f >= 1.0) {
        f = MUL_D(f, 0.5);
        MEM_W(0, exponent) = MEM_W(0, exponent) + 1;
    }
    while (f < 0.5) {
        f = f + f;
        MEM_W(0, exponent) = MEM_W(0, exponent) - 1;
    }
    ctx->f0.d = x < 0 ? -f : f;
}

// f0 = f12 × 2^n for a2 = n (taken modulo 32 as a word shift), f12 for 0.
ZRV_FUNC void func_8009BD60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t n = S32(ctx->r6);
    ctx->f0.d = n != 0 ? MUL_D(ctx->f12.d, CVT_D_W(U32(1u << (U32(n) & 31)))) : ctx->f12.d;
}
