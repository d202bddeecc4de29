/*
 * Checks how events travel and how the focus steers keys. The first group sends events straight to
 * elements and reads from recording listeners which element heard them, in which phase, and
 * whether someone stopped them. The second group moves the focus and feeds keys and text through
 * the context, which picks the target, and which answers false when an event was consumed. Return
 * and Tab show what the context does itself with a key that nobody stopped.
 */
#include "engine_fixture.h"

using namespace Rml;
using zrvtest::EngineTest;
using zrvtest::RecordingListener;

class EventsTest : public EngineTest {};

TEST_F(EventsTest, ClickOnLabelBubblesToButtonWithPhasesAndTargets) {
    Element* button = add(document, "button");
    Element* label = add(button, "div");
    RecordingListener on_button, on_label, capture_on_document;
    button->AddEventListener(EventId::Click, &on_button);
    label->AddEventListener(EventId::Click, &on_label);
    // The last argument asks for the capture phase, so the document hears the click on the way
    // down instead of as it bubbles up.
    document->AddEventListener(EventId::Click, &capture_on_document, true);

    // True means that no listener stopped the event.
    EXPECT_TRUE(label->DispatchEvent(EventId::Click, {{"mouse_x", 3.0f}}));

    ASSERT_EQ(capture_on_document.heard.size(), 1u);
    EXPECT_EQ(capture_on_document.heard[0].phase, EventPhase::Capture);
    ASSERT_EQ(on_label.heard.size(), 1u);
    EXPECT_EQ(on_label.heard[0].phase, EventPhase::Target);
    EXPECT_EQ(on_label.heard[0].target, label);
    ASSERT_EQ(on_button.heard.size(), 1u);
    // Compared as a number, so the bubble phase has to keep the value 4 and not just its name.
    EXPECT_EQ(static_cast<int>(on_button.heard[0].phase), 4);
    // The target stays the label where the event started, while the current element is the one
    // whose listener is running.
    EXPECT_EQ(on_button.heard[0].target, label);
    EXPECT_EQ(on_button.heard[0].current, button);
    EXPECT_FLOAT_EQ(on_button.parameters["mouse_x"].Get<float>(), 3.0f);
}

TEST_F(EventsTest, StopPropagationKeepsTheEventFromAncestors) {
    Element* button = add(document, "button");
    Element* label = add(button, "div");
    RecordingListener on_button, on_label;
    // The recorder then stops the event after noting it, so the label still counts one.
    on_label.stop = true;
    button->AddEventListener("click", &on_button);
    label->AddEventListener("click", &on_label);

    // Uses the names instead of ids, which reach the same event, and false reports that it was
    // stopped.
    EXPECT_FALSE(label->DispatchEvent("click", {}));
    EXPECT_EQ(on_label.heard.size(), 1u);
    EXPECT_TRUE(on_button.heard.empty());
}

