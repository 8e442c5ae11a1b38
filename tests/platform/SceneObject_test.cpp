/*
 * Checks the life of scene objects: their ids, the tree with its active state and transforms,
 * destruction, the notifications of behaviours, copying, and the loading of scenes. The recording
 * behaviours write what they are told into the fixture's journal, so a test changes the tree, runs
 * frames on an EngineHost and compares the journal with the expected order. Scenes hang on a
 * process-wide manager, which is why the fixture resets the process after a test. Several tests
 * drop their own shared pointer, or keep none, so that the scene is the owner and the end of an
 * object can be observed.
 */
#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateReader.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

// Records every notification it receives into a shared journal.
struct Recorder : ComponentOf<Recorder, Behaviour> {
    // Null unless AddRecorder sets it, and Note then records nothing. The copying test relies on
    // this: it makes its recorder with AddComponent and leaves the journal unset.
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    // No notification touches it; the copying test sets it to 7 to see that a field's value
    // reaches the copy.
    int value = 0;
    void Note(const char* what) {
        if (journal) journal->push_back(tag + ":" + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnAfterFrame() override { Note("after"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

class SceneTree : public testing::FreshProcessTest {
protected:
    // The reset belongs here and not in a base destructor: journal is a member of this class and
    // is gone before a base destructor runs, so a recorder notified that late would write into a
    // dead vector.
    void TearDown() override { ResetProcess(); }  // the recorders still write to the journal

    // Journal and tag are set before Attach, because attaching to an active object sends create
    // and enable at once; the other way round those two entries would be lost. The object shares
    // ownership of the recorder, so the returned raw pointer is good only while the component is
    // alive.
    Recorder* AddRecorder(SceneObject& o, std::string tag) {
        auto r = std::make_shared<Recorder>();
        r->journal = &journal;
        r->tag = std::move(tag);
        o.Attach(r);
        return r.get();
    }
    std::vector<std::string> journal;
};

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    // The tolerance holds for each component, and for angles it is in degrees. A failure prints
    // the first argument, so the measured value goes first.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z;
}

TEST_F(SceneTree, InstanceIdsAreUniqueAndFindableWhileAlive) {
    auto a = SceneObject::Create("a");
    auto b = SceneObject::Create("b");
    EXPECT_NE(a->InstanceId(), b->InstanceId());
    // An object and its transform are both looked up by id, so the two must not share a number.
    EXPECT_NE(a->InstanceId(), a->GetTransform().InstanceId());
    EXPECT_EQ(EngineObject::FindById(a->InstanceId()), a.get());
    int id = b->InstanceId();
    SceneObject::DestroyImmediate(b.get());
    // b still holds the object here, so the lookup fails because the object was destroyed, not
    // because its memory was freed.
    EXPECT_EQ(EngineObject::FindById(id), nullptr);
}

TEST_F(SceneTree, ActiveInHierarchyFollowsParentsAndScene) {
    auto root = SceneObject::Create("root");
    auto child = SceneObject::Create("child");
    child->SetParent(root.get());
    root->SetActive(false);
    // A parent's state leaves the child's own flag alone, so switching the root back on restores
    // the child without touching it.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    auto detached = SceneObject::CreateDetached("template");
    // A detached object is in no scene, and that alone makes it inactive: it has no parent and
    // nobody switched it off.
    EXPECT_FALSE(detached->ActiveInHierarchy());
}

TEST_F(SceneTree, SiblingIndexOperationsReorderChildren) {
    auto parent = SceneObject::Create("p");
    std::vector<std::shared_ptr<SceneObject>> kids;
    for (const char* n : {"a", "b", "c", "d"}) {
        kids.push_back(SceneObject::Create(n));
        kids.back()->SetParent(parent.get());
    }
    auto order = [&] {
        std::string s;
        for (int i = 0; i < parent->ChildCount(); ++i) s += parent->GetChild(i)->Name();
        return s;
    };
    kids[0]->SetAsLastSibling();
    EXPECT_EQ(order(), "bcda");
    kids[3]->SetAsFirstSibling();
    EXPECT_EQ(order(), "dbca");
    // The index counts places after the child has been taken out: "dbca" without b is "dca", and b
    // put in at 2 gives "dcba". Counted in the old list, b would land in front of c and nothing
    // would change.
    kids[1]->SetSiblingIndex(2);
    EXPECT_EQ(order(), "dcba");
    kids[1]->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(order(), "dcab");
    EXPECT_EQ(kids[1]->SiblingIndex(), 3);
}

TEST_F(SceneTree, ReparentingKeepsWorldValuesOrLocalValuesAsAsked) {
    auto parent = SceneObject::Create("parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    parent->GetTransform().SetLocalScale({2, 2, 2});

    auto kept = SceneObject::Create("kept");
    kept->GetTransform().SetLocalPosition({10, 5, 0});
    // The parent is undone in reverse order: (10,5,0) less its position is (0,5,0), turned back by
    // 90 degrees is (5,0,0), and divided by its scale of 2 is (2.5,0,0). The world scale stays 1
    // because the local scale becomes 0.5.
    kept->SetParent(parent.get(), true);
    ExpectNear(kept->GetTransform().Position(), {10, 5, 0});
    ExpectNear(kept->GetTransform().LocalPosition(), {2.5f, 0, 0});
    ExpectNear(kept->GetTransform().LossyScale(), {1, 1, 1});
    ExpectNear(kept->GetTransform().EulerAngles(), {0, 0, 0});

    auto local = SceneObject::Create("local");
    local->GetTransform().SetLocalPosition({1, 0, 0});
    // With local values kept, the parent applies forwards: (1,0,0) is scaled to (2,0,0), turned to
    // (0,2,0) and moved to (10,2,0).
    local->SetParent(parent.get(), false);
    ExpectNear(local->GetTransform().LocalPosition(), {1, 0, 0});
    ExpectNear(local->GetTransform().Position(), {10, 2, 0});

    // Back to the root, keeping the world position.
    kept->SetParent(nullptr, true);
    // Without a parent, local and world values are the same again, and the object is back in the
    // active scene.
    ExpectNear(kept->GetTransform().LocalPosition(), {10, 5, 0});
    EXPECT_EQ(kept->Parent(), nullptr);
    EXPECT_EQ(kept->GetScene(), &SceneManager::Instance().ActiveScene());
}

TEST_F(SceneTree, ParentingIntoOwnSubtreeIsRefused) {
    testing::LogCapture log;
    auto a = SceneObject::Create("a");
    auto b = SceneObject::Create("b");
    b->SetParent(a.get());
    // This would close a loop through b, and the next call a loop of a with itself. Both leave the
    // tree as it was and log one error each, hence the two counted below.
    a->SetParent(b.get());
    a->SetParent(a.get());
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a.get());
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 2u);
}

TEST_F(SceneTree, EulerAnglesUseDegreesAppliedXThenYThenZ) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 point;
        glm::vec3 rotated;
    } cases[] = {
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // X first, then Y: (0,1,0) -> (0,0,1) -> (1,0,0)
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {{30, -45, 120}, {1, 0, 0}, {-0.353553f, 0.612372f, 0.707107f}},
    };
    // The last case by hand: the X turn leaves (1,0,0) alone, -45 degrees about Y gives (0.7071,
    // 0, 0.7071), and 120 degrees about Z turns the x part into (-0.3536, 0.6124) while z stays.
    for (const auto& c : cases) {
        glm::quat q = Transform::EulerToQuat(c.euler);
        ExpectNear(q * c.point, c.rotated);
        // At y = +-90 degrees the angles are not unique; the rotation read back is.
        glm::vec3 back = Transform::QuatToEuler(q);
        ExpectNear(Transform::EulerToQuat(back) * c.point, c.rotated);
        // At y = 90 the X and Z turns act about the same axis, so different pairs of angles give
        // one rotation; the two cases with that angle are compared by rotation alone.
        if (std::abs(c.euler.y) < 89.0f) ExpectNear(back, c.euler);
    }
}

TEST_F(SceneTree, SettingWorldRotationUnderARotatedParent) {
    auto parent = SceneObject::Create("parent");
    parent->GetTransform().SetLocalEulerAngles({0, 0, 45});
    auto child = SceneObject::Create("child");
    child->SetParent(parent.get(), false);
    // The setter has to take the parent's turn out before storing: 90 degrees in the world under a
    // parent at 45 leaves 45 as the local angle.
    child->GetTransform().SetEulerAngles({0, 0, 90});
    ExpectNear(child->GetTransform().LocalEulerAngles(), {0, 0, 45});
    ExpectNear(child->GetTransform().EulerAngles(), {0, 0, 90});
}

TEST_F(SceneTree, DestroyWaitsForTheEndOfTheFrameAndHandlesThenReadAbsent) {
    EngineHost host;
    auto object = SceneObject::Create("doomed");
    auto child = SceneObject::Create("child");
    child->SetParent(object.get());
    auto* recorder = AddRecorder(*child, "c");
    Ref<SceneObject> handle(object.get());
    Ref<Recorder> componentHandle(recorder);
    // A handle can read absent while the memory is still held, so the weak pointer is what shows
    // that the object was really freed.
    std::weak_ptr<SceneObject> raw = object;
    object.reset();
    child.reset();

    // This only requests the destruction: until the frame has run, both the handle and Find still
    // reach the object.
    SceneObject::Destroy(handle.Get());
    EXPECT_NE(handle.Get(), nullptr);
    EXPECT_NE(SceneObject::Find("doomed"), nullptr);
    host.RunFrame();
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(componentHandle.Get(), nullptr);
    EXPECT_EQ(SceneObject::Find("doomed"), nullptr);
    EXPECT_TRUE(raw.expired());  // nothing else owned it
    // The recorder sits on the child, so this entry shows that destroying the parent took the
    // subtree along.
    EXPECT_EQ(journal.back(), "c:destroy");
    // Destroying what is already gone does nothing.
    SceneObject::Destroy(handle.Get());
    // The handle reads absent by now, so both calls receive null and must accept it.
    SceneObject::DestroyImmediate(handle.Get());
    host.RunFrame();
}

TEST_F(SceneTree, DestroyingAComponentLeavesTheObject) {
    auto object = SceneObject::Create("o");
    auto* r = AddRecorder(*object, "r");
    Ref<Recorder> handle(r);
    SceneObject::DestroyImmediate(r);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    // There is no start entry, as no frame ran between attaching and destroying. Disable comes
    // before destroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:create", "r:enable", "r:disable", "r:destroy"}));
    testing::LogCapture log;
    // An object cannot lose its transform: the request is refused with one error and the transform
    // stays alive.
    SceneObject::DestroyImmediate(&object->GetTransform());
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 1u);
    EXPECT_FALSE(object->GetTransform().IsDestroyed());
}

