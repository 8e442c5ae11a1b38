#include "platform/sdl/TtfFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

namespace {

class TtfFace : public IFontFace {
public:
    TtfFace(TTF_Font* font, std::shared_ptr<std::string> bytes) : font(font), bytes(std::move(bytes)) {}
    ~TtfFace() override { TTF_CloseFont(font); }
    TtfFace(const TtfFace&) = delete;
    TtfFace& operator=(const TtfFace&) = delete;

    int Measure(const std::string& line) override {
        int w = 0, h = 0;
        if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    int Height() override { return TTF_FontHeight(font); }
    int LineSkip() override { return TTF_FontLineSkip(font); }
    int Ascent() override { return TTF_FontAscent(font); }

    void DrawLine(const std::string& line, int x0, int y0, TextMask& mask) override {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) return;
        SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!glyphs) return;
        for (int y = std::max(0, -y0); y < glyphs->h && y0 + y < mask.height; ++y) {
            const auto* row = static_cast<const Uint8*>(glyphs->pixels) + static_cast<size_t>(y) * glyphs->pitch;
            std::uint8_t* out = mask.alpha.data() + static_cast<size_t>(y0 + y) * mask.width;
            for (int x = std::max(0, -x0); x < glyphs->w && x0 + x < mask.width; ++x)
                out[x0 + x] = std::max(out[x0 + x], row[x * 4 + 3]);
        }
        SDL_FreeSurface(glyphs);
    }

private:
    TTF_Font* font;
    std::shared_ptr<std::string> bytes;  // outlives the TTF font that reads it
};

}  // namespace

struct TtfFonts::Impl {
    std::string defaultFontPath;
    std::shared_ptr<std::string> defaultFontBytes;
    struct Entry {
        std::weak_ptr<const EngineObject> owner;  // the asset; gone or another one: open again
        std::unique_ptr<TtfFace> face;
    };
    std::map<std::tuple<const Font*, int, int>, Entry> faces;
};

TtfFonts::TtfFonts(std::string defaultFontPath) : impl(std::make_unique<Impl>()) {
    impl->defaultFontPath = std::move(defaultFontPath);
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
}

TtfFonts::~TtfFonts() {
    impl.reset();
    TTF_Quit();
}

IFontFace& TtfFonts::Face(const Font* font, int size, bool bold, bool italic) {
    const int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    auto key = std::make_tuple(font, size, style);
    auto owner = font ? font->weak_from_this().lock() : nullptr;
    if (auto it = impl->faces.find(key); it != impl->faces.end()) {
        const auto& held = it->second.owner;
        if (!font || (owner && !held.owner_before(owner) && !owner.owner_before(held))) return *it->second.face;
        impl->faces.erase(it);
    }
    std::shared_ptr<std::string> bytes;
    if (font) {
        bytes = std::make_shared<std::string>(font->bytes);
    } else {
        if (!impl->defaultFontBytes) {
            std::ifstream in(impl->defaultFontPath, std::ios::binary);
            if (!in)
                throw std::runtime_error("default font '" + impl->defaultFontPath +
                                         "': cannot be read (install fonts-wqy-microhei)");
            std::ostringstream all;
            all << in.rdbuf();
            impl->defaultFontBytes = std::make_shared<std::string>(all.str());
        }
        bytes = impl->defaultFontBytes;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    TTF_Font* opened = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!opened) {
        std::string name = font ? "font '" + font->Name() + "'" : "default font '" + impl->defaultFontPath + "'";
        throw std::runtime_error(name + ": cannot be opened: " + TTF_GetError());
    }
    TTF_SetFontStyle(opened, style);
    Impl::Entry entry{owner, std::make_unique<TtfFace>(opened, std::move(bytes))};
    return *impl->faces.insert_or_assign(key, std::move(entry)).first->second.face;
}

}  // namespace slidekit::platform
