#include "dlr/display_lists/rdp.h"

#include "dlr/display_lists/state.h"

namespace DLR {

RDP::RDP(State *state) : state(state) {}

void RDP::reset() {
    combineStackSize = envColorStackSize = primColorStackSize = primDepthStackSize = 1;
    blendColorStackSize = fogColorStackSize = fillColorStackSize = scissorStackSize = 1;
    otherMode = {};
    combineStack[0] = 0;
    envColorStack[0] = primColorStack[0] = primLODStack[0] = primDepthStack[0] = float4();
    blendColorStack[0] = fogColorStack[0] = float4();
    fillColorStack[0] = 0;
    keyCenter = keyScale = float4();
    for (int32_t &k : convertK) {
        k = 0;
    }
    scissorRectStack[0] = FixedRect(0, 0, 8192, 8192);
    scissorModeStack[0] = 0;
    resetExtensions();
}

void RDP::resetExtensions() {
    rectAlign = ExtendedAlignment();
    scissorAlign = ExtendedAlignment();
    scissorLeftOrigins[0] = DrawCall::NoOrigin;
    scissorRightOrigins[0] = DrawCall::NoOrigin;
    extendedFlags = 0;
    rectExtensionMode = 0;
    scissorExtensionMode = 0;
}

uint32_t RDP::maskAddress(uint32_t address) const {
    if (state->extended.rdramExtended && (address & 0x80000000u) != 0) {
        return address - 0x80000000u;
    }
    return address & 0xFFFFFFu;
}

}  // namespace DLR
