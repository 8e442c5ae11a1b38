/*
 * Asks the store's update SDK whether an update exists and, when an immediate one is allowed,
 * hands control to the store's own flow. Both SDK calls answer through callbacks, which the
 * coroutine turns into awaitable tasks, so the steps read in order without blocking the caller.
 */
#include "services/GoogleInAppUpdate.h"

#include <memory>

#include "core/async/TaskCompletionSource.h"
#include "platform/LogConsole.h"
#include "platform/services/PlatformSdks.h"

namespace slidekit::services {

namespace Log = platform::Log;
using platform::services::AppUpdateInfo;

core::Task<void> GoogleInAppUpdate::CheckForUpdate() {
    Log::Info("<color=yellow>InAppUpdat 应用内更新>></color>");
    std::shared_ptr<platform::services::IAppUpdateSdk> appUpdateManager = platform::services::Sdks().appUpdate;
    core::TaskCompletionSource<AppUpdateInfo> queried;
    // The lambda holds its own copy of the completion source; setting the result there completes
    // the task awaited on the next line.
    appUpdateManager->GetAppUpdateInfo([queried](const AppUpdateInfo& info) mutable { queried.SetResult(info); });
    AppUpdateInfo info = co_await queried.GetTask();
    Log::InfoFormat("<color=yellow>InAppUpdat 应用内更新, appUpdateInfoOperation :{0} </color>", {info.OperationText()});
    if (!info.succeeded) {
        Log::Info("<color=red>InAppUpdat 应用内更新, 更新失败</color>");
        co_return;
    }
    platform::services::AppUpdateOptions options;
    options.immediate = true;
    options.allowAssetPackDeletion = false;
    if (!info.immediateAllowed) co_return;
    core::TaskCompletionSource<std::string> flow;
    appUpdateManager->StartUpdate(info, options, [flow](const std::string& error) mutable { flow.SetResult(error); });
    co_await flow.GetTask();
    // The reported error text is not examined: getting here at all is what the log message treats
    // as a failed update.
    Log::Info("<color=yellow>InAppUpdat 应用内更新<<, 若出现此行说明更新失败</color>");
}

}  // namespace slidekit::services
