// The 3D-view functions as scripts call them: which camera a UI3D ends up
// with, found by its object's name, and a render that shows it.
#include "script/api/LuaBehaviour_UI3D.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "platform/scene/SceneManager.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"
#include "ui/UI3D.h"

namespace slidekit::script {
namespace {

using platform::Camera;
using platform::SceneObject;

// A screen "Shop" whose "@Preview" carries a UI3D (made while "Main" is the
// main camera), a plain "@Plain", and the camera objects "Effect", "Other",
// "NoCamera" and an inactive "Hidden" with a camera.
class UI3DScriptTest : public ::testing::Test {
protected:
    UI3DScriptTest() {
        LuaBehaviour::RegisterKind();
        for (auto glue : {platform::OpenSceneObject, OpenLuaScriptManager, resources::OpenResourceCollector,
                          OpenLuaBehaviour, OpenUI3DFunctions})
            AddScriptGlue(glue);
        scriptHost = std::make_unique<LuaScriptManager>();
        main = AddCamera("Main", true);
        effect = AddCamera("Effect", false);
        other = AddCamera("Other", false);
        AddCamera("Hidden", false)->GetSceneObject()->SetActive(false);
        SceneObject::Create("NoCamera");
        auto& shop = ui.Canvas("Shop");
        auto& preview = testing::UiScene::Rect(shop, "@Preview", {100, 100}, {50, 50}, false);
        raw = preview.AddComponent<platform::RawImage>();
        view = preview.AddComponent<ui::UI3D>();
        testing::UiScene::Rect(shop, "@Plain", {200, 100}, {50, 50});
        auto* behaviour = shop.AddComponent<LuaBehaviour>();
        behaviour->SetLuaScriptManager(scriptHost.get());
        PushSharedFromThis(Env().State(), behaviour);
        lua_setglobal(Env().State(), "b");
        Run("View = {} b:BindScript(View) b:BindSceneObject() ID = View.ID");
    }

    static Camera* AddCamera(const std::string& name, bool isMain) {
        auto* camera = SceneObject::Create(name)->AddComponent<Camera>();
        camera->isMain = isMain;
        return camera;
    }
    ScriptEnv& Env() { return scriptHost->ScriptEnv(); }
    ScriptValues Run(const std::string& chunk) { return Env().DoString(chunk, "=test"); }

    testing::UiScene ui;
    std::unique_ptr<LuaScriptManager> scriptHost;
    Camera *main, *effect, *other;
    platform::RawImage* raw;
    ui::UI3D* view;
};

TEST_F(UI3DScriptTest, ACameraFoundByNameDrawsTheViewFromTheNextRender) {
    ASSERT_EQ(view->EffectCamera(), main);
    auto cameraNamed = [&](const std::string& name) -> Camera* {
        return name == "Main" ? main : name == "Effect" ? effect : other;
    };
    // Each call, and the view's camera afterwards.
    const std::pair<const char*, const char*> cases[] = {
        {"b:SetUI3DCamera(ID.Preview, 'NoCamera')", "Main"},  // an object without a camera
        {"b:SetUI3DCamera(ID.Preview, 'Nowhere')", "Main"},   // no such object
        {"b:SetUI3DCamera(ID.Preview, 'Hidden')", "Main"},    // not active: not found
        {"b:SetUI3DCamera(ID.Preview, nil)", "Main"},
        {"b:SetUI3DCamera(ID.Plain, 'Effect')", "Main"},      // an object without a UI3D
        {"b:SetUI3DCamera(ID.Preview, 'Effect')", "Effect"},
        {"LuaBehaviour_UI3D.SetUI3DCamera(b, ID.Preview, 'Other')", "Other"},
    };
    for (const auto& [call, expected] : cases) {
        Run(call);
        EXPECT_EQ(view->EffectCamera(), cameraNamed(expected)) << call;
    }
    EXPECT_EQ(other->targetTexture.Get(), nullptr) << "not drawn into before the render";
    Run("b:RenderUI3D(ID.Preview)");
    EXPECT_EQ(other->targetTexture.Get(), view->Texture());
    EXPECT_EQ(raw->texture.Get(), view->Texture());
}

TEST_F(UI3DScriptTest, AnIdThatIsNotIndexedIsLoggedAndAWrongArgumentIsAnError) {
    testing::LogCapture log;
    Run("b:RenderUI3D(424242) b:SetUI3DCamera(424242, 'Effect') LuaBehaviour_UI3D.RenderUI3D(b, ID.Plain)");
    EXPECT_EQ(log->Messages(platform::LogLevel::Error).size(), 2u);
    EXPECT_TRUE(log->Contains("Shop没有找到id为424242的sceneObject"));
    EXPECT_EQ(view->EffectCamera(), main);
    EXPECT_THROW(Run("b:SetUI3DCamera(ID.Preview, 12)"), ScriptError);
}

}  // namespace
}  // namespace slidekit::script
