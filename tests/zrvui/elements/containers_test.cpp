// Containers, scroll containers, spans, images, SVG icons and the custom
// element table.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/container.h"
#include "zrvui/image.h"
#include "zrvui/label.h"
#include "zrvui/span.h"
#include "zrvui/svg.h"

using namespace zrvui;
using Rml::PropertyId;
using zrvtest::text;

namespace {

using ContainersTest = zrvtest::UiTest;

TEST_F(ContainersTest, ContainerIsAFlexBoxThatHearsOnlyWhatItsMaskAsks) {
    // The last argument is the event mask; 0 asks for no events.
    Container* row = id.create_element<Container>(root, FlexDirection::Column, JustifyContent::SpaceBetween, 0u);
    EXPECT_EQ(text(row, PropertyId::Display), "flex");
    EXPECT_EQ(text(row, PropertyId::FlexDirection), "column");
    EXPECT_EQ(text(row, PropertyId::JustifyContent), "space-between");
    EXPECT_EQ(row->get_id().rfind("Container-", 0), 0u);
    EXPECT_EQ(row->get_event_mask(), 0u);

    zrvtest::Recorder* child = item(row, "child", 100, 40, event_bit(EventType::Click));
    Container* listening =
        id.create_element<Container>(root, FlexDirection::Row, JustifyContent::FlexStart, event_bit(EventType::Click));
    EXPECT_EQ(listening->get_event_mask(), event_bit(EventType::Click));
    show();
    // The row is the child's parent and has a mask of 0, so the click is recorded once, by the
    // child.
    click(child);
    EXPECT_EQ(log.names(EventType::Click), (std::vector<std::string>{"child"}));
}

TEST_F(ContainersTest, ScrollContainerFillsItsParentAndScrollsOneAxis) {
    // Expected property texts for each direction; "(none)" means that the property is not set on
    // the element.
    struct Case {
        ScrollDirection direction;
        const char *overflow_x, *overflow_y, *max_width, *max_height;
    };
    // Only the scrolled axis gets overflow auto and a maximum size of 100%. The cast value 2 is
    // neither direction, and then neither axis is touched while the common size and flex
    // properties below still apply.
    for (const Case& c : {Case{ScrollDirection::Horizontal, "auto", "(none)", "100%", "(none)"},
                          Case{ScrollDirection::Vertical, "(none)", "auto", "(none)", "100%"},
                          Case{static_cast<ScrollDirection>(2), "(none)", "(none)", "(none)", "(none)"}}) {
        SCOPED_TRACE(int(c.direction));
        ScrollContainer* s = id.create_element<ScrollContainer>(root, c.direction);
        EXPECT_EQ(text(s, PropertyId::FlexGrow), "1");
        EXPECT_EQ(text(s, PropertyId::FlexShrink), "1");
        EXPECT_EQ(text(s, PropertyId::FlexBasis), "100%");
        EXPECT_EQ(text(s, PropertyId::Width), "100%");
        EXPECT_EQ(text(s, PropertyId::Height), "100%");
        EXPECT_EQ(text(s, PropertyId::OverflowX), c.overflow_x);
        EXPECT_EQ(text(s, PropertyId::OverflowY), c.overflow_y);
        EXPECT_EQ(text(s, PropertyId::MaxWidth), c.max_width);
        EXPECT_EQ(text(s, PropertyId::MaxHeight), c.max_height);
        EXPECT_EQ(s->get_id().rfind("ScrollContainer-", 0), 0u);
    }
}

TEST_F(ContainersTest, ScrollContainerScrollsItsOverflowingContent) {
    Container* frame = id.create_element<Container>(root, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    frame->set_height(100, Unit::Px);
    frame->set_width(200, Unit::Px);
    ScrollContainer* s = id.create_element<ScrollContainer>(frame, ScrollDirection::Vertical);
    // A child of 500 px in a view of 100 px leaves 400 px to scroll, so the offset of 50 used
    // below is within range and is not clamped.
    box(s, "tall")->set_height(500, Unit::Px);
    show();
    // The client height and the scroll range come from layout, so the engine has to update before
    // either is used.
    engine->Update();
    // The frame's 100 px arrive through the scroll container's height of 100%.
    EXPECT_EQ(s->get_client_height(), 100);
    s->get_rml_element()->SetScrollTop(50);
    EXPECT_EQ(s->get_scroll_top(), 50);
}

TEST_F(ContainersTest, LeafElementsTagsIdsAndSources) {
    Span* span = id.create_element<Span>(root, "1 < 2");
    Span* empty = id.create_element<Span>(root);
    Image* image = id.create_element<Image>(root, "?/game/x/thumb");
    Svg* svg = id.create_element<Svg>(root, "icons/None.svg");
    struct Case {
        Element* e;
        const char *tag, *prefix;
    };
    for (const Case& c : {Case{span, "span", "Span-"}, Case{empty, "span", "Span-"}, Case{image, "img", "ImageView-"},
                          Case{svg, "svg", "Svg-"}}) {
        EXPECT_EQ(c.e->get_rml_element()->GetTagName(), c.tag);
        // The id is the type's prefix followed by the element's resource number, which keeps ids
        // of the same type apart. Images use "ImageView-", which differs from the class name.
        EXPECT_EQ(c.e->get_id(), c.prefix + std::to_string(c.e->get_resource_id().id));
        EXPECT_EQ(c.e->get_event_mask(), 0u);
    }
    EXPECT_EQ(text(span, PropertyId::FontStyle), "normal");
    EXPECT_EQ(image->get_rml_element()->GetAttribute<std::string>("src", ""), "?/game/x/thumb");
    EXPECT_EQ(svg->get_rml_element()->GetAttribute<std::string>("src", ""), "icons/None.svg");

    // Sources that cannot be loaded leave the elements in the tree.
    show();
    // Runs the pending widget updates before the engine's own update and render, so the span's
    // text is in place when its markup is read below.
    id.process_updates();
    engine->Update();
    engine->Render();
    // The text was given raw; the less-than sign comes back as an entity, so it was not parsed as
    // the start of a tag.
    EXPECT_EQ(span->get_rml_element()->GetInnerRML(), "1 &lt; 2");
    EXPECT_EQ(image->get_rml_element()->GetParentNode(), document);
    EXPECT_EQ(svg->get_rml_element()->GetParentNode(), document);
}

TEST_F(ContainersTest, ColourElementFromMarkupTakesTheThemeColour) {
    Label* label = id.create_element<Label>(root, LabelStyle::Normal);
    // The unescaped setter is needed here: escaping would turn the tag into visible text, and no
    // child element would be made.
    label->set_text_unescaped("plain <zrv-color primary>blue</zrv-color>");
    show();
    id.process_updates();
    engine->Update();
    // Child 0 is the text "plain " and child 1 the colour element. The assertion stops the test
    // before GetChild(1) if the markup was parsed differently.
    ASSERT_EQ(label->get_rml_element()->GetNumChildren(), 2);
    Rml::Element* coloured = label->get_rml_element()->GetChild(1);
    // The cast proves that the tag is registered with its own element class; an unregistered tag
    // would give an element of another type.
    ASSERT_NE(dynamic_cast<ElementColor*>(coloured), nullptr);
    const Rml::Property* c = coloured->GetProperty(PropertyId::Color);
    ASSERT_NE(c, nullptr);
    const Color& primary = theme::get_theme_color(theme::ThemeColor::Primary);
    // The bare attribute name "primary" selects the theme colour, compared here with its alpha
    // included.
    EXPECT_EQ(c->Get<Rml::Colourb>(), (Rml::Colourb{primary.r, primary.g, primary.b, primary.a}));
}

}  // namespace
