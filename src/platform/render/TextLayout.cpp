/*
 * Breaks text into lines, places them in a rectangle and rasterises them into a TextMask. A text
 * without styled runs, drawn wholly by the first face of its chain, goes through LayOutText and is
 * drawn line by line; any other is split by SplitByFace into runs of one face each, which
 * RenderRuns draws piece by piece and merges. Both paths wrap with WrapRuns, so they break lines
 * alike. The record of glyphs already logged outlives the calls and is shared by them until
 * ForgetReportedGlyphs clears it.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <utility>

#include <fmt/format.h>

#include "platform/LogConsole.h"
#include "platform/render/ConvexClip.h"

namespace slidekit::platform {

namespace {

// Code points at which a line may break before and after (CJK and wider).
bool BreaksAround(char32_t c) { return c >= 0x2E80; }

// The byte length of the UTF-8 sequence starting at `s[i]`, and its code point.
size_t NextCodePoint(const std::string& s, size_t i, char32_t& c) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
    // continuation byte or an unknown lead counts as one byte, so a caller stepping by the result
    // always moves on.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut short by the end of the string is read as one byte, which keeps the loop
    // below inside the string.
    if (i + n > s.size()) n = 1;
    // Keeps the lead's payload bits; each following byte adds six more. E4 BD A0 gives 0x4, then
    // 0x13D, then 0x4F60.
    c = n == 1 ? b : static_cast<char32_t>(b & (0x7F >> n));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

// The box around the pixels whose byte (at `bytes`, every `step` bytes) is
// not zero; empty when none is.
PaintClip LitBox(const std::uint8_t* bytes, size_t step, int width, int height) {
    // The box starts inside out, so the first lit row sets all four sides through min and max, and
    // x1 > x0 at the end tells whether any pixel was lit.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + static_cast<size_t>(y) * width * step;
        auto lit = [&](int x) { return row[static_cast<size_t>(x) * step] != 0; };
        int first = 0;
        while (first < width && !lit(first)) ++first;
        if (first == width) continue;
        // This search needs no lower bound: the row is known to hold a lit pixel, where it stops.
        // `last` is one past that pixel.
        int last = width;
        while (!lit(last - 1)) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        // Rows are visited downwards, so the latest lit row gives the lower edge without a max.
        y1 = y + 1;
    }
    return x1 > x0 ? PaintClip{x0, y0, x1 - x0, y1 - y0} : PaintClip{};
}

// A piece of one run on a line.
struct Piece {
    // Index into both `runs` and `faces` as given to WrapRuns; the two are parallel.
    size_t run;
    std::string text;
};
using Pieces = std::vector<Piece>;

// Text that continues the last piece's run is joined to it, so neighbouring characters of one run
// are measured and drawn as one string.
void Append(Pieces& to, size_t run, std::string_view bytes) {
    if (to.empty() || to.back().run != run) to.push_back({run, {}});
    to.back().text.append(bytes);
}

// Greedy wrapping at spaces and around CJK characters ('\n' always breaks),
// over pieces of differently styled runs measured each in its own face.
std::vector<Pieces> WrapRuns(const std::vector<TextRun>& runs, const std::vector<IFontFace*>& faces, int maxWidth) {
    // Pieces are measured apart, each in its run's face; RenderRuns advances by the same widths,
    // so what fits here also fits when drawn.
    auto measure = [&](const Pieces& pieces) {
        int w = 0;
        for (const Piece& p : pieces) w += faces[p.run]->Measure(p.text);
        return w;
    };
    auto endsWithSpace = [](const Pieces& p) { return !p.empty() && !p.back().text.empty() && p.back().text.back() == ' '; };
    std::vector<Pieces> lines;
    // `line` is what the current line has accepted, `token` the unbreakable stretch being gathered
    // with the spaces after it. Both are lists of pieces because a word may change style or face
    // in its middle.
    Pieces line, token;
    auto flush = [&] {
        // Trailing spaces may reach back over several runs, so emptied pieces are removed on the
        // way. A line of spaces alone ends up empty but is still added.
        while (endsWithSpace(line)) {
            line.back().text.pop_back();
            if (line.back().text.empty()) line.pop_back();
        }
        lines.push_back(std::move(line));
        line.clear();
    };
    auto place = [&] {
        if (token.empty()) return;
        if (!line.empty()) {
            // The token is measured joined to the line, not on its own, because shaping can make a
            // joined string's width differ from the sum of its parts.
            Pieces joined = line;
            for (const Piece& p : token) Append(joined, p.run, p.text);
            if (measure(joined) > maxWidth) {
                flush();
                // A wrapped line does not open with spaces. A token begins with them when, for
                // example, they follow a CJK character, which was placed by itself.
                while (!token.empty() && !token.front().text.empty() && token.front().text.front() == ' ') {
                    token.front().text.erase(0, 1);
                    if (token.front().text.empty()) token.erase(token.begin());
                }
            }
        }
        // An empty line takes the token whatever its width: a word wider than maxWidth is not
        // split but runs past the edge.
        for (const Piece& p : token) Append(line, p.run, p.text);
        token.clear();
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& text = runs[r].text;
        for (size_t i = 0; i < text.size();) {
            char32_t c;
            const size_t n = NextCodePoint(text, i, c);
            const std::string_view bytes(text.data() + i, n);
            if (c == '\n') {
                // The pending word belongs to the line that ends here, so it is placed before the
                // flush. Two '\n' in a row flush an empty line, which stays as a blank one.
                place();
                flush();
            } else if (BreaksAround(c)) {
                // The waiting word goes first, then this character becomes a token by itself,
                // which allows a break on either side of it.
                place();
                Append(token, r, bytes);
                place();
            } else {
                // A token ends where something else follows a space: "ab  cd" gives "ab  " and
                // "cd".
                if (c != ' ' && endsWithSpace(token)) place();
                Append(token, r, bytes);
            }
            i += n;
        }
    }
    place();
    // Empty text still gives one empty line; LayOutText and RenderRuns count on at least one. A
    // final '\n' adds no blank line after it.
    if (!line.empty() || lines.empty()) flush();
    return lines;
}

}  // namespace

std::vector<std::string> WrapText(IFontFace& face, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    // With a single run a line holds at most one piece, so front() is the whole line.
    for (auto& pieces : WrapRuns({TextRun{text}}, {&face}, maxWidth))
        lines.push_back(pieces.empty() ? std::string() : std::move(pieces.front().text));
    return lines;
}

std::vector<TextLine> LayOutText(IFontFace& face, const PaintText& t) {
    const int w = std::min(t.width, MAX_TEXT_SIDE), h = std::min(t.height, MAX_TEXT_SIDE);
    std::vector<std::string> wrapped = WrapText(face, t.text, w);
    const float step = static_cast<float>(face.LineSkip()) * t.lineSpacing;
    // Only the steps between lines scale with lineSpacing; the last line counts with its glyph
    // height. Three lines with a skip of 20, a spacing of 1.5 and a height of 18 make 60 + 18 =
    // 78.
    const float total = step * static_cast<float>(wrapped.size() - 1) + static_cast<float>(face.Height());
    float top = 0.0f;
    // `top` goes negative when the lines are taller than the rectangle: 78 in 50 gives -14, so
    // both ends are cut equally.
    if (t.vAlign == PaintText::VAlign::Middle) top = (static_cast<float>(h) - total) * 0.5f;
    else if (t.vAlign == PaintText::VAlign::Lower) top = static_cast<float>(h) - total;
    std::vector<TextLine> lines;
    lines.reserve(wrapped.size());
    for (size_t n = 0; n < wrapped.size(); ++n) {
        // A blank line gives no entry, but `n` has counted it, so the lines below keep their
        // places.
        if (wrapped[n].empty()) continue;
        int x = 0;
        if (t.hAlign != PaintText::HAlign::Left) {
            const int lineWidth = face.Measure(wrapped[n]);
            x = t.hAlign == PaintText::HAlign::Center ? (w - lineWidth) / 2 : w - lineWidth;
        }
        // Each line is rounded from its own exact position, so rounding errors do not add up down
        // the text.
        const int y = static_cast<int>(std::lround(top + step * static_cast<float>(n)));
        lines.push_back({std::move(wrapped[n]), x, y});
    }
    return lines;
}

TextMask RenderTextMask(IFontFace& face, const PaintText& text) {
    TextMask mask;
    // Negative sides become 0 before the cast to size_t, which would turn them into huge sizes.
    mask.width = std::clamp(text.width, 0, MAX_TEXT_SIDE);
    mask.height = std::clamp(text.height, 0, MAX_TEXT_SIDE);
    mask.alpha.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
    for (const TextLine& line : LayOutText(face, text)) face.DrawLine(line.text, line.x, line.y, mask);
    mask.lit = LitBox(mask.alpha.data(), 1, mask.width, mask.height);
    return mask;
}

void TextTriangles(const PaintText& text, std::vector<PaintVertex>& out) {
    // corners[0] goes with the mask's top-left and corners[1] with its top-right, so v grows
    // downwards like the mask's rows.
    const PaintVertex corners[4] = {{text.corners[0], {0, 0}}, {text.corners[1], {1, 0}}, {text.corners[2], {1, 1}},
                                    {text.corners[3], {0, 1}}};
    out.clear();
    if (text.clipOutline.empty()) {
        out.insert(out.end(), {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
        return;
    }
    std::vector<PaintVertex> inside;
    ClipToConvex(corners, text.clipOutline, inside);
    // A fan around inside[0] fills a convex polygon: five points give three triangles, fewer than
    // three give none.
    for (size_t i = 1; i + 1 < inside.size(); ++i) out.insert(out.end(), {inside[0], inside[i], inside[i + 1]});
}

// The name's length comes first, so a '|' inside the name cannot be taken for a separator. The
// font counts by its address, not its content, and the sides are capped as the mask's are, so
// rectangles beyond the cap share a key.
std::string TextMaskKey(const PaintText& t) {
    std::ostringstream key;
    key << t.name.size() << ':' << t.name << '|' << static_cast<const void*>(t.font) << '|' << t.size << '|' << t.bold << t.italic << '|'
        << static_cast<int>(t.hAlign) << static_cast<int>(t.vAlign) << '|' << t.lineSpacing << '|'
        << std::min(t.width, MAX_TEXT_SIDE) << 'x' << std::min(t.height, MAX_TEXT_SIDE) << '|' << t.text;
    // Runs add their style and length but not their characters: UiRenderer::AddText fills `text`
    // with the runs' joined text, and the lengths tell where each one ends.
    for (const TextRun& run : t.runs)
        key << '|' << run.size << run.bold << run.italic << run.color.r << ',' << run.color.g << ',' << run.color.b
            << ',' << run.color.a << ':' << run.text.size();
    return key.str();
}

namespace {

// Characters that belong to the glyph before them (joiners, variation
// selectors, skin tones, emoji tags, the keycap, combining accents): they stay
// in its font's run, so a sequence is shaped as one.
bool JoinsPrevious(char32_t c) {
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 || (c >= 0x0300 && c <= 0x036F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsSpace(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000; }

// Runs of one style and one face each.
struct FaceRuns {
    // Grows together with `faces`: runs[i] is drawn by faces[i].
    std::vector<TextRun> runs;
    std::vector<IFontFace*> faces;
    bool fallback = false;  // some run is drawn by a face after the first of its chain
    std::vector<char32_t> missing;
};

// Pictographs drawn as emoji unless asked otherwise, and any character asked
// to be one (followed by U+FE0F): a colour face of the chain goes first.
bool WantsColour(char32_t c, char32_t next) {
    // U+1F600 alone wants colour and U+1F600 U+FE0E does not; U+2764 wants it only with U+FE0F
    // after it.
    return next == 0xFE0F || (c >= 0x1F000 && c <= 0x1FAFF && next != 0xFE0E);
}

// `run` split where the face that draws its characters changes: each
// character goes to the first face of `chain` that has it (a colour one first
// for emoji); a space stays with the face before it when that face has one and
// draws no pictures, so "你好 世界" is one run.
void SplitByFace(const TextRun& run, const std::vector<IFontFace*>& chain, FaceRuns& out) {
    constexpr size_t NONE = static_cast<size_t>(-1);
    // NONE differs from every index, so the first character opens an output run even for face 0.
    // Starting afresh on each call also keeps input runs of different styles apart.
    size_t current = NONE;
    for (size_t i = 0; i < run.text.size();) {
        char32_t c, next = 0;
        const size_t n = NextCodePoint(run.text, i, c);
        if (i + n < run.text.size()) NextCodePoint(run.text, i + n, next);
        // chain.size() stands for "no face found yet"; a failed search below leaves `f` there too.
        // The chain must hold at least one face, as index 0 is the last resort.
        size_t f = chain.size();
        if (c < 0x20 || JoinsPrevious(c)) {
            // Control characters such as '\n' and joining characters follow the current face
            // without being looked up, so they neither split a run nor count as missing.
            f = current == NONE ? 0 : current;
        } else if (IsSpace(c) && current != NONE && !chain[current]->Coloured() && chain[current]->Has(c)) {
            f = current;
        } else {
            // When no colour face has the character, `f` is back at chain.size() and the plain
            // search below takes over.
            if (WantsColour(c, next))
                for (f = 0; f < chain.size() && !(chain[f]->Coloured() && chain[f]->Has(c));) ++f;
            if (f == chain.size())
                for (f = 0; f < chain.size() && !chain[f]->Has(c);) ++f;
            if (f == chain.size()) {  // the own font's missing-glyph box
                f = 0;
                if (std::find(out.missing.begin(), out.missing.end(), c) == out.missing.end()) out.missing.push_back(c);
            }
        }
        if (f != current) {
            // The copy brings the run's size, style and colour; its text is emptied and refilled
            // with only the characters this face draws.
            out.runs.push_back(run);
            out.runs.back().text.clear();
            out.faces.push_back(chain[f]);
            out.fallback = out.fallback || f != 0;
            current = f;
        }
        out.runs.back().text.append(run.text, i, n);
        i += n;
    }
}

// Pairs of text name and character already logged, kept from one draw to the next.
std::set<std::pair<std::string, char32_t>>& ReportedGlyphs() {
    static std::set<std::pair<std::string, char32_t>> reported;
    return reported;
}

void ReportMissing(const PaintText& t, const std::vector<char32_t>& missing) {
    // emplace tells whether the pair is new, so a text rendered again does not repeat its warning.
    for (char32_t c : missing)
        if (ReportedGlyphs().emplace(t.name, c).second)
            Log::Warning(fmt::format("text '{}' has no glyph for U+{:04X} in any font", t.name, static_cast<std::uint32_t>(c)));
}

// Clamped before scaling so that the value fits a byte; 0.5 becomes 128. Alpha is left out because
// RenderRuns multiplies it into the coverage.
std::array<std::uint8_t, 3> Rgb(const glm::vec4& color) {
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {channel(color.r), channel(color.g), channel(color.b)};
}

// Lines of runs, each run in its face; `styled` keeps the runs' colours.
TextMask RenderRuns(const std::vector<TextRun>& runs, const std::vector<IFontFace*>& faces, const PaintText& t,
                    bool styled) {
    TextMask mask;
    mask.width = std::clamp(t.width, 0, MAX_TEXT_SIDE);
    mask.height = std::clamp(t.height, 0, MAX_TEXT_SIDE);
    const size_t pixels = static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height);
    mask.alpha.assign(pixels, 0);
    // Made only for styled runs: without it the glyphs are white and take the draw's colour.
    if (styled) mask.rgb.assign(pixels * 3, 255);
    std::vector<Pieces> lines = WrapRuns(runs, faces, mask.width);

    // Each line as high as its tallest run; runs of a line share its baseline.
    struct Metrics {
        int ascent = 0, height = 0, skip = 0, width = 0;
    };
    std::vector<Metrics> metrics(lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        Metrics& m = metrics[n];
        if (lines[n].empty()) {  // an empty line is as high as the run before it, or the first
            // Run 0 exists, since RenderTextMask comes here only when the split produced runs.
            size_t run = n > 0 && !lines[n - 1].empty() ? lines[n - 1].back().run : 0;
            m = {faces[run]->Ascent(), faces[run]->Height(), faces[run]->LineSkip(), 0};
            continue;
        }
        for (const Piece& p : lines[n]) {
            IFontFace& f = *faces[p.run];
            // The maxima are independent: the ascent aligns baselines, the skip places the next
            // line, the height closes the total.
            m.ascent = std::max(m.ascent, f.Ascent());
            m.height = std::max(m.height, f.Height());
            m.skip = std::max(m.skip, f.LineSkip());
            m.width += f.Measure(p.text);
        }
    }
    std::vector<float> tops(lines.size(), 0.0f);
    // A line's own skip sets the distance to the next, so a tall line pushes down what follows:
    // skips of 20 and 40 at spacing 1 put three tops at 0, 20 and 60.
    for (size_t n = 1; n < lines.size(); ++n)
        tops[n] = tops[n - 1] + static_cast<float>(metrics[n - 1].skip) * t.lineSpacing;
    const float total = tops.back() + static_cast<float>(metrics.back().height);
    float top = 0.0f;
    if (t.vAlign == PaintText::VAlign::Middle) top = (static_cast<float>(mask.height) - total) * 0.5f;
    else if (t.vAlign == PaintText::VAlign::Lower) top = static_cast<float>(mask.height) - total;

    TextMask piece;  // one piece's glyphs, merged in its run's colour
    for (size_t n = 0; n < lines.size(); ++n) {
        int x = 0;
        if (t.hAlign == PaintText::HAlign::Center) x = (mask.width - metrics[n].width) / 2;
        else if (t.hAlign == PaintText::HAlign::Right) x = mask.width - metrics[n].width;
        const int lineTop = static_cast<int>(std::lround(top + tops[n]));
        for (const Piece& p : lines[n]) {
            IFontFace& f = *faces[p.run];
            const TextRun& run = runs[p.run];
            const int advance = f.Measure(p.text);
            // A piece with a smaller ascent starts lower so that baselines meet: 20 in a line of
            // 30 starts 10 pixels down.
            const int x0 = x, y0 = lineTop + metrics[n].ascent - f.Ascent();
            x += advance;
            // Room for an italic's overhang past its advance.
            piece.width = std::min(advance + run.size, MAX_TEXT_SIDE);
            piece.height = std::min(f.Height(), MAX_TEXT_SIDE);
            const size_t area = static_cast<size_t>(piece.width) * static_cast<size_t>(piece.height);
            const bool coloured = f.Coloured();
            // Only the layer this face draws into is cleared. The mask's colour layer is made at
            // the first coloured piece, so it stays empty for texts without one.
            if (coloured) {
                piece.colour.assign(area * 4, 0);
                if (mask.colour.empty()) mask.colour.assign(pixels * 4, 0);
            } else {
                piece.alpha.assign(area, 0);
            }
            f.DrawLine(p.text, 0, 0, piece);
            const std::array<std::uint8_t, 3> rgb = Rgb(run.color);
            const float alpha = std::clamp(run.color.a, 0.0f, 1.0f);
            // Starting at -y0 and -x0 skips what lies above or left of the mask: with x0 = -5 the
            // first column is 5. The index below is therefore never negative.
            for (int y = std::max(0, -y0); y < piece.height && y0 + y < mask.height; ++y)
                for (int px = std::max(0, -x0); px < piece.width && x0 + px < mask.width; ++px) {
                    const size_t from = static_cast<size_t>(y) * piece.width + px;
                    const size_t at = static_cast<size_t>(y0 + y) * mask.width + static_cast<size_t>(x0 + px);
                    if (coloured) {  // its own colours; the run's alpha only
                        const auto a = static_cast<std::uint8_t>(std::lround(piece.colour[from * 4 + 3] * alpha));
                        // The stronger pixel wins instead of blending, so a piece's overhang does
                        // not add up with its neighbour. Clear pixels change nothing.
                        if (a <= mask.colour[at * 4 + 3]) continue;
                        std::copy_n(piece.colour.begin() + static_cast<std::ptrdiff_t>(from * 4), 3,
                                    mask.colour.begin() + static_cast<std::ptrdiff_t>(at * 4));
                        mask.colour[at * 4 + 3] = a;
                        continue;
                    }
                    const auto a = static_cast<std::uint8_t>(std::lround(piece.alpha[from] * alpha));
                    // Same rule as for colour; the winner also brings its run's colour.
                    if (a <= mask.alpha[at]) continue;
                    mask.alpha[at] = a;
                    if (styled) std::copy(rgb.begin(), rgb.end(), mask.rgb.begin() + static_cast<std::ptrdiff_t>(at * 3));
                }
        }
    }
    mask.lit = LitBox(mask.alpha.data(), 1, mask.width, mask.height);
    // Starting at byte 3 and stepping by 4 looks at the alpha bytes alone.
    if (!mask.colour.empty()) mask.colourLit = LitBox(mask.colour.data() + 3, 4, mask.width, mask.height);
    return mask;
}

}  // namespace

TextMask RenderTextMask(IFontFaces& fonts, const PaintText& t) {
    const bool styled = !t.runs.empty();
    // An unstyled text becomes one opaque white run, so merging leaves its coverage as drawn.
    const std::vector<TextRun> plain{TextRun{t.text, t.size, t.bold, t.italic, glm::vec4(1.0f)}};
    const std::vector<TextRun>& runs = styled ? t.runs : plain;
    FaceRuns split;
    for (const TextRun& run : runs) SplitByFace(run, fonts.Chain(t.font, run.size, run.bold, run.italic), split);
    ReportMissing(t, split.missing);
    TextMask mask;
    // Text without any characters also takes the single-face path, which gives a blank mask of the
    // right size.
    if (split.runs.empty() || (!styled && !split.fallback))
        mask = RenderTextMask(fonts.Face(t.font, t.size, t.bold, t.italic), t);
    else
        mask = RenderRuns(split.runs, split.faces, t, styled);
    // Moved in last, because both branches replace the whole mask.
    mask.missing = std::move(split.missing);
    return mask;
}

void ForgetReportedGlyphs() { ReportedGlyphs().clear(); }

}  // namespace slidekit::platform
