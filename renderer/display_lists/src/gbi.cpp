// The command tables of the microcode families and their constants.
#include "commands.h"
#include "dlr/display_lists/gbi.h"

namespace DLR {

using namespace commands;

namespace {

// Starts from an empty map, so no value of another family can survive. The entries set to 0 name
// the absence of a bit: MatrixMultiply is simply a matrix command without the MatrixLoad bit 0x2.
// CullBoth is the two culling bits together, 0x1000 | 0x2000 = 0x3000. The S2DEX table uses this
// set as well.
void fillF3DConstants(std::unordered_map<uint32_t, uint32_t> &c) {
    c.clear();
    c[GBIConstant::MatrixModelView] = 0;
    c[GBIConstant::MatrixProjection] = 0x1;
    c[GBIConstant::MatrixMultiply] = 0;
    c[GBIConstant::MatrixLoad] = 0x2;
    c[GBIConstant::MatrixNoPush] = 0;
    c[GBIConstant::MatrixPush] = 0x4;
    c[GBIConstant::TextureEnable] = 0x2;
    c[GBIConstant::ShadingSmooth] = 0x200;
    c[GBIConstant::CullFront] = 0x1000;
    c[GBIConstant::CullBack] = 0x2000;
    c[GBIConstant::CullBoth] = 0x3000;
}

// The same keys as the F3D set, but with bits moved: projection is 0x4 and push is 0x1 here, the
// reverse of F3D, while MatrixLoad stays 0x2. Code shared between families therefore has to read
// these values through constant() and not hard-code either layout.
void fillF3DEX2Constants(std::unordered_map<uint32_t, uint32_t> &c) {
    c.clear();
    c[GBIConstant::MatrixModelView] = 0;
    c[GBIConstant::MatrixProjection] = 0x4;
    c[GBIConstant::MatrixMultiply] = 0;
    c[GBIConstant::MatrixLoad] = 0x2;
    c[GBIConstant::MatrixNoPush] = 0;
    c[GBIConstant::MatrixPush] = 0x1;
    // As a mask this selects no bit, so an AND with it yields 0 under this family.
    c[GBIConstant::TextureEnable] = 0;
    c[GBIConstant::ShadingSmooth] = 0x200000;
    c[GBIConstant::CullFront] = 0x200;
    c[GBIConstant::CullBack] = 0x400;
    c[GBIConstant::CullBoth] = 0x600;
}

// Overwrites the plain image handlers that setupRDPCommands(true) puts in these three slots, so it
// has to run after that call.
void setSegmentedImages(CommandFunction (&functions)[256]) {
    functions[0xFD] = &setTextureImageSegmented;
    functions[0xFE] = &setDepthImageSegmented;
    functions[0xFF] = &setColorImageSegmented;
}

// The flow-control and other-mode commands of the F3DEX2-style families.
void setF3DEX2Common(CommandFunction (&functions)[256]) {
    functions[0xDD] = &commands::loadMicrocode;
    functions[0xDE] = &displayList;
    functions[0xDF] = &endDisplayList;
    functions[0xE0] = &extensionControl;
    functions[0xE1] = &rdpHalf1;
    functions[0xE2] = &setOtherModeLF3DEX2;
    functions[0xE3] = &setOtherModeHF3DEX2;
    // Replaces the setOtherMode entry installed by setupRDPCommands for this opcode.
    functions[0xEF] = &setOtherModeRSP;
    functions[0xF1] = &rdpHalf2;
    setSegmentedImages(functions);
}

}  // namespace

// An id absent from the map gives 0 and is not inserted. The caller can't tell that from a
// constant whose value really is 0, such as MatrixNoPush.
uint32_t GBI::constant(uint32_t id) const {
    const auto it = constants.find(id);
    return it != constants.end() ? it->second : 0u;
}

// Fills one of two table layouts. In a microcode list the index is the whole opcode byte; in a raw
// list it is the opcode less 0xC0, so 0xE4 lands in slot 0x24 and 0xFF in 0x3F, which matches the
// six-bit opcode processRDPLists extracts. Slots not named here keep their content, and a family
// setup that runs later may replace any of them.
void GBI::setupRDPCommands(bool inList) {
    functions[0x00] = &ignore;
    auto set = [&](uint32_t opcode, CommandFunction function) { functions[inList ? opcode : opcode - 0xC0] = function; };
    set(0xE4, inList ? &texRectList : &texRectRaw);
    set(0xE5, inList ? &texRectFlipList : &texRectFlipRaw);
    set(0xE6, &ignore);
    set(0xE7, &ignore);
    set(0xE8, &ignore);
    set(0xE9, &fullSync);
    set(0xEA, &setKeyGB);
    set(0xEB, &setKeyR);
    set(0xEC, &setConvert);
    set(0xED, &commands::setScissor);
    set(0xEE, &setPrimDepth);
    set(0xEF, &commands::setOtherMode);
    set(0xF0, &loadTLUT);
    set(0xF2, &setTileSize);
    set(0xF3, &loadBlock);
    set(0xF4, &loadTile);
    set(0xF5, &setTile);
    set(0xF6, &fillRect);
    set(0xF7, &setFillColor);
    set(0xF8, &setFogColor);
    set(0xF9, &setBlendColor);
    set(0xFA, &setPrimColor);
    set(0xFB, &setEnvColor);
    set(0xFC, &setCombine);
    set(0xFD, &setTextureImage);
    set(0xFE, &setDepthImage);
    set(0xFF, &setColorImage);
    // Only the raw layout has triangles in these slots. In a microcode list the same low opcodes
    // belong to the family, for example objLoadTexture at 0x08 in S2DEX2.
    if (!inList) {
        for (uint32_t opcode = 0x08; opcode <= 0x0F; opcode++) {
            functions[opcode] = &rawTriangle;
        }
    }
}

// The base table for the GE007, PD, Wave Race and F3DEX setups, which call it first and then
// replace single slots. A change here reaches all four unless they override the slot.
void GBI::setupF3D() {
    resetFromTask = &resetF3D;
    // A null reset makes a microcode load in the middle of a list leave the RSP state as it was;
    // Interpreter::loadMicrocode tests for it.
    resetFromLoad = nullptr;
    fillF3DConstants(constants);
    functions[0x00] = &extensionControl;
    functions[0x01] = &matrixF3D;
    functions[0x03] = &moveMemF3D;
    functions[0x04] = &vertexF3D;
    functions[0x06] = &displayList;
    functions[0x09] = &ignore;
    functions[0xB3] = &rdpHalf2;
    functions[0xB4] = &rdpHalf1;
    functions[0xB5] = &quadF3D;
    functions[0xB6] = &clearGeometryMode;
    functions[0xB7] = &setGeometryMode;
    functions[0xB8] = &endDisplayList;
    functions[0xB9] = &setOtherModeLF3D;
    functions[0xBA] = &setOtherModeHF3D;
    functions[0xBB] = &textureF3D;
    functions[0xBC] = &moveWordF3D;
    functions[0xBD] = &popMatrixF3D;
    functions[0xBE] = &ignore;
    functions[0xBF] = &triF3D;
    functions[0xC0] = &ignore;
    setSegmentedImages(functions);
}

// Slot 0xBD gives up the matrix pop of the base table and handles move word, as 0xBC does.
void GBI::setupF3DGE007() {
    setupF3D();
    functions[0xB1] = &tri4;
    functions[0xBD] = &moveWordF3D;
}

void GBI::setupF3DPD() {
    setupF3D();
    functions[0x04] = &vertexPD;
    functions[0x07] = &commands::setVertexColorBase;
    functions[0xB1] = &tri4;
}

// Besides its own vertex and triangle handlers, this family has the two half-word commands one
// opcode lower: rdpHalf1 moves from 0xB4 to 0xB3 and rdpHalf2 from 0xB3 to 0xB2.
void GBI::setupF3DWaveRace() {
    setupF3D();
    functions[0x04] = &vertexWaveRace;
    functions[0xBF] = &triWaveRace;
    functions[0xB1] = &tri2WaveRace;
    functions[0xB5] = &quadWaveRace;
    functions[0xB3] = &rdpHalf1;
    functions[0xB2] = &rdpHalf2;
    // Clears the rdpHalf1 entry left by setupF3D. The walk steps over a command whose slot is
    // null.
    functions[0xB4] = nullptr;
}

void GBI::setupF3DEX() {
    setupF3D();
    // Unlike plain F3D, a load in the middle of a list resets the state just as a task start does.
    resetFromLoad = &resetF3D;
    functions[0x04] = &vertexF3DEX;
    functions[0xBF] = &triF3DEX;
    functions[0xB5] = &quadF3DEX;
    functions[0xB2] = &commands::modifyVertex;
    functions[0xB1] = &tri2F3DEX;
    functions[0xB0] = &commands::branchZ;
    functions[0xAF] = &commands::loadMicrocode;
}

// Doesn't build on setupF3D: vertex and triangle commands sit at 0x01 to 0x07 and the state
// commands from 0xD5 up. The F3DZEX2 and L3DEX2 setups start from this table.
void GBI::setupF3DEX2() {
    resetFromTask = resetFromLoad = &resetF3DEX2;
    fillF3DEX2Constants(constants);
    functions[0x01] = &vertexF3DEX2;
    functions[0x02] = &commands::modifyVertex;
    functions[0x03] = &ignore;
    functions[0x04] = &commands::branchZ;
    functions[0x05] = &triF3DEX2;
    // Both opcodes carry two triangles in the form F3DEX has at 0xB1, so they share its handler.
    functions[0x06] = &tri2F3DEX;
    functions[0x07] = &tri2F3DEX;
    functions[0x08] = &ignore;
    functions[0xD5] = &special1;
    functions[0xD6] = &ignore;
    functions[0xD7] = &textureF3DEX2;
    functions[0xD8] = &popMatrixF3DEX2;
    functions[0xD9] = &geometryModeF3DEX2;
    functions[0xDA] = &matrixF3DEX2;
    functions[0xDB] = &moveWordF3DEX2;
    functions[0xDC] = &moveMemF3DEX2;
    setF3DEX2Common(functions);
}

void GBI::setupF3DZEX2() {
    setupF3DEX2();
    functions[0x04] = &commands::branchW;
}

void GBI::setupL3DEX2() {
    setupF3DEX2();
    functions[0x08] = &ignore;
}

// Pairs the F3D constants and the F3D opcodes for flow control, half words and other modes with
// handlers for backgrounds and objects. It has no vertex, matrix or triangle entries.
void GBI::setupS2DEX() {
    resetFromTask = &resetS2DEX;
    resetFromLoad = nullptr;
    fillF3DConstants(constants);
    functions[0x00] = &extensionControl;
    functions[0x01] = &bg1Cycle;
    functions[0x02] = &bgRectCopy;
    functions[0x06] = &displayList;
    functions[0xAF] = &commands::loadMicrocode;
    functions[0xB1] = &objRenderMode;
    functions[0xB3] = &rdpHalf2;
    functions[0xB4] = &rdpHalf1;
    functions[0xB8] = &endDisplayList;
    functions[0xB9] = &setOtherModeLF3D;
    functions[0xBA] = &setOtherModeHF3D;
    functions[0xBC] = &moveWordS2DEX;
    for (uint32_t opcode = 0xC1; opcode <= 0xC4; opcode++) {
        functions[opcode] = &objLoadTexture;
    }
    // Takes over the slot setupRDPCommands gave to texRectList; the flipped rectangle at 0xE5
    // keeps the common handler.
    functions[0xE4] = &texRectS2DEX;
    setSegmentedImages(functions);
}

void GBI::setupS2DEX2() {
    resetFromTask = resetFromLoad = &resetS2DEX2;
    fillF3DEX2Constants(constants);
    // Opcodes 0x05 to 0x08 share one handler. It receives only the state and the command pointer,
    // so any difference between them has to be read from the command itself.
    for (uint32_t opcode = 0x05; opcode <= 0x08; opcode++) {
        functions[opcode] = &objLoadTexture;
    }
    functions[0x09] = &bg1Cycle;
    functions[0x0A] = &bgRectCopy;
    functions[0x0B] = &objRenderMode;
    functions[0xDB] = &moveWordS2DEX2;
    functions[0xE4] = &texRectS2DEX2;
    setF3DEX2Common(functions);
}

}  // namespace DLR
