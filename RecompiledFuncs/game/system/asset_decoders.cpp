// The typed compressed-asset formats: the dispatcher that expands an asset
// at the work heap's cursor, and the byte-code run-length and dictionary
// decoders. Types without a decoder answer 0.
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::data;

namespace {

// Expands one compressed asset into the memory at the work heap's cursor, choosing a decoder by
// the type in the header's top byte. The decoders share one register layout: s0 reads input, s1
// writes output, s3 holds the dictionary where there is one. In types 7 and 8, s2 counts the input
// bytes left; in the sized types it is the output's end address. The dispatcher reads the cursor,
// runs the decoder, then moves the cursor past the output, rounded up to 8 bytes. It relies on the
// decoders restoring s0 and s1, which hold the asset and the output's start.
constexpr int32_t kLargeWorkArea = int32_t(0x8034B540);

// Output pointer in s1, end in s2 (sized formats), input in s0.
inline void put(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr value) {
    // Stores the low byte of the value only, so s1 stays the address just past the last byte
    // written.
    MEM_B(0, ctx->r17) = S32(value);
    ctx->r17 = ADD32(ctx->r17, 1);
}
// Writes the same byte count times, using r9 as its counter. A count of zero or less writes
// nothing, so a count byte of 0 in the input yields no output.
inline void run(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr value, gpr count) {
    for (ctx->r9 = count; S32(ctx->r9) > 0; ctx->r9 = ADD32(ctx->r9, -1)) {
        put(rdram, ctx, value);
    }
}
inline gpr next(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The byte is zero-extended, so the shifts and compares on codes see 0 to 255. Type 20 needs a
    // signed code and converts it itself.
    const gpr v = MEM_BU(0, ctx->r16);
    ctx->r16 = ADD32(ctx->r16, 1);
    return v;
}
// Dictionary pair i (dictionary in s3), second byte first when swapped.
inline void pair(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr i, bool swapped) {
    // Pairs take two bytes each, so pair 5 is at dictionary bytes 10 and 11.
    ctx->r10 = ADD32(ctx->r19, S32(i << 1));
    if (swapped) {
        put(rdram, ctx, MEM_BU(1, ctx->r10));
        put(rdram, ctx, MEM_BU(0, ctx->r10));
    } else {
        put(rdram, ctx, MEM_BU(0, ctx->r10));
        put(rdram, ctx, MEM_BU(1, ctx->r10));
    }
}
// The flag-area length at s0: one byte below 0x80, else two, bit 15 clear.
inline gpr flag_length(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr l = next(rdram, ctx);
    if (U32(l) >= 0x80) {
        // The first byte supplies the high bits: 0x81 then 0x05 gives 0x8105, and clearing bit 15
        // leaves 0x105, or 261. s0 ends up just after the length, where the flag bytes begin.
        l = ((l << 8) | next(rdram, ctx)) & 0x7FFF;
    }
    return l;
}

// Opens a 0x40-byte frame with ra at 0x3C and s0 upwards stored downwards from 0x38. With all six
// saved the lowest slot is 0x24, which leaves 0x10 to 0x1C free for the callers' locals.
template <int Saved>
inline void enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int Size = 0x40;
    ctx->r29 = ADD32(ctx->r29, -Size);
    MEM_W(Size - 4, ctx->r29) = S32(ctx->r31);
    gpr* s[] = {&ctx->r16, &ctx->r17, &ctx->r18, &ctx->r19, &ctx->r20, &ctx->r21};
    for (int i = 0; i < Saved; ++i) {
        MEM_W(Size - 8 - 4 * i, ctx->r29) = S32(*s[i]);
    }
}
// Must be given the same Saved count as the matching enter, since a lower one would leave the
// caller's s registers changed and a higher one would load slots that were not written.
template <int Saved>
inline void leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int Size = 0x40;
    gpr* s[] = {&ctx->r16, &ctx->r17, &ctx->r18, &ctx->r19, &ctx->r20, &ctx->r21};
    for (int i = 0; i < Saved; ++i) {
        *s[i] = MEM_W(Size - 8 - 4 * i, ctx->r29);
    }
    ctx->r31 = MEM_W(Size - 4, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, Size);
}

