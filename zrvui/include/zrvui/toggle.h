#pragma once
// An on/off switch whose knob slides at a fixed speed, one step per UI
// update, and the switch that shows an icon at each end of its track.
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class FocusBorder;
class PseudoBorder;
class Svg;

enum class ToggleSize : uint32_t { Normal = 0, Large = 1 };

struct ToggleColors {
    theme::ThemeColor border, hover_background, floater, disabled_floater;
};

class Toggle : public Element {
public:
    // A size other than Large is Normal.
    Toggle(ResourceId id, Element* parent, ToggleSize size);
    ~Toggle() override;

    // Jumps, runs no callback; nothing when the state is unchanged.
    void set_checked(bool checked);
    bool is_checked() const { return checked; }
    void add_checked_callback(std::function<void(bool)> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Toggle"; }

    virtual ToggleColors get_unchecked_colors();
    virtual ToggleColors get_checked_colors();
    virtual void set_checked_internal(bool checked, bool animate, bool force, bool notify);

    float get_floater_left() const { return floater_left; }
    Element* get_floater() const { return floater; }
    PseudoBorder* get_pseudo_border() const { return pseudo_border; }
    FocusBorder* get_focus_border() const { return focus_border; }

protected:
    // The state styles of one part, in registration order.
    struct PartStyles {
        Style hover{ResourceId{0}}, focus{ResourceId{0}}, disabled{ResourceId{0}}, checked{ResourceId{0}},
            checked_hover{ResourceId{0}}, checked_focus{ResourceId{0}}, checked_disabled{ResourceId{0}};
        void add_to(Element& element);
    };
    // Writes a colour table into the parts' own styles (off) or their
    // "checked" styles (on).
    void apply_colors(const ToggleColors& colors, bool on);
    float target_left() const;
    void animate_step();
    void set_part_state(std::string_view state, bool enable);

    Element* floater = nullptr;
    PseudoBorder* pseudo_border = nullptr;
    FocusBorder* focus_border = nullptr;
    float floater_left = 0;
    int64_t last_update_time = 0;
    std::vector<std::function<void(bool)>> checked_callbacks;
    PartStyles toggle_styles, pseudo_border_styles, floater_styles;
    bool checked = false;
    ToggleSize size;
};

class IconToggle : public Toggle {
public:
    // The first icon sits at the off end (left), the second at the on end.
    IconToggle(ResourceId id, Element* parent, std::string_view first_icon_source,
               std::string_view second_icon_source, ToggleSize size);
    ~IconToggle() override;

    std::string_view get_type_name() override { return "IconToggle"; }
    ToggleColors get_unchecked_colors() override;
    // Then the icon of the knob's side opaque, the other at half.
    void set_checked_internal(bool checked, bool animate, bool force, bool notify) override;

    Svg* get_first_icon() const { return first_icon; }
    Svg* get_second_icon() const { return second_icon; }

protected:
    Svg* first_icon = nullptr;
    Svg* second_icon = nullptr;
};

}  // namespace zrvui
