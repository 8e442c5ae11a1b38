#pragma once
// The script API as an environment holds it: every host class with its methods,
// properties and static members, every table of functions the glue made (the
// LuaBehaviourExtensions_* families, MathfUtility, ...) and their constants,
// read from the live binding tables, so a reference cannot drift from the code.
// Declared functions describe themselves; hand-written ones by the FunctionDoc
// rows registered beside them; a member with neither is listed as undescribed.
#include <string>
#include <vector>

struct lua_State;

namespace slidekit::script {

struct ApiParameter {
    std::string name;
    std::string type;  // "integer", "string?", "LuaBehaviour", "number[]", ...
};

struct ApiMember {
    enum class Kind { Method, Property, Function, StaticProperty, Constant };
    Kind kind = Kind::Function;
    std::string name;
    std::vector<ApiParameter> parameters;
    std::vector<std::string> results;  // a property's or constant's type is its one result
    std::string summary;
    std::string value;       // a constant's value, as Lua writes it
    bool described = false;  // false: nothing says what it takes and gives
};

struct ApiTable {
    std::string name;
    bool isClass = false;  // a host class: instances carry the methods and properties
    std::string base;      // the class it extends, if any
    std::string note;      // one line under its heading
    std::vector<ApiMember> members;  // by kind, then by name
};

// Everything a script can reach beyond Lua's own libraries, sorted by name.
std::vector<ApiTable> DescribeApi(lua_State* L);

// The reference as Markdown (docs/api.md), as JSON for tools, and as a definition
// file in the Lua language server's annotation format.
std::string ApiMarkdown(const std::vector<ApiTable>& api);
std::string ApiJson(const std::vector<ApiTable>& api);
std::string ApiLuaDefinitions(const std::vector<ApiTable>& api);

// "Class.member" of every member nothing describes.
std::vector<std::string> UndescribedMembers(const std::vector<ApiTable>& api);

}  // namespace slidekit::script
