/*
 * Checks the random jump and fall that a script starts on a behaviour's object, together with its
 * optional callback. The first test seeds the generator, takes the draws itself, seeds it again
 * and lets the script draw the same values, so a random motion can be compared with exact
 * positions. This works only while both sides draw the same ranges in the same order. The fixture
 * advances time through Frames, and the callback leaves its result in the global `got`.
 */
#include "script/api/RandomFall.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/Random.h"
#include "platform/scene/SceneManager.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"
#include "support/FreshProcess.h"

namespace slidekit::script {
namespace {

using platform::SceneObject;

class RandomFallTest : public testing::FreshProcessTest {
protected:
    RandomFallTest() {
        LuaBehaviour::RegisterKind();
        for (auto glue : {platform::OpenSceneObject, OpenLuaScriptManager, resources::OpenResourceCollector,
                          OpenLuaBehaviour, OpenRandomFall})
            AddScriptGlue(glue);
        scriptHost = std::make_unique<LuaScriptManager>();
        // Under a moved parent: the fall works in world values.
        parent = SceneObject::Create("Board");
        parent->GetTransform().SetLocalPosition({10, 0, 0});
        auto piece = SceneObject::CreateDetached("Piece");
        piece->SetParent(parent.get(), false);
        // Adds up to the world position (12, 3, 4), which the test uses as the start; a fall
        // computed in local values would be 10 off in x.
        piece->GetTransform().SetLocalPosition({2, 3, 4});
        object = piece.get();
        behaviour = object->AddComponent<LuaBehaviour>();
        behaviour->SetLuaScriptManager(scriptHost.get());
        PushSharedFromThis(Env().State(), behaviour);
        lua_setglobal(Env().State(), "piece");
    }
    ~RandomFallTest() override {
        // Reset comes first because the behaviour holds a bare pointer to the script host.
        ResetProcess();
        scriptHost.reset();
    }
    ScriptEnv& Env() { return scriptHost->ScriptEnv(); }
    ScriptValues Run(const std::string& chunk) { return Env().DoString(chunk, "=test"); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }

    platform::EngineHost engine;
    std::unique_ptr<LuaScriptManager> scriptHost;
    std::shared_ptr<SceneObject> parent;
    SceneObject* object;
    LuaBehaviour* behaviour;
};

void ExpectVec(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

void ExpectRotation(glm::quat actual, glm::vec3 euler, const std::string& what) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The tolerance of 1e-5 lets through a difference of about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, platform::Transform::EulerToQuat(euler))), 1.0f, 1e-5f) << what;
}

TEST_F(RandomFallTest, ASeedGivesTheDrawsInOrderAndTheFallEndsAtYMinusFive) {
    // The nine draws as the fall takes them, from the same seed.
    platform::Random::Seed(2024);
    // Declarators are evaluated from left to right, so the draws come in the order r1, r2, r3. As
    // arguments of one call their order would be unspecified.
    float r1 = platform::Random::Range(1.0f, 1.5f), r2 = platform::Random::Range(-1.0f, 1.0f),
          r3 = platform::Random::Range(-1.5f, -1.0f);
    glm::vec3 spin, settle;
    for (int i = 0; i < 3; ++i) spin[i] = platform::Random::Range(90.0f, 180.0f);
    for (int i = 0; i < 3; ++i) settle[i] = platform::Random::Range(0.0f, 10.0f);
    // One draw more than the fall takes: if the script drew eight or ten values, the next value
    // after Play would not match this one.
    float tenth = platform::Random::Value();

    platform::Random::Seed(2024);
    Run("owner = {} got = nil RandomFall.Play(piece, function(...) got = {n = select('#', ...), ...} end, owner)");
    EXPECT_EQ(platform::Random::Value(), tenth) << "exactly nine draws";

    glm::vec3 start{12, 3, 4};
    glm::vec3 up{start.x + r2, start.y + r1, start.z + r3};
    // The rise takes 18 frames and the fall 30, so the checks stand at frames 9, 18, 33 and 48.
    Frames(9);  // half the first part, default curve: three quarters of the way
    ExpectVec(object->GetTransform().Position(), start + (up - start) * 0.75f, "rising");
    Frames(9);
    ExpectVec(object->GetTransform().Position(), up, "top of the jump");
    ExpectRotation(object->GetTransform().Rotation(), spin, "turned");
    Frames(15);  // half the fall: t squared is a quarter of the way down
    ExpectVec(object->GetTransform().Position(), {up.x, up.y + (-5.0f - up.y) * 0.25f, up.z}, "falling");
    // `got` is still nil half way down: the callback waits for the end of the fall.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Env().Global().Get("got")));
    Frames(15);
    ExpectVec(object->GetTransform().Position(), {up.x, -5, up.z}, "fallen");
    ExpectRotation(object->GetTransform().Rotation(), settle, "settled");
    auto got = std::get<ScriptTable>(Env().Global().Get("got"));
    EXPECT_EQ(std::get<std::int64_t>(got.Get("n")), 1);
    // Compares table identity, so the callback must get the owner itself and not a copy.
    EXPECT_TRUE(std::get<ScriptTable>(got.Get(1)).SameValue(std::get<ScriptTable>(Env().Global().Get("owner"))));
}

TEST_F(RandomFallTest, WithoutAnOwnerTheCallbackGetsNoArgumentsAndWithoutACallbackNothingIsCalled) {
    // select('#', ...) counts nil arguments too, so 0 means that not even a nil was passed.
    Run("got = nil RandomFall.Play(piece, function(...) got = select('#', ...) end)");
    Frames(48);
    EXPECT_EQ(std::get<std::int64_t>(Env().Global().Get("got")), 0);
    // The piece already lies at -5 here; it jumps up from there and must come back to the same
    // height.
    Run("RandomFall.Play(piece, nil, {})");
    EXPECT_NO_THROW(Frames(48));
    EXPECT_NEAR(object->GetTransform().Position().y, -5.0f, 1e-4f);
}

}  // namespace
}  // namespace slidekit::script
