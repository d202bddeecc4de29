#pragma once
// Reads what a widget left on its engine element (local lengths in dp,
// colours, keywords and texts); the UI fixture with the pulse on a test
// clock and the pointer moved through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "rml/core.h"
#include "ui_fixture.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/element.h"
#include "zrvui/theme.h"

namespace zrvtest {

inline const Rml::Property* local(zrvui::Element* e, Rml::PropertyId id) {
    return e->get_rml_element()->GetLocalProperty(id);
}

// The local length in dp; NaN when it is missing or in another unit.
inline float dp(zrvui::Element* e, Rml::PropertyId id) {
    const Rml::Property* p = local(e, id);
    return p != nullptr && p->unit == Rml::Unit::DP ? p->Get<float>() : std::nanf("");
}

// The local value as a style sheet writes it, or "(none)".
inline std::string text(zrvui::Element* e, Rml::PropertyId id) {
    const Rml::Property* p = local(e, id);
    if (p == nullptr) return "(none)";
    Rml::Property shown = *p;
    shown.definition = Rml::StyleSheetSpecification::GetProperty(id);
    return shown.ToString();
}

inline zrvui::Color colour(zrvui::Element* e, Rml::PropertyId id) {
    const Rml::Property* p = local(e, id);
    if (p == nullptr || p->unit != Rml::Unit::COLOUR) return {0, 0, 0, 0};
    Rml::Colourb c = p->Get<Rml::Colourb>();
    return {c.red, c.green, c.blue, c.alpha};
}

inline zrvui::Color themed(zrvui::theme::ThemeColor c, int alpha = -1) {
    zrvui::Color out = zrvui::theme::get_theme_color(c);
    if (alpha >= 0) out.a = uint8_t(alpha);
    return out;
}

inline zrvui::Color from_pulse(uint32_t c) { return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)}; }

class WidgetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        zrvui::set_pulse_clock_for_testing([this] { return std::chrono::milliseconds(ms); });
    }
    void TearDown() override {
        zrvui::set_pulse_clock_for_testing({});
        UiTest::TearDown();
    }
    // Shows the document and runs the context's first update.
    void start() {
        show();
        id.process_updates();
        engine->Update();
    }
    // Over the element's own box, near its top-left corner.
    void hover(zrvui::Element* e, float dx = 3, float dy = 3) {
        engine->Update();
        engine->ProcessMouseMove(int(e->get_absolute_left() + dx), int(e->get_absolute_top() + dy), 0);
    }
    void leave() { engine->ProcessMouseMove(999, 799, 0); }
    void press() {
        engine->ProcessMouseButtonDown(0, 0);
        engine->ProcessMouseButtonUp(0, 0);
    }

    int64_t ms = 0;  // the pulse clock
};

}  // namespace zrvtest

namespace zrvui {
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace zrvui
