/*
 * Shows, hides, destroys and creates scene objects for scripts. The creating functions load an
 * object by asset name through the behaviour's collector, and the child versions put it under the
 * indexed parent with Place and hand back its LuaBehaviour. The synchronous ones return the result
 * directly. The asynchronous ones start a coroutine that keeps its behaviour and parent in an
 * AsyncTarget and calls Check again after each wait, before touching either.
 */
#include "script/api/LuaBehaviourExtensions_SceneObject.h"

#include <memory>

#include "core/async/Task.h"
#include "platform/scene/EngineObject.h"
#include "script/LuaBind.h"
#include "script/api/Lookup.h"
#include "script/api/ScriptCallback.h"

namespace slidekit::script {

namespace {

using platform::SceneObject;

// Null without a collector or when the load gives nothing; the callers test for it before placing
// the object.
std::shared_ptr<SceneObject> Copy(LuaBehaviour& behaviour, const std::string& assetName) {
    auto* collector = behaviour.resourceCollector();
    return collector ? collector->GetResourceSync<SceneObject>(assetName) : nullptr;
}

// Places the copy under the parent (keeping its world position) and, when asked, resets its scale.
LuaBehaviour* Place(SceneObject& copy, SceneObject& parent, bool unitScale) {
    // The scale is set after the parent, so whatever the move does to the local scale is
    // overwritten. The result is null when the copy has no LuaBehaviour, yet the copy stays under
    // the parent.
    copy.SetParent(&parent, true);
    if (unitScale) copy.GetTransform().SetLocalScale({1, 1, 1});
    return copy.GetComponent<LuaBehaviour>();
}

// The behaviour and the parent, held weakly across the waits.
struct AsyncTarget {
    std::weak_ptr<platform::EngineObject> behaviour;
    platform::Ref<SceneObject> parent;