TEST_F(SceneTree, BehavioursGetTheirNotificationsInFrameOrder) {
    EngineHost host;
    auto object = SceneObject::Create("o");
    auto* a = AddRecorder(*object, "a");
    AddRecorder(*object, "b");
    host.RunFrame();
    // Create and enable are sent while attaching, so they come in pairs for each behaviour. Start,
    // frame and after are separate passes over the behaviours, so a and b alternate there.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable", "a:start", "b:start",
                                                 "a:frame", "b:frame", "a:after", "b:after"}));
    journal.clear();
    a->SetEnabled(false);
    host.RunFrame();
    object->SetActive(false);
    host.RunFrame();
    object->SetActive(true);
    host.RunFrame();
    // a was switched off by itself, so switching the object off and on does not notify it. b is
    // enabled again but not started again, and the frame run while the object was inactive adds
    // nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:disable", "b:frame", "b:after", "b:disable", "b:enable",
                                                 "b:frame", "b:after"}));
}

// A recorder whose frame tick runs a hook once.
struct Hooked : ComponentOf<Hooked, Behaviour> {
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    std::function<void()> hook;
    // Unlike Recorder there is no null check, so journal must be set before the first
    // notification.
    void Note(const char* what) { journal->push_back(tag + ":" + what); }
    void OnStart() override { Note("start"); }
    void OnFrame() override {
        // The hook is emptied before it runs, so it cannot run again next frame, and the closure
        // sits in a local variable for the length of the call, whatever it does to this component.
        if (auto run = std::exchange(hook, nullptr)) run();
        Note("frame");  // also after destroying itself: it lives until its call returns
    }
    void OnAfterFrame() override { Note("after"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

// Behaviours made during a frame join from the next one, however far the list
// grows while it is walked; one destroyed at once (itself included) gets no
// more notifications, also in the same pass.
TEST_F(SceneTree, BehavioursMadeOrDestroyedDuringAFrameJoinNextFrameOrLeaveAtOnce) {
    EngineHost host;
    auto hooked = [&](const std::string& tag) {
        auto h = std::make_shared<Hooked>();
        h->journal = &journal;
        h->tag = tag;
        SceneObject::Create(tag)->Attach(h);  // held by the scene alone
        return h.get();
    };
    Hooked* a = hooked("a");
    SceneObject* b = AddRecorder(*SceneObject::Create("b"), "b")->GetSceneObject();
    Hooked* c = hooked("c");
    hooked("d");
    // The first frame gets the start of all four behaviours out of the way, so the next one shows
    // ticks and the effects of the hooks.
    host.RunFrame();
    a->hook = [&] {
        for (int i = 0; i < 64; ++i) AddRecorder(*SceneObject::Create("n"), "n");
        // b comes after a in the pass, so it is destroyed before its turn and must not get its
        // frame tick.
        SceneObject::DestroyImmediate(b);
    };
    c->hook = [&] { SceneObject::DestroyImmediate(c->GetSceneObject()); };

    // The frame's journal without the new behaviours, and how often each of
    // their notifications came.
    auto split = [&] {
        std::vector<std::string> rest;
        std::map<std::string, int> made;
        for (const auto& line : journal)
            if (line.starts_with("n:")) ++made[line];
            else rest.push_back(line);
        journal.clear();
        return std::make_pair(rest, made);
    };
    journal.clear();
    host.RunFrame();
    auto [second, madeInSecond] = split();
    // A hook runs before its owner notes "frame", so b's two entries stand before a:frame, and c's
    // own disable and destroy before c:frame. c finishes the call it is in but gets no after tick.
    EXPECT_EQ(second, (std::vector<std::string>{"b:disable", "b:destroy", "a:frame", "c:disable", "c:destroy",
                                                "c:frame", "d:frame", "a:after", "d:after"}));
    EXPECT_EQ(madeInSecond, (std::map<std::string, int>{{"n:create", 64}, {"n:enable", 64}}));

    host.RunFrame();
    auto [third, madeInThird] = split();
    EXPECT_EQ(third, (std::vector<std::string>{"a:frame", "d:frame", "a:after", "d:after"}));
    // Start arrives one frame later than create and enable, together with the first ticks, once
    // for each of the 64.
    EXPECT_EQ(madeInThird, (std::map<std::string, int>{{"n:start", 64}, {"n:frame", 64}, {"n:after", 64}}));
}

// A kind with code for only one of the two ticks still gets that one every frame.
struct AfterOnly : ComponentOf<AfterOnly, Behaviour> {
    int frames = 0;
    void OnAfterFrame() override { ++frames; }
};

TEST_F(SceneTree, AKindWithOnlyAnAfterFrameTickGetsItEveryFrame) {
    EngineHost host;
    auto* after = SceneObject::Create("o")->AddComponent<AfterOnly>();
    for (int i = 0; i < 3; ++i) host.RunFrame();
    EXPECT_EQ(after->frames, 3);
}

TEST_F(SceneTree, InactiveObjectsDelayCreationUntilActivated) {
    EngineHost host;
    auto object = SceneObject::Create("o");
    object->SetActive(false);
    // Attaching to an inactive object holds back create as well as enable, and the frame that
    // follows must not release them.
    AddRecorder(*object, "r");
    host.RunFrame();
    EXPECT_TRUE(journal.empty());
    object->SetActive(true);
    host.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:create", "r:enable", "r:start", "r:frame", "r:after"}));
}

struct Thrower : ComponentOf<Thrower, Behaviour> {
    void OnFrame() override { throw std::runtime_error("broken"); }
};

TEST_F(SceneTree, AThrowingBehaviourIsLoggedAndOthersStillRun) {
    testing::LogCapture log;
    EngineHost host;
    auto object = SceneObject::Create("o");
    object->AddComponent<Thrower>();
    AddRecorder(*object, "r");
    host.RunFrame();
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 1u);
    // r comes after the thrower, so its last entry being "after" means that the pass went on past
    // the exception and that the next pass still took place.
    EXPECT_EQ(journal.back(), "r:after");
}

TEST_F(SceneTree, InstantiateCopiesTheTreeAndComponentValues) {
    // The name given here is the one that KindName and the lookup by string answer to below.
    ComponentRegistry::Register<Recorder>("Recorder");
    // The second argument gives the object a RectTransform. It stands in for the plain transform,
    // so the lookups by "RectTransform" and "Transform" below return the same component.
    auto original = SceneObject::CreateDetached("Panel", true);
    original->GetRectTransform()->SetSizeDelta({30, 40});
    auto* r = original->AddComponent<Recorder>();
    r->value = 7;
    auto child = SceneObject::CreateDetached("@Title");
    child->SetActive(false);
    child->SetParent(original.get(), false);

    // The original is in no scene and stays there; the copy goes into the active scene. The suffix
    // is added to the name of the copied root, not to its children.
    auto copy = SceneObject::Instantiate(*original);
    EXPECT_EQ(copy->Name(), "Panel(Clone)");
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0)->Name(), "@Title");
    EXPECT_FALSE(copy->GetChild(0)->ActiveSelf());
    ASSERT_NE(copy->GetRectTransform(), nullptr);
    EXPECT_EQ(copy->GetRectTransform()->SizeDelta(), glm::vec2(30, 40));
    auto* copied = copy->GetComponent<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, r);
    EXPECT_EQ(copied->value, 7);
    EXPECT_EQ(copy->GetComponent("Recorder"), copied);
    EXPECT_EQ(copy->GetComponent("RectTransform"), copy->GetRectTransform());
    EXPECT_EQ(copy->GetComponent("Transform"), copy->GetRectTransform());
    EXPECT_EQ(copied->KindName(), "Recorder");
    EXPECT_EQ(copy->GetScene(), &SceneManager::Instance().ActiveScene());
    EXPECT_EQ(original->GetScene(), nullptr);
    EXPECT_EQ(original->Name(), "Panel");

    // Copying under a parent keeps the original's local values.
    auto holder = SceneObject::Create("holder");
    holder->GetTransform().SetLocalPosition({5, 5, 5});
    original->GetTransform().SetLocalPosition({1, 2, 3});
    auto under = SceneObject::Instantiate(*original, holder.get());
    EXPECT_EQ(under->Parent(), holder.get());
    ExpectNear(under->GetTransform().LocalPosition(), {1, 2, 3});
}

