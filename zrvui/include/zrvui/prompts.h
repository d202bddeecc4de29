#pragma once
// The one shared prompt: a choice (two buttons), an information (one
// button) or a notification (none). A new prompt replaces the shown one,
// whose cancel action then runs.
#include <functional>
#include <mutex>
#include <string>

#include "zrvui/button.h"
#include "zrvui/label.h"
#include "zrvui/ui_context.h"

namespace zrvui {

struct PromptContext {
    ContextId ui_context = ContextId::null();
    Label* header = nullptr;
    Label* content = nullptr;
    Element* button_bar = nullptr;
    Button* confirm_button = nullptr;
    Button* cancel_button = nullptr;
    std::function<void()> confirm_action;
    std::function<void()> cancel_action;
    std::mutex mutex;
};

PromptContext& get_prompt_context();
void init_prompt_context();
void open_choice_prompt(const std::string& header, const std::string& content, const std::string& confirm_label,
                        const std::string& cancel_label, std::function<void()> confirm_action,
                        std::function<void()> cancel_action, ButtonStyle confirm_style = ButtonStyle::Success,
                        ButtonStyle cancel_style = ButtonStyle::Danger, bool focus_on_cancel = true);
void open_info_prompt(const std::string& header, const std::string& content, const std::string& button_label,
                      std::function<void()> action, ButtonStyle style = ButtonStyle::Elevated);
void open_notification(const std::string& header, const std::string& content);
void close_prompt();
// The button handlers.
void prompt_confirm_pressed();
void prompt_cancel_pressed();

}  // namespace zrvui
