#pragma once
// The analytics module's contract: events and user data for the analytics
// service. Main thread.
#include <string>

namespace slidekit::services {

class IAnalyticsManager {
public:
    virtual ~IAnalyticsManager() = default;
    virtual void LogEvent(const std::string& name, const std::string& paramName, const std::string& value) = 0;
    virtual void ResetAnalyticsData() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& property) = 0;
};

}  // namespace slidekit::services
