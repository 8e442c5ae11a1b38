/*
 * Packs small game sources written to a temporary folder and reads the results back through the
 * platform's own bundle loader. A source has one folder per bundle, with an optional bundles.json
 * for active variants and dependencies; a folder such as "ui.hd" is the "hd" edition of the base
 * name "ui". The output is one archive per folder plus two manifests, one for the platform's
 * loader and one for the resources code, and the tests check that they agree with the archives.
 * The remaining tests cover a source without bundles and the errors for faulty ones.
 */
#include "script/BundlePacker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetBundleManifest.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ResourceStore.h"
#include "resources/StoredDataAsset.h"
#include "resources/bundles/AssetsManifest.h"
#include "script/GamePacker.h"
#include "support/TempDir.h"

namespace slidekit::script {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// comparison means something only if the file is known to exist.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts with a source of just game.json and an empty Main.lua, and adds its bundles to
// it. The scene manager is one instance for the whole process, so it is reset before and after
// each test.
class BundleSource : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SceneManager::Instance().Reset();
        dir.Write("src/game.json", "{}");
        dir.Write("src/scripts/Main.lua", "");
    }
    void TearDown() override { platform::SceneManager::Instance().Reset(); }
    void Write(const std::string& relative, const std::string& text) { dir.Write("src/" + relative, text); }
    // Packs src into out and returns the number of bundles made from source folders; the manifest
    // archives are not counted.
    std::size_t Pack() { return PackGame(dir / "src", dir / "out").bundles; }
    // The archives go into a folder named after the platform, and the platform manifest's archive
    // inside it has that same name, giving "Linux/Linux".
    fs::path Out() const { return dir / "out/StreamingAssets/AssetBundles/Linux"; }
    testing::TempDir dir;
};

TEST_F(BundleSource, EachBundleFolderBecomesAnArchiveListedInBothManifests) {
    // Dependencies are declared by base name, while activeVariants lists editions in an order that
    // later becomes their index: sd is 0 and hd is 1.
    Write("bundles.json", R"({"activeVariants": ["sd", "hd"], "dependencies": {"levels": ["common", "ui"], "ui": ["common"]}})");
    Write("bundles/common/Text/shared.txt", "shared");
    Write("bundles/levels/Levels/level1.json", "[1]");
    Write("bundles/levels/Scenes/Level1.scene", R"({"objects": []})");
    Write("bundles/ui.hd/UI/title.txt", "hd");
    Write("bundles/ui.sd/UI/title.txt", "sd");
    Write("bundles/ui.sd/UI/.hidden", "skipped");
    EXPECT_EQ(Pack(), 4u);

    auto platformBundle = platform::AssetBundle::LoadFromFile((Out() / "Linux").string());
    ASSERT_NE(platformBundle, nullptr);
    auto manifest = platformBundle->LoadAsset<platform::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    // The four source bundles come in name order, followed by the archive that holds the resources
    // manifest, which is packed as a bundle too.
    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"common", "levels", "ui.hd", "ui.sd", "assetbundlemanifest"}));
    // A dependency on the base "ui" is resolved to one real edition. It is ui.hd here, although sd
    // comes first in activeVariants.
    EXPECT_EQ(manifest->GetDirectDependencies("levels"), (std::vector<std::string>{"common", "ui.hd"}));
    EXPECT_EQ(manifest->GetDirectDependencies("ui.sd"), std::vector<std::string>{"common"}) << "declared for the base";
    // The hash recorded in the manifest has to equal the one the archive reports, for the added
    // manifest bundle as well as the four from the source.
    for (const auto& name : manifest->GetAllAssetBundles()) {
        auto bundle = platform::AssetBundle::LoadFromFile((Out() / name).string());
        ASSERT_NE(bundle, nullptr) << name;
        EXPECT_EQ(bundle->ContentHash(), manifest->GetAssetBundleHash(name)) << name;
    }
    // The asset path leaves out the bundle folder, so both editions of title.txt share the name
    // "Assets/UI/title.txt". The file starting with a dot is not packed.
    EXPECT_EQ(platform::AssetBundle::LoadFromFile((Out() / "ui.sd").string())->GetAllAssetNames(),
              std::vector<std::string>{"Assets/UI/title.txt"});

    // The type and the loader are set up before the data asset is read, so that its content can be
    // turned into an AssetsManifest object.
    resources::AssetsManifest::Register();
    resources::AddDataAssetLoader(platform::ResourceStore::Instance());
    auto assetBundle = platform::AssetBundle::LoadFromFile((Out() / "assetbundlemanifest").string());
    auto stored = assetBundle->LoadAsset<resources::StoredDataAsset>("AssetBundleManifest.asset");
    ASSERT_NE(stored, nullptr);
    auto* assets = dynamic_cast<resources::AssetsManifest*>(stored->data.get());
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->activeVariants, (std::vector<std::string>{"sd", "hd"}));
    // Entries refer to bundles by their index in this list, so its order matters. The manifest's
    // own archive is left out, unlike in the platform manifest.
    EXPECT_EQ(assets->bundles, (std::vector<std::string>{"common", "levels", "ui.hd", "ui.sd"}));
    EXPECT_EQ(assets->dirs, (std::vector<std::string>{"Assets/Text", "Assets/Levels", "Assets/Scenes", "Assets/UI"}));
    // Five visible files were written, but the two title.txt editions collapse into one entry,
    // leaving four.
    ASSERT_EQ(assets->assets.size(), 4u) << "the editions of one path are one entry";
    const auto& title = assets->assets[3];
    EXPECT_EQ(title.name, "title.txt");
    // Index 2 in the bundles list is "ui.hd", so bundle and variant describe the same edition.
    EXPECT_EQ(title.bundle, 2);
    EXPECT_EQ(title.variant, 1) << "hd is the second active variant";
    // An asset from a bundle without editions has variant -1, since 0 would mean sd.
    EXPECT_EQ(assets->assets[0].variant, -1);

    // The same source packs to the same bytes.
    std::string before = Bytes(Out() / "levels");
    // The second run writes over the first output. Anything that changes between runs, such as a
    // time, must stay out of the archive for this to hold.
    Pack();
    EXPECT_EQ(Bytes(Out() / "levels"), before);
}

