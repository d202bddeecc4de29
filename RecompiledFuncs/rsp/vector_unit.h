/*
 * Runs vector instructions on RspVectorState with SSE2. An arithmetic operation reads both
 * sources, applies the element selector to the second, updates the accumulator or flags, and
 * writes the destination last, so vd may also be a source. The vmu forms replace the accumulator
 * and the vma forms add to it, so a chain must open with a vmu form and keep its order. Carry and
 * not-equal pass from vsubc to the next vadd, vsub, vge or vcl, which uses and clears them. Loads
 * and stores exchange register bytes with DMEM.
 */
#pragma once
// The signal processor's vector unit as the audio microcode uses it: 32
// registers of eight 16-bit lanes, a 48-bit accumulator per lane in three
// slices and lane-mask flags. A register is kept byte-reversed (register
// byte j at host byte 15 - j), so element n is the native lane 7 - n and
// every operation is a few SSE2 instructions on the whole register.
#include <emmintrin.h>

#include <cstdint>

#include "rsp/machine.h"

namespace asp {

// The 16-byte alignment is required by the aligned loads and stores below, and each 16-byte array
// keeps it for the next. Each flag lane must be 0 or 0xFFFF, because the operations blend with
// flags bit by bit.
struct alignas(16) RspVectorState {
    uint16_t regs[32][8];
    uint16_t acc_high[8];
    uint16_t acc_mid[8];
    uint16_t acc_low[8];
    uint16_t not_equal[8];
    uint16_t carry[8];
    uint16_t clip[8];
    uint16_t compare[8];
    uint16_t clip_extension[8];
    uint8_t reserved[16];
};

namespace vu {

using V = __m128i;

inline V load(const uint16_t* lanes) { return _mm_load_si128(reinterpret_cast<const V*>(lanes)); }
inline void store(uint16_t* lanes, V v) { _mm_store_si128(reinterpret_cast<V*>(lanes), v); }
inline V reg(const RspVectorState& s, int r) { return load(s.regs[r]); }
inline void set_reg(RspVectorState& s, int r, V v) { store(s.regs[r], v); }

// Register byte j (DMEM order: element n is bytes 2n and 2n + 1).
inline uint8_t& reg_byte(RspVectorState& s, int r, int j) {
    // Byte 0, the high byte of element 0, is host byte 15, the top of lane 7.
    return reinterpret_cast<uint8_t*>(s.regs[r])[15 - j];
}
// Element n of a register.
inline uint16_t& element(RspVectorState& s, int r, int n) { return s.regs[r][7 - n]; }

// The second source through the element selector: 0-1 whole, 2-3 pairs,
// 4-7 quarters, 8-15 one element broadcast. Lane L holds element 7 - L.
inline V select_elements(V v, int e) {
    // In the pair and quarter cases the shuffle constant repeats one lane within each group.
    // Selector 4 copies lane 7 over lanes 4-7 and lane 3 over lanes 0-3, which are elements 0 and
    // 4. Selectors 8-11 broadcast from the high half and 12-15 from the low half.
    switch (e) {
    case 2:  // even elements sit in the odd lanes
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xF5), 0xF5);
    case 3:
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xA0), 0xA0);
    case 4:
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    case 5:
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xAA), 0xAA);
    case 6:
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x55), 0x55);
    case 7:
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x00), 0x00);
    case 8:
        return _mm_unpackhi_epi64(_mm_shufflehi_epi16(v, 0xFF), _mm_shufflehi_epi16(v, 0xFF));
    case 9:
        return _mm_unpackhi_epi64(_mm_shufflehi_epi16(v, 0xAA), _mm_shufflehi_epi16(v, 0xAA));
    case 10:
        return _mm_unpackhi_epi64(_mm_shufflehi_epi16(v, 0x55), _mm_shufflehi_epi16(v, 0x55));
    case 11:
        return _mm_unpackhi_epi64(_mm_shufflehi_epi16(v, 0x00), _mm_shufflehi_epi16(v, 0x00));
    case 12:
        return _mm_unpacklo_epi64(_mm_shufflelo_epi16(v, 0xFF), _mm_shufflelo_epi16(v, 0xFF));
    case 13:
        return _mm_unpacklo_epi64(_mm_shufflelo_epi16(v, 0xAA), _mm_shufflelo_epi16(v, 0xAA));
    case 14:
        return _mm_unpacklo_epi64(_mm_shufflelo_epi16(v, 0x55), _mm_shufflelo_epi16(v, 0x55));
    case 15:
        return _mm_unpacklo_epi64(_mm_shufflelo_epi16(v, 0x00), _mm_shufflelo_epi16(v, 0x00));
    default:
        return v;
    }
}

