#pragma once
// Entry points of the resources' script glue (one per exposed class).
struct lua_State;

namespace slidekit::resources {

// `ResourceCollector` (behaviour.resourceCollector).
void OpenResourceCollector(lua_State* L);
// `ResourcesManager` and Modules.resourceManager.
void OpenResourcesManager(lua_State* L);
// `Download` (resumable downloads, updated by the engine) and `DownloadState`.
void OpenDownload(lua_State* L);
// `AssetLoader` (assets and scenes by path from asset bundles, updated by the engine) and `Asset`.
void OpenAssetLoader(lua_State* L);

}  // namespace slidekit::resources
