// IDataReader for scripts: a forward-only cursor. Column indexes start at 0, as
// in the host's reader; values come as Lua values (NULL as nil).
#include <chrono>

#include "persistence/IDataReader.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaBind.h"

namespace slidekit::persistence {

namespace {

using script::Args;

// Lets Lua scripts step through a query result and read the current row's columns. A bound
// function wraps the Lua stack in Args, gets the reader from it through Self, calls the reader
// method of the same name and pushes the result with one of the small Push helpers. The cursor
// lives in the reader, so these functions keep no state between calls: a script calls Read to
// reach a row and then asks for its columns. The tables at the end hand the functions to
// RegisterClass as methods and properties.
IDataReader& Self(const Args& args) { return args.Self<IDataReader>(); }
// The column argument is at stack position 2 because the reader itself, in a call such as
// reader:GetInt32(0), is at 1. The number goes to the reader unchanged, so no step from Lua's
// 1-based counting is made here.
int Column(const Args& args, int index = 2) { return args.Int32(index, "i"); }

// The length is passed explicitly, so zero bytes inside the text survive; GetBytes depends on this
// for blobs. Like the other Push helpers it returns 1, the number of Lua results, so a bound
// function can return the helper's result directly.
int PushString(lua_State* L, const std::string& s) {
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}
int PushBoolean(lua_State* L, bool b) {
    lua_pushboolean(L, b);
    return 1;
}
// Takes 64 bits so that the byte, 16-bit, 32-bit and 64-bit getters can share it; the narrower
// values widen without change.
int PushInteger(lua_State* L, std::int64_t v) {
    lua_pushinteger(L, v);
    return 1;
}
int PushNumber(lua_State* L, double v) {
    lua_pushnumber(L, v);
    return 1;
}

int Read(lua_State* L) { return PushBoolean(L, Self(Args(L)).Read()); }
int NextResult(lua_State* L) { return PushBoolean(L, Self(Args(L)).NextResult()); }
int Close(lua_State* L) {
    Self(Args(L)).Close();
    return 0;
}
int Dispose(lua_State* L) {
    Self(Args(L)).Dispose();
    return 0;
}

int GetValue(lua_State* L) {
    Args args(L);
    auto& reader = Self(args);
    // The test is on the actual Lua type, with no conversion: GetValue(1) reads the column at
    // index 1, while GetValue("1") looks for a column named "1". A NULL arrives as nil, which
    // keeps it distinct from 0 and from empty text.
    glue::PushDbValue(L, lua_type(L, 2) == LUA_TSTRING ? reader[args.String(2, "name")] : reader.GetValue(Column(args)));
    return 1;
}
int IsDBNull(lua_State* L) {
    Args args(L);
    return PushBoolean(L, Self(args).IsDBNull(Column(args)));
}
int GetName(lua_State* L) {
    Args args(L);
    return PushString(L, Self(args).GetName(Column(args)));
}
// Turns a name into the index the other getters take, so a script can look it up once before its
// row loop.
int GetOrdinal(lua_State* L) {
    Args args(L);
    return PushInteger(L, Self(args).GetOrdinal(args.String(2, "name")));
}
int GetDataTypeName(lua_State* L) {
    Args args(L);
    return PushString(L, Self(args).GetDataTypeName(Column(args)));
}
// Gives the kind of the value as text through ValueKindName, whereas GetDataTypeName gives the
// type the column was declared with.
int GetFieldType(lua_State* L) {
    Args args(L);
    return PushString(L, ValueKindName(Self(args).GetFieldType(Column(args))));
}
int GetBoolean(lua_State* L) {
    Args args(L);
    return PushBoolean(L, Self(args).GetBoolean(Column(args)));
}
int GetByte(lua_State* L) {
    Args args(L);
    return PushInteger(L, Self(args).GetByte(Column(args)));
}
int GetChar(lua_State* L) {
    Args args(L);
    return PushInteger(L, Self(args).GetChar(Column(args)));
}
int GetInt16(lua_State* L) {
    Args args(L);
    return PushInteger(L, Self(args).GetInt16(Column(args)));
}
int GetInt32(lua_State* L) {
    Args args(L);
    return PushInteger(L, Self(args).GetInt32(Column(args)));
}
int GetInt64(lua_State* L) {
    Args args(L);
    return PushInteger(L, Self(args).GetInt64(Column(args)));
}
int GetFloat(lua_State* L) {
    Args args(L);
    return PushNumber(L, Self(args).GetFloat(Column(args)));
}
int GetDouble(lua_State* L) {
    Args args(L);
    return PushNumber(L, Self(args).GetDouble(Column(args)));
}
int GetDecimal(lua_State* L) {
    Args args(L);
    // Lua has no decimal type, so the value becomes a double and keeps only about 15 to 17
    // significant digits.
    return PushNumber(L, static_cast<double>(Self(args).GetDecimal(Column(args))));
}
// Seconds since 1970-01-01 UTC, with fractions.
int GetDateTime(lua_State* L) {
    Args args(L);
    auto since = Self(args).GetDateTime(Column(args)).time_since_epoch();
    // A duration with a double count converts from the clock's own tick without truncation: 1500
    // milliseconds after the epoch give 1.5, and times before it are negative.
    return PushNumber(L, std::chrono::duration<double>(since).count());
}
int GetGuid(lua_State* L) {
    Args args(L);
    return PushString(L, Self(args).GetGuid(Column(args)).ToString());
}
int GetString(lua_State* L) {
    Args args(L);
    return PushString(L, Self(args).GetString(Column(args)));
}
// The whole blob (or text) as a Lua string.
int GetBytes(lua_State* L) {
    Args args(L);
    auto& reader = Self(args);
    int i = Column(args);
    // The first call passes an empty span and length 0, so it copies nothing and its result serves
    // only as the size of the buffer.
    std::string bytes(static_cast<std::size_t>(reader.GetBytes(i, 0, {}, 0, 0)), '\0');
    // The second call fills the string in place from offset 0. Both calls must name the same
    // column, or the size would not fit the data. The cast is needed because the reader writes
    // unsigned bytes while std::string stores char.
    reader.GetBytes(i, 0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()), 0, bytes.size());
    return PushString(L, bytes);
}
// The columns' schema as a list of tables (1..FieldCount).
int GetSchemaTable(lua_State* L) {
    SchemaTable schema = Self(Args(L)).GetSchemaTable();
    // Only the array part is presized, with one slot for each column; the list stays on the stack
    // below the row being built.
    lua_createtable(L, static_cast<int>(schema.size()), 0);
    lua_Integer k = 0;
    for (const ColumnSchema& c : schema) {
        // Nine is the number of named fields set below; it is a size hint, so a field added later
        // still works but should raise it.
        lua_createtable(L, 0, 9);
        // Expects the column's table on top of the stack. Once the value is pushed that table is
        // at -2, and lua_setfield pops the value again, so the stack is as before when the helper
        // returns.
        auto text = [&](const char* key, const std::string& value) {
            lua_pushlstring(L, value.data(), value.size());
            lua_setfield(L, -2, key);
        };
        auto flag = [&](const char* key, bool value) {
            lua_pushboolean(L, value);
            lua_setfield(L, -2, key);
        };
        text("ColumnName", c.columnName);
        lua_pushinteger(L, c.columnOrdinal);
        lua_setfield(L, -2, "ColumnOrdinal");
        text("DataTypeName", c.dataTypeName);
        text("BaseDatabaseName", c.baseDatabaseName);
        text("BaseTableName", c.baseTableName);
        text("BaseColumnName", c.baseColumnName);
        flag("AllowDBNull", c.allowDBNull);
        flag("IsKey", c.isKey);
        flag("IsAutoIncrement", c.isAutoIncrement);
        // Pops the finished column table into the list. The counter is raised before use, so the
        // first column lands at 1 as Lua lists expect, whatever its ColumnOrdinal says.
        lua_rawseti(L, -2, ++k);
    }
    return 1;
}

// This getter and the three after it are registered as properties, not methods, yet still find the
// reader through Self.
int FieldCount(lua_State* L) { return PushInteger(L, Self(Args(L)).FieldCount()); }
int IsClosed(lua_State* L) { return PushBoolean(L, Self(Args(L)).IsClosed()); }
int RecordsAffected(lua_State* L) { return PushInteger(L, Self(Args(L)).RecordsAffected()); }
int Depth(lua_State* L) { return PushInteger(L, Self(Args(L)).Depth()); }

// Scripts reach a function only under the name listed here or in the properties below. The null
// pair ends the list and must stay last.
const luaL_Reg methods[] = {
    {"Read", Read},
    {"NextResult", NextResult},
    {"Close", Close},
    {"Dispose", Dispose},
    {"GetValue", GetValue},
    {"IsDBNull", IsDBNull},
    {"GetName", GetName},
    {"GetOrdinal", GetOrdinal},
    {"GetDataTypeName", GetDataTypeName},
    {"GetFieldType", GetFieldType},
    {"GetBoolean", GetBoolean},
    {"GetByte", GetByte},
    {"GetChar", GetChar},
    {"GetInt16", GetInt16},
    {"GetInt32", GetInt32},
    {"GetInt64", GetInt64},
    {"GetFloat", GetFloat},
    {"GetDouble", GetDouble},
    {"GetDecimal", GetDecimal},
    {"GetDateTime", GetDateTime},
    {"GetGuid", GetGuid},
    {"GetString", GetString},
    {"GetBytes", GetBytes},
    {"GetSchemaTable", GetSchemaTable},
    {nullptr, nullptr},
};
const luaL_Reg properties[] = {
    {"FieldCount", FieldCount},
    {"IsClosed", IsClosed},
    {"RecordsAffected", RecordsAffected},
    {"Depth", Depth},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"Read", "", "boolean", "Moves to the next row; false after the last."},
    {"NextResult", "", "boolean", "Moves to the next result set."},
    {"Close", "", "", "Closes the reader."},
    {"Dispose", "", "", "Closes the reader."},
    {"GetValue", "i: integer|string", "any", "The value of a column by index (from 0) or name; NULL is nil."},
    {"IsDBNull", "i: integer", "boolean", "Whether the column's value is NULL."},
    {"GetName", "i: integer", "string", "The column's name."},
    {"GetOrdinal", "name: string", "integer", "The column's index."},
    {"GetDataTypeName", "i: integer", "string", "The column's declared type."},
    {"GetFieldType", "i: integer", "string", "The type of the column's value."},
    {"GetBoolean", "i: integer", "boolean", "The value as a boolean."},
    {"GetByte", "i: integer", "integer", "The value as a byte."},
    {"GetChar", "i: integer", "string", "The value as one character."},
    {"GetInt16", "i: integer", "integer", "The value as a 16-bit integer."},
    {"GetInt32", "i: integer", "integer", "The value as a 32-bit integer."},
    {"GetInt64", "i: integer", "integer", "The value as a 64-bit integer."},
    {"GetFloat", "i: integer", "number", "The value as a float."},
    {"GetDouble", "i: integer", "number", "The value as a double."},
    {"GetDecimal", "i: integer", "number", "The value as a decimal."},
    {"GetDateTime", "i: integer", "number", "Seconds since 1970-01-01 UTC."},
    {"GetGuid", "i: integer", "string", "The value as a GUID text."},
    {"GetString", "i: integer", "string", "The value as text."},
    {"GetBytes", "i: integer", "string", "The whole blob or text as a string."},
    {"GetSchemaTable", "", "table[]", "One table per column: its name, index, type, ..."},
    {"FieldCount", "", "integer", "How many columns."},
    {"IsClosed", "", "boolean", "Whether it is closed."},
    {"RecordsAffected", "", "integer", "Rows changed by the statement."},
    {"Depth", "", "integer", "Always 0."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The null before the last one is the slot for static functions: a reader comes from running a
// query, so the class offers none.
void OpenDataReader(lua_State* L) {
    script::RegisterClass<IDataReader>(L, script::ClassDef{"IDataReader", methods, properties, nullptr, nullptr, docs});
}

}  // namespace slidekit::persistence
