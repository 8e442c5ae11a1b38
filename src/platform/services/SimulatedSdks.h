#pragma once
// Simulated platform SDKs that behave like the real ones, deterministically:
// what each does is a setting (docs/platform-services.md), delays count engine
// frames, results reach the main thread at the frame they are due, and every
// call and result goes to the SDK call log.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/SimulatedMobileAds.h"
#include "platform/services/PlatformSdks.h"

namespace slidekit::platform::services {

struct ServicesSettings {
    struct Analytics {
        DependencyStatus dependencyStatus = DependencyStatus::Available;  // the check's result
        int checkFrames = 1;  // from the check to its continuation
    } analytics;
    struct Update {
        bool querySucceeds = true;
        std::string queryError = "ErrorUnknown";  // the query's error when it fails
        bool updateAvailable = false;
        bool immediateAllowed = false;
        int queryFrames = 1;
        int flowFrames = 1;
        std::optional<std::string> flowResult;  // none: the update installs and the flow never returns
    } update;
    struct Review {
        ReviewErrorCode requestError = ReviewErrorCode::NoError;
        ReviewErrorCode launchError = ReviewErrorCode::NoError;
        int requestFrames = 1;
        int launchFrames = 1;
    } review;
    struct Device {  // what is set replaces the game's own values
        std::optional<std::string> version, identifier, platform, systemLanguage;
    } device;
    struct Clock {
        std::optional<std::chrono::system_clock::time_point> start;  // local time at frame 0; none: the system's
        std::vector<std::pair<std::uint64_t, double>> jumps;         // at frame N the clock moves on S seconds
    } clock;
    struct Store {
        std::string address = "https://play.google.com";  // scheme and host of the store's web pages
        std::optional<std::string> publishedVersion;       // delivered to the start screen's version check
        std::uint64_t versionFrame = 60;                   // the frame it is delivered in
    } store;
};

// Every simulated SDK's settings, from one file.
struct SdkSimulation {
    ads::SimulatedSettings ads;
    ServicesSettings services;
    // Reads the JSON settings file (sections "ads", "analytics", "update",
    // "review", "device", "clock", "store"); throws std::runtime_error naming the
    // file and the key at fault. `option` names the command-line option.
    static SdkSimulation FromFile(const std::string& path, const std::string& option = "--sdk-sim");
    static SdkSimulation FromJson(const std::string& text, const std::string& origin);
};

// Results the simulated SDKs have made due at a frame, run on the main thread.
class FrameQueue {
public:
    explicit FrameQueue(std::function<std::uint64_t()> frameSource = nullptr);
    // Runs `deliver` in the tick of the frame `frames` after the current one (at least the next).
    void Schedule(int frames, std::function<void()> deliver);
    void Tick();
    std::uint64_t Frame() const;

private:
    struct Pending {
        std::uint64_t due;
        std::function<void()> deliver;
    };
    std::function<std::uint64_t()> frameSource;
    std::uint64_t ticks = 0;
    std::vector<Pending> pending;  // in the order scheduled
};

// The set of simulated SDKs. `frameSource` gives the engine frame, `seconds`
// the real time since start-up (the simulated clock advances with it).
std::unique_ptr<PlatformSdks> MakeSimulatedSdks(const ServicesSettings& settings,
                                                std::function<std::uint64_t()> frameSource = nullptr,
                                                std::function<double()> seconds = nullptr);

// Opens web addresses with a fixed program (xdg-open) given the address as its
// one argument, never through a shell; only http and https addresses are
// opened. Every request goes to the SDK call log with what was done.
class SystemUrlOpener : public IUrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : program(std::move(program)) {}
    void OpenUrl(const std::string& url) override;

private:
    std::string program;
};

// Whether an address may be handed to the system's opener: http or https, a
// host, and no white space or control characters.
bool IsOpenableWebAddress(const std::string& url);

// Local date and time text "yyyy-mm-dd hh:mm:ss" read as local time (the form of
// the clock's "start" setting); false when malformed.
bool ParseLocalTime(const std::string& text, std::chrono::system_clock::time_point& out);

}  // namespace slidekit::platform::services
