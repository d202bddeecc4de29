#include "layout_fixture.h"

using namespace Rml;
using zrvtest::LayoutTest;

namespace {

struct Rect {
    float x, y, w, h;
};

Rect border_box(Element* e) {
    Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
    Vector2f s = e->GetBox().GetSize(BoxArea::Border);
    return {p.x, p.y, s.x, s.y};
}

void expect_rect(Element* e, Rect expected, const std::string& what) {
    Rect r = border_box(e);
    EXPECT_NEAR(r.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(r.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(r.w, expected.w, 0.01f) << what;
    EXPECT_NEAR(r.h, expected.h, 0.01f) << what;
}

}  // namespace

TEST_F(LayoutTest, BlockFlowBoxModel) {
    Element* outer = box(document, "margin: 10px; padding: 5px; border-width: 2px; width: 300px;");
    Element* inner = box(outer, "height: 40px; margin: 0 auto; width: 100px;");
    Element* sized = box(outer, "width: 50%; height: 10dp; padding: 4px; box-sizing: border-box;");
    expect_rect(outer, {10, 10, 314, 14 + 40 + 10}, "outer");
    expect_rect(inner, {10 + 7 + 100, 17, 100, 40}, "auto margins centre");
    expect_rect(sized, {17, 57, 150, 10}, "border-box percent");
    context->SetDensityIndependentPixelRatio(2.0f);
    EXPECT_NEAR(border_box(sized).h, 20, 0.01f);
    EXPECT_NEAR(outer->GetClientWidth(), 310, 0.01f);
    EXPECT_NEAR(outer->GetClientLeft(), 2, 0.01f);
}

TEST_F(LayoutTest, MinMaxAndDisplayNone) {
    Element* clamp = box(document, "width: 500px; max-width: 200px; min-height: 30px;");
    Element* gone = box(document, "height: 100px; display: none;");
    Element* after = box(document, "height: 10px;");
    expect_rect(clamp, {0, 0, 200, 30}, "clamped");
    EXPECT_NEAR(border_box(gone).h, 0, 0.01f);
    EXPECT_NEAR(border_box(after).y, 30, 0.01f);
}

// Removed and set again before the next layout, the new value may take the
// freed value's address: it is laid out all the same.
TEST_F(LayoutTest, AWidthPutBackIsLaidOut) {
    Element* e = box(document, "width: 100px; height: 10px; background-color: #ff0000;");
    expect_rect(e, {0, 0, 100, 10}, "first");
    e->RemoveProperty("width");
    e->SetProperty("width", "300px");
    context->Update();
    expect_rect(e, {0, 0, 300, 10}, "put back");
    EXPECT_EQ(at(250, 5), e);
}

TEST_F(LayoutTest, FlexCasesAgainstHandComputedBoxes) {
    struct Case {
        const char* container;
        const char* children[3];
        Rect expected[3];
    };
    const char* fixed = "width: 100px; height: 50px;";
    const Case cases[] = {
        {"justify-content: flex-start;", {fixed, fixed, fixed}, {{0, 0, 100, 50}, {100, 0, 100, 50}, {200, 0, 100, 50}}},
        {"justify-content: flex-end;", {fixed, fixed, fixed}, {{300, 0, 100, 50}, {400, 0, 100, 50}, {500, 0, 100, 50}}},
        {"justify-content: center;", {fixed, fixed, fixed}, {{150, 0, 100, 50}, {250, 0, 100, 50}, {350, 0, 100, 50}}},
        {"justify-content: space-between;", {fixed, fixed, fixed}, {{0, 0, 100, 50}, {250, 0, 100, 50}, {500, 0, 100, 50}}},
        {"justify-content: space-around;", {fixed, fixed, fixed}, {{50, 0, 100, 50}, {250, 0, 100, 50}, {450, 0, 100, 50}}},
        {"justify-content: space-evenly;", {fixed, fixed, fixed}, {{75, 0, 100, 50}, {250, 0, 100, 50}, {425, 0, 100, 50}}},
        {"align-items: center; height: 100px;", {fixed, "width: 100px; height: 100px;", fixed},
         {{0, 25, 100, 50}, {100, 0, 100, 100}, {200, 25, 100, 50}}},
        {"align-items: stretch; height: 80px;", {"width: 100px;", fixed, "width: 10px;"},
         {{0, 0, 100, 80}, {100, 0, 100, 50}, {200, 0, 10, 80}}},
        {"", {fixed, "flex-grow: 1; height: 50px;", fixed}, {{0, 0, 100, 50}, {100, 0, 400, 50}, {500, 0, 100, 50}}},
        {"width: 200px;", {"width: 150px; height: 10px;", "width: 150px; height: 10px; flex-shrink: 3;", "width: 0; height: 10px; flex-shrink: 0;"},
         {{0, 0, 125, 10}, {125, 0, 75, 10}, {200, 0, 0, 10}}},
        {"flex-direction: column; row-gap: 10px;", {fixed, fixed, fixed}, {{0, 0, 100, 50}, {0, 60, 100, 50}, {0, 120, 100, 50}}},
        {"flex-direction: row-reverse; column-gap: 10px;", {fixed, fixed, fixed},
         {{500, 0, 100, 50}, {390, 0, 100, 50}, {280, 0, 100, 50}}},
        {"", {"flex: 1 1 0%; height: 5px;", "flex: 2 1 0%; height: 5px;", "flex-basis: 30px; height: 5px;"},
         {{0, 0, 190, 5}, {190, 0, 380, 5}, {570, 0, 30, 5}}},
    };
    for (const Case& c : cases) {
        Element* container = box(document, String("display: flex; width: 600px; align-items: flex-start;") + c.container);
        Element* items[3];
        for (int i = 0; i < 3; ++i) items[i] = box(container, c.children[i]);
        Vector2f origin = container->GetAbsoluteOffset();
        for (int i = 0; i < 3; ++i) {
            Rect e = c.expected[i];
            expect_rect(items[i], {origin.x + e.x, origin.y + e.y, e.w, e.h}, String(c.container) + " item " + std::to_string(i));
        }
        document->RemoveChild(container);
    }
}

// A flex item of auto width is as wide as what it holds, whatever its own
// justification, alignment or growing children: in a row of 1000 px an
// item holding one 100 px box (two for space-between) takes 100 px (200),
// and the fixed sibling after it starts there.
TEST_F(LayoutTest, AnAutoWidthFlexItemTakesItsContentsWidth) {
    struct Case {
        const char* item;
        const char* inside;
        int copies;
        float width;
    };
    const char* fixed = "width: 100px; height: 50px;";
    const Case cases[] = {
        {"display: flex; justify-content: flex-end;", fixed, 1, 100},
        {"display: flex; justify-content: center;", fixed, 1, 100},
        {"display: flex; justify-content: space-between;", fixed, 2, 200},
        {"display: flex; justify-content: space-evenly; column-gap: 10px;", fixed, 2, 210},
        {"display: flex; flex-direction: row-reverse;", fixed, 2, 200},
        {"display: flex;", "flex-grow: 1; min-width: 100px; height: 50px;", 1, 100},
        {"display: flex; flex-direction: column;", "height: 50px;", 1, 100},
        {"display: flex; flex-direction: column; align-items: center;", fixed, 1, 100},
        {"display: flex; flex-direction: column; align-items: flex-end;", fixed, 1, 100},
    };
    for (const Case& c : cases) {
        Element* row = box(document, "display: flex; width: 1000px; align-items: flex-start;");
        Element* item = box(row, c.item);
        for (int i = 0; i < c.copies; ++i) {
            Element* inner = box(item, c.inside);
            // An auto-width box holds a fixed one of its own.
            if (String(c.inside).find("width") == String::npos) box(inner, fixed);
        }
        Element* after = box(row, fixed);
        Vector2f origin = row->GetAbsoluteOffset();
        EXPECT_NEAR(border_box(item).w, c.width, 0.01f) << c.item;
        EXPECT_NEAR(border_box(after).x, origin.x + c.width, 0.01f) << c.item;
        document->RemoveChild(row);
    }
}

TEST_F(LayoutTest, PercentInsetsWithTranslateCentreAnyBox) {
    Element* frame = box(document, "position: relative; width: 800px; height: 600px;");
    for (const char* size : {"width: 100px; height: 40px;", "width: 333px; height: 7px;"}) {
        Element* title = box(frame, String("position: absolute; left: 50%; top: 25%; transform: translate(-50%, -50%);") + size);
        Vector2f corner = title->GetAbsoluteOffset();
        Vector2f s = title->GetBox().GetSize(BoxArea::Border);
        Vector2f centre = title->GetLocalTransform().Apply({s.x / 2, s.y / 2});
        EXPECT_NEAR(corner.x + centre.x, 400, 0.01f) << size;
        EXPECT_NEAR(corner.y + centre.y, 150, 0.01f) << size;
        // The transform moves hit tests, not layout.
        EXPECT_EQ(at(400, 150), title);
        EXPECT_NEAR(corner.x, 400, 0.01f);
        EXPECT_NE(at(400 + s.x * 0.75f, 150 + s.y * 0.75f), title);
        frame->RemoveChild(title);
    }
}

TEST_F(LayoutTest, RelativeAndAbsolutePositions) {
    Element* frame = box(document, "position: relative; width: 400px; height: 300px; padding: 10px;");
    Element* rel = box(frame, "position: relative; left: 5px; top: -5px; height: 20px;");
    Element* abs = box(frame, "position: absolute; right: 0; bottom: 10%; width: 50px; height: 20px;");
    Element* stretched = box(frame, "position: absolute; left: 10px; right: 10px; top: 0; height: 5px;");
    expect_rect(rel, {15, 5, 400, 20}, "relative");
    expect_rect(abs, {420 - 50, 320 - 32 - 20, 50, 20}, "absolute from the right and bottom");
    expect_rect(stretched, {10, 0, 400, 5}, "left and right");
    EXPECT_EQ(abs->GetOffsetParent(), frame);
    EXPECT_NEAR(abs->GetOffsetLeft(), 370, 0.01f);
}

TEST_F(LayoutTest, AnAbsoluteBoxMovesWithItsPositionedFlexItem) {
    // Items that flex sizes and places; each centres its own absolute box.
    Element* row = box(document, "display: flex; flex-direction: row; position: relative; width: 400px; height: 60px;"
                                 "padding-left: 10px;");
    Element* items[2];
    Element* dots[2];
    for (int i = 0; i < 2; i++) {
        items[i] = box(row, "position: relative; display: flex; flex: 1 1 100%; width: 100%; height: 40px;");
        dots[i] = box(items[i], "position: absolute; left: 50%; top: 50%; width: 10px; height: 10px;");
    }
    expect_rect(items[1], {210, 0, 200, 40}, "second item");
    expect_rect(dots[0], {10 + 100, 20, 10, 10}, "first dot");
    expect_rect(dots[1], {210 + 100, 20, 10, 10}, "second dot");
}

TEST_F(LayoutTest, TextWrapsAtTheWidthUnlessNowrap) {
    float a = mono_advance();
    ASSERT_GT(a, 5.0f);
    Element* wrapping = box(document, "width: 120px;");
    wrapping->SetInnerRML("aaaa bbbb cccc dddd");
    Element* single = box(document, "width: 100px; white-space: nowrap;");
    single->SetInnerRML("aaaa bbbb cccc dddd");
    EXPECT_NEAR(border_box(wrapping).h, 20 * 2, 0.01f) << "two words of four (9 advances) fit in 120px";
    EXPECT_NEAR(border_box(single).h, 20, 0.01f);
    auto* text = dynamic_cast<ElementText*>(single->GetChild(0));
    ASSERT_NE(text, nullptr);
    float right = 0;
    for (const TextFragment& f : text->GetTextFragments()) right = std::max(right, f.position.x + f.width);
    EXPECT_NEAR(right, 19 * a, 0.05f);
}

TEST_F(LayoutTest, TextAlignTransformSpacingAndPre) {
    float a = mono_advance();
    Element* centred = box(document, "width: 200px; text-align: center;");
    centred->SetInnerRML("ab");
    // Fragments of the first text child, after a layout; one empty fragment when there is none.
    auto fragment = [](Element* e) {
        e->GetBox();
        std::vector<TextFragment> out = dynamic_cast<ElementText*>(e->GetChild(0))->GetTextFragments();
        if (out.empty()) out.resize(1);
        return out;
    };
    // Where the first fragment starts within its block.
    auto left = [&](Element* e) {
        return e->GetChild(0)->GetAbsoluteOffset().x + fragment(e)[0].position.x - e->GetAbsoluteOffset().x;
    };
    EXPECT_NEAR(left(centred), (200 - 2 * a) / 2, 0.05f);
    Element* right = box(document, "width: 200px; text-align: right;");
    right->SetInnerRML("ab");
    EXPECT_NEAR(left(right), 200 - 2 * a, 0.05f);
    Element* upper = box(document, "text-transform: uppercase; letter-spacing: 2px;");
    upper->SetInnerRML("ab");
    EXPECT_EQ(fragment(upper)[0].text, "AB");
    EXPECT_NEAR(fragment(upper)[0].width, 2 * a + 4, 0.05f);
    Element* pre = box(document, "white-space: pre;");
    pre->SetInnerRML("a  b\nc");
    EXPECT_NEAR(border_box(pre).h, 40, 0.01f);
    EXPECT_EQ(fragment(pre)[0].text, "a  b");
    Element* broken = box(document, "");
    broken->SetInnerRML("a<br/>b");
    EXPECT_NEAR(border_box(broken).h, 40, 0.01f);
}

TEST_F(LayoutTest, MissingCharactersComeFromTheFallbackFace) {
    EXPECT_EQ(GetFaceFamilyForCharacter(U'a', "DejaVu Sans Mono", Style::FontStyle::Normal, 400), "dejavu sans mono");
    EXPECT_EQ(GetFaceFamilyForCharacter(U'\U0001F600', "DejaVu Sans Mono", Style::FontStyle::Normal, 400),
              "noto color emoji");
    float emoji = GetStringWidth("\xF0\x9F\x98\x80", "DejaVu Sans Mono", Style::FontStyle::Normal, 400, 20.0f);
    EXPECT_GT(emoji, 10.0f);
    EXPECT_LT(emoji, 40.0f);  // the bitmap face scaled to the font size
}

TEST_F(LayoutTest, InterIsMeasuredWithinTolerance) {
    ASSERT_TRUE(LoadFontFace(zrvtest::inter_face));
    float width = GetStringWidth("Start Game", "Inter", Style::FontStyle::Normal, 400, 20.0f);
    EXPECT_GT(width, 90.0f);
    EXPECT_LT(width, 130.0f);
    FontMetrics m = GetFontMetrics("Inter", Style::FontStyle::Normal, 400, 20.0f);
    EXPECT_TRUE(m.found);
    EXPECT_NEAR(m.ascent + m.descent, 24.2f, 2.0f);
}

namespace {

// The descent of the strut of a DejaVu Sans Mono line, from the face's
// metrics: its ascent and descent centred in the line height.
float strut_descent(float font_size, float line_height) {
    FontMetrics m = GetFontMetrics("DejaVu Sans Mono", Style::FontStyle::Normal, 400, font_size);
    EXPECT_TRUE(m.found);
    return line_height - (m.ascent + (line_height - m.ascent - m.descent) / 2);
}

}  // namespace

TEST_F(LayoutTest, InlineBlocksSitOnOneLineAndWrap) {
    // Each line holds the row's strut: the boxes sit on its baseline, its
    // descent below them.
    const float line = 30 + strut_descent(20, 20);
    Element* row = box(document, "width: 250px;");
    Element* first = box(row, "display: inline-block; width: 100px; height: 30px;");
    Element* second = box(row, "display: inline-block; width: 100px; height: 30px;");
    Element* third = box(row, "display: inline-block; width: 100px; height: 30px;");
    EXPECT_NEAR(border_box(first).x, 0, 0.01f);
    EXPECT_NEAR(border_box(second).x, 100, 0.01f);
    EXPECT_NEAR(border_box(third).x, 0, 0.01f);
    EXPECT_NEAR(border_box(third).y, line, 0.01f);
    EXPECT_NEAR(border_box(row).h, 2 * line, 0.01f);
}

TEST_F(LayoutTest, LineOfInlineBlocksIsAtLeastTheStrut) {
    struct Case {
        const char* row;
        const char* item;
        float height;
    };
    const float d20 = strut_descent(20, 20), d40 = strut_descent(40, 48);
    const Case cases[] = {
        {"", "height: 30px;", 30 + d20},
        {"", "height: 5px;", 20},  // a short box: the strut's own height
        {"font-size: 40px; line-height: 48px;", "height: 30px;", 48},
        {"font-size: 40px; line-height: 48px;", "height: 60px;", 60 + d40},
    };
    for (const Case& c : cases) {
        Element* row = box(document, std::string("width: 500px; ") + c.row);
        box(row, std::string("display: inline-block; width: 100px; ") + c.item);
        box(row, std::string("display: inline-block; width: 100px; ") + c.item);
        EXPECT_NEAR(border_box(row).h, c.height, 0.01f) << c.row << " | " << c.item;
        document->RemoveChild(row);
    }
}

TEST_F(LayoutTest, UpdatesRelayoutOnlyWhatChanged) {
    for (int i = 0; i < 20; ++i) box(document, "height: 10px;")->SetInnerRML("item");
    add_rules("div:hover { opacity: 0.5; } .wide { width: 50px; }");
    context->Update();
    uint64_t layouts = document->GetLayoutCount();
    move(5, 5);
    context->Update();
    EXPECT_EQ(document->GetLayoutCount(), layouts) << "a hover that changes no layout property";
    document->GetChild(3)->SetClass("wide", true);
    context->Update();
    EXPECT_EQ(document->GetLayoutCount(), layouts + 1);
    EXPECT_NEAR(document->GetChild(3)->GetBox().GetSize(BoxArea::Border).x, 50, 0.01f);
    context->Update();
    EXPECT_EQ(document->GetLayoutCount(), layouts + 1);
}

// A local value changed in place (a focus pulse's colour, every frame)
// lays out again only when layout reads it.
TEST_F(LayoutTest, ALocalValueChangedInPlaceRelayoutsOnlyForLayout) {
    Element* e = box(document, "width: 40px; height: 10px;");
    context->Update();
    const uint64_t layouts = document->GetLayoutCount();
    for (uint8_t shade : {10, 20, 30}) {
        e->SetProperty(PropertyId::Color, Property(Colourb{shade, 0, 0, 255}, Unit::COLOUR));
        e->SetProperty(PropertyId::BackgroundColor, Property(Colourb{0, shade, 0, 255}, Unit::COLOUR));
        context->Update();
    }
    EXPECT_EQ(document->GetLayoutCount(), layouts);
    e->SetProperty(PropertyId::Width, Property(60.0f, Unit::PX));
    context->Update();
    EXPECT_EQ(document->GetLayoutCount(), layouts + 1);
    EXPECT_NEAR(e->GetBox().GetSize(BoxArea::Border).x, 60, 0.01f);
}

TEST_F(LayoutTest, VerticalMarginsCollapse) {
    struct Case {
        const char* parent;      // style of the parent of first and second
        const char* first;
        const char* second;
        float parent_y, first_y, second_y, after_y;  // after: a 10px block after the parent
    };
    const Case cases[] = {
        {"", "height: 10px; margin-bottom: 20px;", "height: 10px; margin-top: 30px;", 0, 0, 40, 50},
        {"", "height: 10px; margin-bottom: 20px;", "height: 10px; margin-top: -5px;", 0, 0, 25, 35},
        // The first child's top and the last child's bottom margin pass through the parent.
        {"margin-top: 5px;", "height: 10px; margin-top: 15px;", "height: 10px; margin-bottom: 10px;", 15, 15, 25, 45},
        {"padding-top: 1px; padding-bottom: 1px;", "height: 10px; margin-top: 15px;",
         "height: 10px; margin-bottom: 10px;", 0, 16, 26, 47},
        {"display: flow-root;", "height: 10px; margin-top: 15px;", "height: 10px; margin-bottom: 10px;", 0, 15, 25, 45},
        {"border-top-width: 2px;", "height: 10px; margin-top: 15px;", "height: 10px; margin-bottom: 10px;", 0, 17, 27,
         47},
    };
    for (const Case& c : cases) {
        Element* parent = box(document, c.parent);
        Element* first = box(parent, c.first);
        Element* second = box(parent, c.second);
        Element* after = box(document, "height: 10px;");
        std::string what = std::string(c.parent) + " | " + c.first + " | " + c.second;
        EXPECT_NEAR(border_box(parent).y, c.parent_y, 0.01f) << what;
        EXPECT_NEAR(border_box(first).y, c.first_y, 0.01f) << what;
        EXPECT_NEAR(border_box(second).y, c.second_y, 0.01f) << what;
        EXPECT_NEAR(border_box(after).y, c.after_y, 0.01f) << what;
        document->RemoveChild(parent);
        document->RemoveChild(after);
    }
    // Inline content between blocks parts their margins; a flex item keeps its child's.
    Element* parted = box(document, "");
    box(parted, "height: 10px; margin-bottom: 20px;");
    parted->AppendChild(document->CreateTextNode("x"));
    Element* below = box(parted, "height: 10px; margin-top: 30px;");
    EXPECT_NEAR(border_box(below).y, 10 + 20 + 20 + 30, 0.01f);
    document->RemoveChild(parted);
    Element* flex = box(document, "display: flex; align-items: flex-start;");
    Element* item = box(flex, "width: 50px;");
    Element* inner = box(item, "height: 10px; margin-top: 15px;");
    EXPECT_NEAR(border_box(item).y, 0, 0.01f);
    EXPECT_NEAR(border_box(inner).y, 15, 0.01f);
    EXPECT_NEAR(border_box(item).h, 25, 0.01f);
}

TEST_F(LayoutTest, InlineBlocksSitOnTheTextBaseline) {
    Element* line = box(document, "width: 600px;");
    line->AppendChild(document->CreateTextNode("ab "));
    Element* padded = box(line, "display: inline-block; padding: 10px;");
    padded->SetInnerRML("cd");
    line->AppendChild(document->CreateTextNode(" "));
    Element* empty = box(line, "display: inline-block; width: 10px; height: 30px;");
    auto baseline = [](Element* text) {
        const TextFragment& f = dynamic_cast<ElementText*>(text)->GetTextFragments().at(0);
        return text->GetAbsoluteOffset().y + f.position.y + f.baseline;
    };
    line->GetBox();
    float outer = baseline(line->GetChild(0));
    EXPECT_NEAR(baseline(padded->GetChild(0)), outer, 0.01f) << "the inline-block's text shares the line's baseline";
    EXPECT_NEAR(border_box(empty).y + 30, outer, 0.01f) << "a box without lines sits on the baseline";
    // The tallest ascent (the empty box) and the deepest descent (the padding) make the line.
    Rect l = border_box(line), p = border_box(padded);
    EXPECT_NEAR(border_box(empty).y, l.y, 0.01f);
    EXPECT_NEAR(p.y + p.h, l.y + l.h, 0.01f);
}

TEST_F(LayoutTest, TextInAFlexContainerWrapsAsAnItem) {
    float a = mono_advance();
    Element* flex = box(document, "display: flex; width: 100px;");
    flex->AppendChild(document->CreateTextNode("aaaa bbbb cccc"));
    EXPECT_NEAR(border_box(flex).h, 60, 0.01f) << "9 advances do not fit in 100px: three lines";
    auto* text = dynamic_cast<ElementText*>(flex->GetChild(0));
    ASSERT_EQ(text->GetTextFragments().size(), 3u);
    EXPECT_NEAR(text->GetTextFragments()[2].position.y, 40, 0.01f);
    // Beside a fixed item the text takes the rest and wraps in it.
    Element* row = box(document, "display: flex; width: 200px;");
    box(row, "width: 100px; height: 10px; flex-shrink: 0;");
    row->AppendChild(document->CreateTextNode("aaaa bbbb"));
    EXPECT_NEAR(border_box(row).h, 40, 0.01f);
    EXPECT_NEAR(row->GetChild(1)->GetAbsoluteOffset().x - row->GetAbsoluteOffset().x, 100, 0.01f);
    // Never narrower than its longest word.
    Element* narrow = box(document, "display: flex; width: 20px;");
    narrow->AppendChild(document->CreateTextNode("aaaa"));
    EXPECT_NEAR(narrow->GetChild(0)->GetBox().GetSize(BoxArea::Content).x, 4 * a, 0.05f);
}

TEST_F(LayoutTest, FlexShrinkingStopsAtTheMinContentWidth) {
    float a = mono_advance();
    struct Case {
        const char* item;
        float width;
    };
    const Case cases[] = {
        {"width: 80px;", 6 * a},                       // floor: the longest word
        {"width: 80px; min-width: 0;", 50},            // an explicit minimum replaces it
        {"width: 80px; overflow: hidden;", 50},        // a scroll container has none
        {"width: 80px; padding: 0 5px;", 6 * a + 10},  // the floor is a border-box size
        {"width: 40px; padding: 0 5px;", 50},          // and never above the item's own size
    };
    for (const Case& c : cases) {
        Element* flex = box(document, "display: flex; width: 100px;");
        Element* items[2] = {box(flex, c.item), box(flex, c.item)};
        for (Element* item : items) item->SetInnerRML("aaaaaa");
        for (Element* item : items) EXPECT_NEAR(border_box(item).w, c.width, 0.05f) << c.item;
        document->RemoveChild(flex);
    }
}

// A row inside a row that lacks the room keeps what its own items need at
// their least, and the text beside it wraps: a box sized by its content
// shrinks no further than its content, whatever the room.
TEST_F(LayoutTest, ARowInARowShrinksNoFurtherThanItsItems) {
    float a = mono_advance();
    for (const char* outer : {"display: flex; width: 150px;", "display: flex; width: 60px;"}) {
        Element* flex = box(document, outer);
        Element* row = box(flex, "display: flex; column-gap: 10px;");
        Element* items[2] = {box(row, ""), box(row, "")};
        for (Element* item : items) item->SetInnerRML("aaaa");
        Element* text = box(flex, "");
        text->SetInnerRML("aaa aaa aaa aaa aaa aaa");
        EXPECT_NEAR(border_box(row).w, 8 * a + 10, 0.05f) << outer;
        EXPECT_NEAR(border_box(items[1]).x - border_box(row).x, 4 * a + 10, 0.05f) << outer;
        EXPECT_GE(border_box(text).x, border_box(row).x + border_box(row).w - 0.05f) << outer;
        document->RemoveChild(flex);
    }
}

TEST_F(LayoutTest, BoldAndItalicChooseTheirFaces) {
    // Inter's static faces: its italics have advances of their own.
    const char* dir = "/usr/share/fonts/opentype/inter/";
    for (const char* file : {"Inter-Regular.otf", "Inter-Bold.otf", "Inter-Italic.otf", "Inter-BoldItalic.otf"})
        ASSERT_TRUE(LoadFontFace(std::string(dir) + file)) << file;
    String text;  // long enough that the italics' small differences add up
    for (int i = 0; i < 8; ++i) text += "Settings and controls ";
    text.pop_back();
    auto width = [&](Style::FontStyle style, int weight) {
        return GetStringWidth(text, "Inter", style, weight, 20.0f);
    };
    float regular = width(Style::FontStyle::Normal, 400);
    float bold = width(Style::FontStyle::Normal, 700);
    float italic = width(Style::FontStyle::Italic, 400);
    float bold_italic = width(Style::FontStyle::Italic, 700);
    EXPECT_GT(bold, regular * 1.03f);
    EXPECT_GT(std::abs(italic - regular), 0.3f);
    EXPECT_GT(std::abs(bold_italic - bold), 0.2f);
    EXPECT_GT(std::abs(bold_italic - italic), 10.0f);
    EXPECT_NEAR(width(Style::FontStyle::Normal, 600), bold, 0.01f) << "the nearest weight";
    // The properties reach the choice.
    struct Case {
        const char* style;
        float expected;
    };
    const Case cases[] = {
        {"font-weight: bold;", bold},
        {"font-weight: 700;", bold},
        {"font-style: italic;", italic},
        {"font-style: italic; font-weight: bold;", bold_italic},
        {"", regular},
    };
    for (const Case& c : cases) {
        Element* e = box(document, String("font-family: \"Inter\"; white-space: nowrap;") + c.style);
        e->SetInnerRML(text);
        e->GetBox();
        float w = 0;
        for (const TextFragment& f : dynamic_cast<ElementText*>(e->GetChild(0))->GetTextFragments())
            w = std::max(w, f.position.x + f.width);
        EXPECT_NEAR(w, c.expected, 0.1f) << c.style;
        document->RemoveChild(e);
    }
}

// Content-sized flex items nested in rows and columns, each with a text
// beside the next level: every level measures the one inside it before
// laying it out, and a pass still lays each box out about once.
TEST_F(LayoutTest, NestedContentSizedFlexItemsAreLaidOutAboutOnceAPass) {
    constexpr int levels = 10;
    Element* leaves[levels];
    Element* container = box(document, "display: flex; flex-direction: row; width: 900px;");
    for (int level = 0; level < levels; ++level) {
        leaves[level] = box(container, "");
        leaves[level]->SetInnerRML("word");
        container = box(container, level % 2 ? "display: flex; flex-direction: row;"
                                             : "display: flex; flex-direction: column;");
    }
    context->Update();
    // A row puts the next level after its text, a column below it.
    const float word = 4 * mono_advance();
    for (int level = 0; level < levels; ++level) {
        const Rect leaf = border_box(leaves[level]);
        EXPECT_NEAR(leaf.x, word * ((level + 1) / 2), 0.01f) << level;
        EXPECT_NEAR(leaf.y, 20.0f * (level / 2), 0.01f) << level;
        // In a row it stretches to the column beside it.
        EXPECT_NEAR(leaf.h, level % 2 ? 20.0f : 20.0f * (levels / 2 - level / 2), 0.01f) << level;
    }
    const int boxes = 2 * levels + 1;
    const uint64_t before = document->GetBoxLayoutCount();
    document->DirtyLayout();
    context->Update();
    EXPECT_LE(document->GetBoxLayoutCount() - before, uint64_t(3 * boxes));
}

// Entries shaped as the mod menu's: a thumbnail and a text box (its
// overflow hidden, its height capped) in a row, in columns of them that are
// content-sized flex items. Measuring an entry, laying it out at its size
// and stretching its text box to the thumbnail give the text box's content
// the same layout: a pass lays each box out about once.
TEST_F(LayoutTest, ClippedTextBoxesOfContentSizedEntriesAreLaidOutAboutOnceAPass) {
    constexpr int entries = 20;
    Element* outer = box(document, "display: flex; flex-direction: column; width: 900px;");
    Element* column = box(outer, "display: flex; flex-direction: column;");
    Element* list = box(column, "display: flex; flex-direction: column;");
    std::vector<Element*> texts;
    for (int i = 0; i < entries; ++i) {
        Element* view = box(box(list, ""), "display: flex; flex-direction: row; width: 100%; padding: 4px;"
                                           " border-left-width: 2px;");
        box(view, "width: 120px; height: 120px; min-width: 120px; min-height: 120px;", "img");
        Element* text = box(view, "margin-left: 16px; padding-top: 8px; padding-bottom: 8px; max-height: 120px;"
                                  " overflow-y: hidden;");
        box(text, "")->SetInnerRML("Mod " + std::to_string(i));
        box(text, "margin-top: 4px;")->SetInnerRML("A short description");
        texts.push_back(text);
    }
    context->Update();
    for (int i = 0; i < entries; ++i) {
        const Rect r = border_box(texts[size_t(i)]);
        EXPECT_NEAR(r.x, 2 + 4 + 120 + 16, 0.01f) << i;
        EXPECT_NEAR(r.w, 19 * mono_advance(), 0.05f) << i;
        EXPECT_NEAR(r.y, 4 + 128.0f * i, 0.01f) << i;
        EXPECT_NEAR(r.h, 120.0f, 0.01f) << i;  // stretched to the thumbnail
    }
    // An entry's six boxes, its text box measured for its width (its two
    // labels laid out once more there).
    const int boxes = 3 + entries * 6;
    const uint64_t before = document->GetBoxLayoutCount();
    document->DirtyLayout();
    context->Update();
    EXPECT_LE(document->GetBoxLayoutCount() - before, uint64_t(boxes + entries * 2 + 3));
}

// A column of a fixed height whose content-sized item holds a scrolling
// list of such entries: the item's automatic minimum does not lay out what
// the list holds, which scrolls; the entries are laid out once without the
// list's bar and once beside it.
TEST_F(LayoutTest, AnAutomaticMinimumLaysOutNothingInsideAScrollingList) {
    constexpr int entries = 20;
    Element* outer = box(document, "display: flex; flex-direction: column; width: 900px; height: 600px;");
    Element* item = box(outer, "");
    Element* list = box(item, "height: 100%; overflow-y: auto;");
    Element* last = nullptr;
    for (int i = 0; i < entries; ++i) {
        Element* view = box(box(list, ""), "display: flex; flex-direction: row; padding: 4px;");
        box(view, "width: 120px; height: 120px;", "img");
        last = box(view, "margin-left: 16px; max-height: 120px; overflow-y: hidden;");
        box(last, "")->SetInnerRML("Mod " + std::to_string(i));
    }
    box(outer, "height: 100px; flex-shrink: 0;");
    context->Update();
    // The item shrinks to what the column leaves it; the list scrolls.
    EXPECT_NEAR(border_box(item).h, 500.0f, 0.01f);
    EXPECT_NEAR(border_box(list).h, 500.0f, 0.01f);
    EXPECT_NEAR(list->GetScrollHeight(), 128.0f * entries, 0.01f);
    EXPECT_NEAR(border_box(last).h, 120.0f, 0.01f);  // stretched to the thumbnail
    const int boxes = 3 + entries * 5;
    const uint64_t before = document->GetBoxLayoutCount();
    document->DirtyLayout();
    context->Update();
    EXPECT_LE(document->GetBoxLayoutCount() - before, uint64_t(2 * boxes));
}
