// The ads module for scripts, reached as Modules.adsManager.
//   local ads = Modules.adsManager
//   ads:AddEventListener(function(self, adType, event, id, param) ... end, self)  -- owner optional
//   ads:AddChannel("AdmobChannel", appId, {main = "unit"}, nil, {reward = "unit"})
//   ads:InitAllChannel()
//   ads:RequestBanner("main", BannerPosition.BOTTOM, 0, 0, 0, 0)
//   if ads:TryShowRewardedVideo("reward") then ... end
// Events arrive on the main thread with adType and event as integers (AdType.RewardVideo,
// AdEvent.EarnedReward, ...). A listener is its function value with its owner: adding
// the same pair twice keeps one, and RemoveEventListener takes the same pair.
#include <lua.hpp>

#include <memory>
#include <optional>

#include "ads/AdsManager.h"
#include "ads/wrap_Ads.h"
#include "core/modules/ModuleManager.h"
#include "script/LuaBind.h"

namespace slidekit::ads {

namespace {

using script::Args;
using script::ScriptFunction;
using script::ScriptTable;
using script::ScriptValue;

// Argument 1 is the manager, because scripts call with a colon; a script's own arguments therefore
// start at index 2 in the functions below.
AdsManager& Self(const Args& args) { return args.Self<AdsManager>(); }

// The listener at arguments 2 (function) and 3 (owner, optional).
ScriptAdListener ListenerOf(lua_State* L, const Args& args) {
    // The typed handles made here are what the callback later calls; the raw pointers taken below
    // serve only to recognise the pair again.
    ScriptFunction function = args.Function(2, "function");
    std::optional<ScriptTable> owner = args.OptionalTable(3, "owner");
    ScriptAdListener listener;
    // The identity is the address of the Lua function value, so adding and removing match only
    // when the script passes the same value. Two separately created closures with the same text
    // are two listeners, so a script has to keep the function it added.
    listener.function = lua_topointer(L, 2);
    // No owner is an identity of its own: a function added with an owner is a different listener
    // from the same function added without one.
    listener.owner = owner ? lua_topointer(L, 3) : nullptr;
    // Each call builds a new closure with a fresh Unique identity, so two wrappers of one script
    // function never compare equal. That is why the function and owner addresses are stored next
    // to it. The handles are captured by value because the closure runs after this call has
    // returned.
    listener.call = AdEventCallback::Unique(
        [function, owner](AdType adType, AdEvent eventType, const std::string& id, const AdParam& param) {
            // Both enums go out as integers, the same form PushValue gives the script tables, so a
            // listener can compare adType with AdType.RewardVideo directly.
            ScriptValue type = static_cast<std::int64_t>(adType);
            ScriptValue event = static_cast<std::int64_t>(eventType);
            // An event without a param still passes an argument in that place, an empty script
            // value, so the argument count does not depend on the event.
            ScriptValue text = param ? ScriptValue(*param) : ScriptValue();
            // With an owner the listener is called like a method, the owner first and adType
            // second; without one, adType comes first.
            if (owner)
                function.Call({*owner, type, event, id, text});
            else
                function.Call({type, event, id, text});
        });
    return listener;
}

// A placement table: nil gives none; string keys with string values are taken.
UnitIds UnitIdsOf(const Args& args, int index, const char* name) {
    std::optional<ScriptTable> table = args.OptionalTable(index, name);
    // A missing table becomes a null pointer, while an empty table becomes a table with no
    // entries, so the manager can tell the two apart.
    if (!table) return nullptr;
    auto ids = std::make_shared<UnitIdTable>();
    // The first visitor drops integer pairs, the second copies string pairs: {main = "unit"} ends
    // up as one Add("main", "unit").
    table->ForEach([](std::int64_t, std::int64_t) {},
                   [&](const std::string& key, const std::string& value) { ids->Add(key, value); });
    return ids;
}

int RemoveAds(lua_State* L) {
    Args args(L);
    Self(args).RemoveAds(args.Boolean(2, "removed"));
    return 0;
}
int AddEventListener(lua_State* L) {
    Args args(L);
    // The manager receives a complete ListenerOf result; removal builds its argument with the same
    // helper, so both sides derive the identity in the same way.
    Self(args).AddEventListener(ListenerOf(L, args));
    return 0;
}
int RemoveEventListener(lua_State* L) {
    Args args(L);
    Self(args).RemoveEventListener(ListenerOf(L, args));
    return 0;
}
int AddChannel(lua_State* L) {
    Args args(L);
    auto& self = Self(args);
    // Reading into named locals fixes the order in which the arguments are read, which C++ leaves
    // open inside a single call.
    std::string typeName = args.String(2, "typeName");
    std::string appId = args.String(3, "appId");
    UnitIds banners = UnitIdsOf(args, 4, "bannerUnitIds");
    UnitIds interstitials = UnitIdsOf(args, 5, "interstitialUnitIds");
    UnitIds videos = UnitIdsOf(args, 6, "rewardedVideoUnitIds");
    // The placement tables are handed over, not copied; a kind the script left out arrives as
    // null.
    self.AddChannel(typeName, appId, std::move(banners), std::move(interstitials), std::move(videos));
    return 0;
}
int InitAllChannel(lua_State* L) {
    Self(Args(L)).InitAllChannel();
    return 0;
}
int RequestBanner(lua_State* L) {
    Args args(L);
    // Behind the manager at index 1, the id is 2 and the height 7. The position is passed on as a
    // plain integer, which is why the BannerPosition values are integers too.
    Self(args).RequestBanner(args.String(2, "id"), args.Int32(3, "position"), args.Int32(4, "coordX"),
                             args.Int32(5, "coordY"), args.Int32(6, "width"), args.Int32(7, "height"));
    return 0;
}

// Operations taking the placement id alone.
template <void (AdsManager::*Method)(const std::string&)>
int ById(lua_State* L) {
    // The member function is a template argument because a Lua C function receives only the state.
    // Each instantiation is thus a separate plain function that can stand in the methods table.
    Args args(L);
    (Self(args).*Method)(args.String(2, "id"));
    return 0;
}
// The counterpart of ById for operations that report success: the manager's bool becomes the one
// Lua result, so a script can branch on it.
template <bool (AdsManager::*Method)(const std::string&)>
int TryShow(lua_State* L) {
    Args args(L);
    bool shown = (Self(args).*Method)(args.String(2, "id"));
    lua_pushboolean(L, shown);
    return 1;
}

// The null pair ends the list and has to stay last. An operation that takes just an id needs no
// function of its own, only an entry with ById or TryShow, chosen by whether it returns a bool.
const luaL_Reg methods[] = {
    {"RemoveAds", RemoveAds},
    {"AddEventListener", AddEventListener},
    {"RemoveEventListener", RemoveEventListener},
    {"AddChannel", AddChannel},
    {"InitAllChannel", InitAllChannel},
    {"RequestBanner", RequestBanner},
    {"TryShowBanner", TryShow<&AdsManager::TryShowBanner>},
    {"HideBanner", ById<&AdsManager::HideBanner>},
    {"DestroyBanner", ById<&AdsManager::DestroyBanner>},
    {"RequestInterstitial", ById<&AdsManager::RequestInterstitial>},
    {"TryShowInterstitial", TryShow<&AdsManager::TryShowInterstitial>},
    {"RequestRewardedVideo", ById<&AdsManager::RequestRewardedVideo>},
    {"TryShowRewardedVideo", TryShow<&AdsManager::TryShowRewardedVideo>},
    {nullptr, nullptr},
};

// The module is looked up when the getter runs, not when OpenAds does, so registration does not
// depend on the module existing yet.
int ModulesAdsManager(lua_State* L) {
    script::PushObject(L, core::ModuleManager::GetModule<AdsManager>());
    return 1;
}

// The auto parameter lets one template serve all three enums; each enumerator gets its own getter,
// with the value fixed at compile time.
template <auto Value>
int PushValue(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(Value));
    return 1;
}

// An empty tag type: RegisterClass needs a C++ type for each script class, and these value tables
// have no objects behind them. The other two tags serve the same purpose.
struct AdTypeClass {};
const luaL_Reg adTypes[] = {
    {"Banner", PushValue<AdType::Banner>},
    {"Interstitial", PushValue<AdType::Interstitial>},
    {"RewardVideo", PushValue<AdType::RewardVideo>},
    {nullptr, nullptr},
};

struct AdEventClass {};
// Scripts find the values by these exact strings, so changing a spelling here breaks the scripts
// that use it.
const luaL_Reg adEvents[] = {
    {"FaildedToLoad", PushValue<AdEvent::FaildedToLoad>},
    {"Opening", PushValue<AdEvent::Opening>},
    {"FaildedToShow", PushValue<AdEvent::FaildedToShow>},
    {"Closed", PushValue<AdEvent::Closed>},
    {"LeavingApplication", PushValue<AdEvent::LeavingApplication>},
    {"PaidEvent", PushValue<AdEvent::PaidEvent>},
    {"EarnedReward", PushValue<AdEvent::EarnedReward>},
    {nullptr, nullptr},
};

struct BannerPositionClass {};
// These are the integers RequestBanner expects as its position argument.
const luaL_Reg bannerPositions[] = {
    {"CUSTOM", PushValue<BannerPosition::CUSTOM>},
    {"TOP", PushValue<BannerPosition::TOP>},
    {"BOTTOM", PushValue<BannerPosition::BOTTOM>},
    {nullptr, nullptr},
};

// Each row gives name, parameters, result and description; an empty result means the function
// returns nothing, and a question mark marks what may be nil. Keep the rows in step with the
// methods table when an operation changes.
const script::FunctionDoc docs[] = {
    {"RemoveAds", "removed: boolean", "", "Turns banners and interstitials off for good (a bought no-ads option) or back on."},
    {"AddEventListener", "listener: function, owner: table?", "", "Hears every ad event: function([owner,] adType, event, id, param)."},
    {"RemoveEventListener", "listener: function, owner: table?", "", "Stops hearing events for that function and owner."},
    {"AddChannel", "typeName: string, appId: string, bannerUnitIds: table?, interstitialUnitIds: table?, rewardedVideoUnitIds: table?", "", "Adds an ad network channel with its placements (name -> unit id)."},
    {"InitAllChannel", "", "", "Starts every added channel."},
    {"RequestBanner", "id: string, position: integer, coordX: integer, coordY: integer, width: integer, height: integer", "", "Loads the banner of that placement at a BannerPosition (CUSTOM uses the coordinates)."},
    {"TryShowBanner", "id: string", "boolean", "Shows the loaded banner; false when none is ready."},
    {"HideBanner", "id: string", "", "Hides the banner."},
    {"DestroyBanner", "id: string", "", "Destroys the banner."},
    {"RequestInterstitial", "id: string", "", "Loads the interstitial of that placement."},
    {"TryShowInterstitial", "id: string", "boolean", "Shows it; false when none is ready."},
    {"RequestRewardedVideo", "id: string", "", "Loads the rewarded video of that placement."},
    {"TryShowRewardedVideo", "id: string", "boolean", "Shows it; false when none is ready."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc moduleDoc = {"adsManager", "", "AdsManager?", "The ads module (nil before start-up)."};

}  // namespace

// AdsManager passes its functions in the methods slot, since they are called on the manager. The
// three value tables use the static slot instead, because their entries are read from the class
// itself, as in AdType.Banner.
void OpenAds(lua_State* L) {
    script::RegisterClass<AdsManager>(L, script::ClassDef{"AdsManager", methods, nullptr, nullptr, nullptr, docs});
    script::AddStaticProperty(L, "Modules", "adsManager", ModulesAdsManager, &moduleDoc);
    script::RegisterClass<AdTypeClass>(L, script::ClassDef{"AdType", nullptr, nullptr, nullptr, adTypes});
    script::RegisterClass<AdEventClass>(L, script::ClassDef{"AdEvent", nullptr, nullptr, nullptr, adEvents});
    script::RegisterClass<BannerPositionClass>(
        L, script::ClassDef{"BannerPosition", nullptr, nullptr, nullptr, bannerPositions});
}

}  // namespace slidekit::ads
