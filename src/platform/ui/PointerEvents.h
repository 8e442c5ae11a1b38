#pragma once
// Pointer event data and the handler interfaces a component implements to
// receive pointer, drag, selection and text events from the event system.
// Positions are screen pixels with the origin at the bottom-left.
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

struct RaycastResult {
    Ref<SceneObject> object;  // the topmost raycast target under the pointer, or none
    glm::vec2 screenPosition{0.0f};
    int sortingOrder = 0;     // of its canvas
    int depth = 0;            // drawing order within the canvas (higher is on top)
};

class PointerEventData {
public:
    int pointerId = 0;
    glm::vec2 position{0.0f};       // now
    glm::vec2 delta{0.0f};          // since the pointer's previous event
    glm::vec2 pressPosition{0.0f};  // where the current press began
    int button = 0;                 // 0: the primary button or a finger
    int clickCount = 0;
    float clickTime = 0.0f;         // unscaled time of the last click
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;   // a handler of the potential drag may turn it off
    Ref<SceneObject> pointerEnter;  // the object the pointer is over (the lowest one entered)
    Ref<SceneObject> pointerPress;  // the object that took the press
    Ref<SceneObject> rawPointerPress;  // the raycast target that was pressed
    Ref<SceneObject> pointerDrag;   // the object that takes the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    bool IsUsed() const { return used; }
    void Use() { used = true; }
    void Reset() { used = false; }

private:
    bool used = false;
};

// One interface per event; the event system calls every enabled component of
// the receiving object that implements it.
struct IPointerEnterHandler { virtual void OnPointerEnter(PointerEventData& data) = 0; virtual ~IPointerEnterHandler() = default; };
struct IPointerExitHandler { virtual void OnPointerExit(PointerEventData& data) = 0; virtual ~IPointerExitHandler() = default; };
struct IPointerDownHandler { virtual void OnPointerDown(PointerEventData& data) = 0; virtual ~IPointerDownHandler() = default; };
struct IPointerUpHandler { virtual void OnPointerUp(PointerEventData& data) = 0; virtual ~IPointerUpHandler() = default; };
struct IPointerClickHandler { virtual void OnPointerClick(PointerEventData& data) = 0; virtual ~IPointerClickHandler() = default; };
// At the press, on the object that would take a drag (before any movement).
struct IInitializePotentialDragHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
    virtual ~IInitializePotentialDragHandler() = default;
};
struct IBeginDragHandler { virtual void OnBeginDrag(PointerEventData& data) = 0; virtual ~IBeginDragHandler() = default; };
struct IDragHandler { virtual void OnDrag(PointerEventData& data) = 0; virtual ~IDragHandler() = default; };
struct IEndDragHandler { virtual void OnEndDrag(PointerEventData& data) = 0; virtual ~IEndDragHandler() = default; };
struct ISelectHandler { virtual void OnSelect() = 0; virtual ~ISelectHandler() = default; };
struct IDeselectHandler { virtual void OnDeselect() = 0; virtual ~IDeselectHandler() = default; };
// Text and keys reach the selected object.
struct ITextInputHandler {
    virtual void OnTextInput(std::string_view utf8) = 0;
    // Key names as the input timeline writes them: "Backspace", "Return", "Escape", ...
    virtual void OnKey(std::string_view name) = 0;
    virtual ~ITextInputHandler() = default;
};

}  // namespace slidekit::platform
