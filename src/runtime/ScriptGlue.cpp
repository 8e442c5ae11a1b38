#include "runtime/ScriptGlue.h"

#include "persistence/wrap_Persistence.h"
#include "script/LuaBehaviour.h"
#include "script/ScriptGlue.h"
#include "script/wrap_Script.h"
#include "solvers/wrap_Solvers.h"

namespace slidekit::runtime {

void InstallScriptGlue() {
    // The script host's own classes first: later glue adds Modules accessors and
    // LuaBehaviour methods.
    script::AddScriptGlue(script::OpenModules);
    script::AddScriptGlue(script::OpenApplication);
    script::AddScriptGlue(script::OpenLoopManager);
    script::AddScriptGlue(script::OpenResourcesManager);
    script::AddScriptGlue(script::OpenResourceCollector);
    script::AddScriptGlue(script::OpenSceneObject);
    script::AddScriptGlue(script::OpenLuaScriptManager);
    script::AddScriptGlue(script::OpenLuaBehaviour);
    script::LuaBehaviour::RegisterKind();
    // One line per subsystem glue entry point goes below (see docs/scripting.md).
    script::AddScriptGlue(persistence::OpenPersistence);
    script::AddScriptGlue(solvers::OpenSolvers);
}

}  // namespace slidekit::runtime
