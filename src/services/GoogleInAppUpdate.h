#pragma once
// The store's in-app update check: query the update information and, when an
// immediate update is allowed, start it. Runs as a routine on the start screen.
#include "core/async/Task.h"

namespace slidekit::services {

class GoogleInAppUpdate {
public:
    static core::Task<void> CheckForUpdate();
};

}  // namespace slidekit::services
