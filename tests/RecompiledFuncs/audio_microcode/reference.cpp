/*
 * Interprets an audio command list, one 8-byte command at a time, over DMEM and guest memory, and
 * separately applies single vector operations to a lane-by-lane state. run fetches the list in
 * chunks, looks each opcode up in the jump table held in DMEM and calls a handler. Handlers pass
 * nothing to each other directly: buffer addresses, counts, volumes and segment bases wait at
 * fixed DMEM addresses, so a command that sets them must come before the one that reads them.
 * Longer-lived filter and volume state goes out to guest memory and back. Both halves share the
 * saturation helpers.
 */
#include "reference.h"

#include <algorithm>
#include <cstring>

namespace ref {

// Selectors 0 and 1 keep the lane, 2 and 3 repeat the even or odd lane of each pair, 4-7 repeat
// one lane within each half, and 8-15 spread a single lane. With e = 5, lane 6 takes (6 & 4) + 1 =
// lane 5.
int select(int e, int n) {
    if (e <= 1) return n;
    if (e == 2) return n & ~1;
    if (e == 3) return n | 1;
    if (e <= 7) return (n & 4) + (e - 4);
    return e - 8;
}

int16_t clamp16(int64_t x) { return int16_t(std::clamp<int64_t>(x, -32768, 32767)); }

// Drops everything above bit 47 and copies bit 47 upwards, so accumulator values stay comparable
// as plain int64_t. 0x7FFFFFFFFFFF + 1 becomes -0x800000000000.
int64_t wrap48(int64_t x) {
    const uint64_t u = uint64_t(x) & 0xFFFFFFFFFFFFull;
    return (u & 0x800000000000ull) ? int64_t(u | 0xFFFF000000000000ull) : int64_t(u);
}

// The low half is returned only while the accumulator fits a signed 32-bit value; beyond that the
// result saturates by sign. 0x100000000 gives 0xFFFF although its low 16 bits are zero.
uint16_t vmadn_result(int64_t acc) {
    if (acc >= INT32_MIN && acc <= INT32_MAX) return uint16_t(acc);
    return acc < 0 ? 0x0000 : 0xFFFF;
}

namespace {
int64_t upper(int64_t acc) { return acc >> 16; }  // bits 16-47, signed
}

// Both sources are copied out before any lane is computed, and the result goes to the register
// after the last lane, so vd may be the same register as vs or vt.
void apply(Vector& st, Op op, int vd, int vs, int vt, int e) {
    int16_t t[8], s[8], d[8];
    for (int n = 0; n < 8; n++) {
        s[n] = st.r[vs][n];
        t[n] = st.r[vt][select(e, n)];
    }
    for (int n = 0; n < 8; n++) {
        // Each operand is kept in a signed and an unsigned reading because the multiplies mix
        // them: vmudm takes ss * tu, vmudn su * ts.
        const int64_t ss = s[n], ts = t[n], su = uint16_t(s[n]), tu = uint16_t(t[n]);
        int64_t& a = st.acc[n];
        const int c = st.carry[n] ? 1 : 0;
        switch (op) {
        // The 0x8000 rounds bits 16 and up. For 0x8000 x 0x8000 the accumulator becomes
        // 0x80008000, whose upper part 32768 is clamped to 0x7FFF.
        case Op::vmulf: a = wrap48(2 * ss * ts + 0x8000); d[n] = clamp16(upper(a)); break;
        case Op::vmacf: a = wrap48(a + 2 * ss * ts); d[n] = clamp16(upper(a)); break;
        case Op::vmudl: a = (su * tu) >> 16; d[n] = int16_t(a); break;
        case Op::vmudm: a = ss * tu; d[n] = int16_t(a >> 16); break;
        case Op::vmudn: a = su * ts; d[n] = int16_t(a); break;
        case Op::vmudh: a = wrap48((ss * ts) * 65536); d[n] = clamp16(ss * ts); break;
        case Op::vmadm: a = wrap48(a + ss * tu); d[n] = clamp16(upper(a)); break;
        case Op::vmadn: a = wrap48(a + su * ts); d[n] = int16_t(vmadn_result(a)); break;
        case Op::vmadh: a = wrap48(a + (ss * ts) * 65536); d[n] = clamp16(upper(a)); break;
        // The register saturates while the low slice keeps the wrapped sum: 0x7FFF + 0 with carry
        // gives 0x7FFF and 0x8000. The carry is used up here and cleared.
        case Op::vadd:
            d[n] = clamp16(ss + ts + c);
            a = (a & ~0xFFFFll) | uint16_t(ss + ts + c);
            st.carry[n] = st.not_equal[n] = false;
            break;
        case Op::vsub:
            d[n] = clamp16(ss - ts - c);
            a = (a & ~0xFFFFll) | uint16_t(ss - ts - c);
            st.carry[n] = st.not_equal[n] = false;
            break;
        // No clamping here, and carry records an unsigned borrow for a following vsub. 1 - 2 gives
        // 0xFFFF with carry and not_equal both set.
        case Op::vsubc:
            d[n] = int16_t(ss - ts);
            a = (a & ~0xFFFFll) | uint16_t(ss - ts);
            st.not_equal[n] = ss != ts;
            st.carry[n] = su < tu;
            break;
        case Op::vand: d[n] = int16_t(s[n] & t[n]); a = (a & ~0xFFFFll) | uint16_t(d[n]); break;
        case Op::vxor: d[n] = int16_t(s[n] ^ t[n]); a = (a & ~0xFFFFll) | uint16_t(d[n]); break;
        // Equal lanes count as greater-or-equal unless carry and not_equal are both set. After a
        // vsubc of the low halves that pair means the low half was smaller, so the two operations
        // together compare 32-bit values.
        case Op::vge: {
            const bool cmp = ss > ts || (ss == ts && !(st.carry[n] && st.not_equal[n]));
            st.compare[n] = cmp;
            st.clip[n] = st.carry[n] = st.not_equal[n] = false;
            d[n] = cmp ? s[n] : t[n];
            a = (a & ~0xFFFFll) | uint16_t(d[n]);
            break;
        }
        // clip or compare is recomputed only when not_equal is clear; otherwise the earlier flag
        // decides. With carry set, su + tu is tested: 0xFFFF + 1 = 0x10000 has zero low bits but
        // carries out, so compare becomes true only if clip_extension is set.
        case Op::vcl: {
            const bool sign = st.carry[n], ne = st.not_equal[n], ext = st.clip_extension[n];
            if (!sign && !ne) st.clip[n] = su >= tu;
            if (sign && !ne) {
                const int64_t sum = su + tu;
                const bool nocarry = sum <= 0xFFFF, zero = (sum & 0xFFFF) == 0;
                st.compare[n] = ext ? (nocarry || zero) : (nocarry && zero);
            }
            d[n] = sign ? (st.compare[n] ? int16_t(-ts) : s[n]) : (st.clip[n] ? t[n] : s[n]);
            st.carry[n] = st.not_equal[n] = st.clip_extension[n] = false;
            a = (a & ~0xFFFFll) | uint16_t(d[n]);
            break;
        }
        }
        a = wrap48(a);
    }
    std::memcpy(st.r[vd], d, sizeof(d));
}

// The commands, from their formulas.
namespace {

// One command: its two words and the memories it acts on. run builds a new one per command, so
// whatever must outlast it has to be in DMEM or guest memory.
struct Task {
    uint8_t* rdram;
    Dmem& m;
    uint32_t w0, w1;

