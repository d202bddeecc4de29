// The formatted-output engine: walks a format string, hands literal text
// and each conversion's padded field (prefix, zeros, text, zeros, suffix,
// zeros) to the caller's output routine, and the conversion of one
// specifier into the field record.
#include "recompiled/funcs.h"

namespace {

// Field record offsets.
constexpr int kValue = 0x00, kText = 0x08, kPrefixLength = 0x0C, kPrefixZeros = 0x10, kTextLength = 0x14;
constexpr int kTextZeros = 0x18, kSuffixLength = 0x1C, kSuffixZeros = 0x20, kPrecision = 0x24, kWidth = 0x28;
constexpr int kWritten = 0x2C, kFlags = 0x30, kQualifier = 0x34;
constexpr uint32_t kSpaceFlag = 0x01, kPlusFlag = 0x02, kLeft = 0x04, kAlternate = 0x08;

// Guest data.
constexpr int32_t kSpaces = int32_t(0x800F8700), kZeros = int32_t(0x800F8724);
constexpr int32_t kQualifiers = int32_t(0x800F9800), kFlagChars = int32_t(0x800F9804);
constexpr int32_t kFlagBits = int32_t(0x800F980C), kConversionTable = int32_t(0x800F9824);

// The engine's frame: the field record, the prefix buffer (which also
// holds the text of numbers) and the argument pointer.
constexpr int32_t kFrame = 0x90, kRecord = 0x20, kPrefix = 0x58, kArgs = 0x88, kSavedRa = 0x8C;

// The address of the next word argument; the pointer moves past it.
int32_t word_argument(uint8_t* rdram, int32_t pointer_address) {
    const int32_t at = (MEM_W(0, pointer_address) + 3) & ~3;
    MEM_W(0, pointer_address) = at + 4;
    return at;
}

int32_t long_argument(uint8_t* rdram, int32_t pointer_address) {
    const int32_t at = (MEM_W(0, pointer_address) + 7) & ~7;
    MEM_W(0, pointer_address) = at + 8;
    return at;
}

// The compiler's rule for a double among variable arguments.
int32_t double_argument(uint8_t* rdram, int32_t pointer_address) {
    const int32_t p = MEM_W(0, pointer_address);
    if (p & 1) {
        MEM_W(0, pointer_address) = p + 7;
        return p + 7 - 22;
    }
    if (p & 2) {
        MEM_W(0, pointer_address) = p + 10;
        return p + 10 - 40;
    }
    const int32_t at = (p + 7) & ~7;
    MEM_W(0, pointer_address) = at + 8;
    return at;
}

// '-' for a negative value, else '+' or ' ' by the flags, into the prefix.
void sign_prefix(uint8_t* rdram, int32_t rec, int32_t prefix, bool negative) {
    const uint32_t flags = U32(MEM_W(kFlags, rec));
    const int32_t n = MEM_W(kPrefixLength, rec);
    uint32_t c = 0;
    if (negative) {
        c = '-';
    } else if (flags & kPlusFlag) {
        c = '+';
    } else if (flags & kSpaceFlag) {
        c = ' ';
    }
    if (c != 0) {
        MEM_B(n, prefix) = S32(c);
        MEM_W(kPrefixLength, rec) = n + 1;
    }
}

void append_prefix(uint8_t* rdram, int32_t rec, int32_t prefix, uint32_t c) {
    const int32_t n = MEM_W(kPrefixLength, rec);
    MEM_B(n, prefix) = S32(c);
    MEM_W(kPrefixLength, rec) = n + 1;
}

// Integer conversions: the value by qualifier, then the digits.
void integer(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t rec, int32_t args, int32_t prefix, uint32_t conv,
             bool is_signed) {
    const uint32_t qualifier = MEM_BU(kQualifier, rec);
    uint64_t value;
    if (qualifier == 'L') {
        value = LD(0, long_argument(rdram, args));
    } else {
        const uint32_t word = U32(MEM_W(0, word_argument(rdram, args)));
        if (qualifier == 'h') {
            value = is_signed ? U64(S64(int16_t(word))) : U64(word & 0xFFFF);
        } else if (qualifier == 'l' || is_signed) {
            value = U64(S64(int32_t(word)));
        } else {
            value = word;
        }
    }
    SD(value, kValue, rec);
    if (is_signed) {
        sign_prefix(rdram, rec, prefix, int64_t(value) < 0);
    } else if (U32(MEM_W(kFlags, rec)) & kAlternate) {
        append_prefix(rdram, rec, prefix, '0');
        if (conv == 'x' || conv == 'X') {
            append_prefix(rdram, rec, prefix, conv);
        }
    }
    MEM_W(kText, rec) = prefix + MEM_W(kPrefixLength, rec);
    ctx->r4 = rec;
    ctx->r5 = S32(conv);
    func_8009CBF0(rdram, ctx);
}

}  // namespace

