/*
 * Builds the rows of a settings page: a shared base supplies the label, hover reports, visibility
 * and value lookup, and one derived row per kind of value adds a toggle, radio, slider or text
 * input. update_value() copies the config's value into the control, while a change made in the
 * control leaves through on_change with the option's id; nothing here writes to the config. The
 * rows keep the config as a plain pointer, so it must outlive them.
 */
#include "zrvui/menus/config_option.h"

#include "subtree_watcher.h"
#include "zrvui/label.h"
#include "zrvui/radio.h"
#include "zrvui/slider.h"
#include "zrvui/text_input.h"
#include "zrvui/toggle.h"

namespace zrvui {

namespace {

using theme::ThemeColor;
using theme::TypographyPreset;
using zrv::config::ConfigValue;

constexpr uint32_t row_events = event_bit(EventType::Focus) | event_bit(EventType::Hover);

}  // namespace

ConfigOptionElement::ConfigOptionElement(ResourceId id, Element* parent, std::string option_id_,
                                         uint64_t option_index_, const zrv::config::Config* config_,
                                         ConfigOptionChangeCallback on_change_, ConfigOptionHoverCallback on_hover_)
    : Element(id, parent, row_events, "div", false),
      option_id(std::move(option_id_)),
      option_index(option_index_),
      config(config_),
      on_change(std::move(on_change_)),
      on_hover(std::move(on_hover_)) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::FlexStart);
    set_justify_content(JustifyContent::FlexStart);
    set_padding(12, Unit::Dp);
    set_height_auto();
    set_width(100, Unit::Percent);
    set_as_navigation_container(NavigationType::Spatial);
    // Both callbacks capture this, which holds because the row owns the watcher. Both report the
    // option to on_hover, and the second also scrolls the row into view.
    watcher = std::make_unique<SubtreeWatcher>(
        rml_element,
        [this](bool entered) {
            if (entered && on_hover) on_hover(option_id);
        },
        [this] {
            if (on_hover) on_hover(option_id);
            scroll_into_view(false);
        });

    const std::string name = option().name;
    name_label = get_current_context().create_element<Label>(this, name, TypographyPreset::LabelMedium);
    if (!name.empty()) {
        name_label->set_margin_bottom(8, Unit::Dp);
    } else {
        // Without a name the 12 dp on top would pad nothing but an empty label.
        set_padding_top(0, Unit::Dp);
    }
    update_visibility();
}

ConfigOptionElement::~ConfigOptionElement() = default;

// Hover and focus come through the watcher, for the whole row.
void ConfigOptionElement::process_event(const Event& event) {}

// Reads the hidden state afresh, so it can be repeated whenever the config changes. The base
// constructor calls it when the label is the sole child; a control added by a derived constructor
// gets the row's state from a later call.
void ConfigOptionElement::update_visibility() {
    const bool hidden = config->is_option_hidden(option_index);
    set_display(hidden ? Display::None : Display::Flex);
    set_enabled(!hidden);
    // A control made after the row was disabled has not heard of it yet.
    for (Element* child : get_children()) child->propagate_disabled(!is_enabled());
}

bool ConfigOptionElement::is_disabled() const { return config->is_option_disabled(option_index); }

// A config that asks for confirmation keeps unconfirmed edits as temporary values. Reading those
// makes the control show the pending choice, where the applied value would make it jump back.
ConfigValue ConfigOptionElement::get_value() const {
    return config->requires_confirmation_to_apply() ? config->get_temp_option_value(option_id)
                                                    : config->get_option_value(option_id);
}

// Reports the option when a control gains focus and ignores the loss of it. The returned function
// holds this, so it must not be called after the row is gone.
std::function<void(bool)> ConfigOptionElement::hover_on_focus() {
    return [this](bool active) {
        if (active && on_hover) on_hover(option_id);
    };
}

ConfigOptionBool::ConfigOptionBool(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                                   const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                                   ConfigOptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    name_label->set_margin_bottom(4, Unit::Dp);
    toggle = get_current_context().create_element<Toggle>(this, ToggleSize::Normal);
    // The starting value goes in before the callback is registered, so it cannot come back as a
    // change.
    update_value();
    toggle->add_checked_callback([this](bool checked) {
        // this-> is needed: the bare names are the constructor's parameters, already moved into
        // the base, and they hide the members.
        if (this->on_change) this->on_change(this->option_id, checked);
    });
}

ConfigOptionBool::~ConfigOptionBool() = default;

// The value stays in a local because get_if returns a pointer into it. A value of another type
// leaves the toggle as it was.
void ConfigOptionBool::update_value() {
    ConfigValue value = get_value();
    if (const bool* checked = std::get_if<bool>(&value)) toggle->set_checked(*checked);
}

void ConfigOptionBool::update_disabled() { toggle->set_enabled(!is_disabled()); }