    uint32_t flags() const { return (w0 >> 16) & 0xFF; }
    // The top byte picks a base from the table at 0x320, which opcode 7 fills, and the low 24 bits
    // are added. With segment 1 at 0x130000, 0x01000010 resolves to 0x130010.
    uint32_t resolve(uint32_t w) { return m.u32(0x320 + 4 * (w >> 24)) + (w & 0xFFFFFF); }
    // Bytes within each guest word are stored reversed, so guest address 0 is host offset 3.
    uint8_t& guest(uint32_t physical) { return rdram[physical ^ 3]; }
    // The guest address is cut to 24 bits and down to a multiple of 8, so 0x130005 reads from
    // 0x130000. The DMEM address is not aligned; it only wraps at 4096.
    void load(uint32_t to, uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) m.at(to + i) = guest((from & 0xFFFFF8) + i);
    }
    void save(uint32_t from, uint32_t to, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) guest((to & 0xFFFFF8) + i) = m.at(from + i);
    }
    void copy(uint32_t to, uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) m.at(to + i) = m.at(from + i);
    }
    uint32_t in() { return m.u16(0x360); }
    uint32_t out() { return m.u16(0x362); }
    // Signed, so that loops taking off 16 or 32 at a time can step below zero and end.
    int32_t count() { return int32_t(m.u16(0x364)); }
};

