// The game's DEFLATE decoder (raw blocks): entry points for images in guest
// memory and streams on the cartridge, the work-area set-up, byte input and
// bit buffer, stored blocks, the multi-level Huffman table builder, fixed
// and dynamic blocks and the code decoder. All state lives in fixed guest
// words; one call runs at a time.
//
// Guards of our own: the table pool ends with the work area, the input
// stops at the end of the cartridge image (memory streams at the end of
// guest memory), a length code in a block without distance codes and a
// distance before the output's start answer 7, a failed distance-table
// build answers its code, and a fixed block after a dynamic one rebuilds
// the fixed tables (the dynamic block released their storage). The guards'
// state (the pool's end, the output's start and the number of bytes read
// past the input's end) is kept on the host, out of the guest memory the
// game owns.
#include <algorithm>

#include "recompiled/funcs.h"
#include "zrv/game.h"
#include "zrv/pi.h"

namespace {

// Decoder state words.
// One decoding-table entry (8 bytes): op, bits used at this level, then the
// sub-table of a link or the value of a code.
struct HuffEntry {
    static constexpr int32_t op = 0;
    static constexpr int32_t bits = 1;
    static constexpr int32_t link = 4;
    static constexpr int32_t value = 4;
};

constexpr int32_t kInCursor = int32_t(0x802AFD38);
constexpr int32_t kOutCursor = int32_t(0x802AFD3C);
constexpr int32_t kCartCursor = int32_t(0x802AFD40);
constexpr int32_t kStaging = int32_t(0x802AFD44);
constexpr int32_t kStagingLeft = int32_t(0x802AFD48);
constexpr int32_t kSourceMode = int32_t(0x802AFD4C);
constexpr int32_t kFirstFetch = int32_t(0x802AFD50);
constexpr int32_t kBudget = int32_t(0x802AFD54);
constexpr int32_t kWindowBase = int32_t(0x802AFD58);
constexpr int32_t kWindowPos = int32_t(0x802AFD5C);
constexpr int32_t kPoolBase = int32_t(0x802AFD60);
constexpr int32_t kPoolCursor = int32_t(0x802AFD64);
constexpr int32_t kFixedLitBits = int32_t(0x802AFD68);
constexpr int32_t kFixedDistBits = int32_t(0x802AFD6C);
constexpr int32_t kBitBuf = int32_t(0x802AFD70);
constexpr int32_t kBitCount = int32_t(0x802AFD74);
constexpr int32_t kFixedLit = int32_t(0x800F7920);
constexpr int32_t kFixedDist = int32_t(0x800F7924);

// The guards of the running call (one runs at a time on a thread).
struct Guards {
    uint32_t pool_end = 0;
    uint32_t out_start = 0;
    int32_t padded = 0;  // zero bytes given past the input's end
};
thread_local Guards g_guards;
// Bytes that may be read past the input's end: the last code's look-up
// peeks at most two.
constexpr int32_t kPaddingAllowed = 4;
constexpr uint32_t kGuestEnd = 0xA0000000u;

// Builder work arrays.
constexpr int32_t kCounts = int32_t(0x802AEE20);
constexpr int32_t kLevelBits = int32_t(0x802AEE6C);  // the word before is level -1
constexpr int32_t kTableStack = int32_t(0x802AEEB0);
constexpr int32_t kValues = int32_t(0x802AEEF0);
constexpr int32_t kOffsets = int32_t(0x802AF370);
constexpr int32_t kFixedLengths = int32_t(0x802AF3B8);
constexpr int32_t kDynLengths = int32_t(0x802AF838);

// The game's copies of the format's tables.
constexpr int32_t kBorder = int32_t(0x800F7928);
constexpr int32_t kLenBase = int32_t(0x800F7974);
constexpr int32_t kLenExtra = int32_t(0x800F79B4);
constexpr int32_t kDistBase = int32_t(0x800F79F4);
constexpr int32_t kDistExtra = int32_t(0x800F7A30);
constexpr int32_t kMasks = int32_t(0x800F7A6C);

constexpr int32_t kInvalid = 99;
constexpr int32_t kResultBudget = 9;
constexpr int32_t kResultBadCode = 7;

inline gpr mask(uint8_t* rdram, gpr n) {
    return MEM_HU(0, ADD32(kMasks, S32(n << 1)));
}

// The next input byte into v0; false once the input has run out (then
// zero bytes stand in for it).
inline bool take_byte(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kSourceMode) != 0) {
        ctx->r8 = MEM_W(0, kInCursor);
        if (U32(ctx->r8) >= kGuestEnd) {
            ctx->r2 = 0;
            return ++g_guards.padded <= kPaddingAllowed;
        }
        ctx->r2 = MEM_BU(0, ctx->r8);
        MEM_W(0, kInCursor) = ADD32(ctx->r8, 1);
        return true;
    }
    ctx->r8 = MEM_W(0, kStagingLeft);
    MEM_W(0, kStagingLeft) = ADD32(ctx->r8, -1);
    if (S32(ctx->r8) > 0) {
        ctx->r9 = MEM_W(0, kInCursor);
        ctx->r2 = MEM_BU(0, ctx->r9);
        MEM_W(0, kInCursor) = ADD32(ctx->r9, 1);
        return true;
    }
    func_800882F8(rdram, ctx);
    return g_guards.padded <= kPaddingAllowed;
}

// Bit buffer in s0 (bits) and s1 (count).
inline bool need(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr n) {
    while (U32(ctx->r17) < U32(n)) {
        if (!take_byte(rdram, ctx)) {
            return false;
        }
        ctx->r16 = S32(U32(ctx->r16) | (U32(ctx->r2) << U32(ctx->r17)));
        ctx->r17 = ADD32(ctx->r17, 8);
    }
    return true;
}
inline void drop(zrv_context* ctx, gpr n) {
    ctx->r16 = S32(U32(ctx->r16) >> U32(n));
    ctx->r17 = SUB32(ctx->r17, n);
}
inline void load_bits(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0, kBitBuf);
    ctx->r17 = MEM_W(0, kBitCount);
}
inline void store_bits(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kBitBuf) = S32(ctx->r16);
    MEM_W(0, kBitCount) = S32(ctx->r17);
}

