#pragma once
// A game source folder with bundles, packed into a game folder in a temporary
// folder that the application info points at, with a writable data folder, a
// running engine host, and a bundle loader and asset loader over them.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/bundles/AssetBundleWebRequest.h"
#include "platform/scene/SceneManager.h"
#include "resources/bundles/AssetLoader.h"
#include "resources/bundles/BundleLoader.h"
#include "resources/bundles/Utility.h"
#include "script/GamePacker.h"
#include "support/TempDir.h"

namespace slidekit::resources::testing {

class BundleGame {
public:
    BundleGame() : saved(platform::ApplicationInfo::Current()) {
        platform::SceneManager::Instance().Reset();
        Utility::Reset();
        dir.Write("src/game.json", R"({"name": "bundles"})");
        dir.Write("src/scripts/Main.lua", "Main = {}\nfunction Main:Init() end\n");
        platform::ApplicationInfo::SetGameFolder((dir / "game").string());
        platform::ApplicationInfo::Current().persistentDataPath = (dir / "data").string();
        platform::AssetBundleWebRequest::SetCacheFolder((dir / "cache").string());
    }
    ~BundleGame() {
        platform::SceneManager::Instance().Reset();
        Utility::Reset();
        platform::AssetBundleWebRequest::SetCacheFolder("");
        platform::ApplicationInfo::Current() = saved;
    }

    // A file of the source folder.
    void Write(const std::string& relative, const std::string& text) const { dir.Write("src/" + relative, text); }
    // The shared sample: bundles common, levels (needs common and ui; holds the
    // scenes Level1 and Extra), and the editions ui.hd and ui.sd.
    void WriteSampleBundles() const {
        Write("bundles.json", R"({"activeVariants": ["hd", "sd"], "dependencies": {"levels": ["common", "ui"]}})");
        Write("bundles/common/Text/shared.txt", "shared");
        Write("bundles/common/Text/other.txt", "other");
        Write("bundles/levels/Levels/level1.json", "[1]");
        Write("bundles/levels/Scenes/Level1.scene", R"({"objects": [{"name": "Board"}, {"name": "Hud"}]})");
        Write("bundles/levels/Scenes/Extra.scene", R"({"objects": [{"name": "Popup"}]})");
        Write("bundles/ui.hd/UI/title.txt", "hd");
        Write("bundles/ui.sd/UI/title.txt", "sd");
    }
    void Pack() const { script::PackGame(dir / "src", dir / "game"); }
    std::filesystem::path Packaged() const { return dir / "game/StreamingAssets/AssetBundles/Linux"; }
    std::filesystem::path Updates() const { return dir / "data/AssetBundles/Linux"; }

    // Runs frames, each updating the asset loader (and so the bundle loader).
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void Frame() {
        host.RunFrame();
        assets.Update();
    }
    // Initialises both loaders and runs frames until one of the callbacks ran.
    std::string Initialize(int limit = 20) {
        auto outcome = std::make_shared<std::string>();
        assets.Initialize(core::Action::Unique([outcome] { *outcome = "success"; }),
                          core::Callback<void(const std::string&)>::Unique([outcome](const std::string& e) { *outcome = e; }),
                          &bundles);
        for (int i = 0; i < limit && outcome->empty(); ++i) Frame();
        return *outcome;
    }
    // Frames until the asset is done (at most `limit`); how many ran.
    int RunUntilDone(const IAsset& asset, int limit = 30) {
        int frames = 0;
        while (!asset.IsDone() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    slidekit::testing::TempDir dir;
    platform::ApplicationInfo saved;
    platform::EngineHost host;
    BundleLoader bundles;
    AssetLoader assets;
};

}  // namespace slidekit::resources::testing
