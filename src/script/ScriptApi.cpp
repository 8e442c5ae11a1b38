#include "script/ScriptApi.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "script/LuaBind.h"
#include "script/LuaFamily.h"

namespace slidekit::script {

namespace {

constexpr std::string_view CLASS_PREFIX = "slidekit.class.";

// Lua's own globals, which the reference leaves to Lua's manual.
const std::set<std::string, std::less<>> LUA_GLOBALS = {
    "_G",       "_VERSION", "assert", "collectgarbage", "coroutine", "debug",    "dofile",       "error",
    "getmetatable", "io",  "ipairs", "load",           "loadfile",  "math",     "next",         "os",
    "package",  "pairs",    "pcall",  "print",          "rawequal",  "rawget",   "rawlen",       "rawset",
    "require",  "select",   "setmetatable", "string",   "table",     "tonumber", "tostring",     "type",
    "utf8",     "warn",     "xpcall",
};

std::string Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string item = Trim(text.substr(0, comma));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

std::vector<ApiParameter> ParseParameters(const char* text) {
    std::vector<ApiParameter> parameters;
    for (const std::string& item : SplitList(text ? text : "")) {
        std::size_t colon = item.find(':');
        if (colon == std::string::npos)
            parameters.push_back({item, "any"});
        else
            parameters.push_back({Trim(std::string_view(item).substr(0, colon)),
                                  Trim(std::string_view(item).substr(colon + 1))});
    }
    return parameters;
}

void FromRow(ApiMember& member, const FamilyFunction& row, bool dropHost) {
    std::vector<std::string> names = SplitList(row.argumentNames ? row.argumentNames : "");
    std::vector<std::string> types = row.parameterTypes();
    std::size_t first = 0;
    if (row.leadingHost) {
        if (dropHost)
            first = 1;
        else
            names.insert(names.begin(), "behaviour");
    }
    for (std::size_t i = first, n = 0; i < types.size(); ++i, ++n) {
        std::size_t nameIndex = dropHost ? n : i;
        member.parameters.push_back({nameIndex < names.size() ? names[nameIndex] : "arg", types[i]});
    }
    member.results = row.resultTypes();
    member.summary = row.summary ? row.summary : "";
    member.described = true;
}

void FromDoc(ApiMember& member, const FunctionDoc& doc) {
    member.parameters = ParseParameters(doc.parameters);
    member.results = SplitList(doc.results ? doc.results : "");
    member.summary = doc.summary ? doc.summary : "";
    member.described = true;
}

// The FunctionDoc of `name` in the docs table at `docs` (0 when none).
const FunctionDoc* DocOf(lua_State* L, int docs, const std::string& name) {
    if (!docs) return nullptr;
    lua_getfield(L, docs, name.c_str());
    auto* doc = static_cast<const FunctionDoc*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return doc;
}

// Sorted (name, value index) of the string keys of the table at `index`; the
// values stay on the stack above it, in the order returned.
std::vector<std::string> SortedKeys(lua_State* L, int index) {
    std::vector<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) keys.emplace_back(lua_tostring(L, -1));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

int KindOrder(ApiMember::Kind kind) { return static_cast<int>(kind); }

void SortMembers(ApiTable& table) {
    std::stable_sort(table.members.begin(), table.members.end(), [](const ApiMember& a, const ApiMember& b) {
        if (a.kind != b.kind) return KindOrder(a.kind) < KindOrder(b.kind);
        return a.name < b.name;
    });
}

std::string ValueText(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
        return std::to_string(lua_tonumber(L, index));
    case LUA_TSTRING: return "\"" + std::string(lua_tostring(L, index)) + "\"";
    default: return "";
    }
}

std::string ValueType(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return "boolean";
    case LUA_TNUMBER: return lua_isinteger(L, index) ? "integer" : "number";
    case LUA_TSTRING: return "string";
    default: return "any";
    }
}

struct Walker {
    lua_State* L;
    // Declared rows found in plain global tables, and the table of each.
    std::map<const FamilyFunction*, std::string> familyRows;
    std::map<std::string, std::string> methodsOf;  // family table -> class whose methods they are too

