#pragma once
// One row of an options page: an option's name above a control of its kind.
// The row shows the store's value, reports the user's changes and hovers
// through the page's callbacks and never writes the store; the page calls
// the update operations when the store queues a change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zrv/config/config.h"
#include "zrvui/element.h"

namespace zrvui {

class Label;
class Radio;
class SubtreeWatcher;
class Slider;
class TextInput;
class Toggle;

using ConfigOptionChangeCallback = std::function<void(const std::string&, zrv::config::ConfigValue)>;
using ConfigOptionHoverCallback = std::function<void(const std::string&)>;

class ConfigOptionElement : public Element {
public:
    ConfigOptionElement(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                        const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                        ConfigOptionHoverCallback on_hover);
    ~ConfigOptionElement() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ConfigOptionElement"; }

    // Shows the store's value without reporting a change.
    virtual void update_value() = 0;
    // Applies the store's disabled state to the control.
    virtual void update_disabled() = 0;
    void update_visibility();

    bool is_disabled() const;
    // The pending value in a store that needs confirmation, else the current.
    zrv::config::ConfigValue get_value() const;

    std::string option_id;
    uint64_t option_index;
    const zrv::config::Config* config;
    ConfigOptionChangeCallback on_change;
    ConfigOptionHoverCallback on_hover;
    Label* name_label = nullptr;

protected:
    const zrv::config::ConfigOption& option() const { return config->get_option_by_index(option_index); }
    // The pointer entering the row or the focus moving into it, whichever
    // child they reach.
    std::unique_ptr<SubtreeWatcher> watcher;
    // The control's focus callbacks: gaining focus counts as a hover.
    std::function<void(bool)> hover_on_focus();
};

class ConfigOptionBool : public ConfigOptionElement {
public:
    ConfigOptionBool(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                     const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                     ConfigOptionHoverCallback on_hover);
    ~ConfigOptionBool() override;
    std::string_view get_type_name() override { return "ConfigOptionBool"; }
    void update_value() override;
    void update_disabled() override;

    Toggle* toggle = nullptr;
};

// Choices are found and marked unavailable by their value, not their
// position.
class ConfigOptionEnum : public ConfigOptionElement {
public:
    ConfigOptionEnum(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                     const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                     ConfigOptionHoverCallback on_hover);
    ~ConfigOptionEnum() override;
    std::string_view get_type_name() override { return "ConfigOptionEnum"; }
    void update_value() override;
    void update_disabled() override { update_choices(); }
    void update_disabled_reason();
    void update_choices();

    Radio* radio = nullptr;
    Label* disabled_reason_label = nullptr;

private:
    const zrv::config::ConfigOptionEnum& choices() const;
};

class ConfigOptionNumber : public ConfigOptionElement {
public:
    ConfigOptionNumber(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                       const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                       ConfigOptionHoverCallback on_hover);
    ~ConfigOptionNumber() override;
    std::string_view get_type_name() override { return "ConfigOptionNumber"; }
    void update_value() override;
    void update_disabled() override;

    Slider* slider = nullptr;
};

class ConfigOptionString : public ConfigOptionElement {
public:
    ConfigOptionString(ResourceId id, Element* parent, std::string option_id, uint64_t option_index,
                       const zrv::config::Config* config, ConfigOptionChangeCallback on_change,
                       ConfigOptionHoverCallback on_hover);
    ~ConfigOptionString() override;
    std::string_view get_type_name() override { return "ConfigOptionString"; }
    void update_value() override;
    void update_disabled() override;

    TextInput* text_input = nullptr;
};

}  // namespace zrvui
