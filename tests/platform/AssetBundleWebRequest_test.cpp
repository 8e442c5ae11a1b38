#include "platform/bundles/AssetBundleWebRequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

namespace fs = std::filesystem;

class AssetBundleWebRequestTest : public ::testing::Test {
protected:
    AssetBundleWebRequestTest() { AssetBundleWebRequest::SetCacheFolder((dir / "cache").string()); }
    ~AssetBundleWebRequestTest() override { AssetBundleWebRequest::SetCacheFolder(""); }
    testing::TempDir dir;
};

// A download is checked against the hash it was asked with before it is a bundle
// or goes into the cache; whatever fails, the request ends with its error and no bundle.
TEST_F(AssetBundleWebRequestTest, OnlyAnIntactBundleOfTheHashAskedIsGivenAndCached) {
    AssetBundleWriter writer;
    writer.Add("Assets/Text/hello.txt", "hello, hello, hello");
    writer.Add("Assets/Data/level.json", "{\"level\": 1}");
    writer.Write((dir / "good").string());
    const Hash128 hash = writer.Hash();

    std::ifstream in(dir / "good", std::ios::binary);
    std::string zip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The first entry's data follows its local header (30 bytes, the name, the extra field).
    const std::size_t nameLength = static_cast<std::uint8_t>(zip[26]) | static_cast<std::uint8_t>(zip[27]) << 8;
    const std::size_t extraLength = static_cast<std::uint8_t>(zip[28]) | static_cast<std::uint8_t>(zip[29]) << 8;
    zip[30 + nameLength + extraLength + 1] ^= 0x5a;
    std::ofstream(dir / "damaged", std::ios::binary) << zip;

    AssetBundleWriter other;
    other.Add("Assets/Text/hello.txt", "something else");
    struct Case {
        std::string file;
        Hash128 hash;
        std::string error;  // a part of it; empty: the bundle is given
    } cases[] = {
        {"good", hash, ""},
        {"good", other.Hash(), "does not have the content hash"},
        {"damaged", hash, "'Assets/Text/hello.txt' is damaged"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "cache");
        auto request = AssetBundleWebRequest::GetAssetBundle((dir / c.file).string(), c.hash);
        request->SendWebRequest();
        bool done = false;
        ASSERT_NO_THROW(done = request->IsDone()) << c.file;
        ASSERT_TRUE(done) << c.file;
        const bool cached = fs::exists(dir / "cache" / (c.hash.ToString() + ".bundle"));
        if (c.error.empty()) {
            EXPECT_EQ(request->Error(), "") << c.file;
            EXPECT_NE(request->assetBundle(), nullptr) << c.file;
            EXPECT_TRUE(cached) << c.file;
        } else {
            EXPECT_NE(request->Error().find(c.error), std::string::npos) << c.file << ": " << request->Error();
            EXPECT_EQ(request->assetBundle(), nullptr) << c.file;
            EXPECT_FALSE(cached) << c.file;
        }
        if (auto bundle = request->assetBundle()) bundle->Unload(true);
    }
}

}  // namespace
}  // namespace slidekit::platform
