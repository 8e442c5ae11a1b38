#include "platform/sdl/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "platform/render/HalvedTexels.h"
#include "platform/render/TextLayout.h"
#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

namespace {

constexpr int MIN_TEXTURE_SIDE = 4;
// The most rectangles a point-sampled picture is drawn as (texel runs across
// times runs down); a larger one goes to SDL whole, by SDL's own rule.
constexpr size_t MAX_POINT_RECTANGLES = 16384;

// Pixels p0 .. p1 of a span in runs that show one texel each, by the headless
// painter's rule; `texel(pixel)` picks a pixel's.
template <typename Texel>
void TexelRuns(int p0, int p1, Texel texel, std::vector<glm::ivec3>& runs) {
    runs.clear();
    for (int p = p0; p < p1; ++p) {
        const int t = texel(p);
        if (!runs.empty() && runs.back().z == t) runs.back().y = p + 1;
        else runs.push_back({p, p + 1, t});
    }
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Out-of-range colours are clamped before scaling, since the cast to eight bits would not hold
// them. A value of 0.5 gives 127.5, which rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

struct SdlPainter::Impl {
    explicit Impl(std::string defaultFontPath) : fonts(std::move(defaultFontPath)) {}
    TtfFonts fonts;
    SDL_Surface* surface = nullptr;  // headless target
    SDL_Renderer* renderer = nullptr;
    bool ownsRenderer = false;
    int width = 0, height = 0;
    std::uint64_t frame = 0;
    std::vector<SDL_Vertex> sdlVertices;
    std::vector<PaintVertex> textTriangles;  // scratch

    struct TextureEntry {
        std::weak_ptr<const EngineObject> owner;  // the asset; gone or another one: upload again
        SDL_Texture* texture = nullptr;
        std::uint64_t uploadedFrame = 0;
        // Halved copies for filtered draws below half size, made on first use: [0] is half the size.
        std::vector<SDL_Texture*> halved;
        std::vector<std::uint32_t> halvedWords;  // the premultiplied texels of the smallest made
        int halvedWidth = 0, halvedHeight = 0;
    };
    std::unordered_map<const Texture*, TextureEntry> textures;
    // A filtered sprite's rectangle of a texture as a texture of its own, since
    // SDL filters up to a texture's edges only: its neighbours in an atlas stay out.
    struct AreaEntry {
        TextureEntry copy;
        std::vector<std::uint8_t> pixels;  // the rectangle's RGBA
        std::uint64_t baseUploadedFrame = 0;  // the whole texture's upload it was cut from
    };
    std::map<std::tuple<const Texture*, int, int, int, int>, AreaEntry> areas;
    std::vector<PaintVertex> areaVertices;  // scratch: texture coordinates across the rectangle
    std::vector<glm::ivec3> columnRuns, rowRuns;  // scratch: first pixel, end pixel, texel
    std::vector<PaintVertex> pointVertices;       // scratch: a point-sampled picture's rectangles
    SDL_Texture* frameTexture = nullptr;  // in a window: the frame at the screen's size, shown scaled

    struct TextEntry {
        SDL_Texture* texture = nullptr;
        SDL_Texture* colour = nullptr;  // the colour glyphs; null: none
        std::uint64_t usedFrame = 0;
        void Destroy() const {
            SDL_DestroyTexture(texture);
            if (colour) SDL_DestroyTexture(colour);
        }
    };
    std::unordered_map<std::string, TextEntry> laidOut;

    ~Impl() { Release(); }

    static void DropHalved(TextureEntry& e) {
        for (SDL_Texture* t : e.halved) SDL_DestroyTexture(t);
        e.halved.clear();
        e.halvedWords.clear();
    }

    void Release() {
        for (auto& [_, e] : textures) {
            SDL_DestroyTexture(e.texture);
            DropHalved(e);
        }
        textures.clear();
        for (auto& [_, a] : areas) {
            SDL_DestroyTexture(a.copy.texture);
            DropHalved(a.copy);
        }
        areas.clear();
        for (auto& [_, e] : laidOut) e.Destroy();
        laidOut.clear();
        if (frameTexture) SDL_DestroyTexture(frameTexture);
        frameTexture = nullptr;
        if (ownsRenderer && renderer) SDL_DestroyRenderer(renderer);
        if (ownsRenderer) renderer = nullptr;
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
    }

    // Textures belong to their renderer: a new headless surface starts afresh.
    void MakeSurface(int w, int h) {
        Release();
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) throw std::runtime_error(SdlError("drawing surface"));
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) throw std::runtime_error(SdlError("software renderer"));
        ownsRenderer = true;
    }

