// Asynchronous store loads read files on worker threads while the main thread
// keeps running frames and loading synchronously.
#include "platform/store/ResourceStore.h"

#include <gtest/gtest.h>

#include "platform/EngineHost.h"
#include "platform/store/StoreAssets.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

TEST(StoreThreads, ManyOverlappingAsyncLoadsAllFinishWithTheirOwnObjects) {
    testing::TempDir dir;
    constexpr int FILES = 24;
    for (int i = 0; i < FILES; ++i) dir.Write("R/t" + std::to_string(i) + ".txt", std::string(4096, char('a' + i % 26)));
    ResourceStore store((dir.Path() / "R").string());
    EngineHost host;
    store.AttachTo(host);
    std::vector<std::shared_ptr<StoreRequest>> requests;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < FILES; ++i) requests.push_back(store.LoadAsync("t" + std::to_string(i), AssetType::Of<TextAsset>()));
        // The main thread loads some of the same files meanwhile.
        EXPECT_NE(store.Load<TextAsset>("t" + std::to_string(round)), nullptr);
        host.RunFrame();
    }
    host.RunFrame();
    for (size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(requests[i]->IsDone()) << i;
        auto text = std::dynamic_pointer_cast<TextAsset>(requests[i]->Asset());
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(text->text, std::string(4096, char('a' + int(i % FILES) % 26)));
        EXPECT_EQ(text, store.Load<TextAsset>("t" + std::to_string(i % FILES)));
    }
}

}  // namespace
}  // namespace slidekit::platform
