// The object functions' effects on the components they change, read directly.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBehaviour.h"
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"
#include "support/FreshProcess.h"

namespace slidekit::script {
namespace {

using platform::SceneObject;

// Each test here runs a short Lua chunk against a global `b` and then reads the C++ component that
// should have changed. The constructor builds a Panel with named children and a main camera,
// attaches a LuaBehaviour, and binds it to the Lua table `View`, after which a child such as
// "@Label" is reached as `View.ID.Label`. Registration comes first, then the script manager, then
// the objects, and the binding chunk comes last because it needs `b`. Steps within a test share
// one screen, so later expectations build on earlier calls.
class ObjectFunctionsTest : public testing::FreshProcessTest {
protected:
    ObjectFunctionsTest() {
        LuaBehaviour::RegisterKind();
        for (auto glue : {platform::OpenSceneObject, OpenLuaScriptManager, resources::OpenResourceCollector,
                          OpenLuaBehaviour, OpenObjectFunctions})
            AddScriptGlue(glue);
        scriptHost = std::make_unique<LuaScriptManager>();
        root = SceneObject::CreateDetached("Panel", true);
        canvas = root->AddComponent<platform::Canvas>();
        label = Child("@Label")->AddComponent<platform::Text>();
        group = Child("@Group")->AddComponent<platform::CanvasGroup>();
        for (const char* name : {"@A", "@B", "@C"}) Child(name);
        camera = SceneObject::Create("MainCamera");
        camera->AddComponent<platform::Camera>()->isMain = true;
        behaviour = root->AddComponent<LuaBehaviour>();
        behaviour->SetLuaScriptManager(scriptHost.get());
        platform::SceneManager::Instance().ActiveScene().AddRoot(root);
        PushSharedFromThis(Env().State(), behaviour);
        lua_setglobal(Env().State(), "b");
        Run("View = {} b:BindScript(View) b:BindSceneObject()");
    }
    // The process is reset while the script manager still exists, because the behaviour was handed
    // a raw pointer to it; releasing scriptHost first would leave that pointer dangling during the
    // reset.
    ~ObjectFunctionsTest() override {
        ResetProcess();
        scriptHost.reset();
    }
    // The local shared_ptr ends with the call, so the returned pointer is borrowed and relies on
    // the parent to keep the child alive.
    SceneObject* Child(const std::string& name) {
        auto child = SceneObject::CreateDetached(name, true);
        child->SetParent(root.get(), false);
        return child.get();
    }
    ScriptEnv& Env() { return scriptHost->ScriptEnv(); }
    ScriptValues Run(const std::string& chunk) { return Env().DoString(chunk, "=test"); }

