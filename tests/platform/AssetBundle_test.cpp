/*
 * Writes small archives with AssetBundleWriter into a temporary folder, opens them from a file,
 * from memory or through a frame-driven request, and checks what comes out. Two kinds of failure
 * are kept apart: opening something that is no bundle gives null, while reading a bad entry of an
 * open bundle throws a std::runtime_error naming the entry. SceneManager's instance and
 * ContentLimits::Current() are shared by the whole process, so tests that touch them reset or
 * restore them. Some tests patch the archive's raw bytes, which ties them to the order in which
 * entries were added. The last tests need no archive and check the manifest's dependency walk and
 * its JSON errors.
 */
#include "platform/bundles/AssetBundle.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/ContentLimits.h"
#include "platform/EngineHost.h"
#include "platform/bundles/AssetBundleManifest.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoreAssets.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector rather than an error, because the stream
// iterator is then at its end from the start.
std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh bundle file "ui" with one entry for each behaviour under test: two texts
// sharing a stem, a template, a scene and an empty text.
class AssetBundleFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene manager outlives a single test, so a "Level1" left behind by an earlier one
        // could make a lookup here succeed wrongly.
        SceneManager::Instance().Reset();
        AssetBundleWriter writer;
        // Has to stay the first entry: the lookup by the bare stem "hello" expects it ahead of
        // hello.json, and the tests that patch bytes find its local header at offset 0.
        writer.Add("Assets/Text/hello.txt", "hello");
        writer.Add("Assets/Data/hello.json", "{\"a\": 1}");
        writer.Add("Assets/UI/Panel.prefab", R"({"name": "Panel", "children": [{"name": "@Close"}]})");
        writer.Add("Assets/Scenes/Level1.scene", R"({"objects": [{"name": "Board"}]})");
        // No bytes at all, so not valid JSON either; it shows that a text is handed out without
        // being parsed.
        writer.Add("Assets/Data/bad.json", "");
        writer.Write((dir / "ui").string());
    }
    void TearDown() override { SceneManager::Instance().Reset(); }
    testing::TempDir dir;
};