// Formatted output (a0 output routine, a1 its argument, a2 format, a3
// argument pointer); v0 = the characters written. The output routine takes
// (argument, text, count) and answers the next argument; 0 stops the engine.
ZRV_FUNC void func_80097570(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -kFrame);
    const int32_t sp = S32(ctx->r29);
    MEM_W(kSavedRa, sp) = S32(ctx->r31);
    const int32_t output = S32(ctx->r4);
    int32_t argument = S32(ctx->r5);
    int32_t format = S32(ctx->r6);
    MEM_W(kArgs, sp) = S32(ctx->r7);
    const int32_t rec = sp + kRecord, prefix = sp + kPrefix;
    int32_t written = 0;
    auto finish = [&] {
        ctx->r2 = written;
        ctx->r31 = MEM_W(kSavedRa, sp);
        ctx->r29 = ADD32(ctx->r29, kFrame);
    };
    // One output call; false when the routine stopped the engine.
    auto emit = [&](int32_t text, int32_t n) {
        if (n <= 0) {
            return true;
        }
        ctx->r4 = argument;
        ctx->r5 = text;
        ctx->r6 = n;
        LOOKUP_FUNC(output)(rdram, ctx);
        argument = S32(ctx->r2);
        if (argument == 0) {
            return false;
        }
        written += n;
        return true;
    };
    // Spaces or zeros in pieces of at most 32.
    auto emit_run = [&](int32_t source, int32_t n) {
        for (; n > 0; n -= 32) {
            if (!emit(source, n < 32 ? n : 32)) {
                return false;
            }
        }
        return true;
    };
    // The index of c in a guest string, -1 when absent; NUL is never found.
    auto find = [&](int32_t string, uint32_t c) {
        if (c == 0) {
            return -1;
        }
        ctx->r4 = string;
        ctx->r5 = S32(c);
        func_80093DA4(rdram, ctx);
        return ctx->r2 == 0 ? -1 : SUB32(ctx->r2, string);
    };
    // A width or precision: '*' takes a word argument, else up to 999.
    auto number = [&](int32_t& at, bool& from_argument) {
        from_argument = MEM_BU(0, at) == '*';
        if (from_argument) {
            at += 1;
            return MEM_W(0, word_argument(rdram, sp + kArgs));
        }
        int32_t n = 0;
        for (uint32_t c; (c = MEM_BU(0, at)) >= '0' && c <= '9'; at += 1) {
            if (n < 999) {
                n = n * 10 + int32_t(c - '0');
            }
        }
        return n;
    };

    for (;;) {
        int32_t at = format;
        while (MEM_BU(0, at) != 0 && MEM_BU(0, at) != '%') {
            at += 1;
        }
        if (!emit(format, at - format) || MEM_BU(0, at) == 0) {
            return finish();
        }
        at += 1;
        uint32_t flags = 0;
        for (int32_t i; (i = find(kFlagChars, MEM_BU(0, at))) >= 0; at += 1) {
            flags |= U32(MEM_W(4 * i, kFlagBits));
        }
        bool from_argument = false;
        int32_t width = number(at, from_argument);
        if (from_argument && width < 0) {
            flags |= kLeft;
            width = -width;
        }
        int32_t precision = -1;
        if (MEM_BU(0, at) == '.') {
            at += 1;
            precision = number(at, from_argument);
        }
        uint32_t qualifier = 0;
        if (find(kQualifiers, MEM_BU(0, at)) >= 0) {
            qualifier = MEM_BU(0, at);
            at += 1;
            if (qualifier == 'l' && MEM_BU(0, at) == 'l') {
                qualifier = 'L';
                at += 1;
            }
        }
        const uint32_t conv = MEM_BU(0, at);
        if (conv == 0) {
            // A specifier cut off by the end of the format ends the output.
            return finish();
        }
        format = at + 1;
        MEM_W(kPrecision, rec) = precision;
        MEM_W(kWidth, rec) = width;
        MEM_W(kWritten, rec) = written;
        MEM_W(kFlags, rec) = S32(flags);
        MEM_B(kQualifier, rec) = S32(qualifier);
        ctx->r4 = rec;
        ctx->r5 = sp + kArgs;
        ctx->r6 = prefix;
        ctx->r7 = S32(conv);
        xprintf_text_082C(rdram, ctx);

        const int32_t prefix_length = MEM_W(kPrefixLength, rec), text = MEM_W(kText, rec);
        const int32_t text_length = MEM_W(kTextLength, rec), suffix_length = MEM_W(kSuffixLength, rec);
        const int32_t pad = MEM_W(kWidth, rec) - (prefix_length + MEM_W(kPrefixZeros, rec) + text_length +
                                                  MEM_W(kTextZeros, rec) + suffix_length + MEM_W(kSuffixZeros, rec));
        const bool left = (U32(MEM_W(kFlags, rec)) & kLeft) != 0;
        const bool done = (left || emit_run(kSpaces, pad)) && emit(prefix, prefix_length) &&
                          emit_run(kZeros, MEM_W(kPrefixZeros, rec)) && emit(text, text_length) &&
                          emit_run(kZeros, MEM_W(kTextZeros, rec)) && emit(text + text_length, suffix_length) &&
                          emit_run(kZeros, MEM_W(kSuffixZeros, rec)) && (!left || emit_run(kSpaces, pad));
        if (!done) {
            return finish();
        }
    }
}

