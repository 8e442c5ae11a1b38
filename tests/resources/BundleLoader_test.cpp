/*
 * Runs bundle loaders over packed folders, file URLs and a local HTTP server, and follows bundles
 * from request to release. A loader first fetches its manifest bundle over a few updates, and
 * loads asked for before that give null. Later loads resolve variants, bring in dependencies and
 * wait for a free slot, and a bundle that fails is done and carries its error. Unloads take effect
 * in a later update, in list order, so the order of requests matters to several tests. Tests that
 * need another manifest write it before initialising, and some build loaders of their own to start
 * without earlier state.
 */
#include "resources/bundles/BundleLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "platform/store/StoreAssets.h"
#include "resources/BundleGame.h"
#include "resources/bundles/Bundle.h"
#include "resources/bundles/BundleAsset.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

namespace slidekit::resources {
namespace {

namespace fs = std::filesystem;
using slidekit::testing::LogCapture;

// Counts lines, not occurrences, and matches a part of the line, so text around the message does
// not matter.
size_t Count(const platform::MemorySink& log, const std::string& text) {
    size_t n = 0;
    for (const auto& line : log.Messages())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

std::string TextIn(const Bundle& bundle, const std::string& entry) {
    auto opened = bundle.assetBundle();
    auto text = opened ? opened->LoadAsset<platform::TextAsset>(entry) : nullptr;
    return text ? text->text : "<none>";
}

// The sample bundles, and b1..b5 without dependencies.
class BundleLoaderGame : public ::testing::Test {
protected:
    void SetUp() override {
        game.WriteSampleBundles();
        // b3, for example, holds B3/n.txt with the text "3". The file name is the same in all
        // five, so the text tells which bundle was really opened.
        for (int i = 1; i <= 5; ++i) game.Write("bundles/b" + std::to_string(i) + "/B" + std::to_string(i) + "/n.txt", std::to_string(i));
        game.Pack();
    }
    // Initialises the bundle loader alone, from the packaged folder.
    void Initialize() {
        bool ok = false;
        // "Linux" names the manifest bundle, a file in the same folder as the others. Nothing
        // initialises the asset loader here.
        game.bundles.Initialize(game.Packaged().string() + "/", "Linux", core::Action::Unique([&ok] { ok = true; }),
                                nullptr);
        // Stops as soon as the callback has run. The manifest bundle may still hold its load slot
        // then, which matters to a test that counts slots.
        for (int i = 0; i < 5 && !ok; ++i) Frame();
        ASSERT_TRUE(ok);
    }
    // The host goes first, so that engine operations have moved on by the time the loader looks at
    // them. The frame of the game harness updates the asset loader instead, which most tests here
    // never initialise.
    void Frame() {
        game.host.RunFrame();
        game.bundles.Update();
    }
    // The form in which a bundle reports its own name: folder and file, after variants are
    // resolved.
    std::string PathOf(const std::string& name) const { return game.Packaged().string() + "/" + name; }

    testing::BundleGame game;
};

TEST_F(BundleLoaderGame, TheManifestArrivesInLaterUpdatesAndItsBundleIsUnloaded) {
    LogCapture log;
    bool ok = false;
    game.bundles.Initialize(game.Packaged().string() + "/", "Linux", core::Action::Unique([&ok] { ok = true; }), nullptr);
    EXPECT_EQ(game.bundles.Manifest(), nullptr);
    // A load before the manifest is there gives null and logs a line. It is not queued for later.
    EXPECT_EQ(game.bundles.Load("common"), nullptr);
    EXPECT_EQ(Count(*log, "Please initialize AssetBundleManifest by calling Bundles.Initialize()"), 1u);
    EXPECT_FALSE(game.bundles.GetAllDependencies("levels").has_value());
    ASSERT_EQ(game.bundles.ReadyToLoad().size(), 1u) << "the manifest bundle is deferred like any other";
    // This extra reference outlives the loader's own, so the check below can see that the asset
    // bundle was let go and not just taken off the list.
    auto manifestBundle = game.bundles.Bundles().front();
    Frame();  // starts it
    EXPECT_FALSE(ok);
    Frame();  // sees it done
    EXPECT_TRUE(ok);
    ASSERT_NE(game.bundles.Manifest(), nullptr);
    EXPECT_TRUE(game.bundles.Bundles().empty()) << "the manifest bundle is gone once read";
    EXPECT_EQ(manifestBundle->assetBundle(), nullptr);
    EXPECT_EQ(*game.bundles.GetAllDependencies("levels"), (std::vector<std::string>{"common", "ui.hd"}));
}

TEST_F(BundleLoaderGame, DependenciesComeWithTheBundleAndGoWithItsLastReference) {
    Initialize();
    // Synchronous, so levels and both dependencies are open when this returns and the text can be
    // read without a frame.
    auto levels = game.bundles.Load("levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->dependencies.size(), 2u);
    auto common = levels->dependencies[0];
    auto ui = levels->dependencies[1];
    EXPECT_EQ(common->Name(), PathOf("common"));
    EXPECT_EQ(ui->Name(), PathOf("ui.hd")) << "a dependency on a bundle with variants takes the preferred one";
    EXPECT_EQ(TextIn(*ui, "title.txt"), "hd");
    EXPECT_EQ(levels->RefCount(), 1);
    EXPECT_EQ(common->RefCount(), 1);

    EXPECT_EQ(game.bundles.Load("levels"), levels) << "one object per path";
    // The second load raises levels to 2 but leaves common at 1, because levels took its
    // dependencies only when it was created.
    EXPECT_EQ(levels->RefCount(), 2);
    EXPECT_EQ(common->RefCount(), 1) << "dependencies are counted once per bundle object";
    auto direct = game.bundles.Load("common");
    EXPECT_EQ(direct, common);
    EXPECT_EQ(common->RefCount(), 2);

    // The count of levels drops from 2 to 1, so the frame that follows must remove nothing.
    game.bundles.Unload(levels);
    Frame();
    EXPECT_EQ(game.bundles.Bundles().size(), 3u) << "one reference is still out";
    // Unloading takes either the bundle object or its full path. The short name is not what the
    // bundles are listed under.
    game.bundles.Unload(PathOf("levels"));  // by its full path
    EXPECT_EQ(game.bundles.Bundles().size(), 3u) << "unloaded in the next update, not at once";
    Frame();
    // levels goes; ui.hd, later in the list and released by it, goes in the same walk.
    ASSERT_EQ(game.bundles.Bundles().size(), 1u);
    // common had two references, one from levels and one from the direct load. The removal of
    // levels takes away the first only, so common stays open.
    EXPECT_EQ(game.bundles.Bundles().front(), common);
    EXPECT_EQ(levels->assetBundle(), nullptr);
    EXPECT_EQ(ui->assetBundle(), nullptr);
    // Cleared on unload, so a caller who still holds levels does not keep the bundles it needed.
    EXPECT_TRUE(levels->dependencies.empty());
    EXPECT_EQ(common->RefCount(), 1);
    EXPECT_EQ(TextIn(*common, "shared.txt"), "shared");
    game.bundles.Unload(direct);
    Frame();
    EXPECT_TRUE(game.bundles.Bundles().empty());
    game.bundles.Unload("no such path");  // nothing happens
}

TEST_F(BundleLoaderGame, AnEarlierDependencyReleasedByALaterBundleGoesInTheNextUpdate) {
    Initialize();
    auto common = game.bundles.Load("common");
    auto levels = game.bundles.Load("levels");
    // common goes from 2 references to 1, the last being the one levels holds. The walk passes
    // common while that is still so, then removes levels, and common reaches 0 too late for this
    // update. ui.hd comes after levels and goes at once.
    game.bundles.Unload(common);
    game.bundles.Unload(levels);
    Frame();
    ASSERT_EQ(game.bundles.Bundles().size(), 1u);
    EXPECT_EQ(game.bundles.Bundles().front(), common) << "it came before levels in the walk";
    Frame();
    EXPECT_TRUE(game.bundles.Bundles().empty());
}

TEST_F(BundleLoaderGame, VariantsAreChosenByRankWithAWarningWhenNoneIsActive) {
    Initialize();
    // In each case the bundle name is mapped under a given order of active variants. ui has the
    // editions hd and sd, while common has none.
    struct Case {
        std::vector<std::string> active;
        const char* name;
        const char* expected;
        bool warns;
    } cases[] = {
        {{"hd", "sd"}, "ui", "ui.hd", false},
        {{"sd", "hd"}, "ui", "ui.sd", false},
        {{"sd"}, "ui.hd", "ui.sd", false},  // a variant in the name is remapped as well
        {{"hd", "sd"}, "ui.sd", "ui.hd", false},
        {{}, "ui", "ui.hd", true},          // the first listed edition
        {{"xx"}, "ui.sd", "ui.hd", true},
        {{"hd"}, "common", "common", false},
        {{"hd"}, "nothing.hd", "nothing.hd", false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // The list is returned by reference and read at each mapping, so changing it works at any
        // time after initialisation.
        game.bundles.ActiveVariants() = c.active;
        // The edition whose variant comes first in the active list wins, whatever variant the name
        // carries: with only sd active, ui.hd becomes ui.sd. If no edition is active, the first
        // listed is taken with a warning. Names without known editions pass unchanged.
        EXPECT_EQ(game.bundles.RemapVariantName(c.name), c.expected) << c.name;
        const std::string warning =
            std::string("Ambiguous asset bundle variant chosen because there was no matching active variant: ") + c.expected;
        EXPECT_EQ(Count(*log, warning), c.warns ? 1u : 0u) << c.name;
    }
    LogCapture log;
    game.bundles.ActiveVariants() = {};
    auto first = game.bundles.Load("ui");
    auto second = game.bundles.Load("ui");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Name(), PathOf("ui.hd"));
    // The choice is not remembered: the second load maps the name again, and warns again, before
    // it finds the bundle that is already there.
    EXPECT_EQ(Count(*log, "Ambiguous asset bundle variant chosen"), 2u) << "once per load";
}

TEST_F(BundleLoaderGame, AtMostThreeDeferredLoadsRunAtOnce) {
    Initialize();
    // The manifest bundle finished in the last update; an update frees slots only
    // after starting new loads, so it holds its slot through one more update.
    Frame();
    EXPECT_TRUE(game.bundles.Loading().empty());
    std::vector<std::shared_ptr<Bundle>> requested;
    // These calls only queue the bundles. Of the updates below, the first starts b1 to b3, the
    // second finishes them, the third frees their slots, the fourth starts b4 and b5, and the
    // fifth finishes those.
    for (int i = 1; i <= 5; ++i) requested.push_back(game.bundles.LoadAsync("b" + std::to_string(i)));
    EXPECT_EQ(game.bundles.ReadyToLoad().size(), 5u);
    for (auto& b : requested) EXPECT_EQ(b->LoadState(), LoadState::Init);
    Frame();
    EXPECT_EQ(game.bundles.Loading().size(), 3u);
    EXPECT_EQ(game.bundles.ReadyToLoad().size(), 2u);
    // b4 is fourth in the queue and there are three slots, so it has not begun although it was
    // asked for in the same frame.
    EXPECT_EQ(requested[3]->LoadState(), LoadState::Init);
    Frame();  // the first three finish
    EXPECT_EQ(requested[0]->LoadState(), LoadState::Loaded);
    EXPECT_EQ(requested[3]->LoadState(), LoadState::Init);
    Frame();  // their slots free up after this update's start step
    EXPECT_EQ(requested[3]->LoadState(), LoadState::Init);
    EXPECT_TRUE(game.bundles.Loading().empty());
    Frame();
    EXPECT_EQ(requested[3]->LoadState(), LoadState::LoadAssetBundle);
    EXPECT_EQ(requested[4]->LoadState(), LoadState::LoadAssetBundle);
    EXPECT_TRUE(game.bundles.ReadyToLoad().empty());
    Frame();
    for (size_t i = 0; i < requested.size(); ++i) {
        EXPECT_TRUE(requested[i]->IsDone()) << i;
        // Each bundle must hold its own text, which would show a mix-up between the queue and the
        // slots.
        EXPECT_EQ(TextIn(*requested[i], "n.txt"), std::to_string(i + 1));
    }
}

TEST_F(BundleLoaderGame, ABundleWhoseStartFailsIsDoneWithItsErrorAndFreesItsSlot) {
    Initialize();
    // Folders where the files should be: no load of them can ever start.
    auto broken = game.dir / "broken";
    for (int i = 1; i <= 3; ++i) fs::create_directories(broken / ("b" + std::to_string(i)));
    // The override answers with the broken folder for b1 to b3. No answer for b4 means the folder
    // given at initialisation, where its real file is.
    game.bundles.OverrideBaseDownloadingUrl().push_back(
        OverrideDataPathDelegate::Unique([broken](const std::string& name) -> std::optional<std::string> {
            if (name == "b4") return std::nullopt;
            return broken.string() + "/";
        }));
    std::vector<std::shared_ptr<Bundle>> requested;
    for (int i = 1; i <= 4; ++i) requested.push_back(game.bundles.LoadAsync("b" + std::to_string(i)));
    // b4 waits behind three bundles that take all the slots. It gets through within these frames
    // only if a failed start gives its slot back.
    for (int i = 0; i < 4; ++i) Frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(requested[static_cast<size_t>(i)]->IsDone());
        ASSERT_TRUE(requested[static_cast<size_t>(i)]->Error().has_value());
        EXPECT_EQ(*requested[static_cast<size_t>(i)]->Error(),
                  (broken / ("b" + std::to_string(i + 1))).string() + " LoadFromFile failed.");
    }
    EXPECT_EQ(TextIn(*requested[3], "n.txt"), "4") << "the failed starts left slots for the next bundle";
}

TEST_F(BundleLoaderGame, OverridesAreAskedInOrderAndTheFirstAnswerWins) {
    Initialize();
    fs::create_directories(game.dir / "elsewhere");
    // The content of b2 is stored under the name b1, so reading "2" from b1 proves which folder
    // was used.
    fs::copy_file(game.Packaged() / "b2", game.dir / "elsewhere/b1");
    std::vector<std::string> asked;
    auto& chain = game.bundles.OverrideBaseDownloadingUrl();
    chain.push_back(OverrideDataPathDelegate::Unique([&asked](const std::string& name) -> std::optional<std::string> {
        // Every call is noted, which lets the last check see both the order and where the asking
        // stopped.
        asked.push_back("first " + name);
        return std::nullopt;
    }));
    chain.push_back(OverrideDataPathDelegate::Unique([&, dir = game.dir.Path()](const std::string& name) -> std::optional<std::string> {
        asked.push_back("second " + name);
        if (name == "b1") return (dir / "elsewhere").string() + "/";
        return std::nullopt;
    }));
    chain.push_back(OverrideDataPathDelegate::Unique([&asked](const std::string& name) -> std::optional<std::string> {
        asked.push_back("third " + name);
        return std::nullopt;
    }));
    auto b1 = game.bundles.Load("b1");
    auto b2 = game.bundles.Load("b2");
    EXPECT_EQ(TextIn(*b1, "n.txt"), "2") << "b1 came from the folder the override gave";
    EXPECT_EQ(b2->Name(), PathOf("b2"));
    // For b1 the second override answers, so the third is never asked. For b2 none answers, so all
    // three are asked and the base folder is used.
    EXPECT_EQ(asked, (std::vector<std::string>{"first b1", "second b1", "first b2", "second b2", "third b2"}));
}

TEST_F(BundleLoaderGame, EveryRefusalHasItsLogLine) {
    Initialize();
    LogCapture log;
    EXPECT_EQ(game.bundles.Load(""), nullptr);
    EXPECT_EQ(game.bundles.LoadAsync(""), nullptr);
    EXPECT_EQ(Count(*log, "assetBundleName == null"), 2u);
    // Three ways out of the folder: a leading step up, an absolute path, and a name that starts
    // inside but ends outside once its steps are followed. Each gives null and names itself in the
    // log.
    for (const char* name : {"../b1", "/etc/passwd", "x/../../b1"}) {
        EXPECT_EQ(game.bundles.Load(name), nullptr) << name;
        EXPECT_EQ(Count(*log, std::string("bundle '") + name + "' is refused"), 1u) << name;
    }
    fs::remove(game.Packaged() / "b1");
    auto missing = game.bundles.Load("b1");
    // A refused name gives no bundle at all. A proper name whose file is missing does give one,
    // which is done, at progress 1, and carries the error, so callers have to check both.
    ASSERT_NE(missing, nullptr);
    ASSERT_TRUE(missing->Error().has_value());
    EXPECT_EQ(*missing->Error(), PathOf("b1") + " LoadFromFile failed.");
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Progress(), 1.0f);
    // The failed bundle stays registered under its path while it is referenced, so asking again
    // returns it with its error and does not try the file once more.
    auto missingAsync = game.bundles.LoadAsync("b1") ;
    EXPECT_EQ(missingAsync, missing) << "the same path is the same bundle, whichever kind asked first";
}

TEST_F(BundleLoaderGame, AManifestDependencyThatStepsOutIsRefusedAndTheRestLoads) {
    // b1 lists one dependency that steps out of the folder and one that is fine, so the test can
    // see whether the bad one spoils the other.
    platform::AssetBundleManifest evil({{"b1", {"../b2", "b3"}, {}}, {"b3", {}, {}}});
    // Replaces the packed manifest bundle. It has to happen before Initialize, which reads the
    // file.
    platform::AssetBundleWriter::WriteManifestBundle(evil, (game.Packaged() / "Linux").string());
    Initialize();
    LogCapture log;
    auto b1 = game.bundles.Load("b1");
    ASSERT_NE(b1, nullptr);
    // The refused name is left out of the list altogether, with no empty place in it, so b3 stands
    // at index 0.
    ASSERT_EQ(b1->dependencies.size(), 1u);
    EXPECT_EQ(b1->dependencies[0]->Name(), PathOf("b3"));
    EXPECT_EQ(Count(*log, "bundle '../b2' is refused"), 1u);
}

TEST_F(BundleLoaderGame, AManifestBundleThatFailsIsReportedAndReleased) {
    struct Case {
        const char* what;
        // Each step works on the file that the case before it left behind: it is removed, then
        // written anew as plain text, then replaced by a valid bundle.
        std::function<void(const fs::path&)> spoil;
        std::string expected;
    } cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }, " LoadFromFile failed."},
        {"corrupt", [](const fs::path& f) { std::ofstream(f) << "not a zip"; }, " LoadFromFile failed."},
        {"no manifest in it",
         [](const fs::path& f) {
             platform::AssetBundleWriter w;
             // A bundle that opens without trouble but has no manifest in it. The failure
             // therefore comes after loading, with a message of its own.
             w.Add("other.txt", "x");
             w.Write(f.string());
         },
         ": the bundle holds no AssetBundleManifest"},
    };
    for (auto& c : cases) {
        // A new loader for each case, so no manifest, bundle or error is carried over from the
        // last one.
        BundleLoader loader;
        c.spoil(game.Packaged() / "Linux");
        std::string error;
        bool succeeded = false;
        loader.Initialize(game.Packaged().string() + "/", "Linux", core::Action::Unique([&] { succeeded = true; }),
                          core::Callback<void(const std::string&)>::Unique([&](const std::string& e) { error = e; }));
        // Three updates are enough for the manifest bundle to start, to be seen as done or failed,
        // and to be released.
        for (int i = 0; i < 3; ++i) {
            game.host.RunFrame();
            loader.Update();
        }
        EXPECT_FALSE(succeeded) << c.what;
        // The text is the full path of the manifest bundle followed by the reason.
        EXPECT_EQ(error, PathOf("Linux") + c.expected) << c.what;
        EXPECT_TRUE(loader.Bundles().empty()) << c.what << ": the manifest bundle was not released";
    }
}

