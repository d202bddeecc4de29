/*
 * Checks how style sheet text becomes property values on elements: parsing, selector matching, the
 * cascade, inheritance, value syntax and the cost of restyling. A typical test loads a sheet into
 * the fixture's document, adds elements below it and reads their properties back, usually through
 * the opacity helper, with no context update in between. The fixture captures the engine's log, so
 * that complaints can be checked, and swaps in a colour parser that knows the theme's names. That
 * parser is installed engine-wide, so it has to be taken out again after each test. Only the long
 * list test runs context updates, because it counts the elements a cascade visits.
 */
#include "engine_fixture.h"
#include "zrvui/base_style_sheet.h"

using namespace Rml;
using zrvtest::EngineTest;
using zrvtest::LogCapture;
using zrvtest::ThemeColours;

namespace {

// Most sheets here give each rule its own opacity, so this one number tells which rule won. An
// element that no rule reaches reads 1.
float opacity(const Element* e) { return e->GetProperty(PropertyId::Opacity)->Get<float>(); }

// Whether the first selector of the text matches the element.
bool selector_matches(const String& text, const Element& e) {
    std::vector<ComplexSelector> selectors;
    // A parse failure is recorded but does not stop the helper, so the empty check below is what
    // keeps selectors[0] from being read out of range.
    EXPECT_TRUE(ParseSelectorList(text, selectors)) << text;
    return !selectors.empty() && selectors[0].Matches(e);
}

}  // namespace

class StyleTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first and the log goes in after it, so log.lines starts with what
        // the engine reports from this point on.
        EngineTest::SetUp();
        SetSystemInterface(&log);
        // The parser that was in place is kept for TearDown. Every "color" value parsed from here
        // on goes through theme.
        previous_colour = StyleSheetSpecification::ReplaceParser("color", &theme);
    }
    void TearDown() override {
        // The engine holds a plain pointer to theme, a member that dies with the fixture. The
        // earlier parser must be back before that, or the next colour parsed would go through a
        // dangling pointer.
        StyleSheetSpecification::ReplaceParser("color", previous_colour);
        EngineTest::TearDown();
    }
    // Replaces the document's sheet with the parsed text. The assertion needs a void function and
    // leaves only this helper: after a failed load the calling test runs on with the sheet the
    // document had before.
    void use_sheet(const String& text) {
        auto sheet = std::make_shared<StyleSheetContainer>();
        StreamMemory stream(text);
        // This name turns up in the parser's complaints, and BrokenSheetsKeepTheirGoodRules
        // searches the log for it.
        stream.SetSourceURL("test sheet");
        ASSERT_TRUE(sheet->LoadStyleSheetContainer(&stream));
        document->SetStyleSheetContainer(sheet);
    }

    LogCapture log;
    ThemeColours theme;
    // Null until SetUp has run; the fixture does not own it.
    PropertyParser* previous_colour = nullptr;
};

TEST_F(StyleTest, BaseSheetParsesAllRulesWithoutComplaint) {
    StyleSheetContainer sheet;
    StreamMemory stream(zrvui::base_style_sheet);  // the UI's 21 rules
    ASSERT_TRUE(sheet.LoadStyleSheetContainer(&stream));
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // The 21 selector lists hold 36 selectors, one rule each.
    ASSERT_EQ(sheet.GetRules().size(), 36u);
    // input.radio: flex expands to three, then width, four nav, tab-index, focus.
    EXPECT_EQ(sheet.GetRules()[14].selector.steps[0].compound.classes, StringList{"radio"});
    // 3 + 1 + 4 + 1 + 1 = 10. Shorthands are stored already expanded, so this counts single
    // properties and not the declarations in the text.
    EXPECT_EQ(sheet.GetRules()[14].properties.size(), 10u);
}