// A sized format's registers: input after the header, output a1, its end.
inline void sized_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The header's low 24 bits are the output size here: 0x0D000100 puts the end 256 bytes after
    // a1.
    ctx->r18 = ADD32(ctx->r5, MEM_W(0, ctx->r4) & 0xFFFFFF);
    ctx->r16 = ADD32(ctx->r4, 4);
    ctx->r17 = ctx->r5;
}

// The codes of types 7 and 13: op in the top two bits, a 6-bit value.
inline void code_6bit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr c, bool counted) {
    // Examples: 0x45 writes 5 twice, 0x85 copies pair 5, and 0xC3 followed by 0x0A writes 3 ten
    // times.
    ctx->r8 = c & 0x3F;
    switch (U32(c) >> 6) {
        case 0: put(rdram, ctx, ctx->r8); break;
        case 1: put(rdram, ctx, ctx->r8); put(rdram, ctx, ctx->r8); break;
        case 2: pair(rdram, ctx, ctx->r8, false); break;
        default:
            if (counted) {
                // The run's count byte is input too, so formats that count input must take it off
                // s2 as well.
                ctx->r18 = ADD32(ctx->r18, -1);
            }
            ctx->r11 = next(rdram, ctx);
            run(rdram, ctx, ctx->r8, ctx->r11);
            break;
    }
}

// The 5-bit codes of types 8, 14 and 19 (dictionary pairs with bit 7);
// op 2 writes `fill` v + 3 times.
inline void code_5bit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr c, gpr fill, bool counted) {
    // Bit 7 leaves seven bits for the pair number, 0 to 127, and means the op below is only 0 to
    // 3.
    if (c & 0x80) {
        pair(rdram, ctx, c & 0x7F, false);
        return;
    }
    ctx->r8 = c & 0x1F;
    switch (U32(c) >> 5) {
        case 0: put(rdram, ctx, ctx->r8); break;
        case 1: put(rdram, ctx, ctx->r8); put(rdram, ctx, ctx->r8); break;
        // Code 0x43 has op 2 and v = 3, so it writes the fill byte six times.
        case 2: run(rdram, ctx, fill, ADD32(ctx->r8, 3)); break;
        default:
            if (counted) {
                ctx->r18 = ADD32(ctx->r18, -1);
            }
            ctx->r11 = next(rdram, ctx);
            run(rdram, ctx, ctx->r8, ctx->r11);
            break;
    }
}

}  // namespace

// Type 7: a0 = asset, a1 = address of the output pointer, a2 = dictionary;
// v0 = input count left minus 1.
ZRV_FUNC void func_80082128(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<4>(rdram, ctx);
    // For this type the low 24 bits count the input, header included: 0x07000010 leaves 12 bytes
    // of codes.
    ctx->r18 = ADD32(MEM_W(0, ctx->r4) & 0xFFFFFF, -4);
    ctx->r16 = ADD32(ctx->r4, 4);
    ctx->r17 = MEM_W(0, ctx->r5);
    ctx->r19 = ctx->r6;
    // The header does not tell where the output ends, so the pointer's address is kept to hand the
    // final s1 back through it.
    MEM_W(0x10, ctx->r29) = S32(ctx->r5);
    while (S32(ctx->r18) > 0) {
        // Counts the code byte itself; the helper takes off one more when the code has a count
        // byte.
        ctx->r18 = ADD32(ctx->r18, -1);
        code_6bit(rdram, ctx, next(rdram, ctx), true);
    }
    MEM_W(0, MEM_W(0x10, ctx->r29)) = S32(ctx->r17);
    // When the codes use up the input exactly, this is -1. The dispatcher replaces it with the
    // output's address.
    ctx->r2 = ADD32(ctx->r18, -1);
    leave<4>(rdram, ctx);
}

