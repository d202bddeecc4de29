/*
 * Sends engine events to widgets and checks what the listener turns them into. An engine event
 * reaches the widget's listener, which opens the widget's context, uses the event mask to decide
 * what is wanted and translates it into a library event. Recorders log what they receive, while
 * registered callbacks go into a queue that is drained separately. Some tests use the pointer
 * helper and a shown document; others dispatch directly to the engine element, which lets them
 * choose the parameters or leave them out.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

using namespace zrvui;
using zrvtest::Recorder;
using Rml::EventId;

namespace {

class EventsTest : public zrvtest::UiTest {};

TEST_F(EventsTest, AClickOnALabelIsAClickOfTheButton) {
    Recorder* button = item(root, "button", 200, 60, event_bit(EventType::Click));
    // The label's mask is 0, so the click passes it and is recorded by the button that contains
    // it.
    Recorder* label = id.create_element<Recorder>(button, 0u, &log, "label");
    label->set_height(20, Unit::Px);
    show();
    click(label);
    ASSERT_EQ(log.names(EventType::Click), std::vector<std::string>{"button"});
    const auto& at = std::get<EventClick>(log.entries.back().event.variant);
    // The helper clicks 2 units in from the label's top left corner. The event keeps that absolute
    // position and is not made relative to the button.
    EXPECT_FLOAT_EQ(at.x, label->get_absolute_left() + 2);
    EXPECT_FLOAT_EQ(at.y, label->get_absolute_top() + 2);
}

TEST_F(EventsTest, AContainerHearsItsDescendantsClicksButHoverAndFocusOnlyForItself) {
    const uint32_t mask = event_bit(EventType::Click) | event_bit(EventType::Hover) | event_bit(EventType::Focus);
    Recorder* container = box(root, "container", mask);
    Recorder* child = item(container, "child");
    show();
    // All five events go to the child. Only the click is taken from a descendant; hover and focus
    // are dropped unless the container itself is the target.
    for (EventId e : {EventId::Click, EventId::Mouseover, EventId::Focus, EventId::Mouseout, EventId::Blur})
        child->get_rml_element()->DispatchEvent(e, {});
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].event.type, EventType::Click);
    EXPECT_EQ(log.entries[0].element, "container");

    log.entries.clear();
    // The same four hover and focus events sent to the container itself now all arrive, with over
    // and focus as active and out and blur as inactive.
    for (EventId e : {EventId::Mouseover, EventId::Mouseout, EventId::Focus, EventId::Blur})
        container->get_rml_element()->DispatchEvent(e, {});
    std::vector<std::pair<EventType, bool>> got;
    for (const auto& entry : log.entries) {
        // Only hover and focus are expected here. Reading the wrong alternative of the variant
        // would throw, so the type is checked first.
        bool active = entry.event.type == EventType::Hover ? std::get<EventHover>(entry.event.variant).active
                                                            : std::get<EventFocus>(entry.event.variant).active;
        got.push_back({entry.event.type, active});
    }
    EXPECT_EQ(got, (std::vector<std::pair<EventType, bool>>{
                       {EventType::Hover, true}, {EventType::Hover, false}, {EventType::Focus, true},
                       {EventType::Focus, false}}));
    // A focusable element the pointer enters is remembered.
    EXPECT_EQ(root->last_hovered_element, nullptr);
    // The container was hovered above and was not remembered, although its mask asks for hover.
    Recorder* hoverable = item(root, "hoverable", 100, 40, event_bit(EventType::Hover));
    engine->Update();
    hoverable->get_rml_element()->DispatchEvent(EventId::Mouseover, {});
    EXPECT_EQ(root->last_hovered_element, hoverable);
}

TEST_F(EventsTest, CallbacksAreQueuedInOrderBeforeTheWidgetReacts) {
    Recorder* button = item(root, "button", 200, 60, event_bit(EventType::Click));
    button->register_callback(id, 0x80001000u, 11);
    button->register_callback(id, 0x80002000u, 22);
    show();
    // Empties the queue of anything the setup put there, so only the click's entries are counted.
    drain_callbacks();
    click(button);
    EXPECT_EQ(log.names(EventType::Click).size(), 1u);
    auto queued = drain_callbacks();
    // One click gives one queue entry for each registered callback, in order of registration,
    // while the widget itself hears it once.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].callback.callback, 0x80001000u);
    EXPECT_EQ(queued[1].callback.callback, 0x80002000u);
    for (const auto& q : queued) {
        EXPECT_EQ(q.resource, button->get_resource_id());
        // Each entry carries the context the callback was registered with, besides the widget's id
        // and the event.
        EXPECT_EQ(q.callback.context, id);
        ASSERT_EQ(q.event.type, EventType::Click);
        EXPECT_FLOAT_EQ(std::get<EventClick>(q.event.variant).x, button->get_absolute_left() + 2);
    }
}

TEST_F(EventsTest, KeysBecomeNavigateAndMenuActions) {
    const uint32_t nav = event_bit(EventType::Navigate), menu = event_bit(EventType::MenuAction);
    struct Case {
        uint32_t mask;
        int key;
        std::vector<EventType> events;
    };
    // The mask limits the translation: down with only the menu bit gives nothing, and neither does
    // escape with only the navigate bit. With both bits set a key still gives a single event, F17
    // a menu action and up a navigation.
    const Case cases[] = {
        {menu, Rml::Input::KI_RETURN, {EventType::MenuAction}},
        {menu, Rml::Input::KI_DOWN, {}},
        {menu, Rml::Input::KI_A, {}},
        {nav, Rml::Input::KI_LEFT, {EventType::Navigate}},
        {nav, Rml::Input::KI_ESCAPE, {}},
        {nav | menu, Rml::Input::KI_F17, {EventType::MenuAction}},
        {nav | menu, Rml::Input::KI_UP, {EventType::Navigate}},
        {0, Rml::Input::KI_RETURN, {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own element because the mask is given at creation; the element is
        // destroyed at the end of the pass.
        Recorder* e = item(root, "e", 100, 40, c.mask);
        log.entries.clear();
        e->get_rml_element()->DispatchEvent(EventId::Keydown, {{"key_identifier", c.key}});
        std::vector<EventType> got;
        for (const auto& entry : log.entries) got.push_back(entry.event.type);
        EXPECT_EQ(got, c.events) << c.mask << " " << c.key;
        // A failed EXPECT does not end the test, so the check for an empty result keeps entries[0]
        // from being read out of an empty log.
        if (c.key == Rml::Input::KI_F17 && !got.empty()) {
            EXPECT_EQ(std::get<EventMenuAction>(log.entries[0].event.variant).action, MenuAction::TabRight);
        }
        if (c.key == Rml::Input::KI_LEFT && !got.empty()) {
            EXPECT_EQ(std::get<EventNavigate>(log.entries[0].event.variant).direction, NavDirection::Left);
        }
        root->remove_child(e->get_resource_id(), true);
    }
}

// A navigation override that takes the key leaves nothing to translate.
class Swallower : public Recorder {
public:
    using Recorder::Recorder;
    bool handle_navigation_key(Rml::Event&) override { return true; }
};

TEST_F(EventsTest, AKeyTheNavigationOverrideTakesGivesNoEvent) {
    // The mask asks for both kinds of event, so an empty log can only come from the override, not
    // from the mask.
    const uint32_t mask = event_bit(EventType::Navigate) | event_bit(EventType::MenuAction);
    auto* e = id.create_element<Swallower>(root, mask, &log, "e");
    for (int k : {int(Rml::Input::KI_DOWN), int(Rml::Input::KI_RETURN)})
        e->get_rml_element()->DispatchEvent(EventId::Keydown, {{"key_identifier", k}});
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(EventsTest, PointerButtonsDragsAndChanges) {
    const uint32_t mask = event_bit(EventType::MouseButton) | event_bit(EventType::Drag) | event_bit(EventType::Text);
    Recorder* e = item(root, "e", 100, 40, mask);
    Rml::Element* rml = e->get_rml_element();
    // Buttons are numbered as the engine does it: 1 becomes Right and 2 becomes Middle.
    rml->DispatchEvent(EventId::Mousedown, {{"button", 1}, {"mouse_x", 5.0f}, {"mouse_y", 6.0f}});
    rml->DispatchEvent(EventId::Mouseup, {{"button", 2}});
    // Button 4 has no counterpart, and the next press names no button at all; both are dropped.
    rml->DispatchEvent(EventId::Mousedown, {{"button", 4}});
    rml->DispatchEvent(EventId::Mousedown, {});
    rml->DispatchEvent(EventId::Change, {});  // no value attribute: nothing
    rml->DispatchEvent(EventId::Dragstart, {{"mouse_x", 1.0f}});
    rml->DispatchEvent(EventId::Drag, {});
    rml->DispatchEvent(EventId::Dragend, {});
    // This sets the value attribute that the change event reads its text from, so the second
    // change does produce an event.
    e->set_input_text("typed");
    rml->DispatchEvent(EventId::Change, {});

    // Nine events go in. The two unusable presses and the first change fall out, which leaves six,
    // and the assertion protects the indexing below.
    ASSERT_EQ(log.entries.size(), 6u);
    const auto& down = std::get<EventMouseButton>(log.entries[0].event.variant);
    EXPECT_EQ(down.button, MouseButton::Right);
    EXPECT_TRUE(down.pressed);
    EXPECT_FLOAT_EQ(down.x, 5.0f);
    EXPECT_FLOAT_EQ(down.y, 6.0f);
    const auto& up = std::get<EventMouseButton>(log.entries[1].event.variant);
    EXPECT_EQ(up.button, MouseButton::Middle);
    EXPECT_FALSE(up.pressed);
    EXPECT_EQ(std::get<EventDrag>(log.entries[2].event.variant).phase, DragPhase::Start);
    EXPECT_FLOAT_EQ(std::get<EventDrag>(log.entries[2].event.variant).x, 1.0f);
    EXPECT_EQ(std::get<EventDrag>(log.entries[3].event.variant).phase, DragPhase::Move);
    EXPECT_EQ(std::get<EventDrag>(log.entries[4].event.variant).phase, DragPhase::End);
    EXPECT_EQ(std::get<EventText>(log.entries[5].event.variant).text, "typed");
}

TEST_F(EventsTest, FocusMarksAChangeUnlessTheDocumentItselfGainsIt) {
    Recorder* a = item(root, "a", 100, 40, event_bit(EventType::Focus));
    show();
    // Focus on the document itself must leave the flag off; focus on a widget turns it on.
    ASSERT_TRUE(document->Focus());
    EXPECT_FALSE(root->focus_changed);
    ASSERT_TRUE(a->focus());
    EXPECT_TRUE(root->focus_changed);
    EXPECT_EQ(log.names(EventType::Focus), std::vector<std::string>{"a"});
}

// The listener runs the widget in its own context and gives the thread back
// the context it had open.
class ContextRecorder : public Recorder {
public:
    using Recorder::Recorder;
    void process_event(const Event& event) override {
        // Notes the context that is open at the moment of the call, before the base class logs the
        // event.
        seen.push_back(get_current_context());
        Recorder::process_event(event);
    }
    std::vector<ContextId> seen;
};

TEST_F(EventsTest, TheListenerOpensTheEventsContext) {
    auto* e = id.create_element<ContextRecorder>(root, event_bit(EventType::Click), &log, "e");
    // Closes the fixture's context so that the widget's own context is not open when the events
    // arrive.
    id.close();
    ContextId other = create_context();
    other.open();
    e->get_rml_element()->DispatchEvent(EventId::Click, {});
    // The widget saw its own context although the other one was open, and the next line shows the
    // other one open again.
    EXPECT_EQ(e->seen, std::vector<ContextId>{id});
    EXPECT_EQ(get_current_context(), other);
    other.close();
    // With no context open the event is still handled, and afterwards none may be left open: the
    // attempt to close one returns null.
    e->get_rml_element()->DispatchEvent(EventId::Click, {});
    EXPECT_EQ(e->seen.size(), 2u);
    EXPECT_EQ(try_close_current_context(), ContextId::null());
    // Restores the context that this test closed near its start.
    id.open();
}

}  // namespace
