#pragma once
// One entry of the launcher's option list: a full-width focusable button
// with a large title whose colour pulses while it has focus.
#include <functional>
#include <string>
#include <string_view>

#include "zrvui/widget_states.h"

namespace zrvui {

class Label;

enum class GameOptionsMenuLayout : uint32_t { Left = 0, Center = 1, Right = 2 };

class GameOption : public Element {
public:
    GameOption(ResourceId id, Element* parent, std::string_view title, std::function<void()> callback,
               GameOptionsMenuLayout layout);
    ~GameOption() override;

    void set_title(std::string_view title);
    void set_callback(std::function<void()> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "GameOption"; }

    const std::string& get_title() const { return title; }
    Label* get_title_label() const { return title_label; }

protected:
    std::string title;
    std::function<void()> callback;
    Label* title_label = nullptr;
    StateStyles states;
};

}  // namespace zrvui