    SDL_Texture* MakeTexture(int w, int h, const void* pixels, int pitch, SDL_TextureAccess access) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, access, w, h);
        if (!t) throw std::runtime_error(SdlError("texture"));
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        if (pixels) SDL_UpdateTexture(t, nullptr, pixels, pitch);
        return t;
    }


    // The uploaded copy of `texture`, or null when it has no pixels to show.
    SDL_Texture* TextureFor(const Texture& texture) {
        if (texture.width <= 0 || texture.height <= 0 ||
            texture.pixels.size() < static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4)
            return nullptr;
        auto& e = textures[&texture];
        auto owner = texture.weak_from_this().lock();
        const bool same = e.texture && !e.owner.owner_before(owner) && !owner.owner_before(e.owner) && owner;
        // SDL's software triangles sample a texture narrower than 4 pixels from
        // its first texel only: such a texture goes up with each texel repeated,
        // which shows the same picture.
        const int repeat = (MIN_TEXTURE_SIDE + std::min(texture.width, texture.height) - 1) /
                           std::min(texture.width, texture.height);
        const int tw = texture.width * repeat, th = texture.height * repeat;
        int w = 0, h = 0;
        if (e.texture) SDL_QueryTexture(e.texture, nullptr, nullptr, &w, &h);
        const bool fits = w == tw && h == th;
        const bool changes = dynamic_cast<const RenderTexture*>(&texture) != nullptr;
        if (same && fits && !(changes && e.uploadedFrame != frame)) return e.texture;
        if (!fits) {
            if (e.texture) SDL_DestroyTexture(e.texture);
            e.texture = MakeTexture(tw, th, nullptr, 0, SDL_TEXTUREACCESS_STATIC);
        }
        if (repeat == 1) {
            SDL_UpdateTexture(e.texture, nullptr, texture.pixels.data(), texture.width * 4);
        } else {
            std::vector<Uint32> grown(static_cast<size_t>(tw) * static_cast<size_t>(th));
            const auto* source = reinterpret_cast<const Uint32*>(texture.pixels.data());
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    grown[static_cast<size_t>(y) * tw + x] = source[(y / repeat) * texture.width + x / repeat];
            SDL_UpdateTexture(e.texture, nullptr, grown.data(), tw * 4);
        }
        e.owner = owner;
        e.uploadedFrame = frame;
        DropHalved(e);
        return e.texture;
    }

    // The rectangle x0, y0 .. x1, y1 of `texture` (already uploaded as `base`) as its own texture.
    AreaEntry& AreaFor(const Texture& texture, const TextureEntry& base, glm::ivec4 r) {
        AreaEntry& a = areas[{&texture, r.x, r.y, r.z, r.w}];
        if (a.copy.texture && a.baseUploadedFrame == base.uploadedFrame && !a.copy.owner.owner_before(base.owner) &&
            !base.owner.owner_before(a.copy.owner))
            return a;
        const int w = r.z - r.x, h = r.w - r.y;
        a.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&a.pixels[static_cast<size_t>(y) * w * 4],
                        &texture.pixels[(static_cast<size_t>(r.y + y) * texture.width + r.x) * 4], static_cast<size_t>(w) * 4);
        if (a.copy.texture) SDL_DestroyTexture(a.copy.texture);
        DropHalved(a.copy);
        a.copy.texture = MakeTexture(w, h, a.pixels.data(), w * 4, SDL_TEXTUREACCESS_STATIC);
        a.copy.owner = base.owner;
        a.baseUploadedFrame = base.uploadedFrame;
        return a;
    }

    // The picture of `e` (RGBA `pixels`, width x height) halved `level` times
    // (level 1 and up), as the headless painter halves it.
    SDL_Texture* HalvedFor(const std::uint8_t* pixels, int width, int height, TextureEntry& e, int level) {
        while (static_cast<int>(e.halved.size()) < level) {
            if (e.halved.empty()) {
                const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
                e.halvedWords.resize(n);
                const std::uint8_t* p = pixels;
                for (size_t i = 0; i < n; ++i, p += 4) {
                    const std::uint32_t a = p[3];
                    auto k = [&](int c) { return (p[c] * a + 127) / 255; };
                    e.halvedWords[i] = k(0) | (k(1) << 8) | (k(2) << 16) | (a << 24);
                }
                e.halvedWidth = width;
                e.halvedHeight = height;
            }
            e.halvedWords = HalveTexels(e.halvedWords.data(), e.halvedWidth, e.halvedHeight);
            e.halvedWidth = (e.halvedWidth + 1) / 2;
            e.halvedHeight = (e.halvedHeight + 1) / 2;
            const std::vector<std::uint8_t> rgba = StraightRgba(e.halvedWords);
            e.halved.push_back(MakeTexture(e.halvedWidth, e.halvedHeight, rgba.data(), e.halvedWidth * 4, SDL_TEXTUREACCESS_STATIC));
        }
        return e.halved[static_cast<size_t>(level - 1)];
    }

    const TextEntry& LayOut(const PaintText& t) {
        std::string key = TextMaskKey(t);
        if (auto it = laidOut.find(key); it != laidOut.end()) {
            it->second.usedFrame = frame;
            return it->second;
        }
        TextMask mask = RenderTextMask(fonts, t);
        std::vector<Uint32> pixels(mask.alpha.size());
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x00FFFFFFu | (Uint32(mask.alpha[i]) << 24);
        if (!mask.rgb.empty())
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = Uint32(mask.rgb[i * 3]) | (Uint32(mask.rgb[i * 3 + 1]) << 8) |
                            (Uint32(mask.rgb[i * 3 + 2]) << 16) | (Uint32(mask.alpha[i]) << 24);
        TextEntry e{MakeTexture(mask.width, mask.height, pixels.data(), mask.width * 4, SDL_TEXTUREACCESS_STATIC),
                    nullptr, frame};
        if (!mask.colour.empty())
            e.colour = MakeTexture(mask.width, mask.height, mask.colour.data(), mask.width * 4, SDL_TEXTUREACCESS_STATIC);
        return laidOut[key] = e;
    }

    // A point-sampled picture on an axis-aligned rectangle as one rectangle per
    // texel it shows, on whole pixels and spanning just that texel: SDL's
    // renderers (software and accelerated alike) then show exactly the pixels and
    // texels the headless painter does. False when it is not such a draw.
    bool PointRectangles(SDL_Texture* t, const Texture& texture, std::span<const PaintVertex> vertices,
                         glm::vec4 color, const PaintSampling& sampling) {
        AxisQuad q;
        if (!FindAxisQuad(vertices, q)) return false;
        const int w = texture.width, h = texture.height;
        const glm::ivec4 area = AreaTexels(sampling.area, w, h);
        TexelRuns(FirstPixelCentreFrom(q.x0), FirstPixelCentreFrom(q.x1), [&](int px) {
            return std::clamp(PointTexel(px, q.x0, q.x1, q.u0, q.u1, w), area.x, area.z - 1);
        }, columnRuns);
        TexelRuns(FirstPixelCentreFrom(q.y0), FirstPixelCentreFrom(q.y1), [&](int py) {
            return std::clamp(PointTexel(py, q.y0, q.y1, q.v0, q.v1, h), area.y, area.w - 1);
        }, rowRuns);
        if (columnRuns.size() * rowRuns.size() > MAX_POINT_RECTANGLES) return false;
        pointVertices.clear();
        const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
        for (const auto& row : rowRuns)
            for (const auto& column : columnRuns) {
                // The texel's whole square: every pixel centre inside the rectangle reads it.
                const float u0 = static_cast<float>(column.z) / fw, u1 = static_cast<float>(column.z + 1) / fw;
                const float v0 = static_cast<float>(row.z) / fh, v1 = static_cast<float>(row.z + 1) / fh;
                const auto x0 = static_cast<float>(column.x), x1 = static_cast<float>(column.y);
                const auto y0 = static_cast<float>(row.x), y1 = static_cast<float>(row.y);
                pointVertices.insert(pointVertices.end(), {{{x0, y0}, {u0, v0}}, {{x1, y0}, {u1, v0}}, {{x1, y1}, {u1, v1}},
                                                           {{x0, y0}, {u0, v0}}, {{x1, y1}, {u1, v1}}, {{x0, y1}, {u0, v1}}});
            }
        if (!pointVertices.empty()) Geometry(t, pointVertices, color);
        return true;
    }

    void Geometry(SDL_Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color) {
        const SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
        if (c.a == 0) return;
        sdlVertices.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            sdlVertices[i] = {{vertices[i].position.x, vertices[i].position.y}, c, {vertices[i].uv.x, vertices[i].uv.y}};
        // With no index list SDL takes the vertices in threes, one triangle each. Positions go
        // through unchanged, so they must already be frame pixels counted from the top-left
        // corner.
        SDL_RenderGeometry(renderer, texture, sdlVertices.data(), static_cast<int>(sdlVertices.size()), nullptr, 0);
    }
};

