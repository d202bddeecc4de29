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
#include "zrvui/menus/config_page.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/tabbed_modal.h"
#include "zrvui/prompts.h"
#include "zrvui/ui_context.h"
#include "zrvui/ui_driver.h"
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
    Rect box;      // cut to the scroll containers around it
    Rect whole;    // as laid out
    Rect clip;     // of the scroll containers around it
    const Rml::Element* button;  // the button it lies in, or null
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

Rect border_box(Rml::Element& e) {
    const Rml::Vector2f corner = e.GetAbsoluteOffset(Rml::BoxArea::Border);
    const Rml::Vector2f size = e.GetBox().GetSize(Rml::BoxArea::Border);
    return {corner.x, corner.y, corner.x + size.x, corner.y + size.y};
}

// Each line of every shown text as the em box of its glyphs, and every
// icon as its box, with the boxes of the scroll containers around them.
void collect(Rml::Element& e, Rect clip, const Rml::Element* button, float dp, std::vector<Text>& out) {
    if (!e.IsVisible()) return;
    // A layer shown only at times (the binding's recording ring).
    if (const Rml::Property* opacity = e.GetLocalProperty(Rml::PropertyId::Opacity);
        opacity != nullptr && opacity->Get<float>() <= 0.0f)
        return;
    if (auto* text = dynamic_cast<Rml::ElementText*>(&e)) {
        const Rml::Vector2f at = text->GetAbsoluteOffset();
        const float size = font_size(text->GetParentNode(), dp);
        for (const Rml::TextFragment& f : text->GetTextFragments()) {
            if (f.text.find_first_not_of(' ') == std::string::npos) continue;
            const float baseline = at.y + f.position.y + f.baseline;
            const Rect whole{at.x + f.position.x, baseline - 0.8f * size, at.x + f.position.x + f.width,
                             baseline + 0.2f * size};
            out.push_back({f.text, text, whole.meet(clip), whole, clip, button});
        }
        return;
    }
    if (e.GetTagName() == "svg") {
        const Rect whole = border_box(e);
        out.push_back({"(icon)", &e, whole.meet(clip), whole, clip, button});
        return;
    }
    if (e.GetTagName() == "button") button = &e;
    if (clips(e)) {
        const Rml::Vector2f corner = e.GetAbsoluteOffset(Rml::BoxArea::Padding);
        const Rml::Vector2f size = e.GetBox().GetSize(Rml::BoxArea::Padding);
        clip = clip.meet({corner.x, corner.y, corner.x + size.x, corner.y + size.y});
    }
    for (int i = 0; i < e.GetNumChildren(); ++i) collect(*e.GetChild(i), clip, button, dp, out);
}

std::string describe(const Text& t) {
    char box[96];
    std::snprintf(box, sizeof box, " at %.0f,%.0f-%.0f,%.0f", t.whole.x0, t.whole.y0, t.whole.x1, t.whole.y1);
    return "\"" + t.words + "\"" + box;
}

// Half a pixel of slack for boxes that touch.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x0 >= outer.x0 - 0.5f && inner.y0 >= outer.y0 - 0.5f && inner.x1 <= outer.x1 + 0.5f &&
           inner.y1 <= outer.y1 + 0.5f;
}

// What is wrong with the texts and icons, one line each: two that overlap,
// one past the modal's border, one cut at the side by its scroll container
// (one out of sight above or below is scrolled away), one that spills out
// of its button at a side or takes several lines in it.
std::vector<std::string> faults(const std::vector<Text>& texts, const Rect& frame) {
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); i++) {
        const Text& t = texts[i];
        const bool shown = !t.box.empty();
        for (size_t j = i + 1; shown && j < texts.size(); j++) {
            if (t.element == texts[j].element) continue;
            const Rect both = t.box.meet(texts[j].box);
            if (both.x1 - both.x0 <= 0.5f || both.y1 - both.y0 <= 0.5f) continue;
            out.push_back("[overlap] " + describe(t) + " and " + describe(texts[j]));
        }
        const bool in_rows = t.whole.y1 > t.clip.y0 && t.whole.y0 < t.clip.y1;
        if (in_rows && (t.whole.x0 < t.clip.x0 - 0.5f || t.whole.x1 > t.clip.x1 + 0.5f))
            out.push_back("[cut] " + describe(t));
        else if (shown && !inside(t.box, frame))
            out.push_back("[outside] " + describe(t));
        if (shown && t.button != nullptr) {
            const Rect button = border_box(*const_cast<Rml::Element*>(t.button));
            char box[64];
            std::snprintf(box, sizeof box, " out of its button at %.0f,%.0f-%.0f,%.0f", button.x0, button.y0,
                          button.x1, button.y1);
            // Across: a glyph's em box may reach below a button's line.
            if (t.box.x0 < button.x0 - 0.5f || t.box.x1 > button.x1 + 0.5f)
                out.push_back("[spill] " + describe(t) + box);
            if (i > 0 && texts[i - 1].element == t.element && texts[i - 1].whole.y0 != t.whole.y0)
                out.push_back("[lines] " + describe(t));
        }
    }
    return out;
}

