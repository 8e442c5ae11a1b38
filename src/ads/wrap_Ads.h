#pragma once
// Script glue of the ads module: AdsManager with Modules.adsManager, and the
// AdType, AdEvent and BannerPosition value tables.
struct lua_State;

namespace slidekit::ads {

void OpenAds(lua_State* L);

}  // namespace slidekit::ads
