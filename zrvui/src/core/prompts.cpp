// The shared prompt. Its mutex guards the prompt's own fields only: it is
// never held while the prompt's context or the UI mutex is taken, since a
// button's handler runs with both of those held.
#include "zrvui/prompts.h"

#include "zrvui/document.h"
#include "zrvui/element.h"
#include "zrvui/theme.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

namespace {

// Choice shows both buttons, Info just the cancel button, and Notification none.
enum class PromptKind { Choice, Info, Notification };

// For an Info prompt the single button's label and style are in the cancel fields. focus_on_cancel
// also decides whether Escape works, since PromptFrame looks at where the autofocus is.
struct PromptTexts {
    PromptKind kind;
    std::string header, content, confirm_label, cancel_label;
    ButtonStyle confirm_style, cancel_style;
    bool focus_on_cancel;
};

// Sets the texts and buttons, stores the actions, then shows the prompt
// (or runs the replaced cancel action when it is shown already).
void open_prompt(const PromptTexts& texts, std::function<void()> confirm_action, std::function<void()> cancel_action) {
    PromptContext& prompt = get_prompt_context();
    std::function<void()> replaced;
    ContextId context;
    Label *header, *content;
    Element* bar;
    Button *confirm, *cancel;
    {
        std::lock_guard lock(prompt.mutex);
        // Taken out before the new actions are stored, as it would otherwise be overwritten and
        // the earlier asker never told that its prompt was replaced.
        replaced = std::move(prompt.cancel_action);
        prompt.cancel_action = nullptr;
        prompt.confirm_action = std::move(confirm_action);
        prompt.cancel_action = std::move(cancel_action);
        context = prompt.ui_context;
        header = prompt.header;
        content = prompt.content;
        bar = prompt.button_bar;
        confirm = prompt.confirm_button;
        cancel = prompt.cancel_button;
    }
    {
        // The context is switched to for these edits alone; the scope ends before the replaced
        // action runs or the context is shown.
        ContextSwitch open(context);
        header->set_text(texts.header);
        content->set_text(texts.content);
        const bool buttons = texts.kind != PromptKind::Notification;
        bar->set_display(buttons ? Display::Flex : Display::None);
        confirm->set_display(texts.kind == PromptKind::Choice ? Display::Flex : Display::None);
        cancel->set_display(buttons ? Display::Flex : Display::None);
        confirm->set_text(texts.confirm_label);
        cancel->set_text(texts.cancel_label);
        confirm->set_style(texts.confirm_style);
        cancel->set_style(texts.cancel_style);
    }
    context.set_autofocus_element(texts.focus_on_cancel ? static_cast<Element*>(cancel) : confirm);
    // An open prompt is reused in place: it already has the new texts, and the earlier one counts
    // as cancelled. When the prompt was not shown, an old action still stored is dropped without
    // being run.
    if (is_context_shown(context)) {
        if (replaced) replaced();
        return;
    }
    show_context(context);
}

// The prompt's outermost box. Escape (the menu's Toggle) presses the
// cancel button when the prompt put the focus there, as a press of it would.
class PromptFrame : public Element {
public:
    PromptFrame(ResourceId id, Element* parent) : Element(id, parent, event_bit(EventType::MenuAction), "div", false) {}
    void process_event(const Event& event) override {
        if (event.type != EventType::MenuAction) return;
        if (std::get<EventMenuAction>(event.variant).action != MenuAction::Toggle) return;
        PromptContext& prompt = get_prompt_context();
        Button* cancel;
        ContextId context;
        {
            std::lock_guard lock(prompt.mutex);
            cancel = prompt.cancel_button;
            context = prompt.ui_context;
        }
        // Only a prompt with a cancel button to show puts the focus there.
        if (cancel != nullptr && context.get_autofocus_element() == cancel) prompt_cancel_pressed();
    }
    std::string_view get_type_name() override { return "PromptFrame"; }
};

// The member pointer picks which of the two actions to run, so both buttons share this path. The
// action is moved out and cleared under the lock, so a second press finds nothing to run, and it
// is called after the lock is released because it may open or close prompts itself. A missing
// action just hides the prompt.
void run_and_hide(std::function<void()> PromptContext::*field) {
    PromptContext& prompt = get_prompt_context();
    std::function<void()> action;
    ContextId context;
    {
        std::lock_guard lock(prompt.mutex);
        action = std::move(prompt.*field);
        prompt.*field = nullptr;
        context = prompt.ui_context;
    }
    if (action) action();
    hide_context(context);
}

}  // namespace

PromptContext& get_prompt_context() {
    static PromptContext prompt;
    return prompt;
}

