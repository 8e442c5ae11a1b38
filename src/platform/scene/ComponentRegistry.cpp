/*
 * Keeps one process-wide list of component kinds, filled with the built-in ones on first use, then
 * extended or overwritten by name through Add. Lookups walk it from the front under the same lock,
 * by name or by a component's runtime class. The pointers they return stay usable because kinds
 * are never removed.
 */
#include "platform/scene/ComponentRegistry.h"

#include <deque>
#include <mutex>

#include "platform/scene/Transform.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/UiKinds.h"

namespace slidekit::platform {

namespace {

struct Registry {
    std::mutex lock;  // guards kinds: libraries may register from any thread at start-up
    std::deque<ComponentRegistry::Kind> kinds;  // deque: Find hands out stable pointers
};

Registry& TheRegistry() {
    // Allocated once and never deleted, so lookups made while other statics are being destroyed
    // still find it.
    static Registry* registry = [] {
        auto* r = new Registry;
        // The transforms are part of every object; templates set them through their
        // own entries, so they cannot be added as components.
        r->kinds.push_back({"Transform", std::type_index(typeid(Transform)), nullptr,
                            [](const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; }});
        r->kinds.push_back({"RectTransform", std::type_index(typeid(RectTransform)), nullptr,
                            [](const Component& c) { return dynamic_cast<const RectTransform*>(&c) != nullptr; }});
        // The engine's own components that templates place.
        r->kinds.push_back({"TweenAnimation", std::type_index(typeid(TweenAnimation)),
                            [] { return std::make_shared<TweenAnimation>(); },
                            [](const Component& c) { return dynamic_cast<const TweenAnimation*>(&c) != nullptr; }});
        // Pushes straight into the list, because Add would enter TheRegistry again while its
        // static is still being initialised, which is undefined behaviour.
        AddUiKinds([r](ComponentRegistry::Kind kind) { r->kinds.push_back(std::move(kind)); });
        return r;
    }();
    return *registry;
}

}  // namespace

void ComponentRegistry::Add(Kind kind) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (auto& k : r.kinds)
        if (k.name == kind.name) {
            // Overwriting in place keeps the entry's address and position, so pointers from
            // earlier lookups show the new kind.
            k = std::move(kind);
            return;
        }
    r.kinds.push_back(std::move(kind));
}

const ComponentRegistry::Kind* ComponentRegistry::Find(std::string_view name) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (auto& k : r.kinds)
        if (k.name == name) return &k;
    return nullptr;
}

const ComponentRegistry::Kind* ComponentRegistry::KindOf(const Component& component) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.lock);
    std::type_index own(typeid(component));
    for (auto& k : r.kinds)
        if (k.type == own) return &k;
    // Reached when the exact class is not registered; the earliest matching entry wins, so
    // registration order decides when several kinds fit.
    for (auto& k : r.kinds)
        if (k.matches(component)) return &k;
    return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() {
    auto& r = TheRegistry();
    std::lock_guard guard(r.lock);
    std::vector<std::string> names;
    for (auto& k : r.kinds) names.push_back(k.name);
    return names;
}

}  // namespace slidekit::platform
