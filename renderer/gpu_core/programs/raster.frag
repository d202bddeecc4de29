#version 450
#extension GL_GOOGLE_include_directive : require
// The raster pixel program: per pixel what the display processor does, from
// culling and depth clip to the combiner, coverage and the blender. The
// result is the colour with its coverage alpha, and the blend factor as the
// second source of dual-source blending. MULTISAMPLED reads the background
// depth per sample; FLAT_COLOR takes the flat colour input (specialised
// modules of draws without smooth shading, and the ubershader).
#include "raster_common.glsl"
#include "raster_textures.glsl"

#ifdef MULTISAMPLED
layout(set = 3, binding = 2) uniform texture2DMS gBackgroundDepth;
#else
layout(set = 3, binding = 2) uniform texture2D gBackgroundDepth;
#endif

layout(location = 0) in vec2 inTexcoord;
layout(location = 1) in vec4 inColor0;
#ifdef FLAT_COLOR
layout(location = 2) flat in vec4 inColor1;
#endif

layout(location = 0, index = 0) out vec4 outColor;
layout(location = 0, index = 1) out vec4 outBlend;

// TEA mixing and the linear congruential steps of the noise.
uint noiseSeed(uint a, uint b) {
    return initRand(a, b, 16u);
}

float noiseStep(inout uint state) {
    state = state * 1664525u + 1013904223u;
    return float(state & 0xFFFFFFu) / 16777216.0;
}

float fmodTrunc(float x, float n) {
    return x - n * trunc(x / n);
}

vec2 fmodTrunc(vec2 x, float n) {
    return x - n * trunc(x / n);
}

int floorMod(int x, int n) {
    int m = x % n;
    return (m != 0 && ((m < 0) != (n < 0))) ? m + n : m;
}

// Everything one draw call's texels depend on.
struct TexelState {
    RenderParams rp;
    RenderIndices ri;
    vec2 uv;
    vec2 uvSnapped;
    vec2 dx;
    vec2 dy;
    float unit;
};

// One axis of an emulated tap: clamp, mask with mirror, then the texel mask
// and shift.
uint wrapAxis(int c, uint mode, float ul, float lr, int mask, float scale, uint texelMask, uint texelShift) {
    if ((mode & 2u) != 0u) {
        float limit = (round(scale * lr) - round(scale * ul)) / 4.0 + round(scale - 1.0);
        c = int(clamp(float(c), 0.0, limit));
    }
    int n = int(round(float(mask) * scale));
    if ((mode & 1u) != 0u && n > 0) {
        int m = floorMod(c, n);
        c = floorMod(c, 2 * n) >= n ? n - 1 - m : m;
    } else if (n != 0) {
        c = floorMod(c, n);
    }
    return (uint(c) & texelMask) + texelShift;
}

