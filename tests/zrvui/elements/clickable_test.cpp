// Clickable areas: presses, clicks and drags through the engine's pointer.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/clickable.h"

using namespace zrvui;
using Rml::PropertyId;

namespace {

class ClickableTest : public zrvtest::UiTest {
protected:
    // Builds a 200 by 50 px clickable whose three callbacks write into one list, so a test sees
    // the order across presses, clicks and drags. It ends with show and Update so that the area is
    // laid out before pointer positions are tested against it.
    Clickable* make(bool draggable) {
        Clickable* c = id.create_element<Clickable>(root, draggable);
        c->set_width(200, Unit::Px);
        c->set_height(50, Unit::Px);
        c->add_clicked_callback([this](float x, float y) { heard.push_back("click " + at(x, y)); });
        c->add_pressed_callback([this](float x, float y) { heard.push_back("press " + at(x, y)); });
        // The phase goes into the entry as its number: the drag test below gets 1 for the start, 2
        // for each move and 3 for the end.
        c->add_dragged_callback(
            [this](float x, float y, DragPhase p) { heard.push_back("drag" + std::to_string(int(p)) + " " + at(x, y)); });
        show();
        engine->Update();
        return c;
    }
    // Casting to int drops any fraction, so 20.0 and 10.0 become "20,10".
    static std::string at(float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }
    std::vector<std::string> heard;
};

TEST_F(ClickableTest, LeftPressRunsPressedCallbacksInOrderOthersDoNot) {
    Clickable* c = make(false);
    c->add_pressed_callback([this](float x, float y) { heard.push_back("second " + at(x, y)); });
    engine->ProcessMouseMove(20, 10, 0);
    // Button 1 goes down and up over the area first; only button 0 may leave entries.
    engine->ProcessMouseButtonDown(1, 0);
    engine->ProcessMouseButtonUp(1, 0);
    EXPECT_TRUE(heard.empty());
    engine->ProcessMouseButtonDown(0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"press 20,10", "second 20,10"}));
    heard.clear();
    engine->ProcessMouseButtonUp(0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"click 20,10"}));
}

TEST_F(ClickableTest, OnlyADraggableOneRunsDragCallbacks) {
    for (bool draggable : {false, true}) {
        SCOPED_TRACE(draggable);
        Clickable* c = make(draggable);
        EXPECT_EQ(zrvtest::text(c, PropertyId::Drag), draggable ? "drag" : "(none)");
        heard.clear();
        engine->ProcessMouseMove(20, 10, 0);
        engine->ProcessMouseButtonDown(0, 0);
        // The first move with the button held yields two entries at 60,30, the start and then a
        // move. The release carries no position of its own and reports the last one, 90,30.
        engine->ProcessMouseMove(60, 30, 0);
        engine->ProcessMouseMove(90, 30, 0);
        engine->ProcessMouseButtonUp(0, 0);
        std::vector<std::string> drags;
        for (const std::string& h : heard)
            if (h.rfind("drag", 0) == 0) drags.push_back(h);
        if (draggable)
            EXPECT_EQ(drags, (std::vector<std::string>{"drag1 60,30", "drag2 60,30", "drag2 90,30", "drag3 90,30"}));
        else
            EXPECT_TRUE(drags.empty());
        // Takes this pass's area out of the way, since the next pass uses the same pointer
        // positions.
        c->hide();
    }
}

TEST_F(ClickableTest, DisabledIgnoresThePointerAndRecoversWhenEnabled) {
    Clickable* c = make(true);
    c->set_enabled(false);
    EXPECT_EQ(zrvtest::local(c, PropertyId::Cursor)->Get<std::string>(), "");
    EXPECT_EQ(zrvtest::text(c, PropertyId::Focus), "none");
    EXPECT_TRUE(c->is_style_enabled("disabled"));
    engine->ProcessMouseMove(20, 10, 0);
    engine->ProcessMouseButtonDown(0, 0);
    engine->ProcessMouseMove(60, 30, 0);
    engine->ProcessMouseButtonUp(0, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(c->is_style_enabled("hover"));

    c->set_enabled(true);
    EXPECT_EQ(zrvtest::local(c, PropertyId::Cursor)->Get<std::string>(), "pointer");
    EXPECT_EQ(zrvtest::text(c, PropertyId::Focus), "auto");
    // The pointer still rests at 60,30, inside the area, yet enabling alone does not bring hover
    // back. It has to leave, here to 999,799, and enter again.
    EXPECT_FALSE(c->is_style_enabled("hover"));
    engine->ProcessMouseMove(999, 799, 0);
    engine->ProcessMouseMove(20, 10, 0);
    EXPECT_TRUE(c->is_style_enabled("hover"));
    engine->ProcessMouseButtonDown(0, 0);
    // The list was never cleared, so this also shows that nothing from the disabled phase was
    // delivered late.
    EXPECT_EQ(heard, (std::vector<std::string>{"press 20,10"}));
}

}  // namespace