// Bundles that need each other could never be unloaded: such a manifest is an
// error, and nothing stays loaded (or leaks, which the sanitizer run checks).
TEST_F(BundleLoaderGame, AManifestWhoseDependenciesFormACycleIsRefused) {
    struct Case {
        const char* what;
        std::vector<platform::AssetBundleManifest::Entry> entries;
        const char* cycle;
    } cases[] = {
        {"two bundles", {{"b1", {"b2"}, {}}, {"b2", {"b1"}, {}}}, "b1 -> b2 -> b1"},
        {"itself", {{"b1", {"b3"}, {}}, {"b3", {"b3"}, {}}}, "b3 -> b3"},
        {"through the base name of editions", {{"b1", {"ui"}, {}}, {"ui.hd", {"b1"}, {}}}, "b1 -> ui.hd -> b1"},
        // Loading maps ui.sd to the preferred edition, which the active variants choose.
        {"through another edition than the one named",
         {{"b1", {"ui.sd"}, {}}, {"ui.hd", {"b1"}, {}}, {"ui.sd", {}, {}}},
         "b1 -> ui.hd -> b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::AssetBundleWriter::WriteManifestBundle(platform::AssetBundleManifest(c.entries),
                                                         (game.Packaged() / "Linux").string());
        BundleLoader loader;
        std::string error;
        // No success callback is given. An accepted manifest would show as an empty error and a
        // manifest that is not null.
        loader.Initialize(game.Packaged().string() + "/", "Linux", nullptr,
                          core::Callback<void(const std::string&)>::Unique([&](const std::string& e) { error = e; }));
        for (int i = 0; i < 3; ++i) {
            game.host.RunFrame();
            loader.Update();
        }
        // The cycle is written with the bundles that loading would open. In the last case b1 names
        // ui.sd, which needs nothing, but that name resolves to ui.hd, which needs b1. Following
        // the names as written would find no cycle there.
        EXPECT_NE(error.find(std::string("the dependencies form a cycle: ") + c.cycle), std::string::npos) << error;
        // A refused manifest is not kept, so the loader stays as it was before initialisation.
        EXPECT_EQ(loader.Manifest(), nullptr);
        EXPECT_TRUE(loader.Bundles().empty());
    }
}

