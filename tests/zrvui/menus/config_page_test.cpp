// The settings page frame: which bars show and who carries the rounded
// bottom corners.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/container.h"
#include "zrvui/menus/config_page.h"

using namespace zrvui;
using Rml::PropertyId;

namespace {

class ConfigPageTest : public zrvtest::WidgetTest {};

// RmlUi refreshes this flag while the context updates, so a bar just shown or hidden reads its old
// state until engine->Update() has run.
bool displayed(Element* e) { return e->get_rml_element()->IsVisible(); }

TEST_F(ConfigPageTest, BarsShowOnDemandAndTheLowestCarriesTheCorners) {
    ConfigPage* page = id.create_element<ConfigPage>(root, 0u);
    start();
    // A new page shows only its body; the bars are there, not displayed.
    EXPECT_EQ(page->get_children(), (std::vector<Element*>{page->header, page->body, page->footer}));
    EXPECT_FALSE(displayed(page->header));
    EXPECT_FALSE(displayed(page->footer));
    EXPECT_TRUE(displayed(page->body));
    EXPECT_FLOAT_EQ(zrvtest::dp(page, PropertyId::BorderBottomLeftRadius), 16);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the id open.
    EXPECT_EQ(page->get_id().rfind("ConfigPage-", 0), 0u);

    // Empty halves still share the full width.
    EXPECT_NEAR(page->body->left->get_rml_element()->GetOffsetWidth(), 500, 1);
    EXPECT_NEAR(page->body->right->get_rml_element()->GetOffsetWidth(), 500, 1);

    // Showing hands back the bar the page already holds, not a new one.
    EXPECT_EQ(page->show_header(), page->header);
    ConfigHeaderFooter* footer = page->show_footer();
    EXPECT_EQ(footer, page->footer);
    engine->Update();
    EXPECT_TRUE(displayed(page->header));
    EXPECT_TRUE(displayed(page->footer));
    // With the footer shown the page gives up its 16 dp corners and the footer takes them, so only
    // the lowest box is rounded.
    EXPECT_FLOAT_EQ(zrvtest::dp(page, PropertyId::BorderBottomLeftRadius), 0);
    EXPECT_FLOAT_EQ(zrvtest::dp(page, PropertyId::BorderBottomRightRadius), 0);
    EXPECT_FLOAT_EQ(zrvtest::dp(footer, PropertyId::BorderBottomLeftRadius), 16);
    EXPECT_FLOAT_EQ(zrvtest::dp(footer, PropertyId::BorderBottomRightRadius), 16);
    // The header's border is below it, the footer's above.
    EXPECT_NEAR(zrvtest::dp(page->header, PropertyId::BorderBottomWidth), 1.1, 1e-6);
    EXPECT_NEAR(zrvtest::dp(footer, PropertyId::BorderTopWidth), 1.1, 1e-6);

    // Hiding takes the theme's radius of that moment.
    theme::set_border_radius_lg(20);
    page->hide_footer();
    // A second hide must change nothing: the footer stays hidden and the page keeps its corners.
    page->hide_footer();
    engine->Update();
    EXPECT_FALSE(displayed(page->footer));
    // The page was built at 16, so 20 shows that the radius is read when the footer hides, not
    // kept from construction.
    EXPECT_FLOAT_EQ(zrvtest::dp(page, PropertyId::BorderBottomLeftRadius), 20);
    // The theme outlives this page, so later tests would otherwise see 20.
    theme::set_border_radius_lg(16);
}

TEST_F(ConfigPageTest, BarGroupsAreHorizontalNavigationRows) {
    ConfigPage* page = id.create_element<ConfigPage>(root, 0u);
    // Neither bar has been shown here: the navigation setup holds from construction.
    for (ConfigHeaderFooter* bar : {page->header, page->footer}) {
        EXPECT_TRUE(bar->is_nav_container());
        EXPECT_EQ(bar->get_nav_type(), NavigationType::Horizontal);
        for (Container* group : {bar->left, bar->right}) {
            EXPECT_EQ(group->get_parent(), bar);
            EXPECT_EQ(group->get_nav_type(), NavigationType::Horizontal);
        }
    }
    EXPECT_EQ(zrvtest::text(page->header->right, PropertyId::JustifyContent), "flex-end");
    EXPECT_FALSE(page->is_nav_container());
}

}  // namespace
