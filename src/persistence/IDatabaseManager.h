#pragma once
// The database module as scripts see it.
#include <memory>
#include <string>
#include <vector>

#include "persistence/IDatabase.h"

namespace slidekit::persistence {

class IDatabaseManager {
public:
    virtual ~IDatabaseManager() = default;

    virtual void AddDatabase(std::shared_ptr<IDatabase> database) = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    // Null (with an information line) for a name that was never added.
    virtual std::shared_ptr<IDatabase> GetDatabase(const std::string& databaseName) = 0;
    virtual std::shared_ptr<IDataReader> ExecuteQuery(const std::string& databaseName, IQuery& query,
                                                      const std::vector<DbValue>& parameters) = 0;

    std::shared_ptr<IDataReader> ExecuteQuery(const std::string& databaseName, IQuery& query) {
        return ExecuteQuery(databaseName, query, {});
    }
};

}  // namespace slidekit::persistence
