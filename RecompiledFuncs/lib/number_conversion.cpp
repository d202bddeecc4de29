// The formatter's number conversions: integers into digits of base 8, 10 or
// 16, doubles into a digit string with a decimal exponent and its layout in
// fixed or exponential form, the double classification and two quotient
// records. Each fills the formatter's field record.
#include <algorithm>
#include <bit>

#include "recompiled/funcs.h"

namespace {

// Field record offsets.
constexpr int kValue = 0x00, kText = 0x08, kPrefixLength = 0x0C, kPrefixZeros = 0x10, kTextLength = 0x14;
constexpr int kTextZeros = 0x18, kSuffixLength = 0x1C, kSuffixZeros = 0x20, kPrecision = 0x24, kWidth = 0x28;
constexpr int kFlags = 0x30;
constexpr uint32_t kLeft = 0x04, kAlternate = 0x08, kZeroPad = 0x10;

// Guest data.
constexpr int32_t kDigits = int32_t(0x800F8B30), kUpperDigits = int32_t(0x800F8B44);
constexpr int32_t kNotANumber = int32_t(0x800F9AE8), kInfinity = int32_t(0x800F9AEC), kZeroDigit = int32_t(0x800F9AF0);
constexpr int32_t kPowersOfTen = int32_t(0x800F9AA0), kTenToTheEighth = int32_t(0x800F9AF8);

// The 64-bit operands a0:a1 and a2:a3 of the runtime's arithmetic, and its
// result v0:v1.
void set_pair_arguments(zrv_context* ctx, uint64_t a, uint64_t b) {
    ctx->r4 = S32(a >> 32);
    ctx->r5 = S32(a);
    ctx->r6 = S32(b >> 32);
    ctx->r7 = S32(b);
}
uint64_t pair_result(const zrv_context* ctx) { return (U64(U32(ctx->r2)) << 32) | U32(ctx->r3); }

double load_double(uint8_t* rdram, int32_t address) { return std::bit_cast<double>(LD(0, address)); }

// With zero padding and no left-justify, the prefix zeros fill the width.
void fill_width_with_zeros(uint8_t* rdram, int32_t rec) {
    const uint32_t flags = U32(MEM_W(kFlags, rec));
    if ((flags & kZeroPad) == 0 || (flags & kLeft) != 0) {
        return;
    }
    const int32_t used = MEM_W(kPrefixLength, rec) + MEM_W(kTextLength, rec) + MEM_W(kTextZeros, rec) +
                         MEM_W(kSuffixLength, rec) + MEM_W(kSuffixZeros, rec);
    const int32_t rest = MEM_W(kWidth, rec) - used;
    if (rest > 0) {
        MEM_W(kPrefixZeros, rec) = rest;
    }
}

}  // namespace