TEST_F(StyleTest, ScrollBarRulesFollowHoverAndActive) {
    use_sheet(zrvui::base_style_sheet);
    Element* bar_box = add(document, "scrollbarvertical");
    Element* track = add(bar_box, "slidertrack");
    Element* bar = add(bar_box, "sliderbar");
    Element* arrow = add(bar_box, "sliderarrowdec");

    EXPECT_FLOAT_EQ(opacity(track), 0.05f);
    // The same colour that PrimaryL gives in the tests below.
    EXPECT_EQ(track->GetProperty(PropertyId::BackgroundColor)->Get<Colourb>(), (Colourb{167, 191, 241, 255}));
    EXPECT_FLOAT_EQ(opacity(bar), 0.1f);
    // Pseudo classes take effect at the next read. The steps go from 0.1 to 0.2 with hover and to
    // 0.3 with active, which wins whether or not hover is still set, so dropping hover changes
    // nothing.
    bar->SetPseudoClass("hover", true);
    EXPECT_FLOAT_EQ(opacity(bar), 0.2f);
    bar->SetPseudoClass("active", true);
    EXPECT_FLOAT_EQ(opacity(bar), 0.3f);
    bar->SetPseudoClass("hover", false);
    EXPECT_FLOAT_EQ(opacity(bar), 0.3f);

    const Property* width = bar_box->GetProperty(PropertyId::Width);
    EXPECT_EQ(width->unit, Unit::DP);
    EXPECT_FLOAT_EQ(width->Get<float>(), 12.0f);
    EXPECT_FLOAT_EQ(arrow->GetProperty(PropertyId::Height)->Get<float>(), 0.0f);
    EXPECT_FLOAT_EQ(bar->GetProperty(PropertyId::BorderTopLeftRadius)->Get<float>(), 5.0f);
    EXPECT_EQ(bar_box->GetPropertyKeyword(PropertyId::BoxSizing), static_cast<int>(Style::BoxSizing::BorderBox));
}

// The sheet is built so that each element is decided by a different rule. The plain div matches
// only the type rule, 0.2. The classed div matches all four, and div.a wins with 0.3 because a
// type plus a class outranks the later lone class. The span matches .a twice at equal weight, so
// the later 0.4 wins.
TEST_F(StyleTest, SpecificityThenSourceOrderThenLocal) {
    use_sheet(".a { opacity: 0.1; } div { opacity: 0.2; } div.a { opacity: 0.3; } .a { opacity: 0.4; }");
    Element* plain = add(document, "div");
    Element* classed = add(document, "div");
    classed->SetClass("a", true);
    Element* span = add(document, "span");
    span->SetClass("a", true);
    EXPECT_FLOAT_EQ(opacity(plain), 0.2f);
    EXPECT_FLOAT_EQ(opacity(classed), 0.3f);
    EXPECT_FLOAT_EQ(opacity(span), 0.4f);
    // A property set on the element itself beats every rule. Removing it uncovers the sheet's 0.3
    // again rather than the default of 1.
    classed->SetProperty("opacity", "0.9");
    EXPECT_FLOAT_EQ(opacity(classed), 0.9f);
    classed->RemoveProperty(PropertyId::Opacity);
    EXPECT_FLOAT_EQ(opacity(classed), 0.3f);
}

TEST_F(StyleTest, MergedLaterSheetWinsOnEqualSpecificity) {
    auto base = Factory::InstanceStyleSheetString("div { opacity: 0.1; } p { opacity: 0.6; }");
    auto later = Factory::InstanceStyleSheetString("div { opacity: 0.7; }");
    // Merging changes base in place, and the argument's rules count as the later ones: div goes
    // from 0.1 to 0.7, while p, which only base mentions, keeps 0.6.
    base->MergeStyleSheetContainer(*later);
    document->SetStyleSheetContainer(base);
    EXPECT_FLOAT_EQ(opacity(add(document, "div")), 0.7f);
    EXPECT_FLOAT_EQ(opacity(add(document, "p")), 0.6f);

    // Combining returns a new container instead: one rule from each side makes 2, and later still
    // has its single rule.
    auto combined = later->CombineStyleSheetContainer(*Factory::InstanceStyleSheetString("div { opacity: 0.8; }"));
    EXPECT_EQ(combined->GetRules().size(), 2u);
    EXPECT_EQ(later->GetRules().size(), 1u);
}

