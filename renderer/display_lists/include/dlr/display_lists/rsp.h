#pragma once
// The renderer's model of the geometry processor as the microcodes program
// it: segments, matrix stacks, viewports, clip ratios, lights, look-at, fog,
// texture state, the geometry- and other-mode stacks, the 256-entry vertex
// buffer and the renderer's extended-command state.
#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/frame_records.h"

namespace DLR {

struct State;
struct GBI;
struct RSPViewport;

// The area a viewport's clip ratios allow, in 10.2 fixed point.
FixedRect clipRatioRect(const RSPViewport &viewport, const int16_t (&ratios)[4]);

// A vertex as the console stores it (16 bytes, console order).
struct RSPVertex {
    int16_t x = 0, y = 0, z = 0, flag = 0;
    int16_t s = 0, t = 0;
    uint8_t color[4] = {};  // red, green, blue (or normal x, y, z), alpha
};

// A light as the console stores it (16 bytes, console order).
struct RSPLightRecord {
    uint8_t bytes[16] = {};
};

struct RSP {
    static constexpr int ModelViewStackSize = 32;
    static constexpr int StackSize = 16;
    static constexpr int VertexCount = 256;
    static constexpr int LightCount = 8;

    State *state = nullptr;
    float4x4 modelViewStack[ModelViewStackSize];
    uint32_t modelViewSegmentedAddresses[ModelViewStackSize] = {};
    uint32_t modelViewPhysicalAddresses[ModelViewStackSize] = {};
    int32_t modelViewStackSize = 1;
    float4x4 viewStack[StackSize];
    float4x4 projStack[StackSize];
    float4x4 mergedProjStack[StackSize];
    float4x4 invMergedProjStack[StackSize];
    uint32_t projectionSegmentedAddresses[StackSize] = {};
    uint32_t projectionPhysicalAddresses[StackSize] = {};
    int32_t projectionStackSize = 1;
    uint16_t viewProjIndex = 0;
    uint16_t worldIndex = 0;
    uint16_t fogIndex = 0;
    uint16_t lightIndex = 0;
    uint16_t lookAtIndex = 0;
    uint8_t vertexLightCount = 0;
    bool projectionChanged = false;
    bool invMergedProjValid = false;
    bool viewportChanged = false;
    float4x4 modelViewProj;
    bool modelViewProjChanged = false;
    bool modelViewProjInserted = false;
    int32_t projectionIndex = -1;
    RSPViewport viewportStack[StackSize];
    int32_t viewportStackSize = 1;
    int16_t clipRatios[4] = {1, 1, -1, -1};
    RSPVertex vertices[VertexCount];
    uint32_t vertexIndices[VertexCount] = {};
    std::bitset<VertexCount> usedVertexBits;
    RSPLightRecord lights[LightCount];
    uint32_t lightCount = 0;
    uint32_t fogRecordIndex = 0;
    uint32_t lightRecordIndex = 0;
    uint32_t lightRecordCount = 0;
    uint32_t lookAtRecordIndex = 0;
    uint32_t vertexColorBase = 0;
    bool fogChanged = true;
    bool lightsChanged = false;
    bool lookAtChanged = true;
    float lookAtX[3] = {};
    float lookAtY[3] = {};
    OtherMode otherModeStack[StackSize];
    int32_t otherModeStackSize = 1;
    uint32_t geometryModeStack[StackSize] = {};
    int32_t geometryModeStackSize = 1;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t textureOn = 0;
    uint16_t textureScaleS = 0;
    uint16_t textureScaleT = 0;
    uint32_t objRenderMode = 0;
    // The 2D microcodes' object area, load-skipping status words and load state.
    uint8_t objArea[256] = {};
    uint32_t objStatus[4] = {};
    uint8_t objLoadState = 0;
    float fogMul = 0.0f;
    float fogOffset = 0.0f;
    // Constants of the current microcode.
    bool noN = false;
    uint32_t cullBothMask = 0;
    uint32_t cullFrontMask = 0;
    uint32_t matrixProjectionFlag = 0;
    uint32_t matrixLoadFlag = 0;
    uint32_t matrixPushFlag = 0;
    uint32_t shadingSmoothMask = 0;
    bool pointLighting = false;  // the microcode has positional lights
    uint32_t segments[16] = {};
    // The extended-command state.
    uint16_t viewportAlignOrigin = DrawCall::NoOrigin;
    int16_t viewportAlignOffsetX = 0;
    int16_t viewportAlignOffsetY = 0;
    uint16_t viewportOrigins[StackSize] = {};
    uint8_t vertexTestZMode = 0;
    uint32_t vertexTestZIndex = 0;
    static constexpr int GroupStackSize = 256;
    TransformGroup modelViewGroupStack[GroupStackSize];
    int32_t modelViewGroupStackSize = 1;
    bool modelViewGroupChanged = false;
    int32_t modelViewGroupIndex = 0;
    TransformGroup projectionGroupStack[GroupStackSize];
    int32_t projectionGroupStackSize = 1;
    bool projectionGroupChanged = false;
    int32_t projectionGroupIndex = 0;
    float4x4 extraViewMatrix = float4x4::identity();
    float4x4 extraProjMatrix = float4x4::identity();
    float4x4 extraWorldMatrix = float4x4::identity();
    float4 extraNormalMatrix[3] = {float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0)};
    float4x4 invExtraViewMatrix = float4x4::identity();
    float4x4 invExtraProjMatrix = float4x4::identity();
    float4x4 invExtraWorldMatrix = float4x4::identity();
    uint32_t overrideTable[2] = {};
    uint32_t overrideBase[2] = {};
    bool overrideEnabled[2] = {};
    bool forceBranch = false;