    AsyncTarget(LuaBehaviour& b, SceneObject& p) : behaviour(b.shared_from_this()), parent(&p) {}
    // Both still there; else the copy (if any) is destroyed.
    LuaBehaviour* Check(const std::shared_ptr<SceneObject>& copy) const {
        // The lock ends with this function, so the returned pointer does not own the behaviour.
        // Callers must ask again after a wait or a script callback instead of keeping it.
        auto owner = behaviour.lock();
        SceneObject* p = parent.Get();
        if (owner && !owner->IsDestroyed() && p) return static_cast<LuaBehaviour*>(owner.get());
        // The copy was loaded for a parent or behaviour that is now gone; without this it would be
        // left over with nobody to place it.
        if (copy) SceneObject::DestroyImmediate(copy.get());
        return nullptr;
    }
};

ScriptValue BehaviourValue(LuaBehaviour* b) {
    // Null becomes an empty script value. Otherwise the shared pointer inside keeps the
    // behaviour's memory valid while a script holds the value.
    return b ? ScriptValue(HostObject{b, &BindingOf<LuaBehaviour>(), b->shared_from_this()}) : ScriptValue();
}

core::Task<void> CreateOneAsync(AsyncTarget target, std::string assetName, LuaBehaviourExtensions_SceneObject::Callback onCreated) {
    LuaBehaviour* owner = target.Check(nullptr);
    auto* collector = owner ? owner->resourceCollector() : nullptr;
    if (!collector) co_return;
    auto copy = co_await collector->GetResourceAsync<SceneObject>(assetName);
    owner = target.Check(copy);
    // A failed load ends the task without calling onCreated.
    if (!owner || !copy) co_return;
    // The parent needs no null test, since Check has just found it and there is no wait in
    // between. With false the copy keeps the scale that the move leaves it, unlike in
    // CreateManyAsync.
    LuaBehaviour* created = Place(*copy, *target.parent.Get(), false);
    CallWithScript(*owner, onCreated, {BehaviourValue(created)}, "CreateChildAsync callback");
}

core::Task<void> CreateManyAsync(AsyncTarget target, std::string assetName, std::int32_t number,
                                 LuaBehaviourExtensions_SceneObject::Callback onCreated,
                                 LuaBehaviourExtensions_SceneObject::Callback onCreatedAll) {
    // Kept as Lua values so a behaviour destroyed by a callback is never read again.
    ScriptValues created;
    // The loads run one after another, each awaited before the next starts, so the children and
    // their callbacks come in order. With a number of 0 or less the loop is skipped and
    // onCreatedAll gets an empty table.
    for (std::int32_t i = 0; i < number; ++i) {
        // Checked on each round, because the previous onCreated may have destroyed the behaviour
        // or the parent.
        LuaBehaviour* owner = target.Check(nullptr);
        if (!owner) co_return;
        auto* collector = owner->resourceCollector();
        auto copy = co_await collector->GetResourceAsync<SceneObject>(assetName);
        owner = target.Check(copy);
        if (!owner) co_return;
        LuaBehaviour* made = copy ? Place(*copy, *target.parent.Get(), true) : nullptr;
        if (copy) CallWithScript(*owner, onCreated, {BehaviourValue(made)}, "CreateChildrenAsync callback");
        // Added even when the load failed, so that positions match the rounds.
        created.push_back(BehaviourValue(made));
    }
    LuaBehaviour* owner = target.Check(nullptr);
    if (!owner || !onCreatedAll) co_return;
    ScriptTable all = owner->luaScriptManager()->ScriptEnv().NewTable();
    // Script tables count from 1. If the second of three loads fails, keys 1 and 3 are set from
    // the first and third objects and key 2 gets an empty value, so a script should not rely on
    // the table being without gaps.
    for (std::size_t i = 0; i < created.size(); ++i) all.Set(static_cast<std::int64_t>(i + 1), created[i]);
    CallWithScript(*owner, onCreatedAll, {ScriptValue(all)}, "CreateChildrenAsync callback");
}

}  // namespace

void LuaBehaviourExtensions_SceneObject::SetActive(LuaBehaviour& behaviour, std::int32_t id, bool active) {
    if (auto* object = lookup::Object(behaviour, id)) object->SetActive(active);
}

void LuaBehaviourExtensions_SceneObject::IsActive(LuaBehaviour& behaviour, std::int32_t id, bool& active) {
    // Set first, so an id that is not found reads as inactive instead of leaving the caller's old
    // value.
    active = false;
    if (auto* object = lookup::Object(behaviour, id)) active = object->ActiveSelf();
}

void LuaBehaviourExtensions_SceneObject::DestroyChildren(LuaBehaviour& behaviour, std::int32_t id) {
    auto* object = lookup::Object(behaviour, id);
    if (!object) return;
    // The rising index relies on Destroy leaving the child list as it is during the loop. With
    // DestroyImmediate the list would shrink and every second child would be passed over.
    for (int i = 0; i < object->ChildCount(); ++i) SceneObject::Destroy(object->GetChild(i));
}

void LuaBehaviourExtensions_SceneObject::DestroyChildrenObject(LuaBehaviour& behaviour) {
    // Works on the behaviour's own object. DestroyImmediate shortens the child list at once, so
    // the loop takes child 0 until none is left, and it tests each time that the object itself is
    // still alive.
    SceneObject* own = behaviour.GetSceneObject();
    while (platform::IsAlive(own) && own->ChildCount() > 0) SceneObject::DestroyImmediate(own->GetChild(0));
}

LuaBehaviour* LuaBehaviourExtensions_SceneObject::CreateSceneObjectSync(LuaBehaviour& behaviour, std::int32_t id,
                                                                        const std::string& assetName) {
    // The id only has to be found; the copy is not put under that object.
    if (!lookup::Object(behaviour, id)) return nullptr;
    auto copy = Copy(behaviour, assetName);
    if (!copy) return nullptr;
    copy->GetTransform().SetLocalScale({1, 1, 1});
    return copy->GetComponent<LuaBehaviour>();
}

LuaBehaviour* LuaBehaviourExtensions_SceneObject::CreateChildSync(LuaBehaviour& behaviour, std::int32_t id,
                                                                  const std::string& childAssetName) {
    auto* parent = lookup::Object(behaviour, id);
    if (!parent) return nullptr;
    auto copy = Copy(behaviour, childAssetName);
    return copy ? Place(*copy, *parent, true) : nullptr;
}

void LuaBehaviourExtensions_SceneObject::CreateChildAsync(LuaBehaviour& behaviour, std::int32_t id,
                                                          const std::string& childAssetName, Callback OnCreated) {
    auto* parent = lookup::Object(behaviour, id);
    if (!parent) return;
    // Nobody awaits it: a failure is logged when the task ends.
    CreateOneAsync(AsyncTarget(behaviour, *parent), childAssetName, std::move(OnCreated));
}

std::optional<std::vector<LuaBehaviour*>> LuaBehaviourExtensions_SceneObject::CreateChildrenSync(
    LuaBehaviour& behaviour, std::int32_t id, const std::string& childAssetName, std::int32_t number) {
    auto* parent = lookup::Object(behaviour, id);
    if (!parent) return std::nullopt;
    // A negative number counts as 0, since the cast to size_t would otherwise ask for a huge list.
    // An empty list thus means that nothing was asked for, while nullopt means that the parent was
    // not found.
    std::vector<LuaBehaviour*> created(static_cast<std::size_t>(number > 0 ? number : 0), nullptr);
    for (auto& entry : created)
        if (auto copy = Copy(behaviour, childAssetName)) entry = Place(*copy, *parent, true);
    // Has one entry for each requested child; an entry stays null when its load failed or the copy
    // has no LuaBehaviour.
    return created;
}

void LuaBehaviourExtensions_SceneObject::CreateChildrenAsync(LuaBehaviour& behaviour, std::int32_t id,
                                                             const std::string& childAssetName, std::int32_t number,
                                                             Callback OnCreated, Callback OnCreatedAll) {
    auto* parent = lookup::Object(behaviour, id);
    if (!parent) return;
    // The parent is looked up once, here; from then on the task follows that object through its
    // weak reference, not through the id.
    CreateManyAsync(AsyncTarget(behaviour, *parent), childAssetName, number, std::move(OnCreated),
                    std::move(OnCreatedAll));
}

}  // namespace slidekit::script
