/*
 * Prepares what scripts can reach of the native subsystems. Two things happen in one function:
 * entry points are added to the shared glue list as function pointers, to be run later, while
 * component kinds are registered on the spot. ResetProcessState empties that list, so the function
 * has to run after a reset and before the script host is created.
 */
#include "runtime/InstallGlue.h"

#include "ads/wrap_Ads.h"
#include "audio/wrap_Audio.h"
#include "core/wrap_Core.h"
#include "network/wrap_Network.h"
#include "persistence/wrap_Persistence.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBehaviour.h"
#include "script/wrap_Script.h"
#include "services/LogViewer.h"
#include "services/OpenPanel.h"
#include "services/wrap_Services.h"
#include "solvers/wrap_Solvers.h"
#include "ui/EffectCameraController.h"
#include "ui/EventHandler.h"
#include "ui/FPSMonitor.h"
#include "ui/FrameAnimation.h"
#include "ui/InfiniteScroll.h"
#include "ui/Test.h"
#include "ui/UI3D.h"
#include "ui/UI3DBehaviour.h"
#include "ui/wrap_UI.h"

namespace slidekit::runtime {

void InstallScriptGlue() {
    // Modules first: later glue adds its accessors to it. Component and the
    // script host object come before LuaBehaviour, which builds on both.
    script::AddScriptGlue(script::OpenModules);
    // The functions are passed without being called, so the order of these lines is the order of
    // the list, not of work done here.
    script::AddScriptGlue(platform::OpenApplication);
    script::AddScriptGlue(core::OpenLoopManager);
    script::AddScriptGlue(resources::OpenResourcesManager);
    script::AddScriptGlue(resources::OpenResourceCollector);
    script::AddScriptGlue(platform::OpenSceneObject);
    script::AddScriptGlue(script::OpenLuaScriptManager);
    script::AddScriptGlue(script::OpenLuaBehaviour);
    script::AddScriptGlue(script::OpenTweens);
    script::AddScriptGlue(script::OpenRandomFall);
    script::AddScriptGlue(script::OpenObjectFunctions);
    script::AddScriptGlue(script::OpenWidgetEvents);
    script::AddScriptGlue(script::OpenInfiniteScroll);
    script::AddScriptGlue(script::OpenUI3DFunctions);
    // Unlike the glue around it, RegisterKind is called right here and doesn't wait for a script
    // host.
    script::LuaBehaviour::RegisterKind();
    ui::EventHandler::RegisterKind();
    ui::FrameAnimation::RegisterKind();
    ui::UI3D::RegisterKind();
    ui::UI3DBehaviour::RegisterKind();
    ui::EffectCameraController::RegisterKind();
    ui::FPSMonitor::RegisterKind();
    ui::Test::RegisterKind();
    ui::InfiniteScroll::RegisterKind();
    services::OpenPanel::RegisterKind();
    services::LogViewer::RegisterKind();
    // One line per subsystem glue entry point goes below (see docs/scripting.md).
    script::AddScriptGlue(persistence::OpenPersistence);
    script::AddScriptGlue(solvers::OpenSolvers);
    script::AddScriptGlue(ads::OpenAds);
    // Both resources entries below sit far behind OpenResourcesManager, which is already in the
    // list by now, as is OpenModules for glue that adds accessors to it.
    script::AddScriptGlue(resources::OpenDownload);
    script::AddScriptGlue(resources::OpenAssetLoader);
    script::AddScriptGlue(audio::OpenAudio);
    script::AddScriptGlue(network::OpenNetwork);
    script::AddScriptGlue(ui::OpenMathfUtility);
    script::AddScriptGlue(ui::OpenUI3DUtility);
    script::AddScriptGlue(ui::OpenGetSafeArea);
    script::AddScriptGlue(services::OpenServices);
}

}  // namespace slidekit::runtime
