// Sprite descriptions (".sprite", from the store or a bundle): read against a
// real picture of the store, then, when read, drawn as Simple, Sliced, Tiled and
// Filled images at sizes from below a pixel to far past the screen, so the
// slicing and tiling see every rectangle, border and scale the reader lets
// through. The reader answers with a sprite inside its texture or a
// std::runtime_error naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "platform/render/PngFile.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/ResourceStore.h"
#include "platform/store/StoreAssets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace {

using namespace slidekit::platform;
namespace fs = std::filesystem;

// The drawn images carry no text.
class NoFonts : public IFontFaces {
public:
    IFontFace& Face(const Font*, int, bool, bool) override { throw std::logic_error("sprite_fuzz draws no text"); }
};

// A store holding one 12x10 picture, "UI/panel" (the seeds' texture), on a 24x24 screen.
struct Store {
    Store() : root(fs::temp_directory_path() / ("sprite_fuzz-" + std::to_string(::getpid()))) {
        fs::create_directories(root / "UI");
        RgbaImage picture{12, 10, {}};
        for (int i = 0; i < picture.width * picture.height; ++i)
            picture.pixels.insert(picture.pixels.end(), {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
                                                         static_cast<std::uint8_t>(255 - i), 255});
        WritePng((root / "UI/panel.png").string(), picture);
        ResourceStore::Instance().SetRoot(root.string());
        Screen().width = Screen().height = 24;
    }
    ~Store() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

bool Inside(const Sprite& s) {
    const float tw = static_cast<float>(s.texture->width), th = static_cast<float>(s.texture->height);
    const bool finite = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.width) && std::isfinite(s.height) &&
                        std::isfinite(s.pixelsPerUnit);
    return finite && s.x >= 0 && s.y >= 0 && s.width > 0 && s.height > 0 && s.x + s.width <= tw && s.y + s.height <= th &&
           s.border.x >= 0 && s.border.y >= 0 && s.border.z >= 0 && s.border.w >= 0 &&
           s.border.x + s.border.z <= s.width && s.border.y + s.border.w <= s.height && s.pixelsPerUnit > 0;
}

void Draw(const std::shared_ptr<Sprite>& sprite) {
    static SoftwarePainter painter(std::make_unique<NoFonts>());
    UiRenderer renderer(painter);
    auto canvas = SceneObject::Create("Canvas", true);
    canvas->AddComponent<Canvas>();
    const glm::vec2 sizes[] = {{0.25f, 0.25f}, {3.0f, 2.0f}, {20.0f, 17.0f}, {4000.0f, 5.0f}};
    for (auto type : {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled, Image::Type::Filled})
        for (const auto& size : sizes) {
            auto object = SceneObject::CreateDetached("Image", true);
            auto* rect = object->GetRectTransform();
            rect->SetAnchorMin({0, 0});
            rect->SetAnchorMax({0, 0});
            rect->SetSizeDelta(size);
            rect->SetAnchoredPosition({12, 12});
            object->SetParent(canvas.get(), false);
            auto* image = object->AddComponent<Image>();
            image->sprite.Set(sprite);
            image->type = type;
            image->fillCenter = size.x < 100.0f;
            image->SetFillAmount(0.6f);
        }
    renderer.Draw();
    painter.End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Store store;
    std::shared_ptr<EngineObject> object;
    try {
        object = ResourceStore::Instance().Decode(std::string(reinterpret_cast<const char*>(data), size), ".sprite",
                                                  "fuzz", AssetType::Of<Sprite>());
    } catch (const std::runtime_error&) {
        return 0;
    }
    auto sprite = std::dynamic_pointer_cast<Sprite>(object);
    if (!sprite || !sprite->texture || !Inside(*sprite)) std::abort();
    Draw(sprite);
    SceneManager::Instance().Reset();
    return 0;
}
