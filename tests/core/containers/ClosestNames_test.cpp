#include "core/containers/ClosestNames.h"

#include <gtest/gtest.h>

namespace slidekit::core {
namespace {

TEST(ClosestNames, OffersTheNearestFewAndNothingFarOff) {
    const std::vector<std::string> names = {"Puzzle", "UI/LevelPanel", "Puzzles", "Menu", "puzzle", "Pause", "LevelPanel"};
    struct Case {
        std::string asked;
        std::vector<std::string> closest;
    } cases[] = {
        {"Puzle", {"Puzzle", "puzzle", "Puzzles"}},  // the same letter case ranks first
        {"PUZZLE", {"Puzzle", "puzzle", "Puzzles"}},  // letter case is no edit
        {"LevelPanle", {"LevelPanel"}},
        {"Men", {"Menu"}},
        {"Shop", {}},  // short names do not match whatever is short
        {"Puzzle", {"puzzle", "Puzzles"}},  // the name itself is not its own suggestion
    };
    for (const auto& c : cases) EXPECT_EQ(ClosestNames(c.asked, names), c.closest) << c.asked;
    EXPECT_EQ(ClosestNamesText("Men", names), " (closest: 'Menu')");
    EXPECT_EQ(ClosestNamesText("Shop", names), "");
}

}  // namespace
}  // namespace slidekit::core
