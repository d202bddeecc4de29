// Tab headers and the tab set: the active header, notifications, the next
// enabled header with wrapping, disabling, and navigation into the row.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/tabs.h"

using namespace zrvui;

namespace {

class TabsTest : public zrvtest::WidgetTest {
protected:
    TabSet* make(int count) {
        TabSet* set = id.create_element<TabSet>(root);
        for (int i = 0; i < count; i++) set->add_tab("Tab " + std::to_string(i));
        set->set_change_callback([this](int index) { notified.push_back(index); });
        return set;
    }
    static std::vector<bool> actives(TabSet* set) {
        std::vector<bool> out;
        for (Tab* tab : set->tabs) out.push_back(tab->is_active() && tab->is_style_enabled("checked"));
        return out;
    }
    std::vector<int> notified;
};

TEST_F(TabsTest, FirstHeaderIsActiveAndClicksNotifyOnlyOnChange) {
    TabSet* set = id.create_element<TabSet>(root);
    std::vector<int> indices;
    for (int i = 0; i < 3; i++) indices.push_back(set->add_tab("Tab"));
    set->set_change_callback([this](int index) { notified.push_back(index); });
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(set->get_active_tab(), 0);
    EXPECT_EQ(actives(set), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(set->tabs[0]->is_primary_focus());
    EXPECT_TRUE(notified.empty());

    start();
    click(set->tabs[0]);
    EXPECT_TRUE(notified.empty());
    click(set->tabs[2]);
    EXPECT_EQ(notified, (std::vector<int>{2}));
    EXPECT_EQ(actives(set), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(set->tabs[0]->is_primary_focus());

    // Too large an index changes nothing; a negative one clears, silently.
    set->set_active_tab(3, true);
    EXPECT_EQ(set->get_active_tab(), 2);
    set->set_active_tab(-1, false);
    EXPECT_EQ(set->get_active_tab(), -1);
    EXPECT_EQ(actives(set), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(notified, (std::vector<int>{2}));
}

TEST_F(TabsTest, NextEnabledTabSkipsDisabledOnesAndWraps) {
    TabSet* set = make(4);
    set->set_tab_enabled(2, false);
    struct Case {
        int start, direction, next;
    };
    for (Case c : {Case{1, +1, 3}, {3, +1, 0}, {0, -1, 3}, {3, -1, 1}, {-1, +1, 0}, {-1, -1, 3}})
        EXPECT_EQ(set->get_next_enabled_tab(c.start, c.direction), c.next) << c.start << " by " << c.direction;

    // Only the start enabled: the start; nothing enabled: -1.
    for (int i : {0, 1}) set->set_tab_enabled(i, false);
    EXPECT_EQ(set->get_next_enabled_tab(3, +1), 3);
    set->set_tab_enabled(3, false);
    EXPECT_EQ(set->get_next_enabled_tab(3, +1), -1);
    EXPECT_EQ(id.create_element<TabSet>(root)->get_next_enabled_tab(0, +1), -1);
}

TEST_F(TabsTest, DisablingTheActiveHeaderMovesOnAndHidesIt) {
    TabSet* set = make(3);
    set->set_active_tab(1, false);
    set->set_tab_enabled(1, false);
    EXPECT_EQ(set->get_active_tab(), 2);
    EXPECT_EQ(notified, (std::vector<int>{2}));
    Tab* hidden = set->tabs[1];
    EXPECT_EQ(hidden->get_display(), Display::None);
    EXPECT_TRUE(hidden->is_style_enabled("disabled"));
    EXPECT_FALSE(hidden->is_enabled());

    set->set_tab_enabled(1, true);
    EXPECT_EQ(hidden->get_display(), Display::Block);
    EXPECT_FALSE(hidden->is_style_enabled("disabled"));
    EXPECT_EQ(set->get_active_tab(), 2);  // enabling does not activate

    // Disabling all, one by one, ends with none active and -1 notified.
    notified.clear();
    for (int i : {2, 0, 1}) set->set_tab_enabled(i, false);
    EXPECT_EQ(set->get_active_tab(), -1);
    EXPECT_EQ(notified, (std::vector<int>{0, 1, -1}));
    set->set_tab_enabled(7, true);  // out of range: ignored
    set->focus_active_tab();
}

// Down into the row lands on the active header; left and right step over
// the shown headers and stop at the ends.
TEST_F(TabsTest, NavigationEntersAtTheActiveHeader) {
    Element* column = box(root, "column");
    column->set_as_navigation_container(NavigationType::Vertical);
    Element* above = item(column, "above");
    TabSet* set = id.create_element<TabSet>(column);
    for (int i = 0; i < 4; i++) set->add_tab("T" + std::to_string(i));
    set->set_active_tab(1, false);
    set->set_tab_enabled(2, false);
    start();
    above->focus();
    EXPECT_TRUE(key(Rml::Input::KI_DOWN));
    EXPECT_EQ(focused(), "Tab");
    EXPECT_EQ(id.get_focused_element(), set->tabs[1]);
    key(Rml::Input::KI_RIGHT);
    EXPECT_EQ(id.get_focused_element(), set->tabs[3]);
    key(Rml::Input::KI_RIGHT);
    EXPECT_EQ(id.get_focused_element(), set->tabs[3]);
    key(Rml::Input::KI_LEFT);
    EXPECT_EQ(id.get_focused_element(), set->tabs[1]);
}

}  // namespace
