/*
 * Takes shared ownership of the driver's reader and refuses nested results; GetData throws for
 * whatever index it is given, without checking it.
 */
#include "persistence/SqliteDataReader.h"

#include <sqlite3.h>

namespace slidekit::persistence {

SqliteDataReader::SqliteDataReader(std::shared_ptr<SqliteStatementReader> sqliteDataReader)
    : sqliteDataReader(std::move(sqliteDataReader)) {}

IDataReader& SqliteDataReader::GetData(int i) const {
    throw SqliteError(SQLITE_MISUSE, "GetData: column " + std::to_string(i) + " cannot hold a nested result in SQLite");
}

}  // namespace slidekit::persistence