TEST_F(EventsTest, ListenerAddedTwiceIsCalledOnceAndRemovalStopsIt) {
    Element* button = add(document, "button");
    RecordingListener listener;
    button->AddEventListener(EventId::Click, &listener);
    // The same listener for the same event and phase is registered once, so one removal below is
    // enough to silence it.
    button->AddEventListener(EventId::Click, &listener);
    button->DispatchEvent(EventId::Click, {});
    EXPECT_EQ(listener.heard.size(), 1u);

    button->RemoveEventListener(EventId::Click, &listener);
    button->DispatchEvent(EventId::Click, {});
    EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(EventsTest, FocusAndBlurStayAtTheirTarget) {
    Element* outer = add(document, "div");
    Element* inner = add(outer, "div");
    RecordingListener on_outer;
    outer->AddEventListener(EventId::Focus, &on_outer);
    ASSERT_TRUE(inner->Focus());
    // Focus events do not bubble: the parent hears nothing when its child takes the focus.
    EXPECT_TRUE(on_outer.heard.empty());
    EXPECT_TRUE(inner->IsPseudoClassSet("focus"));
}

TEST_F(EventsTest, ListenerThatDestroysItsElementEndsTheDispatchSafely) {
    // Removes and frees the element whose listener is running. RemoveChild hands over the
    // ownership, and the reset destroys the element while the dispatch is still under way.
    struct Destroyer : EventListener {
        void ProcessEvent(Event& event) override {
            Element* target = event.GetCurrentElement();
            owned = target->GetParentNode()->RemoveChild(target);
            owned.reset();
        }
        ElementPtr owned;
    } destroyer;
    Element* victim = add(document, "div");
    RecordingListener on_document;
    victim->AddEventListener(EventId::Click, &destroyer);
    document->AddEventListener(EventId::Click, &on_document);
    victim->DispatchEvent(EventId::Click, {});
    EXPECT_EQ(document->GetNumChildren(), 0);
    // The event still goes on to the document although its target is gone, so the dispatch cannot
    // depend on the element staying alive between listeners.
    EXPECT_EQ(on_document.heard.size(), 1u);
}

TEST_F(EventsTest, EventIdsKeepTheirNumbers) {
    // Each pair is checked both ways, name to number and number to name, so renumbering the enum
    // or changing a name fails here.
    const std::pair<const char*, int> ids[] = {
        {"mousedown", 1}, {"mouseover", 3}, {"mouseout", 4}, {"focus", 5},  {"blur", 6},     {"keydown", 7},
        {"mouseup", 10},  {"click", 11},    {"drag", 19},    {"dragstart", 20}, {"dragend", 24}, {"change", 30},
    };
    for (const auto& [name, id] : ids) {
        EXPECT_EQ(static_cast<int>(GetEventId(name)), id) << name;
        EXPECT_EQ(GetEventType(static_cast<EventId>(id)), name);
    }
    EventId custom = GetEventId("zrv-custom");
    // An unknown name gets an id of its own at or beyond the built-in range, so it cannot clash
    // with one of those. Asking again must give the same id, or listeners and senders would miss
    // each other.
    EXPECT_GE(static_cast<int>(custom), static_cast<int>(EventId::NumDefinedIds));
    EXPECT_EQ(GetEventId("zrv-custom"), custom);
}

class FocusTest : public EngineTest {};

TEST_F(FocusTest, FocusIsRefusedForFocusNoneHiddenAndDetachedElements) {
    Element* a = add(document, "div");
    // Gives the focus to an ordinary element first, so the end of the test can tell a plain
    // refusal from one that also clears the focus.
    ASSERT_TRUE(a->Focus());

    Element* refusing = add(document, "div");
    refusing->SetProperty("focus", "none");
    EXPECT_FALSE(refusing->Focus());
    Element* hidden_parent = add(document, "div");
    hidden_parent->SetProperty("display", "none");
    // The child has no display setting of its own; the hidden parent is enough to refuse it.
    EXPECT_FALSE(add(hidden_parent, "div")->Focus());
    Element* invisible = add(document, "div");
    invisible->SetProperty("visibility", "hidden");
    EXPECT_FALSE(invisible->Focus());
    ElementPtr loose = document->CreateElement("div");
    // A detached element has no context that could hold the focus.
    EXPECT_FALSE(loose->Focus());

    EXPECT_EQ(context->GetFocusElement(), a);
}

TEST_F(FocusTest, FocusNoneIsInheritedFromASheetRule) {
    auto sheet = Factory::InstanceStyleSheetString(".locked { focus: none; }");
    document->SetStyleSheetContainer(sheet);
    Element* box = add(document, "div");
    box->SetClass("locked", true);
    Element* child = add(box, "div");
    // The rule matches only the box, so the child's refusal comes from inheritance.
    EXPECT_FALSE(child->Focus());
    box->SetClass("locked", false);
    // Once the class is gone the child accepts the focus at once, with no Update called between.
    EXPECT_TRUE(child->Focus());
}

TEST_F(FocusTest, FocusMoveSendsBlurThenFocus) {
    Element* a = add(document, "div");
    Element* b = add(document, "div");
    RecordingListener on_a, on_b;
    // Each listener hears one kind of event, so the focus that a receives first is not counted.
    a->AddEventListener(EventId::Blur, &on_a);
    b->AddEventListener(EventId::Focus, &on_b);
    a->Focus();
    b->Focus();
    ASSERT_EQ(on_a.heard.size(), 1u);
    ASSERT_EQ(on_b.heard.size(), 1u);
    EXPECT_FALSE(a->IsPseudoClassSet("focus"));
    EXPECT_TRUE(b->IsPseudoClassSet("focus"));
}

TEST_F(FocusTest, RemovingTheFocusedSubtreeClearsFocus) {
    Element* box = add(document, "div");
    Element* leaf = add(box, "div");
    leaf->Focus();
    // Keeping the returned pointer keeps the whole subtree alive. If it were dropped, the leaf
    // would be freed and the last check would read a dead element.
    ElementPtr removed = document->RemoveChild(box);
    EXPECT_EQ(context->GetFocusElement(), nullptr);
    EXPECT_FALSE(leaf->IsPseudoClassSet("focus"));
}

TEST_F(FocusTest, KeysGoToTheFocusLeafWithIdentifiersAndModifiers) {
    Element* leaf = add(document, "div");
    RecordingListener on_document;
    document->AddEventListener(EventId::Keydown, &on_document);

    // Without focus the document hears the key as its target.
    context->ProcessKeyDown(Input::KI_UP, 0);
    ASSERT_EQ(on_document.heard.size(), 1u);
    EXPECT_EQ(on_document.heard[0].target, document);

    leaf->Focus();
    // The numbers are what listeners receive as key_identifier. They are written out so that a
    // shift in the enum is noticed, function keys past F12 included.
    const std::pair<Input::KeyIdentifier, int> keys[] = {
        {Input::KI_LEFT, 90}, {Input::KI_UP, 91}, {Input::KI_RIGHT, 92}, {Input::KI_DOWN, 93},
        {Input::KI_RETURN, 72}, {Input::KI_ESCAPE, 81}, {Input::KI_F16, 122}, {Input::KI_F24, 130},
    };
    for (const auto& [key, number] : keys) {
        EXPECT_TRUE(context->ProcessKeyDown(key, Input::KM_SHIFT | Input::KM_CTRL));
        // The document hears the key as it bubbles, and the target names the focused leaf.
        EXPECT_EQ(on_document.heard.back().target, leaf);
        EXPECT_EQ(on_document.parameters["key_identifier"].Get<int>(), number);
        // Modifiers arrive as separate parameters of 0 or 1, split from the combined bits; Alt was
        // not pressed and must still be there as 0.
        EXPECT_EQ(on_document.parameters["shift_key"].Get<int>(), 1);
        EXPECT_EQ(on_document.parameters["ctrl_key"].Get<int>(), 1);
        EXPECT_EQ(on_document.parameters["alt_key"].Get<int>(), 0);
    }
}

TEST_F(FocusTest, ConsumedKeysAndTextAnswerFalse) {
    Element* leaf = add(document, "div");
    leaf->Focus();
    RecordingListener stopper;
    stopper.stop = true;
    leaf->AddEventListener(EventId::Keyup, &stopper);
    leaf->AddEventListener(EventId::Textinput, &stopper);
    // The stopper listens for key up and text only. Both therefore answer false, while the key
    // down at the end passes unheard and answers true.
    EXPECT_FALSE(context->ProcessKeyUp(Input::KI_A, 0));
    EXPECT_FALSE(context->ProcessTextInput("\n"));
    EXPECT_EQ(stopper.parameters["text"].Get<String>(), "\n");
    EXPECT_TRUE(context->ProcessKeyDown(Input::KI_A, 0));
}

// Return and keypad Enter press the focused element with a click; a key
// someone consumed, or a focused document, is pressed by nothing.
TEST_F(FocusTest, ReturnClicksTheFocusedElement) {
    Element* button = add(document, "div");
    Element* label = add(button, "span");
    RecordingListener clicks;
    document->AddEventListener(EventId::Click, &clicks);

    context->ProcessKeyDown(Input::KI_RETURN, 0);
    // Without focus the document is the target of the key, but that does not earn it a click.
    EXPECT_TRUE(clicks.heard.empty());  // nothing focused
    document->Focus();
    context->ProcessKeyDown(Input::KI_RETURN, 0);
    EXPECT_TRUE(clicks.heard.empty());

    label->Focus();
    context->ProcessKeyDown(Input::KI_RETURN, 0);
    context->ProcessKeyDown(Input::KI_NUMPADENTER, 0);
    context->ProcessKeyDown(Input::KI_SPACE, 0);
    // Return and keypad Enter give one click each; Space gives none.
    ASSERT_EQ(clicks.heard.size(), 2u);
    EXPECT_EQ(clicks.heard[0].target, label);
    // The click starts at the label and bubbles, so a listener on the button around it would hear
    // it too.
    EXPECT_EQ(clicks.heard[0].phase, EventPhase::Bubble);

    RecordingListener stopper;
    stopper.stop = true;
    label->AddEventListener(EventId::Keydown, &stopper);
    // The click is made only after the key down has passed unconsumed, so stopping the key also
    // prevents the click and the count stays at 2.
    EXPECT_FALSE(context->ProcessKeyDown(Input::KI_RETURN, 0));
    EXPECT_EQ(clicks.heard.size(), 2u);
}

TEST_F(FocusTest, TabAndShiftTabCycleThroughTabIndexAutoInDocumentOrder) {
    Element* first = add(document, "div");
    Element* skipped = add(document, "div");
    Element* box = add(document, "div");
    Element* nested = add(box, "div");
    Element* hidden = add(document, "div");
    // The hidden element gets the setting too, so it is passed over for its display and not for a
    // missing tab-index. The plain sibling and the box never get it and are no stops themselves.
    for (Element* e : {first, nested, hidden}) e->SetProperty("tab-index", "auto");
    hidden->SetProperty("display", "none");
    (void)skipped;

    // False, because the context used the key to move the focus. With no focus yet, it starts at
    // the first stop.
    EXPECT_FALSE(context->ProcessKeyDown(Input::KI_TAB, 0));
    EXPECT_EQ(context->GetFocusElement(), first);
    context->ProcessKeyDown(Input::KI_TAB, 0);
    // The stop lies inside the box, which is not one itself, so the search goes through the whole
    // tree and not just siblings.
    EXPECT_EQ(context->GetFocusElement(), nested);
    context->ProcessKeyDown(Input::KI_TAB, 0);
    EXPECT_EQ(context->GetFocusElement(), first);  // wraps past the hidden one
    context->ProcessKeyDown(Input::KI_TAB, Input::KM_SHIFT);
    // Going back from the first stop wraps to the last one that can be focused, which is the
    // nested one.
    EXPECT_EQ(context->GetFocusElement(), nested);
}
