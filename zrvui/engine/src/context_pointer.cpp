// Pointer input: hit tests, the hover chain, presses and clicks, drags,
// the wheel and the scroll bars, and the cursor.
#include <algorithm>

#include "layout_engine.h"
#include "rml/core.h"
#include "subtree_reach.h"
#include "top_layer.h"

namespace Rml {

namespace {

// Content scrolled per unit of wheel delta, before scaling by the dp ratio: at a ratio of 1.5 one
// unit moves 60 pixels.
constexpr float wheel_step_dp = 40.0f;
constexpr double smooth_scroll_seconds = 0.2;

// The topmost element under p, given in e's parent's content coordinates;
// visited counts the elements looked into.
Element* hit(Element& e, Vector2f p, uint64_t& visited) {
    if (e.GetPropertyKeyword(PropertyId::Display) == static_cast<int>(Style::Display::None)) return nullptr;
    // Text is never the answer; the element that holds it is.
    if (LayoutEngine::IsText(e)) return nullptr;
    // From the parent's content coordinates to this element's own, with its border box starting at
    // 0, 0.
    Vector2f local{p.x - e.layout.origin.x, p.y - e.layout.origin.y};
    Matrix2D transform = e.GetLocalTransform(), inverse;
    if (transform.a != 1 || transform.b != 0 || transform.c != 0 || transform.d != 1 || transform.e != 0 ||
        transform.f != 0) {
        // A transform without an inverse, such as a scale to zero, squeezes the element to no
        // area, so neither it nor its children can be hit.
        if (!transform.Invert(inverse)) return nullptr;
        local = inverse.Apply(local);
    }
    // Nothing of a subtree that reaches elsewhere is under the point.
    if (!subtree_reach::contains(subtree_reach::of(e), local)) return nullptr;
    // Counted after the cheap rejections, so the number reflects the boxes really searched.
    ++visited;
    Vector2f size = e.layout.box.GetSize(BoxArea::Border);
    // The right and bottom edges are excluded, so of two boxes that meet at x = 100 only the
    // second one contains that point. The result is used last, because children may stick out of
    // this box.
    bool inside = local.x >= 0 && local.y >= 0 && local.x < size.x && local.y < size.y;
    // A scroll container clips what it holds to its padding box.
    bool clips = LayoutEngine::IsScrollContainer(e);
    Vector2f corner = e.layout.box.GetPosition(BoxArea::Padding), padding = e.layout.box.GetSize(BoxArea::Padding);
    bool in_padding = local.x >= corner.x && local.y >= corner.y && local.x < corner.x + padding.x &&
                      local.y < corner.y + padding.y;
    if (!clips || in_padding) {
        // Paint order, topmost first: the engine's own children, then
        // positioned boxes, then the rest, later siblings above earlier ones.
        for (int i = e.GetNumChildren(true) - 1; i >= e.GetNumChildren(); --i)
            if (Element* found = hit(*e.GetChild(i), local, visited)) return found;
        // Ordinary children move with the scroll, while the engine's own children above were
        // tested without it. At a scroll of 300, a point 20 below the top is at 320 in the
        // content.
        Vector2f content{local.x + e.layout.scroll.x, local.y + e.layout.scroll.y};
        // Of a long column only the children near the point are looked at.
        const auto [first, last] = subtree_reach::children_near(e, content.y - 1, content.y + 1);
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass takes only positioned children and the second only the others, each
            // from the last sibling to the first, so the first hit is the topmost.
            for (int i = last - 1; i >= first; --i) {
                Element& child = *e.GetChild(i);
                bool positioned = child.GetPropertyKeyword(PropertyId::Position) > 0;
                if (positioned != (pass == 0)) continue;
                if (Element* found = hit(child, content, visited)) return found;
            }
        }
    }
    if (!inside) return nullptr;
    // This check and the next rule out only the element itself. Its children have been tried
    // already, so a visible child of a hidden element can still be found.
    if (e.GetPropertyKeyword(PropertyId::PointerEvents) == static_cast<int>(Style::PointerEvents::None)) return nullptr;
    if (e.GetPropertyKeyword(PropertyId::Visibility) != static_cast<int>(Style::Visibility::Visible)) return nullptr;
    return &e;
}

// Starts at the element itself and climbs, so any part inside a bar counts. Null gives false.
bool in_scrollbar(const Element* e) {
    for (; e; e = e->GetParentNode())
        if (e->GetTagName() == "scrollbarvertical" || e->GetTagName() == "scrollbarhorizontal") return true;
    return false;
}

// The scroll container is the parent of the scroll bar element. Null when the part is not inside a
// bar.
Element* scroll_owner(Element* part) {
    for (Element* e = part; e; e = e->GetParentNode())
        if (e->GetTagName() == "scrollbarvertical" || e->GetTagName() == "scrollbarhorizontal") return e->GetParentNode();
    return nullptr;
}

}  // namespace