// Lane masks and helpers.
inline V ones() { return _mm_set1_epi32(-1); }
inline V bias() { return _mm_set1_epi16(int16_t(0x8000)); }
inline V sign_of(V v) { return _mm_srai_epi16(v, 15); }
// SSE2 compares 16-bit lanes only as signed, so flipping both top bits turns unsigned order into
// signed order: 0x0001 and 0x8000 become -32767 and 0.
inline V ult(V a, V b) { return _mm_cmplt_epi16(_mm_xor_si128(a, bias()), _mm_xor_si128(b, bias())); }
inline V pick(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
// clamp16 of (high:low) read as signed 32-bit values.
inline V clamp_pair(V low, V high) {
    // Interleaving builds 32-bit values and the pack saturates them, so high 1 with low 0, which
    // is 65536, gives 32767.
    return _mm_packs_epi32(_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high));
}

// The slices hold bits 32-47, 16-31 and 0-15 of each lane's accumulator, in this order.
struct Acc {
    V high, mid, low;
};
inline Acc acc(const RspVectorState& s) { return {load(s.acc_high), load(s.acc_mid), load(s.acc_low)}; }
inline void set_acc(RspVectorState& s, const Acc& a) {
    store(s.acc_high, a.high);
    store(s.acc_mid, a.mid);
    store(s.acc_low, a.low);
}
// The accumulator plus (high:mid:low), wrapping at 48 bits.
inline Acc add48(const Acc& a, V high, V mid, V low) {
    const V lo = _mm_add_epi16(a.low, low);
    // An unsigned sum smaller than an addend has wrapped. The mask is then -1, so subtracting it
    // adds the carry.
    const V c0 = ult(lo, low);
    const V m1 = _mm_add_epi16(a.mid, mid);
    const V c1 = ult(m1, mid);
    const V m2 = _mm_sub_epi16(m1, c0);
    // The low carry passes through the middle slice only when that sum is 0xFFFF. A sum that
    // already wrapped is at most 0xFFFE, so c1 and c2 are never both set. Adding 1 to 0:FFFF:FFFF
    // gives 1:0:0.
    const V c2 = _mm_and_si128(c0, _mm_cmpeq_epi16(m1, ones()));
    const V hi = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(a.high, high), c1), c2);
    return {hi, m2, lo};
}
inline V upper_clamped(const Acc& a) { return clamp_pair(a.mid, a.high); }
// The low slice where the accumulator fits in 32 signed bits, else 0 for
// a negative and 0xFFFF for a positive one.
inline V low_clamped(const Acc& a) {
    // The value fits when the high slice is just the sign of the middle one. High 0 with middle
    // 0x8000 does not fit and gives 0xFFFF.
    const V fits = _mm_cmpeq_epi16(a.high, sign_of(a.mid));
    return pick(fits, a.low, _mm_andnot_si128(sign_of(a.high), ones()));
}

// Bits 16-31 of 16x16 products by signedness of (s, t).
inline V mulhi_ss(V s, V t) { return _mm_mulhi_epi16(s, t); }
inline V mulhi_uu(V s, V t) { return _mm_mulhi_epu16(s, t); }
// The unsigned multiply reads a negative s as s + 65536, which adds t to the upper half, so t is
// taken off again. For s = -1 and t = 2 the upper half is 1, and 1 - 2 = -1 is correct.
inline V mulhi_su(V s, V t) { return _mm_sub_epi16(_mm_mulhi_epu16(s, t), _mm_and_si128(sign_of(s), t)); }
inline V mulhi_us(V s, V t) { return _mm_sub_epi16(_mm_mulhi_epu16(s, t), _mm_and_si128(sign_of(t), s)); }

