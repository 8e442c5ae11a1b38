#pragma once
// The platform SDKs the analytics, device and store helpers call, besides the
// mobile ads SDK (ads/MobileAds.h): the analytics SDK, the engine's own
// analytics service, the store's in-app update and in-app review SDKs, the URL
// opener and the local clock. Every callback is delivered on the main thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace slidekit::platform::services {

// The analytics SDK's dependency status; the names are the SDK's own.
enum class DependencyStatus {
    Available = 0,
    UnavilableDisabled = 1,
    UnavailableInvalid = 2,
    UnavilableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;
    // The continuation runs on the main thread once the check is done.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetSessionTimeoutDuration(std::chrono::seconds duration) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) = 0;
    virtual void ResetAnalyticsData() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& property) = 0;
};

// The engine's own analytics service.
class IEngineAnalytics {
public:
    virtual ~IEngineAnalytics() = default;
    // The parameters in the order given.
    virtual void CustomEvent(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& parameters) = 0;
};

// The store's answer to an update query.
struct AppUpdateInfo {
    bool succeeded = true;        // the query itself worked
    std::string error = "NoError";  // the query's error code name when it did not
    bool updateAvailable = false;
    bool immediateAllowed = false;  // an immediate update of this version is allowed
    // The text form of the finished query operation, as the routine logs it.
    std::string OperationText() const;
};

struct AppUpdateOptions {
    bool immediate = true;
    bool allowAssetPackDeletion = false;
};

class IAppUpdateSdk {
public:
    virtual ~IAppUpdateSdk() = default;
    virtual void GetAppUpdateInfo(std::function<void(const AppUpdateInfo&)> done) = 0;
    // An update that succeeds replaces the running application and never calls
    // back; `done` gets the flow's error code name when it returns.
    virtual void StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options,
                             std::function<void(const std::string&)> done) = 0;
};

// The review SDK's error codes; the names are the SDK's own.
enum class ReviewErrorCode { NoError = 0, PlayStoreNotFound = 1, ErrorRequestingFlow = 2, ErrorLaunchingFlow = 3 };
const char* ReviewErrorCodeName(ReviewErrorCode code);

// What a review request gives the launch; opaque to the caller.
struct ReviewInfo {
    int id = 0;
};

class IReviewSdk {
public:
    virtual ~IReviewSdk() = default;
    virtual void RequestReviewFlow(std::function<void(ReviewErrorCode, std::shared_ptr<ReviewInfo>)> done) = 0;
    virtual void LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info, std::function<void(ReviewErrorCode)> done) = 0;
};

// Opens web addresses with the system's handler.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void OpenUrl(const std::string& url) = 0;
};

// The device's local clock.
class ILocalClock {
public:
    virtual ~ILocalClock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

// The SDKs in use, the simulated ones unless others were installed. Main thread.
struct PlatformSdks {
    std::shared_ptr<IAnalyticsSdk> analytics;
    std::shared_ptr<IEngineAnalytics> engineAnalytics;
    std::shared_ptr<IAppUpdateSdk> appUpdate;
    std::shared_ptr<IReviewSdk> review;
    std::shared_ptr<IUrlOpener> urlOpener;
    std::shared_ptr<ILocalClock> clock;
    // Called once per frame on the main thread (simulations deliver what is due).
    std::function<void()> onFrame;
};
PlatformSdks& Sdks();
// Installs a set; null members are filled with the simulated defaults. Null resets all.
void SetSdks(std::unique_ptr<PlatformSdks> sdks);

}  // namespace slidekit::platform::services
