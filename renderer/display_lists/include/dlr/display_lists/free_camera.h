#pragma once
// The debugger's free camera and the middle-button drags that move it over
// the game picture: a plain drag pans, with Left Ctrl it moves forward and
// back, with Left Alt it turns in place.
#include <cstdint>

#include "dlr/common/vector_types.h"

namespace DLR {

// Matrices are row-major for row vectors: row 3 holds the translation.
struct FreeCamera {
    bool enabled = false;
    int32_t spareWord = 0;  // the projection list the camera replaces
    float4x4 viewMatrix = float4x4::identity();
    float4x4 invViewMatrix;  // rows 0-2 the camera's axes, row 3 its position
    float4x4 projMatrix;
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
    float fieldOfView = 0.75f;  // vertical, radians
};

struct CameraController {
    // What a drag reads of the input state.
    struct DragInput {
        bool middleButton = false;
        bool leftCtrl = false;
        bool leftAlt = false;
        bool uiWantsMouse = false;
    };

    int2 prevCursorPos;

    // Reads the buttons, keys and mouse capture of the current Dear ImGui
    // context, then drags.
    void processMouseDrag(FreeCamera &camera, int32_t cursorX, int32_t cursorY, int32_t displayWidth,
                          int32_t displayHeight);
    // The drag from the previous cursor position to this one; the cursor is
    // remembered in every case. A display of size 0 moves nothing.
    void drag(FreeCamera &camera, int2 cursor, int2 display, const DragInput &input);
    // Moves the scene by v in camera space.
    static void translate(FreeCamera &camera, const float3 &v);
    // Yaw about the world's Y axis, then pitch about the camera's X axis;
    // the position stays.
    static void rotate(FreeCamera &camera, float yaw, float pitch);
};

}  // namespace DLR
