#pragma once
// The analytics module: forwards events to the analytics SDK and to the
// engine's own analytics service, and user data to the SDK. Its start checks
// the SDK's dependencies; events are sent whether or not the check has ended.
#include <chrono>
#include <memory>

#include "core/modules/ModuleBase.h"
#include "platform/services/PlatformSdks.h"
#include "services/IAnalyticsManager.h"

namespace slidekit::services {

class AnalyticsManager : public core::ModuleBase, public IAnalyticsManager {
public:
    static constexpr std::chrono::minutes SESSION_TIMEOUT{30};

    // Starts the SDK's dependency check; its continuation configures the SDK.
    void OnInit() override;

    void LogEvent(const std::string& name, const std::string& paramName, const std::string& value) override;
    void ResetAnalyticsData() override;
    void SetUserId(const std::string& userId) override;
    void SetUserProperty(const std::string& name, const std::string& property) override;

    platform::services::DependencyStatus dependencyStatus = platform::services::DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;

private:
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // the continuation holds it weakly
};

// The analytics module when it is loaded, else null.
IAnalyticsManager* Analytics();

}  // namespace slidekit::services