// A long chain (each bundle needing the next) loads every link with all that
// it needs, and unloads to nothing once the head is let go. Each link holds only
// the next one; the rest of what it needs is reached through it.
TEST_F(BundleLoaderGame, ALongDependencyChainLoadsWholeAndUnloadsToNothing) {
    constexpr int LINKS = 2000;
    std::vector<platform::AssetBundleManifest::Entry> chain;
    // c0 needs c1, c1 needs c2 and so on to c1999, which needs nothing. The bundles exist only as
    // entries of the manifest.
    for (int i = 0; i < LINKS; ++i)
        chain.push_back({"c" + std::to_string(i), i + 1 < LINKS ? std::vector<std::string>{"c" + std::to_string(i + 1)}
                                                                : std::vector<std::string>{},
                         {}});
    platform::AssetBundleWriter::WriteManifestBundle(platform::AssetBundleManifest(chain),
                                                     (game.Packaged() / "Linux").string());
    Initialize();
    game.bundles.MAX_LOAD_SIZE_PERFREME = 0;  // every bundle at once (they are missing files: each ends with an error)
    auto head = game.bundles.Load("c0");
    ASSERT_NE(head, nullptr);
    auto needed = DependencyClosure(*head);
    // The closure leaves out the bundle it starts from: 2000 links give 1999 for c0, and 1998 when
    // it starts one link further on.
    ASSERT_EQ(needed.size(), static_cast<std::size_t>(LINKS - 1));
    // The closure ends with the bundle farthest from the head.
    EXPECT_EQ(needed.back()->Name(), PathOf("c" + std::to_string(LINKS - 1)));
    // The head lists only its direct dependency. Code that wants everything a bundle needs has to
    // walk the closure.
    ASSERT_EQ(head->dependencies.size(), 1u);
    EXPECT_EQ(DependencyClosure(*head->dependencies[0]).size(), static_cast<std::size_t>(LINKS - 2));
    EXPECT_EQ(game.bundles.Bundles().size(), static_cast<std::size_t>(LINKS));
    EXPECT_TRUE(BundleFailed(*head)) << "the last link's error is the chain's";
    game.bundles.Unload(head);
    // Only the head is unloaded by hand. Each link goes when the one before it lets go, and 2000
    // links within three updates means one update has to pass the release along many links.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(game.bundles.Bundles().empty());
}

