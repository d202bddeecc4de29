// The binding button (its faces, clicks and record look) and the rows of the
// controls page over the input layer's own input tables.
#include <gtest/gtest.h>

#include <cmath>

#include "widget_probes.h"
#include "zrvinput/game_input.h"
#include "zrvui/icon_button.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/menus/game_input_rows.h"
#include "zrvui/svg.h"

using namespace zrvui;
using zrvinput::GameInput;
using zrvinput::InputField;
using zrvinput::InputType;

namespace {

// Builds buttons and rows under the widget fixture's root and records what the rows report, so a
// test can compare the calls made with those it expects.
class BindingRowsTest : public zrvtest::WidgetTest {
protected:
    static std::string inner(Element* e) { return e->get_rml_element()->GetInnerRML(); }
    // The row of an input as the controls page builds it.
    GameInputRow* row(GameInput input) {
        const GameInputContext context{zrvinput::get_input_name(input), zrvinput::get_input_description(input),
                                       input, zrvinput::is_input_clearable(input)};
        // The callbacks write into the fixture, so all rows of a test share the same three
        // records.
        return id.create_element<GameInputRow>(
            root, context, [this] { focused_rows++; },
            [this](GameInput i, int slot) { binds.push_back({i, slot}); },
            [this](GameInput i, bool reset) { clears.push_back({i, reset}); });
    }
    // Counts reports from any row, so a test with two rows checks the running total.
    int focused_rows = 0;
    // The slot is the zero-based index of the binding button that was pressed.
    std::vector<std::pair<GameInput, int>> binds;
    // The flag is true when the row asks for a reset to the default and false when it asks for a
    // plain clear.
    std::vector<std::pair<GameInput, bool>> clears;
};

TEST_F(BindingRowsTest, TheFaceFollowsTheText) {
    struct Case {
        std::string text;
        bool glyph_shown, question_shown;
    };
    // Only the text UNKNOWN swaps the glyph for the question icon. An empty text still shows the
    // glyph, with nothing in it.
    for (const Case& c : {Case{"", true, false}, {"UNKNOWN", false, true}, {"\xE2\x86\xA7", true, false},
                          {"Left Shift", true, false}}) {
        BindingButton* button = id.create_element<BindingButton>(root, c.text);
        id.process_updates();
        EXPECT_EQ(button->glyph->get_display() == Display::Block, c.glyph_shown) << c.text;
        EXPECT_EQ(button->question_icon->get_display() == Display::Block, c.question_shown) << c.text;
        // For UNKNOWN the glyph is emptied as well as hidden, while the button still reports the
        // text it was given.
        EXPECT_EQ(inner(button->glyph), c.text == "UNKNOWN" ? "" : c.text);
        EXPECT_EQ(button->get_binding_text(), c.text);
    }
    BindingButton* button = id.create_element<BindingButton>(root, "");
    Rml::Element* glyph = button->glyph->get_rml_element();
    start();
    EXPECT_EQ(glyph->GetProperty(Rml::PropertyId::FontFamily)->Get<Rml::String>(), "promptfont");
}

TEST_F(BindingRowsTest, ClicksRunCallbacksAndToggleTheRecordLookOnlyWhenEnabled) {
    BindingButton* button = id.create_element<BindingButton>(root, "A");
    int pressed = 0;
    button->add_pressed_callback([&] { pressed++; });
    start();
    // The opacity must be exactly 1, so a half-faded indicator does not count as shown.
    auto indicator_shown = [&] {
        return button->indicator->get_rml_element()->GetProperty(Rml::PropertyId::Opacity)->Get<float>() == 1.0f;
    };
    click(button);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(button->is_recording());
    engine->Update();
    EXPECT_TRUE(indicator_shown());
    // The callback runs on the click that ends recording too, so the count goes to 2 while the
    // flag goes back to false.
    click(button);
    EXPECT_EQ(pressed, 2);
    EXPECT_FALSE(button->is_recording());
    engine->Update();
    EXPECT_FALSE(indicator_shown());

    // A disabled button must ignore the click altogether: neither the count nor the recording flag
    // may move.
    button->set_enabled(false);
    click(button);
    EXPECT_EQ(pressed, 2);
    EXPECT_FALSE(button->is_recording());
}

TEST_F(BindingRowsTest, TheRecordDotBreathes) {
    // The values fit a sine around 0.85 with a swing of 0.075 and a period of 1500: the top,
    // 0.925, at a quarter, the bottom, 0.775, at three quarters, and back to the start after a
    // full turn.
    for (auto [t, s] : {std::pair{int64_t(0), 0.85f}, {375, 0.925f}, {1125, 0.775f}, {1500, 0.85f}})
        EXPECT_NEAR(record_dot_scale(t), s, 1e-4) << t;
    // While recording each update queues the next; afterwards none does.
    BindingButton* button = id.create_element<BindingButton>(root, "A");
    start();
    button->set_recording(true);
    // At 375 the dot is at its largest, so a dot left at its middle size of 0.85 would fail the
    // search for 0.925 below.
    ms = 375;
    id.process_updates();
    engine->Update();
    const Rml::Property* transform = button->indicator_dot->get_rml_element()->GetProperty(Rml::PropertyId::Transform);
    ASSERT_NE(transform, nullptr);
    EXPECT_NE(transform->ToString().find("0.925"), std::string::npos) << transform->ToString();
}

TEST_F(BindingRowsTest, RowsAskToResetOnlyTheMenuToggleAndAccept) {
    // Walks every input up to COUNT, so an input added to the enum is checked here without a
    // change to the test.
    for (int i = 0; i < int(GameInput::COUNT); i++) {
        const GameInput input = GameInput(i);
        GameInputRow* r = row(input);
        const bool reset = input == GameInput::TOGGLE_MENU || input == GameInput::ACCEPT_MENU;
        // The cast is unchecked and relies on the row building its action button as an IconButton.
        auto* action = static_cast<IconButton*>(r->action_button);
        EXPECT_EQ(action->get_icon()->get_rml_element()->GetAttribute<Rml::String>("src", ""),
                  reset ? "icons/Reset.svg" : "icons/Trash.svg")
            << i;
        // The click goes straight to the handler, so no layout or pointer position is needed.
        action->handle_event(Event::click(0, 0));
        ASSERT_FALSE(clears.empty());
        // The list keeps growing through the loop. Because the pair includes the input, a row that
        // reported nothing would leave the previous row's entry at the back and fail.
        EXPECT_EQ(clears.back(), (std::pair{input, reset})) << i;
    }
}

TEST_F(BindingRowsTest, RefreshesEndRecordingAndSetOnlyChangedTexts) {
    GameInputRow* r = row(GameInput::A);
    r->binding_buttons[1]->handle_event(Event::click(0, 0));
    EXPECT_EQ(binds, (std::vector<std::pair<GameInput, int>>{{GameInput::A, 1}}));
    EXPECT_TRUE(r->binding_buttons[1]->is_recording());

    const InputField key{InputType::Keyboard, 4};  // A
    // The list holds one field per slot, and a default field means no binding. Slot 1 was
    // recording and stays unbound, yet the refresh must still end its recording.
    r->update_bindings({key, InputField{}});
    EXPECT_FALSE(r->binding_buttons[1]->is_recording());
    EXPECT_EQ(r->binding_buttons[0]->get_binding_text(), key.to_string());
    EXPECT_EQ(r->binding_buttons[1]->get_binding_text(), "");

    // Unchanged: no text set, but the record look still ends.
    r->binding_buttons[0]->set_binding_text("marker");
    r->binding_buttons[0]->set_recording(true);
    // The key matches the last refresh, but the button's text no longer matches the key. That
    // "marker" survives shows that the row compares bindings and not the text on the button.
    r->update_bindings({key, InputField{}});
    EXPECT_EQ(r->binding_buttons[0]->get_binding_text(), "marker");
    EXPECT_FALSE(r->binding_buttons[0]->is_recording());
    // A key that goes to none shows the empty text.
    r->update_bindings({InputField{}, InputField{}});
    EXPECT_EQ(r->binding_buttons[0]->get_binding_text(), "");
    // The refreshes leave the first slot as the row's primary focus.
    EXPECT_TRUE(r->binding_buttons[0]->is_primary_focus());
}

TEST_F(BindingRowsTest, FocusAndHoverHighlightTheRow) {
    GameInputRow* first = row(GameInput::A);
    GameInputRow* second = row(GameInput::B);
    start();
    first->focus_first_binding();
    EXPECT_TRUE(first->is_style_enabled("cont_opt_active"));
    EXPECT_EQ(focused_rows, 1);
    // One button loses focus as another gains it. The row must treat this as staying inside, so
    // the highlight holds and no second report is made.
    first->binding_buttons[1]->focus();  // inside the row: nothing
    id.process_updates();
    EXPECT_TRUE(first->is_style_enabled("cont_opt_active"));
    EXPECT_EQ(focused_rows, 1);
    second->focus_first_binding();
    // The loss of the highlight is checked after queued updates have run, whereas gaining it shows
    // at once.
    id.process_updates();
    EXPECT_FALSE(first->is_style_enabled("cont_opt_active"));
    EXPECT_TRUE(second->is_style_enabled("cont_opt_active"));
    EXPECT_EQ(focused_rows, 2);

    // Moves focus off both rows first, so the highlight checked next can come only from the
    // pointer.
    id.get_rml_document()->Focus();
    id.process_updates();
    // Hovering reports through the same callback as focus, which takes the count from 2 to 3.
    hover(first->binding_buttons[0]);
    EXPECT_TRUE(first->is_style_enabled("cont_opt_active"));
    EXPECT_EQ(focused_rows, 3);
    hover(first->binding_buttons[1]);  // inside the row: nothing new
    EXPECT_EQ(focused_rows, 3);
    leave();
    id.process_updates();
    EXPECT_FALSE(first->is_style_enabled("cont_opt_active"));
}

TEST_F(BindingRowsTest, WrappersShowOnlyANonEmptyTitle) {
    auto* plain = id.create_element<GameInputRowsWrapper>(root, "", false);
    auto* menu = id.create_element<GameInputRowsWrapper>(root, "Menu Inputs", true);
    id.process_updates();
    // An empty title creates no element at all, not an empty or hidden one.
    EXPECT_TRUE(plain->get_children().empty());
    // Stops the test unless there is exactly one child, so the title can be read at index 0 below.
    ASSERT_EQ(menu->get_children().size(), 1u);
    EXPECT_EQ(inner(menu->get_children()[0]), "Menu Inputs");
    EXPECT_TRUE(menu->is_menu_group);
}

}  // namespace
