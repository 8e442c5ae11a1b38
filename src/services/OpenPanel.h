#pragma once
// The start screen: for waitTime (6.6) seconds of game time it shows a
// sequence of loading texts on showTxt, tries at each step to show the app-open
// ad, and removes its own object when an ad is shown or the sequence ends. Its
// second step starts the store's in-app update check. OnGotVersion compares a
// published version with the application's and opens the store page when the
// published one is newer.
#include <string>

#include "core/async/Task.h"
#include "platform/scene/Component.h"
#include "platform/ui/ObjectPath.h"

namespace slidekit::services {

class OpenPanel : public platform::ComponentOf<OpenPanel, platform::Behaviour> {
public:
    static void RegisterKind();

    platform::ObjectPath showTxt;  // the Text showing the loading texts
    float waitTime = 6.6f;
    bool isShowedOpenAd = false;

    // Runs the in-app update check on the start screen.
    void ChekAppVersionUpdate();
    // The version check with the latest published version text.
    static void OnGotVersion(const std::string& versionStr);

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void SetText(const char* text);
    // True when the app-open ad was shown; the start screen is then gone.
    bool TryShowOpenAd();
    // Holds the panel weakly: the panel alone may be destroyed while its object lives on.
    static core::Task<void> Sequence(platform::Ref<OpenPanel> self);
};

}  // namespace slidekit::services