    explicit RSP(State *state);

private:
    void processVertices(uint32_t address, uint32_t begin, uint32_t end, uint32_t stride);
    void overrideVertexData(uint32_t address, uint32_t begin, uint32_t end, uint32_t firstIndex, uint32_t slot,
                            std::vector<float> &array, uint32_t stride);
    void recordWorldTransform();
    void loadExtraMatrix(uint32_t address, float4x4 &target, float4x4 &inverseTarget);
    bool readMatrix(uint32_t address, float4x4 &m) const;

public:
    RSP(const RSP &) = delete;
    RSP &operator=(const RSP &) = delete;

    // Before every display-list task and at the state's reset.
    void reset();
    // The extended-command state, reset at every full sync too.
    void resetExtended();

    // Address resolution: segment base plus 24 bits, or with extended RDRAM
    // an address with bit 31 set as it is; maskAddress keeps 8-byte alignment.
    uint32_t fromSegmented(uint32_t address) const;
    uint32_t maskAddress(uint32_t address) const;
    uint32_t maskAddress4(uint32_t address) const;
    uint32_t fromSegmentedMasked(uint32_t address) const { return maskAddress(fromSegmented(address)); }
    uint32_t fromSegmentedMasked4(uint32_t address) const { return maskAddress4(fromSegmented(address)); }
    // Guest bytes [address, address + length) in console order through the
    // state's checked accessor; false, with nothing read, outside guest memory.
    bool readGuest(uint32_t address, uint32_t length, uint8_t *bytes) const;

    // Binds the current microcode family: its no-near-clipping and point
    // lighting flags and its constants.
    void setGBI(const GBI &gbi);
    // Binds the constants of the current microcode family (constant ids:
    // 1 projection, 3 load and 5 push matrix parameters, 7 smooth shading,
    // 8 cull front and 10 cull both; a missing id reads 0) and its flags.
    void setGBIConstants(const std::unordered_map<uint32_t, uint32_t> &constants, bool noNearClipping, bool pointLights);

