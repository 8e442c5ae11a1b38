// SqliteQuery for scripts: SqliteQuery.New() makes an inactive query; clause
// methods chain and return a new copy, or nil when the query is not active.
//   local q = SqliteQuery.New()
//   q:Active():Select({"id", "name"}):From("Level"):Where("id = ?")
//   local reader = db:ExecuteQuery(q, {3}); q:Dispose()
#include "persistence/SqliteQuery.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaBind.h"

namespace slidekit::persistence {

namespace {

using script::Args;
using glue::Fragment;

// Turns what a clause method returned into one Lua value: a set ref becomes a new shared
// SqliteQuery built from it, a null ref becomes nil. In a chain such as q:From("Level"):Where("id
// = ?"), a nil from From makes Lua raise an error at :Where, since nil has no methods.
int PushQuery(lua_State* L, QueryRef ref) {
    if (ref)
        script::PushShared(L, std::make_shared<SqliteQuery>(*ref));
    else
        lua_pushnil(L);
    // Both branches push exactly one value, so the count holds for nil too.
    return 1;
}

// Reads no argument, because scripts call it with a dot and there is no self.
int New(lua_State* L) {
    script::PushShared(L, std::make_shared<SqliteQuery>());
    return 1;
}

// Also called with a dot, so the value sits at index 1, where the methods below have self. It is
// turned into a DbValue by its Lua type, and SqliteQuery::Quote makes the literal from that.
int Quote(lua_State* L) {
    Args args(L);
    DbValue value;
    // lua_type looks at the actual type without converting, so the string "12" stays a string. A
    // missing argument counts as nil: both leave the DbValue as default-constructed.
    switch (lua_type(L, 1)) {
        case LUA_TNIL:
        case LUA_TNONE: break;
        // Booleans are passed on as integers: true as 1, false as 0.
        case LUA_TBOOLEAN: value = DbValue(lua_toboolean(L, 1) ? 1 : 0); break;
        case LUA_TNUMBER:
            // Lua keeps integers and floats apart: 3 goes through as a 64-bit integer, 3.0 as a
            // double.
            value = lua_isinteger(L, 1) ? DbValue(static_cast<std::int64_t>(lua_tointeger(L, 1)))
                                        : DbValue(static_cast<double>(lua_tonumber(L, 1)));
            break;
        case LUA_TSTRING: value = DbValue(args.String(1, "value")); break;
        default: args.Fail(1, "value", "nil, a boolean, a number or a string");
    }
    std::string literal = SqliteQuery::Quote(value);
    // The length is passed explicitly, so a zero byte inside the literal does not end it early.
    lua_pushlstring(L, literal.data(), literal.size());
    return 1;
}

int Active(lua_State* L) { return PushQuery(L, Args(L).Self<SqliteQuery>().Active()); }

int Custom(lua_State* L) {
    Args args(L);
    // Self is argument 1 in a colon call, so the script's own arguments start at 2 here and in the
    // clauses below.
    return PushQuery(L, args.Self<SqliteQuery>().Custom(Fragment(args, L, 2, "query")));
}

// The table name is one fragment, while the columns come as a Lua table that glue::Entries reads
// from argument 3.
int CreateTable(lua_State* L) {
    Args args(L);
    auto& query = args.Self<SqliteQuery>();
    return PushQuery(L, query.CreateTable(Fragment(args, L, 2, "tableName"),
                                          glue::Entries(args, L, 3, "columnsAndTypes")));
}

int DropTable(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().DropTable(Fragment(args, L, 2, "tableName")));
}

int AlterTable(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().AlterTable(Fragment(args, L, 2, "tableName")));
}

int RenameTo(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().RenameTo(Fragment(args, L, 2, "tableName")));
}

int AddColumn(lua_State* L) {
    Args args(L);
    auto& query = args.Self<SqliteQuery>();
    // C++ leaves the order of these two argument conversions open, so neither may rely on the
    // other having run.
    return PushQuery(L, query.AddColumn(Fragment(args, L, 2, "column"), Fragment(args, L, 3, "type")));
}

int InsertInto(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().InsertInto(Fragment(args, L, 2, "tableName")));
}

// Takes one Lua table at argument 2, not a variable number of arguments; Select does the same.
int Values(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().Values(glue::Fragments(args, L, 2, "values")));
}

int Select(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().Select(glue::Fragments(args, L, 2, "columns")));
}

int From(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().From(Fragment(args, L, 2, "tableName")));
}

int Where(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().Where(Fragment(args, L, 2, "condition")));
}

