// Drawing a full 1080x1920 screen: 300 images (some with a picture, most of
// them scaled, rotated or filled, all blended) and 100 texts, a tenth of which
// change every frame, and a score in a Latin font with Chinese and an emoji
// from the fallback fonts, which changes every frame, with the headless
// software painter and, for comparison, the same drawing interface on pixman
// with its bilinear filter and the SDL painter on SDL's software renderer; and
// engine frames of that screen without a screenshot, which draw nothing.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/render/TextLayout.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace {

using namespace slidekit::platform;

constexpr int IMAGES = 300;
constexpr int TEXTS = 100;

// The Text pointers are borrowed. BuildScreen drops its own reference to each object once it is
// parented, so they are good only while the tree under canvas lives.
struct FullScreen {
    std::shared_ptr<SceneObject> canvas;
    std::vector<Text*> texts;
    Text* score = nullptr;  // "Score 你好 ✓ 🎉 N" in a Latin font
};

// Reads the whole file into the font's bytes. If the file can't be opened, the result is a font
// with empty bytes, not an error.
std::shared_ptr<Font> LatinFont() {
    std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto font = std::make_shared<Font>();
    font->bytes = bytes.str();
    return font;
}

// All four channels are random, alpha included, so nearly every texel is translucent and has to be
// blended. A side of 128 gives 128 * 128 * 4 = 65,536 bytes.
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

// Joins one to six words, each followed by a space. The upper bound of pick is the last index of
// WORDS, so the two must change together.
std::string RandomWords(std::mt19937& random) {
    static const char* const WORDS[] = {"Level", "Score", "关卡", "完成", "Moves", "Best", "星星", "Play", "Again", "42"};
    std::uniform_int_distribution<int> pick(0, 9), count(1, 6);
    std::string text;
    for (int i = count(random); i > 0; --i) text += std::string(WORDS[pick(random)]) + " ";
    return text;
}

// ownSize: every picture at its own size, upright and whole (most of a game's UI).
FullScreen BuildScreen(std::mt19937& random, bool ownSize = false) {
    // The scene and the screen info are global and outlive a benchmark, so both are put back to
    // their defaults before anything is built.
    SceneManager::Instance().Reset();
    Screen() = ScreenInfo{};
    FullScreen screen;
    screen.canvas = SceneObject::Create("Canvas", true);
    screen.canvas->AddComponent<Canvas>();
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920), size(40, 360), unit(0, 1), angle(-40, 40);
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 8; ++i) sprites.push_back(RandomSprite(random, 128));
    // Makes a detached object with both anchors at (0, 0), places it at random and parents it to
    // the canvas. The local shared_ptr ends here, so the raw pointer returned relies on the parent
    // to keep the object alive. The x and y draws sit in a braced list, which fixes their order.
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
        const glm::vec2 extent{size(random), size(random)};
        auto* object = place("Image", ownSize && i % 2 == 0 ? glm::vec2(128, 128) : extent);
        auto* image = object->AddComponent<Image>();
        image->color = {unit(random), unit(random), unit(random), 0.3f + 0.7f * unit(random)};
        // Every second image gets a picture, 150 of the 300; the others stay plain colour.
        if (i % 2 == 0) image->sprite.Set(sprites[static_cast<size_t>(i) % sprites.size()]);
        // With ownSize, the images that carry a picture skip both the turn and the fill below. The
        // plain ones still get them.
        const bool asIs = ownSize && i % 2 == 0;
        if (i % 5 == 0) {
            const float turn = angle(random);
            if (!asIs) object->GetTransform().SetLocalEulerAngles({0, 0, turn});
        }
        // Multiples of 7 below 300 make 43 filled images. With ownSize only the odd multiples
        // remain, which is 21.
        if (i % 7 == 0 && !asIs) {
            image->type = Image::Type::Filled;
            image->SetFillAmount(unit(random));
        }
    }
    for (int i = 0; i < TEXTS; ++i) {
        auto* text = place("Text", {200 + size(random), 80})->AddComponent<Text>();
        text->text = RandomWords(random);
        // The sizes cycle through 24, 32 and 40, so the texts don't all share one set of glyph
        // sizes.
        text->fontSize = 24 + i % 3 * 8;
        text->alignment = static_cast<Text::Alignment>(i % 9);
        screen.texts.push_back(text);
    }
    // Only the font and size are set here. DrawFullScreen writes the string before each draw.
    screen.score = place("Score", {600, 80})->AddComponent<Text>();
    screen.score->font.Set(LatinFont());
    screen.score->fontSize = 40;
    return screen;
}

