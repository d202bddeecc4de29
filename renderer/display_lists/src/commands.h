/*
 * Gives the command handlers one shared signature, so that tables of function pointers can hold
 * them and a dispatcher can call them without knowing which command it has met. The cursor comes
 * in as a pointer to a pointer: a handler reads the words w0 and w1 of the current command through
 * it, and one whose command is longer moves it on over the extra words. Results go into the State
 * passed in, which also carries the RSP and RDP objects, so what one handler sets is there for
 * those that run after it. The family resets take the State alone, as they decode no command.
 */
#pragma once
// The command handlers of the microcode families and the display processor,
// each decoding one command into calls of the RSP, the RDP or the state.
#include "dlr/display_lists/gbi.h"

namespace DLR::commands {

// Fields cut as (word >> shift) & ((1 << width) - 1).
constexpr uint32_t bits(uint32_t word, uint32_t shift, uint32_t width) {
    // The width test is there because shifting a 32-bit value by 32 is undefined, so a full-width
    // field takes a ready mask instead. The shift itself must stay below 32. For example
    // bits(0x00ABCDEF, 8, 8) moves the word down to 0xABCD and keeps 0xCD.
    return (word >> shift) & ((width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1));
}

// Also fills slots 0 and 1 of the extended table, so that those indices call a real function and
// need no null test.
void ignore(State *state, DisplayList **dl);

// Flow control.
void displayList(State *state, DisplayList **dl);
void endDisplayList(State *state, DisplayList **dl);
void rdpHalf1(State *state, DisplayList **dl);
void rdpHalf2(State *state, DisplayList **dl);
void loadMicrocode(State *state, DisplayList **dl);
void branchZ(State *state, DisplayList **dl);
void branchW(State *state, DisplayList **dl);
void extensionControl(State *state, DisplayList **dl);
inline constexpr uint32_t ExtensionTag = 0x525464;

// Matrices and memory.
void matrixF3D(State *state, DisplayList **dl);
void matrixF3DEX2(State *state, DisplayList **dl);
void popMatrixF3D(State *state, DisplayList **dl);
void popMatrixF3DEX2(State *state, DisplayList **dl);
void moveMemF3D(State *state, DisplayList **dl);
void moveMemF3DEX2(State *state, DisplayList **dl);
void moveWordF3D(State *state, DisplayList **dl);
void moveWordF3DEX2(State *state, DisplayList **dl);
void moveWordS2DEX(State *state, DisplayList **dl);
void moveWordS2DEX2(State *state, DisplayList **dl);
void special1(State *state, DisplayList **dl);

// Vertices.
void vertexF3D(State *state, DisplayList **dl);
void vertexF3DEX(State *state, DisplayList **dl);
void vertexF3DEX2(State *state, DisplayList **dl);
void vertexWaveRace(State *state, DisplayList **dl);
void vertexPD(State *state, DisplayList **dl);
void setVertexColorBase(State *state, DisplayList **dl);
void modifyVertex(State *state, DisplayList **dl);

// Triangles.
void triF3D(State *state, DisplayList **dl);
void quadF3D(State *state, DisplayList **dl);
void triF3DEX(State *state, DisplayList **dl);
void tri2F3DEX(State *state, DisplayList **dl);
void quadF3DEX(State *state, DisplayList **dl);
void triF3DEX2(State *state, DisplayList **dl);
void triWaveRace(State *state, DisplayList **dl);
void tri2WaveRace(State *state, DisplayList **dl);
void quadWaveRace(State *state, DisplayList **dl);
void tri4(State *state, DisplayList **dl);

// Modes, textures and images with segmented addresses.
void setGeometryMode(State *state, DisplayList **dl);
void clearGeometryMode(State *state, DisplayList **dl);
void geometryModeF3DEX2(State *state, DisplayList **dl);
void setOtherModeLF3D(State *state, DisplayList **dl);
void setOtherModeHF3D(State *state, DisplayList **dl);
void setOtherModeLF3DEX2(State *state, DisplayList **dl);
void setOtherModeHF3DEX2(State *state, DisplayList **dl);
void setOtherModeRSP(State *state, DisplayList **dl);
void textureF3D(State *state, DisplayList **dl);
void textureF3DEX2(State *state, DisplayList **dl);
void setTextureImageSegmented(State *state, DisplayList **dl);
void setDepthImageSegmented(State *state, DisplayList **dl);
void setColorImageSegmented(State *state, DisplayList **dl);

// Display-processor commands.
void texRectList(State *state, DisplayList **dl);
void texRectFlipList(State *state, DisplayList **dl);
void texRectRaw(State *state, DisplayList **dl);
void texRectFlipRaw(State *state, DisplayList **dl);
void texRectS2DEX(State *state, DisplayList **dl);
void texRectS2DEX2(State *state, DisplayList **dl);
void fullSync(State *state, DisplayList **dl);
void setKeyGB(State *state, DisplayList **dl);
void setKeyR(State *state, DisplayList **dl);
void setConvert(State *state, DisplayList **dl);
void setScissor(State *state, DisplayList **dl);
void setPrimDepth(State *state, DisplayList **dl);
void setOtherMode(State *state, DisplayList **dl);
void loadTLUT(State *state, DisplayList **dl);
void setTileSize(State *state, DisplayList **dl);
void loadBlock(State *state, DisplayList **dl);
void loadTile(State *state, DisplayList **dl);
void setTile(State *state, DisplayList **dl);
void fillRect(State *state, DisplayList **dl);
void setFillColor(State *state, DisplayList **dl);
void setFogColor(State *state, DisplayList **dl);
void setBlendColor(State *state, DisplayList **dl);
void setPrimColor(State *state, DisplayList **dl);
void setEnvColor(State *state, DisplayList **dl);
void setCombine(State *state, DisplayList **dl);
void setTextureImage(State *state, DisplayList **dl);
void setDepthImage(State *state, DisplayList **dl);
void setColorImage(State *state, DisplayList **dl);

// The 2D sprite microcodes.
void objRenderMode(State *state, DisplayList **dl);
// Can return without loading when a status word shows that the texture is already in place, so the
// tile and texture image state then stay as they were.
void objLoadTexture(State *state, DisplayList **dl);
// Draws the image at one texel to a pixel. The record's scaleH holds the number of lines to load
// per band here, not a scale.
void bgRectCopy(State *state, DisplayList **dl);
// Draws a scaled background clipped by the scissor and wrapped at the image edges. It depends on
// the scissor, other mode and object render mode set by earlier commands, so those have to come
// first in the list.
void bg1Cycle(State *state, DisplayList **dl);

// Raw display-processor triangles, opcodes 0x08-0x0F.
void rawTriangle(State *state, DisplayList **dl);

// Resets of the families.
void resetF3D(State *state);
void resetF3DEX2(State *state);
void resetS2DEX(State *state);
void resetS2DEX2(State *state);

// The extended commands: bits 0-23 of w0 index a table of 53 handlers.
void extended(State *state, DisplayList **dl);

}  // namespace DLR::commands
