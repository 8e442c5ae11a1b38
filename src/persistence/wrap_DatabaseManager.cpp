// DatabaseManager for scripts, reached as Modules.databaseManager.
//   local db = Modules.databaseManager
//   db:Connect()
//   local reader = db:ExecuteString("userData", "SELECT best FROM Progress WHERE level = ?", {3})
#include "core/modules/ModuleManager.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SqliteQuery.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::persistence {

namespace {

using script::Args;

// Gives Lua scripts the database manager, through which they open and close the databases, add or
// fetch one, and run SQL on one by name. The manager itself is reached through a static property
// of Modules, while databases and readers are pushed as shared objects that a script can hold on
// to. The query functions differ from those of a single database by a leading database name, which
// moves the later arguments one place on. The last function registers the whole persistence group.
DatabaseManager& Self(const Args& args) { return args.Self<DatabaseManager>(); }

int PushDatabase(lua_State* L, std::shared_ptr<IDatabase> database) {
    script::PushShared(L, std::move(database));
    return 1;
}
int PushReader(lua_State* L, std::shared_ptr<IDataReader> reader) {
    script::PushShared(L, std::move(reader));
    return 1;
}

int AddDatabase(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    auto* database = args.Object<IDatabase>(2, "database");
    // Databases reach scripts shared; the manager shares them in turn.
    script::HostObject host;
    // Reads the same argument again, this time for the owner that keeps the object alive; the
    // typed pointer above carries no ownership.
    script::detail::ToHost(L, 2, host);
    // This shared_ptr constructor joins the ownership of host.keep but points at the database.
    // Building one from the bare pointer instead would start a second reference count and delete
    // the object twice.
    manager.AddDatabase(std::shared_ptr<IDatabase>(host.keep, database));
    return 0;
}
int Connect(lua_State* L) {
    Self(Args(L)).Connect();
    return 0;
}
int Disconnect(lua_State* L) {
    Self(Args(L)).Disconnect();
    return 0;
}
int GetDatabase(lua_State* L) {
    Args args(L);
    return PushDatabase(L, Self(args).GetDatabase(args.String(2, "databaseName")));
}
int ExecuteQuery(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    std::string name = args.String(2, "databaseName");
    auto& query = *args.Object<SqliteQuery>(3, "query");
    // The values are at 4 because the manager, the database name and the query take 1 to 3.
    return PushReader(L, manager.ExecuteQuery(name, query, glue::BoundValues(args, L, 4, query.Text())));
}
int ExecuteString(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    std::string name = args.String(2, "databaseName");
    std::string sql = args.String(3, "queryStr");
    // In db:ExecuteString("userData", sql, {3}) the name is argument 2, the SQL 3 and the table
    // {3} argument 4.
    return PushReader(L, manager.ExecuteString(name, sql, glue::BoundValues(args, L, 4, sql)));
}

// Looks the module up on each read of the property instead of storing it, so a script that reads
// it again after start-up gets the manager. It is pushed as a plain pointer, so holding it gives a
// script no share in its lifetime.
int ModulesDatabaseManager(lua_State* L) {
    script::PushObject(L, core::ModuleManager::GetModule<DatabaseManager>());
    return 1;
}

const luaL_Reg methods[] = {
    {"AddDatabase", AddDatabase},
    {"Connect", Connect},
    {"Disconnect", Disconnect},
    {"GetDatabase", GetDatabase},
    {"ExecuteQuery", ExecuteQuery},
    {"ExecuteString", ExecuteString},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"AddDatabase", "database: IDatabase", "", "Adds a database under its name."},
    {"Connect", "", "", "Opens every database."},
    {"Disconnect", "", "", "Closes every database."},
    {"GetDatabase", "databaseName: string", "IDatabase?", "The database of that name (\"userData\", \"levelsData\")."},
    {"ExecuteQuery", "databaseName: string, query: SqliteQuery, values: table?", "IDataReader?", "Runs the query on the named database; values fill its ? placeholders."},
    {"ExecuteString", "databaseName: string, queryStr: string, values: table?", "IDataReader?", "Runs SQL text on the named database."},
    {nullptr, nullptr, nullptr, nullptr},
};

// Passed by address when the property is added; being at namespace scope, it stays valid for the
// whole run.
const script::FunctionDoc moduleDoc = {"databaseManager", "", "DatabaseManager?", "The two databases (nil before start-up)."};

}  // namespace

void OpenDatabaseManager(lua_State* L) {
    script::RegisterClass<DatabaseManager>(L, script::ClassDef{"DatabaseManager", methods, nullptr, nullptr, nullptr, docs});
    script::AddStaticProperty(L, "Modules", "databaseManager", ModulesDatabaseManager, &moduleDoc);
}

// A new persistence class needs its opener called here, or scripts set up through this function
// will not have it.
void OpenPersistence(lua_State* L) {
    OpenType(L);
    OpenSqliteQuery(L);
    OpenDataReader(L);
    OpenDatabase(L);
    OpenDatabaseManager(L);
    OpenDataReaderUtility(L);
    OpenJsonUtility(L);
}

}  // namespace slidekit::persistence
