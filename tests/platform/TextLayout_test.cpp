// Line breaking and placement of texts, on a face whose every code point is
// 10 pixels wide, so that the expected lines can be worked out by hand.
#include "platform/render/TextLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "support/LogCapture.h"

namespace slidekit::platform {
namespace {

class MonospaceFace : public IFontFace {
public:
    int Measure(const std::string& line) override {
        int points = 0;
        for (unsigned char c : line) points += (c & 0xC0) != 0x80;
        return points * 10;
    }
    int Height() override { return 12; }
    int LineSkip() override { return 15; }
    // Each code point lights the pixel at its left edge, full, on the line's top row.
    void DrawLine(const std::string& line, int x, int y, TextMask& mask) override {
        for (unsigned char c : line) {
            if ((c & 0xC0) == 0x80) continue;
            if (x >= 0 && x < mask.width && y >= 0 && y < mask.height && c != ' ')
                mask.alpha[static_cast<size_t>(y) * mask.width + x] = 255;
            x += 10;
        }
    }
};

TEST(TextLayout, LinesBreakAtSpacesAroundChineseAndAtNewlines) {
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 80, {"one two", "three"}},   // a word fits with the space after it
        {"one two three", 79, {"one", "two", "three"}},
        {"one two three", 200, {"one two three"}},
        {"one   two", 40, {"one", "two"}},                 // spaces at a break go
        {"abcdefghij", 30, {"abcdefghij"}},                 // a word wider than the line stays whole
        {"关卡完成", 20, {"关卡", "完成"}},                // between any two CJK characters
        {"Level关卡", 60, {"Level关", "卡"}},
        {"a\n\nb", 100, {"a", "", "b"}},                     // an empty line keeps its place
        {"", 100, {""}},
    };
    MonospaceFace face;
    for (const auto& c : cases) EXPECT_EQ(WrapText(face, c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(TextLayout, AlignmentPlacesLinesInTheRectangle) {
    using H = PaintText::HAlign;
    using V = PaintText::VAlign;
    const struct {
        H h;
        V v;
        float spacing;
        int x0, y0, x1, y1;  // the two lines' top-left corners
    } cases[] = {
        {H::Left, V::Upper, 1.0f, 0, 0, 0, 15},
        {H::Center, V::Middle, 1.0f, 35, 37, 25, 52},   // (100-30)/2; (100-27)/2 rounded
        {H::Right, V::Lower, 1.0f, 70, 73, 50, 88},
        {H::Left, V::Upper, 2.0f, 0, 0, 0, 30},
    };
    MonospaceFace face;
    for (const auto& c : cases) {
        PaintText text;
        text.text = "abc\nabcde";
        text.width = text.height = 100;
        text.hAlign = c.h;
        text.vAlign = c.v;
        text.lineSpacing = c.spacing;
        auto lines = LayOutText(face, text);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].x, c.x0);
        EXPECT_EQ(lines[0].y, c.y0);
        EXPECT_EQ(lines[1].x, c.x1);
        EXPECT_EQ(lines[1].y, c.y1);
    }
}

TEST(TextLayout, TheMaskIsCutAtTheRectangleAndBoundsWhatIsLit) {
    MonospaceFace face;
    PaintText text;
    text.text = "ab cd ef";
    text.width = 45;
    text.height = 20;  // room for two lines' tops: the third is cut
    TextMask mask = RenderTextMask(face, text);
    ASSERT_EQ(mask.width, 45);
    ASSERT_EQ(mask.height, 20);
    EXPECT_EQ(mask.alpha[0], 255);
    EXPECT_EQ(mask.alpha[10], 255);
    EXPECT_EQ(mask.alpha[15 * 45 + 10], 255);
    EXPECT_EQ(mask.lit.x, 0);
    EXPECT_EQ(mask.lit.y, 0);
    EXPECT_EQ(mask.lit.width, 11);
    EXPECT_EQ(mask.lit.height, 16);
    text.text = "   ";
    mask = RenderTextMask(face, text);
    EXPECT_EQ(mask.lit.width, 0) << "nothing lit, nothing to blend";
    text.width = 100000;
    EXPECT_EQ(RenderTextMask(face, text).width, MAX_TEXT_SIDE);
}

// A face of fixed advance, ascent and height that has the code points `has`
// accepts; it records the pieces it draws and lights the pixel at each glyph's
// top-left (in its colour layer when it is a colour face).
class FakeFace : public IFontFace {
public:
    FakeFace(int advance, int ascent, int height, std::function<bool(char32_t)> has, bool colour = false)
        : advance(advance), ascent(ascent), height(height), has(std::move(has)), colour(colour) {}
    int Measure(const std::string& line) override {
        int points = 0;
        for (unsigned char c : line) points += (c & 0xC0) != 0x80;
        return points * advance;
    }
    int Height() override { return height; }
    int LineSkip() override { return height + 2; }
    int Ascent() override { return ascent; }
    bool Has(char32_t c) override { return has(c); }
    bool Coloured() override { return colour; }
    void DrawLine(const std::string& line, int x, int y, TextMask& mask) override {
        drawn.push_back(line);
        for (unsigned char c : line) {
            if ((c & 0xC0) == 0x80) continue;
            if (x >= 0 && x < mask.width && y >= 0 && y < mask.height && c != ' ') {
                const size_t at = static_cast<size_t>(y) * mask.width + x;
                if (colour) mask.colour[at * 4] = 200, mask.colour[at * 4 + 1] = 100, mask.colour[at * 4 + 3] = 255;
                else mask.alpha[at] = 255;
            }
            x += advance;
        }
    }
    std::vector<std::string> drawn;

private:
    int advance, ascent, height;
    std::function<bool(char32_t)> has;
    bool colour;
};

// Latin (ASCII, 10 wide), then CJK and symbols (20 wide, taller), then emoji in colour (24 wide).
class FakeChain : public IFontFaces {
public:
    FakeFace latin{10, 10, 12, [](char32_t c) { return c < 0x80; }};
    FakeFace cjk{20, 14, 16, [](char32_t c) { return c == ' ' || (c >= 0x2000 && c < 0xE000); }};
    FakeFace emoji{24, 12, 15, [](char32_t c) { return c >= 0x1F000 || c == 0x200D || c == 0x2764; }, true};
    IFontFace& Face(const Font*, int, bool, bool) override { return latin; }
    std::vector<IFontFace*> Chain(const Font*, int, bool, bool) override { return {&latin, &cjk, &emoji}; }
    void Forget() { latin.drawn.clear(), cjk.drawn.clear(), emoji.drawn.clear(); }
};

PaintText Text(const std::string& s, int width = 400, int height = 60) {
    PaintText t;
    t.text = s;
    t.name = "Label";
    t.width = width;
    t.height = height;
    return t;
}

TEST(TextFallback, EachCharacterIsDrawnByTheFirstFaceOfTheChainThatHasIt) {
    using Drawn = std::vector<std::string>;
    const struct {
        const char* text;
        Drawn latin, cjk, emoji;
        std::vector<char32_t> missing;
    } cases[] = {
        {"Score 你好 ok", {"Score ", "ok"}, {"你好 "}, {}, {}},
        {"你好 世界", {}, {"你好 世界"}, {}, {}},                            // a space stays inside a fallback run
        {"a 🎉 b", {"a ", " b"}, {}, {"🎉"}, {}},                             // but not inside an emoji run
        {"👍🏽👨‍👩‍👧!", {"!"}, {}, {"👍🏽👨‍👩‍👧"}, {}},  // modifiers and joiners stay with their emoji
        {"❤ ❤️", {}, {"❤ "}, {"❤️"}, {}},                                 // U+FE0F asks for the colour face
        {"x\uE000y\uE000", {"x\uE000y\uE000"}, {}, {}, {0xE000}},          // in no face: the own face's box, listed once
        {"plain", {"plain"}, {}, {}, {}},
    };
    FakeChain faces;
    for (const auto& c : cases) {
        faces.Forget();
        TextMask mask = RenderTextMask(faces, Text(c.text));
        EXPECT_EQ(faces.latin.drawn, c.latin) << c.text;
        EXPECT_EQ(faces.cjk.drawn, c.cjk) << c.text;
        EXPECT_EQ(faces.emoji.drawn, c.emoji) << c.text;
        EXPECT_EQ(mask.missing, c.missing) << c.text;
    }
}

TEST(TextFallback, AMixedLineWrapsAndAlignsAsOneOnTheTallestFontsBaseline) {
    // Each glyph lights its top-left pixel: Latin ones 4 rows below the CJK
    // ones, whose ascent is 14 to Latin's 10; the line is 16 high, skips 18.
    using Points = std::vector<std::pair<int, int>>;
    using H = PaintText::HAlign;
    using V = PaintText::VAlign;
    const struct {
        const char* text;
        int width;
        H h;
        V v;
        Points alpha, colour;
    } cases[] = {
        {"ab你", 100, H::Left, V::Upper, {{0, 4}, {10, 4}, {20, 0}}, {}},
        {"ab 你好 cd", 60, H::Left, V::Upper, {{0, 4}, {10, 4}, {30, 0}, {0, 18}, {40, 22}, {50, 22}}, {}},
        {"ab你", 100, H::Right, V::Upper, {{60, 4}, {70, 4}, {80, 0}}, {}},
        {"ab你", 100, H::Center, V::Middle, {{30, 26}, {40, 26}, {50, 22}}, {}},  // (100-40)/2; (60-16)/2
        {"a🎉", 100, H::Left, V::Lower, {{0, 47}}, {{10, 45}}},                    // 60-15; ascents 10 and 12
    };
    FakeChain faces;
    for (const auto& c : cases) {
        PaintText text = Text(c.text, c.width);
        text.hAlign = c.h;
        text.vAlign = c.v;
        TextMask mask = RenderTextMask(faces, text);
        Points alpha, colour;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const size_t at = static_cast<size_t>(y) * mask.width + x;
                if (mask.alpha[at]) alpha.emplace_back(x, y);
                if (!mask.colour.empty() && mask.colour[at * 4 + 3]) colour.emplace_back(x, y);
            }
        std::sort(alpha.begin(), alpha.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
        Points expected = c.alpha;
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
        EXPECT_EQ(alpha, expected) << c.text << " in " << c.width;
        EXPECT_EQ(colour, c.colour) << c.text << " in " << c.width;
        EXPECT_TRUE(mask.rgb.empty()) << "a text of one style stays white";
    }
}

TEST(TextFallback, ColourGlyphsKeepTheirColoursInAColouredRunAndTakeItsAlpha) {
    FakeChain faces;
    PaintText text = Text("a🎉");
    text.runs = {TextRun{"a🎉", 14, false, false, {0.0f, 0.0f, 1.0f, 0.5f}}};
    TextMask mask = RenderTextMask(faces, text);
    ASSERT_FALSE(mask.colour.empty());
    const size_t glyph = static_cast<size_t>(0) * mask.width + 10;  // the emoji's top-left, ascents 10 and 12
    EXPECT_EQ(mask.colour[glyph * 4], 200);
    EXPECT_EQ(mask.colour[glyph * 4 + 1], 100);
    EXPECT_EQ(mask.colour[glyph * 4 + 2], 0);
    EXPECT_EQ(mask.colour[glyph * 4 + 3], 128);
    const size_t latin = static_cast<size_t>(2) * mask.width;
    EXPECT_EQ(mask.alpha[latin], 128);
    EXPECT_EQ(mask.rgb[latin * 3 + 2], 255) << "the run's blue on the Latin glyph";
    EXPECT_EQ(mask.rgb[latin * 3], 0);
    EXPECT_EQ(mask.colourLit.x, 10);
    EXPECT_EQ(mask.colourLit.width, 1);
    EXPECT_EQ(mask.lit.x, 0);
    EXPECT_EQ(mask.lit.width, 1);
}

TEST(TextFallback, ACharacterInNoFontIsLoggedOncePerTextAndCharacter) {
    ForgetReportedGlyphs();
    testing::LogCapture log;
    FakeChain faces;
    PaintText score = Text("Score \uE000 \U0001F600 \uE000");
    score.name = "Score";
    faces.emoji = FakeFace(24, 12, 15, [](char32_t) { return false; }, true);  // no emoji either
    RenderTextMask(faces, score);
    RenderTextMask(faces, score);
    PaintText other = Text("\uE000");
    other.name = "Other";
    RenderTextMask(faces, other);
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              (std::vector<std::string>{"text 'Score' has no glyph for U+E000 in any font",
                                        "text 'Score' has no glyph for U+1F600 in any font",
                                        "text 'Other' has no glyph for U+E000 in any font"}));
    ForgetReportedGlyphs();
}

}  // namespace
}  // namespace slidekit::platform
