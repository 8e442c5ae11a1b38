/*
 * Keeps databases in a map keyed by their own names and forwards SQL to the one named by the
 * caller. OnLoad fills the map, Connect and Disconnect walk it in the order of adding, and both
 * Execute methods go through GetDatabase.
 */
#include "persistence/DatabaseManager.h"

#include "persistence/SqliteDatabase.h"
#include "platform/DataFolders.h"
#include "platform/LogConsole.h"

namespace slidekit::persistence {

namespace Log = platform::Log;

// Only registers the two databases and calls no Connect here; SQL run before a database is
// connected throws std::logic_error.
void DatabaseManager::OnLoad() {
    auto userData = std::make_shared<SqliteDatabase>("userData", platform::WritableDataFolder());
    auto levelsData = std::make_shared<SqliteDatabase>("levelsData", std::nullopt);
    AddDatabase(userData);
    AddDatabase(levelsData);
    ModuleBase::OnLoad();
}

// Disconnects but leaves the map filled, so lookups by name still succeed afterwards.
void DatabaseManager::OnTearDown() { Disconnect(); }

void DatabaseManager::AddDatabase(std::shared_ptr<IDatabase> database) {
    if (!database) return;
    // An own copy, so the key does not depend on the object whose pointer is moved into the map
    // below.
    const std::string name = database->Name();
    if (databaseMap.ContainsKey(name)) {
        Log::Error("已经包含这个数据库！！！" + name);
        return;
    }
    databaseMap.Add(name, std::move(database));
}

void DatabaseManager::Connect() {
    // An exception from one database ends the loop, leaving the later ones untouched.
    for (const auto& [name, database] : databaseMap) database->Connect();
}

void DatabaseManager::Disconnect() {
    for (const auto& [name, database] : databaseMap) database->Disconnect();
}

std::shared_ptr<IDatabase> DatabaseManager::GetDatabase(const std::string& databaseName) {
    if (const auto* database = databaseMap.Find(databaseName)) return *database;
    Log::Info("没有这个数据库！！！" + databaseName);
    return nullptr;
}

std::shared_ptr<IDataReader> DatabaseManager::ExecuteQuery(const std::string& databaseName, IQuery& query,
                                                           const std::vector<DbValue>& parameters) {
    auto database = GetDatabase(databaseName);
    // A null result has two causes: an unknown name or SQL that failed.
    return database ? database->ExecuteQuery(query, parameters) : nullptr;
}

std::shared_ptr<IDataReader> DatabaseManager::ExecuteString(const std::string& databaseName,
                                                            const std::string& queryStr,
                                                            const std::vector<DbValue>& parameters) {
    auto database = GetDatabase(databaseName);
    return database ? database->ExecuteString(queryStr, parameters) : nullptr;
}

std::vector<std::shared_ptr<IDatabase>> DatabaseManager::Databases() const {
    std::vector<std::shared_ptr<IDatabase>> out;
    for (const auto& [name, database] : databaseMap) out.push_back(database);
    return out;
}

}  // namespace slidekit::persistence
