#pragma once
// Pointer and text input, and where it goes. Input arrives queued (from the
// input timeline, a window, or tests) and is processed once a frame, at the
// start of the FrameTick phase, before the scene behaviours' frame tick.
//
// A pointer event hits the topmost raycast target under it: canvases from the
// highest sorting order down, and within one canvas the graphic drawn last
// (later in the tree's depth-first order). Targets that are inactive, disabled,
// not raycast targets, outside every canvas, under a canvas group that does
// not block raycasts, outside a mask above them, or on a camera canvas whose
// camera draws into a render texture (not on the screen) are not hit. The events sent are:
//   down  - to the first object from the hit upwards that handles it (or, when
//           none does, that handles clicks); that object takes the press;
//   up    - to the object that took the press, wherever the pointer is;
//   click - to it as well, when the pointer comes up over that same object
//           and no drag began;
//   enter / exit - to each object from the hit upwards that the pointer
//           enters or leaves (also exits for all on up);
//   begin drag / drag / end drag - to the first object from the press upwards
//           that handles drags, once the pointer has moved dragThreshold pixels
//           from the press (begin drag takes the press away from an object that
//           does not take the drag itself: it gets its up then).
// Handlers that throw are logged; the other handlers and the input go on.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat2x2.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/ui/PointerEvents.h"

namespace slidekit::platform {

class EngineHost;
class Canvas;
class Graphic;

class EventSystem {
public:
    static EventSystem& Instance();

    enum class InputKind { Down, Move, Up, Text, Key };
    struct Input {
        InputKind kind;
        int pointerId = 0;
        glm::vec2 position{0.0f};
        std::string text;  // Text: UTF-8; Key: the key's name
    };

    // Queued until the next Process().
    void Queue(Input input);
    void PointerDown(glm::vec2 position, int pointerId = 0) { Queue({InputKind::Down, pointerId, position, {}}); }
    void PointerMove(glm::vec2 position, int pointerId = 0) { Queue({InputKind::Move, pointerId, position, {}}); }
    void PointerUp(glm::vec2 position, int pointerId = 0) { Queue({InputKind::Up, pointerId, position, {}}); }
    void TextInput(std::string utf8) { Queue({InputKind::Text, 0, {}, std::move(utf8)}); }
    void KeyPress(std::string name) { Queue({InputKind::Key, 0, {}, std::move(name)}); }

    // Handles the queued input in order (the host calls it once a frame).
    void Process();
    // Something drawn over the game (an ad) may take input first: an input for
    // which `cover` answers true, asked as the input is handled, never reaches
    // the game. Empty: none.
    void SetCover(std::function<bool(const Input&)> cover) { this->cover = std::move(cover); }
    // The frame's work in the host's phases.
    void AttachTo(EngineHost& host);

    // Every raycast target under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
    // The topmost one, or null.
    SceneObject* Raycast(glm::vec2 screenPoint);

    // Whether a key of that name ("Space", "P", "7": letters and digits by their
    // upper-case character) was pressed in the input of this frame, whatever is selected.
    bool GetKeyDown(std::string_view name) const;

    // The object that gets text and keys (an input field takes it when pressed).
    SceneObject* Selected() const { return selected.Get(); }
    // Sends deselect to the old object's handlers, then select to the new one's.
    void SetSelected(SceneObject* object);

    // Pixels the pointer must move from its press before a drag begins.
    float dragThreshold = 10.0f;
    // False: while one pointer is down, a press of another is ignored, with
    // its moves and its release.
    bool multiTouchEnabled = true;

    // The state of a pointer that is down or has been seen, or null.
    const PointerEventData* Pointer(int pointerId) const;

    // Forgets every pointer, the selection and the queue (between runs, tests).
    void Reset();