// The drawing interface on pixman: pictures through their affine transform
// with pixman's bilinear (or nearest) filter and tinted by a solid mask,
// triangles other than upright quads and plain colours through pixman's
// triangles, texts as cached coverage images. The yardstick for the headless
// painter's speed, not a painter of the program.
class PixmanPainter : public IPainter {
public:
    // pixman doesn't own the pixel memory it was given, so only the images are released here; the
    // vectors behind them go afterwards with the members. frame is null if Begin never ran.
    ~PixmanPainter() override {
        for (auto& [_, t] : textures) pixman_image_unref(t.image);
        for (auto& [_, t] : texts) pixman_image_unref(t.image);
        if (frame) pixman_image_unref(frame);
    }
    // Keeps the frame image between frames and rebuilds it only when the size changes. The old
    // image is released before pixels is reassigned, because it points into that vector.
    void Begin(int w, int h, glm::vec4 background) override {
        if (!frame || w != width || h != height) {
            if (frame) pixman_image_unref(frame);
            width = w, height = h;
            pixels.assign(static_cast<size_t>(w) * h, 0);
            frame = pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, pixels.data(), w * 4);
        }
        // The clip stays on the image from the previous frame and would also limit the background
        // fill, so it is lifted first.
        SetClip(std::nullopt);
        const pixman_color_t c = Colour(background);
        const pixman_rectangle16_t all{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, frame, &c, 1, &all);
    }
    void SetClip(const std::optional<PaintClip>& clip) override {
        if (!clip) {
            pixman_image_set_clip_region32(frame, nullptr);
            return;
        }
        // Negative sizes become 0 before the cast, since -5 as unsigned would be 4,294,967,291. An
        // empty region lets nothing through. pixman copies the region, so the local one can be
        // released at once.
        pixman_region32_t region;
        pixman_region32_init_rect(&region, clip->x, clip->y, static_cast<unsigned>(std::max(clip->width, 0)),
                                  static_cast<unsigned>(std::max(clip->height, 0)));
        pixman_image_set_clip_region32(frame, &region);
        pixman_region32_fini(&region);
    }
    using IPainter::DrawTriangles;
    // Without a texture the solid colour itself is the source for all triangles. With one, each
    // triangle sets its own transform on the cached texture image, and a quad with upright edges
    // takes a single rectangle composite instead. Filter and transform remain on that shared
    // image, so they must be set again for every draw. Vertices beyond the last full three are
    // ignored.
    void DrawTriangles(const Texture* texture, std::span<const PaintVertex> v, glm::vec4 color,
                       const PaintSampling& sampling) override {
        pixman_image_t* tint = pixman_image_create_solid_fill(&Premultiplied(color));
        if (!texture) {
            Triangles(tint, v);
        } else if (pixman_image_t* source = TextureImage(*texture)) {
            pixman_image_set_filter(source, sampling.filter == FilterMode::Bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                    nullptr, 0);
            for (size_t i = 0; i + 3 <= v.size(); i += 3) {
                SetTransform(source, &v[i], texture->width, texture->height);
                // The size test must come first, because Upright counts to six. One transform,
                // from the first triangle, then serves the whole quad, so the loop ends here.
                if (v.size() == 6 && i == 0 && Upright(v)) {
                    Rectangle(source, tint, v);
                    break;
                }
                Triangles(source, v.subspan(i, 3));
            }
        }
        pixman_image_unref(tint);
    }
    // Renders the coverage mask once per key and reuses it afterwards. Entries stay until the
    // painter is destroyed, so each new key adds one.
    void DrawText(const PaintText& text, glm::vec4 color) override {
        if (text.text.empty() || text.width <= 0 || text.height <= 0) return;
        auto& entry = texts[TextMaskKey(text)];
        if (!entry.image) {
            TextMask mask = RenderTextMask(fonts, text);
            entry.words.resize(mask.alpha.size());
            // Copies the coverage into all four bytes, which is premultiplied white: 128 becomes
            // 0x80808080.
            for (size_t i = 0; i < mask.alpha.size(); ++i) entry.words[i] = mask.alpha[i] * 0x01010101u;
            entry.image = pixman_image_create_bits(PIXMAN_a8b8g8r8, mask.width, mask.height, entry.words.data(), mask.width * 4);
        }
        pixman_image_t* tint = pixman_image_create_solid_fill(&Premultiplied(color));
        // Only the first corner is read, and the casts drop the fraction, so text lands upright on
        // whole pixels: 10.7 becomes 10.
        const int x = static_cast<int>(text.corners[0].x), y = static_cast<int>(text.corners[0].y);
        pixman_image_composite32(PIXMAN_OP_OVER, entry.image, tint, frame, 0, 0, 0, 0, x, y, text.width, text.height);
        pixman_image_unref(tint);
    }
    // Nothing to flush: pixman has already written each composite into pixels.
    void End() override {}
    // On a little-endian machine an a8b8g8r8 word lies in memory as R, G, B, A, so the words can
    // be copied out as bytes.
    void ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override {
        w = width, h = height;
        rgba.assign(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                    reinterpret_cast<const std::uint8_t*>(pixels.data() + pixels.size()));
    }

