// Ad events raised on SDK threads reach listeners on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AdsFixture.h"

namespace slidekit::ads::testing {
namespace {

// Four workers raise events through one callback while the main thread runs frames. The test
// demands delivery on the main thread, no loss, no duplicates and the raising order kept within
// each worker; it asks for no order between workers.
TEST_F(AdsTest, EventsFromWorkerThreadsArriveOnTheMainThreadInEachThreadsOrder) {
    auto& channel = AddBuiltChannel();
    ads->InitAllChannel();
    ads->RequestRewardedVideo("reward");
    // The threads below refer to this copy, so they have to be joined before it goes out of scope.
    const AdEventCallback raise = channel.Video("reward").Event();

    const auto mainThread = std::this_thread::get_id();
    // Needs no lock because listeners run inside Frame on the main thread, the same thread that
    // adds up the totals.
    std::map<std::string, std::vector<int>> received;  // worker -> sequence numbers, main thread only
    int offMainThread = 0;
    ads->AddEventListener(AdEventCallback::Unique(
        [&](AdType type, AdEvent event, const std::string& id, const AdParam& param) {
            if (std::this_thread::get_id() != mainThread) ++offMainThread;
            ASSERT_EQ(type, AdType::RewardVideo);
            ASSERT_EQ(event, AdEvent::EarnedReward);
            ASSERT_TRUE(param.has_value());
            // The id carries the worker's name and the parameter its sequence number, so every
            // list grows in arrival order.
            received[id].push_back(std::stoi(*param));
        }));

    constexpr int WORKERS = 4, EVENTS = 200;
    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w)
        workers.emplace_back([&raise, w] {
            for (int k = 0; k < EVENTS; ++k)
                raise(AdType::RewardVideo, AdEvent::EarnedReward, "worker" + std::to_string(w), std::to_string(k));
        });

    // The main thread keeps running frames while the workers raise.
    auto total = [&] {
        std::size_t n = 0;
        for (const auto& [id, seq] : received) n += seq.size();
        return n;
    };
    // Bounds the wait: a lost event would otherwise keep the loop below 800 forever.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (total() < static_cast<std::size_t>(WORKERS * EVENTS)) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "received " << total();
        Frame();
        std::this_thread::yield();
    }
    for (auto& t : workers) t.join();
    // Picks up anything still queued, so a surplus event would lengthen a list and fail the
    // comparison.
    Frame();

    EXPECT_EQ(offMainThread, 0);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(WORKERS));
    std::vector<int> inOrder(EVENTS);
    for (int k = 0; k < EVENTS; ++k) inOrder[k] = k;
    for (const auto& [id, seq] : received) EXPECT_EQ(seq, inOrder) << id;
}

TEST_F(AdsTest, AChannelThatOutlivesTheManagerDropsItsLateEvents) {
    auto channel = std::make_shared<TestChannel>();
    ads->AddChannel(channel);
    const AdEventCallback raise = channel->Event();
    // The test's shared pointer keeps the channel alive, so its relay outlasts the manager and has
    // to notice that the manager is gone.
    core::ModuleManager::Reset();  // the manager and the dispatcher go; the SDK thread still holds the callback
    ads = nullptr;
    std::thread late([&raise] { raise(AdType::Interstitial, AdEvent::Closed, "", "OnAdFullScreenContentClosed"); });
    late.join();
    // The late event vanishes silently, whereas a living manager without a dispatcher logs an
    // error.
    EXPECT_TRUE(log->Messages(platform::LogLevel::Error).empty());
}

}  // namespace
}  // namespace slidekit::ads::testing