// Frames that keep ra and the registers from s0 up to `last`.
template <int Size, int Saved>
inline void enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -Size);
    MEM_W(Size - 4, ctx->r29) = S32(ctx->r31);
    gpr* s[] = {&ctx->r16, &ctx->r17, &ctx->r18, &ctx->r19, &ctx->r20, &ctx->r21, &ctx->r22, &ctx->r23, &ctx->r30};
    for (int i = 0; i < Saved; ++i) {
        MEM_W(Size - 8 - 4 * i, ctx->r29) = S32(*s[i]);
    }
}
template <int Size, int Saved>
inline void leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr* s[] = {&ctx->r16, &ctx->r17, &ctx->r18, &ctx->r19, &ctx->r20, &ctx->r21, &ctx->r22, &ctx->r23, &ctx->r30};
    for (int i = 0; i < Saved; ++i) {
        *s[i] = MEM_W(Size - 8 - 4 * i, ctx->r29);
    }
    ctx->r31 = MEM_W(Size - 4, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, Size);
}

// One output byte (a0) at the cursor in s7 with the window position in s2;
// false when the budget is used up.
inline bool put_byte(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr value) {
    MEM_B(0, ctx->r23) = S32(value);
    ctx->r23 = ADD32(ctx->r23, 1);
    ctx->r18 = ADD32(ctx->r18, 1);
    if (S32(ctx->r18) == 0x8000) {
        MEM_W(0, kWindowBase) = ADD32(MEM_W(0, kWindowBase), 0x8000);
        ctx->r18 = 0;
    }
    ctx->r8 = ADD32(MEM_W(0, kBudget), -1);
    MEM_W(0, kBudget) = S32(ctx->r8);
    return ctx->r8 != 0;
}

// From the entry at t0 through its links to the code's own entry (t0,
// op in t1), its bits dropped; false on an invalid code or input end.
[[gnu::always_inline]] inline bool follow_links(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r9 = MEM_BU(HuffEntry::op, ctx->r8);
    while (U32(ctx->r9) > 16) {
        if (U32(ctx->r9) == kInvalid) {
            return false;
        }
        drop(ctx, MEM_BU(HuffEntry::bits, ctx->r8));
        ctx->r9 = SUB32(ctx->r9, 16);
        MEM_W(0x18, ctx->r29) = S32(ctx->r8);
        if (!need(rdram, ctx, ctx->r9)) {
            return false;
        }
        ctx->r8 = MEM_W(0x18, ctx->r29);
        ctx->r9 = SUB32(MEM_BU(HuffEntry::op, ctx->r8), 16);
        ctx->r8 = ADD32(MEM_W(HuffEntry::link, ctx->r8), S32((ctx->r16 & mask(rdram, ctx->r9)) << 3));
        ctx->r9 = MEM_BU(HuffEntry::op, ctx->r8);
    }
    drop(ctx, MEM_BU(HuffEntry::bits, ctx->r8));
    return true;
}

// Stores the builder's fields of one table entry.
inline void put_entry(uint8_t* rdram, gpr at, gpr op, gpr bits, gpr value) {
    MEM_W(0, at) = S32((U32(op) << 24) | ((U32(bits) & 0xFF) << 16));
    MEM_W(4, at) = S32(value);
}

// The builder's arguments, set before its call.
inline void build(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr lengths, gpr n, gpr s, gpr base, gpr extra, gpr handle,
                  gpr bits) {
    ctx->r4 = lengths;
    ctx->r5 = n;
    ctx->r6 = s;
    ctx->r7 = base;
    MEM_W(0x10, ctx->r29) = S32(extra);
    MEM_W(0x14, ctx->r29) = S32(handle);
    MEM_W(0x18, ctx->r29) = S32(bits);
    func_80086670(rdram, ctx);
}

}  // namespace

