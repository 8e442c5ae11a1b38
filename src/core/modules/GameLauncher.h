#pragma once
// The one launcher the engine creates at start; forwards the engine's moments
// to the module manager.
#include <memory>

#include "core/async/RoutineOwner.h"
#include "platform/IApplication.h"

namespace slidekit::core {

// What the launcher calls on resume; the app-open ad manager implements it.
class IAppOpenAdShower {
public:
    virtual ~IAppOpenAdShower() = default;
    virtual bool ShowAdIfAvailable() = 0;
};

class AsyncScheduler;

// The first routine owner: its routines stop when the launcher goes away.
class GameLauncher : public platform::IApplication, public RoutineOwner {
public:
    explicit GameLauncher(bool isLogEnableOnDevice = true);
    ~GameLauncher() override;

    static GameLauncher* It;
    // Until the ads subsystem installs one, resuming shows nothing.
    static void SetAppOpenAdShower(IAppOpenAdShower* shower);

    bool isLogEnableOnDevice;

    void OnCreate() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnPhysicsStep() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;

private:
    // Resumes async work on the running host, from creation until the launcher goes.
    std::unique_ptr<AsyncScheduler> scheduler;
};

}  // namespace slidekit::core
