/*
 * Exercises the component that links a tree of scene objects to a Lua table. BindScript hands it
 * the table, then BindSceneObject walks the tree and fills the table's ID and NAME maps, and
 * look-ups go from those ids back to objects and components. The tests cover name clean-up, the
 * index and its order, look-ups from C++ and from scripts, error texts, and the release of assets.
 * Most of them share a fixture whose script host must outlive the scenes.
 */
#include "script/LuaBehaviour.h"

#include <gtest/gtest.h>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::script {
namespace {

using platform::SceneObject;

// Two empty component kinds that differ just in type, so a look-up for one can be checked against
// objects that carry the other.
struct Marker : platform::ComponentOf<Marker> {};
struct Other : platform::ComponentOf<Other> {};

class LuaBehaviourTest : public testing::FreshProcessTest {
protected:
    // The order is deliberate: component kinds and glue are registered first and the host is
    // created last, so that its script environment can already pick up the glue.
    LuaBehaviourTest() {
        platform::ComponentRegistry::Register<Marker>("Marker");
        platform::ComponentRegistry::Register<Other>("Other");
        LuaBehaviour::RegisterKind();
        for (auto glue : {platform::OpenSceneObject, OpenLuaScriptManager, resources::OpenResourceCollector, OpenLuaBehaviour})
            AddScriptGlue(glue);
        host = std::make_unique<LuaScriptManager>();
    }
    // The behaviours hand back what they hold to the host, so the scenes go first.
    ~LuaBehaviourTest() override {
        ResetProcess();
        // Released by hand after the reset; left to the member's own destruction it would still
        // come late enough, but this spells the order out next to it.
        host.reset();
    }

    // Builds `names` as children of `parent` (a name with children: {"a", {"b"}} is not needed here).
    static SceneObject* Child(SceneObject* parent, const std::string& name) {
        auto child = SceneObject::CreateDetached(name);
        child->SetParent(parent, false);
        // The local shared pointer ends here. The raw pointer stays valid because the parent holds
        // the child, so it can be used just as long as the tree lives.
        return child.get();
    }

    // A detached root with a behaviour wired to the test's host, then placed in the scene.
    LuaBehaviour* Place(const std::shared_ptr<SceneObject>& root) {
        // The component is added and given its host while the root is still detached. Entering the
        // scene comes last, so the behaviour already has its host when the scene takes it in.
        auto* behaviour = root->AddComponent<LuaBehaviour>();
        behaviour->SetLuaScriptManager(host.get());
        platform::SceneManager::Instance().ActiveScene().AddRoot(root);
        return behaviour;
    }

    ScriptEnv& Env() { return host->ScriptEnv(); }
    // Reads script.ID[name]. If the entry is missing or of another type, std::get throws and the
    // test fails here, so a wrong index cannot pass as some default id.
    std::int64_t IdOf(const ScriptTable& script, const std::string& name) {
        return std::get<std::int64_t>(std::get<ScriptTable>(script.Get("ID")).Get(name));
    }

