// The free camera's drags: pan, forward and back with Left Ctrl, turn with
// Left Alt, the cursor followed in every case, the matrices kept inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "dlr/display_lists/free_camera.h"
#include "dlr/display_lists/transform_math.h"
#include "imgui_headless.h"

namespace {

using DLR::CameraController;
using DLR::FreeCamera;
using DLR::float4x4;
using DLR::int2;

FreeCamera enabledCamera() {
    FreeCamera camera;
    camera.enabled = true;
    camera.invViewMatrix = float4x4::identity();
    return camera;
}

void expectIdentity(const float4x4 &m) {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    }
}

// Drags from (0, 0) to the cursor over a 400 x 300 display.
FreeCamera dragTo(int2 cursor, const CameraController::DragInput &input) {
    FreeCamera camera = enabledCamera();
    CameraController controller;
    controller.drag(camera, cursor, int2(400, 300), input);
    return camera;
}

TEST(FreeCamera, DragsMoveByTheShareOfTheDisplayTimesTheSpeed) {
    CameraController::DragInput pan{true, false, false, false};
    // Over the whole display with the first planes: (1000 - 1) / 5 units.
    FreeCamera camera = dragTo(int2(400, 0), pan);
    EXPECT_NEAR(camera.viewMatrix[3].x, 199.8f, 1e-3f);
    camera = dragTo(int2(0, 300), pan);
    EXPECT_NEAR(camera.viewMatrix[3].y, -199.8f, 1e-3f);

    // Ctrl wins over Alt and moves along the view axis by both components.
    CameraController::DragInput both{true, true, true, false};
    camera = dragTo(int2(400, 0), both);
    EXPECT_NEAR(camera.viewMatrix[3].z, 199.8f, 1e-3f);
    EXPECT_NEAR(camera.viewMatrix[3].x, 0.0f, 1e-6f);
    // Right a quarter and up a quarter cancel out.
    camera = dragTo(int2(100, -75), CameraController::DragInput{true, true, false, false});
    EXPECT_NEAR(camera.viewMatrix[3].z, 0.0f, 1e-4f);
    EXPECT_EQ(camera.viewMatrix, float4x4::identity());
}

TEST(FreeCamera, NothingMovesWithoutTheMiddleButtonOrWhileTheUiHasTheMouse) {
    const CameraController::DragInput still[] = {
        {false, true, false, false},  // Ctrl alone
        {false, false, true, false},  // Alt alone
        {true, false, false, true},   // over a developer window
    };
    for (const CameraController::DragInput &input : still) {
        FreeCamera camera = enabledCamera();
        CameraController controller;
        controller.drag(camera, int2(120, 80), int2(400, 300), input);
        EXPECT_EQ(camera.viewMatrix, float4x4::identity());
        EXPECT_EQ(controller.prevCursorPos, int2(120, 80));
    }
    // A camera that is off follows the cursor too, so the next drag does not jump.
    FreeCamera off;
    CameraController controller;
    controller.drag(off, int2(50, 60), int2(400, 300), {true, false, false, false});
    EXPECT_EQ(off.viewMatrix, float4x4::identity());
    EXPECT_EQ(controller.prevCursorPos, int2(50, 60));
    off.enabled = true;
    off.invViewMatrix = float4x4::identity();
    controller.drag(off, int2(90, 60), int2(400, 300), {true, false, false, false});
    EXPECT_NEAR(off.viewMatrix[3].x, 40.0f / 400.0f * 199.8f, 1e-3f);
}

TEST(FreeCamera, AnEmptyDisplayMovesNothingButTheCursorIsKept) {
    for (const int2 display : {int2(0, 300), int2(400, 0)}) {
        FreeCamera camera = enabledCamera();
        CameraController controller;
        controller.drag(camera, int2(30, 40), display, {true, false, false, false});
        EXPECT_EQ(camera.viewMatrix, float4x4::identity());
        EXPECT_EQ(controller.prevCursorPos, int2(30, 40));
    }
}

TEST(FreeCamera, TurningKeepsThePositionAndMovingKeepsTheAxes) {
    FreeCamera camera = enabledCamera();
    CameraController::translate(camera, DLR::float3(3.0f, -2.0f, 7.0f));
    const DLR::float4 position = camera.invViewMatrix[3];
    expectIdentity(camera.viewMatrix * camera.invViewMatrix);

    CameraController::rotate(camera, 0.7f, -0.3f);
    EXPECT_NEAR(camera.invViewMatrix[3].x, position.x, 1e-5f);
    EXPECT_NEAR(camera.invViewMatrix[3].y, position.y, 1e-5f);
    EXPECT_NEAR(camera.invViewMatrix[3].z, position.z, 1e-5f);
    expectIdentity(camera.viewMatrix * camera.invViewMatrix);

    const DLR::float3x3 axes = DLR::makeFloat3x3(camera.invViewMatrix);
    CameraController::translate(camera, DLR::float3(10.0f, 0.0f, -4.0f));
    const DLR::float3x3 moved = DLR::makeFloat3x3(camera.invViewMatrix);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(moved[r][c], axes[r][c], 1e-5f);
        }
    }
    expectIdentity(camera.viewMatrix * camera.invViewMatrix);

    // A whole-width Alt drag turns by 5 radians about the world's Y axis.
    FreeCamera turned = dragTo(int2(400, 0), CameraController::DragInput{true, false, true, false});
    EXPECT_NEAR(turned.invViewMatrix[0].x, std::cos(5.0f), 1e-5f);
    EXPECT_NEAR(turned.invViewMatrix[0].z, std::sin(5.0f), 1e-5f);
    expectIdentity(turned.viewMatrix * turned.invViewMatrix);
}

// The drag reads the middle button, Left Ctrl and the mouse capture of the
// current Dear ImGui context.
TEST(FreeCamera, ProcessMouseDragReadsTheUiInputState) {
    dlr_test::HeadlessImGui ui;
    ImGuiIO &io = ImGui::GetIO();
    FreeCamera camera = enabledCamera();
    CameraController controller;
    io.MousePos = ImVec2(0, 0);
    ImGui::NewFrame();
    controller.processMouseDrag(camera, 0, 0, 800, 600);
    ImGui::Render();

    io.MouseDown[2] = true;
    io.KeyCtrl = true;
    io.KeysDown[224] = true;  // left Ctrl
    io.MousePos = ImVec2(400, 0);
    ImGui::NewFrame();
    controller.processMouseDrag(camera, 400, 0, 800, 600);
    ImGui::Render();
    EXPECT_NEAR(camera.viewMatrix[3].z, 0.5f * 199.8f, 1e-3f);
    EXPECT_EQ(camera.viewMatrix[3].x, 0.0f);

    // The right Ctrl key is not Left Ctrl: the drag pans.
    io.KeysDown[224] = false;
    io.KeysDown[228] = true;
    io.MousePos = ImVec2(800, 0);
    ImGui::NewFrame();
    controller.processMouseDrag(camera, 800, 0, 800, 600);
    ImGui::Render();
    EXPECT_NEAR(camera.viewMatrix[3].x, 0.5f * 199.8f, 1e-3f);
}

}  // namespace
