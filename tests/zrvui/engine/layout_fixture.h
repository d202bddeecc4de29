#pragma once
// A 1000 x 800 context with the test faces loaded: a fixed-advance face
// for exact metrics, Inter, and the colour emoji face as fallback.
#include "engine_fixture.h"
#include "rml/font.h"

namespace zrvtest {

constexpr const char* mono_face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* emoji_face = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr const char* inter_face = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

class LayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(Rml::LoadFontFace(mono_face));
        ASSERT_TRUE(Rml::LoadFontFace(emoji_face, true));
        context->SetDimensions({1000, 800});
        sheet("body { font-family: \"DejaVu Sans Mono\"; font-size: 20px; line-height: 20px; }"
              " div { display: block; }");
        document->Show();
    }

    // Replaces the document's sheet (the body rule and the given rules).
    void sheet(const Rml::String& text) {
        rules = text;
        document->SetStyleSheetContainer(Rml::Factory::InstanceStyleSheetString(text));
    }
    void add_rules(const Rml::String& text) { sheet(rules + "\n" + text); }

    // An element with inline style under parent.
    Rml::Element* box(Rml::Element* parent, const Rml::String& style, const char* tag = "div") {
        Rml::Element* e = add(parent, tag);
        e->SetAttribute("style", style);
        return e;
    }
    Rml::Element* at(float x, float y) { return context->GetElementAtPoint({x, y}); }
    float mono_advance() {
        return Rml::GetStringWidth("a", "DejaVu Sans Mono", Rml::Style::FontStyle::Normal, 400, 20.0f);
    }
    void move(int x, int y) { context->ProcessMouseMove(x, y, 0); }

    Rml::String rules;
};

}  // namespace zrvtest
