#pragma once
// Entry points of the UI helpers' script glue (one per exposed class).
struct lua_State;

namespace slidekit::ui {

// `MathfUtility.GetProbability`, `.HexToColor`, `.ColorToHex`.
void OpenMathfUtility(lua_State* L);
// `UI3DUtility.Set3DPosition`, `.Set3DPositionWithScreenPosition`; needs LuaBehaviour first.
void OpenUI3DUtility(lua_State* L);
// `GetSafeArea.Get`.
void OpenGetSafeArea(lua_State* L);

}  // namespace slidekit::ui
