// Overflow against boxes worked out by hand: the clip of hidden, auto and
// scroll, the scroll offsets and bars under the UI's base sheet, the wheel,
// a drag of the bar, scrolling into view, hit tests of what is clipped
// away; a scroll container inside another; and flex columns that leave
// their scroll containers room to scroll.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "render_fixture.h"
#include "zrvui/base_style_sheet.h"

using namespace Rml;
using zrvtest::RecordingListener;
using zrvtest::RenderTest;
using zrvtest::ThemeColours;

namespace {

class Clock : public SystemInterface {
public:
    double GetElapsedTime() override { return now; }
    double now = 0;
};

}  // namespace

class ScrollTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        previous_colour = StyleSheetSpecification::ReplaceParser("color", &theme);
        SetSystemInterface(&clock);
        sheet(String("body { font-family: \"DejaVu Sans Mono\"; font-size: 20px; line-height: 20px; }\n") +
              zrvui::base_style_sheet);
    }
    void TearDown() override {
        RenderTest::TearDown();
        StyleSheetSpecification::ReplaceParser("color", previous_colour);
    }
    // The box under test: border box 200 x 100 at (100, 50), border 5 and
    // padding 10 (border-box sizing), so its padding box is 190 x 90 at
    // (105, 55); rows of 30 px, the first at y 65.
    Element* scroller(const String& overflow, int rows, const char* row_style = "height: 30px;") {
        Element* list = box(document, "position: absolute; left: 100px; top: 50px; width: 200px; height: 100px;"
                                      " border: 5px #000000; padding: 10px; " + overflow);
        for (int i = 0; i < rows; ++i) box(list, String(row_style) + " background-color: #ff0000;");
        context->Update();
        return list;
    }
    Element* bar_part(Element* list, const char* axis, const char* part) {
        for (int i = list->GetNumChildren(); i < list->GetNumChildren(true); ++i) {
            Element* bar = list->GetChild(i);
            if (bar->GetTagName() != axis) continue;
            for (int k = 0; k < bar->GetNumChildren(); ++k)
                if (bar->GetChild(k)->GetTagName() == part) return bar->GetChild(k);
        }
        return nullptr;
    }
    void wheel(float x, float y) { context->ProcessMouseWheel(Vector2f{x, y}, 0); }

    ThemeColours theme;
    PropertyParser* previous_colour = nullptr;
    Clock clock;
};

