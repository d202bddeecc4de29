/*
 * Checks which engine properties the style setters write, and how theme colours, the base sheet,
 * the colour element and typography reach the engine. The Style tests fill a free-standing Style
 * and read its property map through find() and text(), with no context or document. The theme
 * tests first register what they depend on: the colour parser before a colour is parsed, the
 * element instancers before a document is built. Only the colour element's test starts the engine,
 * and it shuts it down again. Typography presets are shared state and outlast the test that sets
 * them.
 */
#include <gtest/gtest.h>

#include "rml/core.h"
#include "zrvui/base_style_sheet.h"
#include "zrvui/style.h"

using namespace zrvui;
using Rml::PropertyId;

namespace {

// Returns null for a property never set. The pointer leads into the style's own map, so it must
// not outlive the style or the entry.
const Rml::Property* find(const Style& style, PropertyId id) {
    auto it = style.get_property_map().find(id);
    return it == style.get_property_map().end() ? nullptr : &it->second;
}

Rml::String text(const Style& style, PropertyId id) {
    const Rml::Property* p = find(style, id);
    if (!p) return "(none)";
    Rml::Property shown = *p;
    // The definition is what lets ToString() turn a keyword's number into its name, such as
    // "block". It is set on a copy, leaving the style's property as it was.
    shown.definition = Rml::StyleSheetSpecification::GetProperty(id);
    return shown.ToString();
}

}  // namespace

TEST(StyleTest, TransformPrimitivesReplaceTheirKindInPlace) {
    Style s({0xFFFFFFFF});
    s.set_translate(1, 2, Unit::Px);
    s.set_scale(2, 2);
    // The second translation takes the place of the first instead of following the scale. The
    // position matters, because transforms apply in sequence and a translation after the scale
    // would be scaled too.
    s.set_translate(3, 4, Unit::Dp);
    EXPECT_EQ(text(s, PropertyId::Transform), "translate(3dp, 4dp) scale(2, 2)");
    // A kind not yet in the list is added at its end.
    s.set_rotation(90);
    EXPECT_EQ(text(s, PropertyId::Transform), "translate(3dp, 4dp) scale(2, 2) rotate(90deg)");
}

TEST(StyleTest, KeywordSettersAndTheirOutOfRangeValues) {
    Style s({0xFFFFFFFF});
    // These setters ignore a value outside their enum and write nothing, so the map is still empty
    // after all seven.
    s.set_position(static_cast<Position>(5));
    s.set_visibility(static_cast<Visibility>(2));
    s.set_cursor(static_cast<Cursor>(7));
    s.set_font_style(static_cast<FontStyle>(2));
    s.set_flex_direction(static_cast<FlexDirection>(4));
    s.set_flex_wrap(static_cast<FlexWrap>(3));
    s.set_pointer_events(static_cast<PointerEvents>(2));
    EXPECT_TRUE(s.get_property_map().empty());

    // Display, align-items and overflow behave differently: an unknown value is written as a
    // default keyword.
    s.set_display(static_cast<Display>(99));
    EXPECT_EQ(text(s, PropertyId::Display), "block");
    s.set_align_items(static_cast<AlignItems>(9));
    EXPECT_EQ(text(s, PropertyId::AlignItems), "flex-start");
    s.set_overflow(static_cast<Overflow>(7));
    EXPECT_EQ(text(s, PropertyId::OverflowX), "visible");
    EXPECT_EQ(text(s, PropertyId::OverflowY), "visible");
    s.set_cursor(Cursor::None);
    // No cursor is stored as a string, not as a keyword.
    EXPECT_EQ(find(s, PropertyId::Cursor)->unit, Rml::Unit::STRING);
    EXPECT_EQ(text(s, PropertyId::Cursor), "");
    s.set_flex_direction(FlexDirection::Column);
    // The numbers are the engine's keyword positions: row, row-reverse, column for the direction,
    // and static, relative, absolute for the position, each counted from 0.
    EXPECT_EQ(find(s, PropertyId::FlexDirection)->Get<int>(), 2);
    s.set_flex_direction(FlexDirection::RowReverse);
    EXPECT_EQ(find(s, PropertyId::FlexDirection)->Get<int>(), 1);
    s.set_position(Position::Absolute);
    EXPECT_EQ(find(s, PropertyId::Position)->Get<int>(), 2);
    s.set_position(Position::Relative);
    EXPECT_EQ(find(s, PropertyId::Position)->Get<int>(), 1);
    s.set_font_weight(700);
    EXPECT_EQ(text(s, PropertyId::FontWeight), "bold");
    s.set_focus(false);
    EXPECT_EQ(text(s, PropertyId::Focus), "none");
}