int16_t mulf(int64_t a, int64_t b) { return clamp16((2 * a * b + 0x8000) >> 16); }

// Expands 9-byte blocks, a header and sixteen 4-bit codes, into 16 samples each. The 32 bytes at
// out hold the samples before the first block, so new output starts at out + 32; count measures
// output bytes.
void decode(Task& t) {
    Dmem& m = t.m;
    uint32_t in = t.in();
    const uint32_t out = t.out();
    int32_t count = t.count();
    const uint32_t a = t.resolve(t.w1);
    for (uint32_t i = 0; i < 32; i++) m.at(out + i) = 0;
    // Flag 1 starts from silence, flag 2 from the address opcode 15 left at 0x370, otherwise from
    // this command's own state. Opcode 9 with flag 2 also writes 0x370, so the order of those two
    // matters.
    if (!(t.flags() & 1)) t.load(out, (t.flags() & 2) ? m.u32(0x370) : a, 32);
    const int64_t gain = m.s16(0x008), weight = m.s16(0x00A);
    int64_t p6 = m.s16(out + 28), p7 = m.s16(out + 30);
    uint32_t at = out + 32;
    while (count > 0) {
        // The high nibble is the scale, the low one the codebook entry: 0x93 gives s = 9 and entry
        // 0x4C0 + 3 * 32 = 0x520.
        const uint32_t header = m.at(in), s = header >> 4, entry = 0x4C0 + 32 * (header & 15);
        int16_t x[16];
        for (int w = 0; w < 4; w++) {
            for (int k = 0; k < 4; k++) {
                // The DMEM masks pick a code and the multipliers move it up to bits 12-15, sign
                // included. With mask 0x0F00 and multiplier 16, 0x1F23 yields 0xF000 = -4096, code
                // -1. The next line scales it down: s = 11 leaves -2048, s = 0 leaves -1, and from
                // 12 on it stays as it is.
                x[4 * w + k] = int16_t((m.u16(in + 1 + 2 * w) & m.u16(0x030 + 2 * k)) * m.s16(0x038 + 2 * k));
                if (s < 12) x[4 * w + k] = int16_t((int64_t(x[4 * w + k]) * (0x8000 >> (11 - s))) >> 16);
            }
        }
        for (int half = 0; half < 2; half++) {
            const int16_t* xs = x + 8 * half;
            int16_t y[8];
            for (int i = 0; i < 8; i++) {
                // Summed as unsigned so that overflow wraps at 32 bits. The last two samples
                // predict all eight lanes through the two rows, and the loop below adds the
                // earlier residuals of this half: lane 2 adds row2[1] * x[0] + row2[0] * x[1].
                uint32_t sum = uint32_t(m.s16(entry + 2 * i) * p6 + m.s16(entry + 16 + 2 * i) * p7);
                for (int j = 0; j < i; j++) sum += uint32_t(m.s16(entry + 16 + 2 * (i - 1 - j)) * xs[j]);
                sum += uint32_t(weight * xs[i]);
                // With weight 0x800 and gain 0x20 the product is 0x10000, so a residual comes out
                // at its own scale.
                y[i] = clamp16((int64_t(int32_t(sum)) * gain) >> 16);
                m.w16(at + 16 * half + 2 * i, uint16_t(y[i]));
            }
            p6 = y[6], p7 = y[7];
        }
        at += 32;
        in += 9;
        count -= 32;
    }
    // With a count of zero, at - 32 is still out, and the starting state is written back.
    t.save(at - 32, a, 32);
}

