/*
 * Draws frames of clipped triangles and texts through an SDL renderer, either its own software one
 * over a memory surface or one lent by a window. A frame runs Begin, then SetClip, DrawTriangles
 * and DrawText as often as needed, then End; Begin must come first because it prepares the surface
 * or the frame texture that the draws go into. DrawTriangles and DrawText both end in Geometry,
 * after TextureFor or LayOut has supplied an SDL texture. Those two, with FontFor, fill the caches
 * in Impl, which Release empties together.
 */
#include "platform/sdl/SdlPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

namespace {

constexpr int MAX_TEXT_SIDE = 4096;  // a text rectangle is cut to this many pixels a side
constexpr int MIN_TEXTURE_SIDE = 4;

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Out-of-range colours are clamped before scaling, since the cast to eight bits would not hold
// them. A value of 0.5 gives 127.5, which rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Code points at which a line may break before and after (CJK and wider).
bool BreaksAround(char32_t c) { return c >= 0x2E80; }

// The byte length of the UTF-8 sequence starting at `s[i]`, and its code point.
size_t NextCodePoint(const std::string& s, size_t i, char32_t& c) {
    auto b = static_cast<unsigned char>(s[i]);
    // The leading bits of the first byte give the length. A stray or cut-off byte counts as one
    // byte with its own value, so the caller's index moves on and no read passes the end. For the
    // bytes E4 B8 AD, n is 3, the mask 0x0F keeps 4, and adding six bits twice gives 0x138 and
    // then 0x4E2D.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    c = n == 1 ? b : static_cast<char32_t>(b & (0x7F >> n));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

}  // namespace

struct SdlPainter::Impl {
    std::string defaultFontPath;
    std::string defaultFontBytes;
    bool defaultFontRead = false;
    SDL_Surface* surface = nullptr;  // headless target
    SDL_Renderer* renderer = nullptr;
    bool ownsRenderer = false;
    int width = 0, height = 0;
    std::uint64_t frame = 0;
    std::vector<SDL_Vertex> sdlVertices;

    struct TextureEntry {
        std::weak_ptr<const EngineObject> owner;  // the asset; gone or another one: upload again
        SDL_Texture* texture = nullptr;
        std::uint64_t uploadedFrame = 0;
    };
    std::unordered_map<const Texture*, TextureEntry> textures;
    SDL_Texture* frameTexture = nullptr;  // in a window: the frame at the screen's size, shown scaled

    struct FontEntry {
        std::weak_ptr<const EngineObject> owner;
        std::shared_ptr<std::string> bytes;  // outlives the TTF font that reads it
        TTF_Font* font = nullptr;
    };
    std::map<std::tuple<const Font*, int, int>, FontEntry> fonts;

    struct TextEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t usedFrame = 0;
    };
    std::unordered_map<std::string, TextEntry> laidOut;

    ~Impl() { Release(); }

    void Release() {
        // The order matters. Textures go before the renderer, because destroying a renderer frees
        // its textures too, and the renderer goes before the surface it draws into. Fonts are
        // closed before their entries drop the bytes they read from. A window's renderer is left
        // alone. The pointers reset here let a second call find nothing to free.
        for (auto& [_, e] : textures) SDL_DestroyTexture(e.texture);
        textures.clear();
        for (auto& [_, e] : laidOut) SDL_DestroyTexture(e.texture);
        laidOut.clear();
        if (frameTexture) SDL_DestroyTexture(frameTexture);
        frameTexture = nullptr;
        for (auto& [_, e] : fonts) TTF_CloseFont(e.font);
        fonts.clear();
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
        // Neither pointer ordered before the other means that both share one control block, that
        // is, the same asset. A texture that no shared_ptr manages gives a null owner and is
        // therefore uploaded again at each use.
        const bool same = e.texture && !e.owner.owner_before(owner) && !owner.owner_before(e.owner) && owner;
        // SDL's software triangles sample a texture narrower than 4 pixels from
        // its first texel only: such a texture goes up with each texel repeated,
        // which shows the same picture.
        const int repeat = (MIN_TEXTURE_SIDE + std::min(texture.width, texture.height) - 1) /
                           std::min(texture.width, texture.height);
        // Both sides grow by the same factor, the smallest that brings the shorter side to 4 or
        // more. A 2 by 10 texture gives repeat = (4 + 2 - 1) / 2 = 2 and goes up as 4 by 20; a
        // shorter side of 4 or more gives 1.
        const int tw = texture.width * repeat, th = texture.height * repeat;
        int w = 0, h = 0;
        if (e.texture) SDL_QueryTexture(e.texture, nullptr, nullptr, &w, &h);
        const bool fits = w == tw && h == th;
        const bool changes = dynamic_cast<const RenderTexture*>(&texture) != nullptr;
        // A plain texture's pixels are taken once, so changing them in place does not show while
        // the size stays the same. A render texture is uploaded at its first draw in a frame, and
        // further draws in that frame reuse the copy.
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
        return e.texture;
    }

