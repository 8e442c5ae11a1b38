/*
 * Opens font files and font assets through SDL_ttf and hands them out as faces that measure text
 * and draw lines of it into a TextMask. Chain lines up the faces for one request: the asked-for
 * font, the application's fallbacks, then the default font where it is not first already, and the
 * emoji font. Faces are cached by font or path, size and style, and the caches own them, so
 * callers hold plain pointers that end with the TtfFonts, or earlier when a font asset is
 * replaced. FreeType looks at a font's sizes and colour before SDL_ttf opens the same bytes.
 * Bitmap fonts come in fixed sizes, so their metrics and pixels are scaled to the size asked for.
 */
#include "platform/sdl/TtfFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/ApplicationInfo.h"
#include "platform/LogConsole.h"
#include "platform/store/StoreAssets.h"
#include "platform/ui/AssetRef.h"

namespace slidekit::platform {

namespace {

// One source pixel range's share of each destination pixel along one axis.
struct Tap {
    // Source pixel's position along the axis, below `from`, so it can index a row or column
    // directly.
    int index;
    // The weights of one destination pixel add up to 1, apart from rounding.
    float weight;
};

// For each of `to` pixels, the `from` pixels under it and how much of it each covers.
std::vector<std::vector<Tap>> AreaTaps(int from, int to) {
    // From 3 pixels to 2 the step is 1.5: pixel 0 covers 0 to 1.5 and takes source 0 at 1/1.5 =
    // 0.67 and source 1 at 0.5/1.5 = 0.33; pixel 1 takes sources 1 and 2 at 0.33 and 0.67.
    // Enlarging works the same way: from 1 to 2, both pixels take source 0 at weight 1.
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int d = 0; d < to; ++d) {
        const double a = d * step, b = (d + 1) * step;
        // The bound by `from` keeps the index inside the source when rounding puts the last
        // pixel's end slightly past it.
        for (int s = static_cast<int>(a); s < std::min(from, static_cast<int>(std::ceil(b))); ++s) {
            const double w = std::min(b, s + 1.0) - std::max(a, static_cast<double>(s));
            if (w > 0) taps[static_cast<size_t>(d)].push_back({s, static_cast<float>(w / step)});
        }
    }
    return taps;
}

// RGBA pixels (not premultiplied) resampled to w x h, each the average of the
// source area under it, weighed by alpha so clear pixels lend no colour.
std::vector<std::uint8_t> Resample(const SDL_Surface& source, int w, int h) {
    // Reads four bytes a pixel in the order R, G, B, A, so the caller must have converted the
    // surface to RGBA32 first. Columns are resampled first and rows second, which needs far fewer
    // reads than visiting the whole area under each pixel.
    const int sw = source.w, sh = source.h;
    std::vector<float> wide(static_cast<size_t>(sh) * w * 4, 0.0f);  // premultiplied, rows resampled
    const auto xs = AreaTaps(sw, w);
    for (int y = 0; y < sh; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond its width.
        const auto* row = static_cast<const std::uint8_t*>(source.pixels) + static_cast<size_t>(y) * source.pitch;
        for (int x = 0; x < w; ++x) {
            float* out = &wide[(static_cast<size_t>(y) * w + x) * 4];
            for (const Tap& t : xs[static_cast<size_t>(x)]) {
                const std::uint8_t* p = row + static_cast<size_t>(t.index) * 4;
                const float a = p[3] * t.weight;
                out[0] += p[0] * a;
                out[1] += p[1] * a;
                out[2] += p[2] * a;
                out[3] += a;
            }
        }
    }
    std::vector<std::uint8_t> result(static_cast<size_t>(w) * h * 4, 0);
    const auto ys = AreaTaps(sh, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : ys[static_cast<size_t>(y)])
                for (int c = 0; c < 4; ++c) sum[c] += wide[(static_cast<size_t>(t.index) * w + x) * 4 + c] * t.weight;
            std::uint8_t* out = &result[(static_cast<size_t>(y) * w + x) * 4];
            // Fully clear pixels stay at the zeros they were created with; going on would divide
            // by an alpha of 0.
            if (sum[3] <= 0.0f) continue;
            // Dividing by the summed alpha undoes the premultiplying. An opaque red pixel averaged
            // with a clear one sums to 255 * 127.5 for red and 127.5 for alpha, giving red 255 at
            // alpha 128 rather than a darkened red.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L));
            out[3] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3]), 0L, 255L));
        }
    return result;
}

