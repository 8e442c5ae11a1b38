/*
 * Checks that cached tables come back byte for byte and that a file which is cut, altered or made
 * for another key is turned down. The first tests write random tables into a temporary folder,
 * harm the file in place and read it into zeroed tables of the same sizes. The later ones go
 * through TileSearch::RefreshCache, which answers true when it could read the folder's cache and
 * false when it could not. Byte offsets in the tests follow the file's order: an 8-byte mark, 4
 * bytes, the key, the tables and a 32-byte digest.
 */
#include "solvers/TilePatternCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "solvers/TileSearch.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::solvers {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> KEY = {6, 1, 5, 6, 9, 10, 13, 3, 2, 3, 4};

std::vector<std::vector<std::uint8_t>> RandomTables() {
    std::mt19937 rng(7);
    std::vector<std::vector<std::uint8_t>> tables;
    // A large table, one of odd length and one of a single byte, 5038 bytes together, so table
    // borders fall at uneven offsets.
    for (std::size_t size : {5000u, 37u, 1u}) {
        std::vector<std::uint8_t> table(size);
        for (auto& b : table) b = static_cast<std::uint8_t>(rng());
        tables.push_back(std::move(table));
    }
    return tables;
}

void Write(const fs::path& path, const std::vector<std::vector<std::uint8_t>>& tables,
           const std::vector<std::uint8_t>& key = KEY) {
    std::vector<std::span<const std::uint8_t>> spans(tables.begin(), tables.end());
    TilePatternCache::Write(path.string(), key, spans);
}

// Reads into tables of the given sizes; the tables read when it succeeds.
bool Read(const fs::path& path, std::vector<std::vector<std::uint8_t>>& tables,
          const std::vector<std::uint8_t>& key = KEY) {
    // The vectors are filled through these spans, so the caller's tables must already have the
    // sizes the file is expected to hold.
    std::vector<std::span<std::uint8_t>> spans(tables.begin(), tables.end());
    return TilePatternCache::Read(path.string(), key, spans);
}

std::vector<std::vector<std::uint8_t>> SizedLike(const std::vector<std::vector<std::uint8_t>>& tables) {
    std::vector<std::vector<std::uint8_t>> empty;
    for (const auto& t : tables) empty.emplace_back(t.size(), 0);
    return empty;
}

std::string Bytes(const fs::path& path) { return testing::ReadFile(path); }
void Replace(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the new bytes are in the file
    // before anything reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(TilePatternCache, ReadGivesBackTheTablesWritten) {
    testing::TempDir dir;
    const auto tables = RandomTables();
    Write(dir / "cache.bin", tables);
    auto read = SizedLike(tables);
    ASSERT_TRUE(Read(dir / "cache.bin", read));
    EXPECT_EQ(read, tables);
    // Written again over itself: still whole.
    Write(dir / "cache.bin", tables);
    // `read` already holds the right values from before, so only the returned true speaks for the
    // second write.
    EXPECT_TRUE(Read(dir / "cache.bin", read));
}

TEST(TilePatternCache, FilesThatAreNotThisWholeCacheAreRefused) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        // Cases that leave the file alone give another key here and so must fail on the key alone.
        std::vector<std::uint8_t> key = KEY;
    };
    // With the 11-byte key the header takes 23 bytes and the file 23 + 5038 + 32 = 5093. Offset 23
    // + 2500 lies inside the first table, and 5093 - 33 = 5060 is the lone byte of the third, just
    // ahead of the digest.
    const std::size_t header = 8 + 4 + KEY.size();
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }},
        {"empty", [](const fs::path& p) { Replace(p, ""); }},
        {"cut after the header", [&](const fs::path& p) { Replace(p, Bytes(p).substr(0, header)); }},
        {"last byte cut", [](const fs::path& p) { auto b = Bytes(p); b.pop_back(); Replace(p, b); }},
        {"one byte more", [](const fs::path& p) { Replace(p, Bytes(p) + "x"); }},
        {"a table byte changed", [&](const fs::path& p) { auto b = Bytes(p); b[header + 2500] ^= 1; Replace(p, b); }},
        {"the last table's byte changed",
         [](const fs::path& p) { auto b = Bytes(p); b[b.size() - 33] ^= 0x80; Replace(p, b); }},
        {"a digest byte changed", [](const fs::path& p) { auto b = Bytes(p); b.back() ^= 1; Replace(p, b); }},
        {"another format mark", [](const fs::path& p) { auto b = Bytes(p); b[7] ^= 1; Replace(p, b); }},
        {"another key of the same length", [](const fs::path&) {}, {6, 1, 5, 6, 9, 10, 14, 3, 2, 3, 4}},
        {"a shorter key", [](const fs::path&) {}, {6, 1, 5, 6, 9, 10, 13}},
        {"a folder in its place", [](const fs::path& p) { fs::remove(p); fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const auto tables = RandomTables();
        Write(dir / "cache.bin", tables);
        c.damage(dir / "cache.bin");
        auto read = SizedLike(tables);
        EXPECT_FALSE(Read(dir / "cache.bin", read, c.key)) << c.what;
    }
}

