#pragma once
// Entry points of the script host's own glue (one per exposed class); the
// program adds them to the glue list before any other subsystem's. The function
// families (script/api) are built into slidekit_script_api_lua.
struct lua_State;

namespace slidekit::script {

// `Modules`: a class table whose read-only static properties reach the modules.
// Subsystems add their accessor with AddStaticProperty(L, "Modules", ...), so
// this comes first.
void OpenModules(lua_State* L);
// `LuaScriptManager`: the script host object (CallLuaFunction, GetLuaTable).
void OpenLuaScriptManager(lua_State* L);
// `LuaBehaviour` and its members; needs Component and LuaScriptManager first.
void OpenLuaBehaviour(lua_State* L);

// The tween functions on LuaBehaviour (DOLocalMove, ...) and the class `Tween`
// of the sequences they return; needs LuaBehaviour first.
void OpenTweens(lua_State* L);
// `RandomFall.Play(behaviour, OnComplate, functionOwner)`.
void OpenRandomFall(lua_State* L);
// The object, transform, rectangle, image, text, canvas, animation and video
// functions on LuaBehaviour and in their LuaBehaviourExtensions_* tables; needs
// LuaBehaviour first.
void OpenObjectFunctions(lua_State* L);
// The widget-event families (LuaBehaviourExtensions_Button, _Toggle, _Slider,
// _Scrollbar, _ScrollRect, _Dropdown, _InputField, _EventHandler) as family
// tables and LuaBehaviour methods; needs LuaBehaviour and SceneObject first.
void OpenWidgetEvents(lua_State* L);
// The list-view functions on LuaBehaviour (SetInfiniteScrollItemCount, ...),
// also as the table LuaBehaviour_InfiniteScroll; needs LuaBehaviour first.
void OpenInfiniteScroll(lua_State* L);
// SetUI3DCamera and RenderUI3D on LuaBehaviour, also as the table LuaBehaviour_UI3D.
void OpenUI3DFunctions(lua_State* L);

}  // namespace slidekit::script
