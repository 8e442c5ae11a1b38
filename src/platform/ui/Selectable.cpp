/*
 * Turns pointer and selection events into a handful of flags, from which a widget's state and
 * colour are worked out afresh on each request. Buttons and toggles build on this and act on a
 * click only while active and interactable. A toggle's later changes run through one setter, which
 * consults its group before switching and then updates the mark, the other toggles and the
 * listeners. Toggles join their group when enabled and leave it when disabled, so a group chooses
 * only among enabled members.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace slidekit::platform {

bool Selectable::IsInteractable() const {
    auto* object = GetSceneObject();
    return interactable && (!object || GroupStateOf(*object).interactable);
}

Selectable::State Selectable::CurrentState() const {
    // The order sets the priority: disabled hides everything else, and a press shows only while
    // the pointer is still over the widget. A selected widget under the pointer gets the selected
    // colour, not the highlighted one.
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown && pointerInside) return State::Pressed;
    if (hasSelection) return State::Selected;
    if (pointerInside) return State::Highlighted;
    return State::Normal;
}

glm::vec4 Selectable::StateColor() const {
    switch (CurrentState()) {
        case State::Highlighted: return highlightedColor;
        case State::Pressed: return pressedColor;
        case State::Selected: return selectedColor;
        case State::Disabled: return disabledColor;
        case State::Normal: break;
    }
    return normalColor;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown = true;
    EventSystem::Instance().SetSelected(GetSceneObject());
}

// Unlike the press, the release is accepted even when not interactable, so a widget switched off
// mid-press does not stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { pointerDown = false; }
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside = false; }
void Selectable::OnSelect() { hasSelection = true; }
void Selectable::OnDeselect() { hasSelection = false; }

void Selectable::OnDisable() {
    // Clears the pointer flags, since a release or exit may not arrive while disabled and the
    // widget would come back looking pressed.
    pointerDown = pointerInside = false;
    if (EventSystem::Instance().Selected() == GetSceneObject()) EventSystem::Instance().SetSelected(nullptr);
    hasSelection = false;
}

glm::vec2 Selectable::LocalPoint(const RectTransform& rect, glm::vec2 screen) { return ScreenPointToLocal(rect, screen); }

void Selectable::ReadFields(ComponentFields& f) {
    interactable = f.Bool("interactable", interactable);
    targetGraphic.SetPath(f.String("targetGraphic", targetGraphic.Path()));
    normalColor = f.Vec4("normalColor", normalColor);
    highlightedColor = f.Vec4("highlightedColor", highlightedColor);
    pressedColor = f.Vec4("pressedColor", pressedColor);
    selectedColor = f.Vec4("selectedColor", selectedColor);
    disabledColor = f.Vec4("disabledColor", disabledColor);
}

void Selectable::WriteFields(ComponentFieldWriter& f) const {
    f.Bool("interactable", interactable);
    f.String("targetGraphic", targetGraphic.Path());
    f.Vec4("normalColor", normalColor);
    f.Vec4("highlightedColor", highlightedColor);
    f.Vec4("pressedColor", pressedColor);
    f.Vec4("selectedColor", selectedColor);
    f.Vec4("disabledColor", disabledColor);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke(GetSceneObject());
}

void Button::ReadFields(ComponentFields& f) {
    Selectable::ReadFields(f);
    onClick.Read(f, "onClick");
}

void Button::WriteFields(ComponentFieldWriter& f) const {
    Selectable::WriteFields(f);
    onClick.Write(f, "onClick");
}

void ToggleGroup::Register(Toggle& toggle) {
    // Drops references whose toggle is gone and any earlier entry for this one, so registering
    // twice leaves a single entry.
    std::erase_if(toggles, [&](auto& t) { return !t.Get() || t.Is(&toggle); });
    toggles.emplace_back(&toggle);
    // Without switching off, exactly one stays on: the first one that is.
    if (!allowSwitchOff && !AnyTogglesOn()) toggle.SetIsOnWithoutNotify(true);
    else if (toggle.IsOn())
        for (auto& t : toggles)
            if (t.Get() && !t.Is(&toggle) && t->IsOn()) {
                // Another member is already on, so the newcomer yields, without an event.
                toggle.SetIsOnWithoutNotify(false);
                break;
            }
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase_if(toggles, [&](auto& t) { return !t.Get() || t.Is(&toggle); });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    // Works on a copy because SetIsOn runs listeners, which may enable or disable toggles and so
    // change the member list during the loop.
    auto others = toggles;
    for (auto& t : others)
        if (t.Get() && !t.Is(&toggle)) t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles.begin(), toggles.end(), [](auto& t) { return t.Get() && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (auto& t : toggles)
        if (t.Get() && t->IsOn()) on.push_back(t.Get());
    return on;
}

void ToggleGroup::ReadFields(ComponentFields& f) { allowSwitchOff = f.Bool("allowSwitchOff", allowSwitchOff); }
void ToggleGroup::WriteFields(ComponentFieldWriter& f) const { f.Bool("allowSwitchOff", allowSwitchOff); }

ToggleGroup* Toggle::Group() const {
    auto* g = group.Component<ToggleGroup>(GetSceneObject());
    return g && g->IsActiveAndEnabled() ? g : nullptr;
}

void Toggle::Set(bool value, bool notify) {
    if (value == isOn) return;
    // An inactive toggle, or one whose group is inactive, changes freely without the group's
    // rules.
    ToggleGroup* g = IsActiveAndEnabled() ? Group() : nullptr;
    // The last toggle on in a group that needs one stays on.
    if (g && !value && !g->allowSwitchOff) {
        bool another = false;
        for (auto* t : g->ActiveToggles()) another = another || t != this;
        // A refused switch-off leaves the flag, the mark and the listeners untouched.
        if (!another) return;
    }
    isOn = value;
    ShowGraphic();
    // isOn must already be true here: the others are switched off through Set, which refuses
    // unless it finds another toggle on. Their events therefore fire before this toggle's own.
    if (g && isOn) g->NotifyToggleOn(*this);
    if (notify) onValueChanged.Invoke(GetSceneObject(), isOn);
}

void Toggle::ShowGraphic() {
    if (auto* mark = graphic.Component<Graphic>(GetSceneObject())) mark->SetEnabled(isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

bool Toggle::InvokeMethod(std::string_view method, const EventValue& argument) {
    auto* on = std::get_if<bool>(&argument);
    if (method != "SetIsOn" || !on) return false;
    SetIsOn(*on);
    return true;
}

void Toggle::OnEnable() {
    // ReadFields assigns isOn directly, so the mark is brought into line here.
    ShowGraphic();
    // Looks the group up directly, not through Group(), so a toggle also joins a group that is
    // inactive at this moment; OnDisable leaves the same way.
    if (auto* g = group.Component<ToggleGroup>(GetSceneObject())) g->Register(*this);
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (auto* g = group.Component<ToggleGroup>(GetSceneObject())) g->Unregister(*this);
}

void Toggle::ReadFields(ComponentFields& f) {
    Selectable::ReadFields(f);
    isOn = f.Bool("isOn", isOn);
    group.SetPath(f.String("group", group.Path()));
    graphic.SetPath(f.String("graphic", graphic.Path()));
    onValueChanged.Read(f, "onValueChanged");
}

void Toggle::WriteFields(ComponentFieldWriter& f) const {
    Selectable::WriteFields(f);
    f.Bool("isOn", isOn);
    f.String("group", group.Path());
    f.String("graphic", graphic.Path());
    onValueChanged.Write(f, "onValueChanged");
}

}  // namespace slidekit::platform
