/*
 * Turns middle-button mouse drags into moves of the free camera. processMouseDrag reads ImGui's
 * state into a DragInput, and drag picks a move in depth, a turn or a pan from the modifier keys.
 * translate changes the view matrix and rotate the inverse view, and both then derive the other
 * matrix again, so the two stay in step. The previous cursor position carries over from one call
 * to the next.
 */
#include "dlr/display_lists/free_camera.h"

#include <imgui.h>

#include "dlr/display_lists/transform_math.h"

namespace DLR {

namespace {

// The SDL scancodes of the left Ctrl and Alt keys, by which the SDL back end
// keeps key states.
constexpr int LeftCtrlScancode = 224;
constexpr int LeftAltScancode = 226;

float3x3 multiply3x3(const float3x3 &a, const float3x3 &b) {
    float3x3 r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
    return r;
}

}  // namespace

void CameraController::processMouseDrag(FreeCamera &camera, int32_t cursorX, int32_t cursorY, int32_t displayWidth,
                                        int32_t displayHeight) {
    const ImGuiIO &io = ImGui::GetIO();
    DragInput input;
    input.middleButton = ImGui::IsMouseDown(ImGuiMouseButton_Middle);
    // The modifier flags say the key is held now, the scancode which one.
    input.leftCtrl = io.KeyCtrl && io.KeysDown[LeftCtrlScancode];
    input.leftAlt = io.KeyAlt && io.KeysDown[LeftAltScancode];
    input.uiWantsMouse = io.WantCaptureMouse;
    drag(camera, int2(cursorX, cursorY), int2(displayWidth, displayHeight), input);
}

void CameraController::drag(FreeCamera &camera, int2 cursor, int2 display, const DragInput &input) {
    if (camera.enabled && !input.uiWantsMouse && input.middleButton && display.x != 0 && display.y != 0) {
        const float dx = float(cursor.x - prevCursorPos.x) / float(display.x);
        const float dy = float(cursor.y - prevCursorPos.y) / float(display.y);
        // A drag across the whole display moves by a fifth of the depth range: near 0 and far 1000
        // give 200 units.
        const float speed = (camera.farPlane - camera.nearPlane) / 5.0f;
        if (input.leftCtrl) {
            translate(camera, float3(0.0f, 0.0f, (dx + dy) * speed));
        } else if (input.leftAlt) {
            rotate(camera, 5.0f * dx, 5.0f * dy);
        } else {
            translate(camera, float3(dx * speed, -dy * speed, 0.0f));
        }
    }
    // Stored even when no drag applies, otherwise the next drag would begin with a jump from an
    // old position.
    prevCursorPos = cursor;
}

void CameraController::translate(FreeCamera &camera, const float3 &v) {
    camera.viewMatrix = camera.viewMatrix * matrixTranslation(v);
    camera.invViewMatrix = inverse4x4(camera.viewMatrix);
}

void CameraController::rotate(FreeCamera &camera, float yaw, float pitch) {
    const float3x3 axes = makeFloat3x3(camera.invViewMatrix);
    // Pitch on the left turns about the camera's own X axis, yaw on the right about the world's Y.
    // Just the 3x3 part is written back, so the camera turns in place.
    const float3x3 turned = multiply3x3(matrixRotationX(pitch), multiply3x3(axes, matrixRotationY(yaw)));
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            camera.invViewMatrix[r][c] = turned[r][c];
        }
    }
    camera.viewMatrix = inverse4x4(camera.invViewMatrix);
}

}  // namespace DLR
