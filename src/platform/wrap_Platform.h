#pragma once
// Entry points of the engine layer's script glue (one per exposed class).
struct lua_State;

namespace slidekit::platform {

// `SceneObject` and `Component`: identity and component look-up.
void OpenSceneObject(lua_State* L);
// `Application`: version, identifier, platform, system language; Quit() ends the run.
void OpenApplication(lua_State* L);

}  // namespace slidekit::platform
