// Conversions between script values and database values, shared by the glue files.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "persistence/wrap_Persistence.h"
#include "platform/LogConsole.h"
#include "script/LuaBind.h"

namespace slidekit::persistence::glue {

namespace {

// The most entries a list may claim with `n`: what table.pack can count, as Lua's stack
// holds at most this many values. A larger claim would only allocate for nothing.
constexpr lua_Integer MAX_LIST_COUNT = 1'000'000;

// The length of an argument list table: its `n` field, else its border.
lua_Integer ListLength(const script::Args& args, lua_State* L, int table, const char* name) {
    lua_pushliteral(L, "n");
    // A raw read, so a metatable on the script's table cannot run code here. The table index must
    // be absolute, because pushing the key has already shifted relative ones.
    lua_rawget(L, table);
    int ok = 0;
    // Accepts whatever Lua converts to an integer, so 2, 2.0 and "2" all count as 2, while 2.5 or
    // a missing field leaves ok at 0.
    lua_Integer n = lua_tointegerx(L, -1, &ok);
    lua_pop(L, 1);
    // An unusable or negative n is ignored, not reported, and the raw length is used. For {nil, 5,
    // n = 2} the field gives 2, which keeps the leading nil as an entry.
    if (!ok || n < 0) return static_cast<lua_Integer>(lua_rawlen(L, table));
    if (n > MAX_LIST_COUNT)
        throw script::ArgumentError(args.FunctionName() + ": " + name + ".n (argument " + std::to_string(table) +
                                    ") must be a count from 0 to " + std::to_string(MAX_LIST_COUNT) + ", got " +
                                    std::to_string(n));
    return n;
}

// At least as many parameters as any statement of `sql` can have: a "?NNN" may stand for
// NNN of them, every other placeholder for one. Characters inside literals count too, which
// only makes the bound looser.
std::uint64_t PlaceholderBound(std::string_view sql) {
    constexpr std::uint64_t MAX_NUMBERED = 32766;  // SQLite's default highest "?NNN"
    std::uint64_t bound = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == ':' || c == '@' || c == '$') {
            ++bound;
        } else if (c == '?') {
            std::uint64_t number = 0;
            std::size_t j = i + 1;
            // The number is capped after each digit, so it stays at 32766 or less and a long run
            // of digits cannot overflow it.
            for (; j < sql.size() && sql[j] >= '0' && sql[j] <= '9'; ++j)
                number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(sql[j] - '0'), MAX_NUMBERED);
            // A bare ? adds 1, ?5 adds 5 and ?0 adds 1. So "a = ? AND b = ?5" gives a bound of 1 +
            // 5 = 6.
            bound += j > i + 1 ? std::max<std::uint64_t>(number, 1) : 1;
            // Steps to the last digit read, and the loop's own increment then moves to the
            // character after it. For a bare ? this leaves i where it was.
            i = j - 1;
        }
    }
    return bound;
}

// Names a list entry for error messages, such as values[2] (argument 3).
std::string Describe(int position, const char* name, lua_Integer entry) {
    return std::string(name) + "[" + std::to_string(entry) + "] (argument " + std::to_string(position) + ")";
}

// The slot must hold a string: lua_tolstring would change a number in place and return null for
// other types. Callers check the type first.
std::string TextAt(lua_State* L, int index) {
    std::size_t length = 0;
    const char* s = lua_tolstring(L, index, &length);
    return std::string(s, length);
}

// Text of a scalar at `index`, or none for another type. Numbers are converted
// on a copy so that table traversal is never disturbed.
std::optional<std::string> ScalarText(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        // Nil counts as a scalar with empty text, which callers must tell apart from the empty
        // optional that marks a type they refuse.
        case LUA_TNIL: return std::string();
        case LUA_TBOOLEAN: return std::string(lua_toboolean(L, index) ? "True" : "False");
        case LUA_TNUMBER:
            // Integers keep their exact digits, so 3 becomes 3; only floats go through the number
            // formatter.
            if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
            return platform::NumberText(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: return TextAt(L, index);
        default: return std::nullopt;
    }
}

}  // namespace

// Pushes exactly one value for each kind handled here, which the callers rely on when they store
// it straight into a table.
void PushDbValue(lua_State* L, const DbValue& value) {
    switch (value.Kind()) {
        case ValueKind::Null: lua_pushnil(L); break;
        case ValueKind::Integer: lua_pushinteger(L, value.Integer()); break;
        case ValueKind::Real: lua_pushnumber(L, value.Real()); break;
        case ValueKind::Text: lua_pushlstring(L, value.Text().data(), value.Text().size()); break;
        case ValueKind::Blob:
            lua_pushlstring(L, reinterpret_cast<const char*>(value.Bytes().data()), value.Bytes().size());
            break;
    }
}