// Type 8: as type 7, with the 5-bit codes and zero runs.
ZRV_FUNC void func_80082214(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<4>(rdram, ctx);
    ctx->r18 = ADD32(MEM_W(0, ctx->r4) & 0xFFFFFF, -4);
    ctx->r16 = ADD32(ctx->r4, 4);
    ctx->r17 = MEM_W(0, ctx->r5);
    ctx->r19 = ctx->r6;
    MEM_W(0x10, ctx->r29) = S32(ctx->r5);
    while (S32(ctx->r18) > 0) {
        ctx->r18 = ADD32(ctx->r18, -1);
        // With fill 0, op 2 becomes a run of 3 to 34 zeros.
        code_5bit(rdram, ctx, next(rdram, ctx), 0, true);
    }
    MEM_W(0, MEM_W(0x10, ctx->r29)) = S32(ctx->r17);
    ctx->r2 = ADD32(ctx->r18, -1);
    leave<4>(rdram, ctx);
}

// Type 13: a0 = asset, a1 = output, a2 = dictionary; the codes of type 7
// until the output reaches its size.
ZRV_FUNC void func_80082744(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<4>(rdram, ctx);
    sized_start(rdram, ctx);
    ctx->r19 = ctx->r6;
    while (U32(ctx->r17) < U32(ctx->r18)) {
        // Not counted, because s2 is an end address here and lowering it would cut the output
        // short.
        code_6bit(rdram, ctx, next(rdram, ctx), false);
    }
    leave<4>(rdram, ctx);
}

// Types 14 and 19 (a fill byte first): a0 = asset, a1 = output, a2 =
// dictionary.
ZRV_FUNC void func_80082594(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<5>(rdram, ctx);
    sized_start(rdram, ctx);
    ctx->r19 = ctx->r6;
    // For type 19 (0x13) the fill byte sits between the header and the codes, so it must be read
    // before the loop. Type 14 consumes nothing and fills with 0.
    ctx->r20 = MEM_BU(0, ctx->r4) == 0x13 ? next(rdram, ctx) : 0;
    while (U32(ctx->r17) < U32(ctx->r18)) {
        code_5bit(rdram, ctx, next(rdram, ctx), ctx->r20, false);
    }
    leave<5>(rdram, ctx);
}

// Type 15, 3-bit values: a0 = asset, a1 = output.
ZRV_FUNC void func_80082988(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<3>(rdram, ctx);
    sized_start(rdram, ctx);
    while (U32(ctx->r17) < U32(ctx->r18)) {
        ctx->r12 = next(rdram, ctx);
        if (ctx->r12 & 0x80) {
            // One to 128 zeros: 0x80 writes one, 0xFF writes 128.
            run(rdram, ctx, 0, ADD32(ctx->r12 & 0x7F, 1));
        } else if (ctx->r12 & 0x40) {
            // Two values in one code: 0x6A writes 5, then 2.
            put(rdram, ctx, (ctx->r12 >> 3) & 7);
            // An output of odd size can end on the first value, so the second is written only
            // while there is room.
            if (U32(ctx->r17) < U32(ctx->r18)) {
                put(rdram, ctx, ctx->r12 & 7);
            }
        } else if ((ctx->r12 & 7) != 0) {
            // Short run of 3 to 10 bytes: 0x15 has value 5 and count field 2, so it writes 5 five
            // times.
            run(rdram, ctx, ctx->r12 & 7, ADD32((ctx->r12 >> 3) & 7, 3));
        } else {
            // Low bits of zero mark a long run, with the value in the middle bits and the count in
            // the next byte: 0x28 then 0x14 writes 5 twenty times.
            ctx->r11 = next(rdram, ctx);
            run(rdram, ctx, (ctx->r12 >> 3) & 7, ctx->r11);
        }
    }
    leave<3>(rdram, ctx);
}

