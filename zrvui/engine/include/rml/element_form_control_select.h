#pragma once
// The select element. Its option children move into its own (non-document)
// children: "selectvalue" shows the chosen option's text, "selectarrow" is
// the arrow, "selectbox" the list, shown while open. A click or Return
// opens it; an option's click or Return chooses (Up and Down move the
// highlight meanwhile); Escape or a press outside closes it. ":checked" is
// set on selectvalue while the list is open. A choice sets the "value"
// attribute and sends change with the value; setting the value selects
// the option without one.
#include "rml/drawable.h"
#include "rml/element.h"

namespace Rml {

class ElementFormControlSelect : public Element, private EventListener {
public:
    explicit ElementFormControlSelect(const String& tag = "select");
    ~ElementFormControlSelect() override;

    String GetValue() const { return GetAttribute<String>("value", ""); }
    // Chooses the first option with the value (none when no option has it).
    void SetValue(const String& value);
    // The chosen option's index, -1 when none is (also once it is removed).
    int GetSelection() const;
    void SetSelection(int index);
    int GetNumOptions() const;
    Element* GetOption(int index) const;
    // Adds an option with markup for its text; -1 appends.
    int Add(const String& rml, const String& value, int before = -1);
    void Remove(int index);

    bool IsOpen() const { return open; }
    void Open();
    void Close();

protected:
    void OnAttributeChange(const ElementAttributes& changed_attributes) override;
    void OnChildAdd(Element* child) override;

private:
    class OutsideListener;
    void ProcessEvent(Event& event) override;
    void Choose(int index);
    int IndexOf(const Element* option) const;
    void Highlight(int index);

    Element* value_element;
    Element* arrow_element;
    Element* box_element;
    std::unique_ptr<OutsideListener> outside;
    Element* outside_document = nullptr;
    std::weak_ptr<Element* const> selected;  // the chosen option
    int highlighted = -1;
    bool open = false;
    bool choosing = false;  // our own change of "value" is under way
};

// The shown value of a select: the chosen option's text in its own font.
class ElementSelectValue : public Element, public Drawable {
public:
    explicit ElementSelectValue(ElementFormControlSelect& select) : Element("selectvalue"), select(select) {}
    String GetText() const;
    bool GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) override;
    void Draw(DrawContext& draw) override;

private:
    ElementFormControlSelect& select;
};

}  // namespace Rml