// Table builder: a0 = code lengths (words), a1 = n, a2 = simple codes,
// a3 = base values; stack: extra bits, handle word, lookup-bits word.
// v0 = 0, 1 (out of pool), 2 (incomplete) or 6 (over-subscribed).
ZRV_FUNC void func_80086670(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Frame locals.
    constexpr int32_t H = 0x1C, W = 0x20, G = 0x24, EL = 0x28, Y = 0x2C, P = 0x30, PEND = 0x34, REM = 0x38,
                      L = 0x3C, Z = 0x40;
    constexpr int Size = 0x70;
    enter<Size, 9>(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    ctx->r20 = MEM_W(Size + 0x10, ctx->r29);
    ctx->r21 = MEM_W(Size + 0x14, ctx->r29);
    ctx->r22 = MEM_W(Size + 0x18, ctx->r29);
    // 1. the end-of-block code's length
    MEM_W(EL, ctx->r29) = U32(ctx->r17) > 256 ? MEM_W(256 * 4, ctx->r16) : 16;
    // 2. counts
    for (ctx->r8 = 0; S32(ctx->r8) <= 16; ctx->r8 = ADD32(ctx->r8, 1)) {
        MEM_W(0, ADD32(kCounts, S32(ctx->r8 << 2))) = 0;
    }
    for (ctx->r8 = 0; U32(ctx->r8) < U32(ctx->r17); ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r9 = ADD32(kCounts, S32(MEM_W(0, ADD32(ctx->r16, S32(ctx->r8 << 2))) << 2));
        MEM_W(0, ctx->r9) = ADD32(MEM_W(0, ctx->r9), 1);
    }
    if (U32(MEM_W(0, kCounts)) == U32(ctx->r17)) {
        MEM_W(0, ctx->r21) = 0;
        MEM_W(0, ctx->r22) = 0;
        ctx->r2 = 0;
        leave<Size, 9>(rdram, ctx);
        return;
    }
    // 3. shortest and longest lengths; the lookup bits between them
    for (ctx->r23 = 1; S32(ctx->r23) <= 16 && MEM_W(0, ADD32(kCounts, S32(ctx->r23 << 2))) == 0;
         ctx->r23 = ADD32(ctx->r23, 1)) {
    }
    for (ctx->r8 = 16; S32(ctx->r8) > 0 && MEM_W(0, ADD32(kCounts, S32(ctx->r8 << 2))) == 0;
         ctx->r8 = ADD32(ctx->r8, -1)) {
    }
    MEM_W(G, ctx->r29) = S32(ctx->r8);
    ctx->r9 = MEM_W(0, ctx->r22);
    if (U32(ctx->r9) < U32(ctx->r23)) {
        ctx->r9 = ctx->r23;
    }
    if (U32(ctx->r9) > U32(ctx->r8)) {
        ctx->r9 = ctx->r8;
    }
    MEM_W(0, ctx->r22) = S32(ctx->r9);
    MEM_W(L, ctx->r29) = S32(ctx->r9);
    // 4. check the lengths; the last length takes the unused patterns
    ctx->r10 = S32(1u << U32(ctx->r23));
    for (ctx->r11 = ctx->r23; S32(ctx->r11) < S32(ctx->r8); ctx->r11 = ADD32(ctx->r11, 1)) {
        ctx->r10 = SUB32(ctx->r10, MEM_W(0, ADD32(kCounts, S32(ctx->r11 << 2))));
        if (SIGNED(ctx->r10) < 0) {
            ctx->r2 = 6;
            leave<Size, 9>(rdram, ctx);
            return;
        }
        ctx->r10 = S32(ctx->r10 << 1);
    }
    ctx->r12 = ADD32(kCounts, S32(ctx->r8 << 2));
    ctx->r10 = SUB32(ctx->r10, MEM_W(0, ctx->r12));
    if (SIGNED(ctx->r10) < 0) {
        ctx->r2 = 6;
        leave<Size, 9>(rdram, ctx);
        return;
    }
    MEM_W(0, ctx->r12) = ADD32(MEM_W(0, ctx->r12), ctx->r10);
    MEM_W(Y, ctx->r29) = S32(ctx->r10);
    // 5. first index per length, values ordered by length
    MEM_W(4, kOffsets) = 0;
    for (ctx->r11 = 1; S32(ctx->r11) < S32(ctx->r8); ctx->r11 = ADD32(ctx->r11, 1)) {
        MEM_W(4, ADD32(kOffsets, S32(ctx->r11 << 2))) =
            ADD32(MEM_W(0, ADD32(kOffsets, S32(ctx->r11 << 2))), MEM_W(0, ADD32(kCounts, S32(ctx->r11 << 2))));
    }
    for (ctx->r11 = 0; U32(ctx->r11) < U32(ctx->r17); ctx->r11 = ADD32(ctx->r11, 1)) {
        ctx->r12 = MEM_W(0, ADD32(ctx->r16, S32(ctx->r11 << 2)));
        if (ctx->r12 != 0) {
            ctx->r13 = ADD32(kOffsets, S32(ctx->r12 << 2));
            ctx->r14 = MEM_W(0, ctx->r13);
            MEM_W(0, ADD32(kValues, S32(ctx->r14 << 2))) = S32(ctx->r11);
            MEM_W(0, ctx->r13) = ADD32(ctx->r14, 1);
        }
    }
    // Slots past the values placed here are invalid codes (the list is not
    // cleared between builds, so its tail holds older values).
    MEM_W(PEND, ctx->r29) = ADD32(kValues, S32(SUB32(ctx->r17, MEM_W(0, kCounts)) << 2));
    MEM_W(P, ctx->r29) = kValues;
    // 6. place the codes
    MEM_W(0, kOffsets) = 0;
    MEM_W(-4, kLevelBits) = 0;
    MEM_W(0, kTableStack) = 0;
    ctx->r30 = 0;                      // code pattern i
    MEM_W(H, ctx->r29) = -1;
    MEM_W(W, ctx->r29) = 0;
    for (; S32(ctx->r23) <= S32(MEM_W(G, ctx->r29)); ctx->r23 = ADD32(ctx->r23, 1)) {
        MEM_W(REM, ctx->r29) = MEM_W(0, ADD32(kCounts, S32(ctx->r23 << 2)));
        for (; S32(MEM_W(REM, ctx->r29)) > 0; MEM_W(REM, ctx->r29) = ADD32(MEM_W(REM, ctx->r29), -1)) {
            // a. open tables down to this length
            while (S32(ctx->r23) >
                   ADD32(MEM_W(W, ctx->r29), MEM_W(0, ADD32(kLevelBits, S32(MEM_W(H, ctx->r29) << 2))))) {
                ctx->r8 = MEM_W(H, ctx->r29);
                MEM_W(W, ctx->r29) = ADD32(MEM_W(W, ctx->r29), MEM_W(0, ADD32(kLevelBits, S32(ctx->r8 << 2))));
                MEM_W(H, ctx->r29) = ADD32(ctx->r8, 1);
                ctx->r9 = MEM_W(W, ctx->r29);
                ctx->r10 = SUB32(MEM_W(G, ctx->r29), ctx->r9);
                ctx->r11 = MEM_W(L, ctx->r29);
                MEM_W(Z, ctx->r29) = U32(ctx->r10) > U32(ctx->r11) ? ctx->r11 : ctx->r10;
                ctx->r12 = SUB32(ctx->r23, ctx->r9);  // j
                ctx->r13 = S32(1u << U32(ctx->r12));  // f
                ctx->r14 = MEM_W(REM, ctx->r29);
                if (U32(ctx->r13) > U32(ctx->r14)) {
                    ctx->r13 = SUB32(ctx->r13, ctx->r14);
                    ctx->r15 = ADD32(kCounts, S32(ctx->r23 << 2));
                    for (;;) {
                        ctx->r12 = ADD32(ctx->r12, 1);
                        if (U32(ctx->r12) >= U32(MEM_W(Z, ctx->r29))) {
                            ctx->r12 = MEM_W(Z, ctx->r29);
                            break;
                        }
                        ctx->r13 = S32(ctx->r13 << 1);
                        ctx->r15 = ADD32(ctx->r15, 4);
                        if (U32(ctx->r13) <= U32(MEM_W(0, ctx->r15))) {
                            break;
                        }
                        ctx->r13 = SUB32(ctx->r13, MEM_W(0, ctx->r15));
                    }
                }
                ctx->r10 = MEM_W(EL, ctx->r29);
                if (U32(ADD32(ctx->r9, ctx->r12)) > U32(ctx->r10) && U32(ctx->r9) < U32(ctx->r10)) {
                    ctx->r12 = SUB32(ctx->r10, ctx->r9);
                }
                MEM_W(0, ADD32(kLevelBits, S32(MEM_W(H, ctx->r29) << 2))) = S32(ctx->r12);
                ctx->r4 = S32(((1u << U32(ctx->r12)) + 1) * 8);
                func_800882D0(rdram, ctx);
                if (ctx->r2 == 0) {
                    if (MEM_W(H, ctx->r29) != 0) {
                        ctx->r4 = MEM_W(0, MEM_W(Size + 0x14, ctx->r29));
                        func_80086E00(rdram, ctx);
                    }
                    ctx->r2 = 1;
                    leave<Size, 9>(rdram, ctx);
                    return;
                }
                // chain the table and open it at this level
                MEM_W(0, ctx->r21) = ADD32(ctx->r2, 8);
                ctx->r21 = ADD32(ctx->r2, 4);
                MEM_W(0, ctx->r21) = 0;
                ctx->r2 = ADD32(ctx->r2, 8);
                ctx->r8 = MEM_W(H, ctx->r29);
                MEM_W(0, ADD32(kTableStack, S32(ctx->r8 << 2))) = S32(ctx->r2);
                if (S32(ctx->r8) > 0) {
                    MEM_W(0, ADD32(kOffsets, S32(ctx->r8 << 2))) = S32(ctx->r30);
                    ctx->r9 = MEM_W(W, ctx->r29);
                    ctx->r10 = MEM_W(-4, ADD32(kLevelBits, S32(ctx->r8 << 2)));  // bits of the level above
                    ctx->r11 = S32((U32(ctx->r30) & ((1u << U32(ctx->r9)) - 1)) >> U32(SUB32(ctx->r9, ctx->r10)));
                    ctx->r12 = ADD32(MEM_W(-4, ADD32(kTableStack, S32(ctx->r8 << 2))), S32(ctx->r11 << 3));
                    put_entry(rdram, ctx->r12, ADD32(16, MEM_W(0, ADD32(kLevelBits, S32(ctx->r8 << 2)))), ctx->r10,
                              ctx->r2);
                }
            }
            // b. the entry
            ctx->r9 = MEM_W(W, ctx->r29);
            ctx->r24 = SUB32(ctx->r23, ctx->r9);  // bits
            ctx->r10 = MEM_W(P, ctx->r29);
            if (U32(ctx->r10) >= U32(MEM_W(PEND, ctx->r29))) {
                ctx->r25 = kInvalid;
                ctx->r14 = 0;
            } else {
                ctx->r11 = MEM_W(0, ctx->r10);
                MEM_W(P, ctx->r29) = ADD32(ctx->r10, 4);
                if (U32(ctx->r11) < U32(ctx->r18)) {
                    ctx->r25 = U32(ctx->r11) < 256 ? 16 : 15;
                    ctx->r14 = ctx->r11;
                } else {
                    ctx->r12 = S32(SUB32(ctx->r11, ctx->r18) << 1);
                    ctx->r25 = MEM_HU(0, ADD32(ctx->r20, ctx->r12));
                    ctx->r14 = MEM_HU(0, ADD32(ctx->r19, ctx->r12));
                }
            }
            ctx->r14 = S32(U32(ctx->r14) << 16);
            // c. fill every slot that ends in this code
            ctx->r8 = MEM_W(H, ctx->r29);
            ctx->r12 = MEM_W(0, ADD32(kTableStack, S32(ctx->r8 << 2)));
            ctx->r13 = S32(1u << U32(MEM_W(0, ADD32(kLevelBits, S32(ctx->r8 << 2)))));
            ctx->r15 = S32(1u << U32(ctx->r24));
            for (ctx->r11 = S32(U32(ctx->r30) >> U32(ctx->r9)); U32(ctx->r11) < U32(ctx->r13);
                 ctx->r11 = ADD32(ctx->r11, ctx->r15)) {
                put_entry(rdram, ADD32(ctx->r12, S32(ctx->r11 << 3)), ctx->r25, ctx->r24, ctx->r14);
            }
            // d. bit-reversed increment of the k-bit pattern
            for (ctx->r11 = S32(1u << U32(SUB32(ctx->r23, 1))); (ctx->r30 & ctx->r11) != 0;
                 ctx->r11 = S32(U32(ctx->r11) >> 1)) {
                ctx->r30 = ctx->r30 ^ ctx->r11;
            }
            ctx->r30 = ctx->r30 ^ ctx->r11;
            // e. back up over finished tables
            while ((U32(ctx->r30) & ((1u << U32(MEM_W(W, ctx->r29))) - 1)) !=
                   U32(MEM_W(0, ADD32(kOffsets, S32(MEM_W(H, ctx->r29) << 2))))) {
                ctx->r8 = ADD32(MEM_W(H, ctx->r29), -1);
                MEM_W(H, ctx->r29) = S32(ctx->r8);
                MEM_W(W, ctx->r29) = SUB32(MEM_W(W, ctx->r29), MEM_W(0, ADD32(kLevelBits, S32(ctx->r8 << 2))));
            }
        }
    }
    // 7. the root table's size; incomplete codes answer 2
    MEM_W(0, ctx->r22) = MEM_W(0, kLevelBits);
    ctx->r2 = (MEM_W(Y, ctx->r29) != 0 && MEM_W(G, ctx->r29) != 1) ? 2 : 0;
    leave<Size, 9>(rdram, ctx);
}

// Release of a table list: the pool is released as a whole.
ZRV_FUNC void func_80086E00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ctx->r29) = S32(ctx->r4);
}

