// The command decoders. Each cuts its command's fields and calls the RSP,
// the RDP or the state; the flow-control commands move the walk's cursor.
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"

namespace DLR::commands {
namespace {

// Takes the 16 bits starting at shift and reads them as two's complement. With word 0xFF800100,
// shift 16 gives 0xFF80, which is -128, and shift 0 gives 0x0100, which is 256.
int16_t signedHalf(uint32_t word, uint32_t shift) {
    return int16_t(uint16_t(word >> shift));
}

// The host pointer of a segmented display-list target, or null outside
// guest memory.
DisplayList *target(State *state, uint32_t segmented) {
    // The length of 8 asks for one whole command, its two 32-bit words, so an address too close to
    // the end of guest memory also comes back as null.
    return reinterpret_cast<DisplayList *>(state->fromRDRAM(state->rsp->fromSegmentedMasked(segmented), 8));
}

// Moves the walk to a segmented target; a target outside guest memory ends it.
void branch(State *state, DisplayList **dl, uint32_t segmented) {
    // The walk steps on by one command after each handler, so the cursor is left one command
    // before the destination. Setting it to the destination itself would skip the first command of
    // the target list.
    DisplayList *destination = target(state, segmented);
    *dl = destination != nullptr ? destination - 1 : nullptr;
}

// Pushes the calling command; a call too deep ends the walk.
bool pushReturn(State *state, DisplayList **dl) {
    // Stops a list that calls itself from growing the stack without end. MaxCallDepth return
    // points may be held at once; the call that would add one more is refused.
    if (state->displayListStack.size() >= Interpreter::MaxCallDepth) {
        std::fprintf(stderr, "Display lists call each other more than %zu deep; the list ends here\n",
                     Interpreter::MaxCallDepth);
        // Emptied along with the null cursor, so no return points of the abandoned walk are left
        // for a later endDisplayList to pop.
        state->displayListStack.clear();
        *dl = nullptr;
        return false;
    }
    // The calling command itself is stored, not the one after it: endDisplayList puts it back in
    // the cursor and the walk's own step then moves past it.
    state->displayListStack.push_back(*dl);
    return true;
}

void tri(State *state, uint32_t a, uint32_t b, uint32_t c) {
    state->rsp->drawTri(a, b, c);
}

// Indices stored times a factor (10 in F3D, 5 in Wave Race), taken to 8 bits.
void triDivided(State *state, uint32_t word, uint32_t divisor) {
    // Each byte divides on its own, rounding down: with divisor 10 a stored 30 is vertex 3, and
    // the highest index a byte can reach is 25. With divisor 5 it is 51.
    tri(state, uint8_t(bits(word, 16, 8) / divisor), uint8_t(bits(word, 8, 8) / divisor),
        uint8_t(bits(word, 0, 8) / divisor));
}

void quadDivided(State *state, uint32_t word, uint32_t divisor) {
    // All four bytes hold indices here, the top one included, whereas triDivided leaves the top
    // byte out.
    const uint32_t i = uint8_t(bits(word, 24, 8) / divisor), j = uint8_t(bits(word, 16, 8) / divisor);
    const uint32_t k = uint8_t(bits(word, 8, 8) / divisor), l = uint8_t(bits(word, 0, 8) / divisor);
    // The quad is split along the diagonal from i to k. Both halves start at i and keep the same
    // winding, so face culling treats them alike.
    tri(state, i, j, k);
    tri(state, i, k, l);
}

// Three 7-bit indices at bits 17, 9 and 1.
void triEX(State *state, uint32_t word) {
    // Each byte holds the index doubled, so starting one bit up halves it: 0x00020406 gives
    // vertices 1, 2 and 3.
    tri(state, bits(word, 17, 7), bits(word, 9, 7), bits(word, 1, 7));
}

// Move word in both layouts: F3D keeps the index in bits 0-7 and the offset
// in 8-23, F3DEX2 the index in 16-23 and the offset in 0-15. The 2D families
// ignore the fog index.
void moveWord(State *state, const DisplayList &dl, bool f3dex2, bool fog) {
    const uint32_t w0 = dl.w0, w1 = dl.w1;
    // Both fields depend on the layout, so everything below must use index and offset or test
    // f3dex2 again before it reads w0 itself.
    const uint32_t index = f3dex2 ? bits(w0, 16, 8) : bits(w0, 0, 8);
    const uint32_t offset = f3dex2 ? bits(w0, 0, 16) : bits(w0, 8, 16);
    RSP &rsp = *state->rsp;
    switch (index) {
    case 0:
        if (f3dex2) {
            rsp.modifyMatrix(uint16_t(offset), w1);
        }
        break;
    case 2:
        // F3DEX2 stores the count times 24. F3D stores the count plus one, times 32, with bit 31
        // set; the cast to 8 bits drops what is left of that bit. 0x80000040 shifts to 0x04000002,
        // less one is 0x04000001, and the cast leaves 1 light.
        rsp.setLightCount(uint8_t(f3dex2 ? w1 / 24 : (w1 >> 5) - 1));
        break;
    case 4:
        // Offsets 4, 12, 20 and 28 become ratio slots 0, 1, 2 and 3.
        rsp.setClipRatio((offset - 4) >> 3, signedHalf(w1, 0));
        break;
    case 6:
        // The offset is the segment number times 4, so its two low bits are skipped. The offset
        // starts at bit 0 in F3DEX2 and at bit 8 in F3D, hence bits 2 and 10.
        rsp.setSegment(f3dex2 ? bits(w0, 2, 4) : bits(w0, 10, 4), w1);
        break;
    case 8:
        if (fog) {
            rsp.setFog(signedHalf(w1, 16), signedHalf(w1, 0));
        }
        break;
    case 10:
        // Rounding down maps every offset inside a light's block to that light: in F3D, offsets 0
        // and 4 both name light 0, and 32 names light 1.
        rsp.setLightColor(f3dex2 ? offset / 24 : offset >> 5, w1);
        break;
    case 12:
        // The same index means two different things: F3DEX2 marks whether the combined matrix must
        // be computed again (w1 of zero means it must), while F3D writes into a loaded vertex.
        if (f3dex2) {
            rsp.setModelViewProjChanged(w1 == 0);
        } else {
            // Vertices are 40 bytes apart in this addressing, so offset 56 is byte 16 of vertex 1.
            // The argument order is that of the separate modifyVertex command.
            rsp.modifyVertex(offset / 40, offset % 40, w1);
        }
        break;
    default:
        break;
    }
}

void setOtherModeF3DEX2(State *state, const DisplayList *dl, bool high) {
    const uint32_t length = bits(dl->w0, 0, 8) + 1;
    // F3DEX2 stores the length less one, and the shift as 32 - shift - length. A 2-bit field at
    // bit 20 arrives as 1 and 10, and 31 - 1 - 10 gives 20 again. The sum is signed because the
    // two bytes can add up to more than 31; such a result is taken as 0 on the next line.
    const int32_t shift = 31 - int32_t(bits(dl->w0, 0, 8)) - int32_t(bits(dl->w0, 8, 8));
    const uint32_t s = shift > 0 ? uint32_t(shift) : 0;
    high ? state->rsp->setOtherModeH(length, s, dl->w1) : state->rsp->setOtherModeL(length, s, dl->w1);
}

// Image commands: the RSP resolves a segmented address, the RDP takes it as is.
template <typename Processor>
void textureImage(Processor &processor, const DisplayList &dl) {
    // The width is stored less one, so a field of 319 means 320 pixels. The address in w1 is
    // passed on untouched, which lets the processor given as the argument decide how to resolve
    // it.
    processor.setTextureImage(uint8_t(bits(dl.w0, 21, 3)), uint8_t(bits(dl.w0, 19, 2)),
                              uint16_t(bits(dl.w0, 0, 12) + 1), dl.w1);
}

template <typename Processor>
void colorImage(Processor &processor, const DisplayList &dl) {
    processor.setColorImage(uint8_t(bits(dl.w0, 21, 3)), uint8_t(bits(dl.w0, 19, 2)),
                            uint16_t(bits(dl.w0, 0, 12) + 1), dl.w1);
}

// The rectangle words shared by both texture-rectangle forms.
void texRect(State *state, const DisplayList *dl, uint32_t st, uint32_t steps, bool flip) {
    const uint32_t w0 = dl->w0, w1 = dl->w1;
    // The second word holds the upper-left corner and the tile, the first the lower-right corner,
    // so the words swap places to pass the upper-left corner first. Corners are unsigned quarter
    // pixels, while the texture coordinates and steps are signed halves.
    state->rdp->texRect(int32_t(bits(w1, 12, 12)), int32_t(bits(w1, 0, 12)), int32_t(bits(w0, 12, 12)),
                        int32_t(bits(w0, 0, 12)), uint8_t(bits(w1, 24, 3)), signedHalf(st, 16), signedHalf(st, 0),
                        signedHalf(steps, 16), signedHalf(steps, 0), flip);
}

void texRectInList(State *state, DisplayList **dl, bool flip) {
    const DisplayList *command = *dl;
    // The coordinates and steps sit in the second words of the two commands that follow. They are
    // read straight from the list and then stepped over, so those two commands never reach
    // rdpHalf1 or rdpHalf2 in the state.
    texRect(state, command, command[1].w1, command[2].w1, flip);
    *dl += 2;
}

void texRectInRaw(State *state, DisplayList **dl, bool flip) {
    const DisplayList *command = *dl;
    texRect(state, command, command[1].w0, command[1].w1, flip);
}

}  // namespace

// Leaves the cursor where it is, so the walk simply goes on with the next command.
void ignore(State *, DisplayList **) {}

void displayList(State *state, DisplayList **dl) {
    // Bit 16 clear is a call, which needs a return point; set, it is a jump that never comes back.
    // When the push fails it has already ended the walk, and branching after it would start the
    // walk again.
    if (bits((*dl)->w0, 16, 1) == 0 && !pushReturn(state, dl)) {
        return;
    }
    branch(state, dl, (*dl)->w1);
}

void endDisplayList(State *state, DisplayList **dl) {
    // With no caller left this is the end of the outermost list, and a null cursor ends the walk.
    if (state->displayListStack.empty()) {
        *dl = nullptr;
        return;
    }
    *dl = state->displayListStack.back();
    state->displayListStack.pop_back();
}

void rdpHalf1(State *state, DisplayList **dl) {
    // Kept for a later command: loadMicrocode, branchZ and branchW each need a second address that
    // does not fit in their own words, so this command has to come before them.
    state->rdpHalf1 = (*dl)->w1;
}

void rdpHalf2(State *state, DisplayList **dl) {
    state->rdpHalf2 = (*dl)->w1;
}

void loadMicrocode(State *state, DisplayList **dl) {
    // The new microcode's two addresses come from this command and from the last rdpHalf1. Without
    // an interpreter connected the command does nothing.
    if (Interpreter *interpreter = state->context.interpreter) {
        interpreter->loadMicrocode((*dl)->w1, state->rdpHalf1, false);
    }
}

void branchZ(State *state, DisplayList **dl) {
    // The RSP gets a local byte pointer, so the walk's cursor changes only when the test passes;
    // otherwise the walk goes on with the next command. The branch target is the last rdpHalf1,
    // and w1 is the value to compare with.
    const uint8_t *cursor = reinterpret_cast<const uint8_t *>(*dl);
    if (state->rsp->branchZ(state->rdpHalf1, bits((*dl)->w0, 1, 11), (*dl)->w1, cursor)) {
        *dl = reinterpret_cast<DisplayList *>(const_cast<uint8_t *>(cursor));
    }
}

void branchW(State *state, DisplayList **dl) {
    const uint8_t *cursor = reinterpret_cast<const uint8_t *>(*dl);
    // Same scheme as branchZ, but with a 7-bit vertex index instead of an 11-bit field.
    if (state->rsp->branchW(state->rdpHalf1, bits((*dl)->w0, 1, 7), (*dl)->w1, cursor)) {
        *dl = reinterpret_cast<DisplayList *>(const_cast<uint8_t *>(cursor));
    }
}

void extensionControl(State *state, DisplayList **dl) {
    // Without the tag in its low 24 bits the command is not meant for the extension and has no
    // effect.
    if (bits((*dl)->w0, 0, 24) != ExtensionTag) {
        return;
    }
    // The top four bits of w1 choose the operation, and the other 28 still hold a complete
    // segmented address: a 4-bit segment number and a 24-bit offset.
    const uint32_t value = bits((*dl)->w1, 0, 28);
    Interpreter *interpreter = state->context.interpreter;
    switch ((*dl)->w1 >> 28) {
    case 0:
        // Answers the display list by writing a 1 into guest memory, which the game can read back.
        // An address outside guest memory gets no answer.
        if (uint8_t *marker = state->fromRDRAM(state->rsp->fromSegmentedMasked(value), 4)) {
            const uint32_t one = 1;
            std::memcpy(marker, &one, 4);
        }
        break;
    case 1:
        if (interpreter != nullptr) {
            // From here on the interpreter knows the extended commands by this opcode; only the
            // low 8 bits of the value count. Operation 2 sets it back to 0.
            interpreter->extendedOpcode = uint8_t(value);
        }
        break;
    case 2:
        if (interpreter != nullptr) {
            interpreter->extendedOpcode = 0;
        }
        break;
    case 3:
        // Operations 3 and 4 are the call and the jump of displayList with a 28-bit target; the
        // call branches only if its return point could be stored.
        if (pushReturn(state, dl)) {
            branch(state, dl, value);
        }
        break;
    case 4:
        branch(state, dl, value);
        break;
    default:
        break;
    }
}

void matrixF3D(State *state, DisplayList **dl) {
    state->rsp->matrixFromAddress((*dl)->w1, bits((*dl)->w0, 16, 8));
}

void matrixF3DEX2(State *state, DisplayList **dl) {
    // F3DEX2 stores the push bit inverted compared with what matrixFromAddress expects, so the XOR
    // flips that one bit and leaves the other flags alone.
    const uint32_t push = state->rsp->matrixPushFlag & 0xFF;
    state->rsp->matrixFromAddress((*dl)->w1, bits((*dl)->w0, 0, 8) ^ push);
}

void popMatrixF3D(State *state, DisplayList **dl) {
    // Only a zero operand pops, and F3D pops one matrix at a time; other operands are ignored.
    if ((*dl)->w1 == 0) {
        state->rsp->popMatrix(1);
    }
}

void popMatrixF3DEX2(State *state, DisplayList **dl) {
    // The operand counts bytes and a matrix takes 64, so 128 pops two matrices.
    state->rsp->popMatrix((*dl)->w1 >> 6);
}

void moveMemF3D(State *state, DisplayList **dl) {
    const uint32_t index = bits((*dl)->w0, 16, 8), address = (*dl)->w1;
    RSP &rsp = *state->rsp;
    if (index == 0x80) {
        // F3D numbers its memory targets in steps of two. The look-at vectors come in reverse
        // order, 0x82 being vector 1 and 0x84 vector 0.
        rsp.setViewportFromAddress(address);
    } else if (index == 0x82) {
        rsp.setLookAt(1, address);
    } else if (index == 0x84) {
        rsp.setLookAt(0, address);
    } else if (index >= 0x86 && index <= 0x94 && (index & 1) == 0) {
        // The even indices 0x86 to 0x94 are lights 0 to 7; 0x8A, for example, is light 2.
        rsp.setLight((index - 0x86) / 2, address);
    } else if (index == 0x9E) {
        // The matrix is sent as four commands in a row. The first one's address serves for the
        // whole matrix, so the other three are stepped over.
        rsp.forceModelViewProj(address);
        *dl += 3;  // the rest of the matrix
    }
}

void moveMemF3DEX2(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, address = (*dl)->w1;
    RSP &rsp = *state->rsp;
    switch (bits(w0, 0, 8)) {
    case 8:
        rsp.setViewportFromAddress(address);
        break;
    case 10: {
        // The field counts units of 8 bytes and an entry is 24 bytes, hence the division by 3.
        // Entries 0 and 1 are the look-at vectors and lights follow from entry 2: a field of 9 is
        // entry 3, which is light 1.
        const uint32_t n = bits(w0, 8, 5) / 3;
        if (n < 2) {
            rsp.setLookAt(n, address);
        } else {
            rsp.setLight(n - 2, address);
        }
        break;
    }
    case 14:
        rsp.forceModelViewProj(address);
        break;
    default:
        break;
    }
}

void moveWordF3D(State *state, DisplayList **dl) {
    moveWord(state, **dl, false, true);
}

void moveWordF3DEX2(State *state, DisplayList **dl) {
    moveWord(state, **dl, true, true);
}

void moveWordS2DEX(State *state, DisplayList **dl) {
    moveWord(state, **dl, false, false);
}

void moveWordS2DEX2(State *state, DisplayList **dl) {
    moveWord(state, **dl, true, false);
}

void special1(State *state, DisplayList **dl) {
    const Interpreter *interpreter = state->context.interpreter;
    // The command recomputes the combined matrix only for a microcode whose GBI sets matrixRecalc,
    // and only with a parameter of 1; for others it has no effect.
    if (interpreter != nullptr && interpreter->currentGBI != nullptr && interpreter->currentGBI->matrixRecalc != 0 &&
        bits((*dl)->w0, 0, 8) == 1) {
        state->rsp->computeModelViewProj();
    }
}

void vertexF3D(State *state, DisplayList **dl) {
    // The count is stored less one, so four bits cover 1 to 16 vertices. The first index follows
    // in the next four bits.
    state->rsp->setVertex((*dl)->w1, bits((*dl)->w0, 20, 4) + 1, bits((*dl)->w0, 16, 4));
}

void vertexF3DEX(State *state, DisplayList **dl) {
    // The count is stored as it is here, without the one added in vertexF3D, and the first index
    // is stored doubled, so it is read from bit 17.
    state->rsp->setVertex((*dl)->w1, bits((*dl)->w0, 10, 6), bits((*dl)->w0, 17, 7));
}

void vertexF3DEX2(State *state, DisplayList **dl) {
    // F3DEX2 gives the index just past the last vertex instead of the first: with count 4 and end
    // 10, loading starts at vertex 6.
    const uint32_t count = bits((*dl)->w0, 12, 8);
    // An end below the count wraps to a first index the RSP rejects.
    state->rsp->setVertex((*dl)->w1, count, bits((*dl)->w0, 1, 7) - count);
}

void vertexWaveRace(State *state, DisplayList **dl) {
    // The first index is stored times 5, the same factor this microcode's triangles use.
    state->rsp->setVertex((*dl)->w1, bits((*dl)->w0, 9, 7), bits((*dl)->w0, 16, 8) / 5);
}

void vertexPD(State *state, DisplayList **dl) {
    state->rsp->setVertexPD((*dl)->w1, bits((*dl)->w0, 20, 4) + 1, bits((*dl)->w0, 16, 4));
}

void setVertexColorBase(State *state, DisplayList **dl) {
    state->rsp->setVertexColorBase((*dl)->w1);
}

void modifyVertex(State *state, DisplayList **dl) {
    // The vertex index is stored doubled, so it is read from bit 1; bits 16 to 23 choose which
    // part of the vertex w1 replaces.
    state->rsp->modifyVertex(bits((*dl)->w0, 1, 15), bits((*dl)->w0, 16, 8), (*dl)->w1);
}

void triF3D(State *state, DisplayList **dl) {
    triDivided(state, (*dl)->w1, 10);
}

void quadF3D(State *state, DisplayList **dl) {
    quadDivided(state, (*dl)->w1, 10);
}

void triF3DEX(State *state, DisplayList **dl) {
    triEX(state, (*dl)->w1);
}

void tri2F3DEX(State *state, DisplayList **dl) {
    // The first word's triangle is drawn before the second's; the opcode in the top byte lies
    // outside the three index fields.
    triEX(state, (*dl)->w0);
    triEX(state, (*dl)->w1);
}

void quadF3DEX(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    const uint32_t i = bits(w1, 25, 7), j = bits(w1, 17, 7), k = bits(w1, 9, 7), l = bits(w1, 1, 7);
    tri(state, i, j, k);
    tri(state, i, k, l);
}

void triF3DEX2(State *state, DisplayList **dl) {
    triEX(state, (*dl)->w0);
}

void triWaveRace(State *state, DisplayList **dl) {
    triDivided(state, (*dl)->w1, 5);
}

void tri2WaveRace(State *state, DisplayList **dl) {
    triDivided(state, (*dl)->w0, 5);
    triDivided(state, (*dl)->w1, 5);
}

void quadWaveRace(State *state, DisplayList **dl) {
    quadDivided(state, (*dl)->w1, 5);
}

void tri4(State *state, DisplayList **dl) {
    // Up to four triangles with 4-bit indices: w1 holds the first two indices of each, w0 the
    // third. With w1 0x4310 and w0 ending in 0x52, the loop draws (0, 1, 2) and (3, 4, 5) and then
    // stops.
    uint32_t high = (*dl)->w1, low = (*dl)->w0;
    // Once the rest of w1 is zero, the remaining triangles would have vertex 0 as both their first
    // and second corner and cover no area, so they can be left out.
    for (int i = 0; i < 4 && high != 0; i++) {
        tri(state, high & 0xF, (high >> 4) & 0xF, low & 0xF);
        high >>= 8;
        low >>= 4;
    }
}

void setGeometryMode(State *state, DisplayList **dl) {
    state->rsp->setGeometryMode((*dl)->w1);
}

void clearGeometryMode(State *state, DisplayList **dl) {
    state->rsp->clearGeometryMode((*dl)->w1);
}

void geometryModeF3DEX2(State *state, DisplayList **dl) {
    // One command both clears and sets: the low 24 bits of w0 are the mask of modes to keep, and
    // w1 the modes to add.
    state->rsp->modifyGeometryMode(bits((*dl)->w0, 0, 24), (*dl)->w1);
}

void setOtherModeLF3D(State *state, DisplayList **dl) {
    // F3D stores the length and the shift directly, so neither needs the conversion of
    // setOtherModeF3DEX2.
    state->rsp->setOtherModeL(bits((*dl)->w0, 0, 8), bits((*dl)->w0, 8, 8), (*dl)->w1);
}

void setOtherModeHF3D(State *state, DisplayList **dl) {
    state->rsp->setOtherModeH(bits((*dl)->w0, 0, 8), bits((*dl)->w0, 8, 8), (*dl)->w1);
}

void setOtherModeLF3DEX2(State *state, DisplayList **dl) {
    setOtherModeF3DEX2(state, *dl, false);
}

void setOtherModeHF3DEX2(State *state, DisplayList **dl) {
    setOtherModeF3DEX2(state, *dl, true);
}

void setOtherModeRSP(State *state, DisplayList **dl) {
    state->rsp->setOtherMode(bits((*dl)->w0, 0, 24), (*dl)->w1);
}

void textureF3D(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rsp->setTexture(uint8_t(bits(w0, 8, 3)), uint8_t(bits(w0, 11, 3)), uint8_t(bits(w0, 0, 8)),
                           uint16_t(bits(w1, 16, 16)), uint16_t(bits(w1, 0, 16)));
}

void textureF3DEX2(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    // Differs from textureF3D only in the on field, which starts at bit 1 here.
    state->rsp->setTexture(uint8_t(bits(w0, 8, 3)), uint8_t(bits(w0, 11, 3)), uint8_t(bits(w0, 1, 7)),
                           uint16_t(bits(w1, 16, 16)), uint16_t(bits(w1, 0, 16)));
}

void setTextureImageSegmented(State *state, DisplayList **dl) {
    // Runs on the RSP so that the segment in w1 is resolved; setTextureImage hands the same fields
    // to the RDP for addresses that need no resolving.
    textureImage(*state->rsp, **dl);
}

void setDepthImageSegmented(State *state, DisplayList **dl) {
    state->rsp->setDepthImage((*dl)->w1);
}

void setColorImageSegmented(State *state, DisplayList **dl) {
    colorImage(*state->rsp, **dl);
}

void texRectList(State *state, DisplayList **dl) {
    texRectInList(state, dl, false);
}

void texRectFlipList(State *state, DisplayList **dl) {
    texRectInList(state, dl, true);
}

void texRectRaw(State *state, DisplayList **dl) {
    texRectInRaw(state, dl, false);
}

void texRectFlipRaw(State *state, DisplayList **dl) {
    texRectInRaw(state, dl, true);
}

void texRectS2DEX(State *state, DisplayList **dl) {
    // The rectangle is drawn only when the next command carries the opcode that brings its
    // coordinates. Otherwise this command is ignored and the cursor stays, so the next command is
    // still handled on its own.
    if (((*dl)[1].w0 >> 24) == 0xB4) {
        texRectInList(state, dl, false);
    }
}

void texRectS2DEX2(State *state, DisplayList **dl) {
    if (((*dl)[1].w0 >> 24) == 0xE1) {
        texRectInList(state, dl, false);
    }
}

void fullSync(State *state, DisplayList **) {
    // The frame's work is finished before the interrupt is raised, because the game takes the
    // interrupt as the sign that the display processor is done and may then use the picture in
    // RDRAM.
    state->fullSync();
    state->raiseDPInterrupt();
}

void setKeyGB(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rdp->setKeyGB(bits(w1, 24, 8), bits(w1, 16, 8), bits(w0, 12, 12), bits(w1, 8, 8), bits(w1, 0, 8),
                         bits(w0, 0, 12));
}

void setKeyR(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    state->rdp->setKeyR(bits(w1, 8, 8), bits(w1, 0, 8), bits(w1, 16, 12));
}

void setConvert(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    // The third coefficient is split across the words, its upper 4 bits at the bottom of w0 and
    // its lower 5 at the top of w1: parts 3 and 31 make (3 << 5) | 31 = 127.
    state->rdp->setConvert(int32_t(bits(w0, 13, 9)), int32_t(bits(w0, 4, 9)),
                           int32_t((bits(w0, 0, 4) << 5) | bits(w1, 27, 5)), int32_t(bits(w1, 18, 9)),
                           int32_t(bits(w1, 9, 9)), int32_t(bits(w1, 0, 9)));
}

void setScissor(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rdp->setScissor(uint8_t(bits(w1, 24, 2)), int32_t(bits(w0, 12, 12)), int32_t(bits(w0, 0, 12)),
                           int32_t(bits(w1, 12, 12)), int32_t(bits(w1, 0, 12)));
}

void setPrimDepth(State *state, DisplayList **dl) {
    state->rdp->setPrimDepth(uint16_t(bits((*dl)->w1, 16, 16)), uint16_t(bits((*dl)->w1, 0, 16)));
}

void setOtherMode(State *state, DisplayList **dl) {
    state->rdp->setOtherMode(bits((*dl)->w0, 0, 24), (*dl)->w1);
}

void loadTLUT(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rdp->loadTLUT(uint8_t(bits(w1, 24, 3)), uint16_t(bits(w0, 12, 12)), uint16_t(bits(w0, 0, 12)),
                         uint16_t(bits(w1, 12, 12)), uint16_t(bits(w1, 0, 12)));
}

void loadBlock(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    // The fields are cut as for loadTile, but the last two are not a corner: they are the last
    // texel to load and the step that tells when a new texture line begins.
    state->rdp->loadBlock(uint8_t(bits(w1, 24, 3)), uint16_t(bits(w0, 12, 12)), uint16_t(bits(w0, 0, 12)),
                          uint16_t(bits(w1, 12, 12)), uint16_t(bits(w1, 0, 12)));
}

void loadTile(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rdp->loadTile(uint8_t(bits(w1, 24, 3)), uint16_t(bits(w0, 12, 12)), uint16_t(bits(w0, 0, 12)),
                         uint16_t(bits(w1, 12, 12)), uint16_t(bits(w1, 0, 12)));
}

void setTileSize(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rdp->setTileSize(uint8_t(bits(w1, 24, 3)), uint16_t(bits(w0, 12, 12)), uint16_t(bits(w0, 0, 12)),
                            uint16_t(bits(w1, 12, 12)), uint16_t(bits(w1, 0, 12)));
}

void setTile(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    // In w1 the T settings sit above the S settings, so clamp, mask and shift are each passed with
    // T first. Swapping a pair would wrap the texture along the wrong axis.
    state->rdp->setTile(uint8_t(bits(w1, 24, 3)), uint8_t(bits(w0, 21, 3)), uint8_t(bits(w0, 19, 2)),
                        uint16_t(bits(w0, 9, 9)), uint16_t(bits(w0, 0, 9)), uint8_t(bits(w1, 20, 4)),
                        uint8_t(bits(w1, 18, 2)), uint8_t(bits(w1, 8, 2)), uint8_t(bits(w1, 14, 4)),
                        uint8_t(bits(w1, 4, 4)), uint8_t(bits(w1, 10, 4)), uint8_t(bits(w1, 0, 4)));
}

void fillRect(State *state, DisplayList **dl) {
    const uint32_t w0 = (*dl)->w0, w1 = (*dl)->w1;
    state->rdp->fillRect(int32_t(bits(w1, 12, 12)), int32_t(bits(w1, 0, 12)), int32_t(bits(w0, 12, 12)),
                         int32_t(bits(w0, 0, 12)));
}

void setFillColor(State *state, DisplayList **dl) {
    state->rdp->setFillColor((*dl)->w1);
}

void setFogColor(State *state, DisplayList **dl) {
    state->rdp->setFogColor((*dl)->w1);
}

void setBlendColor(State *state, DisplayList **dl) {
    state->rdp->setBlendColor((*dl)->w1);
}

void setPrimColor(State *state, DisplayList **dl) {
    // The low byte of w0 is the level-of-detail fraction and the 5 bits above it the minimum
    // level; the colour itself is w1.
    state->rdp->setPrimColor(uint8_t(bits((*dl)->w0, 0, 8)), uint8_t(bits((*dl)->w0, 8, 5)), (*dl)->w1);
}

void setEnvColor(State *state, DisplayList **dl) {
    state->rdp->setEnvColor((*dl)->w1);
}

void setCombine(State *state, DisplayList **dl) {
    // The first word becomes the low half of the 64-bit value and the second the high half, so
    // code that cuts fields from it must count bits in that order.
    state->rdp->setCombine(uint64_t((*dl)->w0) | (uint64_t((*dl)->w1) << 32));
}

void setTextureImage(State *state, DisplayList **dl) {
    textureImage(*state->rdp, **dl);
}

void setDepthImage(State *state, DisplayList **dl) {
    state->rdp->setDepthImage((*dl)->w1);
}

void setColorImage(State *state, DisplayList **dl) {
    colorImage(*state->rdp, **dl);
}

void resetF3D(State *state) {
    // The reset functions take no cursor, as they are not commands: they put the RSP into the
    // state their microcode starts from. The look-at vectors here are unit vectors along y and x,
    // and the fog pair has the same order as in moveWord.
    const float x[3] = {0.0f, 1.0f, 0.0f};
    const float y[3] = {1.0f, 0.0f, 0.0f};
    state->rsp->setLookAtVectors(x, y);
    state->rsp->setFog(256, 0);
}

void resetF3DEX2(State *state) {
    state->rsp->setClipRatios(2);
}

void resetS2DEX(State *state) {
    state->rsp->setObjRenderMode(0);
}

void resetS2DEX2(State *state) {
    RSP &rsp = *state->rsp;
    rsp.setObjRenderMode(0);
    // Area, status words and load state are written directly into the RSP, so objects and status
    // left by earlier lists do not carry over into this microcode.
    std::fill(std::begin(rsp.objArea), std::end(rsp.objArea), uint8_t(0));
    std::fill(std::begin(rsp.objStatus), std::end(rsp.objStatus), 0u);
    rsp.objLoadState = 0x80;
}

}  // namespace DLR::commands