// The rows pin the order of lookup. "hello" fits both hello.txt and hello.json, and the earlier
// entry wins. "Assets/Text/hello" finds nothing, since a stem counts only without its folder, and
// an empty name matches no entry.
TEST_F(AssetBundleFile, EntriesAreFoundByPathThenFileNameThenStem) {
    auto bundle = AssetBundle::LoadFromFile((dir / "ui").string());
    ASSERT_NE(bundle, nullptr);
    struct Case {
        const char* name;
        const char* text;  // null: nothing found
    } cases[] = {
        {"Assets/Data/hello.json", "{\"a\": 1}"},
        {"hello.json", "{\"a\": 1}"},
        {"hello.txt", "hello"},
        {"hello", "hello"},  // the first entry in archive order
        {"Assets/Text/hello", nullptr},
        {"missing.txt", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto text = bundle->LoadAsset<TextAsset>(c.name);
        // A null text marks a name that must not be found; the loop goes on from here because the
        // checks below dereference the result.
        if (!c.text) {
            EXPECT_EQ(text, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_EQ(text->text, c.text) << c.name;
    }
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Panel.prefab"), nullptr) << "a template is no text";
    auto panel = bundle->LoadAsset<SceneObject>("Panel.prefab");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel");
}

// Within one open bundle an entry is loaded once, whichever form of its name is used.
// Unload(false) leaves loaded objects alive but ends further loads, and Unload(true) destroys them
// too.
TEST_F(AssetBundleFile, ALoadedObjectIsSharedAndUnloadingDecidesItsFate) {
    auto bundle = AssetBundle::LoadFromFile((dir / "ui").string());
    auto first = bundle->LoadAsset<TextAsset>("hello.txt");
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Assets/Text/hello.txt"), first);
    bundle->Unload(false);
    EXPECT_FALSE(first->IsDestroyed());
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("hello.txt"), nullptr);

    // Opening the same file again starts with nothing loaded, so it yields a new object even
    // though the first is still alive and undestroyed.
    auto again = AssetBundle::LoadFromFile((dir / "ui").string());
    auto second = again->LoadAsset<TextAsset>("hello.txt");
    EXPECT_NE(second, first);
    again->Unload(true);
    // The handle can still be asked after the unload: destroying marks the object and does not
    // take it away from those who hold it.
    EXPECT_TRUE(second->IsDestroyed());
    again->Unload(true);  // twice does nothing
}

TEST_F(AssetBundleFile, AMalformedEntryIsAnErrorNamingBundleAndEntry) {
    auto bundle = AssetBundle::LoadFromFile((dir / "ui").string());
    auto fine = bundle->LoadAsset<TextAsset>("bad.json");
    ASSERT_NE(fine, nullptr) << "an empty text is a text";
    EXPECT_EQ(fine->text, "");
    try {
        // A sound template loads first, inside the same try. Were it to throw, its message would
        // name "ui" and fail the check in the handler, so only the broken one can satisfy it.
        bundle->LoadAsset<SceneObject>("Panel.prefab");
        AssetBundleWriter broken;
        broken.Add("Assets/UI/Broken.prefab", "{not json");
        broken.Write((dir / "broken").string());
        AssetBundle::LoadFromFile((dir / "broken").string())->LoadAsset<SceneObject>("Broken.prefab");
        FAIL() << "a malformed template loaded";
    } catch (const std::runtime_error& e) {
        // The searched text joins the bundle's file name and the entry's path with a colon, so a
        // message naming only one of the two does not pass.
        EXPECT_NE(std::string(e.what()).find("broken:Assets/UI/Broken"), std::string::npos) << e.what();
    }
}

// Opening a bundle makes its scenes known to the SceneManager by stem, so
// Assets/Scenes/Level1.scene loads as "Level1". Both Unload and freeing the bundle take the name
// away again.
TEST_F(AssetBundleFile, ScenesAreLoadableByNameWhileTheBundleIsOpen) {
    auto& scenes = SceneManager::Instance();
    EXPECT_FALSE(scenes.LoadScene("Level1", LoadSceneMode::Additive));
    auto bundle = AssetBundle::LoadFromFile((dir / "ui").string());
    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"Level1"});
    ASSERT_TRUE(scenes.LoadScene("Level1", LoadSceneMode::Additive));
    ASSERT_NE(scenes.GetSceneByName("Level1"), nullptr);
    EXPECT_EQ(scenes.GetSceneByName("Level1")->RootCount(), 1);
    // The loaded scene goes before the bundle does, so the refusal that follows concerns the name
    // alone and not a scene still present.
    EXPECT_TRUE(scenes.UnloadScene("Level1"));
    bundle->Unload(false);
    EXPECT_FALSE(scenes.LoadScene("Level1", LoadSceneMode::Additive));
    auto reopened = AssetBundle::LoadFromFile((dir / "ui").string());
    reopened.reset();  // a bundle that is freed withdraws its scenes as well
    EXPECT_FALSE(scenes.LoadScene("Level1", LoadSceneMode::Additive));
}

// Covers damaged bytes through both entrances, then a missing path and a folder. The last line
// opens the untouched bytes, which shows that the nulls above come from the damage and not from
// LoadFromMemory itself.
TEST_F(AssetBundleFile, WhatIsNoBundleOpensAsNull) {
    auto zip = ReadBytes(dir / "ui");
    // A ZIP archive keeps its directory at the end, so the first half alone has entry data but
    // nothing that lists it.
    std::vector<std::uint8_t> truncated(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(zip.size() / 2));
    std::vector<std::uint8_t> garbage(zip.size(), 0x41);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"truncated", truncated}, {"garbage", garbage}, {"empty file", {}}};
    for (auto& c : cases) {
        // The stream is a temporary, closed and flushed at the end of this statement, so the bytes
        // are on disk before LoadFromFile opens the file. The case's label doubles as the file
        // name.
        std::ofstream(dir / c.what, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                            static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(AssetBundle::LoadFromFile((dir / c.what).string()), nullptr) << c.what;
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, c.what), nullptr) << c.what;
    }
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "missing").string()), nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFile(dir.Path().string()), nullptr);
    EXPECT_NE(AssetBundle::LoadFromMemory(zip, "ui"), nullptr);
}

