/*
 * Formats a transform group's id and modes as one line of text.
 */
#include "dlr/frame/transform_group.h"

#include <cstdio>

namespace DLR {

std::string TransformGroup::toString() const {
    char text[160];
    // Text beyond 159 characters is cut off, still terminated. The casts give each variadic
    // argument the type %u expects.
    std::snprintf(text, sizeof(text),
                  "0x%08X (POS %u ROT %u SCA %u SKEW %u PERSP %u VERT %u TC %u TILE %u LOOKAT %u ORDER %u ASPECT %u EDIT %u)",
                  id, unsigned(positionMode), unsigned(rotationMode), unsigned(scaleMode), unsigned(skewMode),
                  unsigned(perspectiveMode), unsigned(vertexMode), unsigned(texcoordMode), unsigned(tileMode),
                  unsigned(lookAtMode), unsigned(orderMode), unsigned(aspectMode), unsigned(editable));
    return text;
}

}  // namespace DLR
