#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/modules/ModuleBase.h"
#include "core/containers/OrderedDictionary.h"
#include "persistence/IDatabaseManager.h"

namespace slidekit::persistence {

// Creates and keeps the game's two databases, "userData" and "levelsData", and
// runs SQL on them by name. Loaded before the default-priority modules.
class DatabaseManager : public core::ModuleBase, public IDatabaseManager {
public:
    std::int32_t Priority() const override { return -100; }
    void OnLoad() override;
    void OnTearDown() override;

    void AddDatabase(std::shared_ptr<IDatabase> database) override;
    void Connect() override;
    void Disconnect() override;
    std::shared_ptr<IDatabase> GetDatabase(const std::string& databaseName) override;
    using IDatabaseManager::ExecuteQuery;
    std::shared_ptr<IDataReader> ExecuteQuery(const std::string& databaseName, IQuery& query,
                                              const std::vector<DbValue>& parameters) override;
    std::shared_ptr<IDataReader> ExecuteString(const std::string& databaseName, const std::string& queryStr,
                                               const std::vector<DbValue>& parameters = {});

    // The databases in the order they were added.
    std::vector<std::shared_ptr<IDatabase>> Databases() const;

private:
    core::OrderedDictionary<std::string, std::shared_ptr<IDatabase>> databaseMap;
};

}  // namespace slidekit::persistence