SdlPainter::SdlPainter(std::string defaultFontPath) : impl(std::make_unique<Impl>(std::move(defaultFontPath))) {}

SdlPainter::SdlPainter(SDL_Renderer* windowRenderer, std::string defaultFontPath) : SdlPainter(std::move(defaultFontPath)) {
    impl->renderer = windowRenderer;
    impl->ownsRenderer = false;
}

SdlPainter::~SdlPainter() = default;

void SdlPainter::Begin(int width, int height, glm::vec4 background) {
    ++impl->frame;
    if (!impl->renderer || (impl->ownsRenderer && (width != impl->width || height != impl->height)))
        impl->MakeSurface(width, height);
    if (!impl->ownsRenderer) {
        if (!impl->frameTexture || width != impl->width || height != impl->height) {
            if (impl->frameTexture) SDL_DestroyTexture(impl->frameTexture);
            impl->frameTexture = impl->MakeTexture(width, height, nullptr, 0, SDL_TEXTUREACCESS_TARGET);
            SDL_SetTextureBlendMode(impl->frameTexture, SDL_BLENDMODE_NONE);
        }
        SDL_SetRenderTarget(impl->renderer, impl->frameTexture);
    }
    impl->width = width;
    impl->height = height;
    // Texts not drawn for a while go.
    for (auto it = impl->laidOut.begin(); it != impl->laidOut.end();) {
        if (impl->frame - it->second.usedFrame > static_cast<std::uint64_t>(TEXT_CACHE_FRAMES)) {
            it->second.Destroy();
            it = impl->laidOut.erase(it);
        } else {
            ++it;
        }
    }
    SDL_RenderSetClipRect(impl->renderer, nullptr);
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl->renderer, Channel(background.r), Channel(background.g), Channel(background.b),
                           Channel(background.a));
    SDL_RenderClear(impl->renderer);
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
}