    void FindFamilyRows(const std::set<std::string>& classNames) {
        lua_pushglobaltable(L);
        int globals = lua_gettop(L);
        for (const std::string& name : SortedKeys(L, globals)) {
            if (LUA_GLOBALS.count(name) || classNames.count(name)) continue;
            if (lua_getfield(L, globals, name.c_str()) == LUA_TTABLE) {
                int table = lua_gettop(L);
                for (const std::string& key : SortedKeys(L, table)) {
                    lua_getfield(L, table, key.c_str());
                    if (const FamilyFunction* row = DeclaredFunction(L, -1)) familyRows[row] = name;
                    lua_pop(L, 1);
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }

    ApiTable Class(const std::string& name) {
        ApiTable table;
        table.name = name;
        table.isClass = true;
        int top = lua_gettop(L);
        luaL_getmetatable(L, detail::MetatableName(name).c_str());
        int meta = lua_gettop(L);
        lua_getfield(L, meta, "__binding");
        auto* binding = static_cast<const ClassBinding*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        int docs = lua_getfield(L, meta, "__docs") == LUA_TTABLE ? lua_gettop(L) : 0;
        int baseMethods = 0, baseProperties = 0;
        if (binding && binding->base) {
            table.base = binding->base->name;
            luaL_getmetatable(L, detail::MetatableName(table.base).c_str());
            lua_getfield(L, -1, "__methods");
            baseMethods = lua_gettop(L);
            lua_getfield(L, -2, "__properties");
            baseProperties = lua_gettop(L);
        }
        lua_getfield(L, meta, "__methods");
        Members(table, lua_gettop(L), baseMethods, docs, ApiMember::Kind::Method, name);
        lua_getfield(L, meta, "__properties");
        Members(table, lua_gettop(L), baseProperties, docs, ApiMember::Kind::Property, name);
        if (lua_getglobal(L, name.c_str()) == LUA_TTABLE) {
            int statics = lua_gettop(L);
            Members(table, statics, 0, docs, ApiMember::Kind::Function, name);
            if (lua_getmetatable(L, statics) && lua_getfield(L, -1, "__index") == LUA_TFUNCTION &&
                lua_getupvalue(L, -1, 1) && lua_istable(L, -1))
                Members(table, lua_gettop(L), 0, docs, ApiMember::Kind::StaticProperty, name);
        }
        lua_settop(L, top);
        SortMembers(table);
        return table;
    }

    // The members in the table at `index`; those equal to the base's are left out.
    void Members(ApiTable& table, int index, int base, int docs, ApiMember::Kind kind, const std::string& className) {
        for (const std::string& key : SortedKeys(L, index)) {
            lua_getfield(L, index, key.c_str());
            int value = lua_gettop(L);
            bool inherited = false;
            if (base) {
                lua_getfield(L, base, key.c_str());
                inherited = lua_rawequal(L, -1, value);
                lua_pop(L, 1);
            }
            ApiMember member;
            member.kind = kind;
            member.name = key;
            const FamilyFunction* row = lua_isfunction(L, value) ? DeclaredFunction(L, value) : nullptr;
            if (inherited) {
            } else if (row && table.isClass && familyRows.count(row)) {
                methodsOf[familyRows[row]] = className;
            } else if (kind == ApiMember::Kind::Function && !lua_isfunction(L, value)) {
                member.kind = ApiMember::Kind::Constant;
                member.value = ValueText(L, value);
                member.results = {ValueType(L, value)};
                member.described = !member.value.empty();
                if (member.described) table.members.push_back(member);
            } else {
                if (row)
                    FromRow(member, *row, kind == ApiMember::Kind::Method);
                else if (const FunctionDoc* doc = DocOf(L, docs, key))
                    FromDoc(member, *doc);
                else if (kind == ApiMember::Kind::StaticProperty)
                    Constant(member, value);
                table.members.push_back(member);
            }
            lua_settop(L, value - 1);
        }
    }

    // An undescribed static property that gives a constant (an enum's value) is that constant.
    void Constant(ApiMember& member, int getter) {
        lua_pushvalue(L, getter);
        if (lua_pcall(L, 0, 1, 0) == LUA_OK && !ValueText(L, -1).empty()) {
            member.kind = ApiMember::Kind::Constant;
            member.value = ValueText(L, -1);
            member.results = {ValueType(L, -1)};
            member.described = true;
        }
        lua_pop(L, 1);
    }

    ApiTable Plain(const std::string& name) {
        ApiTable table;
        table.name = name;
        int top = lua_gettop(L);
        lua_getglobal(L, name.c_str());
        Members(table, lua_gettop(L), 0, 0, ApiMember::Kind::Function, name);
        lua_settop(L, top);
        SortMembers(table);
        return table;
    }
};

std::string Signature(const ApiMember& m) {
    std::string text = "(";
    for (std::size_t i = 0; i < m.parameters.size(); ++i)
        text += (i ? ", " : "") + m.parameters[i].name + ": " + m.parameters[i].type;
    return text + ")";
}

std::string Results(const ApiMember& m) {
    std::string text;
    for (std::size_t i = 0; i < m.results.size(); ++i) text += (i ? ", " : "") + m.results[i];
    return text;
}

const char* KindName(ApiMember::Kind kind) {
    switch (kind) {
    case ApiMember::Kind::Method: return "method";
    case ApiMember::Kind::Property: return "property";
    case ApiMember::Kind::Function: return "function";
    case ApiMember::Kind::StaticProperty: return "static property";
    case ApiMember::Kind::Constant: return "constant";
    }
    return "";
}

const std::set<std::string, std::less<>> LUA_KEYWORDS = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
    "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};

// A parameter name that Lua can take ("end" becomes "end_").
std::string LuaName(const std::string& name) { return LUA_KEYWORDS.count(name) ? name + "_" : name; }

// A Lua-language-server type: "integer?" stays, "any" for an unknown one.
std::string LsType(const std::string& type) { return type.empty() ? "any" : type; }

}  // namespace

std::vector<ApiTable> DescribeApi(lua_State* L) {
    int top = lua_gettop(L);
    std::set<std::string> classNames;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) {
            std::string_view key = lua_tostring(L, -1);
            if (key.substr(0, CLASS_PREFIX.size()) == CLASS_PREFIX)
                classNames.emplace(key.substr(CLASS_PREFIX.size()));
        }
    }
    Walker walker{L, {}, {}};
    walker.FindFamilyRows(classNames);
    std::vector<ApiTable> api;
    for (const std::string& name : classNames) api.push_back(walker.Class(name));
    lua_pushglobaltable(L);
    int globals = lua_gettop(L);
    for (const std::string& name : SortedKeys(L, globals)) {
        if (LUA_GLOBALS.count(name) || classNames.count(name)) continue;
        int type = lua_getfield(L, globals, name.c_str());
        lua_pop(L, 1);
        if (type == LUA_TTABLE) api.push_back(walker.Plain(name));
    }
    lua_settop(L, top);
    for (ApiTable& table : api) {
        auto it = walker.methodsOf.find(table.name);
        if (it != walker.methodsOf.end())
            table.note = "Also methods of " + it->second + ", called without the first argument: `behaviour:F(id, ...)`.";
    }
    for (ApiTable& table : api)
        if (table.isClass)
            for (auto& [family, cls] : walker.methodsOf)
                if (cls == table.name) {
                    table.note = "Its methods also include every function of the `LuaBehaviourExtensions_*` "
                                 "tables below, called on the behaviour without it as the first argument.";
                    break;
                }
    std::sort(api.begin(), api.end(), [](const ApiTable& a, const ApiTable& b) { return a.name < b.name; });
    return api;
}

