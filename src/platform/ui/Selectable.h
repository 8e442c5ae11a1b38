#pragma once
// Widgets the pointer works: the selectable base, buttons and toggles.
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace slidekit::platform {

class Graphic;
class RectTransform;

// A widget that can be pressed and selected. Its state (for drawing the
// target graphic in the state's colour) follows the pointer.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    ObjectPath targetGraphic;  // the graphic tinted by state ("" with none)
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, and every canvas group above lets it be.
    bool IsInteractable() const;
    State CurrentState() const;
    // The colour of the current state (what the target graphic is drawn tinted with).
    glm::vec4 StateColor() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    // The screen point in `rect`'s local plane, through its canvas's camera.
    static glm::vec2 LocalPoint(const RectTransform& rect, glm::vec2 screen);
    void OnDisable() override;

    bool pointerDown = false;
    bool pointerInside = false;
    bool hasSelection = false;
};

class Button : public ComponentOf<Button, Selectable>, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    // Clicks when active and interactable, as a tap does.
    void OnPointerClick(PointerEventData& data) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

class Toggle;

// Toggles of one group: at most one is on; unless switching off is allowed,
// exactly one is.
class ToggleGroup : public ComponentOf<ToggleGroup, Behaviour> {
public:
    bool allowSwitchOff = false;

    void NotifyToggleOn(Toggle& toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    std::vector<Ref<Toggle>> toggles;
};

class Toggle : public ComponentOf<Toggle, Selectable>, public IPointerClickHandler, public IMethodTarget {
public:
    ObjectPath group;    // an object with a ToggleGroup
    ObjectPath graphic;  // the check mark: enabled while on
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    // Fires onValueChanged only when the value changes; a group may refuse to
    // switch its last toggle off.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* Group() const;

    void OnPointerClick(PointerEventData& data) override;
    // "SetIsOn" with a bool.
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool value, bool notify);
    void ShowGraphic();
    bool isOn = true;
};

}  // namespace slidekit::platform
