/*
 * Ties one bound Lua table to a scene object's subtree. BindSceneObject walks the subtree through
 * Index, which fills a host-side list of object references and two Lua tables, then hands those
 * tables to the script. The script passes ids back, and the lookups and component queries resolve
 * them through that list. InvokeMethod goes the other way and turns a UI event into a call on the
 * bound table. A table must be bound before the subtree can be indexed.
 */
#include "script/LuaBehaviour.h"

#include <stdexcept>
#include <type_traits>
#include <variant>

#include <glm/vec2.hpp>

#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"
#include "platform/scene/ComponentRegistry.h"
#include "resources/ResourceCollector.h"

namespace slidekit::script {

void LuaBehaviour::RegisterKind() { platform::ComponentRegistry::Register<LuaBehaviour>("LuaBehaviour"); }

// Searches from the start again after each erase, so a marker that forms only when its neighbours
// join goes too: "@Row(Clone)(Clone)" gives "Row", and "(Clo(Clone)ne)" gives an empty name.
std::string LuaBehaviour::ScriptSideName(std::string_view objectName) {
    std::string name(objectName);
    std::erase(name, '@');
    static constexpr std::string_view CLONE = "(Clone)";
    for (auto at = name.find(CLONE); at != std::string::npos; at = name.find(CLONE)) name.erase(at, CLONE.size());
    return name;
}

void LuaBehaviour::OnCreate() {
    if (!collector) collector = std::make_unique<resources::ResourceCollector>();
    if (!scriptManager) scriptManager = core::ModuleManager::GetModule<ILuaScriptManager>();
}

void LuaBehaviour::OnDisable() {
    if (collector) collector->Release();
}

void LuaBehaviour::OnDestroy() {
    if (collector) collector->Release();
}

std::string LuaBehaviour::ObjectName() const {
    const platform::SceneObject* own = GetSceneObject();
    return own ? own->Name() : std::string();
}

ScriptEnv& LuaBehaviour::Env() const {
    if (!scriptManager)
        throw std::logic_error("LuaBehaviour on '" + ObjectName() + "': no script host to make tables with");
    return scriptManager->ScriptEnv();
}

// Goes below objects that do not qualify as well, so a marked object is found at any depth;
// parents come before their children.
void LuaBehaviour::Index(platform::SceneObject& object, const std::string& rootName, bool isRoot) {
    const std::string& name = object.Name();
    if (isRoot || name == rootName || (!name.empty() && name.front() == '@')) {
        const std::string scriptName = ScriptSideName(name);
        const std::int32_t id = object.InstanceId();
        // The list's size before the append is the new entry's position; an id already present
        // adds no second entry.
        if (indexOf.emplace(id, sceneObjects.size()).second) sceneObjects.emplace_back(id, platform::Ref(&object));
        // Objects may share a script name, and then the last one visited wins here: "@Icon" with
        // id 5, then "@Icon(Clone)" with id 9, leaves ID.Icon = 9, while NAME holds both ids.
        idTable->Set(scriptName, std::int64_t{id});
        nameTable->Set(std::int64_t{id}, scriptName);
    }
    for (int i = 0; i < object.ChildCount(); ++i) Index(*object.GetChild(i), rootName, false);
}

void LuaBehaviour::BindSceneObject() {
    if (!luaScriptTable)
        throw std::logic_error("LuaBehaviour on '" + ObjectName() +
                               "': BindSceneObject needs a bound script table (BindScript)");
    // A later call, for instance after binding another script table, skips the walk and hands over
    // the same two tables, so objects added since are not in them.
    if (!idTable || !nameTable) {
        ScriptEnv& env = Env();
        idTable = env.NewTable();
        nameTable = env.NewTable();
        if (platform::SceneObject* root = GetSceneObject(); platform::IsAlive(root))
            Index(*root, root->Name(), true);
    }
    luaScriptTable->Set("ID", *idTable);
    luaScriptTable->Set("NAME", *nameTable);
}

platform::SceneObject* LuaBehaviour::GetSceneObject(std::int32_t id) {
    auto it = indexOf.find(id);
    if (it == indexOf.end()) {
        platform::Log::ErrorFormat("{0}没有找到id为{1}的sceneObject", {ObjectName(), id});
        return nullptr;
    }
    return sceneObjects[it->second].second.Get();
}

bool LuaBehaviour::TryGetComponent(std::int32_t id, std::string_view kindName, platform::Component*& component) {
    component = nullptr;
    platform::SceneObject* object = GetSceneObject(id);
    if (!platform::IsAlive(object)) return false;
    component = object->GetComponent(kindName);
    return component != nullptr;
}

// The result tells whether a function was found, not whether it succeeded: a Lua error still gives
// true.
bool LuaBehaviour::InvokeMethod(std::string_view method, const platform::EventValue& argument) {
    if (!luaScriptTable) return false;
    auto function = luaScriptTable->GetFunction(std::string(method));
    if (!function) return false;
    // The table goes first, as the self of a function declared with a colon.
    ScriptValues values{*luaScriptTable};
    std::visit(
        [&](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            // A vec2 becomes two arguments, so (0.5, 1) calls with self, 0.5 and 1.0. An
            // alternative not listed here adds no argument.
            if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string>) values.emplace_back(value);
            else if constexpr (std::is_same_v<V, int>) values.emplace_back(std::int64_t{value});
            else if constexpr (std::is_same_v<V, float>) values.emplace_back(double{value});
            else if constexpr (std::is_same_v<V, glm::vec2>)
                values.insert(values.end(), {double{value.x}, double{value.y}});
        },
        argument);
    // A Lua error stays here, with its traceback: the widget's other listeners still run.
    try {
        function->Call(values);
    } catch (const ScriptError& e) {
        platform::Log::ErrorFormat("'{0}' {1} listener failed: {2}\n{3}",
                                   {ObjectName(), std::string(method), e.what(), e.Traceback()});
    }
    return true;
}

ScriptTable LuaBehaviour::GetIdsWithComponentType(std::string_view kindName) {
    ScriptTable ids = Env().NewTable();
    std::int64_t n = 0;
    // The counter moves only on a match, so the sequence has no holes.
    for (auto& [id, ref] : sceneObjects)
        if (auto* object = ref.Get(); object && object->GetComponent(kindName)) ids.Set(++n, std::int64_t{id});
    return ids;
}

}  // namespace slidekit::script
