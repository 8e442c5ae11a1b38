/*
 * Turns each .sql file of the databases folder into a SQLite file by running its whole text on a
 * new connection. The database grows under a temporary name beside its target and is renamed once
 * the text has run and the connection is closed. The first error stops the run; databases finished
 * before it stay.
 */
#include "persistence/SeedDatabases.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "persistence/Sqlite.h"

namespace slidekit::persistence {

namespace fs = std::filesystem;

void BuildDatabaseFromSql(const std::string& sql, const std::string& what, const fs::path& output) {
    std::error_code ec;
    // The error is not tested here: without the folder, Open fails below and that is reported.
    fs::create_directories(output.parent_path(), ec);
    const fs::path building = output.string() + ".building";
    // A leftover from an interrupted build would be opened as an existing database, and the SQL
    // would run on top of its tables.
    fs::remove(building, ec);
    try {
        SqliteConnection connection(building.string());
        connection.Open();
        auto reader = connection.CreateCommand(sql)->ExecuteReader();
        // A SELECT in the text only pauses the run; go on to the end.
        while (reader->NextResult()) {
        }
        // The reader goes first: a statement still alive would delay the release of the file
        // beyond Close, and the rename comes next.
        reader.reset();
        connection.Close();
    } catch (const std::exception& e) {
        fs::remove(building, ec);
        throw SeedDatabaseError(what + ": " + e.what());
    }
    fs::rename(building, output, ec);
    if (ec) {
        fs::remove(building, ec);
        throw SeedDatabaseError(what + ": cannot write '" + output.string() + "'");
    }
}

std::vector<fs::path> BuildSeedDatabases(const fs::path& sourceFolder, const fs::path& streamingFolder) {
    const fs::path folder = sourceFolder / "databases";
    std::vector<fs::path> sqlFiles;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".sql") sqlFiles.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the build order repeatable.
    std::sort(sqlFiles.begin(), sqlFiles.end());

    std::vector<fs::path> built;
    for (const fs::path& file : sqlFiles) {
        const std::string what = "databases/" + file.filename().string();
        const fs::path output = streamingFolder / (file.stem().string() + ".db");
        if (fs::exists(output, ec))
            // Named as the developer has it: the output may be a temporary copy.
            throw SeedDatabaseError(what + ": 'streaming/" + output.filename().string() +
                                    "' provides the same database already; keep only one of the two");
        std::ifstream in(file, std::ios::binary);
        if (!in) throw SeedDatabaseError(what + ": cannot read the file");
        std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        BuildDatabaseFromSql(sql, what, output);
        built.push_back(output);
    }
    return built;
}

}  // namespace slidekit::persistence