// Code decoder: a0 = literal/length table, a1 = distance table, a2/a3 =
// their lookup bits. v0 = 0 (end of block), 7 (bad code) or 9 (budget).
ZRV_FUNC void func_80086E0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int Size = 0x48;
    enter<Size, 9>(rdram, ctx);
    ctx->r19 = ctx->r4;
    ctx->r20 = ctx->r5;
    ctx->r21 = mask(rdram, ctx->r6);
    ctx->r22 = mask(rdram, ctx->r7);
    MEM_W(0x10, ctx->r29) = S32(ctx->r6);
    MEM_W(0x14, ctx->r29) = S32(ctx->r7);
    load_bits(rdram, ctx);
    ctx->r18 = MEM_W(0, kWindowPos);
    ctx->r23 = MEM_W(0, kOutCursor);
    ctx->r30 = S32(g_guards.out_start);
    for (;;) {
        if (!need(rdram, ctx, MEM_W(0x10, ctx->r29))) {
            goto bad;
        }
        ctx->r8 = ADD32(ctx->r19, S32((ctx->r16 & ctx->r21) << 3));
        if (!follow_links(rdram, ctx)) {
            goto bad;
        }
        if (ctx->r9 == 16) {
            if (!put_byte(rdram, ctx, MEM_HU(HuffEntry::value, ctx->r8))) {
                ctx->r2 = kResultBudget;
                goto done;
            }
            continue;
        }
        if (ctx->r9 == 15) {
            ctx->r2 = MEM_W(0, kBudget) == 0 ? kResultBudget : 0;
            goto done;
        }
        // a length and its extra bits (kept at sp + 0x1C)
        MEM_W(0x18, ctx->r29) = S32(ctx->r8);
        if (!need(rdram, ctx, ctx->r9)) {
            goto bad;
        }
        ctx->r8 = MEM_W(0x18, ctx->r29);
        ctx->r9 = MEM_BU(HuffEntry::op, ctx->r8);
        MEM_W(0x1C, ctx->r29) = ADD32(MEM_HU(HuffEntry::value, ctx->r8), ctx->r16 & mask(rdram, ctx->r9));
        drop(ctx, ctx->r9);
        // a block without distance codes has no lengths either
        if (ctx->r20 == 0) {
            goto bad;
        }
        if (!need(rdram, ctx, MEM_W(0x14, ctx->r29))) {
            goto bad;
        }
        ctx->r8 = ADD32(ctx->r20, S32((ctx->r16 & ctx->r22) << 3));
        if (!follow_links(rdram, ctx)) {
            goto bad;
        }
        MEM_W(0x18, ctx->r29) = S32(ctx->r8);
        if (!need(rdram, ctx, ctx->r9)) {
            goto bad;
        }
        ctx->r8 = MEM_W(0x18, ctx->r29);
        ctx->r9 = MEM_BU(HuffEntry::op, ctx->r8);
        ctx->r10 = ADD32(MEM_HU(HuffEntry::value, ctx->r8), ctx->r16 & mask(rdram, ctx->r9));  // distance
        drop(ctx, ctx->r9);
        // nothing before the output's start
        if (U32(SUB32(ctx->r23, ctx->r30)) < U32(ctx->r10)) {
            goto bad;
        }
        ctx->r11 = SUB32(ctx->r18, ctx->r10);  // d
        ctx->r12 = MEM_W(0x1C, ctx->r29);      // length left
        while (ctx->r12 != 0) {
            ctx->r11 = ctx->r11 & 0x7FFF;
            ctx->r13 = SUB32(0x8000, U32(ctx->r11) > U32(ctx->r18) ? ctx->r11 : ctx->r18);
            if (U32(ctx->r13) > U32(ctx->r12)) {
                ctx->r13 = ctx->r12;
            }
            ctx->r12 = SUB32(ctx->r12, ctx->r13);
            ctx->r14 = MEM_W(0, kBudget);
            if (U32(ctx->r14) < U32(ctx->r13)) {
                ctx->r13 = ctx->r14;
                ctx->r12 = 0;
            }
            MEM_W(0, kBudget) = SUB32(ctx->r14, ctx->r13);
            ctx->r14 = MEM_W(0, kWindowBase);
            ctx->r15 = U32(ctx->r11) < U32(ctx->r18) ? ADD32(ctx->r14, ctx->r11)
                                                      : ADD32(SUB32(ctx->r14, 0x8000), ctx->r11);
            ctx->r11 = ADD32(ctx->r11, ctx->r13);
            ctx->r18 = ADD32(ctx->r18, ctx->r13);
            for (; ctx->r13 != 0; ctx->r13 = ADD32(ctx->r13, -1)) {
                MEM_B(0, ctx->r23) = MEM_B(0, ctx->r15);
                ctx->r15 = ADD32(ctx->r15, 1);
                ctx->r23 = ADD32(ctx->r23, 1);
            }
            if (S32(ctx->r18) == 0x8000) {
                MEM_W(0, kWindowBase) = ADD32(ctx->r14, 0x8000);
                ctx->r18 = 0;
            }
        }
        if (MEM_W(0, kBudget) == 0) {
            ctx->r2 = kResultBudget;
            goto done;
        }
    }
