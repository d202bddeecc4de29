/*
 * Implements a one-line text field whose text lives in the "value" attribute. The caret and anchor
 * are byte offsets into that UTF-8 text, and the selection is the span between them. Key presses,
 * typed text and pastes end in Erase or Insert, which both go through Edited to store the value,
 * place the caret and send Change. Drawing and mouse hits measure prefixes of the shown text, so a
 * masked password and plain text share the same offsets. Draw also updates the scroll that mouse
 * and keyboard placement use.
 */
#include "rml/element_form_control_input.h"

#include <algorithm>
#include <cmath>

#include "layout_engine.h"
#include "rml/core.h"

namespace Rml {

namespace {

constexpr const char* mask_character = "\xE2\x80\xA2";  // U+2022 bullet

// UTF-8 bytes of the form 10xxxxxx continue a character; any other byte starts one.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps over one whole code point so the caret never lands inside it: in "é" (C3 A9) offset 0 goes
// to 2. At or past the end it returns the length.
int next_boundary(const String& text, int at) {
    int n = static_cast<int>(text.size());
    if (at >= n) return n;
    ++at;
    while (at < n && continuation(text[at])) ++at;
    return at;
}

int previous_boundary(const String& text, int at) {
    if (at <= 0) return 0;
    --at;
    while (at > 0 && continuation(text[at])) --at;
    return at;
}

// Counts the code points that start before byte offset end, by skipping continuation bytes.
int code_points(const String& text, int end) {
    int count = 0;
    for (int i = 0; i < end && i < static_cast<int>(text.size()); ++i) count += !continuation(text[i]);
    return count;
}

// One line: control characters go, line breaks and tabs become spaces.
String single_line(const String& text) {
    String out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r' || c == '\t') {
            // "\r\n" must give one space, not two, so only the '\n' adds one.
            if (c != '\r') out += ' ';
        } else if (u >= 0x20 && u != 0x7F) {
            out += c;
        }
    }
    return out;
}

}  // namespace

ElementFormControlInput::ElementFormControlInput(const String& tag) : Element(tag) {
    SetClass(type_class, true);
    // The destructor removes the same five listeners; keep both lists equal.
    for (EventId id : {EventId::Keydown, EventId::Textinput, EventId::Focus, EventId::Blur, EventId::Mousedown})
        AddEventListener(id, this);
}

ElementFormControlInput::~ElementFormControlInput() {
    for (EventId id : {EventId::Keydown, EventId::Textinput, EventId::Focus, EventId::Blur, EventId::Mousedown})
        RemoveEventListener(id, this);
}

bool ElementFormControlInput::IsEditable() const { return type_class == "text" || type_class == "password"; }
bool ElementFormControlInput::IsPassword() const { return type_class == "password"; }

// The offset is in bytes of the real value, also for passwords. "né" has 3 bytes but 2 code
// points, so offset 3 gives two bullets.
String ElementFormControlInput::ShownPrefix(int offset) const {
    String value = GetValue();
    offset = std::clamp(offset, 0, static_cast<int>(value.size()));
    if (!IsPassword()) return value.substr(0, static_cast<size_t>(offset));
    String masked;
    for (int i = code_points(value, offset); i > 0; --i) masked += mask_character;
    return masked;
}

String ElementFormControlInput::GetDisplayedText() const { return ShownPrefix(static_cast<int>(GetValue().size())); }

void ElementFormControlInput::GetSelection(int& start, int& end) const {
    // The caret may lie before the anchor after selecting leftwards; callers get an ordered range
    // with end exclusive.
    start = std::min(anchor, caret);
    end = std::max(anchor, caret);
}

// Clamps to the value's length but does not snap to code points, so callers must pass offsets on
// character boundaries.
void ElementFormControlInput::SetSelection(int new_anchor, int new_caret) {
    int n = static_cast<int>(GetValue().size());
    anchor = std::clamp(new_anchor, 0, n);
    caret = std::clamp(new_caret, 0, n);
}

float ElementFormControlInput::TextWidth(const String& text) const {
    float spacing = 0;
    fonts::FontChoice font = LayoutEngine::TextFont(*this, spacing);
    return fonts::measure(font, text, spacing);
}

