#include "platform/render/ErrorPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/SoftwarePainter.h"
#include "platform/sdl/TtfFonts.h"
#include "support/PaintedPixels.h"

namespace slidekit::platform {
namespace {

TEST(ErrorPanel, TabsBecomeSpacesToTheNextStopOfTheirLine) {
    const struct {
        std::string text, expanded;
    } cases[] = {
        {"\tscripts/Main.lua:3: in main chunk", "    scripts/Main.lua:3: in main chunk"},
        {"a\tb", "a   b"},
        {"abcd\te", "abcd    e"},
        {"ab\t\tc", "ab      c"},
        {"stack traceback:\n\tx", "stack traceback:\n    x"},
        {"关卡\tx", "关卡  x"},  // a character is one column, whatever its bytes
        {"no tabs", "no tabs"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandTabs(c.text), c.expanded) << c.text;
}

std::vector<std::uint8_t> Panel(const std::string& text) {
    SoftwarePainter painter(std::make_unique<TtfFonts>());
    return testing::PaintedPixels(painter, 240, 60, [&](IPainter& p) { PaintErrorPanel(p, text, 0, 0, 240, 60); });
}

// A traceback's indent shows as the blank it stands for, never as the box of a
// character the font lacks.
TEST(ErrorPanel, ATracebacksTabsShowAsBlankIndents) {
    const std::string traceback = "stack traceback:\n\tscripts/Main.lua:3: in main chunk";
    const auto panel = Panel(traceback);
    EXPECT_EQ(panel, Panel("stack traceback:\n    scripts/Main.lua:3: in main chunk"));
    EXPECT_NE(panel, Panel("stack traceback:\n\u25A1   scripts/Main.lua:3: in main chunk")) << "a box would show";
}

}  // namespace
}  // namespace slidekit::platform
