/*
 * Checks the base element of the widget library against the engine element behind it:
 * construction, state styles, enabling, escaping, value conversion, form controls, tree edits and
 * focusability. Tests build widgets under the fixture's root, change them through the widget
 * interface and read the result back, often from the engine element, to see that both sides agree.
 * Recorder widgets write the events they hear to a shared log, which is cleared just before the
 * step being tested. Text set on a widget is read from the engine only after process_updates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ui_fixture.h"

using namespace zrvui;
using zrvtest::Recorder;

namespace {

class ElementTest : public zrvtest::UiTest {
protected:
    // The engine element's local background colour, or none.
    static std::optional<Rml::Colourb> background(Element* e) {
        // Asks for the local property only, so a colour that comes from a style sheet does not
        // count.
        const Rml::Property* p = e->get_rml_element()->GetLocalProperty(Rml::PropertyId::BackgroundColor);
        if (p == nullptr) return std::nullopt;
        return p->Get<Rml::Colourb>();
    }
    static constexpr Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    static Rml::Colourb rml(Color c) { return {c.r, c.g, c.b, c.a}; }
};

TEST_F(ElementTest, CreatingConstructorBuildsTheEngineElement) {
    Element* parent = id.create_element<Element>(root, 0u, std::string("div"), false);
    Element* child = id.create_element<Element>(parent, 0u, std::string("button"), false);
    EXPECT_EQ(child->get_rml_element()->GetTagName(), "button");
    EXPECT_EQ(child->get_rml_element()->GetParentNode(), parent->get_rml_element());
    EXPECT_EQ(parent->get_children(), std::vector<Element*>{child});
    EXPECT_EQ(child->get_parent(), parent);
    EXPECT_EQ(child->get_rml_element()->GetLocalProperty(Rml::PropertyId::Display)->Get<int>(), 1);
    EXPECT_EQ(child->get_rml_element()->GetLocalProperty(Rml::PropertyId::BoxSizing)->Get<int>(), 1);
    // The property map mirrors what the widget itself has set, which after construction is just
    // display and box sizing.
    EXPECT_EQ(child->get_property_map().size(), 2u);
}

TEST_F(ElementTest, StateStylesApplyWhenAllTheirStatesAreOn) {
    Element* e = id.create_element<Element>(root, 0u, std::string("div"), false);
    e->set_background_color(red);
    Style hover(ResourceId{0}), both(ResourceId{0}), later(ResourceId{0});
    hover.set_background_color(green);
    both.set_background_color(blue);
    later.set_opacity(0.5f);

    e->add_style(&hover, "hover");
    e->set_style_enabled("hover", true);
    EXPECT_EQ(background(e), rml(green));
    // Registered while hover is on: one state missing.
    e->add_style(&both, {"hover", "disabled"});
    // Only hover is on, and the second style needs disabled as well, so applying the styles again
    // must leave the first one's green.
    e->apply_styles();
    EXPECT_EQ(background(e), rml(green));
    e->set_style_enabled("disabled", true);
    EXPECT_EQ(background(e), rml(blue));  // the later of two active styles wins
    EXPECT_TRUE(e->is_style_enabled("disabled"));

    e->set_style_enabled("hover", false);
    // With hover off neither style has all its states, although disabled is still on. The
    // background therefore falls back to red.
    EXPECT_EQ(background(e), rml(red));  // back to the own style
    e->set_style_enabled("hover", false);  // not on: nothing changes
    e->set_style_enabled("disabled", true);
    EXPECT_EQ(background(e), rml(red));
    // The map keeps only the element's own value. Green and blue reached the engine element
    // without being stored here, which is why red could be restored.
    EXPECT_EQ(e->get_property_map().count(Rml::PropertyId::BackgroundColor), 1u);
    EXPECT_EQ(e->get_property_map().at(Rml::PropertyId::BackgroundColor).Get<Rml::Colourb>(), rml(red));

    // A property only a state style sets keeps its last value.
    e->add_style(&later, "checked");
    // The element has no opacity of its own, so when checked goes off there is no value to go back
    // to and 0.5 stays.
    e->set_style_enabled("checked", true);
    e->set_style_enabled("checked", false);
    EXPECT_FLOAT_EQ(e->get_rml_element()->GetLocalProperty(Rml::PropertyId::Opacity)->Get<float>(), 0.5f);
}

TEST_F(ElementTest, DisabledStateReachesTheSubtreeDepthFirst) {
    const uint32_t enable = event_bit(EventType::Enable);
    Recorder* parent = id.create_element<Recorder>(root, enable, &log, "parent");
    Recorder* a = id.create_element<Recorder>(parent, enable, &log, "a");
    Recorder* a1 = id.create_element<Recorder>(a, enable, &log, "a1");
    Recorder* b = id.create_element<Recorder>(parent, enable, &log, "b");
    Recorder* silent = id.create_element<Recorder>(parent, 0u, &log, "silent");
    // Switches b off by its own flag first and then clears the log, so that disabling the parent
    // is no change for b.
    b->set_enabled(false);
    log.entries.clear();

    parent->set_enabled(false);
    // The parent comes first, then a with its child a1. b was already off and reports nothing;
    // silent is disabled too, but its mask of 0 keeps it out of the log.
    EXPECT_EQ(log.names(EventType::Enable), (std::vector<std::string>{"parent", "a", "a1"}));
    for (Element* e : {static_cast<Element*>(parent), static_cast<Element*>(a), static_cast<Element*>(a1),
                       static_cast<Element*>(b), static_cast<Element*>(silent)}) {
        EXPECT_TRUE(e->get_rml_element()->HasAttribute("disabled"));
        EXPECT_FALSE(e->is_enabled());
    }
    for (const auto& entry : log.entries) EXPECT_FALSE(std::get<EventEnable>(entry.event.variant).active);

    log.entries.clear();
    // An element counts as enabled only if its own flag and those above it allow it. Here a's own
    // flag was on already and the parent's is off, so nothing changes and no event is sent.
    a->set_enabled(true);  // the parent still disables it
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(a->is_enabled());

    parent->set_enabled(true);
    EXPECT_EQ(log.names(EventType::Enable), (std::vector<std::string>{"parent", "a", "a1"}));
    // Enabling the parent does not override b's own flag, so b keeps its attribute and is missing
    // from the event list above.
    EXPECT_TRUE(b->get_rml_element()->HasAttribute("disabled"));
    EXPECT_FALSE(a1->get_rml_element()->HasAttribute("disabled"));
    EXPECT_FALSE(b->is_enabled());
}

TEST_F(ElementTest, EscapeText) {
    // A line feed becomes a break tag, while a carriage return and an apostrophe pass through. The
    // two bytes of the accented letter are copied unchanged, so UTF-8 text survives.
    const std::pair<const char*, const char*> cases[] = {
        {"<&\"\n>", "&lt;&amp;&quot;<br/>&gt;"},
        {"it's\r", "it's\r"},
        {"", ""},
        {"caf\xc3\xa9 & co", "caf\xc3\xa9 &amp; co"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(escape_text(in), out) << in;
}

TEST_F(ElementTest, InputValues) {
    Recorder* e = id.create_element<Recorder>(root, 0u, nullptr, "e");
    struct Case {
        ElementValue value;
        uint32_t u32;
        float f;
        double d;
    };
    // Fractions are cut toward zero: 2.9 gives 2, and -1.5 gives -1, whose low 32 bits are
    // 4294967295. The largest 64-bit integer has all its low 32 bits set, the smallest has none,
    // hence the results for 1e30 and -1e30.
    const Case cases[] = {
        {std::monostate{}, 0, 0, 0},
        {2.9f, 2, 2.9f, double(2.9f)},
        {-1.5, 4294967295u, -1.5f, -1.5},
        {7u, 7, 7.0f, 7.0},
        // Beyond 64 bits the integer saturates before its low 32 bits are taken.
        {1e30, 4294967295u, 1e30f, 1e30},
        {-1e30f, 0, -1e30f, double(-1e30f)},
    };
    for (const Case& c : cases) {
        e->value = c.value;
        EXPECT_EQ(e->get_input_value_u32(), c.u32);
        EXPECT_FLOAT_EQ(e->get_input_value_float(), c.f);
        EXPECT_DOUBLE_EQ(e->get_input_value_double(), c.d);
    }
    // NaN has no integer value, and the conversion has to give 0 for it.
    e->value = std::nan("");
    EXPECT_EQ(e->get_input_value_u32(), 0u);
}

TEST_F(ElementTest, AttributesAndFormControls) {
    Element* e = id.create_element<Element>(root, 0u, std::string("div"), false);
    // Without a value set, the text is empty rather than an error.
    EXPECT_EQ(e->get_input_text(), "");
    e->set_input_text("abc");
    EXPECT_EQ(e->get_input_text(), "abc");
    e->set_src("icons/X.svg");
    e->set_attribute("type", "range");
    EXPECT_EQ(e->get_rml_element()->GetAttribute<std::string>("src", ""), "icons/X.svg");
    EXPECT_EQ(e->get_rml_element()->GetAttribute<std::string>("type", ""), "range");
    // A tag that is not found throws, whereas adding an option to something that is not a select
    // returns null.
    EXPECT_THROW(e->get_element_by_tag("span"), std::runtime_error);
    EXPECT_EQ(e->select_add_option("One", "1"), nullptr);

    Element* select = id.create_element<Element>(root, 0u, std::string("select"), false);
    // The first argument is the visible label, the second the value that get_input_text returns.
    // Only the label is escaped into markup.
    Element* option = select->select_add_option("One & two", "1");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->get_rml_element()->GetTagName(), "option");
    EXPECT_EQ(option->get_input_text(), "1");
    id.process_updates();
    EXPECT_EQ(option->get_rml_element()->GetInnerRML(), "One &amp; two");
    Element* second = select->select_add_option("Two", "2");
    select->select_set_value("2");
    EXPECT_EQ(select->get_input_text(), "2");
    select->select_set_value("3");  // no such option
    // The engine's own children count: the list box holds the options.
    Element box = select->get_element_by_tag("selectbox");
    // The select's list box was made by the engine, so no widget exists for it; the lookup returns
    // a wrapper by value around the engine element.
    EXPECT_TRUE(box.is_wrapper_element());
    EXPECT_EQ(option->get_rml_element()->GetParentNode(), box.get_rml_element());
    ResourceId second_id = second->get_resource_id();
    // The id was copied beforehand because the second argument destroys the select with its
    // options, leaving the option pointers dangling. The lookup by id then finds nothing.
    root->remove_child(select->get_resource_id(), true);
    EXPECT_EQ(find_resource(second_id), nullptr);
}

TEST_F(ElementTest, TreeChangesAndDestruction) {
    Element* a = id.create_element<Element>(root, 0u, std::string("div"), false);
    Element* b = id.create_element<Element>(root, 0u, std::string("div"), false);
    Element* child = id.create_element<Element>(a, 0u, std::string("div"), false);
    Element* grandchild = id.create_element<Element>(child, 0u, std::string("div"), false);
    // The ids are copied now, since the pointers may not be used once the subtree is destroyed.
    const ResourceId child_id = child->get_resource_id(), grandchild_id = grandchild->get_resource_id();

    EXPECT_FALSE(a->remove_child(b->get_resource_id(), false));
    // With false the child only leaves the widget list and stays alive, so it can be added again
    // below.
    ASSERT_TRUE(a->remove_child(child_id, false));
    EXPECT_TRUE(a->get_children().empty());
    EXPECT_EQ(child->get_rml_element()->GetParentNode(), a->get_rml_element());  // the engine tree stays
    a->add_child(child);

    // Unlike the removal above, this moves the child in both trees, leaving a and joining b.
    child->set_parent(b);
    EXPECT_EQ(child->get_rml_element()->GetParentNode(), b->get_rml_element());
    EXPECT_EQ(b->get_children(), std::vector<Element*>{child});
    EXPECT_TRUE(a->get_children().empty());

    // Kept only to compare addresses after b is destroyed; it is not dereferenced.
    Rml::Element* b_rml = b->get_rml_element();
    ASSERT_TRUE(root->remove_child(b->get_resource_id(), true));
    EXPECT_EQ(find_resource(child_id), nullptr);
    EXPECT_EQ(find_resource(grandchild_id), nullptr);
    // The document held a and b, so one child remains, and it must not be b's.
    EXPECT_EQ(document->GetNumChildren(), 1);
    EXPECT_NE(document->GetChild(0), b_rml);
}

TEST_F(ElementTest, Focusability) {
    Element* parent = id.create_element<Element>(root, 0u, std::string("div"), false);
    Element* e = id.create_element<Element>(parent, 0u, std::string("button"), false);
    show();
    // The result has three values: 0 while the settings decide nothing, 1 for focusable and 2 for
    // not focusable.
    EXPECT_EQ(e->is_focusable(), 0u);  // focus auto, tab-index none
    e->enable_focus();
    EXPECT_EQ(e->is_focusable(), 1u);
    parent->set_enabled(false);
    EXPECT_EQ(e->is_focusable(), 1u);  // only the own flag counts
    e->set_enabled(false);
    // Being disabled by its own flag, being hidden and having focus switched off each give 2, even
    // though focus was enabled before.
    EXPECT_EQ(e->is_focusable(), 2u);
    e->set_enabled(true);
    e->hide();
    EXPECT_EQ(e->is_focusable(), 2u);
    e->show();
    e->set_focus(false);
    EXPECT_EQ(e->is_focusable(), 2u);
    // The attempt to focus is refused and says so through its return value.
    EXPECT_FALSE(e->focus());
}

}  // namespace