// Without bundles even the AssetBundles folder is missing, so its absence, not an empty folder,
// marks a game that has none.
TEST_F(BundleSource, ASourceWithoutBundlesWritesNone) {
    EXPECT_EQ(Pack(), 0u);
    EXPECT_FALSE(fs::exists(dir / "out/StreamingAssets/AssetBundles"));
}

// Each case holds the files to write and a part of the expected message. Where a dependency is
// declared for a base name, the message names the edition it resolves to: "ui" depending on "ui"
// is reported as 'ui.hd', and the cycle between "a" and "ui" reads a -> ui.hd -> a.
TEST_F(BundleSource, MistakesAreErrorsNamingTheCulprit) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;
    } cases[] = {
        {"upper case", {{"bundles/UI/a.txt", ""}}, "bundles/UI': a bundle name is lower-case"},
        {"two dots", {{"bundles/a.b.c/a.txt", ""}}, "a.b.c': a bundle name"},
        {"reserved", {{"bundles/assetbundlemanifest/a.txt", ""}}, "the name is reserved"},
        {"a file among the folders", {{"bundles/a.txt", ""}}, "only bundle folders belong"},
        {"unknown dependency",
         {{"bundles/a/a.txt", ""}, {"bundles.json", R"({"dependencies": {"a": ["b"]}})"}},
         "bundle 'a' depends on 'b', which is no bundle"},
        {"dependencies of nothing",
         {{"bundles/a/a.txt", ""}, {"bundles.json", R"({"dependencies": {"z": ["a"]}})"}},
         "dependencies of 'z', which is no bundle"},
        {"itself",
         {{"bundles/ui.hd/a.txt", ""}, {"bundles.json", R"({"dependencies": {"ui": ["ui"]}})"}},
         "bundle 'ui.hd' depends on itself"},
        {"a cycle",
         {{"bundles/a/a.txt", ""}, {"bundles/b/b.txt", ""}, {"bundles/c/c.txt", ""},
          {"bundles.json", R"({"dependencies": {"a": ["b"], "b": ["c"], "c": ["a"]}})"}},
         "the dependencies form a cycle: a -> b -> c -> a"},
        {"a cycle through editions",
         {{"bundles/a/a.txt", ""}, {"bundles/ui.hd/u.txt", ""}, {"bundles.json", R"({"dependencies": {"a": ["ui"], "ui": ["a"]}})"}},
         "the dependencies form a cycle: a -> ui.hd -> a"},
        {"same file name",
         {{"bundles/a/X/n.txt", ""}, {"bundles/a/Y/n.txt", ""}},
         "bundle 'a': 'Assets/X/n.txt' and 'Assets/Y/n.txt' have the same file name"},
        {"two bundles", {{"bundles/a/n.txt", ""}, {"bundles/b/n.txt", ""}}, "asset 'Assets/n.txt' is in two bundles"},
        {"plain and editions", {{"bundles/ui/a.txt", ""}, {"bundles/ui.hd/a.txt", ""}}, "has no plain edition"},
        {"malformed settings", {{"bundles/a/a.txt", ""}, {"bundles.json", "{"}}, "is not valid JSON"},
        {"unknown member", {{"bundles/a/a.txt", ""}, {"bundles.json", R"({"variants": []})"}}, "unknown member \"variants\""},
        {"variants not strings", {{"bundles/a/a.txt", ""}, {"bundles.json", R"({"activeVariants": [1]})"}},
         "\"activeVariants\" must be an array of strings"},
        {"settings without bundles", {{"bundles.json", "{}"}}, "declares bundles but there is no"},
        {"streaming in the way",
         {{"bundles/a/a.txt", ""}, {"streaming/AssetBundles/Linux/a", ""}},
         "would be overwritten by the packed bundles"},
    };
    // All cases share one temporary folder, so bundles, settings, streaming files and output are
    // removed first; a leftover could raise the error of an earlier case. game.json and the script
    // stay. Removing a path that does not exist is not an error, which covers the first round.
    for (const auto& c : cases) {
        fs::remove_all(dir / "src/bundles");
        fs::remove_all(dir / "src/streaming");
        fs::remove(dir / "src/bundles.json");
        fs::remove_all(dir / "out");
        for (const auto& [file, text] : c.files) Write(file, text);
        try {
            Pack();
            // Reached only if packing did not throw. It records the failure and lets the loop go
            // on, so one run reports all the cases that go wrong.
            ADD_FAILURE() << c.what << ": packed";
        } catch (const PackError& e) {
            // Only a part is compared, because the full message can hold more around it. An
            // exception of another type is not caught here and ends the test.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace slidekit::script