private:
    // image points into words, so words must not be resized once image exists. Map nodes don't
    // move when the table grows, which keeps the pointer good.
    struct Image {
        std::vector<std::uint32_t> words;  // premultiplied RGBA
        pixman_image_t* image = nullptr;
    };
    // Clamping comes first because converting an out-of-range float to a 16-bit integer is
    // undefined. 0.5 gives 32,767.
    static pixman_color_t Colour(glm::vec4 c) {
        auto channel = [](float v) { return static_cast<std::uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
        return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    }
    // Returns a reference to a per-thread slot so that callers can take its address. The next call
    // overwrites it, which is fine because pixman copies the colour when it creates the fill.
    static const pixman_color_t& Premultiplied(glm::vec4 c) {
        static thread_local pixman_color_t out;
        out = Colour({c.r * c.a, c.g * c.a, c.b * c.a, c.a});
        return out;
    }
    // Converts a texture on first use and keeps the copy under the texture's address. Later
    // changes to its pixels don't reach the copy.
    pixman_image_t* TextureImage(const Texture& texture) {
        auto& entry = textures[&texture];
        if (!entry.image) {
            const size_t n = static_cast<size_t>(texture.width) * texture.height;
            entry.words.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const std::uint8_t* p = &texture.pixels[i * 4];
                const std::uint32_t a = p[3];
                // Scales each colour by alpha, as pixman's OVER expects: 200 at alpha 128 becomes
                // 200 * 128 / 255 = 100.
                entry.words[i] = (p[0] * a / 255) | (p[1] * a / 255) << 8 | (p[2] * a / 255) << 16 | a << 24;
            }
            entry.image = pixman_image_create_bits(PIXMAN_a8b8g8r8, texture.width, texture.height, entry.words.data(),
                                                   texture.width * 4);
        }
        return entry.image;
    }
    // Screen to texel coordinates of the triangle's affine map.
    static void SetTransform(pixman_image_t* source, const PaintVertex* t, int tw, int th) {
        const glm::dvec2 e1 = glm::dvec2(t[1].position - t[0].position), e2 = glm::dvec2(t[2].position - t[0].position);
        const glm::dvec2 d1(double(t[1].uv.x - t[0].uv.x) * tw, double(t[1].uv.y - t[0].uv.y) * th);
        const glm::dvec2 d2(double(t[2].uv.x - t[0].uv.x) * tw, double(t[2].uv.y - t[0].uv.y) * th);
        // Twice the signed area of the triangle. At 0 the map can't be solved, and the image keeps
        // the transform it had.
        const double det = e1.x * e2.y - e2.x * e1.y;
        if (det == 0) return;
        const double a = (d1.x * e2.y - d2.x * e1.y) / det, b = (d2.x * e1.x - d1.x * e2.x) / det;
        const double c = (d1.y * e2.y - d2.y * e1.y) / det, d = (d2.y * e1.x - d1.y * e2.x) / det;
        // The offsets make the first vertex hit its own texel. A 128-texel picture drawn at 128
        // pixels from (100, 50) gives a = d = 1, b = c = 0, u0 = -100 and v0 = -50, so pixel (100,
        // 50) reads texel (0, 0). Drawn at 256 pixels, a and d would be 0.5.
        const double u0 = t[0].uv.x * tw - a * t[0].position.x - b * t[0].position.y;
        const double v0 = t[0].uv.y * th - c * t[0].position.x - d * t[0].position.y;
        pixman_transform_t m;
        pixman_transform_init_identity(&m);
        // pixman takes 16.16 fixed point. The third row stays as the identity left it, which keeps
        // the map affine.
        m.matrix[0][0] = pixman_double_to_fixed(a), m.matrix[0][1] = pixman_double_to_fixed(b);
        m.matrix[0][2] = pixman_double_to_fixed(u0);
        m.matrix[1][0] = pixman_double_to_fixed(c), m.matrix[1][1] = pixman_double_to_fixed(d);
        m.matrix[1][2] = pixman_double_to_fixed(v0);
        pixman_image_set_transform(source, &m);
    }
    // For any two vertices that differ in both x and y, all six must lie on the corners of the box
    // they span. A turned quad fails this. The comparison is exact, so a tiny rotation is enough
    // to send it down the triangle path.
    static bool Upright(std::span<const PaintVertex> v) {
        for (const auto& p : v)
            for (const auto& q : v)
                if (p.position.x != q.position.x && p.position.y != q.position.y &&
                    std::count_if(v.begin(), v.end(), [&](const PaintVertex& r) {
                        return (r.position.x == p.position.x || r.position.x == q.position.x) &&
                               (r.position.y == p.position.y || r.position.y == q.position.y);
                    }) != 6)
                    return false;
        return true;
    }
    void Rectangle(pixman_image_t* source, pixman_image_t* tint, std::span<const PaintVertex> v) {
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (const auto& p : v) {
            x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
            y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
        }
        // Rounds the edges, not the width, so that quads sharing an edge meet without a gap: 10.4
        // to 20.6 covers pixels 10 up to 21, a width of 11.
        const int px0 = static_cast<int>(std::lround(x0)), py0 = static_cast<int>(std::lround(y0));
        const int w = static_cast<int>(std::lround(x1)) - px0, h = static_cast<int>(std::lround(y1)) - py0;
        // The source origin equals the destination origin because the transform starts from screen
        // coordinates. Passing 0, 0 would sample the wrong texels.
        pixman_image_composite32(PIXMAN_OP_OVER, source, tint, frame, px0, py0, 0, 0, px0, py0, w, h);
    }
    void Triangles(pixman_image_t* source, std::span<const PaintVertex> v) {
        triangles.clear();
        auto fixed = [](glm::vec2 p) { return pixman_point_fixed_t{pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)}; };
        for (size_t i = 0; i + 3 <= v.size(); i += 3)
            triangles.push_back({fixed(v[i].position), fixed(v[i + 1].position), fixed(v[i + 2].position)});
        // Zero offsets keep source and screen coordinates the same, as SetTransform assumes. The
        // a8 mask format gives the edges partial coverage.
        pixman_composite_triangles(PIXMAN_OP_OVER, source, frame, PIXMAN_a8, 0, 0, 0, 0, static_cast<int>(triangles.size()),
                                   triangles.data());
    }

    TtfFonts fonts;
    int width = 0, height = 0;
    // The memory behind frame; resize it only after frame has been released.
    std::vector<std::uint32_t> pixels;
    pixman_image_t* frame = nullptr;
    std::unordered_map<const Texture*, Image> textures;
    std::unordered_map<std::string, Image> texts;
    // Scratch list for Triangles, kept as a member so its capacity is reused between calls.
    std::vector<pixman_triangle_t> triangles;
};

