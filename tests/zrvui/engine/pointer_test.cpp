/*
 * Drives the context with pointer moves, presses and wheel turns over boxes of known size, and
 * checks which element is hit and what follows: events, hover and active states, drags, scrolling,
 * cursor and focus. Presses and wheel turns carry no position, so each test moves the pointer
 * first and they act where it last was. Events are read back from recording listeners, cursor
 * names and the clock from a system interface that the fixture installs. Layout changes made
 * through attributes are checked after a context update.
 */
#include "layout_fixture.h"

using namespace Rml;
using zrvtest::LayoutTest;
using zrvtest::RecordingListener;

namespace {

// Fixed bar sizes make the numbers in the scroll tests computable: a 12 wide bar leaves 188 of a
// 200 wide list, and arrows of no size leave the whole bar length to the track.
const char* scroll_rules = R"(
scrollbarvertical, scrollbarhorizontal { margin: 0; border: 0; }
scrollbarvertical sliderarrowdec, scrollbarvertical sliderarrowinc, scrollbarhorizontal sliderarrowdec, scrollbarhorizontal sliderarrowinc { width: 0; height: 0; }
scrollbarvertical { width: 12dp; }
scrollbarvertical slidertrack { width: 12dp; }
scrollbarvertical sliderbar { width: 12dp; }
scrollbarhorizontal { height: 12dp; }
)";

// System interface that keeps the cursor names it is sent and reports a time the test sets by
// hand.
class Cursors : public SystemInterface {
public:
    void SetMouseCursor(const String& name) override { names.push_back(name); }
    double GetElapsedTime() override { return now; }
    std::vector<String> names;
    // In seconds. Time stands still until a test assigns a new value, so an animation advances by
    // a known amount at each update.
    double now = 0;
};

}  // namespace

class PointerTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // Comes after the base set-up so that nothing done there can replace it.
        SetSystemInterface(&system);
    }
    // The move is what picks the target, as the press and release take only a button and
    // modifiers.
    void click(int x, int y) {
        move(x, y);
        context->ProcessMouseButtonDown(0, 0);
        context->ProcessMouseButtonUp(0, 0);
    }
    // Ten rows of 30px make 300px of content in a 100px high list, so the scroll offset can run
    // from 0 to 200. The update lays this out before the caller reads sizes or looks for the bar.
    Element* scroller(const char* overflow) {
        add_rules(scroll_rules);
        Element* list = box(document, String("width: 200px; height: 100px; ") + overflow);
        for (int i = 0; i < 10; ++i) box(list, "height: 30px;");
        context->Update();
        return list;
    }
    Cursors system;
};

TEST_F(PointerTest, ClickOnALabelBubblesToItsButton) {
    Element* button = box(document, "display: block; width: 200px; height: 50px;", "button");
    // Fills only the button's top left corner: (10, 10) hits the label, (150, 30) the button
    // itself.
    Element* label = box(button, "width: 100px; height: 20px;");
    RecordingListener on_button;
    button->AddEventListener(EventId::Click, &on_button);
    button->AddEventListener(EventId::Mousedown, &on_button);
    click(10, 10);
    ASSERT_EQ(on_button.heard.size(), 2u);
    EXPECT_EQ(on_button.heard[0].id, EventId::Mousedown);
    EXPECT_EQ(on_button.heard[1].id, EventId::Click);
    EXPECT_EQ(on_button.heard[1].target, label);
    // The listener sits on the button while the target is the label, so the event arrives by
    // bubbling.
    EXPECT_EQ(on_button.heard[1].phase, EventPhase::Bubble);
    EXPECT_FLOAT_EQ(on_button.parameters["mouse_x"].Get<float>(), 10.0f);
    EXPECT_EQ(on_button.parameters["button"].Get<int>(), 0);
    click(150, 30);
    EXPECT_EQ(on_button.heard.back().target, button);
}

TEST_F(PointerTest, PointerEventsNoneIsClickedThroughAndLaterSiblingsAreOnTop) {
    Element* below = box(document, "position: absolute; left: 0; top: 0; width: 100px; height: 100px;");
    Element* cover = box(document, "position: absolute; left: 0; top: 0; width: 100px; height: 100px;");
    EXPECT_EQ(at(50, 50), cover);
    cover->SetProperty("pointer-events", "none");
    EXPECT_EQ(at(50, 50), below);
    Element* hidden = box(document, "position: absolute; left: 0; top: 0; width: 100px; height: 100px; visibility: hidden;");
    // The hidden box is last and would be on top, and the cover still ignores the pointer, so the
    // hit passes through both.
    EXPECT_EQ(at(50, 50), below);
    (void)hidden;
    // Positioned boxes paint above later static ones.
    Element* flow = box(document, "width: 100px; height: 100px;");
    EXPECT_EQ(at(50, 50), below);
    (void)flow;
}

