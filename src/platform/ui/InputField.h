#pragma once
// A one-line text entry. Pressing it selects it and gives it the focus; text
// typed while it has the focus goes to its end; Return ends the edit, Escape
// ends it and puts back the text from before, and so does losing the focus
// (pressing elsewhere) except that the text stays. Lengths count UTF-16 units.
#include <string>

#include "platform/ui/Selectable.h"

namespace slidekit::platform {

class InputField : public ComponentOf<InputField, Selectable>,
                   public IPointerClickHandler,
                   public ITextInputHandler,
                   public IMethodTarget {
public:
    int characterLimit = 0;  // 0: none
    bool readOnly = false;
    ObjectPath textComponent;  // a Text showing the content
    ObjectPath placeholder;    // an object shown while the content is empty
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& GetText() const { return text; }
    // Cut to the character limit; onValueChanged fires only on change.
    void SetText(std::string value) { Set(std::move(value), true); }
    void SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }
    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(std::string_view name) override;
    // "SetText" with a string.
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

    // Code points of `utf8` that fit in `limit` UTF-16 units (limit <= 0: all).
    static std::string Truncate(std::string_view utf8, int limit);
    static int Utf16Length(std::string_view utf8);

protected:
    void OnEnable() override { ShowText(); }
    void OnDisable() override;

private:
    void Set(std::string value, bool notify);
    void ShowText();
    void EndEdit(bool restore);

    std::string text;
    std::string textBeforeEdit;
    bool focused = false;
};

}  // namespace slidekit::platform