std::vector<std::string> UndescribedMembers(const std::vector<ApiTable>& api) {
    std::vector<std::string> missing;
    for (const ApiTable& table : api)
        for (const ApiMember& m : table.members)
            if (!m.described) missing.push_back(table.name + "." + m.name);
    return missing;
}

std::string ApiMarkdown(const std::vector<ApiTable>& api) {
    std::string out =
        "# Script API reference\n\n"
        "Every name a game's scripts reach besides Lua's own libraries, printed by\n"
        "`slidekit api --markdown` from the engine's binding tables; a test keeps this\n"
        "file equal to that output, so edit the glue, not this page. Types are Lua's,\n"
        "or a class below; `T?` may be nil (an argument may then be left out), `T[]`\n"
        "is a sequence. `x:M()` is a method of an object of the class, `X.F()` a\n"
        "function of the table. See docs/scripting.md for how the pieces work together.\n";
    for (const ApiTable& table : api) {
        out += "\n## `" + table.name + "`";
        if (table.isClass) out += table.base.empty() ? " (class)" : " (class, extends `" + table.base + "`)";
        out += "\n\n";
        if (!table.note.empty()) out += table.note + "\n\n";
        if (table.members.empty()) out += "No members of its own.\n";
        for (const ApiMember& m : table.members) {
            std::string line = "- `";
            switch (m.kind) {
            case ApiMember::Kind::Method: line += table.name + ":" + m.name + Signature(m); break;
            case ApiMember::Kind::Function: line += table.name + "." + m.name + Signature(m); break;
            case ApiMember::Kind::Property:
            case ApiMember::Kind::StaticProperty: line += table.name + "." + m.name; break;
            case ApiMember::Kind::Constant: line += table.name + "." + m.name + " = " + m.value; break;
            }
            line += "`";
            if (m.kind == ApiMember::Kind::Property || m.kind == ApiMember::Kind::StaticProperty) {
                line += " (" + std::string(KindName(m.kind)) + ", read-only)";
                if (!m.results.empty()) line += ": `" + Results(m) + "`";
            } else if (m.kind != ApiMember::Kind::Constant && !m.results.empty()) {
                line += " → `" + Results(m) + "`";
            }
            if (!m.described) line += " (not described)";
            if (!m.summary.empty()) line += " — " + m.summary;
            out += line + "\n";
        }
    }
    return out;
}