TEST_F(AssetBundleFile, ADamagedEntryIsAnErrorWhenRead) {
    auto zip = ReadBytes(dir / "ui");
    // The first entry's data follows its local header (30 bytes, the name, the extra field).
    size_t nameLength = zip[26] | (zip[27] << 8), extraLength = zip[28] | (zip[29] << 8);
    // The name is 21 bytes long, so without an extra field the data would start at 51 and byte 52
    // is altered. XOR with a non-zero value changes the byte whatever it held, and leaves every
    // length as it was.
    zip[30 + nameLength + extraLength + 1] ^= 0x5a;
    auto bundle = AssetBundle::LoadFromMemory(zip, "damaged");
    ASSERT_NE(bundle, nullptr) << "the archive's directory is intact";
    try {
        bundle->LoadAsset<TextAsset>("Assets/Text/hello.txt");
        FAIL() << "a damaged entry was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'Assets/Text/hello.txt'"), std::string::npos) << e.what();
    }
    EXPECT_NE(bundle->LoadAsset<TextAsset>("hello.json"), nullptr) << "the other entries still read";
}

// The sizes in an archive are the sender's word: reading an entry that claims far
// more than it holds fails without first setting aside what it claims. Measured in
// a child process, whose peak resident size is its own.
TEST_F(AssetBundleFile, AnEntryClaimingAHugeSizeIsDamagedWithoutTakingIt) {
    auto zip = ReadBytes(dir / "ui");
    // 256 MiB, claimed for an entry that really holds the five bytes "hello".
    constexpr std::uint32_t claimed = 256u << 20;
    // ZIP numbers are little-endian: 256u << 20 is 0x10000000 and is stored as 00 00 00 10.
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    };
    put32(22, claimed);  // the first entry's local header
    // Looks for the signature of a central directory record. Its fixed part is 46 bytes, so the
    // bound keeps both the comparison and the patch at offset 24 inside the archive. Local header
    // and record must make the same claim, or the mismatch could be refused before the size
    // matters.
    for (std::size_t at = 0; at + 46 <= zip.size(); ++at)
        if (zip[at] == 0x50 && zip[at + 1] == 0x4b && zip[at + 2] == 0x01 && zip[at + 3] == 0x02) {
            put32(at + 24, claimed);  // and its central directory record, the first one
            break;
        }
    auto bundle = AssetBundle::LoadFromMemory(zip, "inflated");
    ASSERT_NE(bundle, nullptr);
    // The claim within every limit, so that only the read itself can refuse it.
    auto& limits = ContentLimits::Current();
    // A copy, since Current() hands out a reference and the change below would otherwise be lost
    // track of.
    const ContentLimits saved = limits;
    // 256 MiB from a handful of bytes is far past the default ratio of 250, which would refuse the
    // entry before it is read.
    limits.bundleRatio = UINT64_MAX;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The pipe is made before the fork so that both processes hold it; the child also inherits the
    // open bundle and the raised limit.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The peak never falls, so the difference of the two readings is what the load added to
        // it.
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        std::string message;
        try {
            bundle->LoadAsset<TextAsset>("Assets/Text/hello.txt");
            // If the load succeeds, this text reaches the parent, where it lacks "is damaged" and
            // fails the last check.
            message = "(read)";
        } catch (const std::exception& e) {
            message = e.what();
        }
        ::getrusage(RUSAGE_SELF, &after);
        // The number comes first because the parent reads it with std::stol, which stops at the
        // space.
        message = std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + message;
        // The child leaves through _exit, which skips destructors and exit handlers; a normal
        // return would run the fixture's clean-up and the remaining tests a second time. A short
        // write turns into exit status 1.
        ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string reply;
    char buffer[512];
    // The read returns 0 only once no write end is open, which is why the parent closed its own
    // first. Emptying the pipe before waiting also means the child can't block on a full one.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Restored ahead of the next ASSERT, which returns from the test when it fails.
    limits = saved;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << reply;
    const long grownKiB = std::stol(reply);
    // ru_maxrss counts KiB on Linux, so this allows 32 MiB, an eighth of the claimed size: room
    // for ordinary overhead but not for the claim.
    EXPECT_LT(grownKiB, 32 * 1024) << reply;
    EXPECT_NE(reply.find("'Assets/Text/hello.txt' is damaged"), std::string::npos) << reply;
}

