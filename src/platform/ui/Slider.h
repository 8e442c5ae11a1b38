#pragma once
// Widgets with a value the pointer drags: sliders and scrollbars. Both move
// at once with the pointer (no drag threshold) and keep their fill and handle
// rectangles' anchors in step with the value, which is what gets drawn.
#include <glm/vec2.hpp>

#include "platform/ui/Selectable.h"

namespace slidekit::platform {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public ComponentOf<Slider, Selectable>,
               public IDragHandler,
               public IInitializePotentialDragHandler,
               public IMethodTarget {
public:
    ObjectPath fillRect;    // stretched from the start to the value
    ObjectPath handleRect;  // placed at the value; its parent is the track
    SlideDirection direction = SlideDirection::LeftToRight;
    UiEvent<float> onValueChanged;

    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    bool WholeNumbers() const { return wholeNumbers; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool v);
    float Value() const { return value; }
    // Clamped to min..max (rounded with whole numbers); onValueChanged fires
    // only when the value changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    // "SetValue" with a number.
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnEnable() override { UpdateVisuals(); }

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void FollowPointer(glm::vec2 screen);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
    glm::vec2 grabOffset{0.0f};  // where on the handle the press began
};

class Scrollbar : public ComponentOf<Scrollbar, Selectable>,
                  public IDragHandler,
                  public IInitializePotentialDragHandler,
                  public IMethodTarget {
public:
    ObjectPath handleRect;  // its parent is the track
    SlideDirection direction = SlideDirection::LeftToRight;
    int numberOfSteps = 0;  // above 1: the value snaps to that many positions
    UiEvent<float> onValueChanged;

    float Value() const { return value; }
    // Clamped to 0..1; fires only on change.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float Size() const { return size; }
    // The handle's share of the track, 0..1.
    void SetSize(float v);

    // A press on the handle drags it from where it was taken; a press beside
    // it brings the handle's centre to the pointer.
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnEnable() override { UpdateVisuals(); }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FollowPointer(glm::vec2 screen);

    float value = 0.0f;
    float size = 0.2f;
    glm::vec2 grabOffset{0.0f};
};

}  // namespace slidekit::platform
