#pragma once
// Where the lines of a text go inside its rectangle, shared by every painter so
// that they break and place lines alike: greedy wrapping at spaces and around
// CJK characters ('\n' always breaks), then horizontal and vertical alignment.
// The result is a coverage mask of the rectangle (white glyphs whose alpha is
// the coverage; the draw's colour tints them), cut at the rectangle's edges.
// Each character is drawn in the first font of the text's chain that has it
// (its own font, then the fallbacks), runs of one font shaped together and
// placed on the line's one baseline; colour glyphs (emoji) go to a layer of
// their own that keeps its colours under a tint.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/IPainter.h"

namespace slidekit::platform {

// A text rectangle is cut to this many pixels a side.
inline constexpr int MAX_TEXT_SIDE = 4096;

// Coverage of a text's rectangle, one byte a pixel, rows from the top. `lit`
// bounds the pixels that are not zero (empty when none is), so a painter
// blends only that part.
struct TextMask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
    PaintClip lit;
    // Three bytes a pixel, the glyphs' colour, when the text has styled runs; empty: white.
    std::vector<std::uint8_t> rgb;
    // Colour glyphs, four bytes a pixel (RGBA, not premultiplied), drawn over
    // the coverage with the draw's alpha only; empty when the text has none.
    std::vector<std::uint8_t> colour;
    PaintClip colourLit;  // bounds the colour pixels that are not clear
    // Characters no font of the chain has, each once, in the order met; they
    // show as the text's own font's missing-glyph box.
    std::vector<char32_t> missing;
};

// One font at one size and style, as the layout measures and draws it.
class IFontFace {
public:
    virtual ~IFontFace() = default;
    // Width in pixels of one line of UTF-8 text.
    virtual int Measure(const std::string& line) = 0;
    virtual int Height() = 0;    // of one line's glyph box
    virtual int LineSkip() = 0;  // from one line's top to the next at spacing 1
    // From the glyph box's top to the baseline, where runs of other sizes meet.
    virtual int Ascent() { return Height(); }
    // Whether the font has a glyph for `c`; one it lacks is looked for further down the chain.
    virtual bool Has(char32_t c) { (void)c; return true; }
    // A colour font draws into the mask's colour layer (sized by the caller) instead of its coverage.
    virtual bool Coloured() { return false; }
    // Draws `line` with its top-left at x, y into `mask`, keeping the greater
    // coverage where glyphs meet what is there; what falls outside is cut.
    virtual void DrawLine(const std::string& line, int x, int y, TextMask& mask) = 0;
};

// The faces a painter draws texts with, looked up by the text's font (null:
// the default font), size and style.
class IFontFaces {
public:
    virtual ~IFontFaces() = default;
    virtual IFontFace& Face(const Font* font, int size, bool bold, bool italic) = 0;
    // The faces tried in turn for each character of a text in `font`: its own
    // face first, then the fallbacks. The faces live as long as their fonts do.
    virtual std::vector<IFontFace*> Chain(const Font* font, int size, bool bold, bool italic) {
        return {&Face(font, size, bold, italic)};
    }
};

struct TextLine {
    std::string text;
    int x = 0, y = 0;  // top-left in the rectangle
};

// The lines of `text` wrapped at `maxWidth` pixels, trailing spaces dropped.
std::vector<std::string> WrapText(IFontFace& face, const std::string& text, int maxWidth);

// The lines of `text` placed in its rectangle (cut to MAX_TEXT_SIDE).
std::vector<TextLine> LayOutText(IFontFace& face, const PaintText& text);

// The coverage mask of `text` in its rectangle (cut to MAX_TEXT_SIDE).
TextMask RenderTextMask(IFontFace& face, const PaintText& text);
// The same for a text with styled runs or without, each character in the
// first face of its chain that has it: what painters draw. A character no face
// has is logged once per text name and character.
TextMask RenderTextMask(IFontFaces& faces, const PaintText& text);

// Forgets which missing characters were logged (a new run logs them again).
void ForgetReportedGlyphs();

// The triangles showing a text's mask on the screen (texture coordinates 0..1
// across its rectangle), cut to its clip outline when it has one.
void TextTriangles(const PaintText& text, std::vector<PaintVertex>& out);

// What identifies a laid-out text's mask: everything but its place on the screen.
std::string TextMaskKey(const PaintText& text);

}  // namespace slidekit::platform