TEST_F(ScrollTest, OverflowClipsScrollsAndHitTestsByTheHandComputedBoxes) {
    constexpr int kList = -1, kOutside = -2;
    struct Case {
        const char* what;
        const char* overflow;
        int rows;
        std::function<void(Element*)> act;
        Vector2f scroll;  // expected left, top
        bool vertical_bar, horizontal_bar;
        Vector2f probe;   // a point, and what it hits: a row's index, the list or neither
        int hit;
        const char* row_style = "height: 30px;";
    };
    auto nothing = [](Element*) {};
    auto wheel_down = [&](int steps) {
        return [this, steps](Element*) {
            move(150, 100);
            for (int i = 0; i < steps; ++i) wheel(0, 1);
        };
    };
    // Ten rows: content 300 + padding 20 = 320 high in a 90 high padding
    // box, so the top goes from 0 to 230; a wheel step is 40 dp.
    const Case cases[] = {
        {"hidden clips without bars", "overflow: hidden;", 10, nothing, {0, 0}, false, false, {150, 160}, kOutside},
        {"hidden ignores the wheel", "overflow: hidden;", 10, wheel_down(1), {0, 0}, false, false, {150, 70}, 0},
        {"hidden scrolls by code", "overflow: hidden;", 10,
         [&](Element* l) { l->SetScrollTop(50); }, {0, 50}, false, false, {150, 70}, 1},
        {"auto shows a bar when the content overflows", "overflow-y: auto;", 10, nothing, {0, 0}, true, false,
         {150, 140}, 2},
        {"auto without overflow has no bar", "overflow-y: auto;", 2, wheel_down(1), {0, 0}, false, false,
         {150, 130}, kList},
        {"scroll always shows its bar", "overflow-y: scroll;", 2, nothing, {0, 0}, true, false, {150, 70}, 0},
        {"the wheel scrolls 40 dp a step", "overflow-y: auto;", 10, wheel_down(1), {0, 40}, true, false,
         {150, 100}, 2},
        {"the wheel stops at the end", "overflow-y: scroll;", 10, wheel_down(9), {0, 230}, true, false,
         {150, 120}, 9},
        {"and back at the start", "overflow-y: auto;", 10,
         [&](Element* l) {
             l->SetScrollTop(100);
             move(150, 100);
             for (int i = 0; i < 4; ++i) wheel(0, -1);
         },
         {0, 0}, true, false, {150, 70}, 0},
        // The bar: 90 of track for 320 of content is 25.3 long, so 64.7 px
        // of travel carry the 230 of range: 10 px of drag are 35.6.
        {"a drag of the bar", "overflow-y: auto;", 10,
         [&](Element* l) {
             Element* bar = bar_part(l, "scrollbarvertical", "sliderbar");
             ASSERT_NE(bar, nullptr);
             EXPECT_NEAR(bar->GetBox().GetSize(BoxArea::Border).y, 25.3125f, 0.01f);
             Vector2f at = bar->GetAbsoluteOffset(BoxArea::Border);
             move(int(at.x) + 6, int(at.y) + 5);
             context->ProcessMouseButtonDown(0, 0);
             EXPECT_TRUE(bar->IsPseudoClassSet("active"));
             move(int(at.x) + 6, int(at.y) + 15);
             context->ProcessMouseButtonUp(0, 0);
         },
         {0, 35.5556f}, true, false, {150, 100}, 2},
        // Nearest: row 6 (190 to 220 below the padding edge) ends at the
        // bottom of the 90 high view, row 0 then starts at its top, and
        // row 3 (100 to 130) ends at its bottom again; row 9 ends at 310.
        {"scrolled into view below", "overflow-y: auto;", 10,
         [&](Element* l) { l->GetChild(6)->ScrollIntoView({}); }, {0, 130}, true, false,
         {150, 140}, 6},
        {"then above and below once more", "overflow-y: auto;", 10,
         [&](Element* l) {
             l->GetChild(6)->ScrollIntoView({});
             l->GetChild(0)->ScrollIntoView({});
             EXPECT_FLOAT_EQ(l->GetScrollTop(), 10);
             l->GetChild(3)->ScrollIntoView({});
         },
         {0, 40}, true, false, {150, 70}, 1},
        {"a row in view stays where it is", "overflow-y: auto;", 10,
         [&](Element* l) {
             l->SetScrollTop(20);
             l->GetChild(1)->ScrollIntoView({});
         },
         {0, 20}, true, false, {150, 70}, 0},
        // A row 200 high (10 to 210) in the 90 high view: one that covers
        // the view stays, one that starts in it shows its start.
        {"a row covering the view stays", "overflow-y: auto;", 1,
         [&](Element* l) {
             l->SetScrollTop(50);
             l->GetChild(0)->ScrollIntoView({});
         },
         {0, 50}, true, false, {150, 70}, 0, "height: 200px;"},
        {"a taller row below shows its start", "overflow-y: auto;", 1,
         [&](Element* l) { l->GetChild(0)->ScrollIntoView({}); }, {0, 10}, true, false, {150, 60}, 0,
         "height: 200px;"},
        {"smoothly, over the next updates", "overflow-y: auto;", 10,
         [&](Element* l) {
             l->GetChild(9)->ScrollIntoView({ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehavior::Smooth});
             EXPECT_FLOAT_EQ(l->GetScrollTop(), 0) << "not at once";
             clock.now = 0.1;
             context->Update();
             EXPECT_GT(l->GetScrollTop(), 0);
             EXPECT_LT(l->GetScrollTop(), 220);
             clock.now = 1;
             context->Update();
         },
         {0, 220}, true, false, {150, 140}, 9},
        // Clipped away: the border and what lies outside the padding box
        // take no row, even where a row is drawn under them.
        {"a row under the border is the list's", "overflow-y: auto;", 10,
         [&](Element* l) { l->SetScrollTop(25); }, {0, 25}, true, false, {150, 52}, kList},
        {"a row below the box is nobody's", "overflow-y: auto;", 10, nothing, {0, 0}, true, false, {150, 170},
         kOutside},
        {"the bar's column is the bar's", "overflow-y: auto;", 10, nothing, {0, 0}, true, false, {290, 60}, kList},
        // Wide rows: 400 + 20 of padding across a 190 wide view.
        {"overflow-x auto and the wheel across", "overflow-x: auto;", 1,
         [&](Element*) {
             move(150, 70);
             wheel(1, 0);
         },
         {40, 0}, false, true, {290, 70}, 0, "width: 400px; height: 30px;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.now = 0;
        Element* list = scroller(c.overflow, c.rows, c.row_style);
        c.act(list);
        context->Update();
        EXPECT_NEAR(list->GetScrollLeft(), c.scroll.x, 0.01f);
        EXPECT_NEAR(list->GetScrollTop(), c.scroll.y, 0.01f);
        EXPECT_EQ(bar_part(list, "scrollbarvertical", "sliderbar") != nullptr, c.vertical_bar);
        EXPECT_EQ(bar_part(list, "scrollbarhorizontal", "sliderbar") != nullptr, c.horizontal_bar);
        // The bars take 12 dp off the padding box.
        EXPECT_FLOAT_EQ(list->GetClientWidth(), c.vertical_bar ? 178 : 190);
        EXPECT_FLOAT_EQ(list->GetClientHeight(), c.horizontal_bar ? 78 : 90);

        Element* found = at(c.probe.x, c.probe.y);
        Element* expected = c.hit >= 0 ? list->GetChild(c.hit) : c.hit == kList ? list : nullptr;
        if (c.hit == kOutside) {
            EXPECT_NE(found, list);
            EXPECT_TRUE(found == nullptr || found->GetParentNode() != list) << found->GetTagName();
        } else if (c.hit == kList && c.probe.x > 280) {
            // The bar's own parts belong to the list.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->GetParentNode()->GetParentNode(), list);
        } else {
            EXPECT_EQ(found, expected);
        }

        context->ProcessMouseLeave();
        // Drawn: the rows that reach into the padding box, inside its
        // scissor, offset by the scroll, and the bar's parts in PrimaryL at
        // the base sheet's opacities.
        render();
        const float row_height = c.rows ? list->GetChild(0)->GetBox().GetSize(BoxArea::Border).y : 0;
        int first_shown = 0, shown = 0;
        for (int k = 0; k < c.rows; ++k) {
            const float top = 65 + row_height * k - c.scroll.y;
            if (top + row_height <= 55) first_shown = k + 1;
            else if (top < 145) shown++;
        }
        int row_draws = 0, bar_draws = 0;
        for (const auto& d : recorder.draws) {
            const Colourb colour = d.vertices[0].colour;
            if (colour.red == 255 && colour.green == 0) {
                ASSERT_TRUE(d.scissor_on);
                EXPECT_EQ((std::vector<int>{d.scissor, d.scissor + 4}), (std::vector<int>{105, 55, 190, 90}));
                EXPECT_NEAR(d.translation.y, 65 + row_height * (first_shown + row_draws) - c.scroll.y, 0.01f);
                EXPECT_NEAR(d.translation.x, 115 - c.scroll.x, 0.01f);
                row_draws++;
            } else if (colour.red == 167 && colour.green == 191) {
                EXPECT_TRUE(colour.alpha == 13 || colour.alpha == 26) << int(colour.alpha);
                bar_draws++;
            }
        }
        EXPECT_EQ(row_draws, shown);
        EXPECT_EQ(bar_draws, (c.vertical_bar ? 2 : 0) + (c.horizontal_bar ? 2 : 0)) << "track and bar";
        document->RemoveChild(list);
    }
}

// The settings modal's shape: a column of fixed height holding a header and
// a body that grows, the body's page taking 100 % of it and the list in the
// page scrolling. The body shrinks to the room left: a scroll container's
// content does not hold up the body's minimum. Without one the content
// does (the automatic minimum of a flex item).
TEST_F(ScrollTest, AFlexColumnLeavesItsScrollContainerTheRoomThatIsLeft) {
    struct Case {
        const char* list;
        float body_height, list_client, list_scroll;
    };
    const Case cases[] = {
        {"height: 100%; overflow-y: auto;", 260, 260, 500},
        {"height: 100%; max-height: 100%; overflow-y: scroll;", 260, 260, 500},
        {"height: auto; max-height: 100%; overflow-y: auto;", 260, 260, 500},
        {"height: 100%;", 500, 500, 500},  // overflow visible: the body keeps its content's height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Element* frame = box(document, "display: flex; flex-direction: column; width: 400px; height: 300px;");
        Element* header = box(frame, "height: auto;");
        Element* title = box(header, "height: 40px;");
        Element* body = box(frame, "display: flex; flex-direction: row; flex: 1 1 auto; width: 100%;");
        Element* page = box(body, "display: flex; flex-direction: column; flex: 1 1 100%; height: 100%;");
        Element* half = box(page, "display: flex; flex: 1 1 auto; width: 100%;");
        Element* list = box(half, String("display: block; flex: 1 1 100%; ") + c.list);
        for (int i = 0; i < 10; ++i) box(list, "height: 50px;");
        context->Update();
        EXPECT_FLOAT_EQ(header->GetBox().GetSize(BoxArea::Border).y, 40) << "the header keeps its height";
        EXPECT_FLOAT_EQ(body->GetBox().GetSize(BoxArea::Border).y, c.body_height);
        EXPECT_FLOAT_EQ(list->GetClientHeight(), c.list_client);
        EXPECT_FLOAT_EQ(list->GetScrollHeight(), c.list_scroll);
        // A new layout (the header 10 px higher) measures the list at other
        // sizes on the way; its scroll stays, within the new range.
        list->SetScrollTop(230);
        title->SetAttribute("style", "height: 50px;");
        context->Update();
        EXPECT_FLOAT_EQ(list->GetScrollTop(), c.list_client < c.list_scroll ? 230 : 0);
        list->SetScrollTop(1000);
        EXPECT_FLOAT_EQ(list->GetScrollTop(), c.list_client < c.list_scroll ? 250 : 0);
        document->RemoveChild(frame);
    }
}

// A scroll container in another, against boxes worked out by hand. The
// outer list (200 x 100 at (100, 50), no border or padding) holds a 60 high
// row, the inner list (80 high, five rows of 30) and another 60 high row:
// 200 of content, so the outer top goes from 0 to 100. The inner list's 150
// of content go from 0 to 70; with the outer at s and the inner at t, inner
// row k starts at y 110 - s + 30 k - t. The wheel moves the innermost list
// under the pointer that can still move and, at its end, the next one out;
// scrolling an inner row into view scrolls both; what the outer clips away
// takes no hit and no click, though the inner list would show it.
TEST_F(ScrollTest, NestedScrollContainersShareTheWheelScrollingIntoViewAndTheClip) {
    enum Named { kRow0, kRow1, kRow2, kRow3, kRow4, kFirst, kInner, kLast, kNone };
    struct Case {
        const char* what;
        const char* inner_overflow;
        std::function<void(Element* outer, Element* inner)> act;
        float outer_scroll, inner_scroll;
        Vector2f probe;
        Named hit;
    };
    auto wheel_at = [this](int x, int y, int steps) {
        return [this, x, y, steps](Element*, Element*) {
            move(x, y);
            for (int i = 0; i < std::abs(steps); ++i) wheel(0, steps > 0 ? 1 : -1);
        };
    };
    const Case cases[] = {
        {"the wheel over the inner list moves it alone", "overflow-y: auto;", wheel_at(150, 120, 1), 0, 40,
         {150, 120}, kRow1},
        {"at the inner list's end the wheel goes on to the outer", "overflow-y: auto;", wheel_at(150, 120, 3), 40, 70,
         {150, 120}, kRow4},
        {"over the outer's own row the outer moves", "overflow-y: auto;", wheel_at(150, 70, 1), 40, 0, {150, 70},
         kRow0},
        {"up at the inner list's start the outer moves", "overflow-y: auto;",
         [&](Element* outer, Element* inner) {
             outer->SetScrollTop(50);
             wheel_at(150, 120, -1)(outer, inner);
         },
         10, 0, {150, 120}, kRow0},
        {"a hidden inner list passes the wheel on", "overflow-y: hidden;", wheel_at(150, 120, 1), 40, 0,
         {150, 120}, kRow1},
        // Row 4 (120 to 150 in the inner list) ends at the inner view's
        // bottom (t 70), which puts it at 110 to 140 in the outer's content:
        // it ends at the outer view's bottom too (s 40).
        {"an inner row scrolled into view scrolls both", "overflow-y: auto;",
         [](Element*, Element* inner) { inner->GetChild(4)->ScrollIntoView({}); }, 40, 70, {150, 130}, kRow4},
        {"smoothly too, the outer to where the inner's move takes the row", "overflow-y: auto;",
         [&](Element*, Element* inner) {
             inner->GetChild(4)->ScrollIntoView(
                 {ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehavior::Smooth});
             clock.now = 1;
             context->Update();
         },
         40, 70, {150, 130}, kRow4},
        {"an inner row above the outer's view", "overflow-y: auto;",
         [](Element* outer, Element* inner) {
             outer->SetScrollTop(100);
             inner->GetChild(0)->ScrollIntoView({});
         },
         60, 0, {150, 55}, kRow0},
        // Inner row 2 lies at 170 to 200: in the inner view (110 to 190) but
        // below the outer's (50 to 150).
        {"an inner row below the outer's view takes no click", "overflow-y: auto;", [](Element*, Element*) {}, 0, 0,
         {150, 170}, kNone},
        // The outer at its end: the inner view is at 10 to 90, row 1 at 40.
        {"nor one above it", "overflow-y: auto;", [](Element* outer, Element*) { outer->SetScrollTop(100); }, 100, 0,
         {150, 40}, kNone},
        {"the last row is the outer's", "overflow-y: auto;", [](Element* outer, Element*) { outer->SetScrollTop(100); },
         100, 0, {150, 120}, kLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.now = 0;
        Element* outer =
            box(document, "position: absolute; left: 100px; top: 50px; width: 200px; height: 100px; overflow-y: auto;");
        std::vector<Element*> named(kNone, nullptr);
        named[kFirst] = box(outer, "height: 60px; background-color: #00ff00;");
        named[kInner] = box(outer, String("height: 80px; ") + c.inner_overflow);
        for (int k = 0; k < 5; ++k) named[size_t(k)] = box(named[kInner], "height: 30px; background-color: #ff0000;");
        named[kLast] = box(outer, "height: 60px; background-color: #0000ff;");
        context->Update();
        Element* inner = named[kInner];
        c.act(outer, inner);
        context->Update();
        EXPECT_NEAR(outer->GetScrollTop(), c.outer_scroll, 0.01f);
        EXPECT_NEAR(inner->GetScrollTop(), c.inner_scroll, 0.01f);

        // The hit, and a click there, go to the named element alone.
        Element* found = at(c.probe.x, c.probe.y);
        if (c.hit == kNone) {
            EXPECT_TRUE(found == nullptr || (found != outer && found->GetParentNode() != outer &&
                                             found->GetParentNode() != inner))
                << found->GetTagName();
        } else {
            EXPECT_EQ(found, named[c.hit]);
        }
        RecordingListener clicks;
        outer->AddEventListener(EventId::Click, &clicks, true);
        move(int(c.probe.x), int(c.probe.y));
        context->ProcessMouseButtonDown(0, 0);
        context->ProcessMouseButtonUp(0, 0);
        if (c.hit == kNone) {
            EXPECT_TRUE(clicks.heard.empty()) << "a click reached the lists";
        } else {
            ASSERT_EQ(clicks.heard.size(), 1u);
            EXPECT_EQ(clicks.heard[0].target, named[c.hit]);
        }
        outer->RemoveEventListener(EventId::Click, &clicks, true);
        EXPECT_NEAR(outer->GetScrollTop(), c.outer_scroll, 0.01f) << "the click scrolled";

        // Drawn: the inner rows that reach into both lists' padding boxes
        // (the outer at x 100 to 300, the inner 188 wide beside the outer's
        // bar), within them.
        context->ProcessMouseLeave();
        render();
        const float inner_top = 110 - c.outer_scroll;
        const int clip_top = int(std::max(50.0f, inner_top)), clip_bottom = int(std::min(150.0f, inner_top + 80));
        int first_shown = 0, shown = 0;
        for (int k = 0; k < 5; ++k) {
            const float top = inner_top + 30 * k - c.inner_scroll;
            if (top + 30 <= clip_top) first_shown = k + 1;
            else if (top < clip_bottom) shown++;
        }
        int row_draws = 0;
        for (const auto& d : recorder.draws) {
            const Colourb colour = d.vertices[0].colour;
            if (colour.red != 255 || colour.green != 0) continue;
            ASSERT_TRUE(d.scissor_on);
            EXPECT_EQ((std::vector<int>{d.scissor, d.scissor + 4}),
                      (std::vector<int>{100, clip_top, 188, clip_bottom - clip_top}));
            EXPECT_NEAR(d.translation.y, inner_top + 30 * (first_shown + row_draws) - c.inner_scroll, 0.01f);
            row_draws++;
        }
        EXPECT_EQ(row_draws, shown);
        document->RemoveChild(outer);
    }
}

// A layout that changes nothing leaves the document clean: once a scroll
// container's bar is in place, updates with nothing changed run no layout,
// the bar kept while its box still scrolls, both in a positioned box and in
// the settings modal's flex column (whose items are measured at sizes that
// do not scroll on the way), and a layout run again keeps the same bar. A
// bar that is no longer needed goes, and the document settles again.
TEST_F(ScrollTest, AnUnchangedScrollContainerRunsNoFurtherLayout) {
    auto bar_of = [](Element* list) -> Element* {
        for (int i = list->GetNumChildren(); i < list->GetNumChildren(true); ++i)
            if (list->GetChild(i)->GetTagName() == "scrollbarvertical") return list->GetChild(i);
        return nullptr;
    };
    auto idle_layouts = [&] {
        const uint64_t before = document->GetLayoutCount();
        for (int i = 0; i < 5; ++i) context->Update();
        return document->GetLayoutCount() - before;
    };
    Element* positioned = scroller("overflow-y: auto;", 10);
    Element* frame = box(document, "display: flex; flex-direction: column; width: 400px; height: 300px;");
    box(frame, "height: 40px;");
    Element* body = box(frame, "display: flex; flex-direction: row; flex: 1 1 auto; width: 100%;");
    Element* page = box(body, "display: flex; flex-direction: column; flex: 1 1 100%; height: 100%;");
    Element* column = box(page, "display: block; flex: 1 1 auto; overflow-y: auto;");
    for (int i = 0; i < 10; ++i) box(column, "height: 50px;");
    context->Update();
    context->Update();
    for (Element* list : {positioned, column}) {
        SCOPED_TRACE(list == column ? "flex column" : "positioned");
        Element* bar = bar_of(list);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(idle_layouts(), 0u);
        // A layout again, with nothing changed: the same bar.
        document->DirtyLayout();
        context->Update();
        EXPECT_EQ(bar_of(list), bar);
        EXPECT_FALSE(document->IsLayoutDirty());
        // Rows gone until the content fits: the bar goes with them.
        while (list->GetNumChildren() > 1) list->RemoveChild(list->GetChild(0));
        context->Update();
        EXPECT_EQ(bar_of(list), nullptr);
        EXPECT_EQ(idle_layouts(), 0u);
    }
}