TEST(StyleTest, DisplayHideAndShow) {
    Style s({0xFFFFFFFF});
    EXPECT_EQ(s.get_display(), Display::Block);
    // Nothing was hidden, so show() writes the default, block.
    s.show();
    EXPECT_EQ(text(s, PropertyId::Display), "block");
    s.set_display(Display::Flex);
    s.hide();
    EXPECT_EQ(s.get_display(), Display::None);
    // A second hide() must not remember None as the display to restore, or show() would leave the
    // element hidden.
    s.hide();
    s.show();
    EXPECT_EQ(text(s, PropertyId::Display), "flex");
    // Setting None directly does not replace the remembered display either, so show() still brings
    // back flex.
    s.set_display(Display::None);
    s.show();
    EXPECT_EQ(text(s, PropertyId::Display), "flex");
}

TEST(StyleTest, LengthsColoursAndShorthandSetters) {
    Style s({0xFFFFFFFF});
    s.set_margin(5, Unit::Dp);
    for (PropertyId id : {PropertyId::MarginLeft, PropertyId::MarginTop, PropertyId::MarginRight, PropertyId::MarginBottom})
        EXPECT_EQ(text(s, id), "5dp");
    s.set_flex(1, 0);
    EXPECT_EQ(text(s, PropertyId::FlexBasis), "auto");
    // Unlike an unknown keyword, an unknown unit does not stop the write: the width is stored with
    // the unit UNKNOWN.
    s.set_width(10, static_cast<Unit>(9));
    EXPECT_EQ(find(s, PropertyId::Width)->unit, Rml::Unit::UNKNOWN);
    // An alpha of -1 keeps the theme colour's own, here 255.
    s.set_background_color(theme::ThemeColor::PrimaryL, -1);
    EXPECT_EQ(find(s, PropertyId::BackgroundColor)->Get<Rml::Colourb>(), (Rml::Colourb{167, 191, 241, 255}));
    // Alpha is narrowed to a byte and not clamped: 300 - 256 = 44.
    s.set_background_color(theme::ThemeColor::PrimaryL, 300);
    EXPECT_EQ(find(s, PropertyId::BackgroundColor)->Get<Rml::Colourb>().alpha, 44);
    // The caller passes a bare id, and the setter adds the "#" the engine needs to find the
    // element.
    s.set_nav(NavDirection::Up, "Button-1048577");
    EXPECT_EQ(text(s, PropertyId::NavUp), "#Button-1048577");
    s.set_nav_auto(NavDirection::Up);
    EXPECT_EQ(text(s, PropertyId::NavUp), "auto");
    // The size is compared because an ignored direction leaves no property to look up.
    size_t before = s.get_property_map().size();
    s.set_nav_auto(static_cast<NavDirection>(4));
    EXPECT_EQ(s.get_property_map().size(), before);
    s.set_typography(theme::TypographyPreset::BodySmall);
    EXPECT_EQ(text(s, PropertyId::LineHeight), "18dp");
    EXPECT_NEAR(find(s, PropertyId::LetterSpacing)->Get<float>(), 2.52f, 1e-5f);
}

TEST(ThemeTest, ColourParserForms) {
    register_color_property_parser();
    struct Case {
        const char* value;
        bool ok;
        Rml::Colourb colour;
    };
    // Short hex forms double each digit: a becomes aa, 170, and the d of #abcd gives an alpha of
    // 221. Fractions are cut, so 50% of 255 is 127, as is an alpha of 0.5. Numbers outside 0 to
    // 255 are clamped, so 300 and -5 give 255 and 0. Theme names ignore case, but rgb( does not,
    // and rgba needs all four parts.
    const Case cases[] = {
        {"#abc", true, {170, 187, 204, 255}},     {"#abcd", true, {170, 187, 204, 221}},
        {"#12345", false, {}},                    {"#ggg", false, {}},
        {"RGB(1,2,3)", false, {}},                {"rgb(50%,0,0)", true, {127, 0, 0, 255}},
        {"rgba(255,0,0,0.5)", true, {255, 0, 0, 127}}, {"rgba(255, 0, 0)", false, {}},
        {"rgb(300, -5, 0)", true, {255, 0, 0, 255}}, {"primaryl", true, {167, 191, 241, 255}},
        {"PrimaryL", true, {167, 191, 241, 255}}, {"White", true, {255, 255, 255, 255}},
        {"transparent", true, {0, 0, 0, 0}},      {"player8", true, {255, 186, 118, 255}},
        {"", false, {}},                          {"nosuch", false, {}},
    };
    Rml::PropertyParser* parser = Rml::StyleSheetSpecification::GetParser("color");
    for (const Case& c : cases) {
        Rml::Property p;
        EXPECT_EQ(parser->ParseValue(p, c.value, {}), c.ok) << c.value;
        if (c.ok) { EXPECT_EQ(p.Get<Rml::Colourb>(), c.colour) << c.value; }
    }
}

