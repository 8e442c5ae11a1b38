// The resources manager as scripts see it (Modules.resourceManager).
#include "platform/scene/SceneObject.h"
#include "resources/ResourcesManager.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

// InstantiateSceneObjectWithCallback(assetName, onInstantiated): the copy's root
// object reaches onInstantiated(object) in a later frame.
int InstantiateSceneObjectWithCallback(lua_State* L) {
    Args args(L);
    auto& self = args.Self<resources::ResourcesManager>();
    // A nil name is turned into an empty string and passed on, so it raises no argument error
    // here.
    std::string name = args.IsNil(2) ? std::string() : args.String(2, "assetName");
    std::optional<ScriptFunction> callback = args.OptionalFunction(3, "onInstantiated");
    // Stays empty when the script gives no function; the manager is still called, so the request
    // is made either way.
    core::Callback<void(platform::SceneObject*)> onInstantiated;
    if (callback)
        onInstantiated = core::Callback<void(platform::SceneObject*)>::Unique([callback](platform::SceneObject* object) {
            // A null object leaves the value empty, and the script function is still called with
            // one argument. For a live object the handle carries a shared pointer, so the script's
            // reference keeps the C++ object in memory.
            ScriptValue value;
            if (object)
                value = HostObject{object, &BindingOf<platform::SceneObject>(),
                                   std::static_pointer_cast<platform::SceneObject>(object->shared_from_this())};
            callback->Call({value});
        });
    // The lambda above holds its own copy of the script function, since it runs after this call
    // has returned.
    self.InstantiateSceneObjectWithCallback(name, onInstantiated);
    return 0;
}

const luaL_Reg methods[] = {
    {"InstantiateSceneObjectWithCallback", InstantiateSceneObjectWithCallback},
    {nullptr, nullptr},
};

}  // namespace

void OpenResourcesManager(lua_State* L) {
    RegisterClass<resources::ResourcesManager>(L, ClassDef{"ResourcesManager", methods});
}

}  // namespace slidekit::script
