#pragma once
// A one-line text field, plain or masked as a password, on the engine's own
// input control (caret, selection, clipboard): it keeps the last text the
// engine reported and hands every change to its listeners.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class TextInput : public Element {
public:
    // text_visible false makes a password field.
    TextInput(ResourceId id, Element* parent, bool text_visible);
    ~TextInput() override;

    // Replaces what the field shows; runs no callback.
    void set_text(std::string_view text) override;
    const std::string& get_text() const { return text; }
    void add_text_changed_callback(std::function<void(const std::string&)> callback);
    void set_focus_callback(std::function<void(bool)> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "TextInput"; }

protected:
    std::string text;
    std::vector<std::function<void(const std::string&)>> text_changed_callbacks;
    std::function<void(bool)> focus_callback;
    Style focus_style{ResourceId{0}};
};

}  // namespace zrvui
