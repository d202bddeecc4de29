#pragma once
// Tells an element when the pointer enters or leaves its box, over the
// element itself or anything inside it, and when the focus moves onto
// anything inside it. The engine sends focus to the deepest element only;
// this listens in the capture phase, which every event of the subtree
// passes, and finds on mouse-out where the pointer went.
#include <functional>

#include "rml/context.h"
#include "rml/element.h"
#include "rml/event.h"
#include "zrvui/ui_context.h"

namespace zrvui {

class SubtreeWatcher : public Rml::EventListener {
public:
    SubtreeWatcher(Rml::Element* element, std::function<void(bool)> on_hover, std::function<void()> on_focus)
        : element(element), on_hover(std::move(on_hover)), on_focus(std::move(on_focus)) {
        for (Rml::EventId id : events) element->AddEventListener(id, this, true);
    }
    ~SubtreeWatcher() override {
        for (Rml::EventId id : events) element->RemoveEventListener(id, this, true);
    }
    SubtreeWatcher(const SubtreeWatcher&) = delete;
    SubtreeWatcher& operator=(const SubtreeWatcher&) = delete;

    void ProcessEvent(Rml::Event& event) override {
        Rml::Element* target = event.GetTargetElement();
        if (target == nullptr || !(target == element || element->IsAncestorOf(target))) return;
        const Rml::EventId id = event.GetId();
        bool report_hover = false, report_focus = false;
        if (id == Rml::EventId::Mouseover) {
            report_hover = !hovered;
            hovered = true;
        } else if (id == Rml::EventId::Mouseout) {
            if (hovered && !pointer_inside(event)) {
                hovered = false;
                report_hover = true;
            }
        } else if (id == Rml::EventId::Focus) {
            report_focus = true;
        }
        if (!report_hover && !report_focus) return;

        // The reactions change elements: run them with the event's context open.
        const ContextId previous = try_close_current_context();
        const ContextId context = get_context_from_document(target->GetOwnerDocument());
        const bool opened = context != ContextId::null() && context.open_if_not_already();
        if (report_hover && on_hover) on_hover(hovered);
        if (report_focus && on_focus) on_focus();
        if (opened) context.close();
        if (previous != ContextId::null()) previous.open();
    }

private:
    static constexpr Rml::EventId events[] = {Rml::EventId::Mouseover, Rml::EventId::Mouseout, Rml::EventId::Focus};

    // Where the pointer is now: the engine has moved it before it sends
    // mouse-out, and hovers next what lies under it.
    bool pointer_inside(const Rml::Event& event) const {
        Rml::Context* context = element->GetContext();
        if (context == nullptr) return false;
        const Rml::Vector2f at{event.GetParameter<float>("mouse_x", -1.0f), event.GetParameter<float>("mouse_y", -1.0f)};
        Rml::Element* under = context->GetElementAtPoint(at);
        return under != nullptr && (under == element || element->IsAncestorOf(under));
    }

    Rml::Element* element;
    std::function<void(bool)> on_hover;
    std::function<void()> on_focus;
    bool hovered = false;
};

}  // namespace zrvui