    std::unique_ptr<LuaScriptManager> host;
};

TEST(LuaBehaviourNames, ScriptSideNamesDropEveryAtAndClone) {
    struct Case {
        std::string object, script;
    } cases[] = {{"Panel(Clone)", "Panel"}, {"@Title", "Title"}, {"@Item@(Clone)", "Item"},
                 {"a@b(Clone)(Clone)c", "abc"}, {"Plain", "Plain"}, {"(Cl@one)", ""}};
    // The order of removal shows in "(Cl@one)": dropping the "@" first leaves "(Clone)", which is
    // then dropped too, so nothing remains. The other way round, "(Clone)" would be left over.
    for (const auto& c : cases) EXPECT_EQ(LuaBehaviour::ScriptSideName(c.object), c.script) << c.object;
}

TEST_F(LuaBehaviourTest, IndexesTheRootAndAtNamedDescendantsOnce) {
    auto root = SceneObject::CreateDetached("Panel(Clone)");
    SceneObject* title = Child(root.get(), "@Title");
    SceneObject* icon = Child(root.get(), "Icon");
    SceneObject* close = Child(icon, "@Close");  // below an unindexed parent
    close->SetActive(false);                     // inactive ones are indexed too
    // Has no "@" but shares the root's name, and that is enough to be indexed.
    SceneObject* sameAsRoot = Child(root.get(), "Panel(Clone)");
    SceneObject* firstLabel = Child(title, "@Label");
    SceneObject* secondLabel = Child(close, "@Label");
    Child(root.get(), "");
    auto* behaviour = Place(root);

    ScriptTable script = Env().NewTable();
    // Must come before BindSceneObject, which writes into the bound table.
    behaviour->BindScript(script);
    behaviour->BindSceneObject();

    // One script-side name can hold just one id, so a later object replaces an earlier one in ID.
    EXPECT_EQ(IdOf(script, "Panel"), sameAsRoot->InstanceId());  // indexed later, wins the name
    EXPECT_EQ(IdOf(script, "Title"), title->InstanceId());
    EXPECT_EQ(IdOf(script, "Close"), close->InstanceId());
    EXPECT_EQ(IdOf(script, "Label"), secondLabel->InstanceId());  // later in pre-order
    EXPECT_TRUE(std::holds_alternative<std::monostate>(std::get<ScriptTable>(script.Get("ID")).Get("Icon")));

    std::vector<std::int32_t> order;
    for (auto& [id, ref] : behaviour->SceneObjects()) order.push_back(id);
    // Pre-order means a parent before its children and a whole subtree before the next sibling:
    // Title, its Label, Close, its Label. Icon and the child with the empty name are left out,
    // which makes six entries from eight objects.
    std::vector<std::int32_t> preOrder = {root->InstanceId(),   title->InstanceId(),     firstLabel->InstanceId(),
                                          close->InstanceId(),  secondLabel->InstanceId(), sameAsRoot->InstanceId()};
    EXPECT_EQ(order, preOrder);
    // NAME goes from id to name, so both labels keep their entries here although ID could hold
    // just one of them.
    auto names = std::get<ScriptTable>(script.Get("NAME"));
    EXPECT_EQ(std::get<std::string>(names.Get(std::int64_t{firstLabel->InstanceId()})), "Label");
    EXPECT_EQ(std::get<std::string>(names.Get(std::int64_t{secondLabel->InstanceId()})), "Label");
    EXPECT_EQ(std::get<std::string>(names.Get(std::int64_t{root->InstanceId()})), "Panel");

    // A second call, even after the tree grew and with another table, reuses the index.
    Child(root.get(), "@Late");
    ScriptTable other = Env().NewTable();
    behaviour->BindScript(other);
    behaviour->BindSceneObject();
    // Still six: the late child is not added, because the index is built once.
    EXPECT_EQ(behaviour->SceneObjects().size(), preOrder.size());
    // Both script tables refer to the very same ID table, not to a copy, so a change to it is
    // visible through either.
    EXPECT_TRUE(std::get<ScriptTable>(other.Get("ID")).SameValue(std::get<ScriptTable>(script.Get("ID"))));
}

TEST_F(LuaBehaviourTest, LookUpsByIdAndKind) {
    testing::LogCapture log;
    auto root = SceneObject::CreateDetached("Shop");
    SceneObject* a = Child(root.get(), "@A");
    SceneObject* b = Child(root.get(), "@B");
    SceneObject* plain = Child(root.get(), "Plain");
    a->AddComponent<Marker>();
    b->AddComponent<Marker>();
    // Other sits just on objects outside the index: this one without "@", and a child of @A. The
    // look-ups for Other below must therefore find nothing.
    plain->AddComponent<Other>();
    Child(a, "Deep")->AddComponent<Other>();  // children's components never count
    auto* behaviour = Place(root);
    behaviour->BindScript(Env().NewTable());
    behaviour->BindSceneObject();

    EXPECT_EQ(behaviour->GetSceneObject(a->InstanceId()), a);
    // An id that is not indexed gives null and a log line, even though an object with that id
    // exists in the tree.
    EXPECT_EQ(behaviour->GetSceneObject(plain->InstanceId()), nullptr);
    EXPECT_TRUE(log->Contains("Shop没有找到id为" + std::to_string(plain->InstanceId()) + "的sceneObject"));

    platform::Component* found = nullptr;
    EXPECT_TRUE(behaviour->TryGetComponent(a->InstanceId(), "Marker", found));
    EXPECT_EQ(found, a->GetComponent<Marker>());
    EXPECT_FALSE(behaviour->TryGetComponent(a->InstanceId(), "Other", found));
    // A failed look-up also clears the output, so the Marker found just before does not linger.
    EXPECT_EQ(found, nullptr);
    // The overload for C++ callers takes the kind from the pointer's type in place of a name.
    Marker* typed = nullptr;
    EXPECT_TRUE(behaviour->TryGetComponent(b->InstanceId(), typed));

    ScriptTable ids = behaviour->GetIdsWithComponentType("Marker");
    EXPECT_EQ(ids.Length(), 2);
    // Lua arrays start at 1, and the ids follow the order of the index.
    EXPECT_EQ(std::get<std::int64_t>(ids.Get(std::int64_t{1})), a->InstanceId());
    EXPECT_EQ(std::get<std::int64_t>(ids.Get(std::int64_t{2})), b->InstanceId());
    EXPECT_EQ(behaviour->GetIdsWithComponentType("Other").Length(), 0);
    EXPECT_EQ(behaviour->GetAllComponents<Marker>()->size(), 2u);
    // Without a match the C++ form returns an empty optional, whereas the script form above
    // returns an empty table.
    EXPECT_FALSE(behaviour->GetAllComponents<Other>().has_value());

    // A destroyed object stays indexed and reads as absent, silently.
    std::size_t lines = log->Records().size();
    SceneObject::DestroyImmediate(b);
    // The id is read from the index, because b may dangle after the destruction. Position 2 is @B:
    // the root is 0 and @A is 1.
    EXPECT_FALSE(behaviour->TryGetComponent(behaviour->SceneObjects()[2].first, "Marker", found));
    EXPECT_EQ(behaviour->GetIdsWithComponentType("Marker").Length(), 1);
    // Unlike an unknown id, a destroyed object adds no log line.
    EXPECT_EQ(log->Records().size(), lines);
}

TEST_F(LuaBehaviourTest, ScriptsCallItAsMethodsWithOutResultsAndCheckedArguments) {
    auto root = SceneObject::CreateDetached("Dialog(Clone)");
    Child(root.get(), "@Ok")->AddComponent<Marker>();
    auto* behaviour = Place(root);
    // As scripts receive behaviours from the engine: sharing ownership.
    PushSharedFromThis(Env().State(), behaviour);
    // Published as a global so that the later chunks in this test can reach it too.
    lua_setglobal(Env().State(), "behaviour");
    // LuaBehaviour objects pass wherever a Component is asked for.
    auto r = Env().DoString(R"(
        local View = {}
        behaviour:BindScript(View)
        behaviour:BindSceneObject()
        local ok, marker = behaviour:TryGetComponent(View.ID.Ok, "Marker")
        local none, nothing = behaviour:TryGetComponent(View.ID.Dialog, "Marker")
        -- found as a component, it is still the behaviour itself
        local again = behaviour:GetSceneObject(View.ID.Dialog):GetComponent("LuaBehaviour")
        return again == behaviour and again.luaScript == View, ok, marker.kindName, none, nothing,
               behaviour:GetSceneObject(View.ID.Ok).name, #behaviour:GetIdsWithComponentType("Marker"),
               behaviour.luaScriptManager:GetLuaTable("View") == nil, behaviour.resourceCollector ~= nil
    )");
    // An assertion that ends the test, as the checks below index r directly. The values are in the
    // order of the chunk's return list.
    ASSERT_EQ(r.size(), 9u);
    // This test never sets a collector, so the behaviour must have obtained one by itself.
    EXPECT_EQ(std::get<bool>(r[8]), true);
    EXPECT_EQ(std::get<bool>(r[0]), true);
    EXPECT_EQ(std::get<bool>(r[1]), true);
    EXPECT_EQ(std::get<std::string>(r[2]), "Marker");
    EXPECT_EQ(std::get<bool>(r[3]), false);
    // The output parameter becomes a second result, and a null component arrives as nil.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r[4]));
    // The object keeps its real name; the "@" is dropped just for the script-side names.
    EXPECT_EQ(std::get<std::string>(r[5]), "@Ok");
    EXPECT_EQ(std::get<std::int64_t>(r[6]), 1);
    EXPECT_EQ(std::get<bool>(r[7]), true);

    // Argument numbers count self as 1, so the first argument written after a colon call is number
    // 2.
    struct Case {
        std::string chunk, message;
    } errors[] = {
        {"behaviour:GetSceneObject('x')", "LuaBehaviour.GetSceneObject: argument 2 (id) must be an integer, got string"},
        {"behaviour:TryGetComponent(1)", "LuaBehaviour.TryGetComponent: argument 3 (kindName) must be a string, got no value"},
        {"behaviour.BindScript({}, {})", "LuaBehaviour.BindScript: argument 1 (self) must be a LuaBehaviour, got table"},
        {"behaviour.luaScript = {}", "LuaBehaviour.luaScript is read-only"},
    };
    for (const auto& e : errors) {
        try {
            // In a Lua chunk name, a leading "=" means that the rest is shown as it stands, so the
            // messages start with "view:1:".
            Env().DoString(e.chunk, "=view");
            ADD_FAILURE() << e.chunk;
        } catch (const ScriptError& err) {
            EXPECT_EQ(std::string(err.what()), "view:1: " + e.message);
        }
    }
    // Takes the table away again, which puts the behaviour back in the state where BindSceneObject
    // must refuse.
    behaviour->UnbindScript();
    try {  // needs a bound table, and says which object's behaviour has none
        Env().DoString("behaviour:BindSceneObject()", "=view");
        ADD_FAILURE() << "BindSceneObject without a bound table";
    } catch (const ScriptError& err) {
        EXPECT_NE(std::string(err.what()).find("LuaBehaviour on 'Dialog(Clone)': BindSceneObject needs a bound script table"),
                  std::string::npos)
            << err.what();
    }

    // A script still holding a destroyed behaviour gets an error, not a crash.
    SceneObject::DestroyImmediate(root.get());
    // Drops the test's own hold on the object. The Lua global still shares ownership of the
    // behaviour, so the call below reaches a live C++ object that is marked as destroyed.
    root.reset();
    try {
        Env().DoString("behaviour:GetSceneObject(1)", "=view");
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& err) {
        EXPECT_EQ(std::string(err.what()), "view:1: LuaBehaviour.GetSceneObject: the LuaBehaviour has been destroyed");
    }
}

// Counts the releases; hands nothing out.
struct CountingCollector : resources::IResourceCollector {
    // Points to a counter in the test, because the behaviour owns the collector and the count must
    // be readable after both are gone.
    int* releases;
    explicit CountingCollector(int* releases) : releases(releases) {}
    void SetResourceManager(resources::IResourceManager*) override {}
    std::shared_ptr<platform::EngineObject> GetResourceSync(const std::string&,
                                                            const resources::AssetTypeHandle&) override {
        return nullptr;
    }
    core::Task<std::shared_ptr<platform::EngineObject>> GetResourceAsync(std::string,
                                                                        resources::AssetTypeHandle) override {
        co_return nullptr;
    }
    void Release() override { ++*releases; }
};

TEST_F(LuaBehaviourTest, GivesItsAssetsBackWhenDisabledAndAgainWhenDestroyed) {
    int releases = 0;
    auto root = SceneObject::CreateDetached("Screen");
    auto* behaviour = root->AddComponent<LuaBehaviour>();
    behaviour->SetLuaScriptManager(host.get());
    behaviour->SetResourceCollector(std::make_unique<CountingCollector>(&releases));
    // Host and collector are set before this, and entering the scene must not release anything.
    platform::SceneManager::Instance().ActiveScene().AddRoot(root);
    EXPECT_EQ(releases, 0);
    behaviour->SetEnabled(false);
    EXPECT_EQ(releases, 1);
    SceneObject::DestroyImmediate(root.get());
    // Destruction releases once more after the release on disabling, 1 + 1 = 2, so a collector's
    // Release must cope with being called repeatedly.
    EXPECT_EQ(releases, 2);
}

}  // namespace
}  // namespace slidekit::script