TEST_F(SceneTree, FindLooksForActiveObjectsInEveryLoadedScene) {
    SceneManager::Instance().RegisterScene("Extra", [](Scene& scene) {
        auto root = SceneObject::CreateDetached("root");
        auto deep = SceneObject::CreateDetached("[AudioChannel]");
        deep->SetParent(root.get(), false);
        scene.AddRoot(root);
    });
    // An inactive object of the wanted name in the active scene: Find has to pass it over, first
    // with nothing else to find, then in favour of the one in Extra.
    auto hidden = SceneObject::Create("[AudioChannel]");
    hidden->SetActive(false);
    EXPECT_EQ(SceneObject::Find("[AudioChannel]"), nullptr);
    ASSERT_TRUE(SceneManager::Instance().LoadScene("Extra", LoadSceneMode::Additive));
    auto* found = SceneObject::Find("[AudioChannel]");
    ASSERT_NE(found, nullptr);
    // The match lies below a root of a scene that is not the active one, so the search covers both
    // depth and the other loaded scenes.
    EXPECT_EQ(found->Parent()->Name(), "root");
}

TEST_F(SceneTree, ScenesLoadSingleOrAdditiveAndUnload) {
    testing::LogCapture log;
    auto& scenes = SceneManager::Instance();
    scenes.RegisterScene("Level", [](Scene& s) { s.AddRoot(SceneObject::CreateDetached("board")); });
    auto old = SceneObject::Create("old");
    Ref<SceneObject> oldHandle(old.get());
    // From here the scene is the owner, so the handle tells whether the scene was kept or
    // unloaded.
    old.reset();

    ASSERT_TRUE(scenes.LoadScene("Level", LoadSceneMode::Additive));
    EXPECT_EQ(scenes.SceneCount(), 2);
    // An additive load does not change the active scene; the single load below replaces both
    // scenes and makes the new one active.
    EXPECT_EQ(scenes.ActiveScene().Name(), "Untitled");
    EXPECT_TRUE(oldHandle);

    ASSERT_TRUE(scenes.LoadScene("Level", LoadSceneMode::Single));
    EXPECT_EQ(scenes.SceneCount(), 1);
    EXPECT_EQ(scenes.ActiveScene().Name(), "Level");
    EXPECT_FALSE(oldHandle);
    EXPECT_NE(SceneObject::Find("board"), nullptr);

    // An unknown name fails before anything is unloaded, even in single mode.
    EXPECT_FALSE(scenes.LoadScene("Nowhere", LoadSceneMode::Single));
    EXPECT_EQ(scenes.ActiveScene().Name(), "Level");
    EXPECT_FALSE(scenes.UnloadScene("Level"));  // the last one stays
    scenes.LoadScene("Level", LoadSceneMode::Additive);
    // Two scenes named "Level" are loaded at this point, and one call removes one of them.
    EXPECT_TRUE(scenes.UnloadScene("Level"));
    EXPECT_EQ(scenes.SceneCount(), 1);
    // One error is for the unknown scene, the other for the refusal to unload the last one.
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 2u);
}