// Entries are inflated within the content limits: per entry, per bundle (in
// archive order) and by their ratio to the compressed size. Each refusal names
// the bundle and the entry, and what is within the limits still reads.
TEST(AssetBundleLimits, AnEntryPastALimitIsRefusedNamingBundleAndEntry) {
    SceneManager::Instance().Reset();
    testing::TempDir dir;
    std::string varied(600, '\0');
    // Letters that shift every 13 places (k = 0, 1, 13 give 'a', 'h', 'o'), so the text does not
    // shrink enough to meet the ratio limit. Its 600 bytes are over the entry limit of 500, and
    // two such texts pass the bundle limit of 1000.
    for (std::size_t k = 0; k < varied.size(); ++k) varied[k] = static_cast<char>('a' + (k * 7 + k / 13) % 26);
    AssetBundleWriter writer;
    writer.Add("Assets/a.txt", varied);
    writer.Add("Assets/b.txt", varied);
    writer.Add("Assets/zeros.txt", std::string(3 << 20, '\0'));  // about 1000 to 1 compressed
    writer.Write((dir / "bomb").string());

    auto& limits = ContentLimits::Current();
    const ContentLimits defaults;
    struct Case {
        const char* name;
        // The designated initializers below set one limit each and leave the others at their
        // defaults, so each case tests one change.
        ContentLimits limits;
        std::vector<std::pair<const char*, const char*>> refused;  // entry, part of the error
        std::vector<const char*> read;
    } cases[] = {
        {"the defaults", defaults, {{"zeros.txt", "a ratio over the limit of 250"}}, {"a.txt", "b.txt"}},
        {"an entry limit", {.bundleEntryBytes = 500}, {{"a.txt", "over the limit of 500 bytes per entry"}}, {}},
        {"a bundle limit",
         {.bundleBytes = 1000},
         {{"b.txt", "past the limit of 1000 inflated bytes per bundle"}, {"zeros.txt", "over the limit"}},
         {"a.txt"}},
        {"a ratio that allows it", {.bundleRatio = 100000}, {}, {"a.txt", "b.txt", "zeros.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the bundle is opened, and each case opens its own, so no text loaded under an
        // earlier case's limits is handed out again.
        limits = c.limits;
        auto bundle = AssetBundle::LoadFromFile((dir / "bomb").string());
        ASSERT_NE(bundle, nullptr);
        // Refusals are tried before the reads. With 1000 bytes per bundle, b.txt is refused though
        // a.txt was not asked for yet: a.txt's 600 bytes count first by their place in the
        // archive, and b.txt would bring the sum to 1200.
        for (const auto& [entry, part] : c.refused) {
            try {
                bundle->LoadAsset<TextAsset>(entry);
                ADD_FAILURE() << entry << " was read";
            } catch (const std::runtime_error& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("bundle 'bomb': entry 'Assets/" + std::string(entry) + "'"), std::string::npos)
                    << message;
                EXPECT_NE(message.find(part), std::string::npos) << message;
            }
        }
        for (const char* entry : c.read) EXPECT_NE(bundle->LoadAsset<TextAsset>(entry), nullptr) << entry;
    }
    // The limits belong to the process, so later tests would otherwise run under the last case's
    // ratio.
    limits = defaults;
}

// A scene entry is read when the bundle opens: a bomb there refuses the bundle
// with a log line naming it, instead of inflating.
TEST(AssetBundleLimits, ASceneBombRefusesTheBundleWithALogLine) {
    SceneManager::Instance().Reset();
    testing::TempDir dir;
    AssetBundleWriter writer;
    // The JSON is well formed, with a name of 4 MiB of spaces, so only its size can be the reason
    // for the refusal.
    writer.Add("Assets/Scenes/Big.scene", R"({"objects": [{"name": ")" + std::string(4 << 20, ' ') + R"("}]})");
    writer.Write((dir / "scenes").string());
    // Has to exist before the bundle is opened, as the refusal is logged during that call.
    testing::LogCapture log;
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "scenes").string()), nullptr);
    const auto messages = log->Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("bundle 'scenes': entry 'Assets/Scenes/Big.scene' inflates") != std::string::npos;
    })) << ::testing::PrintToString(messages);
    EXPECT_FALSE(SceneManager::Instance().LoadScene("Big", LoadSceneMode::Additive));
    SceneManager::Instance().Reset();
}