// One open SDL_ttf font, which it owns and closes. Its metrics go through Scaled and DrawLine
// resamples by the same factor, so layout and pixels agree for bitmap fonts too.
class TtfFace : public IFontFace {
public:
    // `scale` 1 for an outline font; a bitmap font's glyphs are drawn at `scale` times their size.
    TtfFace(TTF_Font* font, std::shared_ptr<const std::string> bytes, double scale, bool coloured)
        : font(font), bytes(std::move(bytes)), scale(scale), coloured(coloured) {}
    // Closed in the destructor's body, while the `bytes` member still exists.
    ~TtfFace() override { TTF_CloseFont(font); }
    TtfFace(const TtfFace&) = delete;
    TtfFace& operator=(const TtfFace&) = delete;

    int Measure(const std::string& line) override {
        int w = 0, h = 0;
        // An empty line or a failed measurement counts as width 0.
        if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
        return Scaled(w);
    }
    int Height() override { return Scaled(TTF_FontHeight(font)); }
    int LineSkip() override { return Scaled(TTF_FontLineSkip(font)); }
    int Ascent() override { return Scaled(TTF_FontAscent(font)); }
    bool Has(char32_t c) override { return TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0; }
    bool Coloured() override { return coloured; }

    void DrawLine(const std::string& line, int x0, int y0, TextMask& mask) override {
        // Rendered in white because an uncoloured face passes on only its alpha; a coloured one
        // keeps the pictures' own colours.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) return;
        SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!glyphs) return;
        // Points into the surface or, after scaling, into `resized`, so both must last until the
        // pixels are copied.
        const std::uint8_t* pixels = static_cast<const std::uint8_t*>(glyphs->pixels);
        int w = glyphs->w, h = glyphs->h;
        size_t pitch = static_cast<size_t>(glyphs->pitch);
        std::vector<std::uint8_t> resized;
        if (scale != 1.0) {
            // At least one pixel each way, so a tiny scale cannot round the line away: 4 rows at
            // 0.1 would otherwise become 0.
            w = std::max(Scaled(glyphs->w), 1);
            h = std::max(Scaled(glyphs->h), 1);
            resized = Resample(*glyphs, w, h);
            pixels = resized.data();
            pitch = static_cast<size_t>(w) * 4;
        }
        // Both loops start and stop where the line overlaps the mask, so x0 and y0 may be negative
        // or lie beyond it. With y0 = -3 drawing begins at the line's row 3. The mask's buffers
        // are indexed but not resized here: `alpha`, or `colour` for a coloured face, must already
        // cover width times height.
        for (int y = std::max(0, -y0); y < h && y0 + y < mask.height; ++y) {
            const std::uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
            const size_t rowAt = static_cast<size_t>(y0 + y) * mask.width;
            for (int x = std::max(0, -x0); x < w && x0 + x < mask.width; ++x) {
                const std::uint8_t* p = row + static_cast<size_t>(x) * 4;
                const size_t at = rowAt + static_cast<size_t>(x0 + x);
                if (!coloured) {
                    // The stronger coverage wins, so overlapping lines do not thin each other: 80
                    // drawn over 200 leaves 200.
                    mask.alpha[at] = std::max(mask.alpha[at], p[3]);
                } else if (p[3] > mask.colour[at * 4 + 3]) {
                    // A coloured pixel is taken whole or not at all, since mixing channels of two
                    // pictures would give a colour from neither; at equal alpha the earlier one
                    // stays.
                    std::copy_n(p, 4, mask.colour.begin() + static_cast<std::ptrdiff_t>(at * 4));
                }
            }
        }
        SDL_FreeSurface(glyphs);
    }

private:
    int Scaled(int v) const { return scale == 1.0 ? v : static_cast<int>(std::lround(v * scale)); }

    TTF_Font* font;
    std::shared_ptr<const std::string> bytes;  // outlives the TTF font that reads it
    double scale;
    bool coloured;
};

// A face opened when first asked about, so the fonts at a chain's end cost
// nothing until a character needs them; one that cannot be opened has nothing.
class LazyFace : public IFontFace {
public:
    explicit LazyFace(std::function<IFontFace*()> open) : open(std::move(open)) {}
    int Measure(const std::string& line) override { return Get() ? face->Measure(line) : 0; }
    int Height() override { return Get() ? face->Height() : 0; }
    int LineSkip() override { return Get() ? face->LineSkip() : 0; }
    int Ascent() override { return Get() ? face->Ascent() : 0; }
    bool Has(char32_t c) override { return Get() && face->Has(c); }
    bool Coloured() override { return Get() && face->Coloured(); }
    void DrawLine(const std::string& line, int x, int y, TextMask& mask) override {
        if (Get()) face->DrawLine(line, x, y, mask);
    }

private:
    IFontFace* Get() {
        // The opener is emptied before it runs, so it is called at most once, and a null result is
        // remembered as a face that has nothing.
        if (open) face = std::exchange(open, nullptr)();
        return face;
    }
    std::function<IFontFace*()> open;
    // Not owned: it belongs to the `faces` map, whose entries for files are not erased while the
    // Impl lives.
    IFontFace* face = nullptr;
};

}  // namespace

