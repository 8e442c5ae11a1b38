/*
 * Converts pointer positions into values and values into anchors for sliders and scrollbars. A
 * press records where on the handle it landed, then both press and drag map the pointer onto the
 * track and pass the result to the widget's setter. The setter limits the value, stops if nothing
 * changed, and otherwise moves the anchors before telling listeners. Loading fields bypasses the
 * setter, so the anchors catch up when the widget is enabled. The helpers at the top are shared by
 * both widgets and keep direction handling in one place.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace slidekit::platform {

namespace {

// The order must match SlideDirection, because the index is cast to and from the enum when fields
// are read and written.
const std::vector<std::string_view> DIRECTIONS = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};

// The result indexes a glm vector: 0 is x, 1 is y.
int Axis(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1; }
bool Reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

RectTransform* RectAt(const ObjectPath& path, const SceneObject* from) {
    auto* object = path.Resolve(from);
    return object ? object->GetRectTransform() : nullptr;
}

// The rectangle a handle or fill moves in: the parent of the handle, else of the fill, else the widget's own.
RectTransform* Track(RectTransform* handle, RectTransform* fill, const SceneObject* own) {
    // The handle comes first; either may be null, and a candidate without a parent rectangle is
    // passed over.
    for (auto* r : {handle, fill})
        if (r && r->GetSceneObject() && r->GetSceneObject()->Parent())
            if (auto* parent = r->GetSceneObject()->Parent()->GetRectTransform()) return parent;
    return own ? own->GetRectTransform() : nullptr;
}

bool Inside(const RectTransform& rect, glm::vec2 local) {
    auto r = rect.GetRect();
    return local.x >= r.x && local.y >= r.y && local.x <= r.x + r.width && local.y <= r.y + r.height;
}

// Where along the track (0..1 from the track's start in `direction`) a local point lies.
float Along(const RectTransform& track, glm::vec2 local, SlideDirection direction) {
    auto r = track.GetRect();
    int axis = Axis(direction);
    float start = axis == 0 ? r.x : r.y, length = axis == 0 ? r.width : r.height;
    // A track with no length would divide by zero, so it reports its start.
    if (length <= 0.0f) return 0.0f;
    // For a track starting at -100 and 200 long, a point at 50 gives 150 / 200 = 0.75, or 0.25
    // when reversed.
    float t = std::clamp((local[axis] - start) / length, 0.0f, 1.0f);
    return Reversed(direction) ? 1.0f - t : t;
}

// The centre of `rect` in `track`'s local plane.
glm::vec2 CentreIn(const RectTransform& rect, const RectTransform& track) {
    auto r = rect.GetRect();
    // Goes through world space, because the handle and the track each have their own local
    // coordinates.
    glm::vec3 world = rect.TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f});
    glm::vec3 local = track.InverseTransformPoint(world);
    return {local.x, local.y};
}

// Where on the handle a press took it (from the handle's centre, in the track's
// plane), so dragging keeps that spot under the pointer; zero beside the handle.
glm::vec2 GrabOffset(RectTransform* handle, RectTransform* track, glm::vec2 screen) {
    if (!handle || !track || !Inside(*handle, ScreenPointToLocal(*handle, screen))) return {0.0f, 0.0f};
    // With the handle's centre at 40 and the press at 46 the offset is 6; taking 6 off later
    // pointer positions keeps the handle from jumping.
    return ScreenPointToLocal(*track, screen) - CentreIn(*handle, *track);
}

float AsNumber(const EventValue& v, bool& ok) {
    ok = true;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    ok = false;
    return 0.0f;
}

}  // namespace

void Slider::SetMinValue(float v) {
    minValue = v;
    // Puts the current value through the new limits, which fires onValueChanged if it has to move.
    Set(value, true);
    // Needed even when the value stays, since Set then returns early: 5 in 0..10 sits at 0.5, but
    // at 0.25 once the maximum is 20.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    Set(value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers = v;
    Set(value, true);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // The limits may be given in reverse, and std::clamp requires the lower one first.
    float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
    v = std::clamp(v, low, high);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    float next = Clamp(v);
    // Stopping here keeps an unchanged value from firing the event, also when a listener sets the
    // same value back.
    if (next == value) return;
    value = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(GetSceneObject(), value);
}

float Slider::NormalizedValue() const {
    // An empty range has no position to compute and would divide by zero.
    if (minValue == maxValue) return 0.0f;
    // Also holds for a reversed range: with minimum 10, maximum 0 and value 2, -8 / -10 gives 0.8.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue + (maxValue - minValue) * v); }

void Slider::UpdateVisuals() {
    const SceneObject* own = GetSceneObject();
    float t = NormalizedValue();
    int axis = Axis(direction);
    bool reversed = Reversed(direction);
    if (auto* fill = RectAt(fillRect, own)) {
        glm::vec2 low(0.0f), high(1.0f);
        // The fill grows from the far end when reversed: at t = 0.3 it spans 0.7..1, otherwise
        // 0..0.3. The other axis stays fully stretched.
        if (reversed) low[axis] = 1.0f - t;
        else high[axis] = t;
        fill->SetAnchorMin(low);
        fill->SetAnchorMax(high);
    }
    if (auto* handle = RectAt(handleRect, own)) {
        glm::vec2 low(0.0f), high(1.0f);
        // Both anchors meet at one point on the sliding axis, so the handle's extent there does
        // not depend on the value.
        low[axis] = high[axis] = reversed ? 1.0f - t : t;
        handle->SetAnchorMin(low);
        handle->SetAnchorMax(high);
    }
}

void Slider::FollowPointer(glm::vec2 screen) {
    auto* handle = RectAt(handleRect, GetSceneObject());
    auto* track = Track(handle, RectAt(fillRect, GetSceneObject()), GetSceneObject());
    if (!track) return;
    glm::vec2 local = LocalPoint(*track, screen) - grabOffset;
    SetNormalizedValue(Along(*track, local, direction));
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    auto* handle = RectAt(handleRect, GetSceneObject());
    // Must be taken before FollowPointer, which can move the handle away from where it was
    // pressed.
    grabOffset = GrabOffset(handle, Track(handle, RectAt(fillRect, GetSceneObject()), GetSceneObject()), data.position);
    FollowPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    // Checked on each drag event, as the widget may be disabled while the pointer is held.
    if (IsActiveAndEnabled() && IsInteractable()) FollowPointer(data.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

bool Slider::InvokeMethod(std::string_view method, const EventValue& argument) {
    bool ok = false;
    float v = AsNumber(argument, ok);
    if (method != "SetValue" || !ok) return false;
    SetValue(v);
    return true;
}

void Slider::ReadFields(ComponentFields& f) {
    Selectable::ReadFields(f);
    minValue = f.Float("minValue", minValue);
    maxValue = f.Float("maxValue", maxValue);
    wholeNumbers = f.Bool("wholeNumbers", wholeNumbers);
    // The limits and wholeNumbers have to be read before this, because Clamp uses them. No event
    // fires on loading.
    value = Clamp(f.Float("value", value));
    direction = static_cast<SlideDirection>(f.Choice("direction", DIRECTIONS, static_cast<int>(direction)));
    fillRect.SetPath(f.String("fillRect", fillRect.Path()));
    handleRect.SetPath(f.String("handleRect", handleRect.Path()));
    onValueChanged.Read(f, "onValueChanged");
}

void Slider::WriteFields(ComponentFieldWriter& f) const {
    Selectable::WriteFields(f);
    f.Float("minValue", minValue);
    f.Float("maxValue", maxValue);
    f.Bool("wholeNumbers", wholeNumbers);
    f.Float("value", value);
    f.Choice("direction", DIRECTIONS, static_cast<int>(direction));
    f.String("fillRect", fillRect.Path());
    f.String("handleRect", handleRect.Path());
    onValueChanged.Write(f, "onValueChanged");
}

void Scrollbar::Set(float v, bool notify) {
    float next = std::clamp(v, 0.0f, 1.0f);
    // With 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. The test for more than one step also keeps
    // the divisor above zero.
    if (numberOfSteps > 1) next = std::round(next * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (next == value) return;
    value = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(GetSceneObject(), value);
}

void Scrollbar::SetSize(float v) {
    // A new size redraws the handle but leaves the value alone and fires nothing.
    size = std::clamp(v, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    auto* handle = RectAt(handleRect, GetSceneObject());
    if (!handle) return;
    int axis = Axis(direction);
    // The handle covers `size` of the track, so its lower edge travels only the remaining share.
    // Size 0.2 and value 0.5 give 0.4, a handle from 0.4 to 0.6.
    float start = value * (1.0f - size);
    // Mirrors the handle: with size 0.2 and value 0.25 the start moves from 0.2 to 0.6.
    if (Reversed(direction)) start = 1.0f - size - start;
    glm::vec2 low(0.0f), high(1.0f);
    low[axis] = start;
    high[axis] = start + size;
    handle->SetAnchorMin(low);
    handle->SetAnchorMax(high);
}

void Scrollbar::FollowPointer(glm::vec2 screen) {
    auto* handle = RectAt(handleRect, GetSceneObject());
    auto* track = Track(handle, nullptr, GetSceneObject());
    if (!track) return;
    auto r = track->GetRect();
    int axis = Axis(direction);
    float start = axis == 0 ? r.x : r.y, length = axis == 0 ? r.width : r.height;
    float free = length * (1.0f - size);
    // A handle that fills the track has nowhere to go, and the division below needs a positive
    // distance.
    if (free <= 0.0f) return;
    // Where the handle's lower corner would be with its grab point under the pointer.
    float centre = LocalPoint(*track, screen)[axis] - grabOffset[axis];
    // The inverse of UpdateVisuals: on a track from 0 to 100 with size 0.2, a handle centre at 50
    // gives (50 - 10) / 80 = 0.5. Results outside 0..1 are clamped by Set.
    float t = (centre - length * size * 0.5f - start) / free;
    SetValue(Reversed(direction) ? 1.0f - t : t);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    auto* handle = RectAt(handleRect, GetSceneObject());
    // As with the slider, the offset is measured before the handle moves; a press beside the
    // handle gives zero, which centres it on the pointer.
    grabOffset = GrabOffset(handle, Track(handle, nullptr, GetSceneObject()), data.position);
    FollowPointer(data.position);
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (IsActiveAndEnabled() && IsInteractable()) FollowPointer(data.position);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

bool Scrollbar::InvokeMethod(std::string_view method, const EventValue& argument) {
    bool ok = false;
    float v = AsNumber(argument, ok);
    // True means the call was recognised, even if the value ends up unchanged.
    if (method != "SetValue" || !ok) return false;
    SetValue(v);
    return true;
}

void Scrollbar::ReadFields(ComponentFields& f) {
    Selectable::ReadFields(f);
    // Assigned directly, without an event; OnEnable places the handle afterwards.
    value = std::clamp(f.Float("value", value), 0.0f, 1.0f);
    size = std::clamp(f.Float("size", size), 0.0f, 1.0f);
    numberOfSteps = f.Int("numberOfSteps", numberOfSteps);
    direction = static_cast<SlideDirection>(f.Choice("direction", DIRECTIONS, static_cast<int>(direction)));
    handleRect.SetPath(f.String("handleRect", handleRect.Path()));
    onValueChanged.Read(f, "onValueChanged");
}

void Scrollbar::WriteFields(ComponentFieldWriter& f) const {
    Selectable::WriteFields(f);
    f.Float("value", value);
    f.Float("size", size);
    f.Int("numberOfSteps", numberOfSteps);
    f.Choice("direction", DIRECTIONS, static_cast<int>(direction));
    f.String("handleRect", handleRect.Path());
    onValueChanged.Write(f, "onValueChanged");
}

}  // namespace slidekit::platform