// 2·P as (high:mid:low) for signed s, t.
inline Acc doubled_product(V s, V t) {
    const V lo = _mm_mullo_epi16(s, t);
    const V hi = _mm_mulhi_epi16(s, t);
    // The sign is taken before the shift, so -32768 × -32768 doubled stays positive as 0:8000:0000
    // and later clamps to 32767.
    return {sign_of(hi), _mm_or_si128(_mm_slli_epi16(hi, 1), _mm_srli_epi16(lo, 15)), _mm_slli_epi16(lo, 1)};
}

// Operations: vd, vs, vt with element selector e.
inline void vmulf(RspVectorState& s, int vd, int vs, int vt, int e) {
    const Acc p = doubled_product(reg(s, vs), select_elements(reg(s, vt), e));
    // + 0x8000
    const V c0 = sign_of(p.low);
    // Adding 0x8000 to the low slice carries exactly when its top bit is set, and flips that bit.
    // For 1 × 0x4000 the doubled product is 0x8000, so rounding gives 1.
    const V mid = _mm_sub_epi16(p.mid, c0);
    const V high = _mm_sub_epi16(p.high, _mm_and_si128(c0, _mm_cmpeq_epi16(p.mid, ones())));
    const Acc a{high, mid, _mm_xor_si128(p.low, bias())};
    set_acc(s, a);
    set_reg(s, vd, upper_clamped(a));
}
// No rounding term is added here. A chain opened by vmulf already carries its 0x8000 once.
inline void vmacf(RspVectorState& s, int vd, int vs, int vt, int e) {
    const Acc p = doubled_product(reg(s, vs), select_elements(reg(s, vt), e));
    const Acc a = add48(acc(s), p.high, p.mid, p.low);
    set_acc(s, a);
    set_reg(s, vd, upper_clamped(a));
}
// Unsigned fraction times fraction: only the upper half of the product is kept, in the low slice,
// so 0x8000 × 0x8000 gives 0x4000.
inline void vmudl(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V low = mulhi_uu(reg(s, vs), select_elements(reg(s, vt), e));
    set_acc(s, {_mm_setzero_si128(), _mm_setzero_si128(), low});
    set_reg(s, vd, low);
}
// Signed vs times unsigned vt, shifted down by 16. The result cannot overflow, so it is not
// clamped: -4 × 0x8000 gives -2.
inline void vmudm(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V mid = mulhi_su(a, b);
    set_acc(s, {sign_of(mid), mid, _mm_mullo_epi16(a, b)});
    set_reg(s, vd, mid);
}
// Unsigned vs times signed vt. The register gets the low half, while the upper half stays in the
// accumulator for a following vmadh to build on.
inline void vmudn(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V mid = mulhi_us(a, b);
    const V low = _mm_mullo_epi16(a, b);
    set_acc(s, {sign_of(mid), mid, low});
    set_reg(s, vd, low);
}
// The product lands at bits 16-47 with a zero low slice. The register saturates but the
// accumulator does not: 300 × 200 returns 32767 while 60000 remains for later terms.
inline void vmudh(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
    set_acc(s, {hi, lo, _mm_setzero_si128()});
    set_reg(s, vd, clamp_pair(lo, hi));
}
inline void vmadm(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V mid = mulhi_su(a, b);
    const Acc r = add48(acc(s), sign_of(mid), mid, _mm_mullo_epi16(a, b));
    set_acc(s, r);
    set_reg(s, vd, upper_clamped(r));
}
// The register gets the low slice, saturated if the total leaves 32 bits. With a zero source it
// adds nothing and simply reads that slice, which is how the envelope code fetches a fraction
// after vmadh.
inline void vmadn(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V mid = mulhi_us(a, b);
    const Acc r = add48(acc(s), sign_of(mid), mid, _mm_mullo_epi16(a, b));
    set_acc(s, r);
    set_reg(s, vd, low_clamped(r));
}
// The product is added from bit 16 upward, so fractions summed earlier in the low slice survive.
inline void vmadh(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const Acc r = add48(acc(s), _mm_mulhi_epi16(a, b), _mm_mullo_epi16(a, b), _mm_setzero_si128());
    set_acc(s, r);
    set_reg(s, vd, upper_clamped(r));
}

