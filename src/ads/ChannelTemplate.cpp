/*
 * Logging and lookup helpers for the channel template that do not depend on its type parameters,
 * so they are compiled once here. They keep no channel state and work only on the tables and ids
 * passed in.
 */
#include "ads/ChannelTemplate.h"

#include "platform/LogConsole.h"

namespace slidekit::ads::detail {

namespace {
namespace Log = platform::Log;

void PrintTable(const UnitIds& table, const char* prefix) {
    // A channel may be given no table for a kind; nothing is printed for it.
    if (!table) return;
    for (const auto& [placement, unitId] : *table) Log::Info(std::string(prefix) + placement + "   unitId:" + unitId);
}
}  // namespace

void PrintChannelTables(const std::string& appId, const UnitIds& bannerUnitIds, const UnitIds& interstitialUnitIds,
                        const UnitIds& rewardedVideoUnitIds) {
    // Parentheses matter: braces would build a two-character string from 60 and '-'.
    static const std::string SEPARATOR(60, '-');
    Log::Info(SEPARATOR);
    Log::Info("    appId:" + appId);
    PrintTable(bannerUnitIds, "    banners  key:");
    PrintTable(interstitialUnitIds, "    interstitial  key:");
    PrintTable(rewardedVideoUnitIds, "    rewardedVideo  key:");
    Log::Info(SEPARATOR);
}

void WarnNoBannerUnitId(const std::string& id) {
    Log::Warning("当前没有提供banner的unitId！！！将不能显示banner :" + id);
}

void WarnNoInterstitialUnitId(const std::string& id, bool tableMissing) {
    // The two texts differ only in the capital I, which marks a missing table rather than a
    // missing placement.
    Log::Warning((tableMissing ? "当前没有提供Interstitial的unitId！！！将不能加载 :"
                               : "当前没有提供interstitial的unitId！！！将不能加载 :") +
                 id);
}

void WarnNoRewardedVideoUnitId(const std::string& id) {
    Log::Warning("当前没有提供RewardedVideo的unitId！！！将不能加载 :" + id);
}

// Null covers both a missing table and an unknown placement.
const std::string* FindUnitId(const UnitIds& table, const std::string& id) { return table ? table->Find(id) : nullptr; }

}  // namespace slidekit::ads::detail