struct TtfFonts::Impl {
    std::string defaultFontPath, emojiFontPath;
    FT_Library freetype = nullptr;
    // Font files by path; null: unreadable.
    std::map<std::string, std::shared_ptr<const std::string>> files;
    struct Entry {
        std::weak_ptr<const EngineObject> owner;  // the asset; gone or another one: open again
        std::unique_ptr<TtfFace> face;
    };
    // By font asset (null: a file) and file path, size and style.
    std::map<std::tuple<const Font*, std::string, int, int>, Entry> faces;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<LazyFace>> lazyFaces;  // by path, size, style
    // The game's fallback fonts by logical name, once looked up; null: none such.
    std::map<std::string, std::shared_ptr<Font>> fallbacks;
    std::set<std::string> reported;  // fallback failures already logged

    ~Impl() {
        // The faces close their SDL_ttf fonts here, which is why ~TtfFonts destroys the Impl
        // before it calls TTF_Quit.
        lazyFaces.clear();
        faces.clear();
        if (freetype) FT_Done_FreeType(freetype);
    }

    std::shared_ptr<const std::string> ReadFile(const std::string& path) {
        // A new path starts as null and stays so if the file cannot be read, so a missing file is
        // tried once. Faces of different sizes share the one copy of the bytes.
        auto [it, added] = files.try_emplace(path);
        if (added) {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::ostringstream all;
                all << in.rdbuf();
                it->second = std::make_shared<const std::string>(all.str());
            }
        }
        return it->second;
    }

    // SDL_ttf's font of `bytes` at `size`: an outline font at that size; a
    // bitmap font at the smallest of its sizes that is at least as large (else
    // its largest), scaled to `size`.
    std::unique_ptr<TtfFace> Open(std::shared_ptr<const std::string> bytes, int size, int style, const std::string& name) {
        // These values stand for an outline font, and also when FreeType cannot read the bytes;
        // SDL_ttf then decides whether they open.
        int ptsize = size;
        double scale = 1.0;
        bool coloured = false;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(freetype, reinterpret_cast<const FT_Byte*>(bytes->data()),
                               static_cast<FT_Long>(bytes->size()), 0, &face) == 0) {
            coloured = FT_HAS_COLOR(face);
            if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
                int best = 0;
                auto ppem = [&](int i) {
                    const FT_Bitmap_Size& s = face->available_sizes[i];
                    // y_ppem is in 1/64 pixels, so 6976 means 109; a font that leaves it at 0 is
                    // judged by its height.
                    return s.y_ppem > 0 ? static_cast<double>(s.y_ppem) / 64.0 : static_cast<double>(s.height);
                };
                for (int i = 1; i < face->num_fixed_sizes; ++i) {
                    const bool bestFits = ppem(best) >= size, fits = ppem(i) >= size;
                    // With sizes 20, 40 and 100, asking for 32 picks 40 and a scale of 0.8; asking
                    // for 128 fits none, so it picks 100 and a scale of 1.28.
                    if ((fits && (!bestFits || ppem(i) < ppem(best))) || (!fits && !bestFits && ppem(i) > ppem(best)))
                        best = i;
                }
                ptsize = best;  // SDL_ttf takes a bitmap font's size by its index
                scale = size / ppem(best);
                style = TTF_STYLE_NORMAL;  // pictures are not made bold or slanted
            }
            FT_Done_Face(face);
        }
        // SDL_ttf reads from this memory for as long as the font is open, so the face takes a
        // share in the bytes below. The 1 passed on opening makes SDL_ttf close the stream, also
        // on failure.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        TTF_Font* opened = rw ? TTF_OpenFontRW(rw, 1, ptsize) : nullptr;
        if (!opened) throw std::runtime_error(name + ": cannot be opened: " + TTF_GetError());
        TTF_SetFontStyle(opened, style);
        return std::make_unique<TtfFace>(opened, std::move(bytes), scale, coloured);
    }

    // The face of the font file at `path`, or null when it cannot be read.
    IFontFace* FileFace(const std::string& path, int size, int style) {
        auto key = std::make_tuple(static_cast<const Font*>(nullptr), path, size, style);
        if (auto it = faces.find(key); it != faces.end()) return it->second.face.get();
        auto bytes = ReadFile(path);
        if (!bytes) return nullptr;
        // Open runs before the entry is made, so when it throws no entry with a null face is left
        // for a later find.
        return (faces[key] = Entry{{}, Open(std::move(bytes), size, style, "font '" + path + "'")}).face.get();
    }

    void ReportOnce(const std::string& what) {
        // Keyed by the message itself, so the same failure met at several sizes is logged once.
        if (reported.insert(what).second) Log::Warning(what);
    }

    // The face of the font file at `path`, opened when first needed.
    IFontFace* LazyFileFace(const std::string& path, int size, int style) {
        auto& lazy = lazyFaces[std::make_tuple(path, size, style)];
        if (!lazy)
            lazy = std::make_unique<LazyFace>([this, path, size, style]() -> IFontFace* {
                try {
                    return FileFace(path, size, style);
                } catch (const std::exception& e) {
                    ReportOnce(std::string("fallback ") + e.what());
                    return nullptr;
                }
            });
        return lazy.get();
    }
};

