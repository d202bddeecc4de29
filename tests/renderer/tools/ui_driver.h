// Scripted mouse and keyboard input for a Dear ImGui context (a headless
// one of its own, or the current one with frames built elsewhere): items are
// found by their identifier, by moving the cursor over the window until the
// library reports the item hovered, then clicked with press and release
// frames.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>

#include "imgui_headless.h"
#include "platform/dialog_thread.h"

namespace dlr_test {

struct UiDriver {
    std::optional<HeadlessImGui> ui;
    // With a context of its own: the frame's content between NewFrame and
    // Render. Else the whole frame.
    std::function<void()> body;
    // The text logged by the last frame.
    std::string text;

    // The end of a top-level window ends the library's logging and hands
    // the text to the clipboard, which collects it here.
    std::string clipboard;

    explicit UiDriver(float width = 900.0f, float height = 3300.0f) {
        ui.emplace(width, height);
        ImGuiIO &io = ImGui::GetIO();
        io.ClipboardUserData = this;
        io.SetClipboardTextFn = [](void *self, const char *value) { static_cast<UiDriver *>(self)->clipboard += value; };
        io.GetClipboardTextFn = [](void *self) { return static_cast<UiDriver *>(self)->clipboard.c_str(); };
    }

    // Frames built by frame, in the context current when they end.
    explicit UiDriver(std::function<void()> frame) : body(std::move(frame)) {}

    ImGuiContext &g() { return ui ? *ui->context : *ImGui::GetCurrentContext(); }

    // The file dialogs an earlier frame asked for have answered by then, and
    // those this one asks for by its end (the next frame takes the answer),
    // so a test's scripted answers go to the dialog it means.
    void frame() {
        platform::wait_for_dialogs();
        if (!ui) {
            body();
            platform::wait_for_dialogs();
            return;
        }
        clipboard.clear();
        ImGui::NewFrame();
        ImGui::LogToClipboard();
        body();
        if (g().LogEnabled) {
            ImGui::LogFinish();
        }
        ImGui::Render();
        text = clipboard;
        platform::wait_for_dialogs();
    }

    void moveTo(ImVec2 position) {
        ImGui::GetIO().MousePos = position;
        frame();
    }

    void clickAt(ImVec2 position, int button = 0) {
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = position;
        frame();
        io.MouseDown[button] = true;
        frame();
        io.MouseDown[button] = false;
        frame();
    }

    static ImGuiWindow *window(const char *namePart) {
        ImGuiContext &context = *ImGui::GetCurrentContext();
        for (ImGuiWindow *w : context.Windows) {
            if ((w->Active || w->WasActive) && std::string(w->Name).find(namePart) != std::string::npos) {
                return w;
            }
        }
        return nullptr;
    }

    // The identifier of a widget labelled label directly in the scope seed.
    static ImGuiID id(const char *label, ImGuiID seed) { return ImHashStr(label, 0, seed); }

    // Moves the cursor over the window's rectangle until the item is
    // hovered; the point, or none.
    std::optional<ImVec2> find(ImGuiWindow *w, ImGuiID item) {
        if (w == nullptr) {
            return std::nullopt;
        }
        const ImRect area = w->Rect();
        for (float x = area.Min.x + 12.0f; x < area.Max.x; x += 40.0f) {
            for (float y = area.Min.y + 2.0f; y < area.Max.y; y += 4.0f) {
                moveTo(ImVec2(x, y));
                if (g().HoveredId == item) {
                    return ImVec2(x, y);
                }
            }
        }
        return std::nullopt;
    }

    // Clicks the item; false when it could not be found.
    bool click(ImGuiWindow *w, ImGuiID item) {
        const std::optional<ImVec2> at = find(w, item);
        if (!at) {
            return false;
        }
        clickAt(*at);
        return true;
    }

    // Opens the combo and clicks its item at index.
    bool choose(ImGuiWindow *w, ImGuiID combo, int index, const char *itemLabel) {
        if (!click(w, combo)) {
            return false;
        }
        // A new popup is sized in the frame after it appears.
        frame();
        frame();
        ImGuiWindow *popup = window("##Combo_");
        if (popup == nullptr) {
            return false;
        }
        // The combo scopes each item by its index, as an integer or as a
        // pointer-sized value.
        const void *pointer = reinterpret_cast<const void *>(intptr_t(index));
        const ImGuiID byInt = ImHashStr(itemLabel, 0, ImHashData(&index, sizeof(index), popup->ID));
        const ImGuiID byPointer = ImHashStr(itemLabel, 0, ImHashData(&pointer, sizeof(pointer), popup->ID));
        const ImRect area = popup->Rect();
        for (float y = area.Min.y + 2.0f; y < area.Max.y; y += 4.0f) {
            moveTo(ImVec2(area.Min.x + 12.0f, y));
            if (g().HoveredId == byInt || g().HoveredId == byPointer) {
                clickAt(ImVec2(area.Min.x + 12.0f, y));
                return true;
            }
        }
        return false;
    }

    // The first tab, over every tab bar, for which found(bar, tab, name) is
    // true; null when none.
    template <typename Found>
    static const ImGuiTabItem *findTab(Found found) {
        ImGuiContext &context = *ImGui::GetCurrentContext();
        for (int b = 0; b < context.TabBars.GetMapSize(); b++) {
            ImGuiTabBar *bar = context.TabBars.TryGetMapData(b);
            for (int t = 0; bar != nullptr && t < bar->Tabs.Size; t++) {
                if (found(*bar, bar->Tabs[t], std::string(bar->TabsNames.Buf.Data + bar->Tabs[t].NameOffset))) {
                    return &bar->Tabs[t];
                }
            }
        }
        return nullptr;
    }

    // The identifier of an open tab's content scope, or 0.
    static ImGuiID tabId(const char *tabName) {
        const ImGuiTabItem *tab = findTab([&](ImGuiTabBar &, const ImGuiTabItem &, const std::string &name) {
            return name == tabName;
        });
        return tab != nullptr ? tab->ID : 0;
    }

    static std::vector<std::string> tabNames() {
        std::vector<std::string> names;
        findTab([&](ImGuiTabBar &, const ImGuiTabItem &, const std::string &name) {
            names.push_back(name);
            return false;
        });
        return names;
    }

    // Clicks the tab's button in its bar.
    bool selectTab(const char *tabName) {
        ImVec2 at;
        const ImGuiTabItem *tab = findTab([&](ImGuiTabBar &bar, const ImGuiTabItem &item, const std::string &name) {
            at = ImVec2(bar.BarRect.Min.x + item.Offset + item.Width * 0.5f,
                        (bar.BarRect.Min.y + bar.BarRect.Max.y) * 0.5f);
            return name == tabName;
        });
        if (tab == nullptr) {
            return false;
        }
        clickAt(at);
        frame();
        return true;
    }

    // Opens a collapsing header of the window without a click.
    static void openHeader(ImGuiWindow *w, const char *label) {
        w->StateStorage.SetInt(ImHashStr(label, 0, w->ID), 1);
    }
};

}  // namespace dlr_test
