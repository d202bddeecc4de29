// The text input and select form controls.
#include "render_fixture.h"

using namespace Rml;
using namespace Rml::Input;
using zrvtest::RecordingListener;
using zrvtest::RenderTest;

namespace {

// Keeps the clipboard in a plain string, so a test can set what Ctrl+V will paste and read what
// Ctrl+C or Ctrl+X stored, without the desktop's clipboard.
class ClipboardSystem : public SystemInterface {
public:
    void SetClipboardText(const String& text) override { clipboard = text; }
    void GetClipboardText(String& text) override { text = clipboard; }
    String clipboard;
};

// Records the "value" of every change event.
class ChangeListener : public EventListener {
public:
    // The "?" fallback marks an event that carries no value. An empty string could not, since
    // cutting all the text sends "" as a real value.
    void ProcessEvent(Event& event) override { values.push_back(event.GetParameter<String>("value", "?")); }
    std::vector<String> values;
};

class ControlsTest : public RenderTest {
protected:
    // The interface is handed over by address. It is a member of the fixture, so it stays alive
    // through the test body and TearDown.
    void SetUp() override {
        RenderTest::SetUp();
        SetSystemInterface(&system);
    }
    // Makes a field that is ready for keys: the change listener is attached first and the focus
    // given last, so what key() and ProcessTextInput send afterwards lands here and is recorded.
    // With no type given the attribute stays unset, which leaves the control on its default.
    ElementFormControlInput* input(const char* type = nullptr) {
        Element* e = box(document, "display: block; width: 200px; font-size: 20px;", "input");
        if (type) e->SetAttribute("type", type);
        e->AddEventListener(EventId::Change, &changes);
        auto* control = dynamic_cast<ElementFormControlInput*>(e);
        // The fatal ASSERT macros need a void function, so a failed cast is only reported here and
        // the null pointer goes back to the caller.
        EXPECT_NE(control, nullptr);
        EXPECT_TRUE(e->Focus());
        return control;
    }
    // Sends a key down without a matching key up; the context passes it to whatever has the focus.
    void key(KeyIdentifier k, int modifiers = 0) { context->ProcessKeyDown(k, modifiers); }
    ClipboardSystem system;
    ChangeListener changes;
};

}  // namespace

TEST_F(ControlsTest, APasswordShowsMasksAndEveryEditSendsTheWholeText) {
    ElementFormControlInput* field = input("password");
    context->ProcessTextInput("a");
    context->ProcessTextInput("b");
    EXPECT_EQ(changes.values, (std::vector<String>{"a", "ab"}));
    EXPECT_EQ(field->GetValue(), "ab");
    // The three bytes E2 80 A2 are one bullet, U+2022, in UTF-8, so the two typed characters show
    // as two bullets.
    EXPECT_EQ(field->GetDisplayedText(), "\xE2\x80\xA2\xE2\x80\xA2");
    render();
    size_t glyph_vertices = 0;
    // Glyphs are the textured draws, at four vertices a quad: two masks give 2 * 4 = 8. Untextured
    // shapes are left out of the sum.
    for (const auto& d : recorder.draws)
        if (d.texture) glyph_vertices += d.vertices.size();
    EXPECT_EQ(glyph_vertices, 8u) << "two mask glyphs, nothing of the text";

    system.clipboard = "cd";
    // The caret stands after "ab", so the paste appends, and it arrives as one change with the
    // full text rather than one for each character.
    key(KI_V, KM_CTRL);
    EXPECT_EQ(field->GetValue(), "abcd");
    EXPECT_EQ(changes.values.back(), "abcd");
    // Everything is selected first, so the copy has something to take. The clipboard still holding
    // "cd" from the paste shows that the copy wrote nothing.
    key(KI_A, KM_CTRL);
    key(KI_C, KM_CTRL);
    EXPECT_EQ(system.clipboard, "cd") << "a password stays off the clipboard";
}

