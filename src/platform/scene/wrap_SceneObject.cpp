// Scene objects and components as scripts see them: read-only identity and a
// component look-up. Scripts change them through the behaviour's functions.
#include "platform/scene/SceneObject.h"
#include "platform/wrap_Platform.h"
#include "script/LuaBind.h"

namespace slidekit::platform {

namespace {

// Like the other getters here, this takes the receiver through Args::Self, pushes one value and
// returns 1, the number of results Lua should take from the stack. Lua copies the string, so the
// script's value doesn't depend on the object's lifetime.
int SceneObject_name(lua_State* L) {
    script::Args args(L);
    lua_pushstring(L, args.Self<platform::SceneObject>().Name().c_str());
    return 1;
}
int SceneObject_instanceId(lua_State* L) {
    script::Args args(L);
    lua_pushinteger(L, args.Self<platform::SceneObject>().InstanceId());
    return 1;
}
int SceneObject_activeSelf(lua_State* L) {
    script::Args args(L);
    lua_pushboolean(L, args.Self<platform::SceneObject>().ActiveSelf());
    return 1;
}
int SceneObject_isDestroyed(lua_State* L) {
    script::Args args(L);
    lua_pushboolean(L, args.Self<platform::SceneObject>().IsDestroyed());
    return 1;
}
// The result may be null for an object at the top of the scene; the doc table below promises
// scripts nil there.
int SceneObject_parent(lua_State* L) {
    script::Args args(L);
    script::PushSharedFromThis(L, args.Self<platform::SceneObject>().Parent());
    return 1;
}
int SceneObject_childCount(lua_State* L) {
    script::Args args(L);
    lua_pushinteger(L, args.Self<platform::SceneObject>().ChildCount());
    return 1;
}
int SceneObject_GetComponent(lua_State* L) {
    script::Args args(L);
    auto& self = args.Self<platform::SceneObject>();
    // A destroyed object gives a null component without being searched, and kindName isn't even
    // read then. The name is argument 2 because the object itself is argument 1, as in
    // object:GetComponent("Transform").
    script::PushSharedFromThis(L, self.IsDestroyed() ? nullptr : self.GetComponent(args.String(2, "kindName")));
    return 1;
}

int Component_sceneObject(lua_State* L) {
    script::Args args(L);
    script::PushSharedFromThis(L, args.Self<platform::Component>().GetSceneObject());
    return 1;
}
int Component_kindName(lua_State* L) {
    script::Args args(L);
    std::string_view kind = args.Self<platform::Component>().KindName();
    // A string_view need not end in a zero byte, so the length goes along with the pointer.
    lua_pushlstring(L, kind.data(), kind.size());
    return 1;
}
int Component_instanceId(lua_State* L) {
    script::Args args(L);
    lua_pushinteger(L, args.Self<platform::Component>().InstanceId());
    return 1;
}

// The null pair ends the list in Lua's usual way; new entries go above it.
const luaL_Reg sceneObjectMethods[] = {{"GetComponent", SceneObject_GetComponent}, {nullptr, nullptr}};
// These take nothing but the receiver, unlike GetComponent, which needs an argument and so is
// listed as a method.
const luaL_Reg sceneObjectProperties[] = {
    {"name", SceneObject_name},
    {"instanceId", SceneObject_instanceId},
    {"activeSelf", SceneObject_activeSelf},
    {"isDestroyed", SceneObject_isDestroyed},
    {"parent", SceneObject_parent},
    {"childCount", SceneObject_childCount},
    {nullptr, nullptr},
};
const luaL_Reg componentProperties[] = {
    {"sceneObject", Component_sceneObject},
    {"kindName", Component_kindName},
    {"instanceId", Component_instanceId},
    {nullptr, nullptr},
};

// Each row gives name, parameters, result and description; a question mark after a type means the
// result can be nil. Nothing here ties the rows to the tables above, so a renamed or added entry
// must be changed in both.
const script::FunctionDoc sceneObjectDocs[] = {
    {"GetComponent", "kindName: string", "Component?", "The component of that kind on the object."},
    {"name", "", "string", "The object's name."},
    {"instanceId", "", "integer", "Its id, unique among live objects."},
    {"activeSelf", "", "boolean", "Its own active flag."},
    {"isDestroyed", "", "boolean", "Whether it has been destroyed."},
    {"parent", "", "SceneObject?", "Its parent; nil at the top of the scene."},
    {"childCount", "", "integer", "How many children it has."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc componentDocs[] = {
    {"sceneObject", "", "SceneObject?", "The object it sits on."},
    {"kindName", "", "string", "Its kind, as templates name it."},
    {"instanceId", "", "integer", "Its id."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenSceneObject(lua_State* L) {
    script::RegisterClass<platform::SceneObject>(
        L, script::ClassDef{"SceneObject", sceneObjectMethods, sceneObjectProperties, nullptr, nullptr, sceneObjectDocs});
    // Component has properties only, so its methods slot is null.
    script::RegisterClass<platform::Component>(L, script::ClassDef{"Component", nullptr, componentProperties, nullptr, nullptr, componentDocs});
}

}  // namespace slidekit::platform