    // The handlers on one object that implement T, enabled and active, in order.
    template <typename T>
    static std::vector<std::pair<std::shared_ptr<Component>, T*>> HandlersOn(const SceneObject& object);
    // The first object from `object` upwards with a handler of T, or null.
    template <typename T>
    static SceneObject* HandlerObject(SceneObject* object);
    // Calls each handler of T on `object` (`event` names it in error lines);
    // false when it has none.
    template <typename T, typename F>
    static bool Execute(SceneObject* object, const char* event, F&& call);

private:
    EventSystem() = default;

    struct Target {
        SceneObject* object;
        int clip;  // the innermost mask it lies in (index into clips), -1 for none
        float x, y, width, height;  // its rectangle in local units
        int depth;
        // Facing the screen (no turn out of its plane): local = flatInverse * (point - flatOrigin).
        bool flat;
        glm::mat2 flatInverse;
        glm::vec2 flatOrigin;
        glm::mat4 worldToLocal;  // otherwise, through the plane
        glm::vec3 planeOrigin, planeNormal;
    };
    struct WalkContext {
        int group = -1;      // index into canvases
        bool blocks = true;  // canvas groups let the pointer through
        int clip = -1;       // innermost mask above
    };
    struct Clip {
        Target area;  // the mask's rectangle (its clip is the mask around it)
    };
    struct CanvasTargets {
        Canvas* canvas;
        int sortingOrder;
        int order;  // the canvas's place in the tree walk
        std::vector<Target> targets;
    };
    std::function<bool(const Input&)> cover;
    std::set<int> ignoredPointers;  // pressed while another was down, multi-touch off
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        std::vector<Ref<SceneObject>> hovered;
    };

    void Handle(const Input& input);
    void Press(PointerState& p, glm::vec2 position);
    void Moved(PointerState& p, glm::vec2 position);
    void Release(PointerState& p, glm::vec2 position);
    void UpdatePosition(PointerState& p, glm::vec2 position);
    void EnterExit(PointerState& p, SceneObject* newEnter);
    void BuildTargets();
    void Visit(SceneObject& object, WalkContext context, const glm::mat4& parentToWorld, const RectTransform::Rect* parentRect);
    bool HitTarget(const Target& target, glm::vec3 origin, glm::vec3 direction, bool straight) const;
    void Invalidate() { targetsValid = false; }

    std::deque<Input> queue;
    std::vector<std::string> keysDown;  // pressed in the input of this frame's Process
    std::map<int, PointerState> pointers;
    Ref<SceneObject> selected;
    std::vector<CanvasTargets> canvases;  // by descending sorting order
    std::vector<Clip> clips;
    bool targetsValid = false;
    bool processing = false;  // inside Process(): the walk may be reused
    int canvasOrder = 0;      // during a walk
    int depth = 0;
};

template <typename T>
std::vector<std::pair<std::shared_ptr<Component>, T*>> EventSystem::HandlersOn(const SceneObject& object) {
    std::vector<std::pair<std::shared_ptr<Component>, T*>> found;
    for (auto& c : object.Components()) {
        auto* handler = dynamic_cast<T*>(c.get());
        if (!handler || c->IsDestroyed()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->IsActiveAndEnabled()) continue;
        found.emplace_back(c, handler);
    }
    return found;
}

template <typename T>
SceneObject* EventSystem::HandlerObject(SceneObject* object) {
    for (SceneObject* at = object; at; at = at->Parent())
        if (!HandlersOn<T>(*at).empty()) return at;
    return nullptr;
}

namespace detail {
void GuardHandler(const char* event, const std::function<void()>& call);
// How many handlers have been called, ever (a handler may change the tree).
std::uint64_t HandlerRuns();
}

template <typename T, typename F>
bool EventSystem::Execute(SceneObject* object, const char* event, F&& call) {
    if (!IsAlive(object)) return false;
    // A copy that keeps the components alive: a handler may destroy its neighbours.
    auto handlers = HandlersOn<T>(*object);
    for (auto& [component, handler] : handlers)
        if (!component->IsDestroyed()) detail::GuardHandler(event, [&, h = handler] { call(*h); });
    return !handlers.empty();
}

}  // namespace slidekit::platform
