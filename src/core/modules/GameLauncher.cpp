/*
 * Passes the engine's lifecycle calls on to ModuleManager, so modules load on creation, tick with
 * the frame and physics calls, and tear down on destroy. OnCreate publishes the instance through
 * It and, when a host is running, adds a scheduler for async work. Returning from a pause asks the
 * installed shower for an ad.
 */
#include "core/modules/GameLauncher.h"

#include "core/modules/ModuleManager.h"
#include "core/async/AsyncScheduler.h"
#include "platform/EngineHost.h"
#include "platform/LogConsole.h"

namespace slidekit::core {

GameLauncher* GameLauncher::It = nullptr;

namespace {
IAppOpenAdShower* appOpenAdShower = nullptr;
}

void GameLauncher::SetAppOpenAdShower(IAppOpenAdShower* shower) { appOpenAdShower = shower; }

GameLauncher::GameLauncher(bool logEnabled) : isLogEnableOnDevice(logEnabled) {}

GameLauncher::~GameLauncher() {
    // Routines are stopped while the scheduler still exists.
    StopRoutines();
    scheduler.reset();
    // Cleared only if still pointing here, so a launcher created later keeps its place.
    if (It == this) It = nullptr;
}

void GameLauncher::OnCreate() {
    It = this;
    if (auto* host = platform::EngineHost::Current()) {
        host->SetTargetFrameRate(60);
        if (!scheduler) scheduler = std::make_unique<AsyncScheduler>(*host);
    }
    ModuleManager::Load();
    platform::LogConsole::Instance().SetEnabled(isLogEnableOnDevice);
}

void GameLauncher::OnFrame() { ModuleManager::UpdateModules(); }
void GameLauncher::OnAfterFrame() { ModuleManager::LateUpdateModules(); }
void GameLauncher::OnPhysicsStep() { ModuleManager::FixedUpdateModules(); }

void GameLauncher::OnPause(bool paused) {
    platform::Log::InfoFormat("<color=blue>应用暂停变更  paused:{0} </color>", {paused});
    if (!paused && appOpenAdShower) (void)appOpenAdShower->ShowAdIfAvailable();
}

void GameLauncher::OnDestroy() { ModuleManager::TearDown(); }

}  // namespace slidekit::core
