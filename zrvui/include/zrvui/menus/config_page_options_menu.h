#pragma once
// The options page of one settings store: a row per option in the body's
// left half, the description of the option under the pointer or the focus
// in the right half and, for a store that needs confirmation, an "Apply"
// footer. Changes go straight into the store; what the store queues for the
// page (dependencies, values and states set from code) shows at the next
// context update.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zrv/config/config.h"
#include "zrvui/menus/config_option.h"
#include "zrvui/menus/config_page.h"

namespace zrvui {

class Button;
class SubtreeWatcher;

class ConfigPageOptionsMenu : public ConfigPage {
public:
    // The store is not owned and must outlive the page.
    ConfigPageOptionsMenu(ResourceId id, Element* parent, zrv::config::Config* config, bool allow_markup);
    ~ConfigPageOptionsMenu() override;

    void render_config_options();
    void render_confirmation_footer();
    void on_option_hovered(const std::string& option_id);
    void on_option_changed(const std::string& option_id, const zrv::config::ConfigValue& value);
    void apply_option_updates();
    void set_description_text(const std::string& text);
    ConfigOptionElement* find_option_element(const std::string& option_id);

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ConfigPageOptionsMenu"; }

    zrv::config::Config* config;
    bool allow_markup;
    std::vector<ConfigOptionElement*> option_elements;
    Element* description_label = nullptr;
    std::string description_option_id;
    Button* apply_button = nullptr;
    ConfigOptionHoverCallback on_option_hover;
    ConfigOptionChangeCallback on_option_change;

private:
    void refresh_apply_button();
    // The pointer leaving the page (from wherever inside it).
    std::unique_ptr<SubtreeWatcher> watcher;
};

}  // namespace zrvui
