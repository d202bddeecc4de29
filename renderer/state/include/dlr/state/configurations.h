/*
 * Holds two plain records of switches, grouped in unnamed nested structs, so a setting is reached
 * as in emulatorConfig.dither.postBlendNoise. No code here checks values; SharedRenderState keeps
 * one of each and replaces it whole.
 */
#pragma once
// Switches of the emulation and of the enhancements; neither is stored.
#include <cstdint>

namespace DLR {

struct EmulatorConfiguration {
    struct {
        bool postBlendNoise = true;
        bool postBlendNoiseNegative = false;
    } dither;
    struct {
        bool renderToRAM = true;
        bool copyWithGPU = true;
    } framebuffer;
};

struct EnhancementConfiguration {
    enum class PresentationMode : int32_t { Console = 0, SkipBuffering = 1, PresentEarly = 2 };

    struct {
        bool reinterpretationFixULS = true;
    } framebuffer;
    struct {
        // The default is 1, not the zero value, so a zeroed mode would mean Console instead.
        PresentationMode mode = PresentationMode::SkipBuffering;
        bool removeBlackBorders = true;
    } presentation;
    struct {
        bool fixLRWithScissor = true;
    } rect;
    struct {
        bool forceBranch = false;
    } f3dex;
    struct {
        bool fixBilerpMismatch = true;
        bool framebufferFastPath = true;
    } s2dex;
    struct {
        bool scaleLOD = false;
    } textures;
};

}  // namespace DLR