TEST_F(PointerTest, HoverChainAndActive) {
    Element* outer = box(document, "width: 200px; height: 100px;");
    Element* inner = box(outer, "width: 50px; height: 50px;");
    RecordingListener on_outer;
    outer->AddEventListener(EventId::Mouseover, &on_outer);
    outer->AddEventListener(EventId::Mouseout, &on_outer);
    move(10, 10);
    EXPECT_TRUE(inner->IsPseudoClassSet("hover"));
    EXPECT_TRUE(outer->IsPseudoClassSet("hover"));
    // Still inside the 200px wide outer box but past the 50px inner one.
    move(150, 10);
    EXPECT_FALSE(inner->IsPseudoClassSet("hover"));
    EXPECT_TRUE(outer->IsPseudoClassSet("hover"));
    // Entering, the outer box hears its own mouse-over, then the inner
    // one's; the inner one leaving is no leaving of the outer.
    ASSERT_EQ(on_outer.heard.size(), 3u);
    EXPECT_EQ(on_outer.heard[0].id, EventId::Mouseover);
    EXPECT_EQ(on_outer.heard[0].target, outer);
    EXPECT_EQ(on_outer.heard[1].id, EventId::Mouseover);
    EXPECT_EQ(on_outer.heard[1].target, inner);
    EXPECT_EQ(on_outer.heard[2].id, EventId::Mouseout);
    EXPECT_EQ(on_outer.heard[2].target, inner);
    context->ProcessMouseButtonDown(0, 0);
    EXPECT_TRUE(outer->IsPseudoClassSet("active"));
    context->ProcessMouseButtonUp(0, 0);
    EXPECT_FALSE(outer->IsPseudoClassSet("active"));
    context->ProcessMouseLeave();
    EXPECT_FALSE(outer->IsPseudoClassSet("hover"));
}

// An element is hovered while the pointer is over it or anything inside
// it: moving between a box and what it holds sends mouse-over and
// mouse-out only to the inner box, and leaving both sends them out
// innermost first.
TEST_F(PointerTest, MovingOntoWhatABoxHoldsIsNoLeavingOfTheBox) {
    // The outer box spans y 0 to 100 and the last one y 100 to 200. So (10, 10) is over the inner
    // box, (150, 10) over the outer one alone and (10, 150) over neither.
    Element* outer = box(document, "width: 200px; height: 100px;");
    Element* inner = box(outer, "width: 50px; height: 50px;");
    Element* elsewhere = box(document, "width: 200px; height: 100px;");
    RecordingListener on_outer, on_inner;
    for (EventId id : {EventId::Mouseover, EventId::Mouseout}) {
        outer->AddEventListener(id, &on_outer);
        inner->AddEventListener(id, &on_inner);
    }
    // Keeps only events aimed at the element itself. The outer listener also hears those of the
    // inner box as they bubble, which would hide whether the outer box was left.
    auto own = [](const RecordingListener& l, Element* self) {
        std::vector<EventId> out;
        for (const auto& h : l.heard)
            if (h.target == self) out.push_back(h.id);
        return out;
    };
    move(150, 10);
    for (int i = 0; i < 3; i++) {
        move(10, 10);
        move(150, 10);
    }
    EXPECT_EQ(own(on_outer, outer), std::vector<EventId>{EventId::Mouseover});
    EXPECT_TRUE(outer->IsPseudoClassSet("hover"));
    // Three rounds, each with one mouse-over and one mouse-out.
    EXPECT_EQ(own(on_inner, inner).size(), 6u);
    move(10, 10);
    // Dropped so that what follows is only the events of leaving both boxes at once.
    on_outer.heard.clear();
    move(10, 150);
    ASSERT_EQ(on_outer.heard.size(), 2u);
    EXPECT_EQ(on_outer.heard[0].target, inner);
    EXPECT_EQ(on_outer.heard[1].target, outer);
    EXPECT_EQ(on_outer.heard[1].id, EventId::Mouseout);
    EXPECT_FALSE(outer->IsPseudoClassSet("hover"));
    EXPECT_TRUE(elsewhere->IsPseudoClassSet("hover"));
}

