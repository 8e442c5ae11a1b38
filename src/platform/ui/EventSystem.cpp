/*
 * Turns queued input into handler calls on scene objects. Process drains the queue through Handle,
 * which keeps one state per pointer and passes it to Press, Moved and Release. These ask
 * RaycastAll what lies under the pointer, and it reads a flat list of targets that BuildTargets
 * and Visit collect from the scene tree. The list holds raw object pointers, so it is reused only
 * inside Process and is dropped once a handler has run. Since a handler may destroy objects, the
 * pointer state holds Ref handles that are read again between calls.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/EngineHost.h"
#include "platform/LogConsole.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"

namespace slidekit::platform {

namespace detail {
namespace {
// Process compares this count before and after an input to learn whether a handler ran.
std::uint64_t handlerRuns = 0;
}
std::uint64_t HandlerRuns() { return handlerRuns; }

void GuardHandler(const char* event, const std::function<void()>& call) {
    // Counted before the call, so a handler that changes the tree and then throws still makes the
    // walk stale.
    ++handlerRuns;
    try {
        call();
    } catch (const std::exception& e) {
        Log::ErrorFormat("{0} handler failed: {1}", {event, std::string(e.what())});
    } catch (...) {
        Log::ErrorFormat("{0} handler failed", {event});
    }
}
}  // namespace detail

namespace {

// Calls T's handlers from `object` upwards until an object has some; that
// object (held, since its handlers may destroy it).
template <typename T, typename F>
Ref<SceneObject> ExecuteHierarchy(SceneObject* object, const char* event, F&& call) {
    for (SceneObject* at = object; at; at = at->Parent())
        if (!EventSystem::HandlersOn<T>(*at).empty()) {
            Ref<SceneObject> held(at);
            EventSystem::Execute<T>(at, event, call);
            return held;
        }
    return nullptr;
}

// Climbs from a, so the first match is the closest common ancestor; null when b is null or the two
// share no ancestor.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    for (SceneObject* at = a; at; at = at->Parent())
        if (b && b->IsChildOf(at)) return at;
    return nullptr;
}

}  // namespace

EventSystem& EventSystem::Instance() {
    // Allocated and not deleted, so it still exists while other static objects are destroyed at
    // exit.
    static EventSystem& system = *new EventSystem;
    return system;
}

void EventSystem::Queue(Input input) { queue.push_back(std::move(input)); }

void EventSystem::AttachTo(EngineHost& host) {
    // Before the behaviours' frame tick (order 0), so they see this frame's input.
    host.AddPhaseHandler(FramePhase::FrameTick, -100, "Input events", [this] { Process(); });
}

void EventSystem::Process() {
    // Cleared even when no input waits, so a key counts as down only until the next Process.
    keysDown.clear();
    if (queue.empty()) return;
    Invalidate();  // the tree may have changed since the last input
    processing = true;
    // Input that a handler queues meanwhile is handled in this same call, since the loop runs
    // until the queue is empty.
    while (!queue.empty()) {
        const std::uint64_t runsBefore = detail::HandlerRuns();
        // Taken off the queue before it is handled, so handlers can append to the queue and an
        // input that throws is not handled twice.
        Input input = std::move(queue.front());
        queue.pop_front();
        try {
            if (cover && cover(input)) continue;
            Handle(input);
        } catch (...) {
            // Left true, the flag would let a later RaycastAll from outside reuse an old walk. The
            // inputs still queued wait for the next Process.
            processing = false;
            throw;
        }
        // Only a handler can change the tree during the input; without one the walk stands.
        if (detail::HandlerRuns() != runsBefore) Invalidate();
    }
    processing = false;
}

bool EventSystem::GetKeyDown(std::string_view name) const {
    return std::find(keysDown.begin(), keysDown.end(), name) != keysDown.end();
}

// Sends no events: pressed, hovered and selected objects get no up, exit or deselect.
// dragThreshold keeps its value.
void EventSystem::Reset() {
    queue.clear();
    keysDown.clear();
    pointers.clear();
    ignoredPointers.clear();
    cover = nullptr;
    multiTouchEnabled = true;
    selected = nullptr;
    canvases.clear();
    targetsValid = false;
}

// An entry appears with the pointer's first handled down, move or up and stays until Reset, so the
// returned address holds that long.
const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers.find(pointerId);
    return it == pointers.end() ? nullptr : &it->second.data;
}

void EventSystem::SetSelected(SceneObject* object) {
    if (selected.Is(object) && (object == nullptr || selected.Get())) return;
    SceneObject* old = selected.Get();
    // Stored before the deselect handlers run, so they already see the new selection. If one of
    // them selects something else, the check below keeps this object from getting a select event
    // it no longer deserves.
    selected = Ref<SceneObject>(object);
    if (old) Execute<IDeselectHandler>(old, "deselect", [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object && selected.Is(object))
        Execute<ISelectHandler>(object, "select", [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Handle(const Input& input) {
    if (input.kind == InputKind::Down || input.kind == InputKind::Move || input.kind == InputKind::Up) {
        // With pointer 1 held and multi-touch off, a down of pointer 2 puts 2 in the ignored set.
        // Its moves then return early, and its up removes it again, so its next press is judged
        // afresh.
        if (input.kind == InputKind::Down && !multiTouchEnabled) {
            bool otherDown = false;
            for (const auto& [id, state] : pointers) otherDown = otherDown || (id != input.pointerId && state.pressed);
            if (otherDown) ignoredPointers.insert(input.pointerId);
        }
        if (ignoredPointers.count(input.pointerId)) {
            if (input.kind == InputKind::Up) ignoredPointers.erase(input.pointerId);
            return;
        }
    }
    switch (input.kind) {
        case InputKind::Down: {
            auto& p = pointers[input.pointerId];
            p.data.pointerId = input.pointerId;
            // The earlier press ends at its last known position, so its object still gets its up,
            // and a click if the conditions hold.
            if (p.pressed) Release(p, p.data.position);  // a second down without an up
            Press(p, input.position);
            break;
        }
        case InputKind::Move: {
            auto& p = pointers[input.pointerId];
            p.data.pointerId = input.pointerId;
            Moved(p, input.position);
            break;
        }
        case InputKind::Up: {
            auto& p = pointers[input.pointerId];
            p.data.pointerId = input.pointerId;
            // Without a press there is nothing to release; only the position and the hover change.
            if (p.pressed) Release(p, input.position);
            else Moved(p, input.position);
            break;
        }
        case InputKind::Text:
            Execute<ITextInputHandler>(selected.Get(), "text input",
                                       [&](ITextInputHandler& h) { h.OnTextInput(input.text); });
            break;
        case InputKind::Key:
            // Recorded before the handlers run, so a handler of this key already finds it with
            // GetKeyDown.
            keysDown.push_back(input.text);
            Execute<ITextInputHandler>(selected.Get(), "key", [&](ITextInputHandler& h) { h.OnKey(input.text); });
            break;
    }
}

void EventSystem::UpdatePosition(PointerState& p, glm::vec2 position) {
    // Needs the old position, so it comes before the overwrite: from (100, 50) to (103, 54) gives
    // (3, 4).
    p.data.delta = position - p.data.position;
    p.data.position = position;
    auto hits = RaycastAll(position);
    p.data.pointerCurrentRaycast = hits.empty() ? RaycastResult{nullptr, position, 0, 0} : hits.front();
}

void EventSystem::Press(PointerState& p, glm::vec2 position) {
    UpdatePosition(p, position);
    auto& d = p.data;
    // The jump from where the pointer was last seen is not movement of this press.
    d.delta = {0.0f, 0.0f};
    d.Reset();
    d.eligibleForClick = true;
    d.dragging = false;
    // Set before the handlers get the data: one that turns it off lets the drag begin at the next
    // move, however small.
    d.useDragThreshold = true;
    d.pressPosition = position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    p.pressed = true;
    // Every handler may destroy what was hit: go through the handle each time.
    const Ref<SceneObject> hit = d.pointerCurrentRaycast.object;
    EnterExit(p, hit.Get());

    // Pressing elsewhere than the selection drops it; a widget pressed selects itself.
    if (!hit.Get() || HandlerObject<ISelectHandler>(hit.Get()) != selected.Get()) SetSelected(nullptr);

    Ref<SceneObject> press = ExecuteHierarchy<IPointerDownHandler>(hit.Get(), "pointer down",
                                                                  [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // Also reached when the object that took the press was destroyed by its own handler.
    if (!press.Get()) press = Ref<SceneObject>(HandlerObject<IPointerClickHandler>(hit.Get()));
    d.pointerPress = press;
    d.rawPointerPress = hit;
    // Chosen once for the whole press and independently of the press object, so a button can take
    // the press while a list around it takes the drag.
    d.pointerDrag = Ref<SceneObject>(HandlerObject<IDragHandler>(hit.Get()));
    Execute<IInitializePotentialDragHandler>(d.pointerDrag.Get(), "initialize potential drag",
                                             [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Moved(PointerState& p, glm::vec2 position) {
    UpdatePosition(p, position);
    auto& d = p.data;
    EnterExit(p, d.pointerCurrentRaycast.object.Get());
    if (!p.pressed) return;
    // Without a drag handler the press stays eligible for a click however far the pointer travels,
    // as long as it comes back before the up.
    SceneObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging) {
        glm::vec2 moved = d.position - d.pressPosition;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 <
        // 100 and waits; (6, 8) gives exactly 100 and begins the drag.
        if (d.useDragThreshold && glm::dot(moved, moved) < dragThreshold * dragThreshold) return;
        d.dragging = true;
        // A drag is not a tap: nothing is clicked once it began.
        d.eligibleForClick = false;
        Execute<IBeginDragHandler>(drag, "begin drag", [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // The press object gets its up here and is then cleared, so Release does not send it a
        // second one.
        if (!d.pointerPress.Is(drag)) {
            Execute<IPointerUpHandler>(d.pointerPress.Get(), "pointer up", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    // Read again, since the handlers above may have destroyed the object. The move that begins a
    // drag also sends its first drag event.
    Execute<IDragHandler>(d.pointerDrag.Get(), "drag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(PointerState& p, glm::vec2 position) {
    auto& d = p.data;
    // An up at a new place is first played as a move, so a drag can begin or take its last step
    // before it ends. Process checks for handler runs only after the whole input, so the walk has
    // to be dropped here for the raycast below.
    if (position != d.position) {
        Moved(p, position);
        Invalidate();  // drag handlers may have moved things
    }
    UpdatePosition(p, position);
    d.delta = {0.0f, 0.0f};
    Execute<IPointerUpHandler>(d.pointerPress.Get(), "pointer up", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    SceneObject* press = d.pointerPress.Get();
    // Looked up afresh from what is under the pointer now, and it must be the very object that
    // took the press. An object whose child took the press through a down handler therefore gets
    // no click.
    SceneObject* over = HandlerObject<IPointerClickHandler>(d.pointerCurrentRaycast.object.Get());
    if (press && over == press && d.eligibleForClick) {
        ++d.clickCount;
        d.clickTime = Clock().unscaledTime;
        Execute<IPointerClickHandler>(press, "pointer click", [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging)
        Execute<IEndDragHandler>(d.pointerDrag.Get(), "end drag", [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Cleared only after the up, click and end drag handlers, which receive this data.
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    p.pressed = false;
    // A finger that lifts leaves what it was over.
    EnterExit(p, nullptr);
}

void EventSystem::EnterExit(PointerState& p, SceneObject* newEnter) {
    auto& d = p.data;
    SceneObject* old = d.pointerEnter.Get();
    // With both null there may still be work: the entered object can have been destroyed while its
    // ancestors are hovered and wait for their exit.
    if (old == newEnter && (newEnter || p.hovered.empty())) return;
    // Collect first: handlers may re-parent or destroy what the walk would visit.
    SceneObject* common = newEnter && old ? CommonRoot(old, newEnter) : nullptr;
    std::vector<Ref<SceneObject>> leaving, entering;
    // Moving from C in A/B/C to D in A/D makes A the common ancestor: C and then B are left, D is
    // entered, and A hears nothing.
    for (SceneObject* t = old; t && t != common; t = t->Parent()) leaving.emplace_back(t);
    if (!newEnter || !old)  // leaving everything: also what the walk no longer reaches, innermost first
        for (auto it = p.hovered.rbegin(); it != p.hovered.rend(); ++it)
            if (it->Get() && std::none_of(leaving.begin(), leaving.end(), [&](auto& l) { return l.Is(it->Get()); }))
                leaving.push_back(*it);
    // If the old object was destroyed there is no common ancestor, so ancestors that are still
    // hovered get an exit and then a new enter.
    for (SceneObject* t = newEnter; t && t != common; t = t->Parent()) entering.emplace_back(t);
    const Ref<SceneObject> target(newEnter);

    for (auto& t : leaving) {
        // Removed before the exit call, along with the handles of destroyed objects.
        std::erase_if(p.hovered, [&](auto& h) { return h.Is(t.Get()) || !h.Get(); });
        Execute<IPointerExitHandler>(t.Get(), "pointer exit", [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
    }
    // Changed between the two loops: exit handlers still see the old object in the data, enter
    // handlers the new one.
    d.pointerEnter = target;
    for (auto& t : entering) {
        // An earlier handler may have destroyed it; it is then not recorded as hovered.
        if (!t.Get()) continue;
        p.hovered.push_back(t);
        Execute<IPointerEnterHandler>(t.Get(), "pointer enter", [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
    }
}

void EventSystem::BuildTargets() {
    canvases.clear();
    clips.clear();
    canvasOrder = 0;
    depth = 0;
    auto& scenes = SceneManager::Instance();
    for (int s = 0; s < scenes.SceneCount(); ++s) {
        Scene* scene = scenes.GetSceneAt(s);
        if (!scene || !scene->IsLoaded()) continue;
        for (auto* root : scene->Roots()) Visit(*root, WalkContext{}, glm::mat4(1.0f), nullptr);
    }
    // Empty canvases go only after the walk, because Visit addresses canvases by index and a
    // removal would shift them. Clip indices are still needed later, so clips keeps its order.
    std::erase_if(canvases, [](const CanvasTargets& c) { return c.targets.empty(); });
    // On equal sorting order the canvas met later comes first: A(0), B(0), C(5) in tree order
    // become C, B, A.
    std::stable_sort(canvases.begin(), canvases.end(), [](const CanvasTargets& a, const CanvasTargets& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.order > b.order;
    });
    targetsValid = true;
}

// Depth-first in drawing order; world matrices are carried down, not climbed up for.
void EventSystem::Visit(SceneObject& object, WalkContext context, const glm::mat4& parentToWorld,
                        const RectTransform::Rect* parentRect) {
    // Ends the walk for the whole subtree, not just this object.
    if (!object.ActiveSelf()) return;
    auto* rect = object.GetRectTransform();
    const TreePlacement placed = PlaceWithin(object.GetTransform(), parentToWorld, parentRect);
    const RectTransform::Rect& own = placed.rect;  // named references: lambdas below capture them
    const glm::mat4& toWorld = placed.toWorld;
    auto makeTarget = [&](int clip) {
        Target t{&object, clip, own.x, own.y, own.width, own.height, depth, false, glm::mat2(1.0f), glm::vec2(0.0f),
                 glm::mat4(1.0f), glm::vec3(toWorld[3]), glm::vec3(toWorld[2])};
        glm::mat2 plane{glm::vec2(toWorld[0]), glm::vec2(toWorld[1])};
        // Flat means that neither axis of the rectangle has a z part, so a 2x2 inverse is enough
        // to reach local units. The determinant test keeps a nearly collapsed rectangle out of
        // that inverse.
        t.flat = toWorld[0].z == 0.0f && toWorld[1].z == 0.0f && std::abs(glm::determinant(plane)) > 1e-12f;
        if (t.flat) {
            t.flatInverse = glm::inverse(plane);
            t.flatOrigin = glm::vec2(toWorld[3]);
        } else {
            t.worldToLocal = glm::inverse(toWorld);
        }
        return t;
    };
    bool hittable = false;
    bool masks = false;
    const auto& components = object.Components();
    for (size_t i = 1; i < components.size(); ++i) {  // [0] is the transform
        auto& c = components[i];
        if (c->IsDestroyed()) continue;
        if (auto* graphic = dynamic_cast<Graphic*>(c.get())) {
            hittable = hittable || (graphic->Enabled() && graphic->raycastTarget);
        } else if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->Enabled()) {
            // A canvas whose camera draws into a render texture is not on the screen to be touched.
            const Camera* camera = context.group < 0 ? canvas->WorldCamera() : nullptr;
            // Returning leaves out the whole subtree, nested canvases with their own sorting
            // included.
            if (camera && camera->targetTexture.Get()) return;
            // A nested canvas without overrideSorting adds no entry; its graphics stay with the
            // canvas around it. The context is a copy, so siblings do not see the change.
            if (context.group < 0 || canvas->overrideSorting) {
                canvases.push_back({canvas, canvas->sortingOrder, canvasOrder++, {}});
                context.group = static_cast<int>(canvases.size()) - 1;
            }
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->Enabled()) {
            // Under a parent that does not block, a blocking group gives (false || false) && true
            // = false; with ignoreParentGroups it gives true. A group that does not block gives
            // false either way.
            context.blocks = (group->ignoreParentGroups || context.blocks) && group->blocksRaycasts;
        } else if (auto* mask = dynamic_cast<RectMask2D*>(c.get()); mask && mask->Enabled()) {
            masks = rect != nullptr;
        }
    }
    // Decided after all components were read, so a graphic on the canvas's own object belongs to
    // that canvas whatever their order.
    if (hittable && context.group >= 0 && context.blocks && rect) {
        // One target per object: its graphics share the rectangle.
        canvases[static_cast<size_t>(context.group)].targets.push_back(makeTarget(context.clip));
        ++depth;
    }
    // A mask clips its descendants, not its own graphic.
    if (masks) {
        // Built with the outer clip before the context changes, which links each mask to the one
        // around it: an outer mask at index 0 has clip -1, one inside it at index 1 has clip 0.
        clips.push_back({makeTarget(context.clip)});
        context.clip = static_cast<int>(clips.size()) - 1;
    }
    for (int i = 0; i < object.ChildCount(); ++i) Visit(*object.GetChild(i), context, toWorld, rect ? &own : nullptr);
}

bool EventSystem::HitTarget(const Target& t, glm::vec3 origin, glm::vec3 direction, bool straight) const {
    glm::vec2 local;
    if (t.flat && straight) {
        local = t.flatInverse * (glm::vec2(origin) - t.flatOrigin);
    } else {
        float facing = glm::dot(t.planeNormal, direction);
        if (std::abs(facing) < 1e-6f) return false;  // seen edge-on
        // Meets the ray with the plane: from (0, 0, 0) along (0, 0, 1), a plane through z = 5 is 5
        // / 1 = 5 steps away. The normal's length cancels out, so it need not be normalised.
        glm::vec3 hit = origin + direction * (glm::dot(t.planeOrigin - origin, t.planeNormal) / facing);
        local = t.flat ? t.flatInverse * (glm::vec2(hit) - t.flatOrigin) : glm::vec2(t.worldToLocal * glm::vec4(hit, 1.0f));
    }
    // The edges count as inside. A rectangle at x = -50 with width 100 takes local x from -50 to
    // 50.
    return local.x >= t.x && local.y >= t.y && local.x <= t.x + t.width && local.y <= t.y + t.height;
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPoint) {
    // Input processing reuses the walk while no handler has run since; a
    // caller from outside gets the tree as it is now.
    if (!targetsValid || !processing) BuildTargets();
    std::vector<RaycastResult> hits;
    for (auto& group : canvases) {
        // The ray of this screen point: straight into the screen, or through the camera.
        glm::vec3 origin, direction;
        ScreenRay(group.canvas, screenPoint, origin, direction);
        // Only a ray without sideways drift keeps its x and y at any depth, which the short path
        // for flat targets relies on.
        bool straight = direction.x == 0.0f && direction.y == 0.0f;
        // Targets are stored in drawing order, so reading them backwards within the sorted
        // canvases gives topmost first without sorting the hits.
        for (auto it = group.targets.rbegin(); it != group.targets.rend(); ++it) {
            if (!HitTarget(*it, origin, direction, straight)) continue;
            bool inside = true;
            // Follows the chain outwards until -1 or the first miss: a target with clip 1 is
            // tested against mask 1, then mask 0, and must lie in both.
            for (int clip = it->clip; inside && clip >= 0; clip = clips[static_cast<size_t>(clip)].area.clip)
                inside = HitTarget(clips[static_cast<size_t>(clip)].area, origin, direction, straight);
            if (inside) hits.push_back({Ref<SceneObject>(it->object), screenPoint, group.sortingOrder, it->depth});
        }
    }
    return hits;
}

SceneObject* EventSystem::Raycast(glm::vec2 screenPoint) {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front().object.Get();
}

}  // namespace slidekit::platform