// A request made between two frames is unfinished until the host runs the next one. A missing file
// still gives a request, one that ends without a bundle, whereas a folder or an empty path gives
// no request at all.
TEST(AssetBundleRequests, AsyncLoadsAreDoneInTheNextFrame) {
    SceneManager::Instance().Reset();
    testing::TempDir dir;
    AssetBundleWriter writer;
    writer.Add("Assets/a.txt", "A");
    writer.Write((dir / "b").string());
    EngineHost host;
    host.RunFrame();
    auto open = AssetBundle::LoadFromFileAsync((dir / "b").string());
    auto missing = AssetBundle::LoadFromFileAsync((dir / "none").string());
    ASSERT_NE(open, nullptr);
    ASSERT_NE(missing, nullptr) << "a missing file is a request that ends with no bundle";
    EXPECT_FALSE(open->IsDone());
    EXPECT_EQ(open->Progress(), 0.0f);
    host.RunFrame();
    ASSERT_TRUE(open->IsDone());
    EXPECT_EQ(open->Progress(), 1.0f);
    ASSERT_NE(open->assetBundle(), nullptr);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->assetBundle(), nullptr);
    EXPECT_EQ(AssetBundle::LoadFromFileAsync(dir.Path().string()), nullptr) << "a folder can never be read";
    EXPECT_EQ(AssetBundle::LoadFromFileAsync(""), nullptr);

    auto request = open->assetBundle()->LoadAssetAsync("a.txt", AssetType::Of<TextAsset>());
    // A second load of the same entry, so that two are pending when the bundle is unloaded.
    auto orphan = open->assetBundle()->LoadAssetAsync("a.txt", AssetType::Of<TextAsset>());
    EXPECT_FALSE(request->IsDone());
    // Falls between the request and the frame that would finish it: the request still ends, but
    // with no asset.
    open->assetBundle()->Unload(false);
    host.RunFrame();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->asset(), nullptr) << "the bundle was unloaded before the load ended";
    (void)orphan;
}

TEST(AssetBundleContent, TheHashCoversNamesAndBytesAndMatchesTheWriters) {
    testing::TempDir dir;
    // Writes the entries, opens the result and checks that the hash computed from the file equals
    // the writer's, then returns it for comparison. It uses EXPECT because ASSERT can't return
    // from a function with a result, so a null bundle is compared as an empty hash instead of
    // being dereferenced.
    auto write = [&](const std::string& file, std::vector<std::pair<std::string, std::string>> entries) {
        AssetBundleWriter writer;
        for (auto& [n, b] : entries) writer.Add(n, b);
        writer.Write((dir / file).string());
        auto bundle = AssetBundle::LoadFromFile((dir / file).string());
        EXPECT_NE(bundle, nullptr) << file;
        EXPECT_EQ(bundle ? bundle->ContentHash() : Hash128{}, writer.Hash()) << file;
        return writer.Hash();
    };
    auto base = write("a", {{"ab", "c"}});
    EXPECT_EQ(write("same", {{"ab", "c"}}), base);
    // Name and bytes run together as "abc" in both bundles, so the hash has to depend on where the
    // name ends.
    EXPECT_NE(write("moved", {{"a", "bc"}}), base);
    EXPECT_NE(write("bytes", {{"ab", "d"}}), base);
    // Even an entry without bytes changes the hash, through its name.
    EXPECT_NE(write("two", {{"ab", "c"}, {"x", ""}}), base);
    EXPECT_TRUE(base.IsValid());
    auto empty = write("empty", {});
    EXPECT_NE(empty, base);
    EXPECT_TRUE(AssetBundle::LoadFromFile((dir / "empty").string())->GetAllAssetNames().empty());
    // The same content is the same file: timestamps are fixed.
    std::ifstream a(dir / "a", std::ios::binary), same(dir / "same", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(same), {}));

    AssetBundleWriter twice;
    twice.Add("x", "1");
    // A repeated name is refused when it is added, before anything is written.
    EXPECT_THROW(twice.Add("x", "2"), std::invalid_argument);
}