ConfigOptionEnum::ConfigOptionEnum(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                                   const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                                   ConfigOptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    ContextId context = get_current_context();
    name_label->set_margin_bottom(4, Unit::Dp);
    Element* control_row = context.create_element<Element>(this, 0u, "div", false);
    control_row->set_display(Display::Flex);
    control_row->set_flex_direction(FlexDirection::Row);
    control_row->set_align_items(AlignItems::Center);
    control_row->set_justify_content(JustifyContent::FlexStart);
    control_row->set_width(100, Unit::Percent);
    control_row->set_gap(12, Unit::Dp);

    radio = context.create_element<Radio>(control_row);
    radio->set_focus_callback(hover_on_focus());
    // The radio speaks in positions and the config in values, so the position is translated here.
    // With choices valued 10, 20 and 30, position 1 is reported as 20. A position past the end,
    // such as the one update_value() sets when nothing matches, is dropped.
    radio->add_index_changed_callback([this](uint32_t position) {
        const auto& list = choices().options;
        if (position < list.size() && this->on_change) this->on_change(this->option_id, list[position].value);
    });

    disabled_reason_label = context.create_element<Label>(control_row, TypographyPreset::BodySmall);
    disabled_reason_label->set_color(ThemeColor::Primary);

    // The options are added in list order and before the updates below, which address them by
    // position.
    for (const auto& choice : choices().options) radio->add_option(choice.name);
    update_value();
    update_disabled_reason();
    update_choices();
}

ConfigOptionEnum::~ConfigOptionEnum() = default;

// Throws std::bad_variant_access if the option's payload is of another kind, so this row may be
// built for enum options alone.
const zrv::config::ConfigOptionEnum& ConfigOptionEnum::choices() const {
    return std::get<zrv::config::ConfigOptionEnum>(option().payload);
}

void ConfigOptionEnum::update_value() {
    ConfigValue value = get_value();
    const uint32_t* chosen = std::get_if<uint32_t>(&value);
    if (chosen == nullptr) return;
    const auto& list = choices().options;
    // Stays one past the last choice if no value matches: with three choices, 3. The radio is then
    // given a position that belongs to no choice, and not a wrong one. If two choices share a
    // value, the first wins.
    uint32_t position = static_cast<uint32_t>(list.size());
    for (uint32_t i = 0; i < list.size(); i++) {
        if (list[i].value == *chosen) {
            position = i;
            break;
        }
    }
    radio->set_index(position);
}

void ConfigOptionEnum::update_disabled_reason() {
    disabled_reason_label->set_text(config->get_option_disabled_reason(option_index));
}

// A choice is enabled when neither the whole option nor its own value is disabled. Index i means
// the same choice in both lists; the double bound keeps the loop inside the shorter one should
// their lengths differ.
void ConfigOptionEnum::update_choices() {
    const bool disabled = is_disabled();
    const auto& list = choices().options;
    const auto& options = radio->get_options();
    for (size_t i = 0; i < options.size() && i < list.size(); i++) {
        options[i]->set_enabled(!disabled && !config->is_enum_option_value_disabled(option_index, list[i].value));
    }
}

ConfigOptionNumber::ConfigOptionNumber(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                                       const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                                       ConfigOptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    const auto& number = std::get<zrv::config::ConfigOptionNumber>(option().payload);
    slider = get_current_context().create_element<Slider>(this, number.percent ? SliderType::Percent
                                                                              : SliderType::Double);
    slider->set_width(100, Unit::Percent);
    slider->set_max_width(512, Unit::Dp);
    // Range, step and precision come before update_value(), so the slider already has its limits
    // when the first value arrives.
    slider->set_min_value(number.min);
    slider->set_max_value(number.max);
    slider->set_step_value(number.step);
    slider->set_precision(number.precision);
    slider->add_value_changed_callback([this](double value) {
        if (this->on_change) this->on_change(this->option_id, value);
    });
    slider->set_focus_callback(hover_on_focus());
    update_value();
    update_disabled();
}

ConfigOptionNumber::~ConfigOptionNumber() = default;

// Takes a double and nothing else: a bool or uint32_t in the variant is ignored, not converted.
void ConfigOptionNumber::update_value() {
    ConfigValue value = get_value();
    if (const double* number = std::get_if<double>(&value)) slider->set_value(*number);
}

void ConfigOptionNumber::update_disabled() { slider->set_enabled(!is_disabled()); }

ConfigOptionString::ConfigOptionString(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                                       const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                                       ConfigOptionHoverCallback on_hover)
    : ConfigOptionElement(id, parent, std::move(option_id), option_index, config, std::move(on_change),
                          std::move(on_hover)) {
    name_label->set_margin_bottom(4, Unit::Dp);
    text_input = get_current_context().create_element<TextInput>(this, true);
    text_input->set_width(100, Unit::Percent);
    text_input->set_max_width(100, Unit::Percent);
    // As with the toggle, the first text is set before the callback exists and so is not reported
    // as an edit.
    update_value();
    text_input->add_text_changed_callback([this](const std::string& text) {
        if (this->on_change) this->on_change(this->option_id, text);
    });
    text_input->set_focus_callback(hover_on_focus());
}

ConfigOptionString::~ConfigOptionString() = default;

void ConfigOptionString::update_value() {
    ConfigValue value = get_value();
    if (const std::string* text = std::get_if<std::string>(&value)) text_input->set_text(*text);
}

void ConfigOptionString::update_disabled() { text_input->set_enabled(!is_disabled()); }

}  // namespace zrvui