TEST_F(ControlsTest, CaretSelectionAndClipboardEditing) {
    ElementFormControlInput* field = input();
    field->SetValue("hello");
    EXPECT_TRUE(changes.values.empty()) << "setting the value is not an edit";
    struct Step {
        KeyIdentifier key;
        int modifiers;
        const char* value;
        int caret;
    };
    // Each step starts from the state the previous one left, so the order matters. SetValue put
    // the caret at 5; Left gives 4, Shift+Left selects the second "l", and Backspace deletes that
    // selection, giving "helo" with the caret at 3. Near the end, Right with "elo" selected and
    // the caret at 0 goes to the selection's right end, 3, and not one step on to 1.
    const Step steps[] = {
        {KI_LEFT, 0, "hello", 4},      {KI_LEFT, KM_SHIFT, "hello", 3}, {KI_BACK, 0, "helo", 3},
        {KI_HOME, 0, "helo", 0},       {KI_DELETE, 0, "elo", 0},        {KI_END, KM_SHIFT, "elo", 3},
        {KI_X, KM_CTRL, "", 0},        {KI_V, KM_CTRL, "elo", 3},       {KI_HOME, KM_SHIFT, "elo", 0},
        {KI_C, KM_CTRL, "elo", 0},     {KI_RIGHT, 0, "elo", 3},         {KI_BACK, 0, "el", 2},
    };
    for (const Step& s : steps) {
        key(s.key, s.modifiers);
        EXPECT_EQ(field->GetValue(), s.value) << "key " << int(s.key);
        EXPECT_EQ(field->GetCaret(), s.caret) << "key " << int(s.key);
    }
    // The later Ctrl+C put "elo" here; the cut before it had stored the same text.
    EXPECT_EQ(system.clipboard, "elo");
    // Five of the twelve steps alter the text: Backspace, Delete, cut, paste and the last
    // Backspace. Caret moves, selecting and copying send nothing.
    EXPECT_EQ(changes.values, (std::vector<String>{"helo", "elo", "", "elo", "el"}));

    // Typing replaces a selection; a pasted line break becomes a space.
    key(KI_A, KM_CTRL);
    // The selected "el" gives way to "x", with the caret behind it for the paste that follows.
    context->ProcessTextInput("x");
    // The CR LF pair counts as one break and gives a single space: "1 2" pasted after "x" makes
    // "x1 2".
    system.clipboard = "1\r\n2";
    key(KI_V, KM_CTRL);
    EXPECT_EQ(field->GetValue(), "x1 2");
    // Multi-byte characters are one step of the caret.
    field->SetValue("a\xC3\xA9");
    // C3 A9 is one character of two bytes. Backspace has to take both, or a broken byte would stay
    // behind "a".
    key(KI_BACK);
    EXPECT_EQ(field->GetValue(), "a");
}

TEST_F(ControlsTest, TheKeysItUsesStopAtTheFieldAndOthersGoOn) {
    // Only the focus is needed here, so the returned pointer is dropped.
    input();
    RecordingListener heard;
    // The document hears by bubbling, so it records just those events that the field did not stop.
    document->AddEventListener(EventId::Keydown, &heard);
    document->AddEventListener(EventId::Textinput, &heard);
    // The field is empty, so Backspace and Left have nothing to change, yet they are still
    // stopped: it is the key that decides, not its effect.
    key(KI_BACK);
    key(KI_LEFT);
    context->ProcessTextInput("z");
    EXPECT_TRUE(heard.heard.empty());
    key(KI_UP);
    key(KI_TAB);
    EXPECT_TRUE(context->ProcessTextInput("\n")) << "Return's text is left to others";
    // The three are Up, Tab and the text input of the line break.
    EXPECT_EQ(heard.heard.size(), 3u);
}

TEST_F(ControlsTest, TheTypeIsAClassAndTheFieldIsOneLineHigh) {
    // With no type attribute the control counts as a text field and carries that class.
    Element* plain = box(document, "display: block;", "input");
    EXPECT_TRUE(plain->IsClassSet("text"));
    plain->SetAttribute("type", "checkbox");
    // A change of type has to take the old class away as well as add the new one, or style rules
    // for both types would match.
    EXPECT_FALSE(plain->IsClassSet("text"));
    EXPECT_TRUE(plain->IsClassSet("checkbox"));
    Element* password = box(document, "display: block;", "input");
    password->SetAttribute("type", "password");
    EXPECT_TRUE(password->IsClassSet("password"));
    EXPECT_EQ(password->GetBox().GetSize().y, 20) << "the body's line height";
    EXPECT_EQ(plain->GetBox().GetSize().y, 0) << "a checkbox has no text line";
}

