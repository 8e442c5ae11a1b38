/*
 * Drives the start screen from enabling to its removal, and separately answers a version check.
 * OnEnable shows the first text and starts Sequence on the panel's object, while OnStart requests
 * the ad that Sequence later tries to show. Sequence owns the timing and leaves by one of two
 * ways: an ad was shown, or the last deadline passed; both destroy the object. OnGotVersion is
 * static and needs no panel, so scripts can call it at any time.
 */
#include "services/OpenPanel.h"

#include "ads/AppOpenAdManager.h"
#include "core/async/Waits.h"
#include "platform/ApplicationInfo.h"
#include "platform/GameClock.h"
#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Graphic.h"
#include "resources/SceneObjectRoutines.h"
#include "services/AnalyticsManager.h"
#include "services/GoogleInAppUpdate.h"
#include "services/StorePage.h"

namespace slidekit::services {

namespace Log = platform::Log;

void OpenPanel::RegisterKind() { platform::ComponentRegistry::Register<OpenPanel>("OpenPanel"); }

void OpenPanel::ReadFields(platform::ComponentFields& f) {
    showTxt.SetPath(f.String("showTxt", showTxt.Path()));
    waitTime = f.Float("waitTime", waitTime);
}

void OpenPanel::WriteFields(platform::ComponentFieldWriter& f) const {
    f.String("showTxt", showTxt.Path());
    f.Float("waitTime", waitTime);
}

void OpenPanel::SetText(const char* text) {
    if (auto* shown = showTxt.Component<platform::Text>(GetSceneObject())) shown->text = text;
}

void OpenPanel::OnEnable() {
    SetText("On Initializing..");
    if (auto* object = GetSceneObject()) resources::StartRoutine(*object, Sequence(platform::Ref<OpenPanel>(this)));
}

void OpenPanel::OnStart() { ads::AppOpenAdManager::Instance().LoadAd(); }

// After true the object has been handed to Destroy, so the caller must stop working with the
// panel.
bool OpenPanel::TryShowOpenAd() {
    isShowedOpenAd = ads::AppOpenAdManager::Instance().ShowAdIfAvailable();
    if (isShowedOpenAd) platform::SceneObject::Destroy(GetSceneObject());
    return isShowedOpenAd;
}

void OpenPanel::ChekAppVersionUpdate() {
    auto* object = GetSceneObject();
    if (!object || object->IsDestroyed()) return;
    resources::StartRoutine(*object, GoogleInAppUpdate::CheckForUpdate());
}

core::Task<void> OpenPanel::Sequence(platform::Ref<OpenPanel> self) {
    // The routine stops when the object is destroyed; an ad shown at a step
    // ends it at once, before anything else of that step. Steps are timed from
    // the start, so waits that end on a frame boundary do not add up.
    struct Step {
        float at;  // fraction of waitTime
        const char* text;
    };
    // With waitTime 6.6 the steps fall at 0.66, 1.98, 3.3, 5.28 and 6.6 seconds. The last entry
    // has no text and serves only as the closing deadline.
    static constexpr Step STEPS[] = {{0.1f, "On Initializing..."},
                                     {0.3f, "On Checking Time..."},
                                     {0.5f, "Loading Resources..."},
                                     {0.8f, "Ready to Start!"},
                                     {1.0f, nullptr}};
    const float start = platform::Clock().time;
    for (std::size_t step = 0; step < std::size(STEPS); ++step) {
        // The weak reference is tested before waitTime is read through it, and fetched again after
        // the wait, since the panel can disappear while the routine is suspended.
        if (!self) co_return;
        // If the first step resumes late, at 0.70 instead of 0.66, the next wait is 1.98 - 0.70 =
        // 1.28 seconds, which absorbs the delay.
        co_await core::WaitForSeconds(start + STEPS[step].at * self->waitTime - platform::Clock().time);
        OpenPanel* panel = self.Get();
        if (!panel) co_return;
        if (!STEPS[step].text) break;
        panel->SetText(STEPS[step].text);
        if (panel->TryShowOpenAd()) co_return;
        if (step == 0) panel->ChekAppVersionUpdate();
    }
    if (OpenPanel* panel = self.Get()) platform::SceneObject::Destroy(panel->GetSceneObject());
}

void OpenPanel::OnGotVersion(const std::string& versionStr) {
    Log::Info("<color=yellow>OnGotVersion versionStr :" + versionStr + " </color>");
    if (TrimVersion(versionStr).empty()) return;
    const std::string& own = platform::ApplicationInfo::Current().version;
    // The own version goes first, so a negative order means the published one is newer: own 1.2.10
    // against 1.3.0 gives -1.
    std::optional<int> order = CompareVersions(own, versionStr);
    if (!order) {
        // A text that is no version is reported, and nothing is opened.
        const bool webBad = !CompareVersions(versionStr, versionStr);
        // Comparing the published text with itself yields none only when it cannot be parsed. The
        // message therefore names the published text if that is bad, even when both are, and
        // otherwise the application's own.
        Log::ErrorFormat("OnGotVersion: '{0}' is not a version of dot-separated numbers",
                         {webBad ? versionStr : own});
        return;
    }
    Log::InfoFormat("<color=red> versionWeb:{0} versionNow:{1}  versionStr:{2}</color>",
                    {TrimVersion(versionStr), TrimVersion(own), versionStr});
    if (*order < 0) {
        // Without an analytics module the event is skipped, and the store page still opens.
        if (auto* analytics = Analytics()) analytics->LogEvent("可更新", "次数", "1");
        Log::Info("<color=blue> 可更新</color>");
        OpenStorePage();
    } else {
        Log::Info("<color=blue> 已是最新版本</color>");
    }
}

}  // namespace slidekit::services