// An asset at the head of a long chain loads over many frames while they go on:
// no update opens more bundles than the loads allowed at once, the asset is done
// only with its last link, and its progress only grows, to 1.
TEST_F(BundleLoaderGame, ALongChainLoadsOverManyFramesAFewBundlesEach) {
    constexpr int LINKS = 90;
    // bundles.json is written again as a whole, so the dependencies of the sample are repeated
    // here to keep levels as it was.
    std::string dependencies = R"("levels": ["common", "ui"])";
    for (int i = 0; i < LINKS; ++i) {
        const std::string link = "c" + std::to_string(i);
        game.Write("bundles/" + link + "/Chain/" + link + ".txt", link);
        // The last link gets no entry, which ends the chain.
        if (i + 1 < LINKS) dependencies += ", \"" + link + "\": [\"c" + std::to_string(i + 1) + "\"]";
    }
    game.Write("bundles.json", R"({"activeVariants": ["hd", "sd"], "dependencies": {)" + dependencies + "}}");
    // SetUp has packed already. The new bundles and dependencies reach the game folder only
    // through packing again.
    game.Pack();
    // The harness's own Initialize, because this test needs the asset loader as well as the bundle
    // loader.
    ASSERT_EQ(game.Initialize(), "success");
    game.Frames(2);  // the manifests' bundles go
    const int atOnce = game.bundles.MAX_LOAD_SIZE_PERFREME;
    // Counts the bundles whose file is open, as opposed to those that are only registered. Each
    // comparison adds 1 or 0.
    auto opened = [&] {
        int n = 0;
        for (const auto& b : game.bundles.Bundles()) n += b->assetBundle() != nullptr;
        return n;
    };

    auto head = game.assets.LoadAsync("Assets/Chain/c0.txt", platform::AssetType::Of<platform::TextAsset>());
    ASSERT_NE(head, nullptr);
    // All 90 bundle objects are there as soon as the asset is asked for. What the frames below
    // spread out is the opening of their files.
    EXPECT_EQ(game.bundles.Bundles().size(), static_cast<std::size_t>(LINKS));
    int frames = 0, before = 0, mostInOneFrame = 0;
    float progress = head->Progress();
    // The bound of 900 frames ends the loop if the chain never finishes, and the check after it
    // then fails.
    while (!head->IsDone() && frames < 10 * LINKS) {
        game.Frame();
        ++frames;
        const int now = opened();
        // The difference to the last frame is the number opened by this one update. None is closed
        // meanwhile, so the count only rises.
        mostInOneFrame = std::max(mostInOneFrame, now - before);
        before = now;
        EXPECT_GE(head->Progress(), progress) << "frame " << frames;
        progress = head->Progress();
        if (now < LINKS) {
            // An asset that looked only at its own bundle would be done as soon as c0 is open,
            // with links further down still closed.
            EXPECT_FALSE(head->IsDone()) << "done with " << now << " of " << LINKS << " links open";
        }
    }
    ASSERT_TRUE(head->IsDone());
    EXPECT_FALSE(head->Error()) << *head->Error();
    auto text = ObjectAs<platform::TextAsset>(*head);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "c0");
    EXPECT_EQ(opened(), LINKS);
    EXPECT_EQ(head->Progress(), 1.0f);
    EXPECT_LE(mostInOneFrame, atOnce);
    // With three loads at once, 90 links need at least 90 / 3 = 30 frames.
    EXPECT_GE(frames, LINKS / atOnce) << "the links were spread over frames";

    game.assets.Unload(head);
    game.Frames(2);
    EXPECT_TRUE(game.bundles.Bundles().empty());
}

