// Drawing a full 1080x1920 screen: 300 images (some with a picture, rotated or
// filled, all blended) and 100 texts, a tenth of which change every frame, and
// a score in a Latin font with Chinese and an emoji from the fallback fonts,
// which changes every frame, with
// the headless software painter and, for comparison, the SDL painter on SDL's
// software renderer; and engine frames of that screen without a screenshot,
// which draw nothing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace {

using namespace slidekit::platform;

constexpr int IMAGES = 300;
constexpr int TEXTS = 100;

struct FullScreen {
    std::shared_ptr<SceneObject> canvas;
    std::vector<Text*> texts;
    Text* score = nullptr;  // "Score 你好 ✓ 🎉 N" in a Latin font
};

std::shared_ptr<Font> LatinFont() {
    std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto font = std::make_shared<Font>();
    font->bytes = bytes.str();
    return font;
}

std::shared_ptr<Sprite> RandomSprite(std::mt19937& random, int side) {
    auto texture = std::make_shared<Texture2D>();
    texture->width = texture->height = side;
    texture->pixels.resize(static_cast<size_t>(side) * side * 4);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& p : texture->pixels) p = static_cast<std::uint8_t>(byte(random));
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->width = sprite->height = static_cast<float>(side);
    return sprite;
}

std::string RandomWords(std::mt19937& random) {
    static const char* const WORDS[] = {"Level", "Score", "关卡", "完成", "Moves", "Best", "星星", "Play", "Again", "42"};
    std::uniform_int_distribution<int> pick(0, 9), count(1, 6);
    std::string text;
    for (int i = count(random); i > 0; --i) text += std::string(WORDS[pick(random)]) + " ";
    return text;
}

FullScreen BuildScreen(std::mt19937& random) {
    SceneManager::Instance().Reset();
    Screen() = ScreenInfo{};
    FullScreen screen;
    screen.canvas = SceneObject::Create("Canvas", true);
    screen.canvas->AddComponent<Canvas>();
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920), size(40, 360), unit(0, 1), angle(-40, 40);
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 8; ++i) sprites.push_back(RandomSprite(random, 128));
    auto place = [&](const char* name, glm::vec2 extent) {
        auto object = SceneObject::CreateDetached(name, true);
        auto* rect = object->GetRectTransform();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetSizeDelta(extent);
        rect->SetAnchoredPosition({x(random), y(random)});
        object->SetParent(screen.canvas.get(), false);
        return object.get();
    };
    for (int i = 0; i < IMAGES; ++i) {
        auto* object = place("Image", {size(random), size(random)});
        auto* image = object->AddComponent<Image>();
        image->color = {unit(random), unit(random), unit(random), 0.3f + 0.7f * unit(random)};
        if (i % 2 == 0) image->sprite.Set(sprites[static_cast<size_t>(i) % sprites.size()]);
        if (i % 5 == 0) object->GetTransform().SetLocalEulerAngles({0, 0, angle(random)});
        if (i % 7 == 0) {
            image->type = Image::Type::Filled;
            image->SetFillAmount(unit(random));
        }
    }
    for (int i = 0; i < TEXTS; ++i) {
        auto* text = place("Text", {200 + size(random), 80})->AddComponent<Text>();
        text->text = RandomWords(random);
        text->fontSize = 24 + i % 3 * 8;
        text->alignment = static_cast<Text::Alignment>(i % 9);
        screen.texts.push_back(text);
    }
    screen.score = place("Score", {600, 80})->AddComponent<Text>();
    screen.score->font.Set(LatinFont());
    screen.score->fontSize = 40;
    return screen;
}

template <class Painter>
void DrawFullScreen(benchmark::State& state, Painter& painter) {
    std::mt19937 random(7);
    FullScreen screen = BuildScreen(random);
    UiRenderer renderer(painter);
    std::uniform_int_distribution<int> which(0, TEXTS - 1), score(0, 99999);
    for (auto _ : state) {
        for (int i = 0; i < TEXTS / 10; ++i) screen.texts[static_cast<size_t>(which(random))]->text = std::to_string(score(random));
        screen.score->text = "Score 你好 ✓ 🎉 " + std::to_string(score(random));
        renderer.Draw();
        painter.End();
    }
    state.SetLabel("one frame: 300 images, 100 texts and a mixed-font score on 1080x1920");
    SceneManager::Instance().Reset();
}

void BM_DrawFullScreen(benchmark::State& state) {
    SoftwarePainter painter(std::make_unique<TtfFonts>());
    DrawFullScreen(state, painter);
}
BENCHMARK(BM_DrawFullScreen)->Unit(benchmark::kMillisecond);

void BM_DrawFullScreenSdlSoftware(benchmark::State& state) {
    SdlPainter painter;
    DrawFullScreen(state, painter);
}
BENCHMARK(BM_DrawFullScreenSdlSoftware)->Unit(benchmark::kMillisecond);

void BM_HeadlessFramesWithoutScreenshots(benchmark::State& state) {
    std::mt19937 random(11);
    FullScreen screen = BuildScreen(random);
    EngineHost host;
    host.Start();
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) host.RunFrame();
    state.SetLabel("10,000 engine frames of the full screen, nothing drawn");
    host.Destroy();
    SceneManager::Instance().Reset();
}
BENCHMARK(BM_HeadlessFramesWithoutScreenshots)->Unit(benchmark::kMillisecond);

}  // namespace