// A still pointer over boxes that move (a new window size, a box shown
// above): the hover follows the layout at the next update, as a moved
// pointer would; the pointer that left the window hovers nothing after one.
TEST_F(PointerTest, TheHoverFollowsTheLayoutUnderAStillPointer) {
    Element* first = box(document, "width: 200px; height: 50px;");
    Element* second = box(document, "width: 200px; height: 50px;");
    RecordingListener on_second;
    second->AddEventListener(EventId::Mouseover, &on_second);
    // The second box starts at y 50, so y 60 is 10px inside it. Once the first is 100px high, the
    // same point lies in the first.
    move(10, 60);
    ASSERT_TRUE(second->IsPseudoClassSet("hover"));
    // The first box grows over the pointer.
    first->SetAttribute("style", "width: 200px; height: 100px;");
    context->Update();
    EXPECT_TRUE(first->IsPseudoClassSet("hover"));
    EXPECT_FALSE(second->IsPseudoClassSet("hover"));
    EXPECT_EQ(context->GetHoverElement(), first);
    // And shrinks back: the second box takes it again, with its event.
    first->SetAttribute("style", "width: 200px; height: 50px;");
    context->Update();
    EXPECT_TRUE(second->IsPseudoClassSet("hover"));
    // One mouse-over from the move and one from the update that gave the box back to the pointer.
    EXPECT_EQ(on_second.heard.size(), 2u);
    context->ProcessMouseLeave();
    first->SetAttribute("style", "width: 200px; height: 100px;");
    context->Update();
    // The first box now covers the last known position, yet nothing is hovered because the pointer
    // has left.
    EXPECT_EQ(context->GetHoverElement(), nullptr);
}

TEST_F(PointerTest, DragEventsInOrderOnlyWithTheDragProperty) {
    Element* handle = box(document, "width: 100px; height: 100px; drag: drag;");
    Element* grip = box(handle, "width: 20px; height: 20px;");
    RecordingListener on_handle;
    for (EventId id : {EventId::Dragstart, EventId::Drag, EventId::Dragend, EventId::Click})
        handle->AddEventListener(id, &on_handle);
    move(5, 5);
    context->ProcessMouseButtonDown(0, 0);
    // Ten moves of one pixel each, x 6 to 15.
    for (int x = 6; x <= 15; ++x) move(x, 5);
    context->ProcessMouseButtonUp(0, 0);
    ASSERT_GE(on_handle.heard.size(), 3u);
    EXPECT_EQ(on_handle.heard.front().id, EventId::Dragstart);
    // The press landed on the grip, but the drag belongs to the ancestor that has the drag
    // property.
    EXPECT_EQ(on_handle.heard.front().target, handle);
    EXPECT_EQ(on_handle.heard.back().id, EventId::Dragend);
    for (size_t i = 1; i + 1 < on_handle.heard.size(); ++i) EXPECT_EQ(on_handle.heard[i].id, EventId::Drag);
    // One start, ten drags and one end: the first move sends both the start and a drag. It also
    // means no click was heard after the drag, though the listener was added for it.
    EXPECT_EQ(on_handle.heard.size(), 12u);
    (void)grip;

    Element* plain = box(document, "width: 100px; height: 100px;");
    RecordingListener on_plain;
    for (EventId id : {EventId::Dragstart, EventId::Drag, EventId::Dragend}) plain->AddEventListener(id, &on_plain);
    // The plain box lies below the handle, at y 100 to 200.
    move(5, 150);
    context->ProcessMouseButtonDown(0, 0);
    move(20, 150);
    context->ProcessMouseButtonUp(0, 0);
    EXPECT_TRUE(on_plain.heard.empty());
}

TEST_F(PointerTest, ScrollContainerGetsABarAndTheWheelStopsAtBothEnds) {
    Element* list = scroller("overflow-y: auto;");
    context->Update();
    // Passing true also counts elements the engine adds itself, here the scrollbar after the ten
    // rows.
    ASSERT_EQ(list->GetNumChildren(true), 11);
    Element* bar = list->GetChild(10);
    EXPECT_EQ(bar->GetTagName(), "scrollbarvertical");
    EXPECT_NEAR(bar->GetBox().GetSize(BoxArea::Border).x, 12, 0.01f);
    EXPECT_NEAR(list->GetClientWidth(), 188, 0.01f);
    EXPECT_NEAR(list->GetScrollHeight(), 300, 0.01f);
    for (int i = 0; i < bar->GetNumChildren(); ++i) {
        if (bar->GetChild(i)->GetTagName().starts_with("sliderarrow")) {
            EXPECT_NEAR(bar->GetChild(i)->GetBox().GetSize(BoxArea::Border).y, 0, 0.01f);
        }
    }

    move(50, 50);
    // False means the wheel was used. One notch scrolls 40px.
    EXPECT_FALSE(context->ProcessMouseWheel(1.0f, 0));
    EXPECT_NEAR(list->GetScrollTop(), 40, 0.01f);
    // With the content moved up by 40, y 50 is content y 90, where row 3 begins (90 to 120).
    EXPECT_EQ(at(50, 50), list->GetChild(3)) << "hit tests follow the scroll";
    for (int i = 0; i < 10; ++i) context->ProcessMouseWheel(1.0f, 0);
    // Eleven notches would give 440, but the offset stops at 300 - 100 = 200.
    EXPECT_NEAR(list->GetScrollTop(), 200, 0.01f);
    EXPECT_TRUE(context->ProcessMouseWheel(1.0f, 0)) << "at the end the wheel is not consumed";
    for (int i = 0; i < 10; ++i) context->ProcessMouseWheel(-1.0f, 0);
    EXPECT_NEAR(list->GetScrollTop(), 0, 0.01f);
    list->SetScrollTop(-50);
    EXPECT_NEAR(list->GetScrollTop(), 0, 0.01f);
}