TEST_F(StyleTest, SelectorsMatchAsWritten) {
    use_sheet("*{opacity:0.5} .x .y{opacity:0.1} div > .z{opacity:0.2} :not(.n, span){tab-index:auto}"
              " p:focus{opacity:0.3} p:checked{opacity:0.4} p:before{opacity:0}");
    Element* x = add(document, "div");
    x->SetClass("x", true);
    Element* middle = add(x, "span");
    Element* y = add(middle, "span");
    y->SetClass("y", true);
    Element* z_child = add(x, "p");
    z_child->SetClass("z", true);
    Element* z_grandchild = add(middle, "p");
    z_grandchild->SetClass("z", true);

    EXPECT_FLOAT_EQ(opacity(y), 0.1f);
    EXPECT_FLOAT_EQ(opacity(z_child), 0.2f);
    // The parent is a span, so "div > .z" fails and the universal rule's 0.5 is left. The element
    // is a p, so a p:before rule that applied to the element itself would have given 0.
    EXPECT_FLOAT_EQ(opacity(z_grandchild), 0.5f);
    // The :not list fails as soon as one of its entries matches. The div is neither .n nor a span
    // and gets auto, keyword 1; the span is excluded and keeps keyword 0.
    EXPECT_EQ(x->GetPropertyKeyword(PropertyId::TabIndex), 1);
    EXPECT_EQ(middle->GetPropertyKeyword(PropertyId::TabIndex), 0);
    z_grandchild->SetPseudoClass("checked", true);
    EXPECT_FLOAT_EQ(opacity(z_grandchild), 0.4f);
    z_grandchild->Focus();
    EXPECT_FLOAT_EQ(opacity(z_grandchild), 0.4f);  // later rule, same specificity
}

