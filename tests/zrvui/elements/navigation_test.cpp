#include <gtest/gtest.h>

#include "ui_fixture.h"

using namespace zrvui;
using zrvtest::Recorder;
using namespace Rml::Input;

namespace {

class NavigationTest : public zrvtest::UiTest {
protected:
    // Presses the keys in order from `from` and answers where focus went
    // after each, with whether the key was consumed.
    std::vector<std::string> walk(Element* from, std::initializer_list<KeyIdentifier> keys) {
        show();
        EXPECT_TRUE(from->focus());
        std::vector<std::string> out;
        for (KeyIdentifier k : keys) {
            bool consumed = key(k);
            out.push_back(focused() + (consumed ? "" : "?"));
        }
        return out;
    }
    Recorder* list(Element* parent, const std::string& name, NavigationType type = NavigationType::Vertical) {
        Recorder* l = box(parent, name);
        l->set_as_navigation_container(type);
        return l;
    }
};

TEST_F(NavigationTest, ListsStepWrapAndStopAtTheDocumentsEdge) {
    Recorder* a = item(root, "a");
    item(root, "b");
    Recorder* l = list(root, "l");
    item(l, "l1");
    item(l, "l2");
    item(l, "l3");
    item(root, "c");
    l->set_nav_wrapping(true);
    EXPECT_EQ(walk(a, {KI_UP, KI_DOWN, KI_DOWN, KI_DOWN, KI_DOWN, KI_DOWN, KI_UP}),
              (std::vector<std::string>{"a", "b", "l1", "l2", "l3", "l1", "l3"}));
    l->set_nav_wrapping(false);
    EXPECT_EQ(walk(a, {KI_DOWN, KI_DOWN, KI_DOWN, KI_DOWN, KI_DOWN, KI_DOWN, KI_UP}),
              (std::vector<std::string>{"b", "l1", "l2", "l3", "c", "c", "l3"}));
    // Keys other than the arrows are not navigation.
    EXPECT_EQ(walk(a, {KI_RETURN, KI_ESCAPE}), (std::vector<std::string>{"a?", "a?"}));
}

TEST_F(NavigationTest, GridRowsKeepTheColumn) {
    Recorder* grid = list(root, "grid", NavigationType::VerticalGrid);
    Recorder* rows[3];
    for (int r = 0; r < 3; ++r) {
        rows[r] = row(grid, "row" + std::to_string(r + 1), NavigationType::HorizontalGrid);
        for (int c = 0; c < (r == 2 ? 2 : 3); ++c)
            item(rows[r], "r" + std::to_string(r + 1) + "c" + std::to_string(c + 1));
    }
    item(root, "after");
    Element* r1c3 = rows[0]->get_children()[2];
    EXPECT_EQ(walk(r1c3, {KI_DOWN, KI_DOWN, KI_RIGHT, KI_LEFT, KI_LEFT, KI_LEFT, KI_DOWN, KI_UP}),
              (std::vector<std::string>{"r2c3", "r3c2", "r3c2", "r3c1", "r3c1", "r3c1", "after", "r3c1"}));
    EXPECT_EQ(walk(rows[1]->get_children()[1], {KI_UP, KI_RIGHT, KI_RIGHT}),
              (std::vector<std::string>{"r1c2", "r1c3", "r1c3"}));
}

TEST_F(NavigationTest, EnteringContainers) {
    Recorder* w = list(root, "w");
    item(w, "w1");
    item(w, "w2");
    Recorder* a = row(root, "a", NavigationType::Horizontal);
    Recorder* b = row(root, "b", NavigationType::Horizontal);
    Recorder* c = row(root, "c", NavigationType::Horizontal);
    for (Recorder* r : {a, b, c}) r->set_margin_top(30, Unit::Px);
    item(a, "a1");
    item(a, "a2");
    item(a, "a3");
    item(b, "b1");
    item(b, "b2")->set_as_primary_focus(true);
    item(b, "b3");
    item(c, "c1", 300);
    item(c, "c2");
    item(c, "c3");
    // Down from a row: the next row's primary child, else the one nearest
    // the origin; up into a vertical list: its last child.
    EXPECT_EQ(walk(a->get_children()[0], {KI_DOWN, KI_RIGHT, KI_DOWN, KI_UP, KI_UP, KI_UP}),
              (std::vector<std::string>{"b2", "b3", "c2", "b2", "a1", "w2"}));

    // Across a horizontal row: right enters the first child, left the last.
    Recorder* h = row(root, "h", NavigationType::Horizontal);
    Recorder* x = item(h, "x");
    Recorder* inner = row(h, "inner", NavigationType::Horizontal);
    item(inner, "i1");
    item(inner, "i2");
    item(inner, "i3");
    Recorder* y = item(h, "y");
    EXPECT_EQ(walk(x, {KI_RIGHT, KI_RIGHT, KI_RIGHT, KI_RIGHT}), (std::vector<std::string>{"i1", "i2", "i3", "y"}));
    EXPECT_EQ(walk(y, {KI_LEFT}), (std::vector<std::string>{"i3"}));
}

TEST_F(NavigationTest, SpatialSearchTakesTheNearestWhollyBeyond) {
    Recorder* s = list(root, "s", NavigationType::Spatial);
    s->set_position(Position::Relative);
    s->set_width(600, Unit::Px);
    s->set_height(400, Unit::Px);
    auto place = [&](const char* name, float left, float top, float width) {
        Recorder* e = item(s, name, width, 40);
        e->set_position(Position::Absolute);
        e->set_left(left, Unit::Px);
        e->set_top(top, Unit::Px);
        return e;
    };
    Recorder* f = place("f", 200, 200, 100);
    place("up_far_side", 100, 100, 50);  // horizontal gap 50
    place("up_near_side", 260, 100, 50);  // horizontal gap 40, same vertical gap
    place("overlapping", 320, 170, 50);  // not wholly above f, but wholly right of it
    EXPECT_EQ(walk(f, {KI_UP}), (std::vector<std::string>{"up_near_side"}));
    EXPECT_EQ(walk(f, {KI_RIGHT}), (std::vector<std::string>{"overlapping"}));
    EXPECT_EQ(walk(f, {KI_DOWN}), (std::vector<std::string>{"f"}));  // nothing below: the key is consumed
}

// Where the walk has nowhere to go, the key is consumed and focus stays.
TEST_F(NavigationTest, NoMoveCases) {
    // Under a hidden or disabled ancestor the focused element is in no list.
    Recorder* a = item(root, "a");
    Recorder* p = box(root, "p");
    Recorder* hidden = item(p, "hidden");
    item(root, "b");
    show();
    ASSERT_TRUE(hidden->focus());
    p->hide();
    EXPECT_TRUE(key(KI_DOWN));
    EXPECT_EQ(focused(), "hidden");
    p->show();
    p->set_enabled(false);
    EXPECT_TRUE(key(KI_UP));
    EXPECT_EQ(focused(), "hidden");
    root->remove_child(p->get_resource_id(), true);
    root->remove_child(a->get_resource_id(), true);

    // A grid step onto a line without navigation children.
    Recorder* grid = list(root, "grid", NavigationType::VerticalGrid);
    Recorder* line = row(grid, "line", NavigationType::HorizontalGrid);
    item(line, "g1");
    Recorder* g2 = item(line, "g2");
    item(grid, "plain");
    EXPECT_EQ(walk(g2, {KI_DOWN}), (std::vector<std::string>{"g2"}));

    // Entering a container whose only navigation child is the origin.
    Recorder* ring = list(root, "ring");
    ring->set_nav_wrapping(true);
    Recorder* only = row(ring, "only", NavigationType::Horizontal);
    Recorder* o = item(only, "o");
    EXPECT_EQ(walk(o, {KI_DOWN, KI_UP}), (std::vector<std::string>{"o", "o"}));
}

TEST_F(NavigationTest, NavigationListsOfTheTree) {
    Recorder* outer = item(root, "outer");
    Recorder* nested = item(outer, "nested");
    Recorder* empty = list(root, "empty");
    box(empty, "nothing");
    Recorder* holder = list(root, "holder");
    Recorder* deep = item(box(holder, "plain"), "deep");
    Recorder* off = item(root, "off");
    off->set_enabled(false);
    Recorder* skipped = item(root, "skipped");
    skipped->set_enabled(false);
    show();
    ASSERT_TRUE(off->focus());
    EXPECT_TRUE(key(KI_UP));  // rebuilds the lists
    EXPECT_EQ(focused(), "deep");
    // A navigable element inside another follows it; a container that found
    // nothing is left out; the focused element is listed even when disabled.
    EXPECT_EQ(root->get_nav_children(), (std::vector<Element*>{outer, nested, holder, off}));
    EXPECT_TRUE(empty->get_nav_children().empty());
    EXPECT_EQ(holder->get_nav_children(), std::vector<Element*>{deep});
}

}  // namespace
