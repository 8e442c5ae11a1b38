#pragma once
// One named database. Running SQL on a database that is not connected throws
// std::logic_error; SQL that fails is logged and gives a null reader.
#include <memory>
#include <string>
#include <vector>

#include "persistence/DbValue.h"
#include "persistence/IDataReader.h"
#include "persistence/IQuery.h"

namespace slidekit::persistence {

class IDatabase {
public:
    virtual ~IDatabase() = default;

    virtual const std::string& Name() const = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    // `parameters` fill the "?" placeholders of the text in order, as bound values:
    // the way to pass text that comes from the player.
    virtual std::shared_ptr<IDataReader> ExecuteQuery(IQuery& query, const std::vector<DbValue>& parameters) = 0;
    virtual std::shared_ptr<IDataReader> ExecuteString(const std::string& queryStr,
                                                       const std::vector<DbValue>& parameters) = 0;
    virtual void ClearTables() = 0;

    std::shared_ptr<IDataReader> ExecuteQuery(IQuery& query) { return ExecuteQuery(query, {}); }
    std::shared_ptr<IDataReader> ExecuteString(const std::string& queryStr) { return ExecuteString(queryStr, {}); }
};

}  // namespace slidekit::persistence
