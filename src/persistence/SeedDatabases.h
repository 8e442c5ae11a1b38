#pragma once
// Builds a game's packaged seed databases from SQL when the game is packed:
// every <source>/databases/<name>.sql becomes <StreamingAssets>/<name>.db.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace slidekit::persistence {

// A seed database that cannot be built; the message names the .sql file.
class SeedDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds every database of `sourceFolder`/databases into `streamingFolder` and
// returns the files written, in name order. A database that a copied file of the
// same name already provides is an error.
std::vector<std::filesystem::path> BuildSeedDatabases(const std::filesystem::path& sourceFolder,
                                                      const std::filesystem::path& streamingFolder);

// Runs the whole SQL text on a new database and moves it to `output` (a
// single file, no journal beside it). On failure nothing is left at `output`.
// `what` names the SQL in messages.
void BuildDatabaseFromSql(const std::string& sql, const std::string& what, const std::filesystem::path& output);

}  // namespace slidekit::persistence
