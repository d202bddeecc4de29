#include "zrvui/menus/game_input_rows.h"

#include "zrvui/icon_button.h"
#include "zrvui/label.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/theme.h"

namespace zrvui {

using theme::ThemeColor;
using theme::TypographyPreset;

ScrollBuffer::ScrollBuffer(ResourceId id, Element* parent, float inset) : Element(id, parent, 0u, "div", false) {
    set_position(Position::Absolute);
    set_inset(-inset, Unit::Dp);
    set_pointer_events(PointerEvents::None);
}

ScrollBuffer::~ScrollBuffer() = default;

GameInputRow::GameInputRow(ResourceId id, Element* parent, const GameInputContext& context,
                           std::function<void()> on_focus, std::function<void(zrvinput::GameInput, int)> on_bind,
                           std::function<void(zrvinput::GameInput, bool)> on_clear_or_reset)
    : Element(id, parent, event_bit(EventType::Hover), "div", false),
      input(context.input),
      on_focus(std::move(on_focus)) {
    // Focus does not bubble: the row hears its elements' focus on the way down.
    rml_element->AddEventListener(Rml::EventId::Focus, this, true);
    rml_element->AddEventListener(Rml::EventId::Blur, this, true);
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height(64, Unit::Dp);
    set_padding_top(4, Unit::Dp);
    set_padding_right(16, Unit::Dp);
    set_padding_bottom(4, Unit::Dp);
    set_padding_left(20, Unit::Dp);
    set_border_radius(theme::border_radius_sm(), Unit::Dp);
    set_background_color(ThemeColor::Transparent);
    active_style.set_background_color(ThemeColor::ElevatedSoft);
    add_style(&active_style, "cont_opt_active");

    ContextId ui = get_current_context();
    Label* name = ui.create_element<Label>(this, context.name, TypographyPreset::LabelMedium);
    name->set_flex(2, 1, 300, Unit::Percent);
    name->set_height_auto();

    Element* box = ui.create_element<Element>(this, 0u, std::string("div"), false);
    box->set_display(Display::Flex);
    box->set_position(Position::Relative);
    box->set_flex(2, 1, 400, Unit::Percent);
    box->set_flex_direction(FlexDirection::Row);
    box->set_align_items(AlignItems::Center);
    box->set_justify_content(JustifyContent::SpaceBetween);
    box->set_width(100, Unit::Percent);
    box->set_height(56, Unit::Dp);
    box->set_padding_right(12, Unit::Dp);
    box->set_padding_left(4, Unit::Dp);
    box->set_gap(4, Unit::Dp);
    const zrvinput::GameInput which = input;
    for (int slot = 0; slot < 2; slot++) {
        BindingButton* button = ui.create_element<BindingButton>(box, "");
        button->add_pressed_callback([on_bind, which, slot] { on_bind(which, slot); });
        binding_buttons[size_t(slot)] = button;
    }
    binding_buttons[0]->set_as_primary_focus(true);

    const bool clear = context.clearable;
    auto* action = ui.create_element<IconButton>(this, clear ? "icons/Trash.svg" : "icons/Reset.svg",
                                                 clear ? ButtonStyle::Danger : ButtonStyle::Warning, 56);
    action->add_pressed_callback([on_clear_or_reset, which, clear] { on_clear_or_reset(which, !clear); });
    action_button = action;

    scroll_buffer = ui.create_element<ScrollBuffer>(this, 16.0f);
}

GameInputRow::~GameInputRow() {
    rml_element->RemoveEventListener(Rml::EventId::Focus, this, true);
    rml_element->RemoveEventListener(Rml::EventId::Blur, this, true);
}

void GameInputRow::update_bindings(const std::array<zrvinput::InputField, 2>& bindings) {
    for (size_t i = 0; i < bindings.size(); i++) {
        binding_buttons[i]->set_recording(false);
        const zrvinput::InputField& b = bindings[i];
        if (b.input_type != shown_bindings[i].input_type || b.input_id != shown_bindings[i].input_id) {
            binding_buttons[i]->set_binding_text(b.to_string());
            shown_bindings[i] = b;
        }
    }
}

void GameInputRow::focus_first_binding() {
    if (binding_buttons[0] != nullptr) binding_buttons[0]->focus();
}

void GameInputRow::ProcessEvent(Rml::Event& event) {
    const Rml::EventId id = event.GetId();
    if (id != Rml::EventId::Focus && id != Rml::EventId::Blur && id != Rml::EventId::Mouseover &&
        id != Rml::EventId::Mouseout) {
        Element::ProcessEvent(event);
        return;
    }
    const ContextId previous = try_close_current_context();
    const ContextId context = get_context_from_document(rml_element->GetOwnerDocument());
    const bool opened = context != ContextId::null() && context.open_if_not_already();
    switch (id) {
    case Rml::EventId::Focus:
        // A blur just before within the row was a move inside it.
        blur_pending = false;
        if (!focus_within) handle_event(Event::focus(true));
        break;
    case Rml::EventId::Blur:
        blur_pending = true;
        queue_update();
        break;
    case Rml::EventId::Mouseover:
        if (!hover_within) handle_event(Event::hover(true));
        break;
    default: queue_update(); break;
    }
    if (opened) context.close();
    if (previous != ContextId::null()) previous.open();
}

void GameInputRow::set_active(bool focused, bool hovered) {
    focus_within = focused;
    hover_within = hovered;
    set_style_enabled("cont_opt_active", focused || hovered);
}

void GameInputRow::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool gained = std::get<EventFocus>(event.variant).active;
        set_active(gained, hover_within);
        if (gained && on_focus) on_focus();
        scroll_buffer->scroll_into_view(false);
        break;
    }
    case EventType::Hover: {
        const bool entered = std::get<EventHover>(event.variant).active;
        set_active(focus_within, entered);
        if (entered && on_focus) on_focus();
        break;
    }
    case EventType::Update:
        if (blur_pending) {
            blur_pending = false;
            process_event(Event::focus(false));
        }
        if (hover_within && !rml_element->IsPseudoClassSet("hover")) process_event(Event::hover(false));
        break;
    default: break;
    }
}

GameInputRowsWrapper::GameInputRowsWrapper(ResourceId id, Element* parent, std::string_view title, bool is_menu_group)
    : Element(id, parent, 0u, "div", false), is_menu_group(is_menu_group) {
    set_display(Display::Block);
    if (title.empty()) return;
    Label* label = get_current_context().create_element<Label>(this, title, TypographyPreset::LabelSmall);
    label->set_margin_top(24, Unit::Dp);
    label->set_margin_left(20, Unit::Dp);
    label->set_margin_bottom(8, Unit::Dp);
    label->set_color(ThemeColor::PrimaryL);
}

GameInputRowsWrapper::~GameInputRowsWrapper() = default;

}  // namespace zrvui
