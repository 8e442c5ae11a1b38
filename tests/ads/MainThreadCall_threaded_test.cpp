/*
 * Checks that callbacks handed to MainThreadCall by worker threads run on the main thread when it
 * calls Update, in the order each worker queued them. An action may queue another while Update
 * runs; the new one waits for the next Update.
 */
#include "ads/MainThreadCall.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/FreshProcess.h"

namespace slidekit::ads {
namespace {

class MainThreadCallTest : public slidekit::testing::FreshProcessTest {};

TEST_F(MainThreadCallTest, CallbacksFromWorkersRunOnTheMainThreadInEachWorkersOrder) {
    constexpr int WORKERS = 4, EACH = 500;
    std::vector<std::vector<int>> seen(WORKERS);  // main thread only
    const auto mainThread = std::this_thread::get_id();
    int offMain = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w)
        workers.emplace_back([&, w] {
            for (int k = 0; k < EACH; ++k)
                MainThreadCall::SafeCallback(core::Action::Unique([&, w, k] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[w].push_back(k);
                }));
        });
    std::size_t total = 0;
    // Pumps while the workers are still queueing, until all 4 x 500 = 2000 callbacks have run. A
    // lost callback would keep this loop going instead of failing a check.
    while (total < static_cast<std::size_t>(WORKERS * EACH)) {
        MainThreadCall::Update();
        total = 0;
        for (const auto& s : seen) total += s.size();
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(offMain, 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(EACH));
        for (int k = 0; k < EACH; ++k) ASSERT_EQ(s[k], k);
    }
}

TEST_F(MainThreadCallTest, AnActionThatQueuesAnotherNeitherBlocksNorLosesIt) {
    std::vector<std::string> ran;
    MainThreadCall::SafeCallback(core::Action::Unique([&] {
        ran.push_back("first");
        MainThreadCall::SafeCallback(core::Action::Unique([&] { ran.push_back("queued by first"); }));
    }));
    MainThreadCall::SafeCallback(core::Action());  // an empty entry is skipped
    MainThreadCall::SafeCallback(core::Action::Unique([&] { ran.push_back("second"); }));
    // Runs first and second. The action queued by first is left as the one counted entry and runs
    // in the next Update.
    MainThreadCall::Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(MainThreadCall::Count(), 1u);
    MainThreadCall::Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
    EXPECT_EQ(MainThreadCall::Count(), 0u);
}

}  // namespace
}  // namespace slidekit::ads