    platform::EngineHost engine;
    std::unique_ptr<LuaScriptManager> scriptHost;
    std::shared_ptr<SceneObject> root, camera;
    // These raw pointers own nothing and are usable only while root and its children live.
    platform::Canvas* canvas;
    platform::Text* label;
    platform::CanvasGroup* group;
    LuaBehaviour* behaviour;
};

TEST_F(ObjectFunctionsTest, FontSizesAreTruncatedTowardZero) {
    struct Case {
        const char* size;
        // An ordinary fraction loses its decimals, so -2.7 gives -2 and not -3. Sizes beyond the
        // range of int have fixed results, which a plain cast could not promise since it is
        // undefined there.
        int expected;
    } cases[] = {{"17.9", 17}, {"17", 17}, {"0.99", 0}, {"-2.7", -2}, {"1e30", 1000000000}, {"-1e30", 0}};
    for (const auto& c : cases) {
        Run(std::string("b:SetTextFontSize(View.ID.Label, ") + c.size + ")");
        EXPECT_EQ(label->fontSize, c.expected) << c.size;
    }
}

TEST_F(ObjectFunctionsTest, ColoursAlphaAndSortingOrderReachTheirComponents) {
    Run("b:SetTextColor(View.ID.Label, 1, 0.5, 0.25, 0.75)");
    // Exact comparison works because 0.5, 0.25 and 0.75 have exact binary forms; 0.3 below has
    // none.
    EXPECT_EQ(label->color, glm::vec4(1, 0.5f, 0.25f, 0.75f));
    // The digits are read as red, green, blue, alpha: FF makes green 1 and 80 is 128, so alpha is
    // 128/255, about 0.502.
    Run("b:SetTextColorWithHex(View.ID.Label, '00FF0080')");
    EXPECT_NEAR(label->color.g, 1.0f, 1e-6f);
    EXPECT_NEAR(label->color.a, 128.0f / 255.0f, 1e-6f);
    Run("b:SetCanvasGroupAlpha(View.ID.Group, 0.3)");
    EXPECT_FLOAT_EQ(group->alpha, 0.3f);
    Run("b:SetCanvasSortingOrder(View.ID.Panel, 7)");
    EXPECT_EQ(canvas->sortingOrder, 7);
    auto r = Run("return pcall(b.SetTextColorWithHex, b, View.ID.Label, '#FF0000')");
    EXPECT_FALSE(std::get<bool>(r.at(0))) << "a malformed hex colour is an error";
    EXPECT_FALSE(std::get<std::string>(r.at(1)).empty());
    // Green is still 1 from the earlier hex call; applying FF0000 would have made it 0.
    EXPECT_NEAR(label->color.g, 1.0f, 1e-6f) << "and changes nothing";
}

TEST_F(ObjectFunctionsTest, TheRenderCameraIsTheMainCameraWhateverTheId) {
    Run("b:SetRenderCamera(12345)");
    EXPECT_EQ(canvas->renderMode, platform::Canvas::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->WorldCamera(), camera->GetComponent<platform::Camera>());
}

TEST_F(ObjectFunctionsTest, AScreenPointLandsInTheRectanglesOwnPlane) {
    struct Case {
        const char* place;  // moves, turns or scales @A, whose pivot is then at screen (200, 100)
        // The offset from the pivot is (50, 30). Undoing a turn of 90 degrees maps (x, y) to (y,
        // -x), giving (30, -50); undoing a scale of 2 halves it to (25, 15).
        float x, y;         // the local point under screen (250, 130)
    } cases[] = {
        {"b:SetLocalRotationEuler(View.ID.A, 0, 0, 0) b:SetScale(View.ID.A, 1, 1, 1)", 50, 30},
        {"b:SetLocalRotationEuler(View.ID.A, 0, 0, 90) b:SetScale(View.ID.A, 1, 1, 1)", 30, -50},
        {"b:SetLocalRotationEuler(View.ID.A, 0, 0, 0) b:SetScale(View.ID.A, 2, 2, 1)", 25, 15},
    };
    for (const auto& c : cases) {
        // Every case sets both rotation and scale, so nothing carries over from the case before.
        Run(std::string(c.place) + " b:SetPosition(View.ID.A, 200, 100, 0)");
        auto r = Run("return b:ScreenPointToLocalPointInRectangle(View.ID.A, 250, 130)");
        ASSERT_EQ(r.size(), 2u) << c.place;
        EXPECT_NEAR(std::get<double>(r[0]), c.x, 1e-3) << c.place;
        EXPECT_NEAR(std::get<double>(r[1]), c.y, 1e-3) << c.place;
    }
    auto none = Run("return b:ScreenPointToLocalPointInRectangle(123456, 250, 130)");
    EXPECT_EQ(std::get<double>(none.at(0)), 0.0) << "an id not indexed gives zeros";
    EXPECT_EQ(std::get<double>(none.at(1)), 0.0);
}

TEST_F(ObjectFunctionsTest, SiblingIndexesOutOfRangeAreClamped) {
    auto names = [&] {
        std::string order;
        for (int i = 0; i < root->ChildCount(); ++i) order += root->GetChild(i)->Name() + " ";
        return order;
    };
    // With five children the highest index is 4, so 99 moves @A to the end, and -5 below becomes 0
    // and moves @C to the front.
    Run("b:SetSiblingIndex(View.ID.A, 99)");
    EXPECT_EQ(names(), "@Label @Group @B @C @A ");
    Run("b:SetSiblingIndex(View.ID.C, -5)");
    EXPECT_EQ(names(), "@C @Label @Group @B @A ");
    Run("b:SetAsLastSibling(View.ID.Label) b:SetAsFirstSibling(View.ID.B)");
    EXPECT_EQ(names(), "@B @C @Group @A @Label ");
}

}  // namespace
}  // namespace slidekit::script
