#pragma once
// An asset downloaded from a URL in Name(). By the type asked: a texture
// (Texture2D, decoded from PNG) or an audio clip (AudioClip, from WAV) lands in
// asset(); a text asset's text in Text(); anything else's bytes in Bytes().
// The body is bounded by ContentLimits (webAssetBytes, webAssetStallSeconds); a
// longer body, a silent server, or an answer without content (204, 304, a
// redirect without a location) fails the asset with an error naming the URL.
#include <optional>
#include <string>

#include "platform/WebRequest.h"
#include "resources/Asset.h"

namespace slidekit::resources {

class WebAsset : public Asset {
public:
    std::optional<platform::WebRequest> _www;

    void Load() override;
    bool IsDone() const override;
    // The request's error, or the decoding error of what it received.
    const std::optional<std::string>& Error() const override;
    float Progress() const override;
    void Unload() override;

private:
    bool Advance();
    mutable std::optional<std::string> requestError;
    std::optional<std::string> decodeError;
};

}  // namespace slidekit::resources