TEST(TilePatternCache, WriteIntoAMissingFolderThrows) {
    testing::TempDir dir;
    EXPECT_THROW(Write(dir / "no such folder" / "cache.bin", RandomTables()), std::system_error);
    EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

// The five-tile set keeps this quick; the six-tile set goes through the same code.
const TileSearchLimits SMALL_SET{.maxTableBytes = TileSearch::SmallPatternDatabaseBuildBytes()};
// Its three tables in the file: an entry per placement of five tiles, four bits each.
constexpr std::size_t SMALL_SET_TABLE_BYTES = 3 * (16 * 15 * 14 * 13 * 12 / 2);

fs::path OnlyFile(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    // An empty path stands for no file as well as for several, so a temporary file left beside the
    // cache fails the test too.
    return files.size() == 1 ? files[0] : fs::path();
}

TEST(TilePatternCache, SearchCacheIsBuiltOnceAndRebuiltWhenDamaged) {
    testing::TempDir dir;
    EXPECT_FALSE(TileSearch::RefreshCache(dir.Path().string(), SMALL_SET)) << "nothing to read yet";
    const fs::path file = OnlyFile(dir.Path());
    ASSERT_FALSE(file.empty()) << "one cache file, and no temporary one left";
    const std::string whole = Bytes(file);
    // The key is 18 bytes here, six for each table, so the file is 30 + 786240 + 32 = 786302
    // bytes.
    EXPECT_EQ(whole.size(), 8 + 4 + 3 * 6 + SMALL_SET_TABLE_BYTES + 32);
    EXPECT_TRUE(TileSearch::RefreshCache(dir.Path().string(), SMALL_SET));

    std::string damaged = whole;
    // Offset 393151 falls in the second table, so the header still matches and only the content is
    // wrong.
    damaged[whole.size() / 2] ^= 4;
    Replace(file, damaged);
    EXPECT_FALSE(TileSearch::RefreshCache(dir.Path().string(), SMALL_SET));
    EXPECT_EQ(Bytes(file), whole) << "the rebuilt copy is the same as the first";
    // Keeps the first 262100 bytes: the full header and all but the last ten bytes of the first
    // table.
    Replace(file, whole.substr(0, whole.size() / 3));
    EXPECT_FALSE(TileSearch::RefreshCache(dir.Path().string(), SMALL_SET));
    EXPECT_EQ(Bytes(file), whole);
    EXPECT_TRUE(TileSearch::RefreshCache(dir.Path().string(), SMALL_SET));
}

TEST(TilePatternCache, SearchCacheThatCannotBeWrittenIsLoggedAndSkipped) {
    testing::TempDir dir;
    const fs::path notAFolder = dir.Write("plain.txt", "a file, not a folder");
    testing::LogCapture log;
    EXPECT_FALSE(TileSearch::RefreshCache(notAFolder.string(), SMALL_SET));
    bool named = false;
    for (const auto& record : log->Records())
        named |= record.level == platform::LogLevel::Warning && record.message.find(notAFolder.string()) != std::string::npos;
    EXPECT_TRUE(named) << "a warning names the cache file";
    EXPECT_EQ(testing::ReadFile(notAFolder), "a file, not a folder");
}

}  // namespace
}  // namespace slidekit::solvers