// Step 10 for one texel of the tile.
vec4 sampleTile(TexelState s, uint tile, bool texel1, uint tileFieldsSlot, bool used) {
    RenderParams rp = s.rp;
    uint index = s.ri.rdpTileIndex + tile;
    RDPTile r = RDPTiles[index];
    GPUTile g = GPUTiles[index];
    uint cms, cmt, nativeSampler;
    if (hasFlag(rp, FlagDynamicTiles)) {
        cms = uint(r.cms);
        cmt = uint(r.cmt);
        nativeSampler = r.nativeSampler;
    } else {
        uint shift = tileFieldsSlot == 0u ? 9u : 13u;
        cms = (rp.flags >> shift) & 3u;
        cmt = (rp.flags >> (shift + 2u)) & 3u;
        nativeSampler = (rp.flags >> (tileFieldsSlot == 0u ? 19u : 23u)) & 15u;
    }
    bool highRes = (g.flags & 2u) != 0u;
    uint cycle = cycleType(rp);

    // 1. Coordinate.
    vec2 tc = highRes ? s.uv : s.uvSnapped;
    if ((rp.omH & (1u << 19)) == 0u && !hasFlag(rp, FlagRect)) {
        tc *= 0.5;
    }
    tc *= vec2(r.shifts, r.shiftt);
    if (!highRes) {
        tc = round(tc * 128.0) / 128.0;
    }
    if (texel1 && cycle == CycleOne && hasFlag(rp, FlagRect)) {
        tc.x += 1.0;
    }
    if ((g.flags & 32u) != 0u) {
        tc += 0.5;
    }
    tc = tc * g.tcScale - vec2(r.uls, r.ult) * g.ulScale * 0.25;

    // 2. Filtering.
    uint filterMode = (rp.omH >> 12) & 3u;
    bool filtered = (filterMode != 0u && cycle != CycleCopy) || hasFlag(rp, FlagLinearFiltering);
    if (!filtered && highRes) {
        tc = round(tc * 8.0) / 8.0;
    }

    // 3. Hardware filtering of a texture with mip levels of its own: one
    // sample, none of steps 4 to 9.
    vec2 dims = g.textureDimensions.xy;
    bool ownMips = (g.flags & 16u) != 0u;
    bool hardware = ownMips && nativeSampler != 0u;
    bool fromTMEM = hasFlag(rp, FlagTmemOverflow) && (g.flags & 8u) != 0u;
    vec2 gradientScale = dims / g.tcScale;

    // 4. Levels.
    // An unused texel runs no level (its loops are not in a branch).
    int levelCount = used ? 1 : 0;
    int levels[2] = int[2](0, 0);
    float l = 0.0;
    if (used && ownMips && !hardware) {
        vec2 gx = s.dx * g.tcScale, gy = s.dy * g.tcScale;
        l = 0.5 * log2(max(dot(gx, gx), dot(gy, gy))) - 0.25;
        int last = int(g.textureDimensions.z) - 1;
        levels[0] = max(min(int(floor(l)), last), 0);
        levels[1] = max(min(int(floor(l)) + 1, last), 0);
        levelCount = 2;
    }
    tmemSlot = g.textureIndex;
    vec4 results[2] = vec4[2](vec4(0.0, 0.0, 0.0, 1.0), vec4(0.0, 0.0, 0.0, 1.0));
    for (int level = 0; level < levelCount; level++) {
        int m = levels[level];
        float divisor = exp2(float(m));
        vec2 tcm = tc / divisor;
        vec2 scale = g.tcScale / divisor;
        ivec2 b = ivec2(floor(tcm));
        vec2 f = tcm - vec2(b);
        vec4 taps[4];
        int tapCount = (filtered && !hardware) ? 4 : 1;
        // 5-7. Taps: 1 one row down, 2 one column right, 3 both. One call
        // site per kind of read keeps the program small.
        for (int k = 0; k < tapCount; k++) {
            ivec2 p = b + ivec2(k >> 1, k & 1);
            if (hardware || (nativeSampler != 0u && !fromTMEM)) {
                vec2 coord = hardware ? tc / dims : (vec2(p) + 0.5) / dims;
                vec2 gx = hardware ? s.dx / gradientScale : vec2(0.0);
                vec2 gy = hardware ? s.dy / gradientScale : vec2(0.0);
                taps[k] = sampleTexture(g.textureIndex, nativeSampler, hardware, coord, gx, gy);
                continue;
            }
            uint cx = wrapAxis(p.x, cms, r.uls, r.lrs, r.masks, scale.x, g.texelMask.x, g.texelShift.x);
            uint cy = wrapAxis(p.y, cmt, r.ult, r.lrt, r.maskt, scale.y, g.texelMask.y, g.texelShift.y);
            if (fromTMEM) {
                uint paletteType = (rp.omH >> 14) & 3u;
                uint tlut = paletteType == 2u ? TlutRGBA16 : (paletteType == 3u ? TlutIA16 : paletteType);
                taps[k] = decodeTMEMTexel(cx, cy, uint(r.fmt), uint(r.siz), uint(r.address), uint(r.stride), tlut,
                                          uint(r.palette));
            } else {
                taps[k] = fetchTexel(g.textureIndex, ivec2(cx, cy), m);
            }
        }
        // 8. Filter.
        vec4 texel = taps[0];
        if (filtered && !hardware) {
            if (hasFlag(rp, FlagLinearFiltering)) {
                texel = mix(mix(taps[0], taps[2], f.x), mix(taps[1], taps[3], f.x), f.y);
            } else if (filterMode == 3u && abs(f.x - 0.5) <= 1.0 / 128.0 && abs(f.y - 0.5) <= 1.0 / 128.0) {
                texel = (taps[0] + taps[1] + taps[2] + taps[3]) / 4.0;
            } else {
                vec4 lo = taps[0] + (taps[2] - taps[0]) * f.x + (taps[1] - taps[0]) * f.y;
                vec4 hi = taps[3] + (taps[1] - taps[3]) * (1.0 - f.x) + (taps[2] - taps[3]) * (1.0 - f.y);
                texel = f.x + f.y >= 1.0 ? hi : lo;
            }
        }
        results[level] = texel;
    }
    // 9. Levels mixed; a framebuffer copy's coverage bit as alpha.
    vec4 texel = levelCount == 2 ? mix(results[0], results[1], fract(l)) : results[0];
    if (used && (g.flags & 1u) != 0u && !hardware) {
        texel.a = ((uint(round(texel.a * s.unit)) % 8u) & 4u) != 0u ? 1.0 : 0.0;
    }
    return texel;
}

