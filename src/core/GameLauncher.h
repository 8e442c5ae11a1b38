#pragma once
// The one launcher the engine creates at start; forwards the engine's moments
// to the module manager.
#include "platform/IApplication.h"

namespace slidekit::core {

// What the launcher calls on resume; the app-open ad manager implements it.
class IAppOpenAdShower {
public:
    virtual ~IAppOpenAdShower() = default;
    virtual bool ShowAdIfAvailable() = 0;
};

class GameLauncher : public platform::IApplication {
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
};

}  // namespace slidekit::core
