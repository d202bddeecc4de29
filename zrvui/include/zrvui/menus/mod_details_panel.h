#pragma once
// The selected mod's details beside the mod list: thumbnail, name and
// version, authors and description, the enable switch with the line that
// says why it is locked, and "Configure". Its owner decides what it shows.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zrv/mods/mod_context.h"
#include "zrvui/element.h"

namespace zrvui {

class Button;
class Container;
class Image;
class Label;
class ScrollContainer;
class Toggle;

class ModDetailsPanel : public Element {
public:
    ModDetailsPanel(ResourceId id, Element* parent);
    ~ModDetailsPanel() override;

    // message_code: an unsupported-mod reason, 0 for none.
    void set_mod_details(const zrv::mods::ModDetails& details, const std::string& thumbnail, bool mod_enabled,
                         bool toggle_enabled, bool show_message, bool configure_enabled, uint32_t message_code);
    void set_mod_toggled_callback(std::function<void(bool)> callback);
    void set_mod_configure_pressed_callback(std::function<void()> callback);
    void disable_toggle();

    std::string_view get_type_name() override { return "ModDetailsPanel"; }

    zrv::mods::ModDetails details;
    Container* thumbnail_container = nullptr;
    Image* thumbnail_image = nullptr;
    Container* header_container = nullptr;
    Container* header_details_container = nullptr;
    Label* title_label = nullptr;
    Label* version_label = nullptr;
    ScrollContainer* body_container = nullptr;
    Label* description_label = nullptr;
    Label* authors_label = nullptr;
    Container* buttons_container = nullptr;
    Container* enable_container = nullptr;
    Toggle* enable_toggle = nullptr;
    Label* enable_label = nullptr;
    Button* configure_button = nullptr;
    std::function<void(bool)> mod_toggled_callback;
    std::function<void()> mod_configure_pressed_callback;
};

// "Authors:", then the names after a blank, separated by ", ".
std::string authors_text(const std::vector<std::string>& authors);

}  // namespace zrvui