// Type 16, 4-bit values: a0 = asset, a1 = output.
ZRV_FUNC void func_80082820(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<3>(rdram, ctx);
    sized_start(rdram, ctx);
    while (U32(ctx->r17) < U32(ctx->r18)) {
        ctx->r12 = next(rdram, ctx);
        if (ctx->r12 & 0x80) {
            // Seven to 134 zeros: 0x85 writes 12. Runs of one to six, zeros included, fit the
            // short form below.
            run(rdram, ctx, 0, ADD32(ctx->r12 & 0x7F, 7));
            continue;
        }
        ctx->r13 = ctx->r12 & 0xF;
        // Bit 7 is clear here, so the high nibble is 0 to 7 and the cases cover every value. The
        // switch undoes the shift by 2.
        gpr jr_addend_800828D4 = S32((ctx->r12 >> 4) << 2);
        switch (U64(jr_addend_800828D4) >> 2) {
            case 0:
                ctx->r11 = next(rdram, ctx);
                run(rdram, ctx, ctx->r13, ctx->r11);
                break;
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            // The high nibble is the count itself: 0x35 writes 5 three times.
            case 6: run(rdram, ctx, ctx->r13, ctx->r12 >> 4); break;
            case 7:
                // v + 3 nibbles, high first; an odd count skips the last low one
                for (ctx->r14 = ADD32(ctx->r13, 3); S32(ctx->r14) > 0; ctx->r14 = ADD32(ctx->r14, -2)) {
                    ctx->r15 = next(rdram, ctx);
                    put(rdram, ctx, ctx->r15 >> 4);
                    // Code 0x72 asks for five nibbles: three bytes are read, and the last one
                    // gives only its high nibble.
                    if (S32(ctx->r14) > 1) {
                        put(rdram, ctx, ctx->r15 & 0xF);
                    }
                }
                break;
            default: switch_error(__func__, 0x800828D4, 0x800F9730);
        }
    }
    leave<3>(rdram, ctx);
}

// Type 20, byte run-length: a0 = asset, a1 = output.
ZRV_FUNC void func_8008209C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter<3>(rdram, ctx);
    sized_start(rdram, ctx);
    while (U32(ctx->r17) < U32(ctx->r18)) {
        // Sign extension splits the codes: 0x00 to 0x7F copy 1 to 128 literal bytes, 0x80 to 0xFF
        // repeat one byte.
        ctx->r12 = S64(int8_t(next(rdram, ctx)));
        if (SIGNED(ctx->r12) >= 0) {
            for (ctx->r13 = ADD32(ctx->r12, 1); S32(ctx->r13) > 0; ctx->r13 = ADD32(ctx->r13, -1)) {
                put(rdram, ctx, next(rdram, ctx));
            }
        } else {
            ctx->r11 = next(rdram, ctx);
            // Code 0xFE is -2 and gives three copies; 0x80 is -128 and gives 129.
            run(rdram, ctx, ctx->r11, SUB32(1, ctx->r12));
        }
    }
    leave<3>(rdram, ctx);
}

