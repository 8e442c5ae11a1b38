#pragma once
// A resource store in a temporary folder with a name mapping, a running engine
// host with an async scheduler, and a loaded resources manager over them.
#include <string>
#include <utility>
#include <vector>

#include "core/async/AsyncScheduler.h"
#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ResourceStore.h"
#include "resources/ResourcesManager.h"
#include "runtime/ProcessState.h"
#include "support/FreshProcess.h"
#include "support/TempDir.h"

namespace slidekit::resources::testing {

// The JSON of an AssetsNameMapping data asset.
inline std::string MappingJson(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string keys, values;
    for (auto& [k, v] : entries) {
        keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
        values += (values.empty() ? "\"" : ", \"") + v + "\"";
    }
    return R"({"type": "AssetsNameMapping", "mapping": {"_keys": [)" + keys + R"(], "_values": [)" + values + "]}}";
}

class GameResources {
public:
    explicit GameResources(const std::vector<std::pair<std::string, std::string>>& mapping) : scheduler(host) {
        dir.Write("Resources/GameSetting/AssetsNameMapping.asset", MappingJson(mapping));
        store.SetRoot((dir.Path() / "Resources").string());
        store.AttachTo(host);
        manager.SetStore(&store);
        manager.OnLoad();
    }
    // The scenes go before the store, the host and the manager they use.
    ~GameResources() { runtime::ResetProcessState(); }

    void Write(const std::string& storeFile, const std::string& text) const { dir.Write("Resources/" + storeFile, text); }
    // Runs frames until done() holds (at most `limit`); returns how many ran.
    template <typename F>
    int RunUntil(F done, int limit = 200) {
        int frames = 0;
        while (!done() && frames < limit) {
            host.RunFrame();
            ++frames;
        }
        return frames;
    }

    slidekit::testing::FreshProcess fresh;  // made first, so the reset comes before the rest
    slidekit::testing::TempDir dir;
    platform::EngineHost host;
    core::AsyncScheduler scheduler;
    platform::ResourceStore store;
    ResourcesManager manager;
};

}  // namespace slidekit::resources::testing
