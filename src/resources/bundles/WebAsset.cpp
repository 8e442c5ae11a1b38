/*
 * Fetches one asset by a web request to the URL in Name() and turns the answer into a texture, an
 * audio clip, text or raw bytes, depending on the requested type. Load only sends the request;
 * polling IsDone runs Advance, which decodes once the request has ended and sets the state to
 * Loaded. Failures of the request and of decoding both surface through Error.
 */
#include "resources/bundles/WebAsset.h"

#include <filesystem>

#include "platform/ContentLimits.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/ResourceStore.h"
#include "platform/store/StoreAssets.h"

namespace slidekit::resources {

void WebAsset::Load() {
    // The limits must be set before sending: they cap the size of the body and the time spent
    // waiting on a silent server.
    const auto& limits = platform::ContentLimits::Current();
    _www.emplace(platform::WebRequest::Get(Name().value_or("")));
    _www->SetMaxBodyBytes(limits.webAssetBytes);
    _www->SetStallTimeout(limits.webAssetStallSeconds);
    _www->SetConnectTimeout(static_cast<double>(limits.webAssetStallSeconds));
    _www->SendWebRequest();
    SetLoadState(LoadState::LoadAsset);
}

// Polling is what moves the request on, so the const query advances the state.
bool WebAsset::IsDone() const { return const_cast<WebAsset*>(this)->Advance(); }

// Returns true once there is nothing left to wait for, which includes failure: a failed request
// counts as done while its state stays LoadAsset. The work below the early returns runs once,
// since it ends in Loaded.
bool WebAsset::Advance() {
    if (LoadState() == LoadState::Init) return false;
    if (LoadState() != LoadState::LoadAsset || !_www || Error()) return true;
    if (!_www->IsDone()) return false;
    if (_www->Error().empty()) {
        // No content, not modified, or a redirect that led nowhere: no asset came.
        const long status = _www->ResponseCode();
        // The request reports no error for these statuses, so without this check an empty body
        // would be decoded or handed out as the asset.
        if (status == 204 || status == 304 || (status >= 300 && status < 400)) {
            decodeError = "GET " + Name().value_or("") + ": HTTP status " + std::to_string(status) + " brought no asset";
            SetLoadState(LoadState::Loaded);
            return true;
        }
    }
    const auto& data = _www->downloadHandler().Data();
    const auto type = AssetType();
    // The decoded asset is named after the last part of the URL without its extension:
    // "pics/icon.png" gives "icon".
    std::string name = std::filesystem::path(Name().value_or("")).stem().string();
    auto decode = [&](const char* extension) {
        try {
            // The requested type picks the decoder, not the URL's extension. A throw becomes
            // decodeError, so the asset still reaches Loaded, with an error and no new object.
            SetAsset(platform::ResourceStore::Instance().Decode(std::string(data.begin(), data.end()), extension, name, type));
        } catch (const std::exception& e) {
            decodeError = Name().value_or("") + ": " + e.what();
        }
    };
    if (type == platform::AssetType::Of<platform::Texture2D>())
        decode(".png");
    else if (type == platform::AssetType::Of<platform::AudioClip>())
        decode(".wav");
    else if (type == platform::AssetType::Of<platform::TextAsset>())
        SetText(_www->downloadHandler().Text());
    else
        SetBytes(data);
    SetLoadState(LoadState::Loaded);
    return true;
}

const std::optional<std::string>& WebAsset::Error() const {
    // Rebuilt on each call, a request error taking precedence over a decode error. The returned
    // reference is to this member, so copy the text to keep it past the next call.
    requestError.reset();
    if (_www && _www->IsDone() && !_www->Error().empty())
        requestError = _www->Error();
    else if (decodeError)
        requestError = decodeError;
    return requestError;
}

float WebAsset::Progress() const { return _www ? _www->DownloadProgress() : 0.0f; }

void WebAsset::Unload() {
    // The object may have been destroyed elsewhere already, hence the check. It is destroyed
    // before the reference is dropped, as the pointer is gone afterwards.
    if (platform::IsAlive(asset().get())) platform::SceneObject::DestroyImmediate(asset().get());
    SetAsset(nullptr);
    _www.reset();
    SetText(std::nullopt);
    SetBytes(std::nullopt);
}

}  // namespace slidekit::resources