std::vector<DbValue> BoundValues(const script::Args& args, lua_State* L, int index, std::string_view sql) {
    std::vector<DbValue> values;
    // No table means no values, whatever placeholders the SQL has; only a surplus is refused here,
    // not a shortage.
    if (lua_isnoneornil(L, index)) return values;
    if (!lua_istable(L, index)) args.Fail(index, "values", "a table of values");
    // Made absolute because the loop pushes entries, which would make a negative index point
    // elsewhere.
    index = lua_absindex(L, index);
    lua_Integer n = ListLength(args, L, index, "values");
    // Refused before anything is built: a count no statement of the text can take.
    if (static_cast<std::uint64_t>(n) > PlaceholderBound(sql))
        throw script::ArgumentError(args.FunctionName() + ": values (argument " + std::to_string(index) + ") holds " +
                                    std::to_string(n) + " values, more than the SQL text has placeholders for");
    values.reserve(static_cast<std::size_t>(n));
    for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, index, k);
        switch (lua_type(L, -1)) {
            // A nil still adds an entry, so the values after it keep their positions and meet the
            // right placeholders.
            case LUA_TNIL: values.emplace_back(); break;
            case LUA_TBOOLEAN: values.emplace_back(lua_toboolean(L, -1) ? 1 : 0); break;
            case LUA_TNUMBER:
                // Integers and floats are stored as different kinds, so 3 and 3.0 do not reach the
                // database as the same type.
                if (lua_isinteger(L, -1))
                    values.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, -1)));
                else
                    values.emplace_back(static_cast<double>(lua_tonumber(L, -1)));
                break;
            case LUA_TSTRING: values.emplace_back(TextAt(L, -1)); break;
            default: {
                // Read before the pop, while -1 still means the refused entry.
                std::string type = luaL_typename(L, -1);
                lua_pop(L, 1);
                throw script::ArgumentError(args.FunctionName() + ": " + Describe(index, "values", k) +
                                            " must be nil, a boolean, a number or a string, got " + type);
            }
        }
        lua_pop(L, 1);
    }
    return values;
}

// Turns one argument into SQL text, or fails with the argument's name when it is a table, function
// or other non-scalar.
std::string Fragment(const script::Args& args, lua_State* L, int index, const char* name) {
    auto text = ScalarText(L, index);
    if (!text) args.Fail(index, name, "a string, a number, a boolean or nil");
    return *text;
}

// Builds the list in index order. A nil within the length becomes an empty string and is not
// skipped, so positions are kept.
std::vector<std::string> Fragments(const script::Args& args, lua_State* L, int index, const char* name) {
    std::vector<std::string> out;
    if (lua_isnoneornil(L, index)) return out;
    if (!lua_istable(L, index)) args.Fail(index, name, "a table");
    index = lua_absindex(L, index);
    lua_Integer n = ListLength(args, L, index, name);
    for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, index, k);
        auto text = ScalarText(L, -1);
        // The type name is taken while the entry is still on the stack, so that the pop can come
        // before the check and the throw leaves nothing behind.
        std::string type = luaL_typename(L, -1);
        lua_pop(L, 1);
        if (!text)
            throw script::ArgumentError(args.FunctionName() + ": " + Describe(index, name, k) +
                                        " must be a string, a number, a boolean or nil, got " + type);
        out.push_back(std::move(*text));
    }
    return out;
}

SqlEntries Entries(const script::Args& args, lua_State* L, int index, const char* name) {
    SqlEntries entries;
    if (lua_isnoneornil(L, index)) return entries;
    if (!lua_istable(L, index)) args.Fail(index, name, "a table");
    index = lua_absindex(L, index);
    // Uses the raw length and does not look at n, so a table with a column named n still works in
    // the name = fragment form.
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    // A table with list entries is read only as an array of pairs; named keys next to them are not
    // looked at.
    if (n > 0) {
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, index, k);
            int pair = lua_gettop(L);
            // Fresh for each entry, so an entry that is not a table leaves both empty and is
            // refused below.
            std::optional<std::string> key, value;
            if (lua_istable(L, pair)) {
                lua_rawgeti(L, pair, 1);
                key = ScalarText(L, -1);
                lua_rawgeti(L, pair, 2);
                // A missing second item is nil and so becomes empty text: {"id"} gives the name id
                // with an empty fragment. A table or function in either place is refused.
                value = ScalarText(L, -1);
                lua_pop(L, 2);
            }
            lua_pop(L, 1);
            if (!key || !value)
                throw script::ArgumentError(args.FunctionName() + ": " + Describe(index, name, k) +
                                            " must be a {name, fragment} pair");
            entries.emplace_back(std::move(*key), std::move(*value));
        }
        return entries;
    }
    // The nil key starts the traversal; lua_next then replaces it with each key and its value.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // Only tests the key's type. Converting a numeric key to text in place would change it and
        // confuse the next lua_next.
        bool ok = lua_type(L, -2) == LUA_TSTRING;
        auto value = ScalarText(L, -1);
        if (!ok || !value) {
            // Removes both key and value, since the traversal ends here and the stack should be
            // left as it was found.
            lua_pop(L, 2);
            throw script::ArgumentError(args.FunctionName() + ": argument " + std::to_string(index) + " (" + name +
                                        ") must map names to strings, numbers or booleans");
        }
        entries.emplace_back(TextAt(L, -2), std::move(*value));
        // Drops the value but keeps the key, which lua_next needs to find the following entry.
        lua_pop(L, 1);
    }
    // Lua does not fix the order of a traversal, so sorting gives the same SQL each time: {b = 1,
    // a = 2} yields a, then b.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace slidekit::persistence::glue