// Measures the prefix up to each boundary and keeps the nearest. With boundaries at 0, 10 and 20,
// x = 14 gives distances 14, 4 and 6, so the middle one wins. The strict comparison leaves a tie,
// such as x = 15, with the earlier boundary.
int ElementFormControlInput::OffsetAt(float x) const {
    String value = GetValue();
    int best = 0;
    float best_distance = std::abs(x);
    for (int at = 0; at < static_cast<int>(value.size());) {
        at = next_boundary(value, at);
        float distance = std::abs(TextWidth(ShownPrefix(at)) - x);
        if (distance < best_distance) best = at, best_distance = distance;
    }
    return best;
}

void ElementFormControlInput::Edited(String text, int new_caret) {
    // While this is set, OnAttributeChange leaves the caret alone instead of moving it to the end
    // of the new value.
    editing = true;
    SetAttribute("value", text);
    editing = false;
    // Set before Change is sent, so listeners already find the caret in its new place.
    anchor = caret = std::clamp(new_caret, 0, static_cast<int>(text.size()));
    DispatchEvent(EventId::Change, {{"value", text}});
}

void ElementFormControlInput::Erase(int from, int to) {
    String value = GetValue();
    // Backspace at the start and Delete at the end arrive here with an empty range; they change
    // nothing and send no Change event.
    if (from >= to) return;
    value.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    Edited(std::move(value), from);
}

// Replaces the selection, or inserts at the caret if there is none. In "abcd" with anchor 3 and
// caret 1, inserting "X" gives "aXd" with the caret at 2.
void ElementFormControlInput::Insert(const String& text) {
    String value = GetValue();
    int start, end;
    GetSelection(start, end);
    value.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    Edited(std::move(value), start + static_cast<int>(text.size()));
}

// Returns true if the key belongs to the field, even when it had no effect; ProcessEvent then
// stops the event. Ctrl with a key not listed in the first switch falls through to the second, so
// Ctrl+Left acts like Left.
bool ElementFormControlInput::HandleKey(Input::KeyIdentifier key, bool ctrl, bool shift) {
    using namespace Input;
    String value = GetValue();
    int n = static_cast<int>(value.size());
    int start, end;
    GetSelection(start, end);
    bool selected = start != end;
    auto move_to = [&](int to) {
        caret = to;
        // With shift the anchor stays put, which extends or shrinks the selection.
        if (!shift) anchor = caret;
    };
    if (ctrl) {
        switch (key) {
        case KI_A: anchor = 0, caret = n; return true;
        case KI_C:
            // A password is never put on the clipboard; the key still counts as handled.
            if (selected && !IsPassword()) GetSystemInterface()->SetClipboardText(value.substr(start, end - start));
            return true;
        case KI_X:
            if (selected && !IsPassword()) {
                GetSystemInterface()->SetClipboardText(value.substr(start, end - start));
                Erase(start, end);
            }
            return true;
        case KI_V: {
            String pasted;
            GetSystemInterface()->GetClipboardText(pasted);
            pasted = single_line(pasted);
            // A paste with nothing usable leaves the selection in place rather than deleting it.
            if (!pasted.empty()) Insert(pasted);
            return true;
        }
        default: break;
        }
    }
    switch (key) {
    // Without shift, an arrow key first collapses a selection to its edge on that side instead of
    // moving by a character.
    case KI_LEFT: move_to(selected && !shift ? start : previous_boundary(value, caret)); return true;
    case KI_RIGHT: move_to(selected && !shift ? end : next_boundary(value, caret)); return true;
    case KI_HOME: move_to(0); return true;
    case KI_END: move_to(n); return true;
    case KI_BACK:
        if (selected) Erase(start, end);
        else Erase(previous_boundary(value, caret), caret);
        return true;
    case KI_DELETE:
        if (selected) Erase(start, end);
        else Erase(caret, next_boundary(value, caret));
        return true;
    default: return false;
    }
}