// s + t + carry (or s - t - carry) in 32 bits, clamped; the low slice
// takes the wrapped sum. Both clear carry and not-equal.
inline V widen_lo(V v) { return _mm_unpacklo_epi16(v, sign_of(v)); }
inline V widen_hi(V v) { return _mm_unpackhi_epi16(v, sign_of(v)); }
inline void vadd(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    // The carry mask 0xFFFF becomes the number 1.
    const V c = _mm_srli_epi16(load(s.carry), 15);
    const V clo = _mm_unpacklo_epi16(c, _mm_setzero_si128()), chi = _mm_unpackhi_epi16(c, _mm_setzero_si128());
    const V lo = _mm_add_epi32(_mm_add_epi32(widen_lo(a), widen_lo(b)), clo);
    const V hi = _mm_add_epi32(_mm_add_epi32(widen_hi(a), widen_hi(b)), chi);
    // The low slice wraps where the register saturates: 0x7FFF + 1 stores 0x8000 here and returns
    // 0x7FFF.
    store(s.acc_low, _mm_add_epi16(_mm_add_epi16(a, b), c));
    store(s.carry, _mm_setzero_si128());
    store(s.not_equal, _mm_setzero_si128());
    set_reg(s, vd, _mm_packs_epi32(lo, hi));
}
// After vsubc on the low halves, this subtracts the high halves with the borrow. For 0x00010000 -
// 1, vsubc leaves 0xFFFF and a borrow, and this gives 1 - 0 - 1 = 0.
inline void vsub(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V c = _mm_srli_epi16(load(s.carry), 15);
    const V clo = _mm_unpacklo_epi16(c, _mm_setzero_si128()), chi = _mm_unpackhi_epi16(c, _mm_setzero_si128());
    const V lo = _mm_sub_epi32(_mm_sub_epi32(widen_lo(a), widen_lo(b)), clo);
    const V hi = _mm_sub_epi32(_mm_sub_epi32(widen_hi(a), widen_hi(b)), chi);
    store(s.acc_low, _mm_sub_epi16(_mm_sub_epi16(a, b), c));
    store(s.carry, _mm_setzero_si128());
    store(s.not_equal, _mm_setzero_si128());
    set_reg(s, vd, _mm_packs_epi32(lo, hi));
}
// The difference wraps without clamping. Carry marks lanes where a is below b as unsigned numbers,
// so vsub must follow before another operation clears the flag.
inline void vsubc(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V d = _mm_sub_epi16(a, b);
    store(s.acc_low, d);
    store(s.not_equal, _mm_andnot_si128(_mm_cmpeq_epi16(a, b), ones()));
    store(s.carry, ult(a, b));
    set_reg(s, vd, d);
}
inline void vand(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V d = _mm_and_si128(reg(s, vs), select_elements(reg(s, vt), e));
    // Only the low slice changes; the middle and high slices keep their earlier contents.
    store(s.acc_low, d);
    set_reg(s, vd, d);
}
inline void vxor(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V d = _mm_xor_si128(reg(s, vs), select_elements(reg(s, vt), e));
    store(s.acc_low, d);
    set_reg(s, vd, d);
}
inline void vge(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V both = _mm_and_si128(load(s.carry), load(s.not_equal));
    // Equal lanes count as greater-or-equal unless carry and not-equal are both set. That affects
    // only the compare flag, since either choice yields the same value.
    const V cmp = _mm_or_si128(_mm_cmpgt_epi16(a, b), _mm_andnot_si128(both, _mm_cmpeq_epi16(a, b)));
    const V d = pick(cmp, a, b);
    store(s.compare, cmp);
    store(s.clip, _mm_setzero_si128());
    store(s.carry, _mm_setzero_si128());
    store(s.not_equal, _mm_setzero_si128());
    store(s.acc_low, d);
    set_reg(s, vd, d);
}
// With carry and not-equal clear, this is an unsigned minimum: a = 0x9000 and b = 0x7000 give
// 0x7000, although a is negative as a signed number. The envelope clamp relies on this case.
inline void vcl(RspVectorState& s, int vd, int vs, int vt, int e) {
    const V a = reg(s, vs), b = select_elements(reg(s, vt), e);
    const V sign = load(s.carry), ne = load(s.not_equal), ext = load(s.clip_extension);
    const V neither = _mm_andnot_si128(_mm_or_si128(sign, ne), ones());
    const V clip = pick(neither, _mm_andnot_si128(ult(a, b), ones()), load(s.clip));
    const V sum = _mm_add_epi16(a, b);
    const V nocarry = _mm_andnot_si128(ult(sum, a), ones());
    const V zero = _mm_cmpeq_epi16(sum, _mm_setzero_si128());
    // Where carry is set, the choice is between -b and a. The test looks at a + b: by default it
    // must be zero without overflow, and with the extension flag either condition is enough.
    const V lower = pick(ext, _mm_or_si128(nocarry, zero), _mm_and_si128(nocarry, zero));
    // Compare is recomputed only where carry is set and not-equal is clear; other lanes keep the
    // stored flag.
    const V compare = pick(_mm_andnot_si128(ne, sign), lower, load(s.compare));
    const V neg = _mm_sub_epi16(_mm_setzero_si128(), b);
    const V d = pick(sign, pick(compare, neg, a), pick(clip, b, a));
    store(s.clip, clip);
    store(s.compare, compare);
    store(s.carry, _mm_setzero_si128());
    store(s.not_equal, _mm_setzero_si128());
    store(s.clip_extension, _mm_setzero_si128());
    store(s.acc_low, d);
    set_reg(s, vd, d);
}
// vd = one accumulator slice.
inline void vsar_high(RspVectorState& s, int vd) { set_reg(s, vd, load(s.acc_high)); }
inline void vsar_mid(RspVectorState& s, int vd) { set_reg(s, vd, load(s.acc_mid)); }