TEST_F(ControlsTest, AFocusedFieldDrawsItsCaretAtTheEndOfTheText) {
    Element* e = box(document, "position: absolute; left: 10px; top: 10px; width: 200px; color: #ff0000;", "input");
    e->SetAttribute("value", "ab");
    render();
    // The picture without focus is the control: the pixel that the caret will cover must be empty
    // before it.
    auto before = recorder.rasterise(240, 40);
    ASSERT_TRUE(e->Focus());
    render();
    auto after = recorder.rasterise(240, 40);
    // The caret comes after two characters of equal width, counted from the field's left edge at
    // 10.
    int caret_x = 10 + static_cast<int>(2 * mono_advance());
    // Index 3 is alpha, so 0 means that nothing was drawn there.
    EXPECT_EQ(before.at(caret_x, 20)[3], 0);
    // The caret takes the element's text colour, here opaque red.
    EXPECT_EQ(after.at(caret_x, 20), (std::array<int, 4>{255, 0, 0, 255}));
}

namespace {

// Adds a closed select with two options at a fixed place, so that the tests can click by plain
// coordinates.
class SelectTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The field covers x 10 to 210 and y 10 to 40, and each option is 20 high. The click
        // positions in the tests below depend on these numbers.
        add_rules("select { display: block; position: absolute; left: 10px; top: 10px; width: 200px; height: 30px; }"
                  " option { display: block; height: 20px; }");
        document->SetInnerRML("<select id='s'><option value='a'>Alpha</option><option value='b'>Beta</option>"
                              "</select><div id='outside' style='position: absolute; left: 500px; top: 500px;"
                              " width: 50px; height: 50px;'></div>");
        select = dynamic_cast<ElementFormControlSelect*>(document->GetElementById("s"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(select, nullptr);
        select->AddEventListener(EventId::Change, &changes);
    }
    // Finds the first direct child with the tag, or null. The count has to include the
    // non-document children, since the select's own parts are reached only that way.
    Element* child(const char* tag) {
        for (int i = 0; i < select->GetNumChildren(true); ++i)
            if (select->GetChild(i)->GetTagName() == tag) return select->GetChild(i);
        return nullptr;
    }
    void click(int x, int y) {
        // The pointer must be moved first: the button calls carry no position and act on what lies
        // under it.
        move(x, y);
        context->ProcessMouseButtonDown(0, 0);
        context->ProcessMouseButtonUp(0, 0);
    }
    // The open state shows as the "checked" pseudo-class on the value part, not on the select
    // itself. It needs that child to exist.
    bool checked() { return child("selectvalue")->IsPseudoClassSet("checked"); }
    ElementFormControlSelect* select = nullptr;
};

}  // namespace

TEST_F(SelectTest, ItsOwnChildrenAreReachableByIndexAndHoldTheOptions) {
    EXPECT_EQ(select->GetNumChildren(), 0) << "the options moved into the list";
    ASSERT_NE(child("selectvalue"), nullptr);
    ASSERT_NE(child("selectarrow"), nullptr);
    ASSERT_NE(child("selectbox"), nullptr);
    EXPECT_EQ(child("selectbox")->GetNumChildren(), 2);
    EXPECT_EQ(select->GetNumOptions(), 2);
    EXPECT_FALSE(child("selectbox")->IsVisible()) << "the list is hidden while closed";
}

TEST_F(SelectTest, AClickOpensAndAnOptionsClickChoosesIt) {
    click(50, 20);
    EXPECT_TRUE(select->IsOpen());
    EXPECT_TRUE(checked());
    EXPECT_TRUE(child("selectbox")->IsVisible());
    // The list sits below the field: Alpha at 40-60, Beta at 60-80.
    click(50, 70);
    // The click at y 70 fell on Beta's row: it chose the option and closed the list in one go.
    EXPECT_FALSE(select->IsOpen());
    EXPECT_FALSE(checked());
    EXPECT_EQ(changes.values, std::vector<String>{"b"});
    EXPECT_EQ(select->GetValue(), "b");
    EXPECT_EQ(select->GetSelection(), 1);
    // The field shows the option's text, "Beta", while GetValue gives its value attribute, "b".
    EXPECT_EQ(static_cast<ElementSelectValue*>(child("selectvalue"))->GetText(), "Beta");
    // Choosing the chosen option again sends nothing.
    click(50, 20);
    click(50, 70);
    EXPECT_EQ(changes.values.size(), 1u);
}

