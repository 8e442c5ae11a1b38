/*
 * Checks how board text, tile lists and exit names become the values the solvers take. Block
 * boards come either as 36 grid cells, read from the top row down, or as numbers; the parsed
 * boards are compared with known words, passed to CheckBoard or solved. Bad text runs through a
 * table of cases, each matched to a fragment of the error string that the parser fills in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/AISystem.h"
#include "solvers/BoardText.h"

namespace slidekit::solvers {
namespace {

using Words = std::vector<std::int64_t>;

TEST(BoardTextTest, GridAndWordsDescribeTheSameBoard) {
    // The second worked board: lead at (1,3)-(2,3), a vertical block of three at x = 4 from y = 2.
    const char* grid =
        "......"
        "......"
        "...B.."
        "AA.B.."
        "...B.."
        "......";
    std::string error;
    auto fromGrid = ParseBlockBoard(grid, error);
    ASSERT_TRUE(fromGrid) << error;
    // B's first cell is read before A's, so it is block 1.
    EXPECT_EQ(*fromGrid, (Words{3670276, 2204, 723}));
    // Commas and spaces both separate words, and the blocks keep the order given, unlike the grid
    // above.
    auto fromWords = ParseBlockBoard("3670276, 723 2204", error);
    ASSERT_TRUE(fromWords) << error;
    EXPECT_EQ(*fromWords, (Words{3670276, 723, 2204}));
}

TEST(BoardTextTest, GridKindsOfBlocks) {
    std::string error;
    auto board = ParseBlockBoard(
        "AA.x.. "
        "AA.... "
        "...... "
        "..CCC. "
        "...... "
        "......",
        error);
    ASSERT_TRUE(board) << error;
    ASSERT_EQ(board->size(), 4u);
    // A block is placed by its lowest left cell: the square fills rows y = 6 and 5, hence y = 5.
    EXPECT_EQ((*board)[1], CompressBlock(1, 5, 2, true, true, true));
    // The x marks a block of one cell, which a lone C may not do; see SingleCellBlock below.
    EXPECT_EQ((*board)[2], CompressBlock(4, 6, 1, false, false, false));
    EXPECT_EQ((*board)[3], CompressBlock(3, 3, 3, true, false, false));
    EXPECT_EQ(CheckBoard(*board), "");
}

TEST(BoardTextTest, FiftyOneMoveLevel) {
    std::string error;
    auto board = ParseBlockBoard("BCDDE.BCF.EGB.FAAGHHHI.G..JIKKLLJMM.", error);
    ASSERT_TRUE(board) << error;
    ASSERT_EQ(CheckBoard(*board), "");
    AISystem ai;
    // Each entry is one slide, however far; the default step limit must reach 51 for this to pass.
    EXPECT_EQ(ai.FindPerfectSteps(*board, static_cast<int>(OutDirection::Right)).size(), 51u);
}

struct BadText {
    const char* name;
    const char* text;
    const char* reason;
};

class BoardTextBadTest : public ::testing::TestWithParam<BadText> {};

TEST_P(BoardTextBadTest, SaysWhy) {
    std::string error;
    EXPECT_FALSE(ParseBlockBoard(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// BentBlock puts C at columns 5 and 6 of the top row and column 6 of the next; GapInBlock leaves
// column 5 empty between two Cs. The run of nines exceeds a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoardTextBadTest,
    ::testing::Values(BadText{"Empty", "  ", "empty"}, BadText{"ShortGrid", "AA....", "36 cells"},
                      BadText{"UnknownCell", "AA..?.............................. .", "'?'"},
                      BadText{"NoLead", "BB..................................", "no lead block"},
                      BadText{"SingleCellBlock", "AA..C...............................", "single cell"},
                      BadText{"BentBlock", "AA..CC.....C........................", "neither a straight line"},
                      BadText{"GapInBlock", "AA.C.C..............................", "neither a straight line"},
                      BadText{"WordNotANumber", "260,7-23", "not a whole number"},
                      BadText{"WordOutOfRange", "260 99999999999999999999", "in range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardTextTest, TilesAndExitSides) {
    std::string error;
    EXPECT_EQ(ParseTiles("4 1 3 7 2 6 5 8 0", error), (std::vector<int>{4, 1, 3, 7, 2, 6, 5, 8, 0}));
    EXPECT_EQ(ParseTiles("1,2, 3,0", error), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(ParseTiles("1 2 three 0", error));
    EXPECT_NE(error.find("'three'"), std::string::npos);
    EXPECT_EQ(ParseOutDirection("up"), OutDirection::Up);
    EXPECT_EQ(ParseOutDirection("down"), OutDirection::Down);
    // Names are matched by case, so a capital letter is refused.
    EXPECT_EQ(ParseOutDirection("Right"), std::nullopt);
}

}  // namespace
}  // namespace slidekit::solvers
