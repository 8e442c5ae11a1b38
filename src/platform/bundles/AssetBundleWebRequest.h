#pragma once
// Downloads a bundle through the platform's web requests, with an optional
// cache keyed by the bundle's content hash: a bundle cached under the hash is
// opened without downloading, and a download whose content has the hash is
// kept in the cache. A download whose content differs from the hash is an error
// and is not cached, so a damaged copy can never be served under that hash.
// Cache files live in CacheFolder() as "<hash>.bundle".
#include <memory>
#include <optional>
#include <string>

#include "platform/WebRequest.h"
#include "platform/bundles/AssetBundleManifest.h"

namespace slidekit::platform {

class AssetBundle;

class AssetBundleWebRequest {
public:
    static std::shared_ptr<AssetBundleWebRequest> GetAssetBundle(std::string uri);
    static std::shared_ptr<AssetBundleWebRequest> GetAssetBundle(std::string uri, Hash128 hash);

    // The writable data folder's "AssetBundleCache" unless set.
    static std::string CacheFolder();
    static void SetCacheFolder(std::string folder);

    void SendWebRequest();
    bool IsDone() const;
    // 1 once done; the download's progress before.
    float DownloadProgress() const;
    // Empty while running and on success.
    const std::string& Error() const;
    // The downloaded bundle once done without error, else null.
    std::shared_ptr<AssetBundle> assetBundle() const;
    const std::string& Uri() const { return uri; }
    // Drops the request and what it received.
    void Dispose();

private:
    explicit AssetBundleWebRequest(std::string uri) : uri(std::move(uri)) {}
    void Finish() const;

    std::string uri;
    std::optional<Hash128> hash;
    std::optional<WebRequest> request;
    bool sent = false;
    mutable bool finished = false;
    mutable std::string error;
    mutable std::shared_ptr<AssetBundle> bundle;
};

}  // namespace slidekit::platform
