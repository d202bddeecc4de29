// The debugger's panels in a headless Dear ImGui context: frames drawn into
// a test window, items pressed by their identifier (the library's remote
// activation, taken on the next frame), the cursor placed on a popup's
// lines, and the platform's file dialogs answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dlr/display_lists/debugger_state.h"
#include "imgui_headless.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"

namespace panel_test {

struct Panels : ::testing::Test {
    dlr_test::HeadlessImGui ui;
    std::unique_ptr<DLR::Workload> workload = std::make_unique<DLR::Workload>();
    DLR::DebuggerInspector debugger;
    std::vector<platform::FileDialogRequest> requests;
    std::vector<platform::FileDialogResult> answers;  // taken in order; then cancelled

    void SetUp() override {
        platform::set_file_dialog_provider([this](const platform::FileDialogRequest &request) {
            requests.push_back(request);
            if (answers.empty()) {
                return platform::FileDialogResult{};
            }
            platform::FileDialogResult answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        frame([] {});  // the test window exists from here on
    }
    void TearDown() override {
        platform::wait_for_dialogs();
        platform::set_file_dialog_provider({});
    }

    // Runs one frame of body in the test window; returns the logged text
    // (tree nodes as they are; popups log nothing). A file dialog the frame
    // asked for has been asked by then; the next frame takes its answer.
    template <typename Body>
    std::string frame(Body body) {
        std::string text = ui.frameText(body, 0);
        platform::wait_for_dialogs();
        return text;
    }
    // The identifier of label in the test window's own scope.
    static ImGuiID idOf(const char *label) { return ImGui::FindWindowByName("Test")->GetID(label); }
    // The item is pressed in the next frame that draws it.
    static void press(ImGuiID id) { ImGui::ActivateItem(id); }

    // The open popup on top of the stack, or null.
    static ImGuiWindow *topPopup() {
        ImGuiContext &g = *ImGui::GetCurrentContext();
        return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
    }
    // Item n of the combo popup on top.
    static ImGuiID comboItem(int n, const char *label) {
        ImGuiWindow *popup = topPopup();
        popup->IDStack.push_back(popup->GetID(n));
        const ImGuiID id = popup->GetID(label);
        popup->IDStack.pop_back();
        return id;
    }
    // The cursor over the popup's line n (from 0).
    static void hoverPopupLine(uint32_t n) {
        ImGuiWindow *popup = topPopup();
        ASSERT_NE(popup, nullptr);
        const float line = ImGui::GetTextLineHeightWithSpacing();
        ImGui::GetIO().MousePos = ImVec2(popup->DC.CursorStartPos.x + 4.0f,
                                         popup->DC.CursorStartPos.y + line * float(n) + line * 0.4f);
    }
};

}  // namespace panel_test
