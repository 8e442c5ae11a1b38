/*
 * Fetches a bundle either from a cache file named by its hash or by download, and is driven by
 * polling. SendWebRequest tries the cache and otherwise starts the transfer. The first IsDone call
 * after the transfer ends runs Finish, which opens the bytes, checks the hash and fills the cache.
 * The other accessors go through IsDone, so the const methods may change the mutable result
 * fields.
 */
#include "platform/bundles/AssetBundleWebRequest.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ContentLimits.h"
#include "platform/DataFolders.h"
#include "platform/bundles/AssetBundle.h"

namespace slidekit::platform {

namespace fs = std::filesystem;

namespace {

std::string& CacheFolderSetting() {
    static std::string folder;
    return folder;
}

// The name comes from the hash alone, so different addresses with the same hash share one file.
std::string CacheFile(const Hash128& hash) { return (fs::path(AssetBundleWebRequest::CacheFolder()) / (hash.ToString() + ".bundle")).string(); }

// "files/ui.hd" gives "ui.hd"; an address ending in a slash gives an empty name.
std::string NameOf(const std::string& uri) {
    auto slash = uri.find_last_of('/');
    return slash == std::string::npos ? uri : uri.substr(slash + 1);
}

}  // namespace

std::shared_ptr<AssetBundleWebRequest> AssetBundleWebRequest::GetAssetBundle(std::string uri) {
    return std::shared_ptr<AssetBundleWebRequest>(new AssetBundleWebRequest(std::move(uri)));
}

std::shared_ptr<AssetBundleWebRequest> AssetBundleWebRequest::GetAssetBundle(std::string uri, Hash128 hash) {
    auto request = GetAssetBundle(std::move(uri));
    // A zero hash is dropped here, so the request neither reads nor writes the cache.
    if (hash.IsValid()) request->hash = hash;
    return request;
}

// Worked out anew on each call, so SetCacheFolder also affects requests already under way. Setting
// an empty folder restores the default.
std::string AssetBundleWebRequest::CacheFolder() {
    if (!CacheFolderSetting().empty()) return CacheFolderSetting();
    return (fs::path(WritableDataFolder()) / "AssetBundleCache").string();
}

void AssetBundleWebRequest::SetCacheFolder(std::string folder) { CacheFolderSetting() = std::move(folder); }

void AssetBundleWebRequest::SendWebRequest() {
    if (sent) return;
    sent = true;
    if (hash) {
        // With the error code overload, a folder that can't be examined counts as a cache miss
        // instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(CacheFile(*hash), ec)) {
            bundle = AssetBundle::LoadFromFile(CacheFile(*hash));
            // A cached file that doesn't open falls through to the download, which may then
            // replace it.
            if (bundle) {
                finished = true;
                return;
            }
        }
    }
    request.emplace(WebRequest::Get(uri));
    // An archive is no larger than what its entries may inflate to.
    request->SetMaxBodyBytes(ContentLimits::Current().bundleBytes);
    request->SendWebRequest();
}

bool AssetBundleWebRequest::IsDone() const {
    // Tested first because a bundle opened from the cache has no `request` to ask.
    if (finished) return true;
    if (!request || !request->IsDone()) return false;
    Finish();
    return true;
}

float AssetBundleWebRequest::DownloadProgress() const {
    if (IsDone()) return 1.0f;
    return request ? request->DownloadProgress() : 0.0f;
}

const std::string& AssetBundleWebRequest::Error() const {
    // Called for its effect: it runs Finish if the transfer has ended, which may set `error`.
    IsDone();
    return error;
}

std::shared_ptr<AssetBundle> AssetBundleWebRequest::assetBundle() const { return IsDone() ? bundle : nullptr; }

void AssetBundleWebRequest::Finish() const {
    // Set before any work, so each way out below is final and Finish doesn't run again.
    finished = true;
    if (request->Result() != RequestResult::Success) {
        error = request->Error().empty() ? "the download of '" + uri + "' failed" : request->Error();
        return;
    }
    auto bytes = request->downloadHandler().Data();
    // `bytes` is passed without a move because the cache write below still needs it.
    bundle = AssetBundle::LoadFromMemory(bytes, NameOf(uri));
    if (!bundle) {
        error = "'" + uri + "' is not an asset bundle";
        return;
    }
    // Without a hash the bundle is kept unchecked and uncached.
    if (!hash) return;
    // A damaged entry is a download that failed, not an error of whoever asks whether it is done.
    Hash128 got;
    try {
        got = bundle->ContentHash();
    } catch (const std::exception& e) {
        error = "'" + uri + "' cannot be checked against the content hash " + hash->ToString() + ": " + e.what();
        bundle.reset();
        return;
    }
    if (got != *hash) {
        error = "'" + uri + "' does not have the content hash " + hash->ToString();
        // Dropped so that assetBundle() returns null alongside the error.
        bundle.reset();
        return;
    }
    // A cache that cannot be written costs a download next time, nothing more.
    try {
        fs::create_directories(CacheFolder());
        ReplaceFileAtomically(CacheFile(*hash), std::span<const std::uint8_t>(bytes));
    } catch (const std::exception&) {
    }
}

void AssetBundleWebRequest::Dispose() {
    request.reset();
    // Marks the request done so that IsDone doesn't wait for a transfer that is gone. `error`
    // keeps its value, and a bundle the caller still holds stays alive through its own pointer.
    if (!finished) finished = true;
    bundle.reset();
}

}  // namespace slidekit::platform
