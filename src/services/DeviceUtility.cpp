/*
 * Answers script questions about the device and carries out small requests by passing each to the
 * platform object in charge: application info, SDK table, engine host or event system. The
 * functions are independent of one another and need no order of calls.
 */
#include "services/DeviceUtility.h"

#include <ctime>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/LogConsole.h"
#include "platform/services/PlatformSdks.h"
#include "platform/ui/EventSystem.h"
#include "services/GoogleInAppReview.h"
#include "services/LogViewer.h"

namespace slidekit::services {

std::string DeviceUtility::GetSystemLanguage() { return platform::ApplicationInfo::Current().systemLanguage; }

void DeviceUtility::OpenUrl(const std::string& url) { platform::services::Sdks().urlOpener->OpenUrl(url); }

std::string DeviceUtility::GetSystemTime(std::int32_t& hour, std::int32_t& minute, std::int32_t& second,
                                         std::int32_t& year, std::int32_t& month, std::int32_t& day) {
    std::time_t now = std::chrono::system_clock::to_time_t(platform::services::Sdks().clock->Now());
    std::tm local{};
    localtime_r(&now, &local);
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    // The text puts the date first, while the out parameters put the time first.
    return platform::FormatText("{0}:{1}:{2}:{3}:{4}:{5}", {year, month, day, hour, minute, second});
}

std::string DeviceUtility::GetPlatform() { return platform::ApplicationInfo::Current().platform; }

bool DeviceUtility::ShowInAppComment() {
    platform::Log::Info("<color=blue> 内置评星 开始 </color>");
    GoogleInAppReview::OpenReview();
    return true;
}

void DeviceUtility::ShowLog() { LogViewer::Open(); }

void DeviceUtility::PauseGame(bool pause) {
    // Does nothing without a running host. Resuming sets the scale to 1, whatever it was before
    // the pause.
    if (auto* host = platform::EngineHost::Current()) host->Clock().timeScale = pause ? 0.0f : 1.0f;
}

void DeviceUtility::MultiTouch(bool enabled) { platform::EventSystem::Instance().multiTouchEnabled = enabled; }

std::string DeviceUtility::GetVersion() { return platform::ApplicationInfo::Current().version; }

void DeviceUtility::InitAppsFlyer(const std::string&, const std::string&) {}

}  // namespace slidekit::services
