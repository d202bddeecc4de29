// The renderer's extended commands, for games built against it: an opcode
// the game chose with the extension-control command, and an index 0-52 in
// bits 0-23 of w0. Commands of 16 or 24 bytes read the one or two commands
// after them and step the cursor over them.
#include "commands.h"

#include "dlr/display_lists/rdp.h"
#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/state.h"

namespace DLR::commands {

namespace {

// Keeps the sign, so coordinates may be negative: 0xFFFC0010 gives -4 here and 16 from low16.
int32_t high16(uint32_t word) { return int16_t(uint16_t(word >> 16)); }
int32_t low16(uint32_t word) { return int16_t(uint16_t(word)); }

// The command after the current one, which the handler then steps over.
const DisplayList &takeNext(DisplayList **dl) {
    // Moves the caller's cursor and leaves it on the command taken, not behind it. Anything wanted
    // from the first command must be read before the call. The reference points into the list
    // itself, so it stays good when the cursor moves again.
    ++*dl;
    return **dl;
}

// Sets the two origins and leaves the other fields at the values ExtendedAlignment starts with.
ExtendedAlignment originsOf(uint32_t left, uint32_t right) {
    ExtendedAlignment align;
    align.leftOrigin = uint16_t(left);
    align.rightOrigin = uint16_t(right);
    return align;
}

// The first word holds the upper-left offsets and the second the lower-right ones, x in the high
// half of each.
void readOffsets(ExtendedAlignment &align, const DisplayList &c) {
    align.ulxOffset = high16(c.w0);
    align.ulyOffset = low16(c.w0);
    align.lrxOffset = high16(c.w1);
    align.lryOffset = low16(c.w1);
}

// Takes 24 bytes: the command itself, then the four edges, then the start position and steps of
// the texture coordinates. The order of the two takeNext calls is the order in the list, so they
// can't be swapped.
void texRectAlign(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    const ExtendedAlignment align = originsOf(bits(w1, 3, 12), bits(w1, 15, 12));
    const DisplayList &edges = takeNext(dl);
    const DisplayList &steps = takeNext(dl);
    state->rdp->texRectWithAlign(high16(edges.w0), low16(edges.w0), high16(edges.w1), low16(edges.w1),
                                 uint8_t(bits(w1, 0, 3)), int16_t(steps.w0 >> 16), int16_t(steps.w0),
                                 int16_t(steps.w1 >> 16), int16_t(steps.w1), bits(w1, 7, 1) != 0, align);
}

// Takes 16 bytes. The alignment goes along with this one rectangle; only its origins come from the
// command.
void fillRectAlign(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    const DisplayList &edges = takeNext(dl);
    state->rdp->fillRectWithAlign(high16(edges.w0), low16(edges.w0), high16(edges.w1), low16(edges.w1),
                                  originsOf(bits(w1, 0, 12), bits(w1, 12, 12)));
}

void viewportAlign(State *state, DisplayList **dl) {
    // Read into a local first, because takeNext moves the cursor and the order in which arguments
    // are evaluated is unspecified.
    const uint16_t origin = uint16_t(bits((*dl)->w1, 0, 12));
    state->rsp->setViewport(takeNext(dl).w1, origin, 0, 0);
}

// The mode sits below the origins here, which moves them up two bits compared with fillRectAlign.
// A w1 of 0x801 gives mode 1 and a left origin of 0x200.
void scissorAlign(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    const DisplayList &edges = takeNext(dl);
    state->rdp->setScissorAligned(uint8_t(bits(w1, 0, 2)), high16(edges.w0), low16(edges.w0), high16(edges.w1),
                                  low16(edges.w1), originsOf(bits(w1, 2, 12), bits(w1, 14, 12)));
}

// Hands the RDP an alignment on its own, with no rectangle, unlike fillRectAlign, which sends one
// with its edges.
void setRectAlignment(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    ExtendedAlignment align = originsOf(bits(w1, 0, 12), bits(w1, 12, 12));
    readOffsets(align, takeNext(dl));
    state->rdp->setRectAlign(align);
}

// A viewport has one origin and one pair of offsets, so only w0 of the second command is used.
void setViewportAlignment(State *state, DisplayList **dl) {
    const uint16_t origin = uint16_t(bits((*dl)->w1, 0, 12));
    const DisplayList &offsets = takeNext(dl);
    state->rsp->setViewportAlign(origin, int16_t(high16(offsets.w0)), int16_t(low16(offsets.w0)));
}

// Takes 24 bytes, the offsets before the clamps, and passes them on only when the whole record has
// been gathered.
void setScissorAlignment(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    ExtendedAlignment align = originsOf(bits(w1, 0, 12), bits(w1, 12, 12));
    readOffsets(align, takeNext(dl));
    // The clamps are unsigned 16-bit values.
    const DisplayList &clamps = takeNext(dl);
    // Cut with bits rather than high16, so 0xFFFF stays a limit of 65535 instead of turning into
    // -1.
    align.minX = int32_t(bits(clamps.w0, 16, 16));
    align.minY = int32_t(bits(clamps.w0, 0, 16));
    align.maxX = int32_t(bits(clamps.w1, 16, 16));
    align.maxY = int32_t(bits(clamps.w1, 0, 16));
    state->rdp->setScissorAlign(align);
}

void setRefreshRate(State *state, DisplayList **dl) {
    state->extended.refreshRate = uint16_t(bits((*dl)->w1, 0, 16));
}

// Only the low byte of w1 is passed on. The test is ended by endVertexTestZ, a separate command
// that carries no operands.
void vertexTestZ(State *state, DisplayList **dl) {
    state->rsp->vertexTestZ(bits((*dl)->w1, 0, 8));
}

void endVertexTestZ(State *state, DisplayList **) {
    state->rsp->endVertexTestZ();
}

// The group fields of the second word, F<bit>, in record order: F2 is the
// flag, F19 the editable field.
void matrixGroup(State *state, DisplayList **dl, bool edit) {
    // The id fills the whole first word, which is why the settings need a second command; that
    // one's w1 is not read.
    const uint32_t id = (*dl)->w1;
    const uint32_t w = takeNext(dl).w0;
    // The entries don't follow the bit order: entry 6 comes from bits 22-23, entry 8 from bits
    // 24-25, and entry 10 from bits 20-21. A word of 0x00400000 therefore sets entry 6 to 1. Since
    // setMatrixGroup gets a bare array, a change of order here would silently give settings to the
    // wrong fields.
    const uint8_t settings[12] = {
        uint8_t(bits(w, 3, 2)),  uint8_t(bits(w, 5, 2)),  uint8_t(bits(w, 7, 2)),  uint8_t(bits(w, 9, 2)),
        uint8_t(bits(w, 11, 2)), uint8_t(bits(w, 13, 2)), uint8_t(bits(w, 22, 2)), uint8_t(bits(w, 15, 2)),
        uint8_t(bits(w, 24, 2)), uint8_t(bits(w, 17, 2)), uint8_t(bits(w, 20, 2)), uint8_t(bits(w, 19, 1)),
    };
    state->rsp->setMatrixGroup(id, bits(w, 0, 1) != 0, bits(w, 1, 1) != 0, bits(w, 2, 1) != 0, settings, edit);
}

// Setting and editing share one decoder and differ only in the last argument, so a change to the
// layout reaches both.
void setMatrixGroup(State *state, DisplayList **dl) { matrixGroup(state, dl, false); }
void editMatrixGroups(State *state, DisplayList **dl) { matrixGroup(state, dl, true); }

void popMatrixGroups(State *state, DisplayList **dl) {
    state->rsp->popMatrixGroup(bits((*dl)->w1, 0, 8), bits((*dl)->w0, 8, 1) != 0);
}

void setForceUpscale(State *state, DisplayList **dl) { state->rdp->setExtendedFlagBit0((*dl)->w1); }
void setFilterOverride(State *state, DisplayList **dl) { state->rdp->setExtendedFlagBits1To2((*dl)->w1); }
void setForceScaleLOD(State *state, DisplayList **dl) { state->rdp->setExtendedFlagBit3((*dl)->w1); }
void forceBranches(State *state, DisplayList **dl) { state->rsp->setForceBranch(bits((*dl)->w1, 0, 1) != 0); }

void setRenderToRAM(State *state, DisplayList **dl) {
    state->extended.renderToRAM = uint8_t(bits((*dl)->w1, 0, 1));
}

void vertexEXT(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    // w1 was copied beforehand because takeNext, called among these arguments, moves the cursor to
    // the next command.
    state->rsp->setVertexWithPrevious(takeNext(dl).w1, bits(w1, 8, 8), bits(w1, 0, 8));
}

void setScaleValue(State *state, DisplayList **dl) {
    // The value has ten fraction bits: 1024 is 1.0, 512 is 0.5, and the largest, 65535, is just
    // under 64.
    state->extended.workloadScalar = float(bits((*dl)->w1, 0, 16)) / 1024.0f;
}

void enableDirectAddresses(State *state, DisplayList **dl) {
    state->extended.rdramExtended = bits((*dl)->w1, 0, 1) != 0;
}

void loadFloatMatrixA(State *state, DisplayList **dl) { state->rsp->setExtraViewMatrix((*dl)->w1); }
void loadFloatMatrixB(State *state, DisplayList **dl) { state->rsp->setExtraProjectionMatrix((*dl)->w1); }

void enableNearClipping(State *state, DisplayList **dl) {
    // The sense is inverted: the game sends 1 to turn near clipping on, while setNoN takes true
    // for no near clipping.
    state->rsp->setNoN(bits((*dl)->w1, 0, 1) == 0);
}

void matrixFloat(State *state, DisplayList **dl) {
    // The exclusive or flips the push bit where the active microcode family has it inverted, so
    // one command works for all. With a matrixPushFlag of 1, parameters of 2 become 3; with 0 they
    // pass unchanged.
    const uint32_t params = bits((*dl)->w1, 0, 8) ^ (state->rsp->matrixPushFlag & 0xFF);
    state->rsp->matrixFloatFromAddress(takeNext(dl).w1, params);
}

// Slots above 1 have nowhere to go: the override ignores them.
void vertexCompanion(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    const DisplayList &arrays = takeNext(dl);
    // Bit 0 switches the override on or off and bits 1-4 give the slot, so values up to 15 can
    // arrive. Both words of the second command are passed on as they are.
    state->rsp->setVertexDataOverride(bits(w1, 0, 1) != 0, bits(w1, 1, 4), arrays.w0, arrays.w1);
}

void setScreenOffset(State *state, DisplayList **dl) {
    const uint32_t w1 = (*dl)->w1;
    // Signed quarter pixels, x in the high half: 0xFFFC0008 moves by -1.0 and 2.0.
    state->extended.screenOffset = {float(high16(w1)) / 4.0f, float(low16(w1)) / 4.0f};
}

// The cast keeps the low byte of w1 and drops the rest.
void setRectAspectMode(State *state, DisplayList **dl) { state->rdp->setRectExtensionMode(uint8_t((*dl)->w1)); }
void setScissorAspectMode(State *state, DisplayList **dl) { state->rdp->setScissorExtensionMode(uint8_t((*dl)->w1)); }

// Turns a member function without arguments into a plain function pointer with the handler
// signature, at compile time. The get() is needed because standard smart pointers don't provide
// the ->* operator.
template <auto Member>
void onRSP(State *state, DisplayList **) {
    (state->rsp.get()->*Member)();
}

// The same adapter for members of the RDP; the push and pop pairs in the table are made from these
// two.
template <auto Member>
void onRDP(State *state, DisplayList **) {
    (state->rdp.get()->*Member)();
}

// A command's number is its position here, and games are built with those numbers, so entries
// can't be moved or taken out; a retired one would have to become ignore. An entry left off the
// end would be a null pointer, which extended calls without testing.
constexpr CommandFunction extendedTable[ExtendedCommandCount] = {
    &ignore,                          // 0
    &ignore,                          // 1
    &texRectAlign,                    // 2
    &fillRectAlign,                   // 3
    &viewportAlign,                   // 4
    &scissorAlign,                    // 5
    &setRectAlignment,                // 6
    &setViewportAlignment,            // 7
    &setScissorAlignment,             // 8
    &setRefreshRate,                  // 9
    &vertexTestZ,                     // 10
    &endVertexTestZ,                  // 11
    &setMatrixGroup,                  // 12
    &popMatrixGroups,                 // 13
    &setForceUpscale,                 // 14
    &setFilterOverride,               // 15
    &setForceScaleLOD,                // 16
    &forceBranches,                   // 17
    &setRenderToRAM,                  // 18
    &editMatrixGroups,                // 19
    &vertexEXT,                       // 20
    &onRSP<&RSP::pushViewport>,       // 21
    &onRSP<&RSP::popViewport>,        // 22
    &onRDP<&RDP::pushScissor>,        // 23
    &onRDP<&RDP::popScissor>,         // 24
    &onRSP<&RSP::pushOtherMode>,      // 25
    &onRSP<&RSP::popOtherMode>,       // 26
    &onRDP<&RDP::pushCombine>,        // 27
    &onRDP<&RDP::popCombine>,         // 28
    &onRSP<&RSP::pushProjection>,     // 29
    &onRSP<&RSP::popProjection>,      // 30
    &onRDP<&RDP::pushEnvColor>,       // 31
    &onRDP<&RDP::popEnvColor>,        // 32
    &onRDP<&RDP::pushBlendColor>,     // 33
    &onRDP<&RDP::popBlendColor>,      // 34
    &onRDP<&RDP::pushFogColor>,       // 35
    &onRDP<&RDP::popFogColor>,        // 36
    &onRDP<&RDP::pushFillColor>,      // 37
    &onRDP<&RDP::popFillColor>,       // 38
    &onRDP<&RDP::pushPrimColor>,      // 39
    &onRDP<&RDP::popPrimColor>,       // 40
    &onRSP<&RSP::pushGeometryMode>,   // 41
    &onRSP<&RSP::popGeometryMode>,    // 42
    &setScaleValue,                   // 43
    &enableDirectAddresses,           // 44
    &loadFloatMatrixA,                // 45
    &loadFloatMatrixB,                // 46
    &enableNearClipping,              // 47
    &matrixFloat,                     // 48
    &vertexCompanion,                 // 49
    &setScreenOffset,                 // 50
    &setRectAspectMode,               // 51
    &setScissorAspectMode,            // 52
};

}  // namespace

void extended(State *state, DisplayList **dl) {
    const uint32_t index = bits((*dl)->w0, 0, 24);
    // The index has 24 bits and comes from the game, so it is checked before the lookup. An
    // unknown command does nothing and leaves the cursor alone, which means that any extra words
    // it has are not stepped over here.
    if (index < ExtendedCommandCount) {
        extendedTable[index](state, dl);
    }
}

}  // namespace DLR::commands
