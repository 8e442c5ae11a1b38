#pragma once
// A node of the scene tree: a name, an own active flag, a transform, components
// and ordered children. Objects are owned by their parent, or by their scene when
// they are roots; a tree that is in no scene (a template loaded from the store)
// is owned by whoever holds it and never receives behaviour notifications.
//
// Destroyed objects are detached at once and read as absent through Ref<T> and
// IsAlive(); a raw pointer is only for use within the current call.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace slidekit::platform {

class Scene;

class SceneObject final : public EngineObject {
public:
    // A new object at the root of the active scene.
    static std::shared_ptr<SceneObject> Create(std::string name, bool rectTransform = false);
    // A new object in no scene (templates, trees built before they are placed).
    static std::shared_ptr<SceneObject> CreateDetached(std::string name, bool rectTransform = false);

    explicit SceneObject(std::string name, bool rectTransform);
    ~SceneObject() override;

    bool ActiveSelf() const { return activeSelf; }
    void SetActive(bool active);
    // Active itself, all parents active, and in a loaded scene.
    bool ActiveInHierarchy() const;

    // The scene of the tree's root; null for a detached tree or a destroyed object.
    Scene* GetScene() const;
    SceneObject* Parent() const { return parent; }
    SceneObject* Root();
    // Re-parents; a null parent makes the object a root of its current scene (the
    // active scene when it has none). With worldPositionStays the world position,
    // rotation and scale are kept, else the local values. A parent that is the
    // object itself or one of its descendants is refused (logged, nothing changes).
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);

    int ChildCount() const { return static_cast<int>(children.size()); }
    SceneObject* GetChild(int index) const;
    // The direct child of that name, or null.
    SceneObject* FindChild(std::string_view childName) const;
    int SiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    bool IsChildOf(const SceneObject* ancestor) const;

    Transform& GetTransform() const { return *transform; }
    // Null unless the object is a UI object.
    RectTransform* GetRectTransform() const;
    // Turns the transform into a rectangle transform, keeping its values.
    RectTransform& UseRectTransform();

    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // By kind name; null (with an error line) when the kind is unknown.
    Component* AddComponent(std::string_view kindName);
    // Takes a component made elsewhere (templates, copies).
    void Attach(std::shared_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) found.push_back(t);
        return found;
    }
    // By kind name, on this object only; subclasses of the kind match too.
    Component* GetComponent(std::string_view kindName) const;
    // Depth-first pre-order through this object and its descendants.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || ActiveInHierarchy())
            if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

    // A deep copy of `original` with its components' values; the copy's root is
    // named original's name + "(Clone)". With a parent the copy becomes its child
    // with the original's local values, else a root of the active scene.
    static std::shared_ptr<SceneObject> Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

    // Destroys an object (with its subtree) or a component at the end of the frame.
    static void Destroy(EngineObject* object);
    // Destroys at once: disable and destroy notifications, then detached.
    static void DestroyImmediate(EngineObject* object);

    // The first object of that name that is active in the hierarchy, searched in
    // every loaded scene in depth-first pre-order; null when none is.
    static SceneObject* Find(std::string_view name);

private:
    friend class Scene;
    friend class SceneManager;
    friend class Behaviour;

    std::shared_ptr<SceneObject> CopyTree() const;
    void Detach();  // from parent or scene; caller keeps it alive
    void DestroyComponent(Component& component);
    void DestroyTree();
    // Brings every behaviour of the subtree in line with the activity of its object.
    void RefreshBehaviours();
    static void SyncBehaviour(Behaviour& behaviour, bool objectActive);

    bool activeSelf = true;
    SceneObject* parent = nullptr;
    Scene* scene = nullptr;  // set on roots only
    std::vector<std::shared_ptr<SceneObject>> children;
    std::vector<std::shared_ptr<Component>> components;  // components[0] is the transform
    Transform* transform = nullptr;
};

}  // namespace slidekit::platform
