#pragma once
// Showing, hiding, making and destroying a behaviour's indexed objects, called by
// scripts as behaviour methods (behaviour:SetActive(id, false)) or from the
// family table with the behaviour first.
//
// Creation copies a template named by its logical name, through the behaviour's
// resource collector. The synchronous forms and CreateChildrenAsync give each copy
// the local scale (1, 1, 1); CreateChildAsync keeps the template's scale. Children
// keep their world position when they are placed under the object. An
// asynchronous creation checks after its wait that the behaviour and the parent
// object still exist: if either was destroyed meanwhile, the fresh copy is
// destroyed and nothing is called back. Callbacks get the behaviour's bound table
// at the moment of the call first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_SceneObject {
public:
    using Callback = std::optional<ScriptFunction>;

    static void SetActive(LuaBehaviour& behaviour, std::int32_t id, bool active);
    // The object's own flag, not whether its parents are active.
    static void IsActive(LuaBehaviour& behaviour, std::int32_t id, bool& active);
    // Every direct child, at the end of the frame (they are still there until then).
    static void DestroyChildren(LuaBehaviour& behaviour, std::int32_t id);
    // Every direct child of the behaviour's own object, at once.
    static void DestroyChildrenObject(LuaBehaviour& behaviour);
    // A copy that is not placed under the id's object (the id must be indexed);
    // its behaviour, or null.
    static LuaBehaviour* CreateSceneObjectSync(LuaBehaviour& behaviour, std::int32_t id, const std::string& assetName);
    static LuaBehaviour* CreateChildSync(LuaBehaviour& behaviour, std::int32_t id, const std::string& childAssetName);
    // OnCreated(luaScript, the copy's behaviour or nil) once the copy is there.
    static void CreateChildAsync(LuaBehaviour& behaviour, std::int32_t id, const std::string& childAssetName,
                                 Callback OnCreated);
    // `number` copies (none when number <= 0); an entry stays null when no copy
    // could be made. None at all when the id is not indexed.
    static std::optional<std::vector<LuaBehaviour*>> CreateChildrenSync(LuaBehaviour& behaviour, std::int32_t id,
                                                                        const std::string& childAssetName,
                                                                        std::int32_t number);
    // One copy after another: OnCreated(luaScript, behaviour or nil) for each,
    // then OnCreatedAll(luaScript, the sequence of behaviours) once.
    static void CreateChildrenAsync(LuaBehaviour& behaviour, std::int32_t id, const std::string& childAssetName,
                                    std::int32_t number, Callback OnCreated, Callback OnCreatedAll);
};

}  // namespace slidekit::script