    TTF_Font* FontFor(const Font* font, int size, int style) {
        auto key = std::make_tuple(font, size, style);
        auto owner = font ? font->weak_from_this().lock() : nullptr;
        auto it = fonts.find(key);
        if (it != fonts.end()) {
            const auto& held = it->second.owner;
            // The default font has no asset to compare, so its entry stays good until Release. For
            // an asset font, another asset at the same address closes the old font and opens a new
            // one.
            if (!font || (owner && !held.owner_before(owner) && !owner.owner_before(held))) return it->second.font;
            TTF_CloseFont(it->second.font);
            fonts.erase(it);
        }
        FontEntry e;
        e.owner = owner;
        if (font) {
            e.bytes = std::make_shared<std::string>(font->bytes);
        } else {
            if (!defaultFontRead) {
                std::ifstream in(defaultFontPath, std::ios::binary);
                if (!in)
                    throw std::runtime_error("default font '" + defaultFontPath +
                                             "': cannot be read (install fonts-wqy-microhei)");
                std::ostringstream all;
                all << in.rdbuf();
                defaultFontBytes = all.str();
                defaultFontRead = true;
            }
            // Each entry keeps its own copy of the bytes behind a shared_ptr, so moving the entry
            // into the map does not move the data that SDL_ttf goes on reading as it renders.
            e.bytes = std::make_shared<std::string>(defaultFontBytes);
        }
        SDL_RWops* rw = SDL_RWFromConstMem(e.bytes->data(), static_cast<int>(e.bytes->size()));
        e.font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
        if (!e.font) {
            std::string name = font ? "font '" + font->Name() + "'" : "default font '" + defaultFontPath + "'";
            throw std::runtime_error(name + ": cannot be opened: " + TTF_GetError());
        }
        TTF_SetFontStyle(e.font, style);
        return fonts.emplace(key, std::move(e)).first->second.font;
    }

    int Measure(TTF_Font* font, const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
        return w;
    }

    // Greedy wrapping at spaces and around CJK characters; '\n' always breaks.
    std::vector<std::string> Wrap(TTF_Font* font, const std::string& text, int maxWidth) {
        std::vector<std::string> lines;
        std::string line, token;
        auto flush = [&] {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            line.clear();
        };
        auto place = [&] {
            if (token.empty()) return;
            // A token is a word with its trailing spaces, spaces alone, or one CJK character. It
            // starts a new line only if the current one already holds something, so a word wider
            // than maxWidth stays whole on a line of its own. With "ab cd" too wide, the tokens
            // are "ab " and "cd", and the lines become "ab" and "cd".
            if (!line.empty() && Measure(font, line + token) > maxWidth) {
                flush();
                size_t lead = token.find_first_not_of(' ');
                token.erase(0, lead == std::string::npos ? token.size() : lead);
            }
            line += token;
            token.clear();
        };
        for (size_t i = 0; i < text.size();) {
            char32_t c;
            size_t n = NextCodePoint(text, i, c);
            // The flush runs even on an empty line, which keeps blank lines: an a, two newlines
            // and a b give three lines.
            if (c == '\n') {
                place();
                flush();
            } else if (BreaksAround(c)) {
                place();
                token.assign(text, i, n);
                place();
            } else {
                if (c != ' ' && !token.empty() && token.back() == ' ') place();
                token.append(text, i, n);
            }
            i += n;
        }
        place();
        // At least one line comes back, even for empty text, and LayOut's lines.size() - 1 relies
        // on that. A final newline adds no empty line.
        if (!line.empty() || lines.empty()) flush();
        return lines;
    }

