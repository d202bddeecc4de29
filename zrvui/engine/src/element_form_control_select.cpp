/*
 * Shows a drop-down field built from three internal children: the text of the chosen option, an
 * arrow, and a list box that holds the options. Clicks, keys and hovering arrive in ProcessEvent,
 * which opens, closes, highlights or hands an index to Choose; Choose goes on to SetSelection and
 * reports a change. The choice is held twice, as a weak observer of the option element and as the
 * value attribute, and SetSelection and OnAttributeChange keep the two in step. Open and Close
 * form a pair: one raises the list and adds the outside listener, the other undoes both.
 */
#include "rml/element_form_control_select.h"

#include <algorithm>

#include "layout_engine.h"
#include "rml/context.h"
#include "rml/element_document.h"
#include "rml/input.h"
#include "top_layer.h"

namespace Rml {

namespace {

// The text of an element's subtree, runs of white space made one space.
void collect_text(const Element& e, String& out) {
    if (auto* text = dynamic_cast<const ElementText*>(&e)) {
        for (char c : text->GetText()) {
            bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (space) {
                // Tests the end of the shared output, not of this text node, so a run split over
                // two nodes still gives one space and leading space is dropped: "  Red \n wine"
                // becomes "Red wine".
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += c;
            }
        }
        return;
    }
    for (int i = 0; i < e.GetNumChildren(); ++i) collect_text(*e.GetChild(i), out);
}

}  // namespace

// Closes the list on a press anywhere outside the select.
class ElementFormControlSelect::OutsideListener : public EventListener {
public:
    explicit OutsideListener(ElementFormControlSelect& select) : select(select) {}
    void ProcessEvent(Event& event) override {
        Element* target = event.GetTargetElement();
        // The list box is a descendant of the select, so a press on an option does not close the
        // list before its click arrives.
        if (target != &select && !select.IsAncestorOf(target)) select.Close();
    }

private:
    ElementFormControlSelect& select;
};

ElementFormControlSelect::ElementFormControlSelect(const String& tag)
    : Element(tag), outside(std::make_unique<OutsideListener>(*this)) {
    // The three parts are appended as non-DOM children, which OnChildAdd leaves where they are.
    value_element = AppendChild(std::make_unique<ElementSelectValue>(*this), false);
    value_element->SetProperty("display", "inline-block");
    arrow_element = AppendChild(std::make_unique<Element>("selectarrow"), false);
    box_element = AppendChild(std::make_unique<Element>("selectbox"), false);
    box_element->SetProperty("display", "none");
    box_element->SetProperty("position", "absolute");
    box_element->SetProperty("left", "0px");
    box_element->SetProperty("top", "100%");
    for (EventId id : {EventId::Click, EventId::Keydown, EventId::Mouseover})
        AddEventListener(id, this);
}

ElementFormControlSelect::~ElementFormControlSelect() {
    // Covers a select destroyed while its list is open: the document would otherwise keep a
    // pointer to a listener that dies with this object.
    top_layer::lower(box_element);
    if (outside_document) outside_document->RemoveEventListener(EventId::Mousedown, outside.get(), true);
    for (EventId id : {EventId::Click, EventId::Keydown, EventId::Mouseover})
        RemoveEventListener(id, this);
}

void ElementFormControlSelect::OnChildAdd(Element* child) {
    Element::OnChildAdd(child);
    if (child->GetTagName() != "option" || child->GetParentNode() != this || child->IsNonDomElement()) return;
    // Options live in the list box.
    ElementPtr owned = RemoveChild(child);
    box_element->AppendChild(std::move(owned));
    // The value attribute can be set before its option exists, so an arriving option is compared
    // with it while nothing is selected. With duplicate values the first to arrive wins.
    if (GetSelection() < 0 && HasAttribute("value") && child->GetAttribute<String>("value", "") == GetValue())
        selected = child->GetObserver();
    DirtyLayout();
}

// The index is searched for on each call instead of stored, so inserting or removing other options
// cannot shift the choice. Gives -1 when the option is gone or was never set.
int ElementFormControlSelect::GetSelection() const {
    auto alive = selected.lock();
    return alive ? IndexOf(*alive) : -1;
}

int ElementFormControlSelect::GetNumOptions() const { return box_element->GetNumChildren(); }

Element* ElementFormControlSelect::GetOption(int index) const {
    return index >= 0 && index < GetNumOptions() ? box_element->GetChild(index) : nullptr;
}

int ElementFormControlSelect::IndexOf(const Element* option) const {
    for (int i = 0; i < GetNumOptions(); ++i)
        if (box_element->GetChild(i) == option) return i;
    return -1;
}

int ElementFormControlSelect::Add(const String& rml, const String& value, int before) {
    ElementPtr option = std::make_unique<Element>("option");
    option->SetAttribute("value", value);
    option->SetInnerRML(rml);
    // An index out of range appends: with three options, before = 5 or -1 puts the new one at
    // index 3.
    Element* raw = before >= 0 && before < GetNumOptions() ? box_element->InsertBefore(std::move(option), GetOption(before))
                                                            : box_element->AppendChild(std::move(option));
    return IndexOf(raw);
}

void ElementFormControlSelect::Remove(int index) {
    Element* option = GetOption(index);
    if (!option) return;
    // The returned owner is dropped, which destroys the option; if it was the selected one,
    // GetSelection gives -1 from here on.
    box_element->RemoveChild(option);
    DirtyLayout();
}

void ElementFormControlSelect::SetSelection(int index) {
    Element* option = GetOption(index);
    selected = option ? option->GetObserver() : std::weak_ptr<Element* const>();
    // While this flag is set, OnAttributeChange leaves selected alone. Without it, picking the
    // second of two options with equal values would jump back to the first, because the lookup
    // there goes by value.
    choosing = true;
    if (option) SetAttribute("value", option->GetAttribute<String>("value", ""));
    else RemoveAttribute("value");
    choosing = false;
    DirtyLayout();
}

void ElementFormControlSelect::SetValue(const String& value) {
    for (int i = 0; i < GetNumOptions(); ++i)
        if (GetOption(i)->GetAttribute<String>("value", "") == value) {
            SetSelection(i);
            return;
        }
    SetSelection(-1);
}

void ElementFormControlSelect::OnAttributeChange(const ElementAttributes& changed_attributes) {
    Element::OnAttributeChange(changed_attributes);
    // Reached when the attribute is changed from outside SetSelection: the selection is looked up
    // again from the new value, and a value without an option leaves nothing selected.
    if (changed_attributes.count("value") && !choosing) {
        String value = GetValue();
        selected.reset();
        for (int i = 0; i < GetNumOptions(); ++i)
            if (GetOption(i)->GetAttribute<String>("value", "") == value) {
                selected = GetOption(i)->GetObserver();
                break;
            }
        DirtyLayout();
    }
}

void ElementFormControlSelect::Highlight(int index) {
    if (Element* old = GetOption(highlighted)) old->SetPseudoClass("checked", false);
    // Stores -1 for any index without an option, so Highlight(-1) simply clears the mark.
    highlighted = GetOption(index) ? index : -1;
    if (Element* now = GetOption(highlighted)) now->SetPseudoClass("checked", true);
}

void ElementFormControlSelect::Open() {
    if (open) return;
    open = true;
    // The list is at least as wide as the field.
    box_element->SetProperty("min-width", std::to_string(GetBox().GetSize(BoxArea::Border).x) + "px");
    box_element->SetProperty("display", "block");
    value_element->SetPseudoClass("checked", true);
    top_layer::raise(box_element);
    // Starts keyboard movement from the current choice; with none, highlighted is -1 and the first
    // Down goes to option 0.
    Highlight(GetSelection());
    // The document is remembered so that Close and the destructor remove the listener from the
    // same one it was added to. It listens in the capture phase, so an element that stops the
    // press on its way up cannot keep the list open.
    if ((outside_document = GetOwnerDocument())) outside_document->AddEventListener(EventId::Mousedown, outside.get(), true);
}

void ElementFormControlSelect::Close() {
    if (!open) return;
    open = false;
    box_element->SetProperty("display", "none");
    value_element->SetPseudoClass("checked", false);
    top_layer::lower(box_element);
    Highlight(-1);
    if (outside_document) outside_document->RemoveEventListener(EventId::Mousedown, outside.get(), true);
    outside_document = nullptr;
}

void ElementFormControlSelect::Choose(int index) {
    // Closing comes first, so a disabled option or an index of -1 still shuts the list but leaves
    // the value as it was.
    Close();
    Element* option = GetOption(index);
    if (!option || option->HasAttribute("disabled")) return;
    // Has to be worked out before SetSelection overwrites the old choice. Picking the current
    // option again sends no Change event.
    bool changed = index != GetSelection();
    SetSelection(index);
    if (changed) DispatchEvent(EventId::Change, {{"value", GetValue()}});
}

void ElementFormControlSelect::ProcessEvent(Event& event) {
    if (HasAttribute("disabled")) return;
    Element* target = event.GetTargetElement();
    // The option (or the list) the event came from, if any.
    Element* option = nullptr;
    bool in_box = false;
    // Climbs from the target to the select. A press on text inside an option ends with option set
    // to that direct child of the list box and in_box true.
    for (Element* e = target; e && e != this; e = e->GetParentNode()) {
        if (e == box_element) in_box = true;
        if (e->GetParentNode() == box_element) option = e;
    }
    switch (event.GetId()) {
    case EventId::Click:
        if (option) Choose(IndexOf(option));
        else if (!in_box) open ? Close() : Open();
        break;
    case EventId::Mouseover:
        if (option && open) Highlight(IndexOf(option));
        break;
    case EventId::Keydown: {
        auto key = static_cast<Input::KeyIdentifier>(event.GetParameter<int>("key_identifier", 0));
        bool used = true;
        if (key == Input::KI_RETURN || key == Input::KI_NUMPADENTER) {
            if (!open) Open();
            else Choose(option ? IndexOf(option) : highlighted);
        } else if (key == Input::KI_ESCAPE && open) {
            Close();
        } else if ((key == Input::KI_UP || key == Input::KI_DOWN) && open) {
            int step = key == Input::KI_UP ? -1 : 1;
            // Stops at both ends without wrapping: with three options and index 2 highlighted,
            // Down gives clamp(3, 0, 2) = 2.
            Highlight(std::clamp(highlighted + step, 0, GetNumOptions() - 1));
        } else {
            used = false;
        }
        // Only keys acted on are stopped. Escape or an arrow key on a closed list travels on to
        // the ancestors.
        if (used) event.StopPropagation();
        break;
    }
    default: break;
    }
}

String ElementSelectValue::GetText() const {
    String out;
    if (Element* option = select.GetOption(select.GetSelection())) collect_text(*option, out);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool ElementSelectValue::GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) {
    float spacing = 0;
    fonts::FontChoice font = LayoutEngine::TextFont(*this, spacing);
    // The width follows the chosen text, which is why a change of selection dirties the layout. A
    // ratio of 0 means width and height are not tied together.
    dimensions = {fonts::measure(font, GetText(), spacing), LayoutEngine::LineHeight(*this)};
    ratio = 0;
    return true;
}

void ElementSelectValue::Draw(DrawContext& draw) {
    float spacing = 0;
    fonts::FontChoice font = LayoutEngine::TextFont(*this, spacing);
    FontMetrics m = fonts::metrics(font);
    if (!m.found) return;
    Vector2f at = GetAbsoluteOffset(BoxArea::Content);
    float height = GetBox().GetSize(BoxArea::Content).y;
    const Property* colour = GetProperty(PropertyId::Color);
    // Centres the line in the content box and passes the baseline: height 30, ascent 12 and
    // descent 4 give (30 - 16) / 2 + 12 = 19 below the top.
    draw.Text(*this, GetText(), {at.x, at.y + (height - m.ascent - m.descent) / 2 + m.ascent},
              draw.Fade(colour ? colour->Get<Colourb>() : Colourb{255, 255, 255, 255}));
}

}  // namespace Rml