// Makes eight output samples at a time, each a four-tap sum over input samples with a coefficient
// row chosen by the fraction. The state keeps four history samples, the fraction, and a block of
// input not yet used.
void Resample(Task& t) {
    Dmem& m = t.m;
    const uint32_t in = t.in();
    uint32_t out = t.out();
    int32_t count = t.count();
    const int64_t pitch = t.w0 & 0xFFFF;
    const uint32_t a = t.resolve(t.w1);
    // Scratch writes such as this one and the address tables at 0xFB0 and 0xFC0 are part of the
    // result, as the tests compare all of DMEM.
    m.w32(0xFD0, a);
    if (t.flags() & 1) {
        for (uint32_t i = 0; i < 10; i++) m.at(0xF90 + i) = 0;
    } else {
        t.load(0xF90, a, 32);
    }
    uint32_t start = in;
    // The saved input block goes just below the new input, and 0xF9A says how far back from in the
    // unread part begins.
    if (t.flags() & 2) {
        t.copy(in - 16, 0xFA0, 16);
        start = in - m.u16(0xF9A);
    }
    t.copy(start - 8, 0xF90, 8);
    int64_t k[8], d40[8], p[8], dv[4][8];
    for (int i = 0; i < 8; i++) {
        k[i] = m.s16(0x000);
        d40[i] = m.s16(0x040 + 2 * i);
        p[i] = clamp16(clamp16(d40[i] - k[i]) - k[i]);
        for (int n = 0; n < 4; n++) dv[n][i] = m.u16(0x070 + 0x10 * n + 2 * i);
    }
    const int64_t frac_step = m.s16(0x060), in_step = m.s16(0x064), row_bytes = m.s16(0x068);
    const int64_t base = int16_t(start - 8);
    int16_t pos[8];
    uint16_t frac[8], in_addr[8], coef_addr[8];
    auto addresses = [&] {
        for (int i = 0; i < 8; i++) {
            // For k = 1, in_step = 2, row_bytes = 8, a position of 1 and a fraction of 0x8000 read
            // input from base + 2 and coefficients from 0xC0 + 32 * 8 = 0x1C0.
            in_addr[i] = vmadn_result(wrap48(uint16_t(k[i]) * base + int64_t(uint16_t(pos[i])) * in_step));
            const int64_t index = (int64_t(frac[i]) * 0x40) >> 16;
            coef_addr[i] = vmadn_result(wrap48(index * row_bytes + uint16_t(k[i]) * 0xC0));
            m.w16(0xFB0 + 2 * i, in_addr[i]);
            m.w16(0xFC0 + 2 * i, coef_addr[i]);
        }
    };
    const int64_t f7 = m.u16(0xF98);
    for (int i = 0; i < 8; i++) {
        // Lane i starts p[i] * pitch past the saved fraction. With p = 6 and pitch 0x4000 that is
        // 0x18000: position 1, fraction 0x8000.
        int64_t acc = wrap48(k[i] * f7 + p[i] * pitch);
        pos[i] = clamp16(acc >> 16);
        acc = wrap48(acc + uint16_t(k[i]) * frac_step);
        frac[i] = vmadn_result(acc);
    }
    addresses();
    do {
        int16_t sums[8];
        for (int i = 0; i < 8; i++) {
            int16_t q[4];
            for (int j = 0; j < 4; j++) q[j] = mulf(m.s16(int16_t(in_addr[i]) + 2 * j), m.s16(int16_t(coef_addr[i]) + 2 * j));
            sums[i] = clamp16(clamp16(q[0] + q[1]) + clamp16(q[2] + q[3]));
        }
        // Lane 7 is the starting point for all eight new positions, so it must be read before the
        // loop overwrites it.
        const int64_t last_pos = pos[7], last_frac = frac[7];
        for (int i = 0; i < 8; i++) {
            int64_t acc = wrap48(k[i] * last_frac + k[i] * last_pos * 65536 + d40[i] * pitch);
            pos[i] = clamp16(acc >> 16);
            frac[i] = vmadn_result(wrap48(acc + uint16_t(k[i]) * frac_step));
        }
        addresses();
        for (int i = 0; i < 8; i++) {
            int64_t acc = 0;
            for (int n = 0; n < 4; n++) acc += dv[n][i] * sums[i < 4 ? n : n + 4];
            m.w16(out + 2 * i, vmadn_result(wrap48(acc)));
        }
        out += 16;
        count -= 16;
    } while (count > 0);
    // The positions already point at the next block, so lane 0 is where the following command
    // resumes.
    m.w16(0xF98, frac[0]);
    const uint32_t next = uint32_t(int16_t(in_addr[0]));
    t.copy(0xF90, next, 8);
    // If after - in is 20, r is 4, 12 is stored, and the block is copied from after - 4. Next time
    // it lands at in - 16 and start = in - 12 falls exactly on the old after.
    const uint32_t after = next + 8, r = (after - in) & 15;
    m.w16(0xF9A, r != 0 ? 16 - r : 0);
    t.copy(0xFA0, after - r, 16);
    t.save(0xF90, a, 32);
}