// Integer conversion (a0 record, a1 conversion character): the record's
// 64-bit value as digits of the conversion's base, written from the end of
// a 24-character scratch buffer and copied to the record's text.
ZRV_FUNC void func_8009CBF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x48);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x40, sp) = S32(ctx->r31);
    const int32_t rec = S32(ctx->r4);
    const uint32_t conv = U32(ctx->r5) & 0xFF;
    const int32_t table = conv == 'X' ? kUpperDigits : kDigits;
    const uint32_t base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    uint64_t value = LD(kValue, rec);
    if ((conv == 'd' || conv == 'i') && int64_t(value) < 0) {
        value = 0 - value;
    }
    const int32_t scratch = sp + 0x28, end = sp + 0x40, result = sp + 0x18;
    int32_t at = end;
    if (value != 0 || MEM_W(kPrecision, rec) != 0) {
        set_pair_arguments(ctx, value, base);
        __ull_rem_zrv(rdram, ctx);
        at -= 1;
        MEM_B(0, at) = MEM_BU(S32(ctx->r3), table);
        set_pair_arguments(ctx, value, base);
        __ull_div_zrv(rdram, ctx);
        value = pair_result(ctx);
        SD(value, kValue, rec);
    }
    while (int64_t(value) > 0 && at > scratch) {
        ctx->r4 = result;
        ctx->r6 = S32(value >> 32);
        ctx->r7 = S32(value);
        MEM_W(0x10, sp) = 0;
        MEM_W(0x14, sp) = S32(base);
        func_8009F060(rdram, ctx);
        at -= 1;
        MEM_B(0, at) = MEM_BU(S32(LD(8, result)), table);
        value = LD(0, result);
        SD(value, kValue, rec);
    }
    const int32_t length = end - at;
    MEM_W(kTextLength, rec) = length;
    ctx->r4 = MEM_W(kText, rec);
    ctx->r5 = at;
    ctx->r6 = length;
    func_80093D50(rdram, ctx);
    const int32_t precision = MEM_W(kPrecision, rec);
    if (length < precision) {
        MEM_W(kPrefixZeros, rec) = precision - length;
    }
    const uint32_t flags = U32(MEM_W(kFlags, rec));
    if (precision < 0 && (flags & (kZeroPad | kLeft)) == kZeroPad) {
        const int32_t rest =
            MEM_W(kWidth, rec) - MEM_W(kPrefixLength, rec) - MEM_W(kPrefixZeros, rec) - MEM_W(kTextLength, rec);
        if (rest > 0) {
            MEM_W(kPrefixZeros, rec) = MEM_W(kPrefixZeros, rec) + rest;
        }
    }
    ctx->r31 = MEM_W(0x40, sp);
    ctx->r29 = ADD32(ctx->r29, 0x48);
}

// Floating-point conversion (a0 record, a1 conversion character): the
// record's double as up to 24 decimal digits with the exponent of the first
// one, rounded to the digits the conversion keeps, then laid out.
ZRV_FUNC void func_8009CEF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x48);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x44, sp) = S32(ctx->r31);
    const int32_t rec = S32(ctx->r4);
    const uint32_t conv = U32(ctx->r5) & 0xFF;
    const bool general = conv == 'g' || conv == 'G';
    int32_t precision = MEM_W(kPrecision, rec);
    if (precision < 0) {
        precision = 6;
    } else if (precision == 0 && general) {
        precision = 1;
    }
    MEM_W(kPrecision, rec) = precision;

    double x = load_double(rdram, rec + kValue);
    const int32_t exponent_word = sp + 0x18, quotient = sp + 0x1C, buffer = sp + 0x24;
    ctx->r4 = exponent_word;
    ctx->r5 = rec + kValue;
    func_8009D4F0(rdram, ctx);
    const int32_t kind = S32(ctx->r2);
    if (kind > 0) {
        MEM_W(kText, rec) = kind == 2 ? kNotANumber : kInfinity;
        MEM_W(kTextLength, rec) = 3;
        ctx->r31 = MEM_W(0x44, sp);
        ctx->r29 = ADD32(ctx->r29, 0x48);
        return;
    }
    // The digits follow a spare '0' that a carry out of the first digit takes.
    MEM_B(0, buffer) = '0';
    int32_t first = buffer + 1, count = 0, decimal = 0;
    if (kind < 0) {
        x = x < 0 ? -x : x;
        decimal = (int32_t(MEM_H(0, exponent_word)) * 30103) / 100000 - 4;
        if (decimal < 0) {
            const int32_t n = (3 - decimal) & ~3;
            decimal = -n;
            for (int k = 0; (n >> k) != 0; k++) {
                if ((n >> k) & 1) {
                    x = MUL_D(x, load_double(rdram, kPowersOfTen + 8 * k));
                }
            }
        } else if (decimal > 0) {
            decimal &= ~3;
            double scale = 1.0;
            for (int k = 0; (decimal >> k) != 0; k++) {
                if ((decimal >> k) & 1) {
                    scale = MUL_D(scale, load_double(rdram, kPowersOfTen + 8 * k));
                }
            }
            x = DIV_D(x, scale);
        }
        int32_t wanted = precision + (conv == 'f' ? decimal + 10 : 6);
        wanted = std::min(wanted, 19);
        while (wanted > 0 && x > 0) {
            int32_t group = TRUNC_W_D(x);
            wanted -= 8;
            if (wanted > 0) {
                x = MUL_D(x - CVT_D_W(U32(group)), load_double(rdram, kTenToTheEighth));
            }
            for (int i = 7; i >= 0; i--) {
                ctx->r4 = quotient;
                ctx->r5 = group;
                ctx->r6 = 10;
                func_8009F160(rdram, ctx);
                MEM_B(count + i, first) = S32('0' + MEM_W(4, quotient));
                group = MEM_W(0, quotient);
            }
            count += 8;
        }
        decimal += 7;
        while (count > 0 && MEM_BU(0, first) == '0') {
            first += 1;
            count -= 1;
            decimal -= 1;
        }
    }
    int32_t keep = precision + (conv == 'f' ? decimal + 1 : (conv == 'e' || conv == 'E') ? 1 : 0);
    // Fewer than no digits: the value rounds to zero, no digit is looked at.
    const bool rounds = keep >= 0;
    keep = std::clamp(keep, 0, count);
    if (rounds && keep < count && MEM_BU(keep, first) >= '5') {
        int32_t last = keep - 1;
        while (last >= 0 && MEM_BU(last, first) == '9') {
            last -= 1;
            keep -= 1;
        }
        if (last < 0) {
            first -= 1;
            MEM_B(0, first) = '1';
            keep += 1;
            decimal += 1;
        } else {
            MEM_B(last, first) = S32(MEM_BU(last, first) + 1);
        }
    } else {
        while (keep > 0 && MEM_BU(keep - 1, first) == '0') {
            keep -= 1;
        }
    }
    ctx->r4 = rec;
    ctx->r5 = conv;
    ctx->r6 = first;
    ctx->r7 = S32(int16_t(keep));
    MEM_W(0x10, sp) = S32(int16_t(decimal));
    func_8009D5D0(rdram, ctx);
    ctx->r31 = MEM_W(0x44, sp);
    ctx->r29 = ADD32(ctx->r29, 0x48);
}

