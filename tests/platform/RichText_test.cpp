// Rich-text tags turned into styled runs, and runs of several sizes and
// colours laid out on one line, on faces whose glyphs are boxes whose size
// follows the font size, so where each run lands can be worked out by hand.
#include "platform/render/RichText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/render/TextLayout.h"

namespace slidekit::platform {
namespace {

const glm::vec4 WHITE{1.0f}, RED{1, 0, 0, 1};

TEST(RichText, TagsStyleTheirRunsAndWhatIsNoTagIsShownAsWritten) {
    const TextRun base{{}, 14, false, false, WHITE};
    auto run = [&](std::string text, int size = 14, bool bold = false, bool italic = false, glm::vec4 color = WHITE) {
        return TextRun{std::move(text), size, bold, italic, color};
    };
    const struct {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {run("plain")}},
        {"a <b>bold</b> c", {run("a "), run("bold", 14, true), run(" c")}},
        {"<i>it</i>", {run("it", 14, false, true)}},
        {"<b><i>both</i> b</b>", {run("both", 14, true, true), run(" b", 14, true)}},
        {"<color=#ff0000>red</color>", {run("red", 14, false, false, RED)}},
        {"<color=#00FF0080>half</color>", {run("half", 14, false, false, {0, 1, 0, 128 / 255.0f})}},
        {"<color=orange>o</color>", {run("o", 14, false, false, {1, 165 / 255.0f, 0, 1})}},
        {"<size=30>big</size> small", {run("big", 30), run(" small")}},
        {"<size=30><color=red>x</color>y</size>", {run("x", 30, false, false, RED), run("y", 30)}},
        // Shown as written: unknown tags, bad values, unclosed tags, ends out of order.
        {"a < b > c", {run("a < b > c")}},
        {"<bold>x</bold>", {run("<bold>x</bold>")}},
        {"<b=1>x</b>", {run("<b=1>x</b>")}},
        {"<color=#ff00>x</color>", {run("<color=#ff00>x</color>")}},
        {"<color=reddish>x</color>", {run("<color=reddish>x</color>")}},
        {"<size=0>x</size><size=big>y</size>", {run("<size=0>x</size><size=big>y</size>")}},
        {"open <b>never closed", {run("open <b>never closed")}},
        {"stray </i> end", {run("stray </i> end")}},
        {"<b><i>x</b></i>", {run("<b>"), run("x</b>", 14, false, true)}},
        {"<b>", {run("<b>")}},
        {"<b></b>", {}},
        {"<<b>x</b>", {run("<"), run("x", 14, true)}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.text, base), c.runs) << c.text;
}

// Glyph boxes: a code point is size/2 wide and lights its box's left column;
// the box is `size` high, its baseline at 3/4 of it.
class BoxFace : public IFontFace {
public:
    explicit BoxFace(int size) : size(size) {}
    int Measure(const std::string& line) override {
        int points = 0;
        for (unsigned char c : line) points += (c & 0xC0) != 0x80;
        return points * size / 2;
    }
    int Height() override { return size; }
    int LineSkip() override { return size + 2; }
    int Ascent() override { return size * 3 / 4; }
    void DrawLine(const std::string& line, int x, int y, TextMask& mask) override {
        for (unsigned char c : line) {
            if ((c & 0xC0) == 0x80) continue;
            for (int row = y; row < y + size; ++row)
                if (c != ' ' && x >= 0 && x < mask.width && row >= 0 && row < mask.height)
                    mask.alpha[static_cast<size_t>(row) * mask.width + x] = 255;
            x += size / 2;
        }
    }
    int size;
};

class BoxFaces : public IFontFaces {
public:
    IFontFace& Face(const Font*, int size, bool, bool) override {
        auto& face = faces[size];
        if (!face) face = std::make_unique<BoxFace>(size);
        return *face;
    }
    std::map<int, std::unique_ptr<BoxFace>> faces;
};

TEST(RichTextLayout, RunsShareTheLineAndItsBaselineEachInItsColour) {
    PaintText text;
    text.width = 100;
    text.height = 60;
    text.runs = {{"ab", 20, false, false, RED}, {"c", 40, false, false, {0, 0, 1, 0.5f}}};
    text.text = "abc";
    BoxFaces faces;
    TextMask mask = RenderTextMask(faces, text);
    ASSERT_EQ(mask.rgb.size(), mask.alpha.size() * 3);
    auto alpha = [&](int x, int y) { return static_cast<int>(mask.alpha[static_cast<size_t>(y) * mask.width + x]); };
    auto rgb = [&](int x, int y) {
        const auto* p = &mask.rgb[(static_cast<size_t>(y) * mask.width + x) * 3];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    // The line's baseline is at 30 (the tall run's 3/4 of 40): the small run's
    // box starts at 30 - 15 = 15, the tall one's at 0; "c" starts after 2 x 10.
    EXPECT_EQ(alpha(0, 14), 0);
    EXPECT_EQ(alpha(0, 15), 255);
    EXPECT_EQ(alpha(10, 34), 255);
    EXPECT_EQ(alpha(10, 35), 0);
    EXPECT_EQ(rgb(10, 20), glm::ivec3(255, 0, 0));
    EXPECT_EQ(alpha(20, 0), 128);  // the run's alpha
    EXPECT_EQ(alpha(20, 39), 128);
    EXPECT_EQ(rgb(20, 0), glm::ivec3(0, 0, 255));
    EXPECT_EQ(mask.lit.x, 0);
    EXPECT_EQ(mask.lit.width, 21);
    EXPECT_EQ(mask.lit.height, 40);
}

TEST(RichTextLayout, RunsWrapAsAPlainTextWouldAndLinesStepByTheirTallestRun) {
    PaintText text;
    text.width = 60;  // "aa bb " is 60 wide at size 20; "aa bb c" is not
    text.height = 100;
    text.runs = {{"aa ", 20, false, false, WHITE}, {"bb", 20, true, false, WHITE}, {" c", 20, false, false, WHITE}};
    text.text = "aa bb c";
    BoxFaces faces;
    TextMask mask = RenderTextMask(faces, text);
    auto lit = [&](int x, int y) { return mask.alpha[static_cast<size_t>(y) * mask.width + x] != 0; };
    EXPECT_TRUE(lit(40, 0)) << "the second b ends the first line";
    EXPECT_TRUE(lit(0, 22)) << "c starts the second line, one line skip down";
    EXPECT_FALSE(lit(10, 22)) << "without the space it wrapped at";

    PaintText plain = text;
    plain.runs.clear();
    plain.size = 20;
    EXPECT_EQ(RenderTextMask(faces, plain).alpha, mask.alpha) << "one style: the same as a plain text";
    EXPECT_TRUE(RenderTextMask(faces, plain).rgb.empty());
}

TEST(RichText, TheMaskKeyTellsRunsApart) {
    PaintText a;
    a.text = "xy";
    a.runs = {{"x", 14, false, false, RED}, {"y", 14, false, false, WHITE}};
    PaintText b = a;
    b.runs = {{"xy", 14, false, false, RED}};
    PaintText c = a;
    c.runs[1].color = RED;
    EXPECT_NE(TextMaskKey(a), TextMaskKey(b));
    EXPECT_NE(TextMaskKey(a), TextMaskKey(c));
}

}  // namespace
}  // namespace slidekit::platform