done:
    MEM_W(0, kWindowPos) = S32(ctx->r18);
    store_bits(rdram, ctx);
    MEM_W(0, kOutCursor) = S32(ctx->r23);
    leave<Size, 9>(rdram, ctx);
    return;
bad:
    MEM_W(0, kOutCursor) = S32(ctx->r23);
    ctx->r2 = kResultBadCode;
    leave<Size, 9>(rdram, ctx);
}

// One stored block. v0 = 0, 3 (bad complement), 7 (input ran out) or 9.
ZRV_FUNC void func_8008756C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int Size = 0x30;
    enter<Size, 8>(rdram, ctx);
    load_bits(rdram, ctx);
    ctx->r18 = MEM_W(0, kWindowPos);
    ctx->r23 = MEM_W(0, kOutCursor);
    drop(ctx, ctx->r17 & 7);
    if (!need(rdram, ctx, 16)) {
        goto bad;
    }
    ctx->r19 = ctx->r16 & 0xFFFF;
    drop(ctx, 16);
    if (!need(rdram, ctx, 16)) {
        goto bad;
    }
    if (((~ctx->r16) & 0xFFFF) != ctx->r19) {
        ctx->r2 = 3;
        MEM_W(0, kOutCursor) = S32(ctx->r23);
        leave<Size, 8>(rdram, ctx);
        return;
    }
    drop(ctx, 16);
    ctx->r8 = MEM_W(0, kBudget);
    if (U32(ctx->r8) < U32(ctx->r19)) {
        ctx->r19 = ctx->r8;
    }
    MEM_W(0, kBudget) = SUB32(ctx->r8, ctx->r19);
    for (; ctx->r19 != 0; ctx->r19 = ADD32(ctx->r19, -1)) {
        if (!need(rdram, ctx, 8)) {
            goto bad;
        }
        MEM_B(0, ctx->r23) = S32(ctx->r16);
        drop(ctx, 8);
        ctx->r23 = ADD32(ctx->r23, 1);
        ctx->r18 = ADD32(ctx->r18, 1);
        if (S32(ctx->r18) == 0x8000) {
            MEM_W(0, kWindowBase) = ADD32(MEM_W(0, kWindowBase), 0x8000);
            ctx->r18 = 0;
        }
    }
    MEM_W(0, kWindowPos) = S32(ctx->r18);
    store_bits(rdram, ctx);
    MEM_W(0, kOutCursor) = S32(ctx->r23);
    ctx->r2 = MEM_W(0, kBudget) == 0 ? kResultBudget : 0;
    leave<Size, 8>(rdram, ctx);
    return;
