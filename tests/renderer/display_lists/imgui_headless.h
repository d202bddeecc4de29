// A Dear ImGui context without a window or GPU: a display size, a built
// font atlas, input set straight into the context's input state, and the
// text a frame emitted, captured through the library's log.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "platform/dialog_thread.h"

namespace dlr_test {

struct HeadlessImGui {
    ImGuiContext *context;
    ImGuiContext *previous;

    HeadlessImGui(float width = 800.0f, float height = 600.0f) : previous(ImGui::GetCurrentContext()) {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO &io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char *pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~HeadlessImGui() {
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(previous);
    }
    HeadlessImGui(const HeadlessImGui &) = delete;
    HeadlessImGui &operator=(const HeadlessImGui &) = delete;

    // Runs one frame with body inside a window and returns the text it logged.
    // The log opens tree nodes down to autoOpenDepth (-1: the library's two
    // levels; 0: none, so nodes show their own state). The file dialogs an
    // earlier frame asked for have answered by then.
    template <typename Body>
    std::string frameText(Body body, int autoOpenDepth = -1) {
        platform::wait_for_dialogs();
        ImGui::NewFrame();
        ImGui::Begin("Test");
        ImGui::LogToBuffer(autoOpenDepth);
        body();
        std::string text = context->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return text;
    }
};

}  // namespace dlr_test