// Mixes one input into two dry and two wet outputs while each channel's volume moves geometrically
// towards its target. v holds target, rate and rate fraction for channel 0, the same for channel
// 1, then the dry and wet gains.
void EnvelopeMix(Task& t) {
    Dmem& m = t.m;
    const uint32_t f = t.flags(), a = t.resolve(t.w1);
    uint32_t in = t.in(), dry[2] = {t.out(), m.u16(0x36A)};
    const bool aux = f & 8;
    // Without flag 8 both wet outputs stay on 16 scratch bytes at 0xFE0, which next_block leaves
    // in place.
    uint32_t wet[2] = {aux ? m.u16(0x36C) : 0xFE0u, aux ? m.u16(0x36E) : 0xFE0u};
    int32_t count = t.count();
    int64_t h[2][8], fr[2][8], v[8];
    const int64_t k6 = m.s16(0x00C);
    auto target = [&](int c) { return v[3 * c]; };
    auto rate = [&](int c) { return v[3 * c + 1]; };
    auto rate_frac = [&](int c) { return int64_t(uint16_t(v[3 * c + 2])); };
    auto clamp_ch = [&](int c) {
        for (int i = 0; i < 8; i++) {
            // A rate of 1 or more is rising and stops at the target from below, compared unsigned;
            // a lower rate is falling and stops from above.
            h[c][i] = rate(c) >= 1 ? int16_t(std::min<uint16_t>(uint16_t(h[c][i]), uint16_t(target(c))))
                                   : std::max<int64_t>(h[c][i], target(c));
        }
    };
    auto advance = [&](int c) {
        for (int i = 0; i < 8; i++) {
            const int64_t fu = uint16_t(fr[c][i]);
            int64_t acc = (fu * rate_frac(c)) >> 16;
            // Multiplies the 16.16 volume by the 16.16 rate: 0x1000 at rate 1 and fraction 0x8000
            // becomes 0x1800.
            acc = wrap48(acc + h[c][i] * rate_frac(c) + fu * rate(c) + h[c][i] * rate(c) * 65536);
            h[c][i] = clamp16(acc >> 16);
            fr[c][i] = vmadn_result(acc);
        }
    };
    auto mix = [&](int c) {
        const uint32_t outs[2] = {dry[c], wet[c]};
        for (int which = 0; which < 2; which++) {
            for (int i = 0; i < 8; i++) {
                const int64_t g = mulf(h[c][i], v[6 + which]);
                const int64_t o = m.s16(outs[which] + 2 * i), x = m.s16(in + 2 * i);
                m.w16(outs[which] + 2 * i, uint16_t(clamp16(wrap48(2 * o * k6 + 0x8000 + 2 * x * g) >> 16)));
            }
        }
    };
    auto next_block = [&] {
        in += 16;
        for (int c = 0; c < 2; c++) dry[c] += 16, wet[c] += aux ? 16 : 0;
        count -= 16;
    };
    if (f & 1) {
        for (int i = 0; i < 8; i++) v[i] = m.s16(0x370 + 2 * i);
        for (int c = 0; c < 2; c++) {
            const int64_t vol = m.s16(c == 0 ? 0x366 : 0x368);
            int64_t acc = wrap48(vol * rate_frac(c) + vol * rate(c) * 65536);
            // dh and dl hold the change over one full step, which the 0x0B0 weights spread over
            // the lanes. Volume 0x1000 at rate 1.5 gives dh = 0x800; a weight of 0x7FFC then gives
            // 0x13FF.
            const int64_t dh = clamp16(clamp16(acc >> 16) - vol);
            const int64_t dl = vmadn_result(acc);
            for (int i = 0; i < 8; i++) {
                const int64_t tu = m.u16(0x0B0 + 2 * i);
                acc = (tu * dl) >> 16;
                acc = wrap48(acc + tu * dh + m.s16(0x050 + 2 * i) * vol * 65536);
                h[c][i] = clamp16(acc >> 16);
                fr[c][i] = vmadn_result(acc);
            }
        }
        clamp_ch(0);
        clamp_ch(1);
        mix(0);
        mix(1);
        next_block();
        // The loop advances channel 1 at its top but channel 0 only after mixing, so just channel
        // 0 moves on here.
        advance(0);
    } else {
        t.load(0xF90, a, 80);
        for (int i = 0; i < 8; i++) {
            h[0][i] = m.s16(0xF90 + 2 * i), fr[0][i] = m.u16(0xFA0 + 2 * i);
            h[1][i] = m.s16(0xFB0 + 2 * i), fr[1][i] = m.u16(0xFC0 + 2 * i);
            v[i] = m.s16(0xFD0 + 2 * i);
        }
    }
    do {
        clamp_ch(0);
        advance(1);
        clamp_ch(1);
        // Stored before advance(0), so the state record holds the volumes channel 0 was last mixed
        // with.
        for (int i = 0; i < 8; i++) m.w16(0xF90 + 2 * i, uint16_t(h[0][i])), m.w16(0xFA0 + 2 * i, uint16_t(fr[0][i]));
        mix(0);
        advance(0);
        mix(1);
        next_block();
    } while (count > 0);
    for (int i = 0; i < 8; i++) {
        m.w16(0xFB0 + 2 * i, uint16_t(h[1][i]));
        m.w16(0xFC0 + 2 * i, uint16_t(fr[1][i]));
        m.w16(0xFD0 + 2 * i, uint16_t(v[i]));
    }
    t.save(0xF90, a, 80);
}

