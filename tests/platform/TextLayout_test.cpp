// Line breaking and placement of texts, on a face whose every code point is
// 10 pixels wide, so that the expected lines can be worked out by hand.
#include "platform/render/TextLayout.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace slidekit::platform