TEST(AssetBundleManifestObject, DependenciesAreWalkedBreadthFirstOnceEach) {
    // From "levels" the walk takes ui.hd and common, then ui.hd adds fonts; common's way back to
    // "levels" is dropped, as the start is not listed among its own dependencies. This constructor
    // accepts the cycle, while FromJson refuses one.
    AssetBundleManifest manifest({{"levels", {"ui.hd", "common"}, {}},
                                  {"ui.hd", {"common", "fonts"}, {}},
                                  {"ui.sd", {"common"}, {}},
                                  {"common", {"levels"}, {}},  // a cycle back to the start
                                  {"fonts", {}, {}}});
    EXPECT_EQ(manifest.GetAllDependencies("levels"), (std::vector<std::string>{"ui.hd", "common", "fonts"}));
    EXPECT_EQ(manifest.GetAllDependencies("common"), (std::vector<std::string>{"levels", "ui.hd", "fonts"}));
    // An unknown bundle has no dependencies; asking for them is no error.
    EXPECT_TRUE(manifest.GetAllDependencies("unknown").empty());
    EXPECT_EQ(manifest.GetAllAssetBundlesWithVariant(), (std::vector<std::string>{"ui.hd", "ui.sd"}));

    auto hash = Hash128::Parse("00112233445566778899aabbccddeeff");
    ASSERT_TRUE(hash);
    AssetBundleManifest hashed({{"a", {"b"}, *hash}});
    // Goes through JSON and back to show that hash and dependencies survive. "b" is named only as
    // a dependency: the reader accepts that, and its hash comes back invalid.
    auto read = AssetBundleManifest::FromJson(hashed.ToJson(), "test");
    EXPECT_EQ(read->GetAssetBundleHash("a"), *hash);
    EXPECT_EQ(read->GetDirectDependencies("a"), std::vector<std::string>{"b"});
    EXPECT_FALSE(read->GetAssetBundleHash("b").IsValid());
}

// Each text breaks one rule, and the error must hold both the place and the label 'm' passed as
// the second argument. Places count from zero, so the second bundle's bad hash is bundles[1].hash.
// A cycle is spelled out until it returns to its first name, even when a bundle depends on itself.
TEST(AssetBundleManifestObject, MalformedTextIsAnErrorNamingThePlace) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[", "malformed JSON"},
        {"{}", "\"bundles\" array"},
        {R"({"bundles": [{"dependencies": []}]})", "bundles[0] needs a \"name\""},
        {R"({"bundles": [{"name": "a", "dependencies": [1]}]})", "bundles[0].dependencies"},
        {R"({"bundles": [{"name": "a"}, {"name": "b", "hash": "xyz"}]})", "bundles[1].hash"},
        {R"({"bundles": [{"name": "a", "dependencies": ["b"]}, {"name": "b", "dependencies": ["a"]}]})",
         "the dependencies form a cycle: a -> b -> a"},
        {R"({"bundles": [{"name": "a", "dependencies": ["a"]}]})", "the dependencies form a cycle: a -> a"},
    };
    for (const auto& c : cases) {
        try {
            AssetBundleManifest::FromJson(c.text, "m");
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("'m'"), std::string::npos) << e.what();
        }
    }
    // A hash is exactly 32 hexadecimal digits in either case: "0011" is too short, and the last
    // row has the right length but a 'g' in it.
    struct HashCase {
        const char* text;
        bool valid;
    } hashes[] = {{"00112233445566778899AABBCCDDEEFF", true}, {"0011", false}, {"g0112233445566778899aabbccddeeff", false}};
    for (const auto& h : hashes) EXPECT_EQ(Hash128::Parse(h.text).has_value(), h.valid) << h.text;
}

}  // namespace
}  // namespace slidekit::platform
