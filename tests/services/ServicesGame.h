#pragma once
// A small game source folder run in this process through the game runner, with
// the simulated SDKs' settings and the SDK log, and a look at every frame.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "runtime/GameRunner.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::testing {

// The start screen as a game ships it: a text and the behaviour that sets it.
constexpr const char* START_SCREEN = R"({
  "name": "Start", "rectTransform": {"overlayRoot": true},
  "components": [{"kind": "Canvas"}, {"kind": "OpenPanel", "showTxt": "Label"}],
  "children": [{"name": "Label", "rectTransform": {}, "components": [{"kind": "Text"}]}]
})";

struct SdkLine {
    std::uint64_t frame;
    std::string sdk, call, unit;
    nlohmann::json args;
};

class ServicesGame : public FreshProcessTest {
protected:
    // A game of version 1.2.10; `main` is its Main.lua. With a start screen, the
    // app-open ad never fills unless the test says otherwise.
    void Write(const std::string& main, bool startScreen = false) {
        nlohmann::json settings = {{"name", "svc"}, {"version", "1.2.10"}, {"identifier", "com.example.svc"}};
        if (startScreen) settings["startScreen"] = "UI/Start";
        dir.Write("game/game.json", settings.dump());
        dir.Write("game/scripts/Main.lua", main);
        dir.Write("game/resources/UI/Start.prefab", START_SCREEN);
        dir.Write("game/streaming/userData.db", "");
        dir.Write("game/streaming/levelsData.db", "");
        options.gameDir = (dir / "game").string();
        options.dataDir = (dir / "data").string();
        options.sdkLog = (dir / "sdk.jsonl").string();
        options.adsSim = platform::ads::SimulatedSettings{};
        options.adsSim->defaults.fill = false;
    }

    runtime::RunResult Run(std::uint64_t frames, std::function<void(platform::EngineHost&)> eachFrame = nullptr) {
        options.frames = frames;
        options.beforeFrame = std::move(eachFrame);
        runtime::RunResult result = runtime::RunGame(options);
        if (result.exitCode != 0) ADD_FAILURE() << result.origin << ": " << result.error << "\n" << result.traceback;
        return result;
    }

    std::vector<SdkLine> Sdk(const std::string& sdk = "") const {
        std::vector<SdkLine> out;
        std::string text = ReadFile(dir / "sdk.jsonl");
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            auto line = nlohmann::json::parse(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
            if (!sdk.empty() && line["sdk"] != sdk) continue;
            out.push_back({line["frame"].get<std::uint64_t>(), line["sdk"], line["call"], line["unit"], line["args"]});
        }
        return out;
    }
    std::vector<std::string> Calls(const std::string& sdk) const {
        std::vector<std::string> out;
        for (const auto& line : Sdk(sdk)) out.push_back(line.call);
        return out;
    }

    // The raw log messages (colour tags kept) that contain `part`.
    std::vector<std::string> Logged(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& record : log->Records())
            if (record.message.find(part) != std::string::npos) out.push_back(record.message);
        return out;
    }

    // The start screen's text now, or null once it is gone.
    static const std::string* StartText() {
        auto* panel = platform::SceneObject::Find("Start(Clone)");
        auto* label = panel ? panel->FindChild("Label") : nullptr;
        auto* text = label ? label->GetComponent<platform::Text>() : nullptr;
        return text ? &text->text : nullptr;
    }

    mutable LogCapture log;
    TempDir dir;
    runtime::RunOptions options;
};

}  // namespace slidekit::testing