TEST_F(BundleLoaderGame, WebBundlesAreCachedByHashAndAWrongHashIsAnError) {
    // A URL as the base makes the loader use web bundles with hashes and a cache, while the plain
    // path used elsewhere opens the files directly.
    const std::string url = "file://" + game.Packaged().string() + "/";
    // The fixture's Initialize works on its own loader with a plain path, so loaders with a URL as
    // their base need this one.
    auto init = [&](BundleLoader& loader) {
        bool ok = false;
        loader.Initialize(url, "Linux", core::Action::Unique([&ok] { ok = true; }), nullptr);
        for (int i = 0; i < 4 && !ok; ++i) {
            game.host.RunFrame();
            loader.Update();
        }
        ASSERT_TRUE(ok);
    };
    // Takes the loader as a parameter because two are used in turn, and only the one that owns the
    // bundle can move it on.
    auto run = [&](BundleLoader& loader, const std::shared_ptr<Bundle>& bundle) {
        for (int i = 0; i < 4 && !bundle->IsDone(); ++i) {
            game.host.RunFrame();
            loader.Update();
        }
    };
    BundleLoader first;
    init(first);
    auto common = first.LoadAsync("common");
    ASSERT_NE(dynamic_cast<WebBundle*>(common.get()), nullptr);
    EXPECT_EQ(common->Name(), url + "common");
    EXPECT_EQ(common->Progress(), 0.0f);
    run(first, common);
    EXPECT_FALSE(common->Error().has_value());
    EXPECT_EQ(common->Progress(), 1.0f);
    EXPECT_EQ(TextIn(*common, "shared.txt"), "shared");
    auto hash = first.Manifest()->GetAssetBundleHash("common");
    // The cache file is named after the hash in the manifest and not after the bundle, so changed
    // content gets a file of its own.
    EXPECT_TRUE(fs::exists(game.dir / "cache" / (hash.ToString() + ".bundle")));

    // The cached copy serves the next load: the packaged file is no longer needed.
    fs::remove(game.Packaged() / "common");
    // The first loader still holds common and would return that object. A second one has to fetch
    // it again and can find it only in the cache.
    BundleLoader second;
    init(second);
    auto cached = second.LoadAsync("common");
    run(second, cached);
    EXPECT_EQ(TextIn(*cached, "shared.txt"), "shared");

    // A download whose content is not what the manifest says is refused and not cached.
    fs::copy_file(game.Packaged() / "b2", game.Packaged() / "b1", fs::copy_options::overwrite_existing);
    // The file of b1 now holds b2, which is a valid bundle. Opening it would work, so only
    // comparing its hash with the manifest shows the difference.
    auto wrong = second.LoadAsync("b1");
    run(second, wrong);
    ASSERT_TRUE(wrong->IsDone());
    ASSERT_TRUE(wrong->Error().has_value());
    EXPECT_NE(wrong->Error()->find("does not have the content hash"), std::string::npos) << *wrong->Error();
    EXPECT_EQ(wrong->assetBundle(), nullptr);
    // If the content were stored under the expected hash, the next load would take it from the
    // cache.
    EXPECT_FALSE(fs::exists(game.dir / "cache" / (second.Manifest()->GetAssetBundleHash("b1").ToString() + ".bundle")));

    // A name that neither the manifest nor the folder has is still requested, and the failure
    // arrives through the request.
    auto absent = second.LoadAsync("nothing");
    run(second, absent);
    ASSERT_TRUE(absent->Error().has_value()) << "a download of nothing carries the request's error";
    second.Unload(absent);
    game.host.RunFrame();
    second.Update();
    // The error is read from the request, and the unload drops the request. Whoever needs the text
    // has to read it before unloading.
    EXPECT_FALSE(absent->Error().has_value()) << "no request, no error";
}

