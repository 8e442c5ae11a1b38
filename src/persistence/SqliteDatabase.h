#pragma once
#include <optional>

#include "persistence/IDatabase.h"
#include "persistence/Sqlite.h"

namespace slidekit::persistence {

// A database file in the writable data folder, seeded once from the file of the
// same name in the packaged data folder. Connections use SQLite's write-ahead log
// with full syncs, so a crash never leaves a damaged file.
class SqliteDatabase : public IDatabase {
public:
    // Seeds the working file when absent. Throws when the name is not a plain file
    // name, or when the packaged file cannot be read or the working file written;
    // an interrupted copy leaves no working file. `path` has no effect.
    SqliteDatabase(std::string dbName, std::optional<std::string> path);
    ~SqliteDatabase() override;

    const std::string& Name() const override { return name; }
    void Connect() override;
    void Disconnect() override;
    using IDatabase::ExecuteQuery;
    using IDatabase::ExecuteString;
    std::shared_ptr<IDataReader> ExecuteQuery(IQuery& query, const std::vector<DbValue>& parameters) override;
    std::shared_ptr<IDataReader> ExecuteString(const std::string& queryString,
                                               const std::vector<DbValue>& parameters) override;
    void ClearTables() override;

    const std::string& ConnectionPath() const { return connectionPath; }
    const std::string& WorkingPath() const { return workingPath; }
    bool IsConnected() const { return connection && connection->IsOpen(); }

private:
    std::shared_ptr<IDataReader> Run(const std::string& text, const std::vector<DbValue>& parameters,
                                     const std::string& errorPrefix);

    std::shared_ptr<SqliteConnection> connection;
    std::shared_ptr<SqliteCommand> command;
    std::shared_ptr<IDataReader> reader;
    std::string name;
    std::string connectionPath;
    std::string workingPath;
};

}  // namespace slidekit::persistence
