/*
 * Builds, moves, copies and destroys the nodes of the scene tree and tells their behaviours what
 * that means for them. Ownership runs downwards through shared pointers, while the links to
 * parent, scene and owner are raw and have to be cleared when the upper end goes away. A change of
 * placement or activity ends in RefreshBehaviours, which compares each behaviour's wanted state
 * with what it was last told and sends the difference through SceneManager. Handlers may change
 * the tree during a walk, so notifications go over copied lists of owning pointers.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/LogConsole.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

namespace slidekit::platform {

namespace {

void CollectTree(const std::shared_ptr<SceneObject>& root, std::vector<std::shared_ptr<SceneObject>>& out) {
    out.push_back(root);
    for (int i = 0; i < root->ChildCount(); ++i)
        CollectTree(std::static_pointer_cast<SceneObject>(root->GetChild(i)->shared_from_this()), out);
}

// Lists the subtree with parents before their children, and keeps each node alive while the caller
// runs handlers. The root must already be owned by a shared pointer, or shared_from_this throws.
std::vector<std::shared_ptr<SceneObject>> TreeOf(SceneObject& root) {
    std::vector<std::shared_ptr<SceneObject>> out;
    CollectTree(std::static_pointer_cast<SceneObject>(root.shared_from_this()), out);
    return out;
}

SceneObject* FindInTree(SceneObject& object, std::string_view name) {
    // A match that is inactive does not end the search, so an active object of the same name
    // further on is still found.
    if (object.Name() == name && object.ActiveInHierarchy()) return &object;
    for (int i = 0; i < object.ChildCount(); ++i)
        if (auto* found = FindInTree(*object.GetChild(i), name)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<SceneObject> SceneObject::Create(std::string name, bool rectTransform) {
    auto object = CreateDetached(std::move(name), rectTransform);
    SceneManager::Instance().ActiveScene().AddRoot(object);
    return object;
}

std::shared_ptr<SceneObject> SceneObject::CreateDetached(std::string name, bool rectTransform) {
    return std::make_shared<SceneObject>(std::move(name), rectTransform);
}

SceneObject::SceneObject(std::string name, bool rectTransform) : EngineObject(std::move(name)) {
    std::shared_ptr<Transform> t;
    if (rectTransform)
        t = std::make_shared<RectTransform>();
    else
        t = std::make_shared<Transform>();
    t->owner = this;
    transform = t.get();
    components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Whoever still holds a component or a child sees it ownerless, not dangling.
    for (auto& c : components) c->owner = nullptr;
    for (auto& child : children) child->parent = nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active || IsDestroyed()) return;
    activeSelf = active;
    RefreshBehaviours();
}

bool SceneObject::ActiveInHierarchy() const {
    const SceneObject* o = this;
    for (; o; o = o->parent) {
        if (!o->activeSelf || o->IsDestroyed()) return false;
        if (!o->parent) break;
    }
    // The loop stops on the root, the only node that carries a scene. A detached tree has none and
    // so counts as inactive, which is why its behaviours get no OnCreate.
    return o && o->scene && o->scene->IsLoaded();
}

Scene* SceneObject::GetScene() const {
    if (IsDestroyed()) return nullptr;
    const SceneObject* o = this;
    while (o->parent) o = o->parent;
    return o->scene;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent) o = o->parent;
    return o;
}

// An object counts as its own child here; SetParent relies on that to refuse an object as its own
// parent.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (o == ancestor) return true;
    return false;
}

// Sends no notifications. The list entry may be the last owner, and the links are still written
// after it is erased, so the caller must hold a shared pointer.
void SceneObject::Detach() {
    auto drop = [this](std::vector<std::shared_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        if (it != list.end()) list.erase(it);
    };
    if (parent) {
        drop(parent->children);
        parent = nullptr;
    } else if (scene) {
        drop(scene->roots);
        scene = nullptr;
    }
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (IsDestroyed() || (newParent && newParent->IsDestroyed())) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::ErrorFormat("SetParent: '{0}' cannot become a child of itself or of its descendant '{1}'",
                         {Name(), newParent->Name()});
        return;
    }
    // A null parent changes nothing for an object that is already a root in a scene, but goes on
    // for a detached root, which then joins the active scene.
    if (newParent == parent && (newParent || scene)) return;

    // World values and the current scene are read through the old parent, so they are taken before
    // Detach cuts that link.
    glm::vec3 position = transform->Position();
    glm::quat rotation = transform->Rotation();
    glm::vec3 scale = transform->LossyScale();
    Scene* targetScene = nullptr;
    if (!newParent) targetScene = GetScene() ? GetScene() : &SceneManager::Instance().ActiveScene();

    auto keep = std::static_pointer_cast<SceneObject>(shared_from_this());
    Detach();
    if (newParent) {
        parent = newParent;
        newParent->children.push_back(keep);
    } else {
        scene = targetScene;
        targetScene->roots.push_back(keep);
    }
    if (worldPositionStays) {
        transform->SetRotation(rotation);
        transform->SetPosition(position);
        // The local scale is the world scale divided by the parent's, per axis: world 6 under a
        // parent of 2 gives 3. An axis where the parent is 0 is left undivided, so 6 stays 6
        // rather than becoming infinite.
        glm::vec3 parentScale = parent ? parent->transform->LossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] != 0.0f) scale[i] /= parentScale[i];
        transform->SetLocalScale(scale);
    }
    // Runs after the transform is settled, so handlers see the final placement. A move between two
    // active parents sends nothing, as the wanted state is unchanged.
    RefreshBehaviours();
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children[static_cast<size_t>(index)].get();
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (auto& child : children)
        if (child->Name() == childName) return child.get();
    return nullptr;
}

int SceneObject::SiblingIndex() const {
    const auto* list = parent ? &parent->children : scene ? &scene->roots : nullptr;
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    auto* list = parent ? &parent->children : scene ? &scene->roots : nullptr;
    if (!list || list->empty()) return;
    int from = SiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto self = (*list)[static_cast<size_t>(from)];
    list->erase(list->begin() + from);
    // The index counts positions after the removal. Moving A to 2 in A B C D leaves B C D, then
    // gives B C A D; a huge index is clamped to 3 and lands at the end.
    list->insert(list->begin() + to, std::move(self));
}

RectTransform* SceneObject::GetRectTransform() const { return dynamic_cast<RectTransform*>(transform); }

RectTransform& SceneObject::UseRectTransform() {
    if (auto* rect = GetRectTransform()) return *rect;
    auto rect = std::make_shared<RectTransform>();
    glm::vec3 p = transform->LocalPosition();
    rect->SetAnchoredPosition({p.x, p.y});
    rect->SetLocalPosition(p);
    rect->SetLocalRotation(transform->LocalRotation());
    rect->SetLocalScale(transform->LocalScale());
    rect->owner = this;
    // The old transform is marked destroyed, so a Ref to it reads as absent and holders must fetch
    // the new one. This comes before slot 0 is overwritten, which may free it.
    components[0]->owner = nullptr;
    components[0]->MarkDestroyed();
    transform = rect.get();
    components[0] = std::move(rect);
    return *GetRectTransform();
}

void SceneObject::Attach(std::shared_ptr<Component> component) {
    if (!component) return;
    if (dynamic_cast<Transform*>(component.get()))
        throw std::invalid_argument("scene object '" + Name() + "' already has its transform");
    if (component->owner)
        throw std::invalid_argument("component is already on scene object '" + component->owner->Name() + "'");
    component->owner = this;
    components.push_back(component);
    // On an active object OnCreate and OnEnable run in here, before AddComponent returns, so they
    // don't see values the caller sets on the returned pointer.
    if (auto* b = dynamic_cast<Behaviour*>(component.get())) SyncBehaviour(*b, ActiveInHierarchy());
}

Component* SceneObject::AddComponent(std::string_view kindName) {
    const auto* kind = ComponentRegistry::Find(kindName);
    if (!kind || !kind->create) {
        Log::ErrorFormat("AddComponent: '{0}' is not a component kind that can be added", {kindName});
        return nullptr;
    }
    auto component = kind->create();
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

Component* SceneObject::GetComponent(std::string_view kindName) const {
    const auto* kind = ComponentRegistry::Find(kindName);
    if (!kind) return nullptr;
    for (auto& c : components)
        if (!c->IsDestroyed() && kind->matches(*c)) return c.get();
    return nullptr;
}

// Sends what is needed to match the behaviour to its object. OnCreate comes once, at the first
// activation, even if the behaviour itself is disabled. An object switched on, off and on again
// gives OnCreate, OnEnable, OnDisable, OnEnable. Each flag is set before its call, so a handler
// that triggers another refresh is not notified twice.
void SceneObject::SyncBehaviour(Behaviour& b, bool objectActive) {
    if (b.IsDestroyed()) return;
    auto keep = b.shared_from_this();
    if (objectActive && !b.created) {
        b.created = true;
        SceneManager::Instance().Track(b);
        SceneManager::Notify(b, &Behaviour::OnCreate, "OnCreate");
    }
    // Read only now, because OnCreate may have disabled the behaviour or deactivated its object.
    bool want = b.IsActiveAndEnabled();
    if (want && !b.enableNotified) {
        b.enableNotified = true;
        SceneManager::Notify(b, &Behaviour::OnEnable, "OnEnable");
    } else if (!want && b.enableNotified) {
        b.enableNotified = false;
        SceneManager::Notify(b, &Behaviour::OnDisable, "OnDisable");
    }
}

void SceneObject::RefreshBehaviours() {
    for (auto& object : TreeOf(*this)) {
        // Handlers may add or remove components, so a copy is walked, and the object's activity is
        // asked anew for each behaviour.
        auto snapshot = object->components;
        for (auto& c : snapshot)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                SyncBehaviour(*b, object->ActiveInHierarchy());
    }
}

std::shared_ptr<SceneObject> SceneObject::CopyTree() const {
    auto copy = std::make_shared<SceneObject>(Name(), false);
    copy->activeSelf = activeSelf;
    // The plain transform made by the constructor is discarded, so that the clone of the
    // original's transform, plain or rectangular, takes slot 0. The transform pointer is stale
    // until it is set again below.
    copy->components.clear();
    for (auto& c : components) {
        if (c->IsDestroyed()) continue;
        auto cloned = c->Clone();
        cloned->owner = copy.get();
        copy->components.push_back(std::move(cloned));
    }
    copy->transform = static_cast<Transform*>(copy->components.front().get());
    for (auto& child : children) {
        if (child->IsDestroyed()) continue;
        // Recursing here rather than through Instantiate keeps the children's names without the
        // clone suffix.
        auto childCopy = child->CopyTree();
        childCopy->parent = copy.get();
        copy->children.push_back(std::move(childCopy));
    }
    return copy;
}

std::shared_ptr<SceneObject> SceneObject::Instantiate(const SceneObject& original, SceneObject* parent) {
    if (original.IsDestroyed())
        throw std::invalid_argument("Instantiate: scene object '" + original.Name() + "' is destroyed");
    auto copy = original.CopyTree();
    copy->SetName(original.Name() + "(Clone)");
    // The copy is linked directly, not through SetParent, which would by default recompute its
    // local values. A destroyed parent is treated like none.
    if (parent && !parent->IsDestroyed()) {
        copy->parent = parent;
        parent->children.push_back(copy);
        copy->RefreshBehaviours();
    } else {
        SceneManager::Instance().ActiveScene().AddRoot(copy);
    }
    return copy;
}

void SceneObject::Destroy(EngineObject* object) {
    if (IsAlive(object)) SceneManager::Instance().DestroyAtEndOfFrame(object);
}

void SceneObject::DestroyImmediate(EngineObject* object) {
    if (!IsAlive(object)) return;
    if (auto* so = dynamic_cast<SceneObject*>(object)) {
        so->DestroyTree();
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->owner)
            c->owner->DestroyComponent(*c);
        else
            c->MarkDestroyed();
    } else {
        object->MarkDestroyed();
    }
}

void SceneObject::DestroyComponent(Component& component) {
    if (&component == transform) {
        Log::ErrorFormat("Destroy: the transform of '{0}' cannot be destroyed", {Name()});
        return;
    }
    // The erase below may drop the last owner while the component is still written to, so this
    // pointer holds it.
    auto keep = component.shared_from_this();
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        if (b->enableNotified) {
            b->enableNotified = false;
            SceneManager::Notify(*b, &Behaviour::OnDisable, "OnDisable");
        }
        // A behaviour whose object was never active got no OnCreate and so gets no OnDestroy.
        if (b->created && !b->destroyNotified) {
            b->destroyNotified = true;
            SceneManager::Notify(*b, &Behaviour::OnDestroy, "OnDestroy");
        }
    }
    component.MarkDestroyed();
    component.OnRemoved();
    std::erase_if(components, [&](auto& c) { return c.get() == &component; });
    component.owner = nullptr;
}

void SceneObject::DestroyTree() {
    auto tree = TreeOf(*this);
    // Marked first so that handlers cannot destroy or re-enter this subtree.
    auto behavioursOf = [](SceneObject& o) {
        std::vector<std::shared_ptr<Behaviour>> list;
        for (auto& c : o.components)
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c)) list.push_back(std::move(b));
        return list;
    };
    // From here the subtree counts as inactive and in no scene, yet its components still read as
    // present. Handlers can therefore look up their neighbours until both passes, OnDisable for
    // the whole subtree and then OnDestroy, are over.
    for (auto& o : tree) o->MarkDestroyed();
    for (auto& o : tree)
        for (auto& b : behavioursOf(*o))
            if (b->enableNotified) {
                b->enableNotified = false;
                SceneManager::Notify(*b, &Behaviour::OnDisable, "OnDisable");
            }
    for (auto& o : tree)
        for (auto& b : behavioursOf(*o))
            if (b->created && !b->destroyNotified) {
                b->destroyNotified = true;
                SceneManager::Notify(*b, &Behaviour::OnDestroy, "OnDestroy");
            }
    for (auto& o : tree)
        for (auto& c : o->components) c->MarkDestroyed();
    for (auto& o : tree) {
        auto snapshot = o->components;
        for (auto& c : snapshot) c->OnRemoved();
    }
    // Only the top node is unlinked. Its descendants stay attached to it and are freed with it
    // once nobody holds them.
    Detach();
}

SceneObject* SceneObject::Find(std::string_view name) {
    auto& manager = SceneManager::Instance();
    for (int i = 0; i < manager.SceneCount(); ++i)
        for (auto* root : manager.GetSceneAt(i)->Roots())
            if (auto* found = FindInTree(*root, name)) return found;
    return nullptr;
}

}  // namespace slidekit::platform
