/*
 * Puts process-wide state back to its starting values by walking through the singletons and
 * statics one after another. Modules go first and scenes later, then come caches, registries,
 * hooks and settings, with the logs near the end. Hooks are set to null and the glue list is
 * emptied, so whatever a run needs of these must be installed after the reset, not before it.
 */
#include "runtime/ProcessState.h"

#include "ads/AppOpenAdManager.h"
#include "ads/MainThreadCall.h"
#include "core/modules/GameLauncher.h"
#include "core/messages/ArgsPool.h"
#include "core/messages/MessageCenter.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleManager.h"
#include "core/modules/ThreadManager.h"
#include "persistence/StringBuilderPool.h"
#include "platform/ApplicationInfo.h"
#include "platform/ContentLimits.h"
#include "platform/FrameProfiler.h"
#include "platform/LogConsole.h"
#include "platform/bundles/AssetBundleWebRequest.h"
#include "platform/SdkCallLog.h"
#include "platform/ads/MobileAds.h"
#include "platform/services/PlatformSdks.h"
#include "platform/Random.h"
#include "platform/audio/AudioMixer.h"
#include "platform/render/TextLayout.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"
#include "platform/store/ResourceStore.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/AssetRef.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ImmediateGui.h"
#include "resources/bundles/Versions.h"
#include "resources/bundles/Utility.h"
#include "script/EncryptionUtility.h"
#include "script/GlueList.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptLimits.h"
#include "solvers/AISystem.h"
#include "solvers/NumberBlockAISystem.h"
#include "ui/UI3DUtility.h"

namespace slidekit::runtime {

void ResetProcessState() {
    // The modules go first: tearing down the scenes may still reach them.
    // One line per piece of process-wide state; add a new singleton's here.
    core::ModuleManager::Reset();
    // This flag is a static of the class, not part of a module instance, so it gets its own line.
    core::ThreadManager::awaitWorkersAtTick = false;
    platform::TweenEngine::Instance().Reset();
    platform::FrameProfiler::Instance().Reset();
    platform::SceneManager::Instance().Reset();
    platform::AudioMixer::Instance().Reset();
    platform::EventSystem::Instance().Reset();
    platform::ImmediateGui::Instance().Reset();
    platform::ForgetReportedGlyphs();
    platform::SetAssetResolver(nullptr);
    platform::ResourceStore::Instance().Reset();
    resources::Versions::Reset();
    platform::AssetBundleWebRequest::SetCacheFolder("");
    resources::Utility::Reset();
    // With the provider gone, InstallSystemRegistry or another provider has to be set before the
    // next run creates its modules.
    core::InstanceFactory::SetRegistryProvider(nullptr);
    core::MessageCenter::Center().Clear();
    core::ArgsPool::Clear();
    // The limit is a setting apart from the pooled items, so it is restored separately.
    core::ArgsPool::MaxCount = core::ArgsPool::DEFAULT_MAX_COUNT;
    persistence::StringBuilders::Dispose();
    script::ClearScriptGlue();
    script::LuaScriptManager::SetScriptKey(script::EncryptionUtility::DEFAULT_128_64STRING_KEY);
    script::LuaScriptManager::SetTextAssetLoader(nullptr);
    script::ScriptLimits::Reset();
    solvers::AISystem::GetInstance().Reset();
    // ThreadManager is itself a module, and the modules were reset at the top; a pointer kept here
    // would still refer to the previous run's.
    solvers::AISystem::GetInstance().SetThreadManager(nullptr);
    solvers::AISystem::GetInstance().SetLimits({});
    solvers::NumberBlockAISystem::Instance().SetLimits({});
    solvers::NumberBlockAISystem::Instance().SetThreadManager(nullptr);
    solvers::TileSearch::SetCacheFolder(nullptr);
    // Assigning an empty value replaces the whole object, so a field added later returns to its
    // default without a new line here.
    platform::ApplicationInfo::Current() = {};
    platform::ContentLimits::Current() = {};
    platform::Screen() = {};
    ui::UI3DUtility::Reset();
    // A run that wants a fixed seed must set it after this call, or the reseeding replaces it.
    platform::Random::Reseed();
    platform::LogConsole::Instance().SetFrameSource(nullptr);
    platform::LogConsole::Instance().SetEnabled(true);
    ads::MainThreadCall::Reset();
    core::GameLauncher::SetAppOpenAdShower(nullptr);
    ads::AppOpenAdManager::Reset();
    platform::ads::SetMobileAds(nullptr);
    platform::services::SetSdks(nullptr);
    // Clearing this late also drops recent entries logged by the steps above.
    platform::LogConsole::Instance().ClearRecent();
    platform::SdkCallLog::Instance().Close();
    platform::SdkCallLog::Instance().SetFrameSource(nullptr);
}

}  // namespace slidekit::runtime