Element* Context::GetElementAtPoint(Vector2f point) const {
    // Restarted for each query, then summed over the raised boxes and documents searched.
    hit_tested_elements = 0;
    // Raised boxes are above everything; the latest raised is the topmost.
    std::vector<Element*> raised = top_layer::elements(this);
    for (auto it = raised.rbegin(); it != raised.rend(); ++it) {
        Element* parent = (*it)->GetParentNode();
        if (!parent || !(*it)->IsVisibleInTree()) continue;
        // The hit test wants the point in the parent's content coordinates: relative to the
        // parent's border corner, plus its scroll unless the box is one of the engine's own
        // children. Ancestors are not walked, so their clipping does not hide a raised box.
        Vector2f corner = parent->GetAbsoluteOffset(BoxArea::Border);
        Vector2f local{point.x - corner.x, point.y - corner.y};
        if (!(*it)->IsNonDomElement()) local = {local.x + parent->layout.scroll.x, local.y + parent->layout.scroll.y};
        if (Element* found = hit(**it, local, hit_tested_elements)) return found;
    }
    for (int i = GetNumDocuments() - 1; i >= 0; --i) {
        ElementDocument* document = GetDocument(i);
        // Brings the layout up to date first, so that the test does not run on old boxes.
        // Documents below a hit are not updated here.
        document->UpdateDocument();
        if (Element* found = hit(*document, point, hit_tested_elements)) return found;
    }
    return nullptr;
}

Element* Context::GetHoverElement() const {
    auto alive = hover.lock();
    return alive ? *alive : nullptr;
}

Dictionary Context::MouseParameters(int button) const {
    Dictionary parameters = {{"mouse_x", static_cast<float>(mouse_position.x)},
                             {"mouse_y", static_cast<float>(mouse_position.y)}};
    // Moves and hover changes pass -1 and get no button entry.
    if (button >= 0) parameters["button"] = button;
    return parameters;
}

void Context::UpdateHover(int modifiers) {
    // With the pointer outside, nothing is found, so the whole old chain leaves by the same path
    // as a normal change.
    Element* found = mouse_inside ? GetElementAtPoint({static_cast<float>(mouse_position.x),
                                                       static_cast<float>(mouse_position.y)})
                                  : nullptr;
    Element* old = GetHoverElement();
    if (found != old) {
        // An element stays hovered while the pointer is over it or anything
        // inside it: only the elements that leave the chain hear mouse-out,
        // innermost first, and only those that join it hear mouse-over,
        // outermost first.
        std::vector<Handle> chain;
        // Holds handles and not pointers, because listeners called below may destroy any of these
        // elements. The innermost element comes first.
        for (Element* e = found; e; e = e->GetParentNode()) chain.push_back(e->GetObserver());
        auto holds = [](const std::vector<Handle>& list, const std::shared_ptr<Element* const>& alive) {
            return std::any_of(list.begin(), list.end(), [&](const Handle& h) { return h.lock() == alive; });
        };
        // Both lists are settled before the first event, so listeners cannot change who is told.
        // Moving from a button to a link in the same box, the button leaves and the link joins,
        // while the box hears nothing.
        std::vector<Handle> left, joined;
        for (const Handle& h : hover_chain)
            if (auto alive = h.lock(); alive && !holds(chain, alive)) left.push_back(h);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (auto alive = it->lock(); alive && !holds(hover_chain, alive)) joined.push_back(*it);
        Dictionary parameters = MouseParameters(-1);
        for (const Handle& h : left)
            if (auto alive = h.lock()) (*alive)->DispatchEvent(EventId::Mouseout, parameters);
        // A second pass, so that during Mouseout the elements leaving still have their hover
        // class.
        for (const Handle& h : left)
            if (auto alive = h.lock()) (*alive)->SetPseudoClass("hover", false);
        for (const Handle& h : chain)
            if (auto alive = h.lock()) (*alive)->SetPseudoClass("hover", true);
        // Set before Mouseover is sent, so that listeners asking for the hovered element get the
        // new one. It must also come before the move below, which empties chain.
        hover = chain.empty() ? Handle() : chain.front();
        hover_chain = std::move(chain);
        for (const Handle& h : joined)
            if (auto alive = h.lock()) (*alive)->DispatchEvent(EventId::Mouseover, parameters);
    }
    (void)modifiers;
    // Asked again, since the listeners above may have destroyed the element that was found.
    Element* current = GetHoverElement();
    String cursor;
    // While a bar is dragged its cursor stays, even when the pointer strays off the bar.
    if (bar_drag || in_scrollbar(current)) {
        cursor = "rmlui-scrollbar";
    } else if (current) {
        const Property* p = current->GetProperty(PropertyId::Cursor);
        cursor = p ? p->Get<String>() : String();
    }
    // The system is called only when the name changes, not at every move or update.
    if (cursor != cursor_name) {
        cursor_name = cursor;
        GetSystemInterface()->SetMouseCursor(cursor);
    }
}