// A recursive filter over eight samples at a time: the last two outputs feed the next block
// through both coefficient rows. A count of zero returns before any state is read or written.
void PoleFilter(Task& t) {
    Dmem& m = t.m;
    uint32_t in = t.in(), out = t.out();
    int32_t count = t.count();
    const uint32_t a = t.resolve(t.w1);
    const int64_t g = int16_t(t.w0 & 0xFFFF);
    if (count == 0) return;
    if (t.flags() & 1) {
        for (uint32_t i = 0; i < 4; i++) m.at(0xF90 + i) = 0;
    } else {
        t.load(0xF90, a, 8);
    }
    int64_t l1 = m.s16(0xF94), l2 = m.s16(0xF96), h1[8], h2o[8], hs[8];
    const int64_t scale = uint16_t((t.w0 & 0xFFFF) << 2);
    for (int i = 0; i < 8; i++) {
        h1[i] = m.s16(0x4C0 + 2 * i);
        h2o[i] = m.s16(0x4D0 + 2 * i);
        hs[i] = int16_t((h2o[i] * scale) >> 16);
        // The scaled row replaces the loaded one in DMEM, so opcode 11 must load the coefficients
        // again before another filter command.
        m.w16(0x4D0 + 2 * i, uint16_t(hs[i]));
    }
    do {
        int16_t y[8], x[8];
        // The whole block is read before any output is written, so in and out may be the same
        // buffer.
        for (int i = 0; i < 8; i++) x[i] = int16_t(m.s16(in + 2 * i));
        for (int i = 0; i < 8; i++) {
            uint32_t sum = uint32_t(h1[i] * l1 + h2o[i] * l2);
            for (int j = 0; j < i; j++) sum += uint32_t(hs[i - 1 - j] * x[j]);
            sum += uint32_t(g * x[i]);
            // Coefficients and gain have 14 fraction bits: 0x2000 is one half.
            y[i] = clamp16(int64_t(int32_t(sum)) >> 14);
            m.w16(out + 2 * i, uint16_t(y[i]));
        }
        l1 = y[6], l2 = y[7];
        in += 16, out += 16, count -= 16;
    } while (count > 0);
    t.save(out - 8, a, 8);
}

