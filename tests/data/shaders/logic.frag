#version 450
// Conditions built from shifts, masks, comparisons, short-circuit logic and
// selections of specialisation constants.
layout(constant_id = 0) const uint CCL = 0u;
layout(constant_id = 1) const uint OMH = 0u;
layout(constant_id = 2) const int BIAS = 0;
layout(location = 0) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
    uint ccl = CCL;
    uint omh = OMH;
    int bias = BIAS;
    vec4 c = inColor;
    uint cycle = (omh >> 20) & 3u;
    if (cycle == 1u && (ccl & 0xFFu) > 4u) {
        c.x += 1.0;
    } else if (cycle == 2u || bias < -3) {
        c.y += 2.0;
    }
    uint pick = (ccl ^ 0x5u) == 0u ? 7u : (ccl | 1u);
    if (pick == 7u) {
        c.z *= 0.5;
    }
    if (bias * 3 - 2 >= 10) {
        c.w = 0.0;
    }
    outColor = c;
}
