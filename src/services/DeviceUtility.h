#pragma once
// Device and store helpers for scripts: language, local time, platform, web
// addresses, the in-app review, the log viewer, pausing, multi-touch, version
// and distribution channel. No state.
#include <cstdint>
#include <string>

namespace slidekit::services {

class DeviceUtility {
public:
    static std::string GetSystemLanguage();
    static void OpenUrl(const std::string& url);
    // The local date and time, read once: the out values, and the text
    // "year:month:day:hour:minute:second" without padding (2024:3:7:9:5:0).
    static std::string GetSystemTime(std::int32_t& hour, std::int32_t& minute, std::int32_t& second,
                                     std::int32_t& year, std::int32_t& month, std::int32_t& day);
    static std::string GetPlatform();
    // Starts the in-app review flow; always true.
    static bool ShowInAppComment();
    // Opens the log viewer over the game.
    static void ShowLog();
    // Game time stands still while paused (time scale 0), else runs (1).
    static void PauseGame(bool pause);
    static void MultiTouch(bool enabled);
    static std::string GetVersion();
    static std::string GetChannel() { return "GooglePlay"; }
    // The attribution SDK is not part of this platform: the settings are accepted and unused.
    static void InitAppsFlyer(const std::string& appsFlyerDevKey, const std::string& appId);
};

}  // namespace slidekit::services