int Update(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().Update(Fragment(args, L, 2, "tableName")));
}

int Set(lua_State* L) {
    Args args(L);
    // Uses glue::Entries as CreateTable does, but at index 2, as no table name comes before it.
    return PushQuery(L, args.Self<SqliteQuery>().Set(glue::Entries(args, L, 2, "columnsAndValues")));
}

int Delete(lua_State* L) { return PushQuery(L, Args(L).Self<SqliteQuery>().Delete()); }

int Like(lua_State* L) {
    Args args(L);
    return PushQuery(L, args.Self<SqliteQuery>().Like(Fragment(args, L, 2, "str")));
}

int ToString(lua_State* L) {
    // The test below asks whether there is a text at all, not whether it has characters; only a
    // missing one becomes nil.
    auto text = Args(L).Self<SqliteQuery>().ToString();
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
    return 1;
}

// Pushes no result, so a script cannot chain anything after it.
int Dispose(lua_State* L) {
    Args(L).Self<SqliteQuery>().Dispose();
    return 0;
}

// Listed under properties and not methods, so its name starts in lower case and it has no row in
// the methods table.
int IsActive(lua_State* L) {
    lua_pushboolean(L, Args(L).Self<SqliteQuery>().IsActive());
    return 1;
}

// Maps script names to the functions above; the null pair ends the list and must stay last. A new
// clause needs its function, a row here and a row in docs.
const luaL_Reg methods[] = {
    {"Active", Active},     {"Custom", Custom},     {"CreateTable", CreateTable}, {"DropTable", DropTable},
    {"AlterTable", AlterTable}, {"RenameTo", RenameTo}, {"AddColumn", AddColumn},   {"InsertInto", InsertInto},
    {"Values", Values},     {"Select", Select},     {"From", From},               {"Where", Where},
    {"Update", Update},     {"Set", Set},           {"Delete", Delete},           {"Like", Like},
    {"ToString", ToString}, {"Dispose", Dispose},   {nullptr, nullptr},
};
const luaL_Reg properties[] = {{"isActive", IsActive}, {nullptr, nullptr}};
const luaL_Reg statics[] = {{"New", New}, {"Quote", Quote}, {nullptr, nullptr}};

// Each row gives a name, its parameters, its result and a description; a '?' after the result type
// means it can be nil. The compiler does not compare these rows with the tables above, so a
// renamed or changed method has to be edited here by hand.
const script::FunctionDoc docs[] = {
    {"New", "", "SqliteQuery", "A new inactive query."},
    {"Quote", "value: nil|boolean|number|string", "string", "The value as an SQL literal."},
    {"Active", "", "SqliteQuery?", "An active copy: the clauses below build on it."},
    {"Custom", "query: string", "SqliteQuery?", "Appends SQL text as written."},
    {"CreateTable", "tableName: string, columns: table", "SqliteQuery?", "CREATE TABLE with {name, type, ...} pairs."},
    {"DropTable", "tableName: string", "SqliteQuery?", "DROP TABLE."},
    {"AlterTable", "tableName: string", "SqliteQuery?", "ALTER TABLE."},
    {"RenameTo", "tableName: string", "SqliteQuery?", "RENAME TO."},
    {"AddColumn", "column: string, type: string", "SqliteQuery?", "ADD COLUMN."},
    {"InsertInto", "tableName: string", "SqliteQuery?", "INSERT INTO."},
    {"Values", "values: table", "SqliteQuery?", "VALUES (...)."},
    {"Select", "columns: table", "SqliteQuery?", "SELECT the columns."},
    {"From", "tableName: string", "SqliteQuery?", "FROM."},
    {"Where", "condition: string", "SqliteQuery?", "WHERE."},
    {"Update", "tableName: string", "SqliteQuery?", "UPDATE."},
    {"Set", "columnsAndValues: table", "SqliteQuery?", "SET column = value, ..."},
    {"Delete", "", "SqliteQuery?", "DELETE."},
    {"Like", "str: string", "SqliteQuery?", "LIKE."},
    {"ToString", "", "string?", "The SQL text; nil when the query is not active."},
    {"Dispose", "", "", "Gives the query's text buffer back."},
    {"isActive", "", "boolean", "Whether clauses build on it."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The tables passed here have static storage, so pointers to them stay valid after this call
// returns.
void OpenSqliteQuery(lua_State* L) {
    script::RegisterClass<SqliteQuery>(L, script::ClassDef{"SqliteQuery", methods, properties, statics, nullptr, docs});
}

}  // namespace slidekit::persistence
