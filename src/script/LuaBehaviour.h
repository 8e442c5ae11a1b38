#pragma once
// The behaviour that joins one script table to one scene object and its
// subtree. The script binds its table (BindScript), has the subtree indexed
// (BindSceneObject) and from then on names the indexed objects by their ids,
// read from the ID (name -> id) and NAME (id -> name) tables stored into its table.
//
// Indexed: the root, every descendant whose name begins with "@", and any
// descendant named like the root. The script-side name drops every "@" and
// every "(Clone)".
//
// A template listener whose target carries the behaviour may name a function
// of the bound table: {"target": "../..", "method": "OnTap"} calls
// luaScript:OnTap(value) with the listener's fixed argument or the event's own
// value (none for a click, x and y for a scroll position).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiEvent.h"
#include "resources/IResourceCollector.h"
#include "script/ILuaScriptManager.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviour : public platform::ComponentOf<LuaBehaviour, platform::Behaviour>, public platform::IMethodTarget {
public:
    LuaBehaviour() = default;
    // A copy (instantiate) starts unbound and unindexed, like a new behaviour.
    LuaBehaviour(const LuaBehaviour& other) : ComponentOf(other) {}

    using platform::Component::GetSceneObject;  // the object this behaviour sits on

    // Makes the kind "LuaBehaviour" known to templates.
    static void RegisterKind();
    // The script-side name of a scene object's name.
    static std::string ScriptSideName(std::string_view objectName);

    const std::optional<ScriptTable>& luaScript() const { return luaScriptTable; }
    ILuaScriptManager* luaScriptManager() const { return scriptManager; }
    // Everything this behaviour loads goes through it; given back when the
    // behaviour is disabled and again when it is destroyed.
    resources::IResourceCollector* resourceCollector() const { return collector.get(); }
    // Before creation only: the collector to use instead of a new one.
    void SetResourceCollector(std::unique_ptr<resources::IResourceCollector> c) { collector = std::move(c); }
    // Before creation only: the host to use instead of the module registry's.
    void SetLuaScriptManager(ILuaScriptManager* manager) { scriptManager = manager; }

    void BindScript(ScriptTable table) { luaScriptTable = std::move(table); }
    void UnbindScript() { luaScriptTable.reset(); }
    // Indexes the subtree (once per behaviour) and stores ID and NAME into the
    // bound table; throws std::logic_error when no table is bound.
    void BindSceneObject();

    // The indexed object, or null with the error line "<name>没有找到id为<id>的sceneObject".
    platform::SceneObject* GetSceneObject(std::int32_t id);
    // The component of that kind on the indexed object itself (not its children).
    bool TryGetComponent(std::int32_t id, std::string_view kindName, platform::Component*& component);
    template <typename T>
    bool TryGetComponent(std::int32_t id, T*& component) {
        component = nullptr;
        platform::SceneObject* object = GetSceneObject(id);
        if (!platform::IsAlive(object)) return false;
        component = object->GetComponent<T>();
        return component != nullptr;
    }
    // The ids of indexed objects carrying that kind, in indexing order, as a sequence.
    ScriptTable GetIdsWithComponentType(std::string_view kindName);
    // One entry per indexed object carrying a T, in indexing order; none when no object does.
    template <typename T>
    std::optional<std::vector<T*>> GetAllComponents() {
        std::optional<std::vector<T*>> found;
        for (auto& [id, ref] : sceneObjects)
            if (auto* object = ref.Get())
                if (auto* c = object->template GetComponent<T>()) {
                    if (!found) found.emplace();
                    found->push_back(c);
                }
        return found;
    }

    // Calls the bound table's function of that name, if it has one (see above);
    // a Lua error in it is logged with its traceback.
    bool InvokeMethod(std::string_view method, const platform::EventValue& argument) override;

    // (id, object) in indexing order; destroyed objects stay and read as absent.
    const std::vector<std::pair<std::int32_t, platform::Ref<platform::SceneObject>>>& SceneObjects() const {
        return sceneObjects;
    }

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<std::pair<std::int32_t, platform::Ref<platform::SceneObject>>> sceneObjects;
    std::unordered_map<std::int32_t, std::size_t> indexOf;
    std::optional<ScriptTable> luaScriptTable;
    std::optional<ScriptTable> idTable;
    std::optional<ScriptTable> nameTable;
    ILuaScriptManager* scriptManager = nullptr;
    std::unique_ptr<resources::IResourceCollector> collector;

    void Index(platform::SceneObject& object, const std::string& rootName, bool isRoot);
    ScriptEnv& Env() const;
    // The name of the object the behaviour sits on, for messages (empty once it is gone).
    std::string ObjectName() const;
};

}  // namespace slidekit::script