std::string ApiJson(const std::vector<ApiTable>& api) {
    nlohmann::ordered_json tables = nlohmann::ordered_json::array();
    for (const ApiTable& table : api) {
        nlohmann::ordered_json t;
        t["name"] = table.name;
        t["class"] = table.isClass;
        if (!table.base.empty()) t["base"] = table.base;
        if (!table.note.empty()) t["note"] = table.note;
        t["members"] = nlohmann::ordered_json::array();
        for (const ApiMember& m : table.members) {
            nlohmann::ordered_json j;
            j["kind"] = KindName(m.kind);
            j["name"] = m.name;
            j["parameters"] = nlohmann::ordered_json::array();
            for (const auto& p : m.parameters) j["parameters"].push_back({{"name", p.name}, {"type", p.type}});
            j["results"] = m.results;
            j["summary"] = m.summary;
            if (m.kind == ApiMember::Kind::Constant) j["value"] = m.value;
            j["described"] = m.described;
            t["members"].push_back(j);
        }
        tables.push_back(t);
    }
    return tables.dump(2) + "\n";
}

std::string ApiLuaDefinitions(const std::vector<ApiTable>& api) {
    std::string out = "---@meta\n-- The slidekit script API, written by `slidekit api --lua-ls`: completion and checks\n"
                      "-- for an editor with the Lua language server. Do not edit; regenerate it.\n";
    std::map<std::string, std::vector<std::pair<const ApiTable*, const ApiMember*>>> extraMethods;
    for (const ApiTable& table : api)
        if (table.note.rfind("Also methods of ", 0) == 0) {
            std::string cls = table.note.substr(16, table.note.find(',') - 16);
            for (const ApiMember& m : table.members) extraMethods[cls].push_back({&table, &m});
        }
    auto function = [&](const std::string& owner, const char* separator, const ApiMember& m, std::size_t skip) {
        std::string text;
        if (!m.summary.empty()) text += "---" + m.summary + "\n";
        std::string names;
        for (std::size_t i = skip; i < m.parameters.size(); ++i) {
            const auto& p = m.parameters[i];
            std::string type = LsType(p.type);
            bool optional = type.size() > 1 && type.back() == '?';
            if (optional) type.pop_back();
            text += "---@param " + LuaName(p.name) + (optional ? "? " : " ") + type + "\n";
            names += (i > skip ? ", " : "") + LuaName(p.name);
        }
        for (const auto& r : m.results) text += "---@return " + LsType(r) + "\n";
        return text + "function " + owner + separator + m.name + "(" + names + ") end\n";
    };
    for (const ApiTable& table : api) {
        out += "\n---@class " + table.name + (table.base.empty() ? "" : " : " + table.base) + "\n";
        for (const ApiMember& m : table.members)
            if (m.kind == ApiMember::Kind::Property || m.kind == ApiMember::Kind::StaticProperty ||
                m.kind == ApiMember::Kind::Constant)
                out += "---@field " + m.name + " " + LsType(m.results.empty() ? "" : m.results[0]) +
                       (m.summary.empty() ? "" : " " + m.summary) + "\n";
        out += table.name + " = {}\n";
        for (const ApiMember& m : table.members) {
            if (m.kind == ApiMember::Kind::Method) out += function(table.name, ":", m, 0);
            if (m.kind == ApiMember::Kind::Function) out += function(table.name, ".", m, 0);
        }
        for (const auto& [family, m] : extraMethods[table.name]) out += function(table.name, ":", *m, 1);
    }
    return out;
}

}  // namespace slidekit::script
