#pragma once
// The renderer's model of the display processor's state: texture memory,
// tile descriptors, images, other mode, combiner, constant colours, scissor,
// key and convert constants, and the renderer's extended-command state
// (push/pop stacks, alignment records, extension modes, extended flags).
#include <cstdint>
#include <vector>

#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/frame_records.h"
#include "dlr/framebuffers/tile_copy.h"

namespace DLR {

struct State;
struct GBI;

// Moves rectangle and scissor edges relative to the colour image's left or
// right edge. Origins are in 1/1024 of the colour image width; 2048 and
// above mean no origin.
struct ExtendedAlignment {
    uint16_t leftOrigin = DrawCall::NoOrigin;
    uint16_t rightOrigin = DrawCall::NoOrigin;
    int32_t ulxOffset = 0;
    int32_t ulyOffset = 0;
    int32_t lrxOffset = 0;
    int32_t lryOffset = 0;
    int32_t minX = INT32_MIN;
    int32_t minY = INT32_MIN;
    int32_t maxX = INT32_MAX;
    int32_t maxY = INT32_MAX;
};

struct RDP {
    static constexpr int StackSize = 16;

    uint8_t tmem[4096] = {};
    // The load last replayed at each texture-memory word.
    LoadOperation loadOperationsByTMEM[512];
    // The tracked ranges made for the load being recorded.
    std::vector<TrackedRange *> pendingTileCopyRefs;
    TextureImage textureImage;
    TileDescriptor tiles[8];
    uint64_t tileReplacementHashes[8] = {};
    TextureImage colorImage;
    bool colorImageChanged = false;
    uint32_t depthImageAddress = 0;
    bool depthImageChanged = false;
    ExtendedAlignment rectAlign;
    ExtendedAlignment scissorAlign;
    uint8_t rectExtensionMode = 0;
    uint8_t scissorExtensionMode = 0;
    uint16_t scissorLeftOrigins[StackSize] = {};
    uint16_t scissorRightOrigins[StackSize] = {};
    uint32_t extendedFlags = 0;
    State *state = nullptr;
    OtherMode otherMode;
    uint64_t combineStack[StackSize] = {};
    float4 envColorStack[StackSize];
    float4 primColorStack[StackSize];
    float4 primLODStack[StackSize];
    float4 primDepthStack[StackSize];
    float4 blendColorStack[StackSize];
    float4 fogColorStack[StackSize];
    uint32_t fillColorStack[StackSize] = {};
    FixedRect scissorRectStack[StackSize];
    uint8_t scissorModeStack[StackSize] = {};
    int32_t combineStackSize = 1;
    int32_t envColorStackSize = 1;
    int32_t primColorStackSize = 1;  // shared by the prim LOD
    int32_t primDepthStackSize = 1;
    int32_t blendColorStackSize = 1;
    int32_t fogColorStackSize = 1;
    int32_t fillColorStackSize = 1;
    int32_t scissorStackSize = 1;
    int32_t convertK[6] = {};
    float4 keyCenter;
    float4 keyScale;
    // Length in 64-bit words of each raw command, by opcode.
    uint8_t commandWordCounts[256] = {};
    // The raw-list descriptor, and a raw command split between two lists:
    // its bytes so far and the bytes still missing.
    const GBI *rawGBI = nullptr;
    alignas(8) uint8_t pendingCommand[256] = {};
    uint32_t pendingBuffered = 0;
    uint32_t pendingMissing = 0;

    explicit RDP(State *state);
    RDP(const RDP &) = delete;
    RDP &operator=(const RDP &) = delete;

    void reset();
    void setGBI(const GBI *gbi) { rawGBI = gbi; }
    // The extended-command state, reset at every full sync too.
    void resetExtensions();
    // RDRAM-relative image address: with extended RDRAM an address with bit
    // 31 set is taken minus 0x80000000, every other one keeps 24 bits.
    uint32_t maskAddress(uint32_t address) const;