// Classifies the double at a1 (v0: 2 not a number, 1 infinity, 0 zero or
// denormal, -1 finite); a finite one gets the exponent field 0x3FF and a0's
// halfword its binary exponent (field - 0x3FE), the others 0.
ZRV_FUNC void func_8009D4F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t high = MEM_HU(0, ctx->r5);
    const uint32_t field = (high >> 4) & 0x7FF;
    if (field == 0x7FF) {
        MEM_H(0, ctx->r4) = 0;
        const bool mantissa = (high & 0xF) != 0 || MEM_HU(2, ctx->r5) != 0 || MEM_W(4, ctx->r5) != 0;
        ctx->r2 = mantissa ? 2 : 1;
    } else if (field != 0) {
        MEM_H(0, ctx->r5) = S32((high & 0x800F) | (0x3FF << 4));
        MEM_H(0, ctx->r4) = S32(field - 0x3FE);
        ctx->r2 = -1;
    } else {
        MEM_H(0, ctx->r4) = 0;
        ctx->r2 = 0;
    }
}

// Lays out a digit string (a2, a3 significant digits, stack word the
// decimal exponent of the first digit) for a1 in fixed or exponential form:
// text and suffix into the record's text buffer, the zeros as counts.
ZRV_FUNC void func_8009D5D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t rec = S32(ctx->r4);
    uint32_t conv = U32(ctx->r5) & 0xFF;
    int32_t digits = S32(ctx->r6);
    int32_t significant = int16_t(ctx->r7);
    int32_t decimal = int16_t(MEM_W(0x10, ctx->r29));
    int32_t precision = MEM_W(kPrecision, rec);
    const bool alternate = (U32(MEM_W(kFlags, rec)) & kAlternate) != 0;
    const bool general = conv == 'g' || conv == 'G';
    const int32_t out = MEM_W(kText, rec);
    int32_t at = 0;
    auto put = [&](uint32_t c) { MEM_B(at++, out) = S32(c); };
    auto put_digits = [&](int32_t from, int32_t n) {
        for (int32_t i = 0; i < n; i++) put(MEM_BU(from + i, digits));
    };
    if (significant <= 0) {
        digits = kZeroDigit;
        significant = 1;
    }
    int32_t text_zeros = 0, suffix_zeros = 0, text_length = 0;
    if (conv == 'f' || (general && decimal >= -4 && decimal < precision)) {
        decimal += 1;
        if (general) {
            if (!alternate) {
                precision = std::min(precision, significant);
            }
            precision = std::max(precision - decimal, 0);
        }
        const bool point = precision > 0 || alternate;
        if (decimal <= 0) {
            put('0');
            if (point) put('.');
            text_length = at;
            text_zeros = std::min(-decimal, precision);
            precision -= text_zeros;
            const int32_t n = std::min(significant, precision);
            put_digits(0, n);
            suffix_zeros = precision - n;
        } else if (significant < decimal) {
            put_digits(0, significant);
            text_length = at;
            text_zeros = decimal - significant;
            if (point) put('.');
            suffix_zeros = precision;
        } else {
            put_digits(0, decimal);
            if (point) put('.');
            const int32_t n = std::min(precision, significant - decimal);
            put_digits(decimal, n);
            text_length = at;
            text_zeros = precision - n;
        }
    } else {
        if (general) {
            precision = std::max(std::min(precision, significant) - 1, 0);
            conv = conv == 'g' ? 'e' : 'E';
        }
        put(MEM_BU(0, digits));
        if (precision > 0 || alternate) put('.');
        const int32_t n = std::min(precision, significant - 1);
        put_digits(1, n);
        text_length = at;
        text_zeros = precision - n;
        put(conv);
        put(decimal < 0 ? '-' : '+');
        const int32_t magnitude = decimal < 0 ? -decimal : decimal;
        const int32_t places = magnitude >= 1000 ? 4 : magnitude >= 100 ? 3 : 2;
        for (int32_t i = places - 1, m = magnitude; i >= 0; i--, m /= 10) {
            MEM_B(at + i, out) = S32('0' + m % 10);
        }
        at += places;
    }
    MEM_W(kTextLength, rec) = text_length;
    MEM_W(kTextZeros, rec) = text_zeros;
    MEM_W(kSuffixLength, rec) = at - text_length;
    MEM_W(kSuffixZeros, rec) = suffix_zeros;
    fill_width_with_zeros(rdram, rec);
}