bool Context::ProcessMouseMove(int x, int y, int key_modifier_state) {
    mouse_position = {x, y};
    mouse_inside = true;
    // A bar drag takes the move for itself: hover stays as it was and no mouse events are sent.
    if (bar_drag) {
        auto alive = bar_drag->container.lock();
        if (!alive) {
            // The container has been destroyed, so the drag ends and the move goes on as an
            // ordinary one.
            bar_drag.reset();
        } else {
            Element& container = **alive;
            const Vector2f& client = container.layout.client_size;
            const Vector2f& total = container.layout.scroll_size;
            float along = bar_drag->vertical ? client.y : client.x;
            float content = bar_drag->vertical ? total.y : total.x;
            float moved = static_cast<float>(bar_drag->vertical ? y : x) - bar_drag->start_mouse;
            // The bar travels the track while the content travels its range.
            float travel = along - along * along / std::max(content, 1.0f);
            // With 200 visible of 800, the bar is 200 * 200 / 800 = 50 long and travels 150 while
            // the content travels 600, so 30 pixels of mouse movement scroll by 120.
            float range = content - along;
            // Worked out from the scroll at the press and not from the last move, so rounding does
            // not add up. When the content fits, travel is not positive and the scroll stays where
            // it started.
            float scroll = bar_drag->start_scroll + (travel > 0 ? moved * range / travel : 0);
            if (bar_drag->vertical) container.SetScrollTop(scroll);
            else container.SetScrollLeft(scroll);
            return false;
        }
    }
    UpdateHover(key_modifier_state);
    Element* target = GetHoverElement();
    Dictionary parameters = MouseParameters(-1);
    if (target) target->DispatchEvent(EventId::Mousemove, parameters);
    // Locked after Mousemove, whose listeners may have destroyed the element.
    if (auto dragged = drag_element.lock()) {
        parameters["button"] = 0;
        // Dragstart waits for the first move after the press, however short, so a press without
        // movement can still become a click.
        if (!drag_started) {
            drag_started = true;
            (*dragged)->DispatchEvent(EventId::Dragstart, parameters);
        }
        if (auto still = drag_element.lock()) (*still)->DispatchEvent(EventId::Drag, parameters);
    }
    // True when nothing was under the pointer, so the caller may use the event itself. The pointer
    // is only compared here, not followed.
    return target == nullptr;
}

