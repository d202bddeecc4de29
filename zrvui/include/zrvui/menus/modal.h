#pragma once
// A full-window panel in a UI context of its own: an overlay dimming what
// lies beneath, a bordered frame of a header bar and a body, menu actions
// bound to callbacks (Toggle closes it) and a bottom row of hints naming
// the inputs bound to those actions in the current player's profile.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zrvui/element.h"
#include "zrvui/document.h"
#include "zrvui/menu_actions.h"

namespace zrvui {

class ConfigHeaderFooter;

enum class ModalType : uint32_t { Default = 0 };

class ModalOverlay : public Element {
public:
    ModalOverlay(ResourceId id, Element* parent);
    ~ModalOverlay() override;
    void process_event(const Event& event) override {}
    std::string_view get_type_name() override { return "ModalOverlay"; }
};

// Device kind 0 controller, 1 keyboard, 2 no player (profile -1).
struct MenuHintProfile {
    int32_t device = 2;
    int32_t profile = -1;
    bool operator==(const MenuHintProfile&) const = default;
};
MenuHintProfile get_menu_hint_profile();

class Modal : public Element {
public:
    struct MenuActionEntry {
        std::function<void()> callback;
        std::string label;
    };

    // The context must be open on the calling thread.
    Modal(ResourceId id, Document* parent, ContextId context, ModalType type);
    ~Modal() override;
    // A new context holding a new modal; the context is closed again.
    static Modal* create_modal(ModalType type) { return create_in_new_context<Modal>(type); }
    template <typename T>
    static T* create_in_new_context(ModalType type) {
        ContextId context = create_context();
        context.open();
        T* modal = context.create_element<T>(context.get_root_element(), context, type);
        context.close();
        return modal;
    }

    virtual void open();
    // True when the modal closed.
    virtual bool close();

    // A non-empty label shows the action in the hints.
    void set_menu_action_callback(MenuAction action, std::function<void()> callback, std::string label);
    void remove_menu_action_callback(MenuAction action);
    void set_on_close_callback(std::function<void()> callback);
    void update_menu_action_hints();

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Modal"; }

    bool is_open = false;
    Element* frame = nullptr;
    ConfigHeaderFooter* header = nullptr;
    ModalOverlay* overlay = nullptr;
    Element* body = nullptr;
    Element* hint_bar = nullptr;
    ModalType modal_type;
    std::function<void()> on_close_callback;
    std::unordered_map<MenuAction, MenuActionEntry> menu_action_callbacks;
    int32_t hint_device = 2;
    int32_t hint_profile = -1;
    ContextId context;
};

}  // namespace zrvui
