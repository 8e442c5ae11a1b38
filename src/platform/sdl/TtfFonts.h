#pragma once
// Text faces through SDL_ttf for every painter: a font asset's bytes, or the
// default font file when a text names none, opened once per size and style
// and kept while the asset lives. Lines are rendered whole, so HarfBuzz's
// shaping (kerning, bold advances) places the glyphs.
#include <memory>
#include <string>

#include "platform/render/TextLayout.h"

namespace slidekit::platform {

// A Debian font that covers Latin and Chinese (fonts-wqy-microhei).
inline constexpr const char* DEFAULT_FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TtfFonts : public IFontFaces {
public:
    explicit TtfFonts(std::string defaultFontPath = DEFAULT_FONT_PATH);
    ~TtfFonts() override;
    TtfFonts(const TtfFonts&) = delete;
    TtfFonts& operator=(const TtfFonts&) = delete;

    // Throws naming the font when it cannot be read or opened.
    IFontFace& Face(const Font* font, int size, bool bold, bool italic) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