// Child steps after a descendant step need the search to try a farther
// ancestor when the nearest one fails further up.
TEST_F(StyleTest, MixedCombinatorsTryEveryAncestor) {
    Element* a = add(document, "div");
    a->SetClass("a", true);
    Element* b1 = add(a, "div");
    b1->SetClass("b", true);
    Element* b2 = add(b1, "div");
    b2->SetClass("b", true);
    Element* c = add(b2, "span");
    c->SetClass("c", true);
    // The chain is body > a > b1 > b2 > c, with the document answering to "body". For ".a > .b .c"
    // the nearest .b is b2, whose parent is b1 and not a, so the search has to go on to b1. ".b .b
    // .b .c" fails because only two .b elements exist.
    const std::pair<const char*, bool> cases[] = {
        {".a > .b .c", true},          {".a > .b > .c", false},   {".b > .b > .c", true},
        {".a .b > .b > .c", true},     {".a > .b > .b > .c", true}, {".b .a .c", false},
        {".a .a .c", false},           {".b .b .c", true},        {".b .b .b .c", false},
        {"body > div .c", true},       {"body > .b .c", false},   {".a > .b > .b .c", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(selector_matches(text, *c), expected) << text;
}

// Long descendant selectors over a deep chain: each answer comes at once,
// however many ways the steps could be placed among the ancestors.
TEST_F(StyleTest, LongSelectorsOverADeepTree) {
    Element* e = document;
    // Each new div becomes the parent of the next, which puts exactly 100 divs between the
    // document and the leaf span.
    for (int i = 0; i < 100; ++i) e = add(e, "div");
    Element* leaf = add(e, "span");
    // Builds a descendant selector: steps("p", 2) gives "p div div span".
    auto steps = [](const char* first, int divs) {
        String text = first;
        for (int i = 0; i < divs; ++i) text += " div";
        return text + " span";
    };
    // Fifty div steps fit among 100 divs in about 10^29 ways, so a search that tried each
    // placement would never finish the first case. The limits are exact: body with 101 divs asks
    // for one more than there is, while "div" with 99 more uses all 100.
    const std::tuple<String, bool> cases[] = {
        {steps("p", 50), false},     // no p above: every placement of the divs fails
        {steps("body", 100), true},  // one div step per level
        {steps("body", 101), false},
        {steps("p", 100), false},
        {steps("div", 99), true},
    };
    // The longest selector runs to over 400 characters, so a failure prints just its start.
    for (const auto& [text, expected] : cases) EXPECT_EQ(selector_matches(text, *leaf), expected) << text.substr(0, 20);
}

TEST_F(StyleTest, InheritedPropertiesInheritOthersDoNot) {
    use_sheet("div { color: #102030; opacity: 0.5; font-size: 18dp; }");
    Element* outer = add(document, "div");
    Element* inner = add(outer, "span");
    // No rule matches the span, so the value comes from its parent: #102030 is 16, 32, 48, with
    // full alpha.
    EXPECT_EQ(inner->GetProperty(PropertyId::Color)->Get<Colourb>(), (Colourb{16, 32, 48, 255}));
    // The declared 18dp is inherited with its unit, not as a length already resolved to pixels.
    EXPECT_EQ(inner->GetProperty(PropertyId::FontSize)->unit, Unit::DP);
    EXPECT_FLOAT_EQ(opacity(inner), 1.0f);
    // A change on the parent shows at the child's next read, and the theme's colour names ignore
    // case.
    outer->SetProperty("color", "primaryl");
    EXPECT_EQ(inner->GetProperty(PropertyId::Color)->Get<Colourb>(), (Colourb{167, 191, 241, 255}));
}

TEST_F(StyleTest, ReplacedColourParserAnswersForEveryColourPropertyInSheetsAndCode) {
    // Two of these are shorthands, so the names also have to reach the parser through the
    // expansion into single properties.
    use_sheet("div { border-color: PrimaryL; background: PrimaryL; image-color: PrimaryL; }");
    Element* e = add(document, "div");
    const Colourb expected{167, 191, 241, 255};
    for (PropertyId id : {PropertyId::BorderTopColor, PropertyId::BorderLeftColor, PropertyId::BackgroundColor,
                          PropertyId::ImageColor})
        EXPECT_EQ(e->GetProperty(id)->Get<Colourb>(), expected) << StyleSheetSpecification::GetPropertyName(id);
    EXPECT_TRUE(e->SetProperty("color", "PrimaryL"));
    EXPECT_EQ(e->GetProperty(PropertyId::Color)->Get<Colourb>(), expected);
    // A name that is taken cannot be registered again, which is why the fixture has to use
    // ReplaceParser.
    EXPECT_FALSE(StyleSheetSpecification::RegisterParser("color", &theme));
}

TEST_F(StyleTest, ValuesAndShorthands) {
    // One declaration, the single property to read back after it, and the text that property must
    // turn into.
    struct Case {
        const char* name;
        const char* value;
        PropertyId id;
        String expected;
    };
    // Box shorthands run top, right, bottom, left, so "1px 2dp" gives 2dp on the right and the
    // fourth of four values goes to the left. Some values come back normalised: a bare 5 becomes
    // 5px, scale(2) becomes scale(2, 2), and an alpha of 0.5 is 127.5 of 255, cut down to 7f.
    const Case cases[] = {
        {"margin", "1px 2dp", PropertyId::MarginRight, "2dp"},
        {"margin", "1px 2dp 3% 4px", PropertyId::MarginLeft, "4px"},
        {"padding", "5", PropertyId::PaddingBottom, "5px"},
        {"border", "2px #ff0000", PropertyId::BorderLeftWidth, "2px"},
        {"border", "2px #ff0000", PropertyId::BorderTopColor, "#ff0000ff"},
        {"border-radius", "1px 2px 3px 4px", PropertyId::BorderBottomRightRadius, "3px"},
        {"flex", "0", PropertyId::FlexShrink, "1"},
        {"flex", "0", PropertyId::FlexBasis, "0%"},
        {"flex", "2 3 auto", PropertyId::FlexBasis, "auto"},
        {"flex", "none", PropertyId::FlexGrow, "0"},
        {"overflow", "hidden scroll", PropertyId::OverflowY, "scroll"},
        {"width", "auto", PropertyId::Width, "auto"},
        {"max-width", "none", PropertyId::MaxWidth, "none"},
        {"font-weight", "bold", PropertyId::FontWeight, "bold"},
        {"font-family", "\"Inter Display\"", PropertyId::FontFamily, "Inter Display"},
        {"color", "rgba(255, 0, 0, 0.5)", PropertyId::Color, "#ff00007f"},
        {"color", "#abcd", PropertyId::Color, "#aabbccdd"},
        {"transform", "translate(-50%, -50%) scale(2) rotate(90deg)", PropertyId::Transform,
         "translate(-50%, -50%) scale(2, 2) rotate(90deg)"},
        {"nav-up", "#target", PropertyId::NavUp, "#target"},
        {"nav-down", "auto", PropertyId::NavDown, "auto"},
        {"cursor", "pointer", PropertyId::Cursor, "pointer"},
    };
    for (const Case& c : cases) {
        // A fresh element for each case keeps a value set by an earlier one from passing for this
        // one's result.
        Element* e = add(document, "div");
        ASSERT_TRUE(e->SetProperty(c.name, c.value)) << c.name << ": " << c.value;
        EXPECT_EQ(e->GetProperty(c.id)->ToString(), c.expected) << c.name << ": " << c.value;
    }
    Element* e = add(document, "div");
    // Each pair breaks a different rule: a space before the unit, an unknown keyword, an unknown
    // property, five hex digits, an unknown transform function, and a unit on a plain number.
    for (auto [name, value] : {std::pair{"width", "12 px"}, {"display", "grid"}, {"colour", "red"},
                               {"color", "#12345"}, {"transform", "skew(1)"}, {"opacity", "1px"}})
        EXPECT_FALSE(e->SetProperty(name, value)) << name << ": " << value;
}

// Keyword values are read back as plain integers and compared with engine enums, as the box-sizing
// check above does. Moving a keyword within its list would therefore change the meaning of stored
// values without any parse error.
TEST_F(StyleTest, KeywordListsKeepTheEngineOrder) {
    struct Case {
        const char* name;
        const char* value;
        int index;
    };
    const Case cases[] = {
        {"display", "none", 0},       {"display", "flow-root", 4},        {"display", "table-cell", 13},
        {"position", "relative", 1},  {"position", "absolute", 2},        {"position", "fixed", 3},
        {"flex-direction", "row-reverse", 1}, {"flex-direction", "column", 2}, {"flex-direction", "column-reverse", 3},
        {"align-items", "stretch", 4}, {"justify-content", "space-evenly", 5}, {"white-space", "pre-line", 4},
        {"drag", "clone", 4},          {"text-transform", "lowercase", 3},  {"overflow-y", "scroll", 3},
    };
    for (const Case& c : cases) {
        Element* e = add(document, "div");
        ASSERT_TRUE(e->SetProperty(c.name, c.value));
        EXPECT_EQ(e->GetPropertyKeyword(StyleSheetSpecification::GetPropertyId(c.name)), c.index) << c.value;
    }
}

TEST_F(StyleTest, BrokenSheetsKeepTheirGoodRules) {
    const char* broken = "div { opacity: 0.5; bogus: 1; width: ; } @media (x) { p { opacity: 0; } }"
                         " .a..b { opacity: 0.1; } /* unclosed comment";
    // The load itself must still succeed. Bad declarations are dropped one at a time, so div keeps
    // its 0.5; the block with the unreadable media condition goes as a whole, so p stays at the
    // default 1.
    use_sheet(broken);
    EXPECT_FLOAT_EQ(opacity(add(document, "div")), 0.5f);
    EXPECT_FLOAT_EQ(opacity(add(document, "p")), 1.0f);
    EXPECT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("test sheet"), String::npos);
}

// A change in a list of 1,000 rows (the pointer's row, a pulsing colour,
// focus moving, a row taken out) is cascaded without looking at each row.
TEST_F(StyleTest, AChangeInALongListRestylesOnlyWhatChanged) {
    use_sheet("div.row:hover { opacity: 0.5; } div.row:focus { opacity: 0.25; }");
    // Shown without taking focus, so the focus changes below are the test's own.
    document->Show(ModalFlag::None, FocusFlag::None);
    Element* list = add(document, "div");
    std::vector<Element*> rows;
    // Each row is four elements: the row, two divs, and the text inside the second. A thousand
    // rows make 4,000, so with the list and the document a full cascade must visit more than that.
    for (int i = 0; i < 1000; ++i) {
        Element* row = add(list, "div");
        row->SetClass("row", true);
        add(row, "div");
        add(row, "div")->SetInnerRML("Row " + std::to_string(i));
        rows.push_back(row);
    }
    context->Update();
    ASSERT_GT(document->GetStyleVisitCount(), 4000u) << "the first cascade went through every row";

    // Reads the div around the text, which has no colour of its own, so the answer is what it
    // inherits from the row.
    auto text_colour = [&](int row) { return rows[row]->GetChild(1)->GetProperty(PropertyId::Color)->Get<Colourb>(); };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The cases run in this order on one list and leave their state behind: the second one clears
    // the hover that the first one set, and row 501 is still hovered when the last one starts.
    const Case cases[] = {
        {"the pointer's row", [&] { rows[500]->SetPseudoClass("hover", true); },
         [&] { EXPECT_FLOAT_EQ(opacity(rows[500]), 0.5f); }},
        {"the pointer moved on", [&] {
             rows[500]->SetPseudoClass("hover", false);
             rows[501]->SetPseudoClass("hover", true);
         },
         [&] {
             EXPECT_FLOAT_EQ(opacity(rows[500]), 1.0f);
             EXPECT_FLOAT_EQ(opacity(rows[501]), 0.5f);
         }},
        {"a colour set on a row", [&] { rows[700]->SetProperty("color", "#102030"); },
         [&] { EXPECT_EQ(text_colour(700), (Colourb{0x10, 0x20, 0x30, 255})) << "inherited by the row's text"; }},
        {"focus moved", [&] {
             // Row 10 gains and loses focus before any update runs, so it has to come out of the
             // cascade with no trace of the focus rule.
             ASSERT_TRUE(rows[10]->Focus());
             ASSERT_TRUE(rows[990]->Focus());
         },
         [&] {
             EXPECT_FLOAT_EQ(opacity(rows[10]), 1.0f);
             EXPECT_FLOAT_EQ(opacity(rows[990]), 0.25f);
         }},
        {"a changed row taken out and one put back", [&] {
             // The row is changed first and then destroyed, so the pending restyle must not touch
             // it any more. rows[300] dangles from here on, and no later code may read it.
             rows[300]->SetPseudoClass("hover", true);
             list->RemoveChild(rows[300]);  // destroyed here
             rows[301]->SetPseudoClass("hover", true);
             // Holding the returned pointer keeps the row alive while it is out of the tree.
             // InsertBefore takes the ownership back and returns a plain pointer for rows.
             ElementPtr moved = list->RemoveChild(rows[301]);
             rows[301] = list->InsertBefore(std::move(moved), rows[0]);
         },
         [&] {
             EXPECT_EQ(list->GetNumChildren(), 999);
             EXPECT_EQ(list->GetChild(0), rows[301]);
             EXPECT_FLOAT_EQ(opacity(rows[301]), 0.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The counter runs on over the document's life, so it is read after the change and just
        // before the update, to measure that one cascade.
        const uint64_t before = document->GetStyleVisitCount();
        context->Update();
        // At four elements a row, 30 visits cover about seven rows: room for the changed rows and
        // their surroundings, but far below the 4,000 of a full pass.
        EXPECT_LE(document->GetStyleVisitCount() - before, 30u);
        c.check();
    }
    EXPECT_EQ(text_colour(0), (Colourb{255, 255, 255, 255})) << "the other rows keep the default colour";
}
