#pragma once
// A plain box that turns left-button presses, drags and clicks on it into
// callbacks with the pointer position.
#include <functional>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class Clickable : public Element {
public:
    // Only a draggable one receives drag events.
    Clickable(ResourceId id, Element* parent, bool draggable);
    ~Clickable() override;

    void add_clicked_callback(std::function<void(float, float)> callback);
    void add_pressed_callback(std::function<void(float, float)> callback);
    void add_dragged_callback(std::function<void(float, float, DragPhase)> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Clickable"; }

protected:
    std::vector<std::function<void(float, float)>> clicked_callbacks;
    std::vector<std::function<void(float, float)>> pressed_callbacks;
    std::vector<std::function<void(float, float, DragPhase)>> dragged_callbacks;
};

}  // namespace zrvui