// Types 22, 23 and 24 (flag-swapped dictionary pairs): a0 = asset, a1 =
// output, a2 = dictionary.
ZRV_FUNC void func_80082364(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Frame: fill table, type, flag byte, pairs left of it.
    constexpr int32_t TABLE = 0x10, TYPE = 0x14, FLAG = 0x18, LEFT = 0x1C;
    enter<6>(rdram, ctx);
    ctx->r18 = ADD32(ctx->r5, MEM_W(0, ctx->r4) & 0xFFFFFF);
    ctx->r17 = ctx->r5;
    ctx->r19 = ctx->r6;
    ctx->r12 = MEM_BU(0, ctx->r4);
    MEM_W(TABLE, ctx->r29) = ADD32(ctx->r4, 4);
    MEM_W(TYPE, ctx->r29) = S32(ctx->r12);
    // Type 24 has a four-byte fill table after the header and type 23 a single fill byte, so the
    // flag length starts at offset 8, 5 or, for type 22, 4.
    ctx->r16 = ADD32(ctx->r4, ctx->r12 == 0x18 ? 8 : ctx->r12 == 0x17 ? 5 : 4);
    ctx->r20 = ctx->r12 == 0x17 ? gpr(MEM_BU(4, ctx->r4)) : 0;
    ctx->r13 = flag_length(rdram, ctx);
    // From here two streams are read side by side: s5 walks the flag bytes, while s0 skips over
    // them to the codes.
    ctx->r21 = ctx->r16;
    ctx->r16 = ADD32(ctx->r16, ctx->r13);
    MEM_W(FLAG, ctx->r29) = MEM_BU(0, ctx->r21);
    ctx->r21 = ADD32(ctx->r21, 1);
    MEM_W(LEFT, ctx->r29) = 8;
    while (U32(ctx->r17) < U32(ctx->r18)) {
        ctx->r12 = next(rdram, ctx);
        if (ctx->r12 & 0x80) {
            ctx->r14 = MEM_W(FLAG, ctx->r29);
            pair(rdram, ctx, ctx->r12 & 0x7F, (ctx->r14 & 0x80) != 0);
            // Each pair uses up one flag bit, highest first. Only bit 7 is tested, so bits shifted
            // above it do no harm.
            MEM_W(FLAG, ctx->r29) = S32(ctx->r14 << 1);
            MEM_W(LEFT, ctx->r29) = ADD32(MEM_W(LEFT, ctx->r29), -1);
            if (MEM_W(LEFT, ctx->r29) == 0) {
                MEM_W(FLAG, ctx->r29) = MEM_BU(0, ctx->r21);
                ctx->r21 = ADD32(ctx->r21, 1);
                MEM_W(LEFT, ctx->r29) = 8;
            }
            continue;
        }
        ctx->r8 = ctx->r12 & 0x1F;
        switch (U32(ctx->r12) >> 5) {
            case 0: put(rdram, ctx, ctx->r8); break;
            case 1: put(rdram, ctx, ctx->r8); put(rdram, ctx, ctx->r8); break;
            case 2:
                if (MEM_W(TYPE, ctx->r29) == 0x18) {
                    // Type 24 splits the five bits into a table index and a count: 0x4D picks
                    // table byte 1 and writes it 5 + 3 = 8 times.
                    ctx->r11 = MEM_BU(0, ADD32(MEM_W(TABLE, ctx->r29), U32(ctx->r8) >> 3));
                    run(rdram, ctx, ctx->r11, ADD32(ctx->r12 & 7, 3));
                } else {
                    run(rdram, ctx, ctx->r20, ADD32(ctx->r8, 3));
                }
                break;
            default:
                ctx->r11 = next(rdram, ctx);
                run(rdram, ctx, ctx->r8, ctx->r11);
                break;
        }
    }
    leave<6>(rdram, ctx);
}

// Type 25 (two flag bits per pair): a0 = asset, a1 = output, a2 =
// dictionary.
ZRV_FUNC void func_80081F28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t FLAG = 0x18, LEFT = 0x1C;
    enter<6>(rdram, ctx);
    ctx->r18 = ADD32(ctx->r5, MEM_W(0, ctx->r4) & 0xFFFFFF);
    ctx->r17 = ctx->r5;
    ctx->r19 = ctx->r6;
    ctx->r16 = ADD32(ctx->r4, 4);
    ctx->r13 = flag_length(rdram, ctx);
    ctx->r21 = ctx->r16;
    ctx->r16 = ADD32(ctx->r16, ctx->r13);
    MEM_W(FLAG, ctx->r29) = MEM_BU(0, ctx->r21);
    ctx->r21 = ADD32(ctx->r21, 1);
    // Each pair takes two flag bits, so a flag byte lasts for four pairs.
    MEM_W(LEFT, ctx->r29) = 4;
    while (U32(ctx->r17) < U32(ctx->r18)) {
        ctx->r12 = next(rdram, ctx);
        ctx->r8 = ctx->r12 & 0x3F;
        switch (U32(ctx->r12) >> 6) {
            case 0: put(rdram, ctx, ctx->r8); break;
            case 1: put(rdram, ctx, ctx->r8); put(rdram, ctx, ctx->r8); break;
            case 2:
                ctx->r14 = MEM_W(FLAG, ctx->r29);
                // The lower flag bit extends the 6-bit index to 128 pairs and the upper one swaps
                // the bytes: flag bits 11 with code 0x85 give pair 69, second byte first.
                pair(rdram, ctx, (ctx->r14 & 0x40) | ctx->r8, (ctx->r14 & 0x80) != 0);
                MEM_W(FLAG, ctx->r29) = S32(ctx->r14 << 2);
                MEM_W(LEFT, ctx->r29) = ADD32(MEM_W(LEFT, ctx->r29), -1);
                if (MEM_W(LEFT, ctx->r29) == 0) {
                    MEM_W(FLAG, ctx->r29) = MEM_BU(0, ctx->r21);
                    ctx->r21 = ADD32(ctx->r21, 1);
                    MEM_W(LEFT, ctx->r29) = 4;
                }
                break;
            default:
                ctx->r11 = next(rdram, ctx);
                run(rdram, ctx, ctx->r8, ctx->r11);
                break;
        }
    }
    leave<6>(rdram, ctx);
}

