// IDatabase for scripts (what DatabaseManager:GetDatabase returns). The values
// table fills the "?" placeholders of the SQL as bound values.
#include "persistence/IDatabase.h"
#include "persistence/SqliteQuery.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaBind.h"

namespace slidekit::persistence {

namespace {

using script::Args;

// Lets Lua scripts open, close, clear and query a single database object. The query functions read
// the SQL first, turn the optional values table into bound values checked against that SQL, and
// only then run it. The resulting reader goes back to the script through PushReader, which hands
// over its shared ownership, so the script can go on reading after the call returns.
int PushReader(lua_State* L, std::shared_ptr<IDataReader> reader) {
    script::PushShared(L, std::move(reader));
    return 1;
}

int Name(lua_State* L) {
    const std::string& name = Args(L).Self<IDatabase>().Name();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}
int Connect(lua_State* L) {
    Args(L).Self<IDatabase>().Connect();
    return 0;
}
int Disconnect(lua_State* L) {
    Args(L).Self<IDatabase>().Disconnect();
    return 0;
}
int ExecuteQuery(lua_State* L) {
    Args args(L);
    auto& database = args.Self<IDatabase>();
    auto& query = *args.Object<SqliteQuery>(2, "query");
    // The query's text is passed along so that BoundValues can compare the number of values with
    // the placeholders. Arguments are evaluated before the call, so a table with too many values
    // is refused before the database sees the query.
    return PushReader(L, database.ExecuteQuery(query, glue::BoundValues(args, L, 3, query.Text())));
}
int ExecuteString(lua_State* L) {
    Args args(L);
    auto& database = args.Self<IDatabase>();
    std::string sql = args.String(2, "queryString");
    // The same string is counted and run. For "WHERE level = ?" the table {3} binds one value,
    // while {3, 4} is refused.
    return PushReader(L, database.ExecuteString(sql, glue::BoundValues(args, L, 3, sql)));
}
int ClearTables(lua_State* L) {
    Args(L).Self<IDatabase>().ClearTables();
    return 0;
}

const luaL_Reg methods[] = {
    {"Connect", Connect},
    {"Disconnect", Disconnect},
    {"ExecuteQuery", ExecuteQuery},
    {"ExecuteString", ExecuteString},
    {"ClearTables", ClearTables},
    {nullptr, nullptr},
};
// Name is a property, so it is kept out of the method list.
const luaL_Reg properties[] = {{"Name", Name}, {nullptr, nullptr}};

const script::FunctionDoc docs[] = {
    {"Connect", "", "", "Opens the database."},
    {"Disconnect", "", "", "Closes it."},
    {"ExecuteQuery", "query: SqliteQuery, values: table?", "IDataReader?", "Runs the query; values fill its ? placeholders."},
    {"ExecuteString", "queryString: string, values: table?", "IDataReader?", "Runs SQL text."},
    {"ClearTables", "", "", "Deletes every row of every table."},
    {"Name", "", "string", "The database's name."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenDatabase(lua_State* L) {
    script::RegisterClass<IDatabase>(L, script::ClassDef{"IDatabase", methods, properties, nullptr, nullptr, docs});
}

}  // namespace slidekit::persistence