    // Per-command setters.
    void setSegment(uint32_t index, uint32_t address);
    void setGeometryMode(uint32_t mask);
    void clearGeometryMode(uint32_t mask);
    void modifyGeometryMode(uint32_t clearMask, uint32_t setMask);
    void pushGeometryMode();
    void popGeometryMode();
    void setOtherMode(uint32_t high, uint32_t low);
    void setOtherModeH(uint32_t length, uint32_t shift, uint32_t data);
    void setOtherModeL(uint32_t length, uint32_t shift, uint32_t data);
    void pushOtherMode();
    void popOtherMode();
    void setViewport(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY);
    void setViewportFromAddress(uint32_t address);
    void setViewportAlign(uint16_t origin, int16_t offsetX, int16_t offsetY);
    void pushViewport();
    void popViewport();
    // Indices above 7 (lights) or 3 (clip ratios) from malformed commands
    // are ignored; light counts above 7 are taken as 7.
    void setClipRatio(uint32_t index, int16_t value);
    void setClipRatios(int16_t value);
    void setLight(uint32_t index, uint32_t address);
    void setLightColor(uint32_t index, uint32_t color);
    void setLightCount(uint8_t count);
    void setLookAt(uint32_t which, uint32_t address);
    void setLookAtVectors(const float (&x)[3], const float (&y)[3]);
    void setFog(int16_t mul, int16_t offset);
    void setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT);
    void setObjRenderMode(uint32_t mode);
    void setNoN(bool flag);
    void setPerspNorm(uint16_t) {}
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setVertexColorBase(uint32_t address);

    // Vertices (a vertex command whose slots leave the buffer does nothing).
    void setVertex(uint32_t address, uint32_t count, uint32_t first);
    void setVertexPD(uint32_t address, uint32_t count, uint32_t first);
    void setVertexWithPrevious(uint32_t address, uint32_t count, uint32_t first);
    void setVertexDataOverride(bool enabled, uint32_t slot, uint32_t table, uint32_t base);
    void modifyVertex(uint32_t vertex, uint32_t where, uint32_t value);
    // True when the branch is taken; the display-list pointer is then set.
    bool branchZ(uint32_t target, uint32_t vertex, uint32_t zValue, const uint8_t *&displayListPointer);
    bool branchW(uint32_t target, uint32_t vertex, uint32_t wValue, const uint8_t *&displayListPointer);
    void setForceBranch(bool flag) { forceBranch = flag; }

    // Triangles.
    void drawTri(uint32_t a, uint32_t b, uint32_t c) { drawIndexedTri(a, b, c, false); }
    void drawIndexedTri(uint32_t a, uint32_t b, uint32_t c, bool raw);
    void vertexTestZ(uint32_t slot);
    void endVertexTestZ();

    // Matrices, projections and matrix groups.
    uint32_t matrix(uint32_t address, uint32_t params, const float4x4 &m);
    void matrixFromAddress(uint32_t address, uint32_t params);
    void matrixFloatFromAddress(uint32_t address, uint32_t params);
    void popMatrix(uint32_t count);
    void forceModelViewProj(uint32_t address);
    void setModelViewProjChanged(bool value) { modelViewProjChanged = !value; }
    void modifyMatrix(uint16_t offset, uint32_t value);
    void computeModelViewProj();
    uint32_t getProjectionType() const;
    void pushProjection();
    void popProjection();
    void setMatrixGroup(uint32_t id, bool push, bool projection, bool flag, const uint8_t (&settings)[12], bool edit);
    void popMatrixGroup(uint32_t count, bool projection);
    void setExtraViewMatrix(uint32_t address);
    void setExtraProjectionMatrix(uint32_t address);
    void addProjection(uint32_t type);

    uint32_t geometryMode() const { return geometryModeStack[geometryModeStackSize - 1]; }
    const OtherMode &otherMode() const { return otherModeStack[otherModeStackSize - 1]; }
};

}  // namespace DLR
