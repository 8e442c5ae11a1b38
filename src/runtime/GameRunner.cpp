#include "runtime/GameRunner.h"

#include <exception>

#include "core/Errors.h"
#include "core/GameLauncher.h"
#include "core/InstanceFactory.h"
#include "core/ModuleManager.h"
#include "platform/ApplicationInfo.h"
#include "platform/LogConsole.h"
#include "runtime/SystemRegistry.h"

namespace slidekit::runtime {

namespace {
void Capture(RunResult& result, const std::exception& e) {
    result.exitCode = 1;
    result.error = e.what();
    if (auto* traced = dynamic_cast<const core::TracedError*>(&e)) result.traceback = traced->Traceback();
}
}  // namespace

RunResult RunGame(const RunOptions& options) {
    RunResult result;
    platform::ApplicationInfo::SetGameFolder(options.gameDir);
    core::ModuleManager::Reset();
    if (options.registry) core::InstanceFactory::SetRegistryProvider(options.registry);
    else InstallSystemRegistry();

    platform::HostSettings settings;
    settings.pacing = options.pacing;
    platform::EngineHost host(settings);
    platform::LogConsole::Instance().SetFrameSource([&host] { return host.Clock().frameCount; });
    core::GameLauncher launcher(options.logEnabled);
    host.SetApplication(&launcher);

    const std::uint64_t limit = options.frames.value_or(MAX_DEFAULT_FRAMES);
    try {
        host.Start();
        if (options.fps) host.SetTargetFrameRate(*options.fps);
        while (result.framesRun < limit && !host.QuitRequested()) {
            std::uint64_t next = host.Clock().frameCount + 1;
            if (options.pauseAt && *options.pauseAt == next) host.Pause(true);
            if (options.resumeAt && *options.resumeAt == next) host.Pause(false);
            host.RunFrame();
            ++result.framesRun;
        }
    } catch (const std::exception& e) {
        Capture(result, e);
    }
    try {
        host.Destroy();
    } catch (const std::exception& e) {
        if (result.exitCode == 0) Capture(result, e);
    }
    host.SetApplication(nullptr);
    platform::LogConsole::Instance().SetFrameSource(nullptr);
    platform::LogConsole::Instance().SetEnabled(true);
    return result;
}

}  // namespace slidekit::runtime
