// The pattern databases built by threads sharing each layer are those one thread builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "solvers/TileSearch.h"
#include "support/TempDir.h"

namespace slidekit::solvers {
namespace {

namespace fs = std::filesystem;

// The cache file a build writes into an empty folder: the tables and their checksum.
std::string BuiltTables(const fs::path& folder, unsigned threads) {
    const TileSearchLimits limits{.maxTableBytes = TileSearch::SmallPatternDatabaseBuildBytes(),
                                  .buildThreads = threads};
    EXPECT_FALSE(TileSearch::RefreshCache(folder.string(), limits)) << "the folder had no cache to read";
    std::string bytes;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += testing::ReadFile(entry.path());
    return bytes;
}

TEST(TilePatternBuild, ThreadsSharingTheLayersBuildTheSameTablesAsOne) {
    testing::TempDir one, four;
    const std::string alone = BuiltTables(one.Path(), 1);
    ASSERT_GT(alone.size(), 3u * (16 * 15 * 14 * 13 * 12 / 2)) << "three five-tile tables";
    EXPECT_TRUE(BuiltTables(four.Path(), 4) == alone) << "four threads built other tables";
}

}  // namespace
}  // namespace slidekit::solvers