TEST_F(PointerTest, OverflowVisibleNeverScrolls) {
    Element* list = scroller("");
    move(50, 50);
    // Nothing under the pointer can scroll, so the wheel is reported as unused.
    EXPECT_TRUE(context->ProcessMouseWheel(1.0f, 0));
    list->SetScrollTop(30);
    EXPECT_NEAR(list->GetScrollTop(), 0, 0.01f);
    // Ten rows and no bar, even though the content is taller than the box.
    EXPECT_EQ(list->GetNumChildren(true), 10);
}

TEST_F(PointerTest, DraggingTheBarScrollsAndNamesTheCursor) {
    Element* list = scroller("overflow-y: scroll;");
    Element* bar = list->GetChild(10);
    Element* slider = nullptr;
    for (int i = 0; i < bar->GetNumChildren(); ++i)
        if (bar->GetChild(i)->GetTagName() == "sliderbar") slider = bar->GetChild(i);
    ASSERT_NE(slider, nullptr);
    // Position and length are read before the drag, since the slider moves with it.
    Vector2f top = slider->GetAbsoluteOffset();
    float length = slider->GetBox().GetSize(BoxArea::Border).y;
    // The slider takes the visible share of the track: 100 of 300 is a third of 100px.
    EXPECT_NEAR(length, 100.0f / 3.0f, 0.1f);
    move(static_cast<int>(top.x + 5), static_cast<int>(top.y + 5));
    EXPECT_EQ(system.names.back(), "rmlui-scrollbar");
    context->ProcessMouseButtonDown(0, 0);
    // The slider has 100 - 33.3 = 66.7px to travel. Half of that should give half of the 200px
    // range, so 100. Whole pixels cut this to a 33px move, about 99, which the tolerance below
    // allows for.
    move(static_cast<int>(top.x + 5), static_cast<int>(top.y + 5 + (100 - length) / 2));
    context->ProcessMouseButtonUp(0, 0);
    EXPECT_NEAR(list->GetScrollTop(), 100, 3.1f);  // one pointer pixel moves the content 3

    Element* link = box(document, "width: 50px; height: 20px; cursor: pointer;");
    Vector2f at_link = link->GetAbsoluteOffset();
    move(static_cast<int>(at_link.x + 2), static_cast<int>(at_link.y + 2));
    EXPECT_EQ(system.names.back(), "pointer");
}

TEST_F(PointerTest, ScrollIntoViewNearestInstantAndSmooth) {
    Element* list = scroller("overflow-y: auto;");
    Element* eighth = list->GetChild(7);  // 210..240
    eighth->ScrollIntoView({});
    // The nearest edge is the bottom one: the row ends at 240, and 240 - 100 = 140 is the least
    // scroll that shows it.
    EXPECT_NEAR(list->GetScrollTop(), 140, 0.01f);
    eighth->ScrollIntoView({});
    EXPECT_NEAR(list->GetScrollTop(), 140, 0.01f) << "already in view";
    Element* first = list->GetChild(0);
    first->ScrollIntoView({ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehavior::Smooth});
    // A smooth scroll moves nothing at the call; the offset changes only in later updates, by the
    // clock.
    EXPECT_NEAR(list->GetScrollTop(), 140, 0.01f);
    system.now = 0.05;
    context->Update();
    float mid = list->GetScrollTop();
    // After 0.05 seconds the scroll must be under way but not finished. The exact curve is left
    // open.
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 140.0f);
    system.now = 1.0;
    context->Update();
    // By one second it has ended exactly on the target, not merely near it.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0.0f);
}

TEST_F(PointerTest, FocusFollowsAPress) {
    Element* field = box(document, "width: 100px; height: 20px;");
    // The box sets no focus property of its own; a press on it is enough to take the focus.
    click(5, 5);
    EXPECT_EQ(context->GetFocusElement(), field);
}
