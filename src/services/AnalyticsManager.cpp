/*
 * Passes analytics calls on to the platform's services and prepares the SDK in the background.
 * OnInit only starts the dependency check; its continuation records the status and turns
 * collection on when the SDK is available. Other code reaches the module through Analytics(), as
 * the review flow does to report a failure.
 */
#include "services/AnalyticsManager.h"

#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"

namespace slidekit::services {

namespace Log = platform::Log;
using platform::services::DependencyStatus;
using platform::services::Sdks;

void AnalyticsManager::OnInit() {
    ModuleBase::OnInit();
    // The member alive goes away with the module, so an expired token means that this is no longer
    // valid. A strong copy here would keep the token alive and defeat the test.
    std::weak_ptr<int> token = alive;
    Sdks().analytics->CheckAndFixDependenciesAsync([this, token](DependencyStatus status) {
        if (token.expired()) return;
        dependencyStatus = status;
        if (status == DependencyStatus::Available) {
            auto& sdk = *Sdks().analytics;
            sdk.SetAnalyticsCollectionEnabled(true);
            sdk.SetSessionTimeoutDuration(SESSION_TIMEOUT);
            firebaseInitialized = true;
        } else {
            Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                       platform::services::DependencyStatusName(status));
        }
    });
}

void AnalyticsManager::LogEvent(const std::string& name, const std::string& paramName, const std::string& value) {
    Log::Info("FirebaseLogEvent name=>" + name + " paramName=>" + paramName + " value=>" + value);
    Sdks().analytics->LogEvent(name, paramName, value);
    Sdks().engineAnalytics->CustomEvent(name, {{paramName, value}});
}

void AnalyticsManager::ResetAnalyticsData() { Sdks().analytics->ResetAnalyticsData(); }

void AnalyticsManager::SetUserId(const std::string& userId) { Sdks().analytics->SetUserId(userId); }

void AnalyticsManager::SetUserProperty(const std::string& name, const std::string& property) {
    Sdks().analytics->SetUserProperty(name, property);
}

IAnalyticsManager* Analytics() {
    // Loaded is asked before GetModule, so callers must be ready for null.
    return core::ModuleManager::Loaded() ? core::ModuleManager::GetModule<IAnalyticsManager>() : nullptr;
}

}  // namespace slidekit::services