bad:
    MEM_W(0, kOutCursor) = S32(ctx->r23);
    ctx->r2 = kResultBadCode;
    leave<Size, 8>(rdram, ctx);
}

// Block with the fixed codes; the tables are built at the first one.
ZRV_FUNC void func_8008781C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int Size = 0x28;
    enter<Size, 1>(rdram, ctx);
    if (MEM_W(0, kFixedLit) == 0) {
        for (ctx->r8 = 0; S32(ctx->r8) < 288; ctx->r8 = ADD32(ctx->r8, 1)) {
            MEM_W(0, ADD32(kFixedLengths, S32(ctx->r8 << 2))) =
                S32(ctx->r8) < 144 ? 8 : S32(ctx->r8) < 256 ? 9 : S32(ctx->r8) < 280 ? 7 : 8;
        }
        MEM_W(0, kFixedLitBits) = 7;
        build(rdram, ctx, kFixedLengths, 288, 257, kLenBase, kLenExtra, kFixedLit, kFixedLitBits);
        if (ctx->r2 != 0) {
            MEM_W(0, kFixedLit) = 0;
            leave<Size, 1>(rdram, ctx);
            return;
        }
        for (ctx->r8 = 0; S32(ctx->r8) < 30; ctx->r8 = ADD32(ctx->r8, 1)) {
            MEM_W(0, ADD32(kFixedLengths, S32(ctx->r8 << 2))) = 5;
        }
        MEM_W(0, kFixedDistBits) = 5;
        build(rdram, ctx, kFixedLengths, 30, 0, kDistBase, kDistExtra, kFixedDist, kFixedDistBits);
        if (U32(ctx->r2) > 2 || ctx->r2 == 1) {
            ctx->r16 = ctx->r2;
            ctx->r4 = MEM_W(0, kFixedLit);
            func_80086E00(rdram, ctx);
            MEM_W(0, kFixedLit) = 0;
            MEM_W(0, kFixedDist) = 0;
            ctx->r2 = ctx->r16;
            leave<Size, 1>(rdram, ctx);
            return;
        }
    }
    ctx->r4 = MEM_W(0, kFixedLit);
    ctx->r5 = MEM_W(0, kFixedDist);
    ctx->r6 = MEM_W(0, kFixedLitBits);
    ctx->r7 = MEM_W(0, kFixedDistBits);
    func_80086E0C(rdram, ctx);
    leave<Size, 1>(rdram, ctx);
}

