/*
 * Checks how the ads manager builds channels from class names, fans requests and shows out to
 * them, and relays their events to listeners. An event raised on a channel's unit is queued and
 * reaches listeners when Frame runs the dispatcher, so a check placed before Frame expects
 * silence. Results are compared as exact ordered lists: what listeners heard, what a test channel
 * wrote in its journal, and what was logged. Taking a list or a journal empties it, so the order
 * of the takes decides which calls a later check covers. Interstitial and rewarded requests need
 * InitAllChannel first, while banner requests work without it.
 */
#include "ads/AdsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdsFixture.h"

namespace slidekit::ads::testing {
namespace {

using platform::LogLevel;
using Lines = std::vector<std::string>;

// What listeners heard, as "who:Type Event id param".
struct Heard {
    // Filled in delivery order and without a lock, so listeners have to run on the test's own
    // thread. The callbacks keep a pointer to this object, which must still exist whenever Frame
    // delivers.
    Lines lines;
    // Each call gives a callback with an identity of its own, so two listeners made here count as
    // different even under the same name. The optional hook runs after the line is recorded, which
    // lets a test change the manager in the middle of a delivery.
    AdEventCallback Listener(const std::string& who, std::function<void()> also = nullptr) {
        return AdEventCallback::Unique(
            [this, who, also](AdType type, AdEvent event, const std::string& id, const AdParam& param) {
                lines.push_back(who + ":" + ToText(type) + " " + ToText(event) + " " + id + " " + ToText(param));
                if (also) also();
            });
    }
    // A script-style listener identified by (function, owner).
    ScriptAdListener Script(const std::string& who, const void* function, const void* owner) {
        // A new callback is wrapped on each call, so two results for the same pair share nothing
        // but the function and owner addresses. Tests use this to show that the manager compares
        // those two and not the callback.
        return ScriptAdListener{function, owner, Listener(who)};
    }
    // Swapping leaves the member empty, so the next expectation sees just the events delivered
    // after this call.
    Lines Take() {
        Lines out;
        out.swap(lines);
        return out;
    }
};

TEST_F(AdsTest, AChannelAddedByClassNameIsBuiltAndKeptOncePerClass) {
    auto& channel = AddBuiltChannel();
    EXPECT_EQ(channel.AppId(), "app-1");
    // The class is already present, so this call leaves the first object in place with its own app
    // id. The size of 2 and the pointer comparison below would both fail if it were replaced or
    // added again.
    ads->AddChannel("TestChannel", "app-2", nullptr, nullptr, nullptr);
    ads->AddChannel("SecondChannel", "app-3", nullptr, nullptr, nullptr);
    ASSERT_EQ(ads->Channels().size(), 2u);
    EXPECT_EQ(ads->Channels()[0].get(), &channel);
    // The ignored second channel still printed its tables.
    Lines appIds;
    // Goes by the log because the ignored channel can't be reached through the manager. The prefix
    // includes the four leading spaces of the printed table.
    for (const auto& line : log->Messages(LogLevel::Info))
        if (line.starts_with("    appId:")) appIds.push_back(line);
    EXPECT_EQ(appIds, (Lines{"    appId:app-1", "    appId:app-2", "    appId:app-3"}));

    ads->InitAllChannel();
    // A repeated init isn't filtered by the manager: each call reaches the channel, hence two
    // journal lines.
    ads->InitAllChannel();
    EXPECT_EQ(channel.TakeJournal(), (Lines{"channel Init", "channel Init"}));
}

// Three ways to fail: a name that isn't registered, a class that can be created but has no channel
// interface, and an abstract class. Each must throw out of AddChannel and leave the channel list
// empty.
TEST_F(AdsTest, AClassThatIsNoCreatableChannelFailsTheCallAndAddsNothing) {
    struct Case {
        const char* typeName;
        const char* message;
    };
    // The first name lacks one "n" of the registered AdmobChannel, so the lookup finds nothing.
    // The third is registered but abstract, so it passes the lookup and fails at creation.
    for (const Case& c : {Case{"AdmobChanel", "no registered class named 'AdmobChanel'"},
                          Case{"NotAChannel", "class 'NotAChannel' is not an ad channel"},
                          Case{"IAdChannel", "cannot create an instance"}}) {
        // Catches the common base class because the test fixes the message and not the exception
        // type. Reaching the line after the call means that the name was accepted.
        try {
            ads->AddChannel(c.typeName, "app", nullptr, nullptr, nullptr);
            ADD_FAILURE() << c.typeName << " was accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(ads->Channels().empty());
}

TEST_F(AdsTest, EventsReachListenersAtTheNextDispatcherStepInOrderHostListenersFirst) {
    auto& channel = AddBuiltChannel();
    ads->InitAllChannel();
    Heard heard;
    // Only the addresses of these variables matter. They stand for the script function and owner
    // that identify a script listener.
    int function1 = 0, function2 = 0, owner = 0;
    auto a = heard.Listener("A");
    auto b = heard.Listener("B");
    ads->AddEventListener(heard.Script("S1", &function1, &owner));
    ads->AddEventListener(a);
    ads->AddEventListener(b);
    // This is the same handle a second time, so A still hears each event once. The empty callback
    // added next must be ignored too; neither shows up in the expected lines.
    ads->AddEventListener(a);
    ads->AddEventListener(AdEventCallback());
    // Function and owner match S1, so this counts as a duplicate although its callback is a
    // different one. No "S1 again" line may appear.
    ads->AddEventListener(heard.Script("S1 again", &function1, &owner));
    ads->AddEventListener(heard.Script("S2", &function1, nullptr));  // same function, other owner
    ads->AddEventListener(heard.Script("S3", &function2, &owner));

    ads->RequestRewardedVideo("reward");
    channel.Video("reward").Raise(AdType::RewardVideo, AdEvent::EarnedReward, "10");
    channel.Video("reward").Raise(AdType::RewardVideo, AdEvent::Closed, "OnRewardedVideoClosed");
    EXPECT_TRUE(heard.lines.empty()) << "delivered before the dispatcher ran";
    Frame();
    // Delivery goes event by event: all five listeners hear EarnedReward before any hears Closed.
    // S1 was added before A, yet A and B come first, because host listeners are served ahead of
    // script listeners whatever the order of adding.
    EXPECT_EQ(heard.Take(), (Lines{
                                "A:RewardVideo EarnedReward reward 10",
                                "B:RewardVideo EarnedReward reward 10",
                                "S1:RewardVideo EarnedReward reward 10",
                                "S2:RewardVideo EarnedReward reward 10",
                                "S3:RewardVideo EarnedReward reward 10",
                                "A:RewardVideo Closed reward OnRewardedVideoClosed",
                                "B:RewardVideo Closed reward OnRewardedVideoClosed",
                                "S1:RewardVideo Closed reward OnRewardedVideoClosed",
                                "S2:RewardVideo Closed reward OnRewardedVideoClosed",
                                "S3:RewardVideo Closed reward OnRewardedVideoClosed",
                            }));

    ads->RemoveEventListener(a);
    // Removes S1 through a newly made handle, since the function and owner pair is what has to
    // match.
    ads->RemoveEventListener(heard.Script("any handle", &function1, &owner));
    // S3 has this function but a non-null owner, so nothing matches and S3 keeps hearing events.
    // Removing an unknown listener is no error.
    ads->RemoveEventListener(heard.Script("never added", &function2, nullptr));
    // An event without a parameter arrives as an empty optional, which the recorded line shows as
    // "null".
    channel.Video("reward").Raise(AdType::RewardVideo, AdEvent::FaildedToShow, std::nullopt);
    Frame();
    EXPECT_EQ(heard.Take(), (Lines{"B:RewardVideo FaildedToShow reward null", "S2:RewardVideo FaildedToShow reward null",
                                   "S3:RewardVideo FaildedToShow reward null"}));
}

TEST_F(AdsTest, AFailingListenerIsLoggedAndTheOtherListenersAndQueuedEventsStillRun) {
    auto& channel = AddBuiltChannel();
    ads->InitAllChannel();
    Heard heard;
    int function = 0;
    // Throws on Closed but accepts EarnedReward, so this listener adds one logged error for the
    // two events. It also shows that a listener stays registered after a failure.
    ads->AddEventListener(AdEventCallback::Unique([](AdType, AdEvent event, const std::string&, const AdParam&) {
        if (event == AdEvent::Closed) throw std::runtime_error("listener bug");
    }));
    ads->AddEventListener(heard.Listener("after"));
    // Throws an int, which a handler for std::exception wouldn't catch. It does so on both events
    // and accounts for two of the three errors.
    ads->AddEventListener(ScriptAdListener{&function, nullptr,
                                           AdEventCallback::Unique([](AdType, AdEvent, const std::string&,
                                                                      const AdParam&) { throw 42; })});
    // The address of the recorder serves as a function identity that differs from the one above,
    // so this isn't taken for a duplicate.
    ads->AddEventListener(heard.Script("script after", &heard, nullptr));
    bool laterActionRan = false;

    ads->RequestRewardedVideo("reward");
    channel.Video("reward").Raise(AdType::RewardVideo, AdEvent::Closed, "OnRewardedVideoClosed");
    channel.Video("reward").Raise(AdType::RewardVideo, AdEvent::EarnedReward, "5");
    auto* dispatcher = core::ModuleManager::GetModule<core::IThreadManager>();
    // Queued behind both events and expected to run in the same Frame, so a listener's exception
    // must not escape into the dispatcher's queue.
    dispatcher->QueueOnMainThread(core::Action::Unique([&] { laterActionRan = true; }));
    Frame();

    EXPECT_EQ(heard.Take(), (Lines{
                                "after:RewardVideo Closed reward OnRewardedVideoClosed",
                                "script after:RewardVideo Closed reward OnRewardedVideoClosed",
                                "after:RewardVideo EarnedReward reward 5",
                                "script after:RewardVideo EarnedReward reward 5",
                            }));
    EXPECT_TRUE(laterActionRan);
    auto errors = log->Messages(LogLevel::Error);
    // Closed fails in the host listener and in the script listener, EarnedReward in the script
    // listener alone: 2 + 1 = 3, in delivery order.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0],
              "AdsManager: an ad event listener failed on RewardVideo Closed id:reward param:OnRewardedVideoClosed "
              "error:std::runtime_error: listener bug");
    EXPECT_NE(errors[1].find("RewardVideo Closed id:reward"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("error:an error of unknown kind"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("RewardVideo EarnedReward id:reward param:5"), std::string::npos) << errors[2];
}

// The set of listeners is fixed for an event once its delivery begins. Changes made by a listener
// during that delivery take effect with the following event, even if that event was already
// queued.
TEST_F(AdsTest, ListenersAddedOrRemovedByAListenerCountFromTheNextEvent) {
    auto& channel = AddBuiltChannel();
    Heard heard;
    int late = 0;
    auto b = heard.Listener("B");
    auto c = heard.Listener("C");
    bool changed = false;
    auto a = heard.Listener("A", [&] {
        // A hears both events, so without this guard it would repeat the removal and the additions
        // on the second one.
        if (changed) return;
        changed = true;
        // B is removed while the first event is being delivered and before its own turn. It must
        // still hear that event.
        ads->RemoveEventListener(b);
        ads->AddEventListener(c);
        ads->AddEventListener(heard.Script("late script", &late, nullptr));
    });
    ads->AddEventListener(a);
    ads->AddEventListener(b);

    ads->RequestBanner("main", BannerPosition::TOP, {}, {});
    channel.Banner("main").Raise(AdType::Banner, AdEvent::FaildedToShow, "no fill");
    channel.Banner("main").Raise(AdType::Banner, AdEvent::Closed, "OnBannerClosed");
    Frame();
    // The first event goes to A and B, the listeners present when its delivery began. The second
    // goes to A, C and the late script listener, with B gone and the script listener after the
    // host ones.
    EXPECT_EQ(heard.Take(), (Lines{
                                "A:Banner FaildedToShow main no fill",
                                "B:Banner FaildedToShow main no fill",
                                "A:Banner Closed main OnBannerClosed",
                                "C:Banner Closed main OnBannerClosed",
                                "late script:Banner Closed main OnBannerClosed",
                            }));
}

TEST_F(AdsTest, AnEventRaisedBeforeTheDispatcherIsKnownIsLoggedAndDropped) {
    auto& channel = AddBuiltChannel();
    Heard heard;
    ads->AddEventListener(heard.Listener("A"));
    ads->RequestBanner("main", BannerPosition::TOP, {}, {});
    // Puts the manager in the state it has before a dispatcher is handed to it. The channel's
    // relay is already in place, so the event still reaches the manager.
    ads->SetThreadManager(nullptr);
    channel.Banner("main").Raise(AdType::Banner, AdEvent::Closed, "OnBannerClosed");
    // Running a frame afterwards shows that the event was dropped when raised and not kept for
    // later delivery.
    Frame();
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_EQ(log->Messages(LogLevel::Error),
              (Lines{"AdsManager: no thread manager to relay Banner Closed id:main param:OnBannerClosed; the event is "
                     "dropped"}));
}

TEST_F(AdsTest, ACallbackAlreadyOnTheChannelKeepsRunningBeforeTheRelay) {
    auto channel = std::make_shared<TestChannel>();
    Lines order;
    // The callback is set before the channel is handed over, so AddChannel has to chain its relay
    // behind it instead of overwriting it.
    channel->SetEvent(AdEventCallback::Unique(
        [&](AdType, AdEvent, const std::string& id, const AdParam&) { order.push_back("own " + id); }));
    ads->AddEventListener(AdEventCallback::Unique(
        [&](AdType, AdEvent, const std::string& id, const AdParam&) { order.push_back("listener " + id); }));
    ads->AddChannel(channel);
    channel->Event()(AdType::Interstitial, AdEvent::Opening, "", "OnAdFullScreenContentOpened");
    // The channel's own callback runs at once inside the raise. The listener's line is missing
    // here because the relay goes through the dispatcher and needs the Frame below.
    EXPECT_EQ(order, (Lines{"own "}));
    Frame();
    EXPECT_EQ(order, (Lines{"own ", "listener "}));
}

// The manager's answers without channels, with ads shown and removed.
TEST_F(AdsTest, WithoutChannelsRequestsDoNothingAndShowsAnswerByTheRemovedSwitch) {
    struct Case {
        const char* name;
        std::function<bool(AdsManager&)> show;
        bool whenShown, whenRemoved;
    };
    // With ads removed, a banner or interstitial show counts as done and answers true even with no
    // channel to ask. Rewarded videos aren't covered by the switch, so they answer false both
    // times.
    const Case cases[] = {
        {"TryShowBanner", [](AdsManager& m) { return m.TryShowBanner("main"); }, false, true},
        {"TryShowInterstitial", [](AdsManager& m) { return m.TryShowInterstitial("level"); }, false, true},
        {"TryShowRewardedVideo", [](AdsManager& m) { return m.TryShowRewardedVideo("reward"); }, false, false},
    };
    ads->RequestBanner("main", 2, 0, 0, 0, 0);
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    ads->HideBanner("main");
    ads->DestroyBanner("main");
    for (const Case& c : cases) {
        // The switch keeps its value between rows, so each row sets it back before testing the
        // first answer.
        ads->RemoveAds(false);
        EXPECT_EQ(c.show(*ads), c.whenShown) << c.name;
        ads->RemoveAds(true);
        EXPECT_EQ(c.show(*ads), c.whenRemoved) << c.name << " with ads removed";
    }
    // Having no channel is a normal state: none of the calls above may log an error or a warning.
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
}

TEST_F(AdsTest, RemovedAdsHideEveryBannerAndSuppressBannerAndInterstitialShowsOnly) {
    auto& first = AddBuiltChannel();
    auto& second = AddBuiltChannel<SecondChannel>("SecondChannel");
    ads->InitAllChannel();
    ads->RequestBanner("main", BannerPosition::BOTTOM, {}, {});
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    // With the interstitial loaded, its missing journal line further down can come only from the
    // removed switch and not from a lack of ads.
    first.Interstitial("level").SetLoaded(true);
    first.Video("reward").SetLoaded(true);
    // Discards the init and request lines so that the next check sees just what RemoveAds causes.
    first.TakeJournal();
    second.TakeJournal();

    ads->RemoveAds(true);
    EXPECT_TRUE(ads->RemovedAds());
    EXPECT_EQ(first.TakeJournal(), (Lines{"channel HideAllBanner", "banner main Hide"}));
    EXPECT_EQ(second.TakeJournal(), (Lines{"channel HideAllBanner", "banner main Hide"}));

    // These answer true so that callers carry on as if the ad had been shown, while the empty
    // journal below proves that no channel was asked. Hide and destroy are swallowed in the same
    // way.
    EXPECT_TRUE(ads->TryShowBanner("main"));
    EXPECT_TRUE(ads->TryShowInterstitial("level"));
    ads->HideBanner("main");
    ads->DestroyBanner("main");
    EXPECT_TRUE(first.TakeJournal().empty()) << "a removed ad reached the channel";

    // Requests still go through to the units while ads are removed, so the switch stops showing
    // and not loading.
    ads->RequestBanner("main", BannerPosition::BOTTOM, {}, {});
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    EXPECT_TRUE(ads->TryShowRewardedVideo("reward"));
    EXPECT_EQ(first.TakeJournal(), (Lines{"channel RequestBanner main", "banner main Request",
                                          "channel RequestInterstitial level", "interstitial level Request",
                                          "channel RequestRewardedVideo reward", "rewarded reward Request",
                                          "channel TryShowRewardedVideo reward", "rewarded reward Show"}));

    // Back on: nothing is shown again by itself, later shows are.
    ads->RemoveAds(false);
    // Switching back makes no channel call of its own; the banner returns with the next explicit
    // show.
    EXPECT_TRUE(first.TakeJournal().empty());
    EXPECT_TRUE(ads->TryShowBanner("main"));
    EXPECT_EQ(first.TakeJournal(), (Lines{"channel TryShowBanner main", "banner main Show"}));
}

TEST_F(AdsTest, ShowsAskChannelsUntilOneShowsAndRequestsReachEveryChannel) {
    auto& first = AddBuiltChannel();
    auto& second = AddBuiltChannel<SecondChannel>("SecondChannel");
    ads->InitAllChannel();
    // Only the second channel knows the placement "extra".
    ads->Channels()[1]->Build("app", nullptr, Table({{"extra", "unit-x"}}), nullptr);
    // Both channels receive both requests, but a unit is requested just where the placement is
    // known: "extra" in the second channel and "level" in the first. A channel that doesn't know a
    // placement ignores it without an error.
    ads->RequestInterstitial("extra");
    ads->RequestInterstitial("level");
    EXPECT_EQ(first.TakeJournal(), (Lines{"channel Init", "channel RequestInterstitial extra", "channel RequestInterstitial level",
                                          "interstitial level Request"}));
    EXPECT_EQ(second.TakeJournal(), (Lines{"channel Init", "channel RequestInterstitial extra", "interstitial extra Request",
                                           "channel RequestInterstitial level"}));

    EXPECT_FALSE(ads->TryShowInterstitial("extra")) << "no ad loaded anywhere";
    second.Interstitial("extra").SetLoaded(true);
    EXPECT_TRUE(ads->TryShowInterstitial("extra"));
    // There is one line for each of the two attempts. The first channel is asked again each time,
    // as the manager doesn't remember which channel knows a placement.
    EXPECT_EQ(first.TakeJournal(), (Lines{"channel TryShowInterstitial extra", "channel TryShowInterstitial extra"}));
    EXPECT_EQ(second.TakeJournal(), (Lines{"channel TryShowInterstitial extra", "channel TryShowInterstitial extra",
                                           "interstitial extra Show"}));
    Lines done;
    for (const auto& line : log->Messages(LogLevel::Info))
        if (line.find("插页显示") != std::string::npos) done.push_back(line);
    // Two shows were tried by this point and one succeeded, so the completion line is logged once,
    // for the success alone.
    EXPECT_EQ(done, (Lines{"<color=black>插页显示 完成 </color>"}));

    first.Interstitial("level").SetLoaded(true);
    EXPECT_TRUE(ads->TryShowInterstitial("level"));
    EXPECT_EQ(first.TakeJournal(), (Lines{"channel TryShowInterstitial level", "interstitial level Show"}));
    EXPECT_TRUE(second.TakeJournal().empty()) << "asked after the first channel showed";
}

// A failure inside a channel stops the fan-out there; requests and shows log it.
TEST_F(AdsTest, AFailingChannelIsLoggedByRequestsAndShowsAndReachesCallersOfHideAndDestroy) {
    auto& first = AddBuiltChannel();
    auto& second = AddBuiltChannel<SecondChannel>("SecondChannel");
    first.failWith = "sdk down";
    struct Case {
        const char* name;
        std::function<bool(AdsManager&)> call;
        bool result;
        const char* error;
    };
    // The manager appends the exception's type and message to the text of each failed call, so
    // this tail is the same for every row.
    const std::string failure = "std::runtime_error: sdk down";
    // The void requests are wrapped to return false so that they fit the same signature as the
    // shows. In the error text a known position prints as its name, TOP, and an unknown one as its
    // number, 7.
    const Case cases[] = {
        {"RequestBanner", [](AdsManager& m) { m.RequestBanner("main", BannerPosition::TOP, {-5, 30}, {640, 100}); return false; },
         false, "请求横幅广告失败 idmain position:TOP coord:(-5, 30) size:(640, 100) error:"},
        {"RequestBanner by numbers", [](AdsManager& m) { m.RequestBanner("main", 7, 1, 2, 3, 4); return false; },
         false, "请求横幅广告失败 idmain position:7 coord:(1, 2) size:(3, 4) error:"},
        {"TryShowBanner", [](AdsManager& m) { return m.TryShowBanner("main"); }, false, "展示横幅广告失败 idmain error:"},
        {"RequestInterstitial", [](AdsManager& m) { m.RequestInterstitial("level"); return false; }, false,
         "请求插屏广告失败 error:"},
        {"TryShowInterstitial", [](AdsManager& m) { return m.TryShowInterstitial("level"); }, false,
         "展示插页广告失败 error:"},
        {"RequestRewardedVideo", [](AdsManager& m) { m.RequestRewardedVideo("reward"); return false; }, false,
         "请求激励视频失败 id:reward error:"},
        {"TryShowRewardedVideo", [](AdsManager& m) { return m.TryShowRewardedVideo("reward"); }, false,
         "展示激励视频失败 id:reward error:"},
    };
    for (const Case& c : cases) {
        // Clearing per row lets the exact comparison below prove that each call logs one error and
        // no more.
        log->Clear();
        EXPECT_EQ(c.call(*ads), c.result) << c.name;
        EXPECT_EQ(log->Messages(LogLevel::Error), (Lines{c.error + failure})) << c.name;
        EXPECT_TRUE(second.TakeJournal().empty()) << c.name << ": the fan-out went past the failing channel";
    }
    // Unlike requests and shows, these calls don't catch the channel's exception, so callers have
    // to be ready for it.
    EXPECT_THROW(ads->HideBanner("main"), std::runtime_error);
    EXPECT_THROW(ads->DestroyBanner("main"), std::runtime_error);
    EXPECT_THROW(ads->RemoveAds(true), std::runtime_error);
}

TEST_F(AdsTest, ARequestBeforeInitIsLoggedAndCreatesNoUnit) {
    auto& channel = AddBuiltChannel();
    // Loading an interstitial or rewarded ad needs the ad request that Init creates. The exception
    // is caught and logged by the manager, so the caller sees nothing but the log.
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    EXPECT_EQ(log->Messages(LogLevel::Error),
              (Lines{"请求插屏广告失败 error:std::logic_error: the ad request does not exist before Init",
                     "请求激励视频失败 id:reward error:std::logic_error: the ad request does not exist before Init"}));
    // The check for the ad request comes before the unit is stored, so a failed call leaves no
    // half-made unit behind and the same request works after Init.
    EXPECT_EQ(channel.Interstitials().Count(), 0u);
    EXPECT_EQ(channel.Videos().Count(), 0u);
    ads->InitAllChannel();
    ads->RequestInterstitial("level");
    EXPECT_EQ(channel.Interstitials().Count(), 1u);
    EXPECT_EQ(channel.Request()->keywords, (Lines{"test-keyword"}));
}

TEST_F(AdsTest, ARequestedPositionOutsideTheKnownValuesReachesTheChannelUnchanged) {
    auto& channel = AddBuiltChannel();
    // The position is passed on as a plain number with no clamping, and the negative coordinate
    // arrives as it is. The four numbers after the position are x, y, width and height, in that
    // order.
    ads->RequestBanner("main", 7, -10, 20, 300, 50);
    const auto& banner = channel.Banner("main");
    EXPECT_EQ(static_cast<int>(banner.position), 7);
    EXPECT_EQ(banner.coord, (IntPair{-10, 20}));
    EXPECT_EQ(banner.size, (IntPair{300, 50}));
}

}  // namespace
}  // namespace slidekit::ads::testing