TEST_F(SceneTree, SceneFilesOfTheGameFolderLoadTheirRoots) {
    testing::TempDir game;
    game.Write("Scenes/Start.scene", R"({"objects": [{"name": "Canvas", "children": [{"name": "Logo"}]}, {"name": "Camera"}]})");
    game.Write("Scenes/Broken.scene", R"({"objects": [{"name": "X", "oops": 1}]})");
    ApplicationInfo::SetGameFolder(game.Path().string());
    auto& scenes = SceneManager::Instance();
    ASSERT_TRUE(scenes.LoadScene("Start", LoadSceneMode::Single));
    ASSERT_EQ(scenes.ActiveScene().RootCount(), 2);
    EXPECT_EQ(scenes.ActiveScene().Roots()[1]->Name(), "Camera");
    ASSERT_NE(SceneObject::Find("Logo"), nullptr);
    EXPECT_EQ(SceneObject::Find("Logo")->GetScene(), &scenes.ActiveScene());
    // The file is read before the current scene is given up, so the exception leaves "Start"
    // loaded with its objects.
    EXPECT_THROW(scenes.LoadScene("Broken", LoadSceneMode::Single), TemplateError);
    EXPECT_EQ(scenes.SceneCount(), 1);  // a malformed file changes nothing
    EXPECT_EQ(scenes.ActiveScene().Name(), "Start");
    EXPECT_NE(SceneObject::Find("Logo"), nullptr);

    // Names never reach files outside Scenes/.
    game.Write("Outside.scene", R"({"objects": [{"name": "Outside"}]})");
    // Taken as plain paths, all three names would lead to the existing Outside.scene: one climbs
    // out directly, one by way of Sub, and one is absolute.
    for (const std::string& name : {std::string("../Outside"), std::string("Sub/../../Outside"), (game.Path() / "Outside").string()})
        EXPECT_FALSE(scenes.LoadScene(name, LoadSceneMode::Additive)) << name;
    EXPECT_EQ(SceneObject::Find("Outside"), nullptr);

    // An asynchronous load of a malformed file still ends, failed and logged.
    testing::LogCapture log;
    EngineHost host;
    // The caller is long past this call when the load fails, so the outcome is read from the
    // request and the log instead of a caught exception.
    auto request = scenes.LoadSceneAsync("Broken", LoadSceneMode::Single);
    host.RunFrame();
    host.RunFrame();
    EXPECT_TRUE(request->isDone);
    EXPECT_FALSE(request->succeeded);
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.back().find("'Broken' failed to load"), std::string::npos) << errors.back();
    EXPECT_EQ(scenes.ActiveScene().Name(), "Start");
}