TtfFonts::TtfFonts(std::string defaultFontPath, std::string emojiFontPath) : impl(std::make_unique<Impl>()) {
    impl->defaultFontPath = std::move(defaultFontPath);
    impl->emojiFontPath = std::move(emojiFontPath);
    if (FT_Init_FreeType(&impl->freetype) != 0) throw std::runtime_error("FreeType cannot start");
    // If this throws, ~TtfFonts does not run and TTF_Quit is not called, but the Impl is still
    // destroyed and releases FreeType.
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
}

TtfFonts::~TtfFonts() {
    impl.reset();
    TTF_Quit();
}

IFontFace& TtfFonts::Face(const Font* font, int size, bool bold, bool italic) {
    // Clamped before the keys are built, so sizes 0 and -3 share the face of size 1.
    size = std::clamp(size, 1, MAX_FONT_SIZE);
    const int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    // The last resort of every path below; it throws when the default font cannot be used, so Face
    // never returns without a face.
    auto defaultFace = [&]() -> IFontFace& {
        IFontFace* face = impl->FileFace(impl->defaultFontPath, size, style);
        if (!face)
            throw std::runtime_error("default font '" + impl->defaultFontPath +
                                     "': cannot be read (install fonts-wqy-microhei)");
        return *face;
    };
    if (!font) return defaultFace();
    auto key = std::make_tuple(font, std::string(), size, style);
    auto owner = font->weak_from_this().lock();
    if (auto it = impl->faces.find(key); it != impl->faces.end()) {
        const auto& held = it->second.owner;
        // Neither ordered before the other means both share one owner. The address in the key is
        // not enough, as a new asset may be created where an old one was freed. Without a shared
        // owner the test fails and the font is opened again.
        if (owner && !held.owner_before(owner) && !owner.owner_before(held))
            return it->second.face ? *it->second.face : defaultFace();
        // Destroys the old face, so pointers to it from earlier calls end here.
        impl->faces.erase(it);
    }
    Impl::Entry entry{owner, nullptr};
    try {
        // The bytes are copied, so the face does not depend on the asset staying alive.
        entry.face = impl->Open(std::make_shared<const std::string>(font->bytes), size, style, "font '" + font->Name() + "'");
    } catch (const std::exception& e) {
        // Kept as a face that failed, so it is neither opened nor reported again.
        if (impl->reported.insert(e.what()).second) Log::Error(std::string(e.what()) + "; its texts use the default font");
    }
    auto& held = impl->faces.insert_or_assign(key, std::move(entry)).first->second;
    return held.face ? *held.face : defaultFace();
}

std::vector<IFontFace*> TtfFonts::Chain(const Font* font, int size, bool bold, bool italic) {
    size = std::clamp(size, 1, MAX_FONT_SIZE);
    // Not guarded, unlike the fallbacks: without a first face there is no chain, so the exception
    // goes to the caller.
    std::vector<IFontFace*> chain{&Face(font, size, bold, italic)};
    auto add = [&](IFontFace* face) {
        if (face && std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
    };
    for (const std::string& name : ApplicationInfo::Current().fontFallbacks) {
        // Each name is resolved once, and the map's shared pointer keeps the font alive, so its
        // cached face stays valid.
        auto [it, added] = impl->fallbacks.try_emplace(name);
        if (added) it->second = std::dynamic_pointer_cast<Font>(ResolveAsset(name, AssetType::Of<Font>()));
        if (!it->second) {
            impl->ReportOnce("fallback font '" + name + "': no such font asset");
            continue;
        }
        try {
            // A fallback asset that cannot be opened yields the default face, which `add` drops if
            // the chain has it already.
            add(&Face(it->second.get(), size, bold, italic));
        } catch (const std::exception& e) {
            impl->ReportOnce(std::string("fallback ") + e.what());
        }
    }
    const int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    // Skipped without a font, because the default face is then first already, and `add` compares
    // pointers and would not see the lazy face as the same one.
    if (font) add(impl->LazyFileFace(impl->defaultFontPath, size, style));
    // One style for all requests, so bold and plain text of a size share the emoji face.
    add(impl->LazyFileFace(impl->emojiFontPath, size, TTF_STYLE_NORMAL));
    return chain;
}

}  // namespace slidekit::platform
