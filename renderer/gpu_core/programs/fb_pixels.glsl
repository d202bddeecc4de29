// Byte order of guest pixels, console colour and depth words, dithering.
#ifndef FB_PIXELS_GLSL
#define FB_PIXELS_GLSL

const uint FmtRGBA = 0;
const uint FmtCI = 2;
const uint FmtI = 4;
const uint FmtDepth = 5;

// 16-bit elements swap their two bytes, 32-bit elements all four.
uint EndianSwapUINT(uint v, uint siz) {
    if (siz == 2) {
        return ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu);
    } else if (siz == 3) {
        return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
    }
    return v;
}

float Depth16ToFloat(uint v) {
    uint e = (v >> 13) & 7u;
    uint m = (v >> 2) & 0x7FFu;
    uint z = (m << (6u - min(6u, e))) + (0x40000u - (0x40000u >> e));
    return float(z) / float(32768 * 8 - 1);
}

float Widen5(uint c) {
    return float((c << 3) | (c >> 2)) / 255.0;
}

// 5-5-5-1 colour word.
vec4 RGBA16ToFloat4(uint v) {
    return vec4(Widen5((v >> 11) & 31u), Widen5((v >> 6) & 31u), Widen5((v >> 1) & 31u), float(v & 1u));
}

vec4 UINTToFloat4(uint v, uint siz, uint fmt) {
    if (siz == 1) {
        return vec4(float(v) / 255.0);
    } else if (siz == 2 && fmt == FmtRGBA) {
        return RGBA16ToFloat4(v);
    } else if (siz == 3 && fmt == FmtRGBA) {
        return vec4(float(v >> 24), float((v >> 16) & 0xFFu), float((v >> 8) & 0xFFu), float(v & 0xFFu)) / 255.0;
    }
    return vec4(0.0);
}

uint FloatToUINT8(float c) {
    return uint(roundEven(clamp(c, 0.0, 1.0) * 255.0));
}

const uint DitherPatternMagicSquare[16] = uint[16](0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0);
const uint DitherPatternBayer[16] = uint[16](0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2);

// Rounds of the Tiny Encryption Algorithm on (a, b).
uint initRand(uint a, uint b, uint n) {
    uint sum = 0u;
    for (uint i = 0u; i < n; i++) {
        sum += 0x9E3779B9u;
        a += ((b << 4) + 0xA341316Cu) ^ (b + sum) ^ ((b >> 5) + 0xC8013EA4u);
        b += ((a << 4) + 0xAD90777Du) ^ (a + sum) ^ ((a >> 5) + 0x7E95761Eu);
    }
    return a;
}

uint DitherPatternValue(uvec2 p, uint pattern, uint seed, uint index) {
    uint k = (p.y & 3u) * 4u + (p.x & 3u);
    if (pattern == 0u) {
        return DitherPatternMagicSquare[k];
    } else if (pattern == 1u) {
        return DitherPatternBayer[k];
    } else if (pattern == 2u) {
        return initRand(seed, index, 16u) & 7u;
    }
    return 0u;
}

uint Float4ToRGBA16(vec4 c, uint dither, bool hdr) {
    uvec3 rgb = uvec3(roundEven(clamp(c.rgb * 255.0, 0.0, 255.0)));
    float alphaScale = hdr ? 65535.0 : 255.0;
    uint a = uint(roundEven(clamp(c.a, 0.0, 1.0) * alphaScale));
    uint alpha = ((a % 8u) >> 2) & 1u;
    rgb = min(rgb + uvec3(dither), uvec3(255u)) >> 3;
    return (rgb.r << 11) | (rgb.g << 6) | (rgb.b << 1) | alpha;
}

uint Float4ToRGBA32(vec4 c) {
    return (FloatToUINT8(c.r) << 24) | (FloatToUINT8(c.g) << 16) | (FloatToUINT8(c.b) << 8) | FloatToUINT8(c.a);
}

// Linear depth in 0..1 to the console's depth word, already in guest order.
uint FloatToDepth16Swapped(float depth) {
    uint z = uint(roundEven(clamp(depth, 0.0, 1.0) * 262143.0));
    int top = findMSB(~(z << 14));
    uint e = min(uint(31 - top), 7u);
    uint m = (z >> (6u - min(6u, e))) & 0x7FFu;
    return EndianSwapUINT((e << 13) | (m << 2), 2u);
}

#endif
