#pragma once
// A screen read from a template (a root with a Canvas and a LuaBehaviour whose
// table `View` is bound and indexed), with the script glue of the widget-event
// families, driven by input timelines as slidekit run --input drives a game.
// Scripts record what their listeners hear with rec(...), read back by Calls().
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateReader.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBehaviour.h"
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"
#include "ui/EventHandler.h"

namespace slidekit::script {

// A child of the root whose centre is at (x, y) in screen pixels, with an
// Image to be hit and the components given as JSON ("" for none).
inline std::string WidgetAt(const std::string& name, int x, int y, const std::string& components,
                            const std::string& children = "", int width = 100, int height = 100) {
    return R"({"name": ")" + name + R"(", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [)" +
           std::to_string(width) + ", " + std::to_string(height) + R"(], "anchoredPosition": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(]}, "components": [{"kind": "Image"})" +
           (components.empty() ? "" : ", " + components) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

class WidgetEventsTest : public ::testing::Test {
protected:
    WidgetEventsTest() {
        LuaBehaviour::RegisterKind();
        ui::EventHandler::RegisterKind();
        for (auto glue : {platform::OpenSceneObject, OpenLuaScriptManager, resources::OpenResourceCollector,
                          OpenLuaBehaviour, OpenWidgetEvents})
            AddScriptGlue(glue);
        scriptHost = std::make_unique<LuaScriptManager>();
        Run("calls = {}\n"
            "function rec(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, ...)) end\n"
            "  calls[#calls + 1] = table.concat(t, ' ') end");
    }
    ~WidgetEventsTest() override {
        testing::UiScene::Reset();
        scriptHost.reset();
    }

    // Makes the screen from the root's children and binds `View` (defined by `script`
    // before binding, so its functions are there for SetAllButtonEvent).
    // A screen made before is destroyed first.
    void Screen(const std::string& children, const std::string& script = "View = {}") {
        if (root) platform::SceneObject::Destroy(root.get());
        root = platform::ReadTemplate(R"({"name": "Board", "rectTransform": {"overlayRoot": true},
            "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}], "children": [)" + children + "]}",
                                      "Board.prefab");
        behaviour = root->GetComponent<LuaBehaviour>();
        behaviour->SetLuaScriptManager(scriptHost.get());
        platform::SceneManager::Instance().ActiveScene().AddRoot(root);
        PushSharedFromThis(Env().State(), behaviour);
        lua_setglobal(Env().State(), "behaviour");
        Run(script);
        Run("behaviour:BindScript(View) behaviour:BindSceneObject()");
    }

    ScriptEnv& Env() { return scriptHost->ScriptEnv(); }
    ScriptValues Run(const std::string& chunk) { return Env().DoString(chunk, "=test"); }
    // What the listeners recorded since the last call, one entry per call, joined by " | ".
    std::string Calls() {
        auto text = std::get<std::string>(Run("local s = table.concat(calls, ' | ') calls = {} return s")[0]);
        return text;
    }
    std::string ErrorOf(const std::string& chunk) {
        try {
            Run(chunk);
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // A press and release at (x, y) in the next frame.
    void Click(int x, int y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        ui.Drive("1 down " + at + "\n1 up " + at + "\n");
    }

    testing::UiScene ui;
    testing::LogCapture log;
    std::unique_ptr<LuaScriptManager> scriptHost;
    std::shared_ptr<platform::SceneObject> root;
    LuaBehaviour* behaviour = nullptr;
};

}  // namespace slidekit::script