void ElementFormControlInput::ProcessEvent(Event& event) {
    // Acts only on events aimed at this element itself.
    if (!IsEditable() || event.GetPhase() != EventPhase::Target) return;
    switch (event.GetId()) {
    case EventId::Keydown: {
        if (HasAttribute("disabled")) return;
        auto key = static_cast<Input::KeyIdentifier>(event.GetParameter<int>("key_identifier", 0));
        if (HandleKey(key, event.GetParameter<int>("ctrl_key", 0) != 0, event.GetParameter<int>("shift_key", 0) != 0))
            event.StopPropagation();
        break;
    }
    case EventId::Textinput: {
        if (HasAttribute("disabled")) return;
        String text = event.GetParameter<String>("text", "");
        // Return also arrives as text ("\n"); a one-line field has no use for it.
        String typed;
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c;
        // Input made only of control characters returns without stopping the event, so it can
        // travel on.
        if (typed.empty()) return;
        Insert(typed);
        event.StopPropagation();
        break;
    }
    case EventId::Focus: {
        Vector2f at = GetAbsoluteOffset(BoxArea::Content);
        GetSystemInterface()->ActivateKeyboard({at.x + TextWidth(ShownPrefix(caret)) - scroll, at.y},
                                                LayoutEngine::LineHeight(*this));
        break;
    }
    case EventId::Blur: GetSystemInterface()->DeactivateKeyboard(); break;
    case EventId::Mousedown: {
        // Turns the mouse position into a distance from the start of the text: mouse 130, content
        // at 100 and scroll 20 give 50.
        float x = event.GetParameter<float>("mouse_x", 0) - GetAbsoluteOffset(BoxArea::Content).x + scroll;
        caret = OffsetAt(x);
        anchor = caret;
        break;
    }
    default: break;
    }
}

void ElementFormControlInput::OnAttributeChange(const ElementAttributes& changed_attributes) {
    Element::OnAttributeChange(changed_attributes);
    if (changed_attributes.count("type")) {
        // The old class must go before type_class is overwritten, or its name would be lost and
        // the class would stay on the element.
        SetClass(type_class, false);
        String type = GetAttribute<String>("type", "");
        type_class = type.empty() ? String("text") : type;
        SetClass(type_class, true);
        DirtyLayout();
    }
    // A value set from outside may be shorter or split differently, so the old offsets no longer
    // hold and the caret goes to its end.
    if (changed_attributes.count("value") && !editing) {
        anchor = caret = static_cast<int>(GetValue().size());
    }
}

bool ElementFormControlInput::GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) {
    if (!IsEditable()) return false;
    dimensions = {-1, LayoutEngine::LineHeight(*this)};
    ratio = 0;
    return true;
}

void ElementFormControlInput::Draw(DrawContext& draw) {
    if (!IsEditable()) return;
    float spacing = 0;
    fonts::FontChoice font = LayoutEngine::TextFont(*this, spacing);
    FontMetrics m = fonts::metrics(font);
    if (!m.found) return;
    Vector2f at = GetAbsoluteOffset(BoxArea::Content);
    Vector2f size = GetBox().GetSize(BoxArea::Content);
    String shown = GetDisplayedText();
    // Measured from the start of the text, before scrolling. With a width of 100, scroll 0 and
    // caret_x 150, scroll becomes 51, which puts the caret at 99 and leaves one unit to draw it.
    float caret_x = TextWidth(ShownPrefix(caret));
    // Keep the caret in view; text that fits is not scrolled.
    if (TextWidth(shown) <= size.x) scroll = 0;
    else if (caret_x - scroll > size.x - 1) scroll = caret_x - size.x + 1;
    else if (caret_x < scroll) scroll = caret_x;
    float text_height = m.ascent + m.descent;
    // Centres the line vertically: height 30, ascent 12 and descent 4 put the baseline 7 + 12 = 19
    // below the top.
    float baseline = at.y + (size.y - text_height) / 2 + m.ascent;
    const Property* colour_property = GetProperty(PropertyId::Color);
    Colourb colour = colour_property ? colour_property->Get<Colourb>() : Colourb{255, 255, 255, 255};

    // Every early return lies above this line, so the push is always matched by the PopClip at the
    // end.
    draw.PushClip(at, size);
    int start, end;
    GetSelection(start, end);
    // Drawn before the text so that the highlight lies behind it.
    if (start != end) {
        float x0 = TextWidth(ShownPrefix(start)), x1 = TextWidth(ShownPrefix(end));
        Colourb highlight = colour;
        highlight.alpha = static_cast<byte>(colour.alpha * 0.35f);
        draw.Quad({at.x + x0 - scroll, baseline - m.ascent}, {x1 - x0, text_height}, draw.Fade(highlight));
    }
    draw.Text(*this, shown, {at.x - scroll, baseline}, draw.Fade(colour));
    if (IsPseudoClassSet("focus"))
        draw.Quad({std::round(at.x + caret_x - scroll), baseline - m.ascent}, {1, text_height}, draw.Fade(colour));
    draw.PopClip();
}

}  // namespace Rml
