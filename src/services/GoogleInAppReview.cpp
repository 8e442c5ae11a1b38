/*
 * Runs the store's in-app review as a coroutine in two steps: request a review object, then launch
 * the review with it. Each SDK callback completes a task source that the coroutine awaits. An
 * error in either step goes to FallBack, which opens the store page.
 */
#include "services/GoogleInAppReview.h"

#include <memory>

#include "core/async/TaskCompletionSource.h"
#include "core/modules/GameLauncher.h"
#include "platform/LogConsole.h"
#include "platform/services/PlatformSdks.h"
#include "services/AnalyticsManager.h"
#include "services/StorePage.h"

namespace slidekit::services {

namespace Log = platform::Log;
using platform::services::ReviewErrorCode;
using platform::services::ReviewInfo;

namespace {

// A task carries one result, so the callback's two arguments travel together in this struct.
struct Requested {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::shared_ptr<ReviewInfo> info;
};

// The failure's analytics event and the store page instead of the review.
void FallBack(const char* format, ReviewErrorCode error) {
    if (auto* analytics = Analytics()) analytics->LogEvent("评星_内置_安卓_失败", "次数", "1");
    Log::InfoFormat(format, {platform::services::ReviewErrorCodeName(error)});
    OpenStorePage();
}

}  // namespace

void GoogleInAppReview::OpenReview() {
    // The caller does not wait for the outcome, so failures are handled inside the routine.
    if (auto* launcher = core::GameLauncher::It)
        launcher->StartRoutine(RequestReview());
    else
        RequestReview();
}

core::Task<void> GoogleInAppReview::RequestReview() {
    Log::Info("<color=blue> gp 内置评星 过程开始</color>");
    // This shared pointer keeps the SDK object alive across both waits.
    std::shared_ptr<platform::services::IReviewSdk> reviewManager = platform::services::Sdks().review;
    core::TaskCompletionSource<Requested> requested;
    reviewManager->RequestReviewFlow([requested](ReviewErrorCode error, std::shared_ptr<ReviewInfo> info) mutable {
        requested.SetResult(Requested{error, std::move(info)});
    });
    Requested request = co_await requested.GetTask();
    // Launching needs the info from the request, so a failed request must end here.
    if (request.error != ReviewErrorCode::NoError) {
        FallBack("<color=blue> gp 内置评星 初始化出错:{0}</color>", request.error);
        co_return;
    }
    core::TaskCompletionSource<ReviewErrorCode> launched;
    reviewManager->LaunchReviewFlow(request.info, [launched](ReviewErrorCode error) mutable { launched.SetResult(error); });
    ReviewErrorCode launchError = co_await launched.GetTask();
    request.info.reset();
    if (launchError != ReviewErrorCode::NoError) {
        FallBack("<color=blue> gp 内置评星 获取出错:{0}</color>", launchError);
        co_return;
    }
    Log::Info("<color=blue> gp 内置评星 过程结束</color>");
}

}  // namespace slidekit::services