// Builds the one element tree that every prompt reuses. It must run before the first prompt is
// opened, since open_prompt uses the stored element pointers without testing them. The frame holds
// a backdrop and a centring box; the box holds the modal with header, content and button bar.
void init_prompt_context() {
    PromptContext& prompt = get_prompt_context();
    ContextId context = create_context();
    ContextSwitch open(context);
    Element* root = context.get_root_element();

    Element* top = context.create_element<PromptFrame>(root);
    top->set_display(Display::Flex);
    top->set_flex_direction(FlexDirection::Column);
    top->set_background_color(theme::ThemeColor::Transparent);

    Element* backdrop = context.create_element<Element>(top, 0, "div", false);
    // Absolute with zero on four sides makes it fill the frame. It is created before the centring
    // box, so it is painted beneath it.
    backdrop->set_position(Position::Absolute);
    backdrop->set_top(0, Unit::Dp);
    backdrop->set_right(0, Unit::Dp);
    backdrop->set_bottom(0, Unit::Dp);
    backdrop->set_left(0, Unit::Dp);
    backdrop->set_background_color(theme::ThemeColor::BGOverlay);

    // Covers the same area as the backdrop and uses flex alignment to keep the modal in the
    // middle.
    Element* centre = context.create_element<Element>(top, 0, "div", false);
    centre->set_display(Display::Flex);
    centre->set_position(Position::Absolute);
    centre->set_top(0, Unit::Dp);
    centre->set_right(0, Unit::Dp);
    centre->set_bottom(0, Unit::Dp);
    centre->set_left(0, Unit::Dp);
    centre->set_align_items(AlignItems::Center);
    centre->set_justify_content(JustifyContent::Center);

    Element* modal = context.create_element<Element>(centre, 0, "div", false);
    modal->set_display(Display::Flex);
    modal->set_position(Position::Relative);
    modal->set_flex(1.0f, 1.0f, 100.0f, Unit::Percent);
    modal->set_flex_direction(FlexDirection::Column);
    // Full width up to a limit: the modal fills a narrow window and stops growing at 700 dp in a
    // wide one.
    modal->set_width(100.0f, Unit::Percent);
    modal->set_max_width(700.0f, Unit::Dp);
    modal->set_height_auto();
    modal->set_margin_auto();
    modal->set_border_width(1.1f, Unit::Dp);
    modal->set_border_radius(16.0f, Unit::Dp);
    modal->set_border_color(theme::ThemeColor::WhiteA20);
    modal->set_background_color(theme::ThemeColor::ModalOverlay);

    // Header, content and buttons start out blank; open_prompt gives them their texts each time.
    Label* header = context.create_element<Label>(modal, "", LabelStyle::Title);
    header->set_margin(24.0f, Unit::Dp);
    Label* content = context.create_element<Label>(modal, "", LabelStyle::Normal);
    content->set_margin(24.0f, Unit::Dp);
    // The header's bottom margin already makes the 24 dp gap between the two.
    content->set_margin_top(0.0f, Unit::Dp);
    Element* bar = context.create_element<Element>(modal, 0, "div", false);
    bar->set_display(Display::Flex);
    bar->set_flex_direction(FlexDirection::Row);
    // The two buttons stand side by side, so left and right move between them.
    bar->set_as_navigation_container(NavigationType::Horizontal);
    bar->set_justify_content(JustifyContent::SpaceBetween);
    bar->set_align_items(AlignItems::Center);
    bar->set_padding(24.0f, Unit::Dp);
    bar->set_border_top_width(1.1f, Unit::Dp);
    bar->set_border_top_color(theme::ThemeColor::BorderSoft);
    Button* confirm = context.create_element<Button>(bar, "", ButtonStyle::Success, 72);
    confirm->set_min_width(185.0f, Unit::Dp);
    // Attached once for the life of the tree. What differs from prompt to prompt is the action
    // stored in PromptContext, so opening one never adds callbacks.
    confirm->add_pressed_callback(prompt_confirm_pressed);
    Button* cancel = context.create_element<Button>(bar, "", ButtonStyle::Danger, 72);
    cancel->set_min_width(185.0f, Unit::Dp);
    cancel->add_pressed_callback(prompt_cancel_pressed);

    // The fields are filled in last, when the tree is complete. Taking this mutex with the context
    // already open is the permitted order; the reverse could deadlock with a button's handler.
    std::lock_guard lock(prompt.mutex);
    prompt.ui_context = context;
    prompt.header = header;
    prompt.content = content;
    prompt.button_bar = bar;
    prompt.confirm_button = confirm;
    prompt.cancel_button = cancel;
}

void open_choice_prompt(const std::string& header, const std::string& content, const std::string& confirm_label,
                        const std::string& cancel_label, std::function<void()> confirm_action,
                        std::function<void()> cancel_action, ButtonStyle confirm_style, ButtonStyle cancel_style,
                        bool focus_on_cancel) {
    open_prompt({PromptKind::Choice, header, content, confirm_label, cancel_label, confirm_style, cancel_style,
                 focus_on_cancel},
                std::move(confirm_action), std::move(cancel_action));
}

void open_info_prompt(const std::string& header, const std::string& content, const std::string& button_label,
                      std::function<void()> action, ButtonStyle style) {
    // The action goes in the cancel slot because the one visible button is the cancel button. With
    // the focus on it, Escape runs the action as well, and so does being replaced by another
    // prompt.
    open_prompt({PromptKind::Info, header, content, "", button_label, ButtonStyle::Success, style, true}, nullptr,
                std::move(action));
}

void open_notification(const std::string& header, const std::string& content) {
    // There is no button to press and the focus is not on cancel, so Escape does not close it
    // either. It stays until close_prompt is called or another prompt takes its place.
    open_prompt({PromptKind::Notification, header, content, "", "", ButtonStyle::Success, ButtonStyle::Danger, false},
                nullptr, nullptr);
}

// Closing from code counts as cancelling: the cancel action runs, then the context is hidden.
void close_prompt() {
    PromptContext& prompt = get_prompt_context();
    ContextId context;
    {
        std::lock_guard lock(prompt.mutex);
        context = prompt.ui_context;
    }
    // Without this test, closing when nothing is shown would run a cancel action left over from an
    // earlier prompt.
    if (!is_context_shown(context)) return;
    std::function<void()> action;
    {
        std::lock_guard lock(prompt.mutex);
        action = prompt.cancel_action;
    }
    // Called with the prompt's mutex released, since the action may use the prompt itself.
    if (action) action();
    hide_context(context);
}

void prompt_confirm_pressed() { run_and_hide(&PromptContext::confirm_action); }
void prompt_cancel_pressed() { run_and_hide(&PromptContext::cancel_action); }

}  // namespace zrvui