// The dispatcher: a0 = asset, a1 = parameter (dictionary, or 1 for the
// small inflate work area). v0 = the output's address; 0 for a type with no
// decoder.
ZRV_FUNC void func_80081C4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t OUT = 0x10;
    enter<2>(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r8 = (U32(MEM_W(0, ctx->r16)) >> 24) & 0x3F;
    if (U32(ctx->r8) >= 26) {
        ctx->r2 = 0;
        leave<2>(rdram, ctx);
        return;
    }
    ctx->r17 = MEM_W(0, alloc_top);
    gpr jr_addend_80081C8C = S32(ctx->r8 << 2);
    switch (U64(jr_addend_80081C8C) >> 2) {
        case 0:
            // Type 0 is stored plain: the result points into the asset just after its header, and
            // the cursor does not move.
            ctx->r2 = ADD32(ctx->r16, 4);
            leave<2>(rdram, ctx);
            return;
        case 7:
        case 8:
            MEM_W(OUT, ctx->r29) = S32(ctx->r17);
            // The dictionary must move to a2 before a1 is overwritten with the address of the
            // output slot.
            ctx->r6 = ctx->r5;
            ctx->r5 = ADD32(ctx->r29, OUT);
            if (ctx->r8 == 7) {
                func_80082128(rdram, ctx);
            } else {
                func_80082214(rdram, ctx);
            }
            goto past_output;
        case 9:
        case 18:
            MEM_W(OUT, ctx->r29) = S32(ctx->r17);
            // The parameter selects the work area here and is not a dictionary.
            if (S32(ctx->r5) == 1) {
                ctx->r6 = ADD32(ctx->r16, 0xA000);
                ctx->r7 = 0xF000;
            } else {
                ctx->r6 = kLargeWorkArea;
                ctx->r7 = 0x4B000;
            }
            ctx->r4 = ctx->r16;
            ctx->r5 = ADD32(ctx->r29, OUT);
            func_800885C8(rdram, ctx);
            goto past_output;
        case 13:
        case 14:
        case 15:
        case 16:
        case 19:
        case 20:
        case 22:
        case 23:
        case 24:
        case 25:
            ctx->r6 = ctx->r5;
            ctx->r5 = ctx->r17;
            switch (U32(ctx->r8)) {
                case 13: func_80082744(rdram, ctx); break;
                case 14:
                case 19: func_80082594(rdram, ctx); break;
                case 15: func_80082988(rdram, ctx); break;
                case 16: func_80082820(rdram, ctx); break;
                case 20: func_8008209C(rdram, ctx); break;
                case 25: func_80081F28(rdram, ctx); break;
                default: func_80082364(rdram, ctx); break;
            }
            // The sized decoders return no end, so the cursor is worked out from the header: a
            // start ending in 0x1000 with size 0x25 moves it to 0x1028.
            MEM_W(0, alloc_top) =
                S32((U32(ctx->r17) + (U32(MEM_W(0, ctx->r16)) & 0xFFFFFF) + 7) & ~7u);
            ctx->r2 = ctx->r17;
            leave<2>(rdram, ctx);
            return;
        case 1: case 2: case 3: case 4: case 5: case 6:
        case 10: case 11: case 12: case 17: case 21:
            ctx->r2 = 0;
            leave<2>(rdram, ctx);
            return;
        default: switch_error(__func__, 0x80081C8C, 0x800F96C8);
    }
past_output:
    // The slot at OUT held the start before the call and is read here as the output's end;
    // rounding up keeps the next output 8-byte aligned.
    MEM_W(0, alloc_top) = S32((U32(MEM_W(OUT, ctx->r29)) + 7) & ~7u);
    ctx->r2 = ctx->r17;
    leave<2>(rdram, ctx);
}