TEST_F(SelectTest, KeysOpenChooseAndCloseAndEscapeChangesNothing) {
    ASSERT_TRUE(select->Focus());
    key(KI_RETURN);
    EXPECT_TRUE(checked());
    key(KI_ESCAPE);
    EXPECT_FALSE(checked());
    EXPECT_TRUE(changes.values.empty());

    // Attached only now, so the Return and Escape above are not counted.
    RecordingListener heard;
    document->AddEventListener(EventId::Keydown, &heard);
    key(KI_RETURN);
    // Two presses of Down end on Beta. Moving through the list sends no change; the single "b"
    // comes when Return confirms it.
    key(KI_DOWN);
    key(KI_DOWN);
    key(KI_RETURN);
    EXPECT_FALSE(select->IsOpen());
    EXPECT_EQ(changes.values, std::vector<String>{"b"});
    EXPECT_TRUE(heard.heard.empty()) << "the keys it used stopped at the select";
    key(KI_DOWN);
    EXPECT_EQ(heard.heard.size(), 1u) << "a closed select leaves the arrows to navigation";
}

TEST_F(SelectTest, APressOutsideClosesWithoutAChange) {
    click(50, 20);
    ASSERT_TRUE(select->IsOpen());
    // This point lies in the "outside" box, which spans 500 to 550 both ways.
    click(520, 520);
    EXPECT_FALSE(select->IsOpen());
    EXPECT_TRUE(changes.values.empty());
}

// Opened by the pointer, whose navigation then takes the focus away: Escape,
// or the key the context names beside it, still closes the list, and only
// the next press reaches the page.
TEST_F(SelectTest, EscapeOrTheListCloseKeyClosesAnOpenListWhereverTheFocusIs) {
    // Names a second closing key. Escape keeps working beside it, so the loop runs the same steps
    // for both.
    context->SetListCloseKey(KI_F15);
    for (const KeyIdentifier k : {KI_ESCAPE, KI_F15}) {
        SCOPED_TRACE(int(k));
        RecordingListener heard;
        document->AddEventListener(EventId::Keydown, &heard);
        click(50, 20);
        ASSERT_TRUE(select->IsOpen());
        // Takes the focus off the select, so the key cannot reach the list merely by going to the
        // focused element.
        select->Blur();
        ASSERT_TRUE(document->Focus());
        key(k);
        EXPECT_FALSE(select->IsOpen());
        EXPECT_TRUE(heard.heard.empty()) << "the key went on past the list";
        key(k);
        EXPECT_EQ(heard.heard.size(), 1u) << "with the list closed the key is the page's";
        // The listener is local to this round and was registered by address, so it has to be taken
        // off before it goes out of scope.
        document->RemoveEventListener(EventId::Keydown, &heard);
    }
    EXPECT_TRUE(changes.values.empty());
}

TEST_F(SelectTest, SettingTheValueSelectsTheOptionSilently) {
    select->SetValue("b");
    EXPECT_EQ(select->GetSelection(), 1);
    EXPECT_EQ(select->GetValue(), "b");
    // Writing the attribute selects just as SetValue does, and is equally silent.
    select->SetAttribute("value", "a");
    EXPECT_EQ(select->GetSelection(), 0);
    select->SetValue("zz");
    // A value that no option has clears the selection instead of keeping the old one.
    EXPECT_EQ(select->GetSelection(), -1);
    EXPECT_TRUE(changes.values.empty());

    // The field shows the chosen option's text, one glyph a character.
    select->SetValue("b");
    render();
    size_t glyph_vertices = 0;
    for (const auto& d : recorder.draws)
        if (d.texture) glyph_vertices += d.vertices.size();
    // Four characters at four vertices each make 16.
    EXPECT_EQ(glyph_vertices, 16u) << "Beta";
    EXPECT_FLOAT_EQ(child("selectvalue")->GetBox().GetSize().x, 4 * mono_advance());
}

