#pragma once
// A reference from a component to another object, kept as a path relative to
// the component's own object ("Viewport/Content", "../Label", "" for none), so
// a copy of the tree refers into the copy and templates read and write it.
#include <string>
#include <string_view>

#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

class ObjectPath {
public:
    const std::string& Path() const { return path; }
    void SetPath(std::string value) {
        path = std::move(value);
        direct = nullptr;
    }
    // From code: a path when `target` is in the same tree as `from`, else the
    // object itself (then copies keep pointing at it).
    void Set(const SceneObject* from, SceneObject* target);
    bool Empty() const { return path.empty() && !direct; }

    // The object, or null when the path leads nowhere or it is destroyed.
    SceneObject* Resolve(const SceneObject* from) const;
    template <typename T>
    T* Component(const SceneObject* from) const {
        auto* object = Resolve(from);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // `target` seen from `from`: "Child/Grandchild", "../Sibling", "." for itself.
    static std::string Between(const SceneObject& from, const SceneObject& target);
    static SceneObject* Follow(const SceneObject* from, std::string_view path);

private:
    std::string path;
    Ref<SceneObject> direct;
};

}  // namespace slidekit::platform