// Combiner inputs of one pass.
struct CombinerInputs {
    vec4 combined;
    vec4 texel0;
    vec4 texel1;
    vec4 prim;
    vec4 shade;
    vec4 env;
    vec3 keyCenter;
    vec3 keyScale;
    float k4;
    float k5;
    float noise;
    float lodFraction;
    float primLODFraction;
};

// Single-exit selections, so that the build's optimisation inlines them.
vec3 colorInput(CombinerInputs c, uint v) {
    vec3 result = vec3(0.0);
    switch (v) {
    case 0u: result = c.combined.rgb; break;
    case 1u: result = c.texel0.rgb; break;
    case 2u: result = c.texel1.rgb; break;
    case 3u: result = c.prim.rgb; break;
    case 4u: result = c.shade.rgb; break;
    case 5u: result = c.env.rgb; break;
    }
    return result;
}

vec3 colorA(CombinerInputs c, uint v) {
    return v == 6u ? vec3(1.0) : (v == 7u ? vec3(c.noise) : colorInput(c, v));
}

vec3 colorB(CombinerInputs c, uint v) {
    return v == 6u ? c.keyCenter : (v == 7u ? vec3(c.k4) : colorInput(c, v));
}

vec3 colorC(CombinerInputs c, uint v) {
    vec3 result = colorInput(c, v);
    switch (v) {
    case 6u: result = c.keyScale; break;
    case 7u: result = vec3(c.combined.a); break;
    case 8u: result = vec3(c.texel0.a); break;
    case 9u: result = vec3(c.texel1.a); break;
    case 10u: result = vec3(c.prim.a); break;
    case 11u: result = vec3(c.shade.a); break;
    case 12u: result = vec3(c.env.a); break;
    case 13u: result = vec3(c.lodFraction); break;
    case 14u: result = vec3(c.primLODFraction); break;
    case 15u: result = vec3(c.k5); break;
    }
    return result;
}

vec3 colorD(CombinerInputs c, uint v) {
    return v == 6u ? vec3(1.0) : colorInput(c, v);
}

float alphaInput(CombinerInputs c, uint v) {
    float result = 0.0;
    switch (v) {
    case 0u: result = c.combined.a; break;
    case 1u: result = c.texel0.a; break;
    case 2u: result = c.texel1.a; break;
    case 3u: result = c.prim.a; break;
    case 4u: result = c.shade.a; break;
    case 5u: result = c.env.a; break;
    case 6u: result = 1.0; break;
    }
    return result;
}

float alphaC(CombinerInputs c, uint v) {
    return v == 0u ? c.lodFraction : (v == 6u ? c.primLODFraction : alphaInput(c, v));
}