// Transfers: DMEM address = base + offset × size, wrapping at 0xFFF; e is
// the register byte where the transfer starts.
inline void lqv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e = 0) {
    const uint32_t a = (base + uint32_t(offset) * 16) & 0xFFF;
    if ((a & 15) == 0 && e == 0) {
        // Aligned: the four DMEM words in reverse order.
        const V w = _mm_load_si128(reinterpret_cast<const V*>(zrv::rsp::dmem + a));
        // Within a word, DMEM and the register both hold bytes reversed, so only the order of the
        // words has to change.
        set_reg(s, vt, _mm_shuffle_epi32(w, 0x1B));
        return;
    }
    // An unaligned load stops at the next 16-byte boundary and leaves the other register bytes
    // alone. An address ending in 6 fills 10 bytes.
    for (uint32_t k = 0; k < 16 - (a & 15) && e + int(k) < 16; k++) {
        reg_byte(s, vt, e + int(k)) = dmem_byte(a + k);
    }
}
// Loads the bytes from the start of the 16-byte block up to the address, placed at the end of the
// register; an aligned address loads nothing. With an address ending in 14, elements 1-7 receive
// the block's first seven halfwords and element 0 keeps its value. The filters clear their shifted
// registers first so that those leading elements are zero.
inline void lrv(RspVectorState& s, int vt, uint32_t base, int32_t offset) {
    const uint32_t a = (base + uint32_t(offset) * 16) & 0xFFF;
    const uint32_t n = a & 15;
    for (uint32_t k = 0; k < n; k++) {
        reg_byte(s, vt, int(16 - n + k)) = dmem_byte((a & ~15u) + k);
    }
}
// The big-endian halfword at an even DMEM address.
inline uint16_t& dmem_half(uint32_t a) { return *reinterpret_cast<uint16_t*>(zrv::rsp::dmem + ((a & 0xFFF) ^ 2)); }

