/*
 * Scrolls a content rectangle within a viewport by moving the content's anchored position. A drag
 * places the content from the pointer; after each frame UpdateScroll applies spring-back and
 * inertia, or measures the drag's speed, and reports changes to the scrollbars and listeners.
 * Scrollbars act in turn through listeners that call SetNormalizedPositionOn. Bounds are compared
 * in the viewport's local space, and CalculateOffset decides how far the content is out of range.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/GameClock.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"

namespace slidekit::platform {

namespace {

// Indexes into this list are cast to and from MovementType, so the order must match the enum.
const std::vector<std::string_view> MOVEMENT_TYPES = {"Unrestricted", "Elastic", "Clamped"};

// How far an over-stretched content follows the pointer: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // Keeps the sign and stays below viewSize. In a view of 100, a stretch of 100 gives about 35
    // and one of 1000 about 85.
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

// Moves current toward target like a critically damped spring. The speed is carried between calls
// in velocity, so the caller must pass the same value back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The floor keeps the division below away from zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x), so a long frame still yields a factor between 0 and 1. For x = 1 it
    // gives 1 / 2.715, about 0.368.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = deltaTime > 0.0f ? (output - target) / deltaTime : 0.0f;
    }
    return output;
}

RectTransform* ScrollRect::Content() const {
    auto* object = content.Resolve(GetSceneObject());
    return object ? object->GetRectTransform() : nullptr;
}

// Falls back to the scroll rect's own rectangle when no viewport is set or its object is not
// found.
RectTransform* ScrollRect::Viewport() const {
    if (!viewport.Empty())
        if (auto* object = viewport.Resolve(GetSceneObject())) return object->GetRectTransform();
    return GetSceneObject() ? GetSceneObject()->GetRectTransform() : nullptr;
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    auto* view = Viewport();
    if (!view) return {};
    auto r = view->GetRect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    auto* c = Content();
    auto* view = Viewport();
    if (!c || !view) return {};
    auto r = c->GetRect();
    Bounds b{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
    for (glm::vec2 corner : {glm::vec2(r.x, r.y), glm::vec2(r.x + r.width, r.y), glm::vec2(r.x, r.y + r.height),
                             glm::vec2(r.x + r.width, r.y + r.height)}) {
        // Each corner goes through world space into the view's space, so scale and rotation of the
        // content are included in the bounds.
        glm::vec3 local = view->InverseTransformPoint(c->TransformPoint({corner, 0.0f}));
        b.min = glm::min(b.min, glm::vec2(local));
        b.max = glm::max(b.max, glm::vec2(local));
    }
    // Content smaller than the view counts as the view's size, grown about its pivot.
    Bounds v = ViewBounds();
    glm::vec2 excess = v.Size() - b.Size();
    glm::vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0.0f) {
            // With a view 300 high, content 100 high and pivot y 1, the excess is 200: min drops
            // by 200 and max stays.
            b.min[axis] -= excess[axis] * pivot[axis];
            b.max[axis] += excess[axis] * (1.0f - pivot[axis]);
        }
    return b;
}

// Returns the correction that would bring the content back into range after moving it by delta;
// zero means it already fits. An axis that does not scroll gets no correction.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds v = ViewBounds(), c = ContentBounds();
    bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) continue;
        float low = c.min[axis] + delta[axis], high = c.max[axis] + delta[axis];
        // For a view of 0..100 and content of 0..300, a delta of 20 leaves a gap at the low edge
        // and gives -20; a delta of -250 puts the high edge at 50 and gives 50. ContentBounds is
        // at least as large as the view, so both edges cannot show a gap at once.
        float minOffset = v.min[axis] - low, maxOffset = v.max[axis] - high;
        if (minOffset < -0.001f) offset[axis] = minOffset;
        else if (maxOffset > 0.001f) offset[axis] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    auto* c = Content();
    if (!c) return;
    glm::vec2 now = c->AnchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position != now) c->SetAnchoredPosition(position);
}

// 0 means the low edges meet and 1 that the high edges do. For a view of 0..100 and content of
// -50..250, 200 is hidden and the result is 50 / 200 = 0.25.
glm::vec2 ScrollRect::NormalizedPosition() const {
    Bounds v = ViewBounds(), c = ContentBounds();
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = c.Size()[axis] - v.Size()[axis];
        // With nothing hidden there is no range to divide by, so the result is just one end or the
        // other.
        if (hidden <= 0.0f) result[axis] = v.min[axis] > c.min[axis] ? 1.0f : 0.0f;
        else result[axis] = (v.min[axis] - c.min[axis]) / hidden;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    SetNormalizedPositionOn(value.x, 0);
    SetNormalizedPositionOn(value.y, 1);
}

void ScrollRect::SetNormalizedPositionOn(float value, int axis) {
    auto* c = Content();
    if (!c) return;
    Bounds v = ViewBounds(), b = ContentBounds();
    float hidden = b.Size()[axis] - v.Size()[axis];
    // Reverses NormalizedPosition: with a view starting at 0 and 200 hidden, a value of 0.25 wants
    // the content's low edge at -50.
    float wantedMin = v.min[axis] - value * hidden;
    glm::vec2 position = c->AnchoredPosition();
    float move = wantedMin - b.min[axis];
    if (std::abs(move) <= 0.01f) return;
    position[axis] += move;
    SetContentAnchoredPosition(position);
    // Otherwise inertia would carry the content away from the position just set.
    velocity[axis] = 0.0f;
}

// A press stops coasting content even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {0.0f, 0.0f}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    auto* view = Viewport();
    auto* c = Content();
    if (!IsActiveAndEnabled() || !view || !c) return;
    pointerStartLocal = ScreenPointToLocal(*view, data.position);
    contentStartPosition = c->AnchoredPosition();
    dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    auto* view = Viewport();
    auto* c = Content();
    if (!dragging || !IsActiveAndEnabled() || !view || !c) return;
    glm::vec2 pointerDelta = ScreenPointToLocal(*view, data.position) - pointerStartLocal;
    // Measured from the start of the drag instead of adding up steps, so the content meets the
    // pointer again after being held at an edge.
    glm::vec2 position = contentStartPosition + pointerDelta;
    // The bounds reflect where the content is now, so the delta is taken from its current
    // position, not from the start of the drag.
    glm::vec2 offset = CalculateOffset(position - c->AnchoredPosition());
    position += offset;
    // The offset has put the content on the edge; this lets part of the pull back in. Pulled 20
    // past the low edge of a view of 100, the offset is -20 and RubberDelta about -9.9, so the
    // content rests 9.9 past the edge.
    if (movementType == MovementType::Elastic) {
        Bounds v = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], v.Size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging = false; }

void ScrollRect::OnAfterFrame() { UpdateScroll(Clock().unscaledDeltaTime); }

void ScrollRect::UpdateScroll(float dt) {
    auto* c = Content();
    if (!c) return;
    glm::vec2 offset = CalculateOffset({0.0f, 0.0f});
    if (!dragging && dt > 0.0f && (offset != glm::vec2(0.0f) || velocity != glm::vec2(0.0f))) {
        glm::vec2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity[axis];
                // The target is the nearest position in range, and the spring starts with the
                // velocity left by the drag.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity[axis] = speed;
            } else if (inertia) {
                // The power makes the slowdown independent of frame rate: at a rate of 0.25, half
                // a second halves the velocity, and two halves leave a quarter, just as one full
                // second does.
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[axis]) < 1.0f) velocity[axis] = 0.0f;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0.0f;
            }
        }
        // Corrects the step before it is applied, so clamped content does not show a gap for a
        // frame.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging && inertia && dt > 0.0f) {
        // prevPosition still holds the last recorded position, so this must run before the block
        // below replaces it.
        glm::vec2 newVelocity = (c->AnchoredPosition() - prevPosition) / dt;
        // Blends toward the measured speed to smooth out jumps: a frame of 0.02 s takes over 20
        // percent of the difference. The cap at 1 keeps a long frame from overshooting. Inertia
        // starts from this value on release.
        velocity += (newVelocity - velocity) * std::min(1.0f, dt * 10.0f);
    }
    Bounds view = ViewBounds(), contentBounds = ContentBounds();
    glm::vec2 position = c->AnchoredPosition();
    if (!havePrevious || view != prevViewBounds || contentBounds != prevContentBounds || position != prevPosition) {
        glm::vec2 normalized = NormalizedPosition();
        bool first = !havePrevious;
        havePrevious = true;
        // Recorded before the listeners run, so if one moves the content, the next update sees a
        // difference and reports it.
        prevViewBounds = view;
        prevContentBounds = contentBounds;
        prevPosition = position;
        UpdateScrollbars(normalized);
        // The first look only records where things are: nothing has changed yet.
        if (!first) onValueChanged.Invoke(GetSceneObject(), normalized);
    }
}

void ScrollRect::UpdateScrollbars(glm::vec2 normalized) {
    Bounds v = ViewBounds(), c = ContentBounds();
    Scrollbar* bars[2] = {horizontalScrollbar.Component<Scrollbar>(GetSceneObject()),
                          verticalScrollbar.Component<Scrollbar>(GetSceneObject())};
    for (int axis = 0; axis < 2; ++axis) {
        if (!bars[axis]) continue;
        float contentSize = c.Size()[axis];
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
        bars[axis]->SetSize(contentSize > 0.0f ? std::clamp(v.Size()[axis] / contentSize, 0.0f, 1.0f) : 1.0f);
        // A notification would come back through the hooked listener into SetNormalizedPositionOn.
        bars[axis]->SetValueWithoutNotify(normalized[axis]);
    }
}

void ScrollRect::HookScrollbars(bool on) {
    // Listeners are removed from the remembered bars, not from those the paths name now, since the
    // paths may have changed. Doing this first also keeps repeated calls from hooking a bar twice.
    if (auto* bar = hookedHorizontal.Get()) bar->onValueChanged.RemoveListener(horizontalListener);
    if (auto* bar = hookedVertical.Get()) bar->onValueChanged.RemoveListener(verticalListener);
    hookedHorizontal = hookedVertical = nullptr;
    if (!on) return;
    // The listeners check this reference, so a bar that outlives the scroll rect does not call
    // into a destroyed object.
    Ref<ScrollRect> self(this);
    if (auto* bar = horizontalScrollbar.Component<Scrollbar>(GetSceneObject())) {
        hookedHorizontal = Ref<Scrollbar>(bar);
        horizontalListener = bar->onValueChanged.AddListener([self](float v) {
            if (auto* s = self.Get()) s->SetNormalizedPositionOn(v, 0);
        });
    }
    if (auto* bar = verticalScrollbar.Component<Scrollbar>(GetSceneObject())) {
        hookedVertical = Ref<Scrollbar>(bar);
        verticalListener = bar->onValueChanged.AddListener([self](float v) {
            if (auto* s = self.Get()) s->SetNormalizedPositionOn(v, 1);
        });
    }
}

void ScrollRect::OnEnable() { HookScrollbars(true); }

void ScrollRect::OnDisable() {
    HookScrollbars(false);
    // OnDrag ignores further movement until a new OnBeginDrag, even if the component is enabled
    // again during the same drag.
    dragging = false;
    velocity = {0.0f, 0.0f};
}

void ScrollRect::ReadFields(ComponentFields& f) {
    content.SetPath(f.String("content", content.Path()));
    viewport.SetPath(f.String("viewport", viewport.Path()));
    horizontal = f.Bool("horizontal", horizontal);
    vertical = f.Bool("vertical", vertical);
    movementType = static_cast<MovementType>(f.Choice("movementType", MOVEMENT_TYPES, static_cast<int>(movementType)));
    elasticity = f.Float("elasticity", elasticity);
    inertia = f.Bool("inertia", inertia);
    decelerationRate = f.Float("decelerationRate", decelerationRate);
    // Only the paths are stored here; HookScrollbars attaches the listeners when the component is
    // enabled.
    horizontalScrollbar.SetPath(f.String("horizontalScrollbar", horizontalScrollbar.Path()));
    verticalScrollbar.SetPath(f.String("verticalScrollbar", verticalScrollbar.Path()));
    onValueChanged.Read(f, "onValueChanged");
}

// Uses the same field names and movement type list as ReadFields, so both must change together.
void ScrollRect::WriteFields(ComponentFieldWriter& f) const {
    f.String("content", content.Path());
    f.String("viewport", viewport.Path());
    f.Bool("horizontal", horizontal);
    f.Bool("vertical", vertical);
    f.Choice("movementType", MOVEMENT_TYPES, static_cast<int>(movementType));
    f.Float("elasticity", elasticity);
    f.Bool("inertia", inertia);
    f.Float("decelerationRate", decelerationRate);
    f.String("horizontalScrollbar", horizontalScrollbar.Path());
    f.String("verticalScrollbar", verticalScrollbar.Path());
    onValueChanged.Write(f, "onValueChanged");
}

}  // namespace slidekit::platform
