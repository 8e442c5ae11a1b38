// The resources manager as scripts see it (Modules.resourceManager).
#include "core/modules/ModuleManager.h"
#include "platform/scene/SceneObject.h"
#include "resources/ResourcesManager.h"
#include "resources/wrap_Resources.h"
#include "script/LuaBind.h"

namespace slidekit::resources {

namespace {

// InstantiateSceneObjectWithCallback(assetName, onInstantiated): the copy's
// root object reaches onInstantiated(object) in a later frame.
int InstantiateSceneObjectWithCallback(lua_State* L) {
    script::Args args(L);
    auto& self = args.Self<resources::ResourcesManager>();
    // A nil name is passed on as an empty string instead of raising an argument error here, which
    // leaves the answer to the manager.
    std::string name = args.IsNil(2) ? std::string() : args.String(2, "assetName");
    std::optional<script::ScriptFunction> callback = args.OptionalFunction(3, "onInstantiated");
    core::Callback<void(platform::SceneObject*)> onInstantiated;
    if (callback)
        onInstantiated =
            core::Callback<void(platform::SceneObject*)>::Unique([callback](platform::SceneObject* object) {
                // Stays empty when there is no object, so the script function is still called and
                // can tell that no copy was made.
                script::ScriptValue value;
                if (object)
                    value =
                        script::HostObject{object, &script::BindingOf<platform::SceneObject>(),
                                           std::static_pointer_cast<platform::SceneObject>(object->shared_from_this())};
                callback->Call({value});
            });
    // Level 1 is the function that called this one, so for a script this pushes its position, such
    // as "level.lua:12:", or an empty string when Lua does not know it.
    luaL_where(L, 1);
    // Copied before the pop, because Lua may free the string once it is off the stack.
    std::string callSite = lua_tostring(L, -1);
    lua_pop(L, 1);
    self.InstantiateSceneObjectWithCallback(name, onInstantiated, std::move(callSite));
    return 0;
}

int resourceManager(lua_State* L) {
    // The module is looked up on each read, so a script that read nil before start-up gets the
    // manager when it reads again later.
    script::PushObject(L, core::ModuleManager::GetModule<ResourcesManager>());
    return 1;
}

const luaL_Reg methods[] = {
    {"InstantiateSceneObjectWithCallback", InstantiateSceneObjectWithCallback},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"InstantiateSceneObjectWithCallback", "assetName: string, onInstantiated: function?", "", "Copies the template into the scene; onInstantiated(object) gets the copy in a later frame."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc moduleDoc = {"resourceManager", "", "ResourcesManager?", "Assets by logical name (nil before start-up)."};

}  // namespace

void OpenResourcesManager(lua_State* L) {
    script::RegisterClass<resources::ResourcesManager>(L, script::ClassDef{"ResourcesManager", methods, nullptr, nullptr, nullptr, docs});
    script::AddStaticProperty(L, "Modules", "resourceManager", resourceManager, &moduleDoc);
}

}  // namespace slidekit::resources