// Makes an object when it is destroyed, as a "closed" effect would.
struct Spawner : ComponentOf<Spawner, Behaviour> {
    // Must be set before the component is destroyed, as OnDestroy does not check it.
    std::vector<std::shared_ptr<SceneObject>>* made = nullptr;
    void OnDestroy() override { made->push_back(SceneObject::Create("made on destroy")); }
};

TEST_F(SceneTree, ObjectsMadeWhileTheirSceneUnloadsGoWithIt) {
    auto& scenes = SceneManager::Instance();
    std::vector<std::shared_ptr<SceneObject>> made;
    scenes.RegisterScene("Level", [&made](Scene& s) {
        auto spawner = SceneObject::CreateDetached("spawner");
        // The builder runs anew for each load of "Level", so each case gets a fresh spawner that
        // writes to the same vector.
        spawner->AddComponent<Spawner>()->made = &made;
        s.AddRoot(spawner);
    });
    scenes.RegisterScene("Other", [](Scene&) {});
    struct Case {
        const char* way;
        std::function<void()> leaveLevel;  // with Level loaded and active
    } cases[] = {
        {"single load of another scene", [&] { scenes.LoadScene("Other", LoadSceneMode::Single); }},
        {"unloading it",
         [&] {
             // "Other" is loaded first because the last scene cannot be unloaded. "Level" stays
             // the active one, so the object made during its unloading is created there.
             scenes.LoadScene("Other", LoadSceneMode::Additive);
             scenes.UnloadScene("Level");
         }},
    };
    // Both ways end with "Other" as the only scene, so no spawner is left to reach the local
    // vector once the test returns.
    for (const auto& c : cases) {
        made.clear();
        ASSERT_TRUE(scenes.LoadScene("Level", LoadSceneMode::Single));
        c.leaveLevel();
        ASSERT_EQ(made.size(), 1u) << c.way;
        // Held here, the object outlives its scene: it reads destroyed, in no scene.
        EXPECT_TRUE(made[0]->IsDestroyed()) << c.way;
        EXPECT_EQ(made[0]->GetScene(), nullptr) << c.way;
        EXPECT_FALSE(made[0]->ActiveInHierarchy()) << c.way;
        EXPECT_EQ(scenes.GetSceneByName("Level"), nullptr) << c.way;
    }
}

TEST_F(SceneTree, AsyncSceneLoadCompletesOnALaterFrame) {
    EngineHost host;
    auto& scenes = SceneManager::Instance();
    scenes.RegisterScene("Later", [](Scene& s) { s.AddRoot(SceneObject::CreateDetached("thing")); });
    host.RunFrame();
    auto request = scenes.LoadSceneAsync("Later", LoadSceneMode::Additive);
    // The call itself loads nothing; the request is completed by the next frame.
    EXPECT_FALSE(request->isDone);
    host.RunFrame();
    EXPECT_TRUE(request->isDone);
    EXPECT_TRUE(request->succeeded);
    EXPECT_NE(SceneObject::Find("thing"), nullptr);
}

}  // namespace
}  // namespace slidekit::platform
