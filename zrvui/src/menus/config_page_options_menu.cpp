#include "zrvui/menus/config_page_options_menu.h"

#include <cstdio>

#include "subtree_watcher.h"
#include "zrv/mods/mods.h"
#include "zrvui/button.h"
#include "zrvui/container.h"

namespace zrvui {

namespace {

using zrv::config::ConfigOptionType;
using zrv::config::ConfigOptionUpdateType;

constexpr uint32_t page_events =
    event_bit(EventType::Hover) | event_bit(EventType::Update) | event_bit(EventType::MenuAction);

}  // namespace

ConfigPageOptionsMenu::ConfigPageOptionsMenu(ResourceId id, Element* parent, zrv::config::Config* config_,
                                             bool allow_markup_)
    : ConfigPage(id, parent, page_events), config(config_), allow_markup(allow_markup_) {
    set_as_navigation_container(NavigationType::Vertical);
    watcher = std::make_unique<SubtreeWatcher>(
        rml_element,
        [this](bool entered) {
            if (!entered) set_description_text("");
        },
        nullptr);
    render_config_options();

    description_label = get_current_context().create_element<Element>(body->right, 0u, "p", true);
    description_label->set_typography(theme::TypographyPreset::Body);
    description_label->set_line_height(28, Unit::Dp);
    description_label->set_padding(8, Unit::Dp);
    set_description_text("");

    if (config->requires_confirmation_to_apply()) {
        show_footer();
        render_confirmation_footer();
    }
}

ConfigPageOptionsMenu::~ConfigPageOptionsMenu() = default;

void ConfigPageOptionsMenu::render_config_options() {
    ContextId context = get_current_context();
    Element* frame = body->left;
    frame->clear_children();
    frame->set_padding(0, Unit::Dp);
    frame->set_display(Display::Block);
    frame->set_position(Position::Relative);
    frame->set_height(100, Unit::Percent);

    Element* list = context.create_element<Element>(frame, 0u, "div", false);
    list->set_display(Display::Block);
    list->set_width(100, Unit::Percent);
    list->set_min_height(100, Unit::Percent);
    list->set_max_height(100, Unit::Percent);
    list->set_padding(16, Unit::Dp);
    list->set_overflow_y(Overflow::Auto);
    list->set_as_navigation_container(NavigationType::Vertical);

    option_elements.clear();
    on_option_hover = [this](const std::string& option_id) { on_option_hovered(option_id); };
    on_option_change = [this](const std::string& option_id, zrv::config::ConfigValue value) {
        on_option_changed(option_id, value);
    };

    const zrv::config::ConfigSchema schema = config->copy_config_schema();
    for (size_t index = 0; index < schema.options.size(); index++) {
        const zrv::config::ConfigOption& option = schema.options[index];
        auto make = [&]<typename Row>(Row*) -> ConfigOptionElement* {
            return context.create_element<Row>(list, option.id, index, config, on_option_change, on_option_hover);
        };
        ConfigOptionElement* row = nullptr;
        switch (option.type) {
        case ConfigOptionType::Enum: row = make(static_cast<ConfigOptionEnum*>(nullptr)); break;
        case ConfigOptionType::Number: row = make(static_cast<ConfigOptionNumber*>(nullptr)); break;
        case ConfigOptionType::String: row = make(static_cast<ConfigOptionString*>(nullptr)); break;
        case ConfigOptionType::Bool: row = make(static_cast<ConfigOptionBool*>(nullptr)); break;
        default: break;
        }
        if (row == nullptr) continue;
        row->update_disabled();
        row->update_visibility();
        option_elements.push_back(row);
    }
}

void ConfigPageOptionsMenu::render_confirmation_footer() {
    footer->set_as_navigation_container(NavigationType::Horizontal);
    apply_button = get_current_context().create_element<Button>(footer->right, "Apply", ButtonStyle::Secondary, 72);
    apply_button->set_enabled(false);
    apply_button->set_as_primary_focus(true);
    apply_button->add_pressed_callback([this] {
        config->save_config();
        apply_button->set_enabled(config->has_pending_changes());
    });
}

void ConfigPageOptionsMenu::on_option_hovered(const std::string& option_id) {
    if (description_label == nullptr) return;
    description_option_id = option_id;
    set_description_text(config->get_option_description(option_id));
}

void ConfigPageOptionsMenu::on_option_changed(const std::string& option_id, const zrv::config::ConfigValue& value) {
    // Game threads and the saving thread read a mod's store under the mod
    // system's lock.
    if (config->is_mod_config_store()) zrv::mods::set_mod_config_value(config->get_id(), option_id, value);
    else config->set_option_value(option_id, value);
    if (config->requires_confirmation_to_apply() && apply_button != nullptr) {
        apply_button->set_enabled(config->has_pending_changes());
    }
}

void ConfigPageOptionsMenu::set_description_text(const std::string& text) {
    if (description_label == nullptr) return;
    if (allow_markup) {
        description_label->set_text_unescaped(text);
    } else {
        description_label->set_text(text);
    }
}

ConfigOptionElement* ConfigPageOptionsMenu::find_option_element(const std::string& option_id) {
    for (ConfigOptionElement* row : option_elements)
        if (row->option_id == option_id) return row;
    return nullptr;
}

void ConfigPageOptionsMenu::refresh_apply_button() {
    if (apply_button == nullptr) return;
    const bool pending = config->has_pending_changes();
    if (apply_button->is_enabled() != pending) apply_button->set_enabled(pending);
}

void ConfigPageOptionsMenu::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Update:
        refresh_apply_button();
        apply_option_updates();
        break;
    case EventType::MenuAction:
        if (std::get<EventMenuAction>(event.variant).action == MenuAction::Apply &&
            config->requires_confirmation_to_apply()) {
            config->save_config();
        }
        break;
    default: break;
    }
}

void ConfigPageOptionsMenu::apply_option_updates() {
    queue_update();
    // Taken and emptied at once: other threads may queue meanwhile.
    const std::vector<zrv::config::ConfigOptionUpdate> updates = config->take_option_updates();
    for (const zrv::config::ConfigOptionUpdate& update : updates) {
        std::string option_id;
        try {
            option_id = config->get_option_by_index(update.option_index).id;
        } catch (const std::out_of_range&) {
            continue;
        }
        ConfigOptionElement* row = find_option_element(option_id);
        if (row == nullptr) {
            std::printf("Failed to update conf option: '%s'\n", option_id.c_str());
            continue;
        }
        auto* enum_row = dynamic_cast<ConfigOptionEnum*>(row);
        for (ConfigOptionUpdateType type : update.types) {
            switch (type) {
            case ConfigOptionUpdateType::Disabled: row->update_disabled(); break;
            case ConfigOptionUpdateType::Hidden: row->update_visibility(); break;
            case ConfigOptionUpdateType::DisabledReason:
                if (enum_row != nullptr) enum_row->update_disabled_reason();
                break;
            case ConfigOptionUpdateType::EnumDisabled:
                if (enum_row != nullptr) enum_row->update_choices();
                break;
            case ConfigOptionUpdateType::Value: row->update_value(); break;
            case ConfigOptionUpdateType::Description:
                if (description_label != nullptr && description_option_id == option_id) {
                    set_description_text(config->get_option_description(option_id));
                }
                break;
            default: break;
            }
        }
    }
}

}  // namespace zrvui