bool Context::ProcessMouseButtonDown(int button_index, int key_modifier_state) {
    // The press goes to what is under the pointer now, even if boxes have moved since the last
    // mouse event.
    UpdateHover(key_modifier_state);
    Element* target = GetHoverElement();
    if (!target) return true;
    // Taken before anything below can run a listener that destroys the target.
    Handle target_handle = target->GetObserver();

    // Scrolling by the bar, moving focus and starting a drag belong to button 0; other buttons
    // only set the active state and send Mousedown.
    if (button_index == 0) {
        if (Element* owner = scroll_owner(target); owner && (target->GetTagName() == "sliderbar" ||
                                                             target->GetTagName() == "slidertrack")) {
            bool vertical = target->GetParentNode()->GetTagName() == "scrollbarvertical";
            if (target->GetTagName() == "slidertrack") {
                // A press on the track pages towards the pointer.
                Vector2f bar = target->GetAbsoluteOffset();
                float page = vertical ? owner->GetClientHeight() : owner->GetClientWidth();
                // The press is on the track, so the bar has to be looked up among the track's
                // siblings to tell which side of it was pressed.
                for (int i = 0; i < target->GetParentNode()->GetNumChildren(); ++i) {
                    Element* part = target->GetParentNode()->GetChild(i);
                    if (part->GetTagName() != "sliderbar") continue;
                    bar = part->GetAbsoluteOffset();
                }
                // Before the bar pages back, otherwise forward. With 200 visible and a scroll of
                // 300, a press above the bar asks for 100 and one below it for 500.
                bool before = vertical ? mouse_position.y < bar.y : mouse_position.x < bar.x;
                if (vertical) owner->SetScrollTop(owner->GetScrollTop() + (before ? -page : page));
                else owner->SetScrollLeft(owner->GetScrollLeft() + (before ? -page : page));
            } else {
                // Remembers the pointer and the scroll at the press; ProcessMouseMove derives each
                // new scroll from these two.
                bar_drag = BarDrag{owner->GetObserver(), vertical,
                                   static_cast<float>(vertical ? mouse_position.y : mouse_position.x),
                                   vertical ? owner->GetScrollTop() : owner->GetScrollLeft()};
            }
        }
        // Focus goes to the nearest element, from the target outwards, that accepts it, so a press
        // on a button's inner part focuses the button.
        for (Element* e = target; e; e = e->GetParentNode()) {
            if (e->GetPropertyKeyword(PropertyId::Focus) == static_cast<int>(Style::Focus::None)) continue;
            if (e->Focus()) break;
        }
    }
    // A focus or blur listener has destroyed the target. The press still counts as used, but no
    // Mousedown follows.
    if (target_handle.expired()) return false;

    active_chain.clear();
    for (Element* e = target; e; e = e->GetParentNode()) {
        e->SetPseudoClass("active", true);
        // Recorded so that the release can clear the class from these same elements, wherever the
        // pointer is by then.
        active_chain.push_back(e->GetObserver());
    }
    pressed = target_handle;
    target->DispatchEvent(EventId::Mousedown, MouseParameters(button_index));

    if (button_index == 0) {
        drag_started = false;
        drag_element.reset();
        // The Mousedown listeners may have destroyed the target, in which case no drag is
        // prepared.
        if (auto alive = target_handle.lock()) {
            // The nearest element outwards with a drag setting is the one dragged. Nothing is sent
            // yet; the first move sends Dragstart.
            for (Element* e = *alive; e; e = e->GetParentNode()) {
                if (e->GetPropertyKeyword(PropertyId::Drag) > 0) {
                    drag_element = e->GetObserver();
                    break;
                }
            }
        }
    }
    return false;
}

bool Context::ProcessMouseButtonUp(int button_index, int key_modifier_state) {
    // Read before the reset, as it decides below whether Mouseup and Click are sent.
    bool was_bar_drag = button_index == 0 && bar_drag.has_value();
    // Ended before the hover update, so that the cursor is chosen again from the element under the
    // pointer.
    if (was_bar_drag) bar_drag.reset();
    UpdateHover(key_modifier_state);
    Element* target = GetHoverElement();
    Dictionary parameters = MouseParameters(button_index);
    // Letting go of a scroll bar sends neither Mouseup nor Click to whatever lies under the
    // pointer.
    if (target && !was_bar_drag) {
        Handle target_handle = target->GetObserver();
        target->DispatchEvent(EventId::Mouseup, parameters);
        auto alive = target_handle.lock();
        auto pressed_alive = pressed.lock();
        // A click needs the press and the release on the same element, still alive after Mouseup,
        // with no drag begun in between.
        if (button_index == 0 && alive && pressed_alive == alive && !drag_started)
            (*alive)->DispatchEvent(EventId::Click, parameters);
    }
    if (button_index == 0) {
        // Dragend is sent only to an element that got a Dragstart. The flag is cleared after this
        // and after the click check, since both read it.
        if (auto dragged = drag_element.lock(); dragged && drag_started)
            (*dragged)->DispatchEvent(EventId::Dragend, parameters);
        drag_element.reset();
        drag_started = false;
    }
    for (const Handle& h : active_chain)
        if (auto alive = h.lock()) (*alive)->SetPseudoClass("active", false);
    active_chain.clear();
    pressed.reset();
    return target == nullptr;
}