    SDL_Texture* LayOut(const PaintText& t) {
        const int w = std::min(t.width, MAX_TEXT_SIDE), h = std::min(t.height, MAX_TEXT_SIDE);
        std::ostringstream keyText;
        keyText << static_cast<const void*>(t.font) << '|' << t.size << '|' << t.bold << t.italic << '|'
                << static_cast<int>(t.hAlign) << static_cast<int>(t.vAlign) << '|' << t.lineSpacing << '|' << w << 'x'
                << h << '|' << t.text;
        // The text comes last in the key, so a '|' inside it cannot be mistaken for a separator.
        // Colour and corners are left out: a laid-out text can be moved or tinted without being
        // laid out again.
        std::string key = keyText.str();
        if (auto it = laidOut.find(key); it != laidOut.end()) {
            it->second.usedFrame = frame;
            return it->second.texture;
        }
        const int style = (t.bold ? TTF_STYLE_BOLD : 0) | (t.italic ? TTF_STYLE_ITALIC : 0);
        TTF_Font* font = FontFor(t.font, t.size, style);
        std::vector<std::string> lines = Wrap(font, t.text, w);
        const float step = static_cast<float>(TTF_FontLineSkip(font)) * t.lineSpacing;
        // The last line counts with its height and the others with the step. Three lines at step
        // 20 and height 18 make 58; centred in 100 rows they start at 21, and the second line at
        // 41. Text taller than the rectangle gets a negative top when centred or at the bottom,
        // and the rows outside are skipped below.
        const float total = step * static_cast<float>(lines.size() - 1) + static_cast<float>(TTF_FontHeight(font));
        float top = 0.0f;
        if (t.vAlign == PaintText::VAlign::Middle) top = (static_cast<float>(h) - total) * 0.5f;
        else if (t.vAlign == PaintText::VAlign::Lower) top = static_cast<float>(h) - total;

        // White glyphs whose alpha is the coverage; the draw's colour tints them.
        std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0x00FFFFFFu);
        for (size_t n = 0; n < lines.size(); ++n) {
            if (lines[n].empty()) continue;
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, lines[n].c_str(), SDL_Color{255, 255, 255, 255});
            if (!rendered) continue;
            // The conversion puts alpha in byte 3 of each pixel, where the loop below reads it. A
            // line that fails to render or convert is left out and the rest still drawn.
            SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(rendered);
            if (!glyphs) continue;
            int x0 = 0;
            if (t.hAlign == PaintText::HAlign::Center) x0 = (w - glyphs->w) / 2;
            else if (t.hAlign == PaintText::HAlign::Right) x0 = w - glyphs->w;
            const int y0 = static_cast<int>(std::lround(top + step * static_cast<float>(n)));
            for (int y = 0; y < glyphs->h; ++y) {
                const int ty = y0 + y;
                if (ty < 0 || ty >= h) continue;
                const auto* row = static_cast<const Uint8*>(glyphs->pixels) + static_cast<size_t>(y) * glyphs->pitch;
                for (int x = 0; x < glyphs->w; ++x) {
                    const int tx = x0 + x;
                    if (tx < 0 || tx >= w) continue;
                    Uint8 alpha = row[x * 4 + 3];
                    auto* dst = reinterpret_cast<Uint8*>(&pixels[static_cast<size_t>(ty) * w + tx]);
                    // The larger alpha wins, so lines that overlap under a small line spacing do
                    // not erase each other.
                    dst[3] = std::max(dst[3], alpha);
                }
            }
            SDL_FreeSurface(glyphs);
        }
        SDL_Texture* texture = MakeTexture(w, h, pixels.data(), w * 4, SDL_TEXTUREACCESS_STATIC);
        laidOut[key] = {texture, frame};
        return texture;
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

SdlPainter::SdlPainter(std::string defaultFontPath) : impl(std::make_unique<Impl>()) {
    impl->defaultFontPath = std::move(defaultFontPath);
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
}

SdlPainter::SdlPainter(SDL_Renderer* windowRenderer, std::string defaultFontPath) : SdlPainter(std::move(defaultFontPath)) {
    impl->renderer = windowRenderer;
    impl->ownsRenderer = false;
}

SdlPainter::~SdlPainter() {
    // Impl's fonts must be closed while SDL_ttf is still running; left to the member's own
    // destruction, that would happen after TTF_Quit.
    impl.reset();
    TTF_Quit();
}

void SdlPainter::Begin(int width, int height, glm::vec4 background) {
    ++impl->frame;
    if (!impl->renderer || (impl->ownsRenderer && (width != impl->width || height != impl->height)))
        impl->MakeSurface(width, height);
    if (!impl->ownsRenderer) {
        if (!impl->frameTexture || width != impl->width || height != impl->height) {
            if (impl->frameTexture) SDL_DestroyTexture(impl->frameTexture);
            impl->frameTexture = impl->MakeTexture(width, height, nullptr, 0, SDL_TEXTUREACCESS_TARGET);
            // End copies this frame over the window as it is, without blending by the frame's own
            // alpha.
            SDL_SetTextureBlendMode(impl->frameTexture, SDL_BLENDMODE_NONE);
        }
        SDL_SetRenderTarget(impl->renderer, impl->frameTexture);
    }
    impl->width = width;
    impl->height = height;
    // Texts not drawn for a while go.
    for (auto it = impl->laidOut.begin(); it != impl->laidOut.end();) {
        // A text last drawn in frame 10 survives Begin of frame 70 and goes in that of frame 71,
        // where the difference is 61.
        if (impl->frame - it->second.usedFrame > static_cast<std::uint64_t>(TEXT_CACHE_FRAMES)) {
            SDL_DestroyTexture(it->second.texture);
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
    // Triangles without a texture blend by the renderer's mode, textured ones by their texture's.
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

void SdlPainter::DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color) {
    SDL_Texture* t = texture ? impl->TextureFor(*texture) : nullptr;
    if (texture && !t) return;  // a texture with no pixels shows nothing
    impl->Geometry(t, vertices, color);  // no texture: plain colour, which SDL fills fastest
}

void SdlPainter::DrawText(const PaintText& text, glm::vec4 color) {
    if (text.text.empty() || text.width <= 0 || text.height <= 0 || text.size <= 0) return;
    SDL_Texture* t = impl->LayOut(text);
    // Two triangles share the diagonal from corner 0 to corner 2. The corners run top left, top
    // right, bottom right, bottom left of the text's picture, and need not form an upright
    // rectangle.
    const PaintVertex quad[6] = {{text.corners[0], {0, 0}}, {text.corners[1], {1, 0}}, {text.corners[2], {1, 1}},
                                 {text.corners[0], {0, 0}}, {text.corners[2], {1, 1}}, {text.corners[3], {0, 1}}};
    impl->Geometry(t, quad, color);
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