// One conversion (a0 field record, a1 address of the argument pointer, a2
// prefix buffer, a3 conversion character): fills the record from the next
// argument and moves the pointer past it.
ZRV_FUNC void xprintf_text_082C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x14, sp) = S32(ctx->r31);
    const int32_t rec = S32(ctx->r4), args = S32(ctx->r5), prefix = S32(ctx->r6);
    const uint32_t conv = U32(ctx->r7) & 0xFF;
    for (int offset = kPrefixLength; offset <= kSuffixZeros; offset += 4) {
        MEM_W(offset, rec) = 0;
    }
    const uint32_t qualifier = MEM_BU(kQualifier, rec);
    const uint32_t index = conv - 'E';
    // Characters outside the table, and those without a case, are output as they are.
    if (index >= 52) {
        append_prefix(rdram, rec, prefix, conv);
    } else {
        switch (index) {
        case 'd' - 'E':
        case 'i' - 'E':
            integer(rdram, ctx, rec, args, prefix, conv, true);
            break;
        case 'o' - 'E':
        case 'u' - 'E':
        case 'x' - 'E':
        case 'X' - 'E':
            integer(rdram, ctx, rec, args, prefix, conv, false);
            break;
        case 'p' - 'E':
            SD(S64(MEM_W(0, word_argument(rdram, args))), kValue, rec);
            MEM_W(kText, rec) = prefix + MEM_W(kPrefixLength, rec);
            ctx->r4 = rec;
            ctx->r5 = 'x';
            func_8009CBF0(rdram, ctx);
            break;
        case 'c' - 'E':
            append_prefix(rdram, rec, prefix, MEM_BU(3, word_argument(rdram, args)));
            break;
        case 's' - 'E': {
            const int32_t string = MEM_W(0, word_argument(rdram, args));
            MEM_W(kText, rec) = string;
            ctx->r4 = string;
            func_80093D7C(rdram, ctx);
            const int32_t precision = MEM_W(kPrecision, rec);
            MEM_W(kTextLength, rec) = precision >= 0 && precision < S32(ctx->r2) ? precision : S32(ctx->r2);
            break;
        }
        case 'n' - 'E': {
            const int32_t target = MEM_W(0, word_argument(rdram, args));
            const int32_t count = MEM_W(kWritten, rec);
            if (qualifier == 'h') {
                MEM_H(0, target) = count;
            } else if (qualifier == 'L') {
                SD(U64(U32(count)), 0, target);
            } else {
                MEM_W(0, target) = count;
            }
            break;
        }
        case 'e' - 'E':
        case 'E' - 'E':
        case 'f' - 'E':
        case 'g' - 'E':
        case 'G' - 'E': {
            const uint64_t bits = LD(0, double_argument(rdram, args));
            SD(bits, kValue, rec);
            sign_prefix(rdram, rec, prefix, (bits >> 63) != 0);
            MEM_W(kText, rec) = prefix + MEM_W(kPrefixLength, rec);
            ctx->r4 = rec;
            ctx->r5 = S32(conv);
            func_8009CEF0(rdram, ctx);
            break;
        }
        default:
            if (index < 52) {
                append_prefix(rdram, rec, prefix, conv);
                break;
            }
            switch_error(__func__, 0x80097D9C, U32(kConversionTable));
        }
    }
    ctx->r31 = MEM_W(0x14, sp);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
