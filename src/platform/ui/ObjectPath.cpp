/*
 * Turns a link between two scene objects into a relative path and back. Set stores a path when
 * both share a root and a direct reference otherwise; Resolve uses the path if there is one.
 * Between writes the steps up and down the tree, and Follow walks them.
 */
#include "platform/ui/ObjectPath.h"

#include <vector>

namespace slidekit::platform {

void ObjectPath::Set(const SceneObject* from, SceneObject* target) {
    path.clear();
    direct = nullptr;
    if (!target) return;
    if (from && const_cast<SceneObject*>(from)->Root() == target->Root()) path = Between(*from, *target);
    else direct = Ref<SceneObject>(target);
}

SceneObject* ObjectPath::Resolve(const SceneObject* from) const {
    if (!path.empty()) return Follow(from, path);
    return direct.Get();
}

std::string ObjectPath::Between(const SceneObject& from, const SceneObject& target) {
    // Climb from `from` to the nearest object that holds `target`, then down.
    std::string up;
    const SceneObject* base = &from;
    while (base && !target.IsChildOf(base)) {
        up += up.empty() ? ".." : "/..";
        base = base->Parent();
    }
    if (!base) return {};
    std::vector<const std::string*> down;
    for (const SceneObject* at = &target; at != base; at = at->Parent()) down.push_back(&at->Name());
    // From A/B to A/C, up is ".." with A as the base and down holds C, giving "../C".
    std::string result = up;
    for (auto it = down.rbegin(); it != down.rend(); ++it) result += (result.empty() ? "" : "/") + **it;
    return result.empty() ? "." : result;
}

SceneObject* ObjectPath::Follow(const SceneObject* from, std::string_view path) {
    auto* at = const_cast<SceneObject*>(from);
    // A step that yields null ends the walk with null; "." and empty parts stay in place.
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part == "..") at = at->Parent();
        else if (part != "." && !part.empty()) at = at->FindChild(part);
    }
    return IsAlive(at) ? at : nullptr;
}

}  // namespace slidekit::platform