// Quotient and remainder of the signed 64-bit a2:a3 by the stack's 64-bit
// denominator, written at a0 (quotient first); v0 = a0.
ZRV_FUNC void func_8009F060(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t result = S32(ctx->r4);
    const uint64_t numerator = (U64(U32(ctx->r6)) << 32) | U32(ctx->r7);
    const uint64_t denominator = LD(0x30, sp);
    set_pair_arguments(ctx, numerator, denominator);
    __ll_div_zrv(rdram, ctx);
    const uint64_t q = pair_result(ctx);
    SD(q, 0, result);
    set_pair_arguments(ctx, q, denominator);
    __ll_mul_zrv(rdram, ctx);
    SD(numerator - pair_result(ctx), 8, result);
    ctx->r2 = result;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Quotient and remainder of the signed words a1 by a2, written at a0;
// v0 = a0. A zero divisor and the one overflowing quotient trap.
ZRV_FUNC void func_8009F160(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    const int32_t result = S32(ctx->r4);
    if (S32(ctx->r6) == 0) {
        do_break(0x8009F160);
    }
    if (S32(ctx->r6) == -1 && S32(ctx->r5) == INT32_MIN) {
        do_break(0x8009F160);
    }
    DIV(ctx->r5, ctx->r6, &lo, &hi);
    MEM_W(0, result) = S32(lo);
    MEM_W(4, result) = SUB32(ctx->r5, U32(lo) * U32(ctx->r6));
    ctx->r2 = result;
}
