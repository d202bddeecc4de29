// Texture-memory reads and the console's texel decodings, shared by the
// texture decoder, the framebuffer reinterpretation and the raster programs.
// The includer defines uint tmemByte(uint address), the byte at an address
// below 4096 of the texture memory being read.
#include "fb_pixels.glsl"

const uint TlutRGBA16 = 0x8000u;
const uint TlutIA16 = 0xC000u;

// Palette entry k: the 16-bit value at 0x800 + 8k, high byte first.
uint paletteEntry(uint k) {
    uint a = 0x800u + (k << 3);
    return (tmemByte(a & 0xFFFu) << 8) | tmemByte((a + 1u) & 0xFFFu);
}

vec4 decodeIA16(uint v) {
    return vec4(vec3(float(v >> 8) / 255.0), float(v & 0xFFu) / 255.0);
}

vec4 decodeIA8(uint b) {
    float i = float(((b >> 4) << 4) | (b >> 4)) / 255.0;
    uint a = b & 15u;
    return vec4(vec3(i), float((a << 4) | a) / 255.0);
}

vec4 decodeIA4(uint n) {
    uint i = n & 0xEu;
    return vec4(vec3(float((i << 4) | (i << 1) | (i >> 2)) / 255.0), float(n & 1u));
}

vec4 decodePalette(uint v, uint tlut) {
    vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
    if (tlut == TlutRGBA16) {
        result = RGBA16ToFloat4(v);
    } else if (tlut == TlutIA16) {
        result = decodeIA16(v);
    }
    return result;
}

// Byte address of offset o of a texture; odd rows swap the two 32-bit words
// of every 8 bytes.
uint texelAddress(uint o, uint address, uint stride, bool oddRow) {
    uint r = (stride == 0u || !oddRow) ? 0u : o - (o % stride);
    return oddRow ? address + r + ((((o - r) / 4u) ^ 1u) * 4u) + (o & 3u) : address + o;
}

// The texel (x, y) of a texture in texture memory: address is the byte
// address of its first row, stride the bytes per row; tlut the palette type
// (0 none). Odd rows swap the two 32-bit words of every 8 bytes.
vec4 decodeTMEMTexel(uint x, uint y, uint fmt, uint siz, uint address, uint stride, uint tlut, uint palette) {
    bool rgba32 = fmt == 0u && siz == 3u;
    bool hasPalette = tlut > 0u;
    uint shift = rgba32 ? 2u : siz;
    uint mask = (rgba32 || hasPalette) ? 0x7FFu : 0xFFFu;
    bool oddRow = (y & 1u) != 0u;
    uint t = y * stride + ((x << shift) >> 1);
    // The byte at offset o from the texture's start, in the half h.
#define TEXEL_BYTE(o, h) tmemByte(((texelAddress(o, address, stride, oddRow) & mask) | (h)) & 0xFFFu)
    uint b0 = TEXEL_BYTE(t, 0u);
    uint b1 = TEXEL_BYTE(t + 1u, 0u);
    uint n = (x & 1u) == 0u ? (b0 >> 4) : (b0 & 15u);
    uint t2 = rgba32 ? t : t + 2u;
    uint h = rgba32 ? 0x800u : 0u;
    uint b2 = TEXEL_BYTE(t2, h);
    uint b3 = TEXEL_BYTE(t2 + 1u, h);
#undef TEXEL_BYTE
    vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
    if (hasPalette) {
        uint entry = siz == 0u ? 0x800u + (palette << 7) + (n << 3) : 0x800u + (b0 << 3);
        uint v = (tmemByte(entry & 0xFFFu) << 8) | tmemByte((entry + 1u) & 0xFFFu);
        result = decodePalette(v, tlut);
    } else if (fmt != 1u && fmt <= 4u) {
        switch (siz) {
        case 0u:
            if (fmt == 3u) {
                result = decodeIA4(n);
            } else if (fmt == 2u) {
                result = vec4(float((palette << 4) | n) / 255.0);
            } else {
                result = vec4(float((n << 4) | n) / 255.0);
            }
            break;
        case 1u:
            result = fmt == 3u ? decodeIA8(b0) : vec4(float(b0) / 255.0);
            break;
        case 2u:
            if (fmt == 0u) {
                result = RGBA16ToFloat4((b0 << 8) | b1);
            } else if (fmt == 3u) {
                result = decodeIA16((b0 << 8) | b1);
            } else {
                result = vec4(b0, b1, b0, b1) / 255.0;
            }
            break;
        case 3u:
            if (fmt == 0u) {
                result = vec4(b0, b1, b2, b3) / 255.0;
            } else {
                result = (x & 1u) != 0u ? vec4(b0, b1, b0, b1) / 255.0 : vec4(b2, b3, b2, b3) / 255.0;
            }
            break;
        }
    }
    return result;
}