// (A - B) x C + D with the selectors of one cycle.
vec4 combine(CombinerInputs c, uint ccL, uint ccH, bool second) {
    uint a, b, cc, d, aa, ab, ac, ad;
    if (!second) {
        a = (ccL >> 20) & 15u, b = (ccH >> 28) & 15u, cc = (ccL >> 15) & 31u, d = (ccH >> 15) & 7u;
        aa = (ccL >> 12) & 7u, ab = (ccH >> 12) & 7u, ac = (ccL >> 9) & 7u, ad = (ccH >> 9) & 7u;
    } else {
        a = (ccL >> 5) & 15u, b = (ccH >> 24) & 15u, cc = ccL & 31u, d = (ccH >> 6) & 7u;
        aa = (ccH >> 21) & 7u, ab = (ccH >> 3) & 7u, ac = (ccH >> 18) & 7u, ad = ccH & 7u;
    }
    vec3 rgb = (colorA(c, a) - colorB(c, b)) * colorC(c, cc) + colorD(c, d);
    float alpha = (alphaInput(c, aa) - alphaInput(c, ab)) * alphaC(c, ac) + alphaInput(c, ad);
    return vec4(rgb, alpha);
}

float wrapValue(float x, float low, float high) {
    if (x <= low) {
        x += 512.0 / 255.0;
    }
    if (x >= high) {
        x -= 512.0 / 255.0;
    }
    return x;
}

vec4 wrapCombined(vec4 v) {
    return vec4(wrapValue(v.r, -128.5 / 255.0, 383.5 / 255.0), wrapValue(v.g, -128.5 / 255.0, 383.5 / 255.0),
                wrapValue(v.b, -128.5 / 255.0, 383.5 / 255.0), wrapValue(v.a, -128.5 / 255.0, 383.5 / 255.0));
}

// Blender selectors of one cycle.
struct BlendCycle {
    uint p, a, m, b;
};

BlendCycle blendCycle(uint omL, bool second) {
    uint s = second ? 16u : 18u;
    return BlendCycle((omL >> (s + 12u)) & 3u, (omL >> (s + 8u)) & 3u, (omL >> (s + 4u)) & 3u, (omL >> s) & 3u);
}

struct BlendInputs {
    float combinerAlpha;
    float shadeAlpha;
    vec3 blendColor;
    vec4 fogColor;
};

// P and M: the input colour, memory (as one), blend or fog colour.
vec3 blendColorOf(BlendInputs bi, uint v, vec3 inputColor) {
    return v == 0u ? inputColor : (v == 1u ? vec3(1.0) : (v == 2u ? bi.blendColor : bi.fogColor.rgb));
}

float blendAlphaOf(BlendInputs bi, uint a) {
    return a == 0u ? bi.combinerAlpha : (a == 1u ? bi.fogColor.a : (a == 2u ? bi.shadeAlpha : 0.0));
}

float blendBOf(uint b, float a) {
    return b == 0u ? 1.0 - a : (b == 3u ? 0.0 : 1.0);
}

bool trivialCycle(BlendCycle c) {
    return c.a == 3u || c.b == 3u || (c.p == c.m && c.b == 0u);
}

bool readsMemory(BlendCycle c) {
    return c.p == 1u || c.m == 1u;
}

vec3 generalBlend(BlendInputs bi, BlendCycle c, vec3 inputColor) {
    float a = blendAlphaOf(bi, c.a);
    float b = blendBOf(c.b, a);
    vec3 p = blendColorOf(bi, c.p, inputColor), m = blendColorOf(bi, c.m, inputColor);
    return vec3(fmodTrunc(p.r * a + m.r * b, 263.0 / 255.0), fmodTrunc(p.g * a + m.g * b, 263.0 / 255.0),
                fmodTrunc(p.b * a + m.b * b, 263.0 / 255.0)) /
           max(a + b, 1.0 / 255.0);
}

// A cycle that is not trivial and reads memory leaves the memory part to the
// pipeline's blending: c is the other colour, f its weight.
void memoryBlend(BlendInputs bi, BlendCycle c, vec3 inputColor, inout vec3 colour, inout float factor) {
    float a = blendAlphaOf(bi, c.a);
    if (c.p == 1u) {
        colour = blendColorOf(bi, c.m, inputColor);
        factor = 1.0 - a;
    } else if (c.m == 1u) {
        colour = blendColorOf(bi, c.p, inputColor);
        factor = a;
    }
}