bool Context::ProcessMouseWheel(float wheel_delta, int key_modifier_state) {
    return ProcessMouseWheel(Vector2f{0, wheel_delta}, key_modifier_state);
}

// The innermost scroll container under the pointer that can still move
// that way takes the wheel.
bool Context::ProcessMouseWheel(Vector2f wheel_delta, int key_modifier_state) {
    UpdateHover(key_modifier_state);
    Element* target = GetHoverElement();
    if (!target) return true;
    // A listener that stops the event also stops the scrolling.
    if (!target->DispatchEvent(EventId::Mousescroll,
                               {{"wheel_delta_x", wheel_delta.x}, {"wheel_delta_y", wheel_delta.y}}))
        return false;
    float step = wheel_step_dp * dp_ratio;
    for (Element* e = target; e; e = e->GetParentNode()) {
        if (!LayoutEngine::IsScrollContainer(*e)) continue;
        bool scrollable_y = e->GetPropertyKeyword(PropertyId::OverflowY) >= 2;
        bool scrollable_x = e->GetPropertyKeyword(PropertyId::OverflowX) >= 2;
        // Kept to tell whether the setters changed anything. A container already at its end stays
        // put, and the loop goes on to the next one outwards.
        Vector2f before{e->GetScrollLeft(), e->GetScrollTop()};
        if (scrollable_y && wheel_delta.y != 0) e->SetScrollTop(before.y + wheel_delta.y * step);
        if (scrollable_x && wheel_delta.x != 0) e->SetScrollLeft(before.x + wheel_delta.x * step);
        // One container takes the whole wheel step; what it could not use is not passed on.
        if (e->GetScrollLeft() != before.x || e->GetScrollTop() != before.y) return false;
    }
    return true;
}

// Clears the hover chain by way of UpdateHover. Update leaves hover alone from then on, until a
// mouse move sets mouse_inside again.
bool Context::ProcessMouseLeave() {
    mouse_inside = false;
    UpdateHover(0);
    return true;
}

void Context::ScrollSmoothly(Element* container, Vector2f target) {
    Handle handle = container->GetObserver();
    // At most one animation per container, or two would pull it to different targets in the same
    // update. Entries of destroyed containers do not match here; StepScrollAnimations drops them.
    std::erase_if(scroll_animations, [&](const ScrollAnimation& a) { return a.container.lock() == handle.lock(); });
    // Starts from the present scroll, so a new target given midway carries on without a jump.
    scroll_animations.push_back({handle, {container->GetScrollLeft(), container->GetScrollTop()}, target,
                                 GetSystemInterface()->GetElapsedTime()});
}

void Context::StepScrollAnimations() {
    double now = GetSystemInterface()->GetElapsedTime();
    std::vector<ScrollAnimation> running;
    for (const ScrollAnimation& a : scroll_animations) {
        auto alive = a.container.lock();
        if (!alive) continue;
        // Clamped, so a late update ends the animation and does not overshoot. Progress depends on
        // time and not on how often Update runs.
        double t = std::clamp((now - a.start_time) / smooth_scroll_seconds, 0.0, 1.0);
        // Fast at first and slowing towards the end: halfway in time gives 1 - 0.5 * 0.5 * 0.5 =
        // 0.875, so a scroll from 0 to 400 is at 350 after 0.1 seconds.
        float eased = static_cast<float>(1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t));
        // The last step uses the target itself, so float rounding cannot leave the scroll slightly
        // off.
        Vector2f at = t >= 1.0 ? a.target
                               : Vector2f{a.start.x + (a.target.x - a.start.x) * eased,
                                          a.start.y + (a.target.y - a.start.y) * eased};
        (*alive)->SetScrollLeft(at.x);
        (*alive)->SetScrollTop(at.y);
        if (t < 1.0) running.push_back(a);
    }
    // Finished animations and those of destroyed containers were not copied, so they end here.
    scroll_animations = std::move(running);
}

}  // namespace Rml