// The fixed seed gives each painter the same scene and the same sequence of text changes, so their
// times compare. Building the scene is not timed, but filling a painter's caches in the first
// iteration is.
template <class Painter>
void DrawFullScreen(benchmark::State& state, Painter& painter, bool ownSize = false) {
    std::mt19937 random(7);
    FullScreen screen = BuildScreen(random, ownSize);
    UiRenderer renderer(painter);
    std::uniform_int_distribution<int> which(0, TEXTS - 1), score(0, 99999);
    for (auto _ : state) {
        // Ten picks with repeats allowed, so at most ten of the texts change in a frame.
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

// The 150 pictures are 128 by 128, the size of their textures, upright and unfilled, so comparing
// with BM_DrawFullScreen shows what scaling, turning and filling them costs.
void BM_DrawFullScreenPicturesAtOwnSize(benchmark::State& state) {
    SoftwarePainter painter(std::make_unique<TtfFonts>());
    DrawFullScreen(state, painter, true);
}
BENCHMARK(BM_DrawFullScreenPicturesAtOwnSize)->Unit(benchmark::kMillisecond);

void BM_DrawFullScreenPixmanBilinear(benchmark::State& state) {
    PixmanPainter painter;
    DrawFullScreen(state, painter);
}
BENCHMARK(BM_DrawFullScreenPixmanBilinear)->Unit(benchmark::kMillisecond);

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
    // One iteration is 10,000 frames, so a result of 50 ms means 5 microseconds a frame. No
    // painter is created here.
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) host.RunFrame();
    state.SetLabel("10,000 engine frames of the full screen, nothing drawn");
    host.Destroy();
    SceneManager::Instance().Reset();
}
BENCHMARK(BM_HeadlessFramesWithoutScreenshots)->Unit(benchmark::kMillisecond);

}  // namespace
