// Texture-memory reads and the console's texel decodings, shared by the
// texture decoder and the framebuffer reinterpretation. TMEM_IMAGE names the
// one-dimensional image of 4096 bytes.
#include "fb_pixels.glsl"

const uint TlutRGBA16 = 0x8000u;
const uint TlutIA16 = 0xC000u;

uint tmemByte(uint address) {
    return texelFetch(TMEM_IMAGE, int(address & 0xFFFu), 0).r & 0xFFu;
}

// Palette entry k: the 16-bit value at 0x800 + 8k, high byte first.
uint paletteEntry(uint k) {
    uint a = 0x800u + (k << 3);
    return (tmemByte(a) << 8) | tmemByte(a + 1u);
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
    if (tlut == TlutRGBA16) {
        return RGBA16ToFloat4(v);
    } else if (tlut == TlutIA16) {
        return decodeIA16(v);
    }
    return vec4(0.0, 0.0, 0.0, 1.0);
}
