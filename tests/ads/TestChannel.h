/*
 * Gives the ads tests a ChannelTemplate whose units touch no network and write their requests,
 * shows, hides and destroys to one journal shared with the channel. The overridden operations pass
 * through Check, which journals them and throws if failWith is set, and then go on to the base
 * class; new units come from the New methods here. Init must precede the creation of interstitial
 * and rewarded units, which need the request object. Tests then load units or raise events by hand
 * and read the journal with TakeJournal.
 */
#pragma once
// An ad channel of the tests' own: units that journal every call, load when the
// test says so and raise events when the test says so. Like a real network,
// interstitial and rewarded units need the request object that Init creates.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/ChannelTemplate.h"

namespace slidekit::ads::testing {

// Need adds a keyword each time an interstitial or rewarded unit is created with this object, so
// the list's length counts those units.
struct TestRequest {
    std::vector<std::string> keywords;
};
using RequestPtr = std::shared_ptr<TestRequest>;

// What every unit and channel did, as "kind id Call", shared by one channel's units.
using Journal = std::shared_ptr<std::vector<std::string>>;

template <typename Interface>
class TestUnit : public Interface {
public:
    // In the initialisers the names in parentheses are the parameters, which hide the members of
    // the same name, so the strings are moved out of the arguments.
    TestUnit(std::string kind, std::string id, std::string unitId, Journal journal)
        : kind(std::move(kind)), id(std::move(id)), unitId(std::move(unitId)), journal(std::move(journal)) {}

    AdEventCallback Event() const override { return event; }
    void SetEvent(AdEventCallback e) override { event = std::move(e); }
    bool IsLoaded() const override { return loaded; }
    void Request() override { Note("Request"); }
    void Show() override { Note("Show"); }

    // The ad arrives (or goes).
    void SetLoaded(bool value) { loaded = value; }
    // Calls the event this unit holds, with the unit's own placement id, whatever event the
    // channel has by now. Without an event it does nothing.
    void Raise(AdType type, AdEvent eventType, const AdParam& param) {
        if (event) event(type, eventType, id, param);
    }

    std::string kind, id, unitId;
    BannerPosition position = BannerPosition::CUSTOM;
    IntPair coord, size;

protected:
    void Note(const char* call) { journal->push_back(kind + " " + id + " " + call); }

private:
    Journal journal;
    AdEventCallback event;
    bool loaded = false;
};

class TestBanner : public TestUnit<IBanner> {
public:
    using TestUnit::TestUnit;
    void Hide() override { Note("Hide"); }
    void Destroy() override { Note("Destroy"); }
};
using TestInterstitial = TestUnit<IIterstitial>;
using TestRewardedVideo = TestUnit<IRewardedVideo>;

// Tag is not used in the body. It makes TestChannel and SecondChannel separate types with the same
// behaviour, for tests that need two channel classes.
template <int Tag>
class BasicTestChannel : public ChannelTemplate<TestBanner, TestInterstitial, TestRewardedVideo, RequestPtr> {
public:
    // Every operation that reaches the channel fails with this text while it is set.
    std::string failWith;
    Journal journal = std::make_shared<std::vector<std::string>>();

    std::string IOSBannerTestId() const override { return "ios-banner"; }
    std::string AndroidBannerTestId() const override { return "android-banner"; }
    std::string IOSInterstitialTestId() const override { return "ios-interstitial"; }
    std::string AndroidInterstitialTestId() const override { return "android-interstitial"; }
    std::string IOSRewardedVideoTestId() const override { return "ios-rewarded"; }
    std::string AndroidRewardedVideoTestId() const override { return "android-rewarded"; }

    // Does not pass through Check, so failWith leaves it working. A second call replaces the
    // request object; units already created are unaffected, as they keep no reference to it.
    void Init() override {
        journal->push_back("channel Init");
        adRequest = std::make_shared<TestRequest>();
    }

    // Check comes first here and in the overrides below: a failing call is journaled but does not
    // reach the base class, so no unit is created or called.
    void RequestBanner(const std::string& id, BannerPosition position, IntPair coord, IntPair size) override {
        Check("RequestBanner " + id);
        ChannelTemplate::RequestBanner(id, position, coord, size);
    }
    bool TryShowBanner(const std::string& id) override {
        Check("TryShowBanner " + id);
        return ChannelTemplate::TryShowBanner(id);
    }
    void HideBanner(const std::string& id) override {
        Check("HideBanner " + id);
        ChannelTemplate::HideBanner(id);
    }
    void DestroyBanner(const std::string& id) override {
        Check("DestroyBanner " + id);
        ChannelTemplate::DestroyBanner(id);
    }
    void HideAllBanner() override {
        Check("HideAllBanner");
        ChannelTemplate::HideAllBanner();
    }
    void RequestInterstitial(const std::string& id) override {
        Check("RequestInterstitial " + id);
        ChannelTemplate::RequestInterstitial(id);
    }
    bool TryShowInterstitial(const std::string& id) override {
        Check("TryShowInterstitial " + id);
        return ChannelTemplate::TryShowInterstitial(id);
    }
    void RequestRewardedVideo(const std::string& id) override {
        Check("RequestRewardedVideo " + id);
        ChannelTemplate::RequestRewardedVideo(id);
    }
    bool TryShowRewardedVideo(const std::string& id) override {
        Check("TryShowRewardedVideo " + id);
        return ChannelTemplate::TryShowRewardedVideo(id);
    }

    TestBanner& Banner(const std::string& id) { return *Banners().At(id); }
    TestInterstitial& Interstitial(const std::string& id) { return *Interstitials().At(id); }
    TestRewardedVideo& Video(const std::string& id) { return *Videos().At(id); }
    const RequestPtr& Request() const { return adRequest; }
    // Swaps the contents and keeps the vector itself, since the units hold pointers to it and must
    // go on writing to the same journal.
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> out;
        out.swap(*journal);
        return out;
    }

protected:
    // Ignores the request, so creating a banner here does not depend on Init, unlike the two kinds
    // below.
    std::shared_ptr<TestBanner> NewBanner(const std::string& id, const std::string& unitId, const RequestPtr&,
                                          BannerPosition position, IntPair coord, IntPair size) override {
        auto unit = std::make_shared<TestBanner>("banner", id, unitId, journal);
        unit->position = position;
        unit->coord = coord;
        unit->size = size;
        return unit;
    }
    std::shared_ptr<TestInterstitial> NewInterstitial(const std::string& id, const std::string& unitId,
                                                      const RequestPtr& request) override {
        Need(request);
        return std::make_shared<TestInterstitial>("interstitial", id, unitId, journal);
    }
    std::shared_ptr<TestRewardedVideo> NewRewardedVideo(const std::string& id, const std::string& unitId,
                                                        const RequestPtr& request) override {
        Need(request);
        return std::make_shared<TestRewardedVideo>("rewarded", id, unitId, journal);
    }

private:
    void Check(const std::string& call) {
        journal->push_back("channel " + call);
        if (!failWith.empty()) throw std::runtime_error(failWith);
    }
    // Throws while Init has not run. Otherwise it changes the object the units share: one
    // interstitial and one rewarded video created after an Init leave two entries in keywords.
    static void Need(const RequestPtr& request) {
        if (!request) throw std::logic_error("the ad request does not exist before Init");
        request->keywords.push_back("test-keyword");
    }
};

using TestChannel = BasicTestChannel<1>;
using SecondChannel = BasicTestChannel<2>;

}  // namespace slidekit::ads::testing
