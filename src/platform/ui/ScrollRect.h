#pragma once
// A scroll view: the content rectangle moves inside the viewport under the
// pointer, goes on with inertia after release and, when elastic, springs back
// inside. All movement is applied after the frame's updates (AfterFrameTick),
// through SetContentAnchoredPosition, which a subclass may replace (the
// infinite scroll view places its own items there).
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace slidekit::platform {

class RectTransform;
class Scrollbar;

class ScrollRect : public ComponentOf<ScrollRect, Behaviour>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ObjectPath content;
    ObjectPath viewport;  // "" : the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds the spring takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    ObjectPath horizontalScrollbar;
    ObjectPath verticalScrollbar;
    UiEvent<glm::vec2> onValueChanged;  // the normalized position

    RectTransform* Content() const;
    RectTransform* Viewport() const;

    // 0..1 on each axis: 0 shows the content's left (bottom) edge, 1 its right (top).
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 value);
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionOn(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionOn(value, 1); }
    glm::vec2 Velocity() const { return velocity; }
    void SetVelocity(glm::vec2 v) { velocity = v; }
    void StopMovement() { velocity = {0.0f, 0.0f}; }
    bool Dragging() const { return dragging; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

    // The after-frame step: inertia, the elastic return, clamping, scrollbars
    // and onValueChanged (when the content or the view moved or resized).
    void UpdateScroll(float deltaTime);

protected:
    // Moves the content (only on the enabled axes).
    virtual void SetContentAnchoredPosition(glm::vec2 position);

    void OnEnable() override;
    void OnDisable() override;
    void OnAfterFrame() override;

private:
    struct Bounds {
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec2 Size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;  // in the viewport's local space, at least as large as the view
    // How far the content must move (on top of `delta`) to be back inside.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetNormalizedPositionOn(float value, int axis);
    void UpdateScrollbars(glm::vec2 normalized);
    void HookScrollbars(bool on);

    glm::vec2 velocity{0.0f};
    bool dragging = false;
    glm::vec2 pointerStartLocal{0.0f};
    glm::vec2 contentStartPosition{0.0f};
    glm::vec2 prevPosition{0.0f};
    Bounds prevContentBounds, prevViewBounds;
    bool havePrevious = false;
    Ref<Scrollbar> hookedHorizontal;  // with the listener ids below
    Ref<Scrollbar> hookedVertical;
    std::uint64_t horizontalListener = 0, verticalListener = 0;
};

// A critically damped spring from `current` towards `target`; `velocity` is
// kept between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace slidekit::platform
