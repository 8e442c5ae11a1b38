#pragma once
#include "core/modules/ModuleBase.h"

namespace slidekit::services {

// Lifecycle only for now: analytics arrive with the analytics services.
class AnalyticsManager : public core::ModuleBase {
public:
};

}  // namespace slidekit::services
