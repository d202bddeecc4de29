#pragma once
// The input element. Its "type" is also one of its classes ("text" when
// none is given). Types text and password are a one-line editor of the
// "value" attribute: caret and selection, Backspace, Delete, Home, End,
// the arrows (with Shift to select) and Ctrl+A, C, X and V through the
// system interface's clipboard; every edit sends change with the whole
// text. A password shows one mask character a character and keeps its
// text off the clipboard.
#include "rml/drawable.h"
#include "rml/element.h"
#include "rml/input.h"

namespace Rml {

class ElementFormControlInput : public Element, public Drawable, private EventListener {
public:
    explicit ElementFormControlInput(const String& tag = "input");
    ~ElementFormControlInput() override;

    String GetValue() const { return GetAttribute<String>("value", ""); }
    void SetValue(const String& value) { SetAttribute("value", value); }
    // The text as shown: the value, or mask characters for a password.
    String GetDisplayedText() const;
    // Caret and selection as byte offsets into the value; the selection
    // runs between the anchor and the caret.
    int GetCaret() const { return caret; }
    void GetSelection(int& start, int& end) const;
    void SetSelection(int anchor, int caret);

    bool GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) override;
    void Draw(DrawContext& draw) override;
    bool DrawsInsideBox() const override { return true; }

protected:
    void OnAttributeChange(const ElementAttributes& changed_attributes) override;

private:
    void ProcessEvent(Event& event) override;
    bool IsEditable() const;
    bool IsPassword() const;
    bool HandleKey(Input::KeyIdentifier key, bool ctrl, bool shift);
    void Insert(const String& text);
    void Erase(int from, int to);
    void Edited(String text, int new_caret);
    // Byte offset of the caret nearest to an x position in the content box.
    int OffsetAt(float x) const;
    // Shown text up to a byte offset of the value.
    String ShownPrefix(int offset) const;
    float TextWidth(const String& text) const;

    String type_class = "text";
    int caret = 0;
    int anchor = 0;
    float scroll = 0;  // horizontal scroll of the text in the content box
    bool editing = false;  // our own change of "value" is under way
};

}  // namespace Rml