inline void ldv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e = 0) {
    const uint32_t a = (base + uint32_t(offset) * 8) & 0xFFF;
    // Even addresses and start bytes move whole elements; an odd one needs single bytes. Both
    // paths may cross a 16-byte boundary, and e = 8 fills elements 4-7.
    if (((a | uint32_t(e)) & 1) == 0) {
        for (int k = 0; k < 4; k++) {
            element(s, vt, (e / 2 + k) & 7) = dmem_half(a + 2 * uint32_t(k));
        }
        return;
    }
    for (int k = 0; k < 8; k++) {
        reg_byte(s, vt, (e + k) & 15) = dmem_byte(a + uint32_t(k));
    }
}
// Replaces two register bytes only, so e = 14 sets element 7 and keeps the rest.
inline void lsv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e) {
    const uint32_t a = (base + uint32_t(offset) * 2) & 0xFFF;
    reg_byte(s, vt, e & 15) = dmem_byte(a);
    reg_byte(s, vt, (e + 1) & 15) = dmem_byte(a + 1);
}
inline void sqv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e = 0) {
    const uint32_t a = (base + uint32_t(offset) * 16) & 0xFFF;
    if ((a & 15) == 0 && e == 0) {
        _mm_store_si128(reinterpret_cast<V*>(zrv::rsp::dmem + a), _mm_shuffle_epi32(reg(s, vt), 0x1B));
        return;
    }
    // An unaligned store also ends at the 16-byte boundary, and DMEM past it is untouched.
    for (uint32_t k = 0; k < 16 - (a & 15); k++) {
        dmem_byte(a + k) = reg_byte(s, vt, (e + int(k)) & 15);
    }
}
// Writes n bytes starting at register byte e, going back to byte 0 after 15. Unlike sqv it does
// not stop at a 16-byte boundary. The address needs no mask here because the DMEM accessors wrap
// it.
inline void store_bytes(RspVectorState& s, int vt, uint32_t a, int e, int n) {
    if (((a | uint32_t(e)) & 1) == 0) {
        for (int k = 0; k < n / 2; k++) {
            dmem_half(a + 2 * uint32_t(k)) = element(s, vt, (e / 2 + k) & 7);
        }
        return;
    }
    for (int k = 0; k < n; k++) {
        dmem_byte(a + uint32_t(k)) = reg_byte(s, vt, (e + k) & 15);
    }
}
inline void sdv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e = 0) {
    store_bytes(s, vt, base + uint32_t(offset) * 8, e, 8);
}
inline void slv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e = 0) {
    store_bytes(s, vt, base + uint32_t(offset) * 4, e, 4);
}
inline void ssv(RspVectorState& s, int vt, uint32_t base, int32_t offset, int e) {
    store_bytes(s, vt, base + uint32_t(offset) * 2, e, 2);
}

// Moves between scalar and vector registers.
inline uint32_t mfc2(RspVectorState& s, int vs, int e) {
    // An odd e joins the halves of two neighbouring elements, and 15 wraps to byte 0. The result
    // is sign-extended, so 0x8000 returns 0xFFFF8000.
    const uint16_t v = uint16_t(reg_byte(s, vs, e & 15) << 8 | reg_byte(s, vs, (e + 1) & 15));
    return uint32_t(int32_t(int16_t(v)));
}
// Only the low 16 bits of rt are stored and the other elements stay. Here e counts bytes, so 10
// means element 5.
inline void mtc2(RspVectorState& s, uint32_t rt, int vd, int e) {
    reg_byte(s, vd, e & 15) = uint8_t(rt >> 8);
    reg_byte(s, vd, (e + 1) & 15) = uint8_t(rt);
}

}  // namespace vu
}  // namespace asp