// Release of the fixed tables at the end of a decoder call.
ZRV_FUNC void func_80087A08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    ctx->r4 = MEM_W(0, kFixedLit);
    func_80086E00(rdram, ctx);
    ctx->r4 = MEM_W(0, kFixedDist);
    func_80086E00(rdram, ctx);
    MEM_W(0, kFixedLit) = 0;
    MEM_W(0, kFixedDist) = 0;
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Block with dynamic codes.
ZRV_FUNC void func_80087A54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Frame: builder arguments at 0x10-0x18, tables and their bits at
    // 0x1C-0x28.
    constexpr int32_t TL = 0x1C, TD = 0x20, BL = 0x24, BD = 0x28;
    constexpr int Size = 0x50;
    enter<Size, 7>(rdram, ctx);
    load_bits(rdram, ctx);
    ctx->r2 = kResultBadCode;
    if (!need(rdram, ctx, 14)) {
        goto out;
    }
    ctx->r18 = ADD32(ctx->r16 & 0x1F, 257);  // nl
    drop(ctx, 5);
    ctx->r19 = ADD32(ctx->r16 & 0x1F, 1);  // nd
    drop(ctx, 5);
    ctx->r20 = ADD32(ctx->r16 & 0xF, 4);  // nb
    drop(ctx, 4);
    if (U32(ctx->r18) > 288 || U32(ctx->r19) > 32) {
        ctx->r2 = 4;
        goto out;
    }
    // code-length code lengths in the game's order
    for (ctx->r21 = 0; U32(ctx->r21) < U32(ctx->r20); ctx->r21 = ADD32(ctx->r21, 1)) {
        if (!need(rdram, ctx, 3)) {
            ctx->r2 = kResultBadCode;
            goto out;
        }
        MEM_W(0, ADD32(kDynLengths, S32(MEM_W(0, ADD32(kBorder, S32(ctx->r21 << 2))) << 2))) = S32(ctx->r16 & 7);
        drop(ctx, 3);
    }
    for (; U32(ctx->r21) < 19; ctx->r21 = ADD32(ctx->r21, 1)) {
        MEM_W(0, ADD32(kDynLengths, S32(MEM_W(0, ADD32(kBorder, S32(ctx->r21 << 2))) << 2))) = 0;
    }
    MEM_W(BL, ctx->r29) = 7;
    build(rdram, ctx, kDynLengths, 19, 19, 0, 0, ADD32(ctx->r29, TL), ADD32(ctx->r29, BL));
    if (ctx->r2 != 0) {
        if (ctx->r2 == 2) {
            ctx->r21 = ctx->r2;
            ctx->r4 = MEM_W(TL, ctx->r29);
            func_80086E00(rdram, ctx);
            ctx->r2 = ctx->r21;
        }
        goto out;
    }
    // the literal/length and distance code lengths
    ctx->r20 = ADD32(ctx->r18, ctx->r19);  // their number
    ctx->r21 = 0;                          // index
    ctx->r22 = 0;                          // last length
    while (U32(ctx->r21) < U32(ctx->r20)) {
        if (!need(rdram, ctx, MEM_W(BL, ctx->r29))) {
            ctx->r2 = kResultBadCode;
            goto out;
        }
        ctx->r8 = ADD32(MEM_W(TL, ctx->r29), S32((ctx->r16 & mask(rdram, MEM_W(BL, ctx->r29))) << 3));
        drop(ctx, MEM_BU(1, ctx->r8));
        ctx->r9 = MEM_HU(4, ctx->r8);
        if (U32(ctx->r9) < 16) {
            MEM_W(0, ADD32(kDynLengths, S32(ctx->r21 << 2))) = S32(ctx->r9);
            ctx->r21 = ADD32(ctx->r21, 1);
            ctx->r22 = ctx->r9;
            continue;
        }
        if (ctx->r9 == 16) {
            if (!need(rdram, ctx, 2)) {
                ctx->r2 = kResultBadCode;
                goto out;
            }
            ctx->r10 = ADD32(ctx->r16 & 3, 3);
            drop(ctx, 2);
            ctx->r11 = ctx->r22;
        } else if (ctx->r9 == 17) {
            if (!need(rdram, ctx, 3)) {
                ctx->r2 = kResultBadCode;
                goto out;
            }
            ctx->r10 = ADD32(ctx->r16 & 7, 3);
            drop(ctx, 3);
            ctx->r11 = 0;
            ctx->r22 = 0;
        } else {
            if (!need(rdram, ctx, 7)) {
                ctx->r2 = kResultBadCode;
                goto out;
            }
            ctx->r10 = ADD32(ctx->r16 & 0x7F, 11);
            drop(ctx, 7);
            ctx->r11 = 0;
            ctx->r22 = 0;
        }
        if (U32(ADD32(ctx->r21, ctx->r10)) > U32(ctx->r20)) {
            ctx->r2 = 8;
            goto out;
        }
        for (; ctx->r10 != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
            MEM_W(0, ADD32(kDynLengths, S32(ctx->r21 << 2))) = S32(ctx->r11);
            ctx->r21 = ADD32(ctx->r21, 1);
        }
    }
    ctx->r4 = MEM_W(TL, ctx->r29);
    func_80086E00(rdram, ctx);
    store_bits(rdram, ctx);
    // literal/length table
    MEM_W(BL, ctx->r29) = 9;
    build(rdram, ctx, kDynLengths, ctx->r18, 257, kLenBase, kLenExtra, ADD32(ctx->r29, TL), ADD32(ctx->r29, BL));
    if (ctx->r2 != 0) {
        if (ctx->r2 == 2) {
            ctx->r21 = ctx->r2;
            ctx->r4 = MEM_W(TL, ctx->r29);
            func_80086E00(rdram, ctx);
            ctx->r2 = ctx->r21;
        }
        goto out_stored;
    }
    // distance table: a build that fails answers its code (an incomplete
    // code, 2, is used as the fixed block uses it)
    MEM_W(BD, ctx->r29) = 6;
    MEM_W(TD, ctx->r29) = 0;
    build(rdram, ctx, ADD32(kDynLengths, S32(ctx->r18 << 2)), ctx->r19, 0, kDistBase, kDistExtra,
          ADD32(ctx->r29, TD), ADD32(ctx->r29, BD));
    if (ctx->r2 != 0 && ctx->r2 != 2) {
        ctx->r21 = ctx->r2;
        ctx->r4 = MEM_W(TL, ctx->r29);
        func_80086E00(rdram, ctx);
        ctx->r2 = ctx->r21;
        goto out_stored;
    }
    ctx->r4 = MEM_W(TL, ctx->r29);
    ctx->r5 = MEM_W(TD, ctx->r29);
    ctx->r6 = MEM_W(BL, ctx->r29);
    ctx->r7 = MEM_W(BD, ctx->r29);
    func_80086E0C(rdram, ctx);
    ctx->r21 = ctx->r2;
    ctx->r4 = MEM_W(TL, ctx->r29);
    func_80086E00(rdram, ctx);
    ctx->r4 = MEM_W(TD, ctx->r29);
    func_80086E00(rdram, ctx);
    // The pool goes back to its base, which releases the fixed tables'
    // storage too: the next fixed block builds them again.
    MEM_W(0, kPoolCursor) = MEM_W(0, kPoolBase);
    MEM_W(0, kFixedLit) = 0;
    MEM_W(0, kFixedDist) = 0;
    ctx->r2 = ctx->r21;
    leave<Size, 7>(rdram, ctx);
    return;
out:
    store_bits(rdram, ctx);
out_stored:
    leave<Size, 7>(rdram, ctx);
}