TEST_F(SelectTest, AnOpenListIsAboveLaterBoxesAndOutsideClips) {
    // The select inside a clipping box that ends at its bottom edge, and a
    // later box where the list opens.
    document->SetInnerRML("<div id='clip' style='position: absolute; left: 0; top: 0; width: 220px; height: 40px;"
                          " overflow: hidden;'><select id='t'><option value='a'>Alpha</option>"
                          "<option value='b'>Beta</option></select></div>"
                          "<div id='cover' style='position: absolute; left: 0; top: 35px; width: 300px; height: 100px;"
                          " background-color: #ff0000;'></div>");
    // The new markup replaced the select that SetUp found, so the pointer must be set again before
    // child() or click() is used, and the listener attached anew.
    select = dynamic_cast<ElementFormControlSelect*>(document->GetElementById("t"));
    ASSERT_NE(select, nullptr);
    select->AddEventListener(EventId::Change, &changes);
    // Blue options against the red cover let one pixel tell which of the two is on top.
    for (int i = 0; i < select->GetNumOptions(); ++i) select->GetOption(i)->SetProperty("background-color", "#0000ff");
    click(50, 20);
    ASSERT_TRUE(select->IsOpen());
    // y 70 is in Beta's row, below the clip's edge at 40 and inside the cover, which starts at 35.
    // The hit test must therefore agree with the drawing order.
    EXPECT_EQ(at(50, 70), select->GetOption(1));
    // x 250 is past the select's right edge at 210 but within the cover's 300.
    EXPECT_EQ(at(250, 70), document->GetElementById("cover"));
    render();
    auto image = recorder.rasterise(300, 140);
    EXPECT_EQ(image.at(190, 70), (std::array<int, 4>{0, 0, 255, 255})) << "the list over the later box, unclipped";
    EXPECT_EQ(image.at(250, 70), (std::array<int, 4>{255, 0, 0, 255}));
    click(50, 70);
    EXPECT_EQ(changes.values, std::vector<String>{"b"});
    render();
    EXPECT_EQ(recorder.rasterise(300, 140).at(190, 70), (std::array<int, 4>{255, 0, 0, 255})) << "closed";
}

TEST_F(ControlsTest, APressPlacesTheCaretAtTheNearestCharacter) {
    Element* e = box(document, "position: absolute; left: 10px; top: 10px; width: 200px;", "input");
    e->SetAttribute("value", "abcdef");
    auto* field = dynamic_cast<ElementFormControlInput*>(e);
    float advance = mono_advance();
    // A caret position n sits at 10 + n * advance. 2.4 advances are nearer to 2 and 2.6 nearer to
    // 3; 11 is one pixel into the text and gives 0, and 200, beyond the last character, gives the
    // end, 6.
    for (auto [x, caret] : {std::pair{10.0f + 2.4f * advance, 2}, {10.0f + 2.6f * advance, 3}, {11.0f, 0},
                            {200.0f, 6}}) {
        move(static_cast<int>(x), 15);
        context->ProcessMouseButtonDown(0, 0);
        context->ProcessMouseButtonUp(0, 0);
        EXPECT_EQ(field->GetCaret(), caret) << x;
    }
}

TEST_F(SelectTest, OptionsAddedByCodeJoinTheListAndLeaveThroughIt) {
    ElementPtr made = document->CreateElement("option");
    made->SetAttribute("value", "c");
    made->SetInnerRML("Gamma");
    Element* option = select->AppendChild(std::move(made));
    // The select passes the child on to its list, so the option's parent is not the element that
    // AppendChild was called on.
    EXPECT_EQ(option->GetParentNode(), child("selectbox"));
    EXPECT_EQ(select->GetNumOptions(), 3);
    select->SetValue("c");
    EXPECT_EQ(select->GetSelection(), 2);
    EXPECT_EQ(static_cast<ElementSelectValue*>(child("selectvalue"))->GetText(), "Gamma");
    // Removed through its parent, the list, as code that owns it does.
    option->GetParentNode()->RemoveChild(option);
    // The returned owner was dropped, which destroyed the option; its pointer must not be used
    // from here on.
    EXPECT_EQ(select->GetNumOptions(), 2);
    EXPECT_EQ(select->GetSelection(), -1) << "the chosen option went";
    // Delta gets index 2, the one the chosen Gamma had. A selection kept as a bare index would now
    // pick it by mistake, hence the check for empty text.
    EXPECT_EQ(select->Add("Delta", "d"), 2);
    EXPECT_EQ(static_cast<ElementSelectValue*>(child("selectvalue"))->GetText(), "") << "not the new third option";
    select->Remove(0);
    // With Alpha gone, Beta moves to 0 and Delta to 1.
    EXPECT_EQ(select->GetOption(1)->GetAttribute<String>("value", ""), "d");
}