TEST(ThemeTest, BaseSheetParsesInTheEngineWithThemeColours) {
    // The sheet uses theme colour names, which parse only once the project's colour parser is
    // registered.
    register_color_property_parser();
    Rml::StyleSheetContainer sheet;
    Rml::StreamMemory stream(base_style_sheet);
    ASSERT_TRUE(sheet.LoadStyleSheetContainer(&stream));
    // A selector list yields one rule for each of its selectors, which is why there are more rules
    // than lists. Adding a selector to the base sheet changes this number.
    EXPECT_EQ(sheet.GetRules().size(), 36u);  // 21 selector lists
    bool primary_l = false;
    for (const auto& rule : sheet.GetRules())
        for (const auto& [id, p] : rule.properties)
            if (id == PropertyId::BackgroundColor) primary_l = p.Get<Rml::Colourb>() == Rml::Colourb{167, 191, 241, 255};
    EXPECT_TRUE(primary_l);
}

TEST(ThemeTest, ZrvColorTakesTheNamedThemeColour) {
    // The instancers must be known before SetInnerRML() below, or the tag would become a plain
    // element and the cast to ElementColor would fail.
    register_element_instancers();
    Rml::Initialise();
    Rml::Context* context = Rml::CreateContext("theme", {100, 100});
    Rml::ElementDocument* document = context->CreateDocument();
    // The attribute's name picks the colour; its value is not looked at.
    document->SetInnerRML("<zrv-color primary=\"anything\">word</zrv-color><zrv-color success danger>x</zrv-color>");
    Rml::Element* primary = document->GetChild(0);
    ASSERT_NE(dynamic_cast<ElementColor*>(primary), nullptr);
    EXPECT_EQ(primary->GetLocalProperty(PropertyId::Color)->Get<Rml::Colourb>(), (Rml::Colourb{29, 93, 226, 255}));
    // Keyword 2 is inline, after none and block, so the coloured word stays in the flow of its
    // text.
    EXPECT_EQ(primary->GetPropertyKeyword(PropertyId::Display), 2);
    primary->RemoveAttribute("primary");
    // Taking the attribute away does not take the colour back.
    EXPECT_NE(primary->GetLocalProperty(PropertyId::Color), nullptr);
    // Shutdown destroys the context and its document, so the element pointers are dead from here
    // on.
    Rml::Shutdown();
    EXPECT_FALSE(mouse_aim_default_enabled());
}

TEST(ThemeTest, TypographyRule) {
    theme::Typography before = theme::get_typography(theme::TypographyPreset::BodySmall);
    // The preset is shared with the Style tests. These numbers give the same 18dp line height and
    // 2.52 letter spacing that are expected there, so the order of the tests does not matter.
    theme::set_typography(theme::TypographyPreset::BodySmall, 18, 0.14f, 400, FontStyle::Normal);
    const theme::Typography& t = theme::get_typography(theme::TypographyPreset::BodySmall);
    EXPECT_FLOAT_EQ(t.line_height, 18);
    // Spacing is given as a share of the size but stored as a length: 18 x 0.14 = 2.52.
    EXPECT_FLOAT_EQ(t.letter_spacing, 18 * 0.14f);
    EXPECT_STREQ(theme::get_theme_color_name(theme::ThemeColor::Player8), "Player8");
    // The suffix is the alpha in per cent: 20% of 255 is 51, and 80% is 204.
    EXPECT_EQ(theme::get_theme_color(theme::ThemeColor::WhiteA20), (Color{255, 255, 255, 51}));
    EXPECT_EQ(theme::get_theme_color(theme::ThemeColor::AA80), (Color{51, 51, 255, 204}));
    (void)before;
}