// A download cannot be waited for inside a frame: a synchronous load of an asset
// whose bundle is still downloading fails with an error saying so, never done and
// empty, and a load after the download gets the object.
TEST_F(BundleLoaderGame, ASyncLoadOfABundleStillDownloadingFailsUntilItArrives) {
    slidekit::testing::HttpTestServer server;
    // Serves every packed file under /b/. The files are read in binary mode so that their bytes
    // arrive unchanged.
    for (const auto& entry : fs::directory_iterator(game.Packaged())) {
        std::ifstream in(entry.path(), std::ios::binary);
        server.Serve("/b/" + entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    BundleLoader loader;
    bool ok = false;
    loader.Initialize(server.Url("/b/"), "Linux", core::Action::Unique([&ok] { ok = true; }), nullptr);
    // Downloads take real time, so the loop is bounded by the clock. The short sleep leaves the
    // server time between frames.
    auto runUntil = [&](auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            game.host.RunFrame();
            loader.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    runUntil([&] { return ok; });
    ASSERT_TRUE(ok);
    // Set only after the manifest has arrived, so the delay holds up the download of common and
    // not the initialisation.
    server.SetFaults("GET", {.delayBodyMs = 300});
    auto common = loader.LoadAsync("common");
    // One frame starts the download. Its body comes 300 ms later, so it is still on the way when
    // the asset below asks for the bundle.
    game.host.RunFrame();
    loader.Update();
    // Made by hand and not through an asset loader, so the path and the type have to be set before
    // Load.
    BundleAsset early("common", &loader);
    early.SetName("Assets/Text/shared.txt");
    early.SetAssetType(platform::AssetType::Of<platform::TextAsset>());
    early.Load();
    // Done and failed in the same call: the load neither waits for the bundle nor stays pending.
    EXPECT_TRUE(early.IsDone());
    ASSERT_TRUE(early.Error());
    EXPECT_NE(early.Error()->find("bundle 'common' is still downloading"), std::string::npos) << *early.Error();
    EXPECT_EQ(early.asset(), nullptr);
    runUntil([&] { return BundleDone(*common); });
    ASSERT_TRUE(BundleDone(*common));
    // The same asset object is used again. Retry has to clear the earlier error and read the
    // object from the bundle that is now there.
    early.Retry();
    EXPECT_FALSE(early.Error()) << *early.Error();
    auto text = std::dynamic_pointer_cast<platform::TextAsset>(early.asset());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "shared");
    // The asset and the LoadAsync above each took a reference to the bundle, so each gives back
    // its own.
    early.Unload();
    loader.Unload(common);
}

TEST_F(BundleLoaderGame, BundlesDownloadOverHttpWithTheirDependenciesAndComeFromTheCacheNextTime) {
    slidekit::testing::HttpTestServer server;
    for (const auto& entry : fs::directory_iterator(game.Packaged())) {
        std::ifstream in(entry.path(), std::ios::binary);
        server.Serve("/AssetBundles/Linux/" + entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Simulated frames outrun the loopback server: each waits a little for it.
    auto runUntil = [&](BundleLoader& loader, auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            game.host.RunFrame();
            loader.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    // Sorted, because several downloads run at once and their order at the server is not fixed.
    // Capital letters sort first, which puts Linux before common in the expected list.
    auto gets = [&] {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests()) paths.push_back(r.path);
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const std::string base = server.Url("/AssetBundles/Linux/");
    // Each round has a new loader, but both use the cache folder of this game. The second round
    // can therefore differ only through what the first one stored.
    for (int round = 0; round < 2; ++round) {
        server.ClearRequests();
        BundleLoader loader;
        bool ok = false;
        // The error callback makes a failed initialisation show its reason at once, not only as a
        // wait that ran out.
        loader.Initialize(base, "Linux", core::Action::Unique([&ok] { ok = true; }),
                          core::Callback<void(const std::string&)>::Unique([](const std::string& e) { ADD_FAILURE() << e; }));
        runUntil(loader, [&] { return ok; });
        ASSERT_TRUE(ok) << round;
        auto levels = loader.LoadAsync("levels");
        // Waits for the dependencies as well as for levels itself, so the title in ui.hd can be
        // read right after it.
        runUntil(loader, [&] { return BundleDone(*levels); });
        ASSERT_TRUE(BundleDone(*levels)) << round;
        EXPECT_FALSE(BundleFailed(*levels)) << round;
        EXPECT_EQ(TextIn(*levels->dependencies.at(1), "title.txt"), "hd");
        // The manifest bundle is never cached; the others are, by their hash.
        std::vector<std::string> expected{"/AssetBundles/Linux/Linux"};
        if (round == 0)
            expected = {"/AssetBundles/Linux/Linux", "/AssetBundles/Linux/common", "/AssetBundles/Linux/levels",
                        "/AssetBundles/Linux/ui.hd"};
        // The exact list also shows what was not fetched: neither ui.sd, the edition that was not
        // chosen, nor any bundle that levels does not need.
        EXPECT_EQ(gets(), expected) << round;
    }
}

}  // namespace
}  // namespace slidekit::resources
