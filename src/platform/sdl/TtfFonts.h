#pragma once
// Text faces through SDL_ttf for every painter: a font asset's bytes, or the
// default font file when a text names none, opened once per size and style
// and kept while the asset lives. Lines are rendered whole, so HarfBuzz's
// shaping (kerning, bold advances) places the glyphs.
//
// A text's chain of faces: its own font, the game's fallback fonts
// (ApplicationInfo::fontFallbacks, logical names), the default font (for
// Chinese and symbols), then the colour emoji font. A font of fixed bitmap
// sizes (the emoji font) is opened at its nearest size and its glyphs scaled
// to the text's size; a font with colour glyphs draws into the colour layer.
#include <memory>
#include <string>

#include "platform/render/TextLayout.h"

namespace slidekit::platform {

// A Debian font that covers Latin and Chinese (fonts-wqy-microhei).
inline constexpr const char* DEFAULT_FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// The colour emoji font at the end of every chain (fonts-noto-color-emoji); left out when absent.
inline constexpr const char* EMOJI_FONT_PATH = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Text sizes are drawn within 1 to MAX_FONT_SIZE pixels; a larger or smaller
// size is drawn at the nearest of the two.
inline constexpr int MAX_FONT_SIZE = 1024;

class TtfFonts : public IFontFaces {
public:
    explicit TtfFonts(std::string defaultFontPath = DEFAULT_FONT_PATH, std::string emojiFontPath = EMOJI_FONT_PATH);
    ~TtfFonts() override;
    TtfFonts(const TtfFonts&) = delete;
    TtfFonts& operator=(const TtfFonts&) = delete;

    // A font asset that cannot be opened (a damaged file) is logged once as an
    // error naming it, and its texts use the default font. Throws when the
    // default font itself cannot be read or opened.
    IFontFace& Face(const Font* font, int size, bool bold, bool italic) override;
    // A fallback that cannot be found or opened is logged once and left out.
    std::vector<IFontFace*> Chain(const Font* font, int size, bool bold, bool italic) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