void SdlPainter::SetClip(const std::optional<PaintClip>& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(impl->renderer, nullptr);
        return;
    }
    // An empty clip would read as "none" to SDL: keep one pixel off the screen instead.
    SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
    if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(impl->renderer, &r);
}

void SdlPainter::DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color,
                               const PaintSampling& sampling) {
    SDL_Texture* t = texture ? impl->TextureFor(*texture) : nullptr;
    if (texture && !t) return;  // a texture with no pixels shows nothing
    const bool filtered = sampling.filter == FilterMode::Bilinear;
    if (t && filtered && vertices.size() >= 3) {
        Impl::TextureEntry* entry = &impl->textures[texture];
        const std::uint8_t* pixels = texture->pixels.data();
        int w = texture->width, h = texture->height;
        const glm::ivec4 area = AreaTexels(sampling.area, w, h);
        if (area != glm::ivec4(0, 0, w, h)) {
            // A part of the texture: drawn from its own copy, coordinates across it.
            Impl::AreaEntry& a = impl->AreaFor(*texture, *entry, area);
            entry = &a.copy;
            pixels = a.pixels.data();
            impl->areaVertices.assign(vertices.begin(), vertices.end());
            const glm::vec2 origin(area.x, area.y), size(area.z - area.x, area.w - area.y);
            // Held to 0..1: SDL refuses a coordinate a rounding error outside.
            for (auto& v : impl->areaVertices)
                v.uv = glm::clamp((v.uv * glm::vec2(w, h) - origin) / size, glm::vec2(0.0f), glm::vec2(1.0f));
            vertices = impl->areaVertices;
            w = area.z - area.x, h = area.w - area.y;
            t = entry->texture;
        }
        // Below half size, a halved copy, as the headless painter reads (SDL makes no mipmaps).
        const glm::vec2 positions[3] = {vertices[0].position, vertices[1].position, vertices[2].position};
        const glm::vec2 uvs[3] = {vertices[0].uv, vertices[1].uv, vertices[2].uv};
        const int level = HalvingsFor(TexelsPerPixel(positions, uvs, w, h), w, h);
        if (level > 0) t = impl->HalvedFor(pixels, w, h, *entry, level);
    }
    // One texture may be drawn both ways (a sprite's own filter over a shared picture).
    if (t) SDL_SetTextureScaleMode(t, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (t && !filtered && impl->PointRectangles(t, *texture, vertices, color, sampling)) return;
    impl->Geometry(t, vertices, color);  // no texture: plain colour, which SDL fills fastest
}

void SdlPainter::DrawText(const PaintText& text, glm::vec4 color) {
    if (text.text.empty() || text.width <= 0 || text.height <= 0 || text.size <= 0) return;
    const Impl::TextEntry& e = impl->LayOut(text);
    TextTriangles(text, impl->textTriangles);
    if (impl->textTriangles.empty()) return;
    impl->Geometry(e.texture, impl->textTriangles, color);
    // Colour glyphs keep their colours: only the draw's alpha applies.
    if (e.colour) impl->Geometry(e.colour, impl->textTriangles, glm::vec4(1.0f, 1.0f, 1.0f, color.a));
}

void SdlPainter::End() {
    if (impl->ownsRenderer) {
        SDL_RenderFlush(impl->renderer);
        return;
    }
    // Drawing goes back from the frame texture to the window. The copy without rectangles
    // stretches the frame over all of it.
    SDL_SetRenderTarget(impl->renderer, nullptr);
    SDL_RenderSetClipRect(impl->renderer, nullptr);
    SDL_SetRenderDrawColor(impl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl->renderer);
    SDL_RenderCopy(impl->renderer, impl->frameTexture, nullptr, nullptr);
    SDL_RenderPresent(impl->renderer);
}

void SdlPainter::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = impl->width;
    height = impl->height;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    SDL_RenderSetClipRect(impl->renderer, nullptr);
    if (SDL_RenderReadPixels(impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0)
        throw std::runtime_error(SdlError("reading the frame"));
}

}  // namespace slidekit::platform