void simple(Task& t, int opcode) {
    Dmem& m = t.m;
    const uint32_t w0 = t.w0, w1 = t.w1, lo = w0 & 0xFFFF, f = t.flags();
    switch (opcode) {
    case 2:  // ClearBuffer
        // Works in whole 16-byte steps: a count of 20 clears 32 bytes.
        for (int32_t n = int32_t(w1 & 0xFFFF), at = int32_t(lo + 0x5C0); n > 0; n -= 16, at += 16)
            for (int i = 0; i < 16; i++) m.at(uint32_t(at + i)) = 0;
        break;
    case 4:  // LoadBuffer
        if (t.count() != 0) t.load(t.in(), t.resolve(w1), uint32_t(t.count()));
        break;
    case 6:  // SaveBuffer
        if (t.count() != 0) t.save(t.out(), t.resolve(w1), uint32_t(t.count()));
        break;
    case 7: m.w32(0x320 + 4 * (w1 >> 24), w1 & 0xFFFFFF); break;
    case 8:
        if (f & 8) {
            m.w16(0x36A, lo + 0x5C0), m.w16(0x36C, (w1 >> 16) + 0x5C0), m.w16(0x36E, (w1 & 0xFFFF) + 0x5C0);
        } else {
            m.w16(0x360, lo + 0x5C0), m.w16(0x362, (w1 >> 16) + 0x5C0), m.w16(0x364, w1 & 0xFFFF);
        }
        break;
    case 9:
        // Flags are tested in the order 8, 4, 2: gains, start volumes, then target and rate of
        // channel 0 or, with none set, channel 1.
        if (f & 8) m.w16(0x37C, lo), m.w16(0x37E, w1 & 0xFFFF);
        else if (f & 4) m.w16((f & 2) ? 0x366 : 0x368, lo);
        else if (f & 2) m.w16(0x370, lo), m.w32(0x372, w1);
        else m.w16(0x376, lo), m.w32(0x378, w1);
        break;
    case 10: {  // MoveBuffer
        uint32_t from = lo + 0x5C0, to = (w1 >> 16) + 0x5C0;
        for (int32_t n = int32_t(w1 & 0xFFFF); n > 0; n -= 16, from += 16, to += 16) {
            uint8_t block[16];
            for (int i = 0; i < 16; i++) block[i] = m.at(from + i);
            for (int i = 0; i < 16; i++) m.at(to + i) = block[i];
        }
        break;
    }
    case 11: t.load(0x4C0, t.resolve(w1), lo); break;
    case 12: {  // MixBuffer
        const int64_t k = m.s16(0x00C), g = int16_t(lo);
        uint32_t in = (w1 >> 16) + 0x5C0, out = (w1 & 0xFFFF) + 0x5C0;
        for (int32_t n = t.count(); n > 0; n -= 32, in += 32, out += 32)
            for (uint32_t i = 0; i < 32; i += 2)
                m.w16(out + i, uint16_t(clamp16((2 * m.s16(out + i) * k + 0x8000 + 2 * m.s16(in + i) * g) >> 16)));
        break;
    }
    case 13: {  // InterleaveBuffers
        uint32_t l = (w1 >> 16) + 0x5C0, r = (w1 & 0xFFFF) + 0x5C0, out = t.out();
        for (int32_t n = t.count(); n > 0; n -= 16, l += 16, r += 16, out += 32)
            for (uint32_t i = 0; i < 8; i++) m.w16(out + 4 * i, m.u16(l + 2 * i)), m.w16(out + 4 * i + 2, m.u16(r + 2 * i));
        break;
    }
    case 15: m.w32(0x370, t.resolve(w1)); break;
    }
}

}  // namespace