void buttons_below(Rml::Element& e, std::vector<Rml::Element*>& out) {
    if (!e.IsVisible()) return;
    if (e.GetTagName() == "button") out.push_back(&e);
    for (int i = 0; i < e.GetNumChildren(); ++i) buttons_below(*e.GetChild(i), out);
}

// The header's tabs and icons keep apart: no two of its buttons overlap,
// and no text or icon lies within a few pixels of another button's box.
std::vector<std::string> header_gaps(const std::vector<Text>& texts, Rml::Element& header) {
    constexpr float kGap = 4;
    std::vector<Rml::Element*> buttons;
    buttons_below(header, buttons);
    std::vector<std::string> out;
    char line[192];
    for (size_t i = 0; i < buttons.size(); i++)
        for (size_t j = i + 1; j < buttons.size(); j++) {
            const Rect a = border_box(*buttons[i]), b = border_box(*buttons[j]);
            const Rect both = a.meet(b);
            if (both.x1 - both.x0 <= 0.5f || both.y1 - both.y0 <= 0.5f) continue;
            std::snprintf(line, sizeof line, "[gap] header buttons at %.0f-%.0f and %.0f-%.0f overlap", a.x0, a.x1,
                          b.x0, b.x1);
            out.push_back(line);
        }
    for (const Text& t : texts) {
        if (t.box.empty() || std::find(buttons.begin(), buttons.end(), t.button) == buttons.end()) continue;
        for (Rml::Element* other : buttons) {
            if (other == t.button) continue;
            const Rect b = border_box(*other);
            if (t.box.y1 <= b.y0 || t.box.y0 >= b.y1) continue;
            const float apart = std::max(b.x0 - t.box.x1, t.box.x0 - b.x1);
            if (apart >= kGap) continue;
            std::snprintf(line, sizeof line, " is %.1f px from the header button at %.0f-%.0f", apart, b.x0, b.x1);
            out.push_back("[gap] " + describe(t) + line);
        }
    }
    return out;
}

// The words the element shows, as laid out, one space between fragments.
std::string shown_words(zrvui::Element* element) {
    if (element == nullptr) return "";
    std::vector<Text> texts;
    collect(*element->get_rml_element(), {-1e9f, -1e9f, 1e9f, 1e9f}, nullptr, 1.0f, texts);
    std::string words;
    for (const Text& t : texts) words += (words.empty() ? "" : " ") + t.words;
    return words;
}

}  // namespace

std::string prompt_report() {
    std::lock_guard lock(zrvui::ui_mutex());
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    if (prompt.header == nullptr || !zrvui::is_context_shown(prompt.ui_context)) return "[prompt] hidden\n";
    return "[prompt] " + shown_words(prompt.header) + " | " + shown_words(prompt.content) + "\n";
}

std::string report() {
    std::lock_guard lock(zrvui::ui_mutex());
    Rml::Context* engine = zrvui::get_engine_context();
    zrvui::TabbedModal* modal = nullptr;
    try {
        modal = zrvui::config::get_modal();
    } catch (const std::exception&) {
    }
    if (engine == nullptr || modal == nullptr || !modal->is_open || modal->body == nullptr || modal->frame == nullptr)
        return "[texts] no page\n";
    const float dp = engine->GetDensityIndependentPixelRatio();
    const Rml::Vector2i window = engine->GetDimensions();
    Rml::Element& frame = *modal->frame->get_rml_element();
    std::vector<Text> texts;
    collect(frame, {-1e9f, -1e9f, 1e9f, 1e9f}, nullptr, dp, texts);
    std::string out;
    std::vector<std::string> found = faults(texts, border_box(frame));
    if (modal->header != nullptr) {
        const std::vector<std::string> gaps = header_gaps(texts, *modal->header->get_rml_element());
        found.insert(found.end(), gaps.begin(), gaps.end());
    }
    for (const std::string& line : found) out += line + "\n";
    return out + "[texts] " + std::to_string(window.x) + "x" + std::to_string(window.y) + " tab " +
           std::to_string(modal->built_tab_index) + ": " + std::to_string(texts.size()) + " texts, " +
           std::to_string(found.size()) + " faults\n";
}

}  // namespace page_texts
