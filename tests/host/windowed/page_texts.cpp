// The texts of the settings modal's shown page as the layout placed them,
// for the pad's "texts" command.
#include "page_texts.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "rml/element.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/tabbed_modal.h"
#include "zrvui/ui_context.h"
#include "zrvui/ui_engine.h"

namespace page_texts {
namespace {

struct Rect {
    float x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Rect meet(const Rect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

struct Text {
    std::string words;
    const Rml::Element* element;
    Rect box;
};

// The element's font size in pixels, as the layout resolves it.
float font_size(const Rml::Element* e, float dp) {
    if (e == nullptr) return 12.0f;
    const Rml::Property* p = e->GetProperty(Rml::PropertyId::FontSize);
    const float parent = font_size(e->GetParentNode(), dp);
    if (p == nullptr) return parent;
    const float v = p->Get<float>();
    switch (p->unit) {
    case Rml::Unit::DP: return v * dp;
    case Rml::Unit::PERCENT: return v * parent / 100.0f;
    case Rml::Unit::EM: return v * parent;
    default: return v;
    }
}

bool clips(const Rml::Element& e) {
    return e.GetPropertyKeyword(Rml::PropertyId::OverflowX) > 0 ||
           e.GetPropertyKeyword(Rml::PropertyId::OverflowY) > 0;
}

// Each line of every shown text as the em box of its glyphs, cut to the
// boxes of the scroll containers around it.
void collect(Rml::Element& e, Rect clip, float dp, std::vector<Text>& out) {
    if (!e.IsVisible()) return;
    if (auto* text = dynamic_cast<Rml::ElementText*>(&e)) {
        const Rml::Vector2f at = text->GetAbsoluteOffset();
        const float size = font_size(text->GetParentNode(), dp);
        for (const Rml::TextFragment& f : text->GetTextFragments()) {
            if (f.text.find_first_not_of(' ') == std::string::npos) continue;
            const float baseline = at.y + f.position.y + f.baseline;
            const Rect box = Rect{at.x + f.position.x, baseline - 0.8f * size, at.x + f.position.x + f.width,
                                  baseline + 0.2f * size}
                                 .meet(clip);
            if (!box.empty()) out.push_back({f.text, text, box});
        }
        return;
    }
    if (clips(e)) {
        const Rml::Vector2f corner = e.GetAbsoluteOffset(Rml::BoxArea::Padding);
        const Rml::Vector2f size = e.GetBox().GetSize(Rml::BoxArea::Padding);
        clip = clip.meet({corner.x, corner.y, corner.x + size.x, corner.y + size.y});
    }
    for (int i = 0; i < e.GetNumChildren(); ++i) collect(*e.GetChild(i), clip, dp, out);
}

std::string describe(const Text& t) {
    char box[96];
    std::snprintf(box, sizeof box, " at %.0f,%.0f-%.0f,%.0f", t.box.x0, t.box.y0, t.box.x1, t.box.y1);
    return "\"" + t.words + "\"" + box;
}

}  // namespace

std::string report() {
    std::lock_guard lock(zrvui::ui_mutex());
    Rml::Context* engine = zrvui::get_engine_context();
    zrvui::TabbedModal* modal = nullptr;
    try {
        modal = zrvui::config::get_modal();
    } catch (const std::exception&) {
    }
    if (engine == nullptr || modal == nullptr || !modal->is_open || modal->body == nullptr) return "[texts] no page\n";
    const float dp = engine->GetDensityIndependentPixelRatio();
    const Rml::Vector2i window = engine->GetDimensions();
    std::vector<Text> texts;
    collect(*modal->body->get_rml_element(), {-1e9f, -1e9f, 1e9f, 1e9f}, dp, texts);
    std::string out;
    size_t overlaps = 0;
    // Half a pixel of slack for glyph boxes that touch.
    for (size_t i = 0; i < texts.size(); i++)
        for (size_t j = i + 1; j < texts.size(); j++) {
            if (texts[i].element == texts[j].element) continue;
            const Rect both = texts[i].box.meet(texts[j].box);
            if (both.x1 - both.x0 <= 0.5f || both.y1 - both.y0 <= 0.5f) continue;
            overlaps++;
            out += "[overlap] " + describe(texts[i]) + " and " + describe(texts[j]) + "\n";
        }
    return out + "[texts] " + std::to_string(window.x) + "x" + std::to_string(window.y) + " tab " +
           std::to_string(modal->built_tab_index) + ": " + std::to_string(texts.size()) + " texts, " +
           std::to_string(overlaps) + " overlaps\n";
}

}  // namespace page_texts