// The list address and length are read from the task record once, before any command can write
// over DMEM.
int run(uint8_t* rdram, Dmem& m) {
    uint32_t list = m.u32(0xFF0), left = m.u32(0xFF4);
    bool first = true;
    for (;;) {
        const uint32_t length = std::min<uint32_t>(left, 320);
        Task fetch{rdram, m, 0, 0};
        fetch.load(0x380, list, length);
        // Cleared for the first chunk only, so segment bases last through longer lists.
        if (first) {
            for (uint32_t n = 0; n < 16; n++) m.w32(0x320 + 4 * n, 0);
            first = false;
        }
        int32_t chunk = int32_t(length);
        for (uint32_t at = 0x380;; at += 8) {
            list += 8, left -= 8, chunk -= 8;
            Task t{rdram, m, m.u32(at), m.u32(at + 4)};
            // The opcode times two indexes the table, and the entry is brought into 0x1000-0x1FFF.
            // The handler thus depends on the data segment, not on the opcode: an entry of 0x0777
            // becomes 0x1777 and ends the run with 3.
            const uint32_t target = (uint32_t(m.s16(0x010 + ((t.w0 >> 23) & 0xFE))) & 0xFFF) | 0x1000;
            switch (target) {
            case 0x1470: decode(t); break;
            case 0x187C: Resample(t); break;
            case 0x1B38: EnvelopeMix(t); break;
            case 0x170C: PoleFilter(t); break;
            case 0x11DC: simple(t, 2); break;
            case 0x1214: simple(t, 4); break;
            case 0x1254: simple(t, 6); break;
            case 0x12D0: simple(t, 7); break;
            case 0x12EC: simple(t, 8); break;
            case 0x1328: simple(t, 9); break;
            case 0x140C: simple(t, 10); break;
            case 0x1294: simple(t, 11); break;
            case 0x1E24: simple(t, 12); break;
            case 0x138C: simple(t, 13); break;
            case 0x144C: simple(t, 15); break;
            case 0x1118: case 0x1240: case 0x1280: case 0x12BC: case 0x16F8: case 0x1868: case 0x1B24: case 0x1E10: break;
            default: return 3;
            }
            if (chunk > 0) continue;
            // Signed, as a length that is not a multiple of 8 takes left below zero: 12 goes to 4,
            // then -4.
            if (int32_t(left) <= 0) return 1;
            break;
        }
    }
}

}  // namespace ref
