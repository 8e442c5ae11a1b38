/*
 * Edits one line of UTF-8 text driven by focus, typed text and key events. Edits go through Set,
 * which cuts the value to the limit, refreshes the shown objects and may notify listeners.
 * ActivateInputField opens an edit and saves the text; EndEdit closes it, whether a key, a
 * deselection or disabling caused that.
 */
#include "platform/ui/InputField.h"

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace slidekit::platform {

namespace {

// The length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return 3;
    // 0xC0 and 0xC1 could only start overlong forms, so they count as single bytes.
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    return 1;
}

}  // namespace

int InputField::Utf16Length(std::string_view utf8) {
    int units = 0;
    for (size_t at = 0; at < utf8.size();) {
        size_t n = SequenceLength(static_cast<unsigned char>(utf8[at]));
        // Four-byte sequences lie above U+FFFF and need a surrogate pair in UTF-16.
        units += n == 4 ? 2 : 1;
        at += n;
    }
    return units;
}

std::string InputField::Truncate(std::string_view utf8, int limit) {
    if (limit <= 0) return std::string(utf8);
    int units = 0;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(utf8[at]));
        int cost = n == 4 ? 2 : 1;
        // Stops before a code point that would pass the limit or whose bytes are incomplete. With
        // limit 3, two four-byte emoji cost 2 + 2, so only the first is kept.
        if (units + cost > limit || at + n > utf8.size()) break;
        units += cost;
        at += n;
    }
    return std::string(utf8.substr(0, at));
}

void InputField::Set(std::string value, bool notify) {
    value = Truncate(value, characterLimit);
    // Compared after the cut, so typing into a full field changes nothing and fires nothing.
    if (value == text) return;
    text = std::move(value);
    ShowText();
    if (notify) onValueChanged.Invoke(GetSceneObject(), text);
}

void InputField::ShowText() {
    const SceneObject* own = GetSceneObject();
    if (auto* shown = textComponent.Component<Text>(own)) shown->text = text;
    if (auto* hint = placeholder.Resolve(own)) hint->SetActive(text.empty());
}

void InputField::ActivateInputField() {
    // A click can arrive here through both OnPointerClick and OnSelect; the focused check keeps a
    // second call from replacing the saved text.
    if (focused || !IsActiveAndEnabled() || !IsInteractable()) return;
    focused = true;
    textBeforeEdit = text;
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::EndEdit(bool restore) {
    if (!focused) return;
    // Cleared before any listener runs, so a nested call returns early and onEndEdit fires once
    // per edit.
    focused = false;
    if (restore) SetText(textBeforeEdit);
    onEndEdit.Invoke(GetSceneObject(), text);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    EventSystem::Instance().SetSelected(GetSceneObject());
    ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    EndEdit(false);
}

void InputField::OnDisable() {
    EndEdit(false);
    Selectable::OnDisable();
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused || readOnly) return;
    // Control characters are keys, not text.
    std::string typed;
    // Bytes of multi-byte sequences are 0x80 or more, so filtering byte by byte leaves them whole.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c;
    SetText(text + typed);
}

void InputField::OnKey(std::string_view name) {
    if (!focused) return;
    if (name == "Return" || name == "Enter" || name == "KeypadEnter") {
        EndEdit(false);
        EventSystem::Instance().SetSelected(nullptr);
    } else if (name == "Escape") {
        // Must come before the deselection, whose EndEdit(false) would otherwise close the edit
        // and keep the changed text.
        EndEdit(true);
        EventSystem::Instance().SetSelected(nullptr);
    } else if (name == "Backspace" && !readOnly && !text.empty()) {
        // A whole code point goes, never half of one.
        size_t at = text.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        // For "aé" (bytes 61 C3 A9) the loop moves from index 2 to 1, which leaves "a".
        SetText(text.substr(0, at));
    }
}

bool InputField::InvokeMethod(std::string_view method, const EventValue& argument) {
    auto* s = std::get_if<std::string>(&argument);
    if (method != "SetText" || !s) return false;
    SetText(*s);
    return true;
}

void InputField::ReadFields(ComponentFields& f) {
    Selectable::ReadFields(f);
    characterLimit = f.Int("characterLimit", characterLimit);
    if (characterLimit < 0) throw std::invalid_argument("field 'characterLimit' must be 0 or more");
    readOnly = f.Bool("readOnly", readOnly);
    // Needs the limit read above. This bypasses Set, so no event fires; OnEnable shows the text.
    text = Truncate(f.String("text", text), characterLimit);
    textComponent.SetPath(f.String("textComponent", textComponent.Path()));
    placeholder.SetPath(f.String("placeholder", placeholder.Path()));
    onValueChanged.Read(f, "onValueChanged");
    onEndEdit.Read(f, "onEndEdit");
}

void InputField::WriteFields(ComponentFieldWriter& f) const {
    Selectable::WriteFields(f);
    f.Int("characterLimit", characterLimit);
    f.Bool("readOnly", readOnly);
    f.String("text", text);
    f.String("textComponent", textComponent.Path());
    f.String("placeholder", placeholder.Path());
    onValueChanged.Write(f, "onValueChanged");
    onEndEdit.Write(f, "onEndEdit");
}

}  // namespace slidekit::platform