// Set-up: a0 = work area, a1 = its size, a2 = source mode; v0 = 0 or 1.
ZRV_FUNC void func_8008820C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ctx->r4 == 0) {
        ctx->r2 = 1;
        return;
    }
    ctx->r8 = ctx->r6 == 0 ? 0x15DC0 : 24000;
    if (U32(ctx->r5) < U32(ctx->r8)) {
        ctx->r2 = 1;
        return;
    }
    MEM_W(0, kWindowBase) = MEM_W(0, kOutCursor);
    ctx->r9 = S32((U32(ctx->r4) + 7) & ~7u);
    if (ctx->r6 == 0) {
        MEM_W(0, kStaging) = S32(ctx->r9);
        MEM_W(0, kStagingLeft) = 0;
        MEM_W(0, kFirstFetch) = 1;
        ctx->r9 = S32((U32(ctx->r9) + 0x10007) & ~7u);
    }
    g_guards = Guards{U32(ADD32(ctx->r4, ctx->r5)), U32(MEM_W(0, kOutCursor)), 0};
    MEM_W(0, kPoolBase) = S32(ctx->r9);
    MEM_W(0, kPoolCursor) = S32(ctx->r9);
    ctx->r2 = 0;
}

// Pool allocation of a0 bytes; v0 = 0 when the work area has no room.
ZRV_FUNC void func_800882D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kPoolCursor);
    ctx->r8 = S32((U32(ctx->r2) + U32(ctx->r4) + 7) & ~7u);
    if (U32(ctx->r8) > g_guards.pool_end || U32(ctx->r8) < U32(ctx->r2)) {
        ctx->r2 = 0;
        return;
    }
    MEM_W(0, kPoolCursor) = S32(ctx->r8);
}

// The next 64 KiB of the stream from the cartridge (no further than the
// image's end); v0 = the first byte.
ZRV_FUNC void func_800882F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
    ctx->r4 = MEM_W(0, kCartCursor);
    {
        const uint64_t image_end = uint64_t(zrv::kRomRegionStart) + zrv::get_rom().size();
        ctx->r16 = U32(ctx->r4) >= image_end ? 0 : S32(std::min<uint64_t>(0x10000, image_end - U32(ctx->r4)));
    }
    if (ctx->r16 != 0) {
        ctx->r5 = MEM_W(0, kStaging);
        ctx->r6 = ctx->r16;
        ctx->r7 = MEM_W(0, kFirstFetch) != 0 ? 2 : 0;
        func_80082EE0(rdram, ctx);
    }
    MEM_W(0, kFirstFetch) = 0;
    MEM_W(0, kCartCursor) = ADD32(MEM_W(0, kCartCursor), ctx->r16);
    MEM_W(0, kInCursor) = MEM_W(0, kStaging);
    MEM_W(0, kStagingLeft) = ADD32(ctx->r16, -1);
    if (ctx->r16 == 0) {
        ++g_guards.padded;
        ctx->r2 = 0;
    } else {
        ctx->r8 = MEM_W(0, kInCursor);
        ctx->r2 = MEM_BU(0, ctx->r8);
        MEM_W(0, kInCursor) = ADD32(ctx->r8, 1);
    }
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// The decoder proper: a0 = destination word, a1 = work area, a2 = size.
ZRV_FUNC void func_8008838C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int Size = 0x28;
    enter<Size, 3>(rdram, ctx);
    ctx->r18 = ctx->r4;
    MEM_W(0, kOutCursor) = MEM_W(0, ctx->r18);
    ctx->r4 = ctx->r5;
    ctx->r5 = ctx->r6;
    ctx->r6 = MEM_W(0, kSourceMode);
    func_8008820C(rdram, ctx);
    if (ctx->r2 != 0) {
        leave<Size, 3>(rdram, ctx);
        return;
    }
    MEM_W(0, kWindowPos) = 0;
    MEM_W(0, kBitBuf) = 0;
    MEM_W(0, kBitCount) = 0;
    do {
        load_bits(rdram, ctx);
        if (!need(rdram, ctx, 3)) {
            ctx->r2 = kResultBadCode;
            break;
        }
        MEM_W(0x10, ctx->r29) = S32(ctx->r16 & 1);
        ctx->r8 = (ctx->r16 >> 1) & 3;
        drop(ctx, 3);
        store_bits(rdram, ctx);
        switch (ctx->r8) {
            case 0: func_8008756C(rdram, ctx); break;
            case 1: func_8008781C(rdram, ctx); break;
            case 2: func_80087A54(rdram, ctx); break;
            default: ctx->r2 = 5; break;
        }
    } while (MEM_W(0x10, ctx->r29) == 0 && ctx->r2 == 0);
    ctx->r16 = ctx->r2;
    MEM_W(0, kWindowBase) = ADD32(MEM_W(0, kWindowBase), MEM_W(0, kWindowPos));
    func_80087A08(rdram, ctx);
    MEM_W(0, ctx->r18) = MEM_W(0, kOutCursor);
    ctx->r2 = ctx->r16 == kResultBudget ? 0 : ctx->r16;
    leave<Size, 3>(rdram, ctx);
}

// Image in guest memory: a0 = image (its first four bytes skipped), a1 =
// destination word, a2 = work area, a3 = its size.
ZRV_FUNC void func_800885C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0, kBudget) = -1;
    MEM_W(0, kInCursor) = ADD32(ctx->r4, 4);
    MEM_W(0, kSourceMode) = 1;
    ctx->r4 = ctx->r5;
    ctx->r5 = ctx->r6;
    ctx->r6 = ctx->r7;
    func_8008838C(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Stream on the cartridge: a0 = cartridge address, a1 = destination word,
// a2 = work area, a3 = its size.
ZRV_FUNC void func_80088624(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0, kBudget) = -1;
    MEM_W(0, kCartCursor) = S32(ctx->r4);
    MEM_W(0, kSourceMode) = 0;
    ctx->r4 = ctx->r5;
    ctx->r5 = ctx->r6;
    ctx->r6 = ctx->r7;
    func_8008838C(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Stream on the cartridge with an output budget: a0 = cartridge address,
// a1 = destination word, a2 = budget, a3 = work area, stack: its size.
ZRV_FUNC void func_80088678(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kBudget) = S32(ctx->r6);
    if (ctx->r6 == 0) {
        ctx->r2 = 0;
        return;
    }
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0, kCartCursor) = S32(ctx->r4);
    MEM_W(0, kSourceMode) = 0;
    ctx->r4 = ctx->r5;
    ctx->r5 = ctx->r7;
    ctx->r6 = MEM_W(0x18 + 0x10, ctx->r29);
    func_8008838C(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