    // Command setters; each marks the attribute its draw calls depend on.
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setOtherMode(uint32_t high, uint32_t low);
    void setCombine(uint64_t combine);
    void setEnvColor(uint32_t rgba);
    void setFogColor(uint32_t rgba);
    void setBlendColor(uint32_t rgba);
    void setPrimColor(uint8_t lodFrac, uint8_t minLevel, uint32_t rgba);
    void setFillColor(uint32_t color);
    void setPrimDepth(uint16_t z, uint16_t dz);
    void setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5);
    void setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t widthR);
    void setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t widthG, uint32_t centerB, uint32_t scaleB, uint32_t widthB);
    void setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void setScissorAligned(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &align);
    void setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                 uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts);
    void setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void setTileReplacementHash(uint8_t tile, uint64_t hash);
    void clearTileReplacementHash(uint8_t tile);
    void setRectAlign(const ExtendedAlignment &align) { rectAlign = align; }
    // Replaces only the alignment record; the aligned setter is setScissorAligned.
    void setScissorAlign(const ExtendedAlignment &align) { scissorAlign = align; }
    void setRectExtensionMode(uint8_t mode) { rectExtensionMode = mode & 3; }
    void setScissorExtensionMode(uint8_t mode) { scissorExtensionMode = mode & 3; }
    void setExtendedFlagBit0(uint32_t value);
    void setExtendedFlagBits1To2(uint32_t value);
    void setExtendedFlagBit3(uint32_t value);
    // Pushes copy the top (ignored at depth 16); pops mark their attribute
    // (ignored at depth 1).
    void pushCombine();
    void pushEnvColor();
    void pushPrimColor();
    void pushBlendColor();
    void pushFogColor();
    void pushFillColor();
    void pushScissor();
    void popCombine();
    void popEnvColor();
    void popPrimColor();
    void popBlendColor();
    void popFogColor();
    void popFillColor();
    void popScissor();
    // x (10.2) moved by origin/1024 of the colour image width; 2048 and
    // above leave it.
    int32_t applyOrigin(int32_t x, uint16_t origin) const;
    uint32_t commandWordCount(uint8_t opcode) const { return commandWordCounts[opcode]; }

    // Texture-memory loads. Recording stores the coordinates in the tile,
    // checks the load against the framebuffers and appends a LoadOperation
    // to the workload; the bytes reach tmem only when it is replayed. A load
    // reading past the guest memory records nothing.
    void loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt);
    void loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    // recordOnly: the framebuffer checks of the record phase; otherwise the
    // copy into tmem as the hardware arranges it.
    void loadTileOperation(const TileDescriptor &d, const TextureImage &image, bool recordOnly);
    void loadBlockOperation(const TileDescriptor &d, const TextureImage &image, bool recordOnly);
    void loadTLUTOperation(const TileDescriptor &d, const TextureImage &image, bool recordOnly);
    void replayLoadOperation(const LoadOperation &operation);
    // Closes the current pair (reason 1 or 2) when [start, end) reads what it drew.
    void checkLoadOverlapsFramebufferPair(uint32_t start, uint32_t end);
    // Tracks texture-memory words filled from a framebuffer and, when asked
    // and the bytes form a rectangle of it, records a tile copy.
    void checkFramebufferLoad(uint32_t tmem, uint32_t words, uint32_t mask, uint32_t start, uint32_t end,
                              uint32_t lineWidth, uint32_t rows, bool split, bool makeTileCopy);
    // The hash of a tile load's guest-memory bytes and four format values;
    // true when a texture pack replaces it. False without a hash when
    // uls > lrs or the bytes leave the guest memory.
    bool hashTileLoad(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t format0,
                      uint8_t format1, uint16_t format2, uint16_t format3, uint64_t &hash);
    // The tile load reads an area of a framebuffer that can be copied on the GPU.
    bool checkFramebufferTileLoad(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);

    // Rectangles and raw triangles, drawn as calls of the current pair.
    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void fillRectWithAlign(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &align);
    void texRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t, int16_t dsdx,
                 int16_t dtdy, bool flip);
    void texRectWithAlign(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                          int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment &align);
    void drawTriangles(uint32_t count, const float *positions, const float *texcoords, const float *colors, uint8_t tile,
                       uint8_t levelsMinusOne);
    // The path both rectangle kinds share.
    void drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx, int16_t dtdy,
                  bool flip, const ExtendedAlignment &align);
    // Opens a new framebuffer pair when the colour or depth image changed.
    void checkFramebufferPair();
    void updateTileCoordinateBounds(float s, float t);

    // Stack tops.
    uint64_t combine() const { return combineStack[combineStackSize - 1]; }
    const float4 &envColor() const { return envColorStack[envColorStackSize - 1]; }
    const float4 &primColor() const { return primColorStack[primColorStackSize - 1]; }
    const float4 &primLOD() const { return primLODStack[primColorStackSize - 1]; }
    const float4 &primDepth() const { return primDepthStack[primDepthStackSize - 1]; }
    const float4 &blendColor() const { return blendColorStack[blendColorStackSize - 1]; }
    const float4 &fogColor() const { return fogColorStack[fogColorStackSize - 1]; }
    uint32_t fillColor() const { return fillColorStack[fillColorStackSize - 1]; }
    const FixedRect &scissorRect() const { return scissorRectStack[scissorStackSize - 1]; }
    uint8_t scissorMode() const { return scissorModeStack[scissorStackSize - 1]; }
    uint16_t scissorLeftOrigin() const { return scissorLeftOrigins[scissorStackSize - 1]; }
    uint16_t scissorRightOrigin() const { return scissorRightOrigins[scissorStackSize - 1]; }
};

}  // namespace DLR
