/*
 * Sets what images, raw images and texts show: sprite or texture, colour, fill, string and font
 * size. The plain setters find the widget by id and write the value at once. The synchronous asset
 * setters load through Load and hand the result to SetSprite or SetTexture. The asynchronous ones
 * start the SetAsync coroutine, which holds the widget and the behaviour only weakly during the
 * load, checks both again afterwards, sets the asset and then calls the script back.
 */
#include "script/api/LuaBehaviourExtensions_Image.h"

#include <memory>

#include "core/async/Task.h"
#include "platform/LogConsole.h"
#include "platform/ui/Graphic.h"
#include "script/api/Lookup.h"
#include "script/api/ScriptCallback.h"
#include "ui/MathfUtility.h"

namespace slidekit::script {

namespace {

using platform::Image;
using platform::RawImage;

// Loads a store asset through the behaviour's collector; a name that gives
// nothing logs one error naming it and the object.
template <typename T>
std::shared_ptr<T> Load(LuaBehaviour& behaviour, const platform::Component& user, const std::string& name,
                        const char* kind) {
    // A behaviour without a collector is treated like a failed load: the error is logged and null
    // is returned, which the callers still set, clearing what the widget showed.
    auto* collector = behaviour.resourceCollector();
    auto asset = collector ? collector->GetResourceSync<T>(name) : nullptr;
    if (!asset) lookup::LogMissing(kind, name, user);
    return asset;
}

// The widget W of the id; loads T asynchronously, then sets it and calls back,
// unless the widget or the behaviour went away meanwhile.
template <typename W, typename T, typename Set>
core::Task<void> SetAsync(std::weak_ptr<platform::EngineObject> owner, platform::Ref<W> widget, std::string name,
                          const char* kind, std::optional<ScriptFunction> onComplete, Set set) {
    // The parameters are taken by value because the coroutine can outlive the call that started
    // it; a reference to the caller's string could dangle after the first wait.
    auto first = owner.lock();
    auto* collector = first ? static_cast<LuaBehaviour*>(first.get())->resourceCollector() : nullptr;
    // Dropped before the wait, so that a pending load does not keep the behaviour alive.
    first.reset();
    // Without a collector the coroutine ends here: the widget keeps its picture, nothing is logged
    // and onComplete is not called.
    if (!collector) co_return;
    auto asset = co_await collector->GetResourceAsync<T>(name);
    // Locked again and held to the end, so the behaviour cannot be freed while the asset is set
    // and the callback runs. IsDestroyed is tested as well, because a destroyed behaviour can
    // still be in memory through other shared pointers.
    auto behaviour = owner.lock();
    W* target = widget.Get();
    if (!behaviour || behaviour->IsDestroyed() || !target) co_return;
    // A failed load is logged but does not stop the steps below: the widget is given null and
    // onComplete still runs, so a call of onComplete does not prove that the asset was found.
    if (!asset) lookup::LogMissing(kind, name, *target);
    set(*target, std::move(asset));
    // Comes after set, so the script already finds the new asset on the widget.
    CallWithScript(*static_cast<LuaBehaviour*>(behaviour.get()), onComplete, {}, "set asynchronously callback");
}

// These two give SetAsync a plain function to call for each widget type; the synchronous setters
// share them, so both ways store the asset alike.
void SetSprite(Image& image, std::shared_ptr<platform::Sprite> sprite) { image.sprite.Set(std::move(sprite)); }
void SetTexture(RawImage& raw, std::shared_ptr<platform::Texture> texture) { raw.texture.Set(std::move(texture)); }

glm::vec4 Hex(const std::string& hex) { return ui::MathfUtility::HexToColor(hex); }

}  // namespace

void LuaBehaviourExtensions_Image::SetSpriteSync(LuaBehaviour& behaviour, std::int32_t id,
                                                 const std::string& spriteName) {
    if (auto* image = lookup::Get<Image>(behaviour, id))
        SetSprite(*image, Load<platform::Sprite>(behaviour, *image, spriteName, "sprite"));
}

void LuaBehaviourExtensions_Image::SetSpriteAsync(LuaBehaviour& behaviour, std::int32_t id,
                                                  const std::string& spriteName,
                                                  std::optional<ScriptFunction> onComplete) {
    auto* image = lookup::Get<Image>(behaviour, id);
    if (!image) return;
    // Image and Sprite are named explicitly because the asset type appears in no argument and
    // cannot be deduced. The task is not awaited, so this call may return before the sprite is
    // set.
    SetAsync<Image, platform::Sprite>(behaviour.shared_from_this(), platform::Ref<Image>(image), spriteName, "sprite",
                                      std::move(onComplete), &SetSprite);
}

void LuaBehaviourExtensions_Image::SetImageColor(LuaBehaviour& behaviour, std::int32_t id, float r, float g, float b,
                                                 float a) {
    // The components are stored as given, with no clamping to 0..1 here.
    if (auto* image = lookup::Get<Image>(behaviour, id)) image->color = {r, g, b, a};
}

void LuaBehaviourExtensions_Image::SetImageColorWithHex(LuaBehaviour& behaviour, std::int32_t id,
                                                        const std::string& hex) {
    // The text is parsed only once the image is found, so a malformed colour for an unknown id is
    // never looked at.
    if (auto* image = lookup::Get<Image>(behaviour, id)) image->color = Hex(hex);
}

void LuaBehaviourExtensions_Image::SetImageFillAmount(LuaBehaviour& behaviour, std::int32_t id, float value) {
    if (auto* image = lookup::Get<Image>(behaviour, id)) image->SetFillAmount(value);
}

void LuaBehaviourExtensions_RawImage::SetTextureSync(LuaBehaviour& behaviour, std::int32_t id,
                                                     const std::string& textureName) {
    if (auto* raw = lookup::Get<RawImage>(behaviour, id))
        SetTexture(*raw, Load<platform::Texture>(behaviour, *raw, textureName, "texture"));
}

void LuaBehaviourExtensions_RawImage::SetTextureAsync(LuaBehaviour& behaviour, std::int32_t id,
                                                      const std::string& textureName,
                                                      std::optional<ScriptFunction> onComplete) {
    auto* raw = lookup::Get<RawImage>(behaviour, id);
    if (!raw) return;
    SetAsync<RawImage, platform::Texture>(behaviour.shared_from_this(), platform::Ref<RawImage>(raw), textureName,
                                          "texture", std::move(onComplete), &SetTexture);
}

void LuaBehaviourExtensions_Text::SetText(LuaBehaviour& behaviour, std::int32_t id, const std::string& str) {
    if (auto* text = lookup::Get<platform::Text>(behaviour, id)) text->text = str;
}

void LuaBehaviourExtensions_Text::SetTextFontSize(LuaBehaviour& behaviour, std::int32_t id, float size) {
    // Converting a float outside the range of int is undefined, so the size is bounded first. 2e9
    // gives 1000000000 and -2.5 gives -2; -1e9 and below give 0, and so does NaN, since both
    // comparisons are false for it.
    if (auto* text = lookup::Get<platform::Text>(behaviour, id))
        text->fontSize = size >= 1e9f ? 1000000000 : size > -1e9f ? static_cast<int>(size) : 0;
}

void LuaBehaviourExtensions_Text::SetTextColor(LuaBehaviour& behaviour, std::int32_t id, float r, float g, float b,
                                               float a) {
    if (auto* text = lookup::Get<platform::Text>(behaviour, id)) text->color = {r, g, b, a};
}

void LuaBehaviourExtensions_Text::SetTextColorWithHex(LuaBehaviour& behaviour, std::int32_t id,
                                                      const std::string& hexColor) {
    if (auto* text = lookup::Get<platform::Text>(behaviour, id)) text->color = Hex(hexColor);
}

}  // namespace slidekit::script
