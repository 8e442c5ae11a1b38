#pragma once
// Script glue of the persistence classes, and the helpers the glue files share.
// Include in glue (.cpp) files only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/DbValue.h"
#include "persistence/IQuery.h"
#include "script/ScriptEnv.h"

struct lua_State;

namespace slidekit::script {
class Args;
}

namespace slidekit::persistence {

class IDataReader;

// Every persistence class: Type, SqliteQuery, IDataReader, IDatabase,
// DatabaseManager with Modules.databaseManager, DataReaderUtility, JsonUtility.
void OpenPersistence(lua_State* L);

void OpenType(lua_State* L);
void OpenSqliteQuery(lua_State* L);
void OpenDataReader(lua_State* L);
void OpenDatabase(lua_State* L);
void OpenDatabaseManager(lua_State* L);
void OpenDataReaderUtility(lua_State* L);
void OpenJsonUtility(lua_State* L);

// The rows of a reader as a table of `env`: row keys 1.., each row column name
// to value (NULL as nil, so absent; of two columns of one name the later wins).
// None for a null or closed reader (logged) or when there are no rows.
std::optional<script::ScriptTable> ReaderToLuaTable(script::ScriptEnv& env, IDataReader* reader);
// The same in the environment of the running script host (the module manager's
// ILuaScriptManager); throws std::logic_error when there is none and the
// reader could be converted.
std::optional<script::ScriptTable> ReaderToLuaTable(IDataReader* reader);

namespace glue {
// Pushes the rows table (or nil) onto L.
void PushReaderTable(lua_State* L, IDataReader* reader);
// NULL as nil, integers and reals as numbers, text and blobs as strings.
void PushDbValue(lua_State* L, const DbValue& value);
// Optional values table at `index` for "?" placeholders: nil, booleans (1/0),
// numbers and strings. Its length is the field `n` when present (so that nils
// can be passed), else the border of the sequence. A count more than `sql` has
// placeholders for is refused before any value is built.
std::vector<DbValue> BoundValues(const script::Args& args, lua_State* L, int index, std::string_view sql);
// A builder fragment: nil appends nothing; numbers and booleans in their text form.
std::string Fragment(const script::Args& args, lua_State* L, int index, const char* name);
std::vector<std::string> Fragments(const script::Args& args, lua_State* L, int index, const char* name);
// Ordered entries: an array of {name, fragment} pairs, or a table of
// name = fragment (taken in name order, since a table has none of its own).
SqlEntries Entries(const script::Args& args, lua_State* L, int index, const char* name);
}  // namespace glue

}  // namespace slidekit::persistence