// The first-cycle test of the pipeline's dual-source blending.
bool firstCycleReadsMemory(BlendCycle c) {
    return (c.p == 1u && c.a != 3u) || (c.m == 1u && c.b != 3u);
}

void main() {
    // 1. Parameters; every derivative before any discard.
    uint r = raster.renderIndex;
    RenderIndices ri = instanceRenderIndices[r];
    uint i = ri.instanceIndex;
    RenderParams rp = getRenderParams(i);
    RDPParams rdp = instanceRDPParams[i];
    ivec2 pixel = ivec2(floor(gl_FragCoord.xy));
    float z = gl_FragCoord.z;
    vec2 uv = inTexcoord;
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    float dz = abs(dFdx(z)) + abs(dFdy(z));
    uint cycle = cycleType(rp);
    bool rect = hasFlag(rp, FlagRect);
    bool primDepth = primitiveDepth(rp);
    float unit = hasFlag(rp, FlagUsesHDR) ? 65535.0 : 255.0;

    // 2. Culling (the specialised pipelines cull in the rasterizer).
#ifndef SPECIALIZED
    if (cycle != CycleCopy && hasFlag(rp, FlagCullFront) && gl_FrontFacing) {
        discard;
    }
#endif

    // 3. Shade colour.
#ifdef FLAT_COLOR
    vec4 shade = hasFlag(rp, FlagSmoothShade) ? inColor0 : vec4(inColor1.rgb, inColor0.a);
#else
    vec4 shade = inColor0;
#endif

    // 4. Noise.
    uint state = noiseSeed(FrParams.frameCount, i * uint(pixel.y) * uint(pixel.x));
    float noise = noiseStep(state);

    // 5. Depth clip.
    float limit = (!rect && !primDepth) ? 0.998046875 : 1.0;
    bool noDepthClip = hasFlag(rp, FlagNoDepthClip);
    if (z > limit || (!noDepthClip && z < 0.0)) {
        discard;
    }

    // 6. Decal test. Loops stay outside the branches that specialisation
    // folds away: the optimiser keeps a loop whose entry it removed.
    bool decal = ((rp.omL >> 10) & 3u) == 3u;
#ifdef MULTISAMPLED
    int decalSamples = decal ? 1 << int(rp.flags >> 30) : 0;
    float bgSum = 0.0;
    for (int k = 0; k < decalSamples; k++) {
        bgSum += texelFetch(gBackgroundDepth, pixel, k).r;
    }
    float bg = bgSum / float(max(decalSamples, 1));
#else
    float bg = texelFetch(gBackgroundDepth, pixel, 0).r;
#endif
    if (decal) {
        float slope = primDepth ? rdp.primDepth.y : dz * FbParams.resolutionScale.y;
        uint word = uint(roundEven(bg * 262143.0)) << 14;
        int ones = 31 - findMSB(~word);
        int e = min(clamp(ones, 0, 7), 3);
        float tolerance = max(0.0005 / exp2(float(e)), slope);
        float zd = noDepthClip ? max(z, 0.0) : z;
        if (abs(zd - bg) > tolerance) {
            discard;
        }
    }

    // 7. Native-pixel snapping.
    vec2 uvSnapped = uv;
    if (!hasFlag(rp, FlagUpscale)) {
        float scale = FbParams.resolutionScale.y;
        uvSnapped = uv - fmodTrunc(vec2(float(pixel.x) + FbParams.horizontalMisalignment, float(pixel.y)), scale) *
                             vec2(dx.x, dy.y);
    }

    // 8, 9. Level of detail.
    float lodScale = hasFlag(rp, FlagScaleLOD) ? 1.0 : FbParams.resolutionScale.y;
    float lodFraction = 1.0;
    uint tile0 = 0u, tile1 = 1u;
    if ((rp.omH & (1u << 16)) != 0u) {
        bool sharpen = (rp.omH & (1u << 17)) != 0u;
        bool detail = (rp.omH & (1u << 18)) != 0u;
        int maxTile = int(ri.rdpTileCount) - 1;
        float lod = max(max(abs(dx.x), abs(dx.y)), max(abs(dy.x), abs(dy.y))) * lodScale;
        if (sharpen || detail) {
            lod = max(lod, rdp.primLOD.y);
        }
        int L = int(floor(log2(max(lod, 1e-30))));
        float frac = lod / exp2(float(max(L, 0))) - 1.0;
        if (sharpen && lod < 1.0) {
            frac = lod - 1.0;
        }
        if (!detail) {
            if (L >= maxTile) {
                frac = 1.0;
            }
        } else {
            if (frac < 0.0) {
                frac = lod;
            }
            L = L + 1;
        }
        if (sharpen || detail) {
            L = max(L, 0);
        } else {
            frac = max(frac, 0.0);
        }
        tile0 = uint(clamp(L, 0, max(maxTile, 0)));
        tile1 = uint(clamp(L + 1, 0, max(maxTile, 0)));
        lodFraction = frac;
    }

    // 10. Texels.
    TexelState ts = TexelState(rp, ri, uv, uvSnapped, dx, dy, unit);
    vec4 texels[2] = vec4[2](vec4(0.0, 0.0, 0.0, 1.0), vec4(0.0, 0.0, 0.0, 1.0));
    bool oneCycle = cycle == CycleOne;
    for (uint t = 0u; t < 2u; t++) {
        bool second = t == 1u;
        uint slot = second && !oneCycle ? 1u : 0u;
        bool used = hasFlag(rp, second ? FlagUsesTexel1 : FlagUsesTexel0);
        texels[t] = sampleTile(ts, second && !oneCycle ? tile1 : tile0, second, slot, used);
    }
    vec4 texel0 = texels[0], texel1 = texels[1];

    // 12. Combiner.
    CombinerInputs c;
    c.combined = vec4(0.0);
    c.texel0 = texel0;
    c.texel1 = texel1;
    c.prim = rdp.primColor;
    c.shade = shade;
    c.env = rdp.envColor;
    c.keyCenter = rdp.keyCenter;
    c.keyScale = rdp.keyScale;
    c.k4 = float(rdp.convertK[4]) / 255.0;
    c.k5 = float(rdp.convertK[5]) / 255.0;
    c.noise = noise;
    c.lodFraction = lodFraction;
    c.primLODFraction = rdp.primLOD.x;
    vec4 combiner, compare;
    if (cycle == CycleCopy) {
        combiner = texel0;
        compare = texel0;
    } else if (cycle == CycleTwo) {
        vec4 first = combine(c, rp.ccL, rp.ccH, false);
        compare = first;
        vec4 wrapped = wrapCombined(first);
        if ((rp.ccL & 31u) == 0u) {
            // The second cycle's colour C selects combined.
            wrapped.r = wrapValue(first.r, -256.0 / 255.0, 256.0 / 255.0);
            wrapped.g = wrapValue(first.g, -256.0 / 255.0, 256.0 / 255.0);
            wrapped.b = wrapValue(first.b, -256.0 / 255.0, 256.0 / 255.0);
        }
        c.combined = wrapped;
        c.texel0 = texel1;
        c.texel1 = texel0;
        combiner = combine(c, rp.ccL, rp.ccH, true);
    } else {
        combiner = combine(c, rp.ccL, rp.ccH, true);
        compare = combiner;
    }
    combiner = clamp(wrapCombined(combiner), 0.0, 1.0);
    float compareAlpha = clamp(wrapCombined(compare).a, 0.0, 1.0);

    // 13. Alpha compare.
    uint alphaCompare = rp.omL & 3u;
    if (alphaCompare == 1u && compareAlpha < rdp.blendColor.a) {
        discard;
    }
    if (alphaCompare == 3u && compareAlpha < noiseStep(state)) {
        discard;
    }

    // 14. Coverage.
    float cvg = 8.0 / unit * (((rp.omL >> 12) & 1u) != 0u ? combiner.a : 1.0);
    if (cvg < 1.0 / unit) {
        discard;
    }

    // 15. Blender.
    vec3 colour = combiner.rgb;
    float factor = 1.0;
    bool forceBlend = (rp.omL & (1u << 14)) != 0u;
    BlendCycle c1 = blendCycle(rp.omL, false), c2 = blendCycle(rp.omL, true);
    BlendInputs bi = BlendInputs(combiner.a, shade.a, rdp.blendColor.rgb, rdp.fogColor);
    bool memory = false;
    if (cycle != CycleCopy && cycle != CycleFill) {
        uint fastPath = (rp.flags >> 5) & 3u;
        if (fastPath == 1u) {
            factor = combiner.a * combiner.a;
        } else if (fastPath == 2u) {
            colour = blendColorOf(bi, c1.p, combiner.rgb);
            factor = blendAlphaOf(bi, c1.a) * blendAlphaOf(bi, c2.a);
        } else if (fastPath != 0u) {
            colour = vec3(0.0);
            factor = 0.0;
        } else {
            bool twoCycle = cycle == CycleTwo;
            bool deferred = false;
            uint d = 0u;
            if (!twoCycle && !forceBlend) {
                if (c1.p == 1u) {
                    colour = vec3(0.0);
                    factor = 0.0;
                } else {
                    colour = blendColorOf(bi, c1.p, combiner.rgb);
                }
            } else if (!trivialCycle(c1)) {
                if (!readsMemory(c1)) {
                    colour = generalBlend(bi, c1, combiner.rgb);
                } else {
                    memoryBlend(bi, c1, combiner.rgb, colour, factor);
                }
            } else if (twoCycle) {
                colour = vec3(0.0);
                factor = 0.0;
                deferred = true;
                d = c1.a == 3u ? c1.m : c1.p;
            } else if (readsMemory(c1)) {
                colour = vec3(0.0);
                factor = 0.0;
            } else {
                colour = blendColorOf(bi, c1.a == 3u ? c1.m : c1.p, combiner.rgb);
            }
            if (twoCycle) {
                vec3 inputColor = deferred ? combiner.rgb : colour;
                if (!forceBlend) {
                    if (c2.p == 1u) {
                        factor = 0.0;
                    } else {
                        colour = blendColorOf(bi, c2.p, inputColor);
                        factor = 1.0;
                    }
                } else {
                    BlendCycle b2 = c2;
                    if (deferred) {
                        if (b2.p == 0u) {
                            b2.p = d;
                        } else if (b2.m == 0u) {
                            b2.m = d;
                        }
                    }
                    if (!trivialCycle(b2)) {
                        if (!readsMemory(b2)) {
                            colour = generalBlend(bi, b2, inputColor);
                            factor = 1.0;
                        } else {
                            memoryBlend(bi, b2, inputColor, colour, factor);
                        }
                    } else if (readsMemory(b2)) {
                        factor = 0.0;
                    } else {
                        colour = blendColorOf(bi, b2.a == 3u ? b2.m : b2.p, inputColor);
                        factor = 1.0;
                    }
                }
            }
        }
        // 16. Whether the pipeline blends with memory.
        bool first = firstCycleReadsMemory(c1);
        if (cycle == CycleTwo) {
            bool secondTest = forceBlend ? firstCycleReadsMemory(c2) : c2.p == 1u;
            memory = secondTest || first;
        } else {
            memory = forceBlend ? first : c1.p == 1u;
        }
    }
    outBlend = vec4(1.0, 1.0, 1.0, memory ? factor : 1.0);

    // 17. Colour and coverage alpha.
    float coverageAlpha;
    switch ((rp.omL >> 8) & 3u) {
    case 0u: coverageAlpha = min(cvg, 7.0 / unit); break;
    case 1u: coverageAlpha = cvg; break;
    case 2u: coverageAlpha = 7.0 / unit; break;
    default: coverageAlpha = 0.0; break;
    }
    outColor = vec4(colour, coverageAlpha);

    // 18. Highlight.
    if (ri.highlightColor != 0u) {
        uint h = ri.highlightColor;
        vec4 highlight = vec4(h >> 24, (h >> 16) & 0xFFu, (h >> 8) & 0xFFu, h & 0xFFu) / 255.0;
        outColor = mix(outColor, highlight, highlight.a);
    }

    // 19. Draws still on the ubershader shown tinted red.
#ifndef SPECIALIZED
    if (FrParams.viewUbershaders != 0u) {
        outColor.rgb = (outColor.rgb + vec3(1.0, 0.0, 0.0)) * 0.5;
    }
#endif
}
