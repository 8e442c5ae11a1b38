#pragma once
// The store's in-app review flow: request the review information, launch the
// flow with it; a failure of either logs its analytics event and falls back to
// the application's store page. Runs as a routine on the launcher.
#include "core/async/Task.h"

namespace slidekit::services {

class GoogleInAppReview {
public:
    // Starts the review routine on the launcher and returns at once.
    static void OpenReview();
    static core::Task<void> RequestReview();
};

}  // namespace slidekit::services
