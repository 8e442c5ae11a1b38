// slidekit api: the reference printed from the binding tables, the checked-in
// docs/api.md kept equal to it, and the editor definitions that slidekit new writes.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Runs the slidekit program as a user would and checks its exit code, standard output and standard
// error. The printed reference is compared byte for byte with the checked-in file. The JSON
// listing is checked against a table of sample signatures, then serves as the list of names that
// the editor definitions must contain. The last tests follow those definitions into a newly
// created game, through pack and run, and check that two formats together are refused. ReadFile
// returns an empty string when a file can't be opened, so a missing file shows up as a failed
// comparison or JSON parse.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ApiCommand, TheCheckedInReferenceIsWhatTheProgramPrintsAndEveryMemberIsDescribed) {
    auto r = Slidekit("api --markdown");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A separate check from the exit code: any text on standard error fails the test, even when
    // the program exits with 0.
    EXPECT_EQ(r.err, "") << "every member carries its signature where it is registered: declare it with Fn<> "
                            "(script/LuaFamily.h) or give its class a FunctionDoc row (ClassDef::docs, "
                            "AddStaticProperty's doc); see docs/scripting.md";
    EXPECT_EQ(r.out, ReadFile("docs/api.md"))
        << "docs/api.md is out of date: regenerate it with slidekit api --markdown -o docs/api.md";
}

TEST(ApiCommand, TheJsonListsDeclaredAndHandWrittenFunctionsWithTheirSignatures) {
    auto r = Slidekit("api --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto api = nlohmann::json::parse(r.out);
    // Gives the first entry matching both table and member name, or a null JSON value when either
    // is absent; the checks below rely on null meaning "not listed".
    auto member = [&](const std::string& table, const std::string& name) {
        for (const auto& t : api)
            if (t["name"] == table)
                for (const auto& m : t["members"])
                    if (m["name"] == name) return m;
        return nlohmann::json();
    };
    // Parameters are written as name:type and results as bare types, separated by single spaces in
    // declaration order. An empty string means an empty list, and a trailing ? on the type marks
    // an optional value.
    struct Case {
        const char *table, *name, *kind, *parameters, *results;
    } cases[] = {
        {"LuaBehaviourExtensions_Text", "SetText", "function", "behaviour:LuaBehaviour id:integer str:string", ""},
        {"LuaBehaviourExtensions_Transform", "GetPosition", "function", "behaviour:LuaBehaviour id:integer",
         "number number number"},
        {"LuaBehaviourExtensions_Tween", "DOFade", "function",
         "behaviour:LuaBehaviour id:integer alpha:number duration:number onComplete:function?", "Tween?"},
        {"Tween", "Kill", "method", "complete:boolean?", ""},
        {"AudioManager", "PlayAudioNotReplace", "method", "clipName:string", ""},
        {"LuaBehaviour", "TryGetComponent", "method", "id:integer kindName:string", "boolean Component?"},
        {"Modules", "audioManager", "static property", "", "AudioManager?"},
        {"AdEvent", "EarnedReward", "constant", "", "integer"},
    };
    for (const auto& c : cases) {
        auto m = member(c.table, c.name);
        // A missing member ends the whole test here, so the cases after it are not checked.
        ASSERT_FALSE(m.is_null()) << c.table << "." << c.name;
        EXPECT_EQ(m["kind"], c.kind) << c.name;
        // Flattens the JSON arrays into the table's notation: TryGetComponent's two parameters
        // become "id:integer kindName:string", with no space before the first.
        std::string parameters, results;
        for (const auto& p : m["parameters"])
            parameters += (parameters.empty() ? "" : " ") + p["name"].get<std::string>() + ":" + p["type"].get<std::string>();
        for (const auto& x : m["results"]) results += (results.empty() ? "" : " ") + x.get<std::string>();
        EXPECT_EQ(parameters, c.parameters) << c.name;
        EXPECT_EQ(results, c.results) << c.name;
        EXPECT_TRUE(m["described"].get<bool>()) << c.name;
    }
    EXPECT_TRUE(member("LuaBehaviour", "SetText").is_null()) << "family functions are listed once, in their table";
}

TEST(ApiCommand, TheEditorDefinitionsAreLuaAndNameEveryFunction) {
    auto defs = Slidekit("api --lua-ls");
    ASSERT_EQ(defs.exitCode, 0) << defs.err;
    lua_State* L = luaL_newstate();
    // Only compiles the text and never runs it, so this proves the syntax and nothing about what
    // the definitions do.
    int loaded = luaL_loadbuffer(L, defs.out.data(), defs.out.size(), "=api.lua");
    // The error text belongs to the Lua state, so it is copied into a std::string before lua_close
    // frees it.
    std::string message = loaded == LUA_OK ? "" : lua_tostring(L, -1);
    lua_close(L);
    EXPECT_EQ(loaded, LUA_OK) << message;
    auto api = nlohmann::json::parse(Slidekit("api --json").out);
    for (const auto& t : api)
        for (const auto& m : t["members"]) {
            std::string name = t["name"].get<std::string>(), member = m["name"].get<std::string>();
            std::string kind = m["kind"];
            // Methods are looked for with a colon and functions with a dot; other kinds appear as
            // field annotations. The closing "(" or space keeps a name from matching a longer one
            // that starts with it, so "function Tween:Kill(" needs exactly Kill.
            std::string line = kind == "method"     ? "function " + name + ":" + member + "("
                               : kind == "function" ? "function " + name + "." + member + "("
                                                    : "---@field " + member + " ";
            EXPECT_NE(defs.out.find(line), std::string::npos) << line;
        }
    // The behaviour completes its family functions as methods, without the behaviour argument.
    EXPECT_NE(defs.out.find("---@param id integer\n---@param str string\nfunction LuaBehaviour:SetText(id, str) end"),
              std::string::npos);
    // Here the ? follows the parameter's name, whereas the JSON puts it on the type, as in
    // onComplete:function?.
    EXPECT_NE(defs.out.find("---@param onComplete? function\n"), std::string::npos) << "optional arguments";
}

TEST(ApiCommand, ANewGameCarriesTheDefinitionsAndTheLanguageServerSettings) {
    TempDir tmp;
    auto r = Slidekit("new " + ShellQuote((tmp / "game").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile((tmp / "game/.slidekit/api.lua").string()), Slidekit("api --lua-ls").out);
    auto settings = nlohmann::json::parse(ReadFile((tmp / "game/.luarc.json").string()));
    // The settings use flat keys: "workspace.library" is one key containing a dot, not an object
    // nested in another.
    EXPECT_EQ(settings["workspace.library"][0], ".slidekit");
    EXPECT_EQ(settings["runtime.version"], "Lua 5.4");
    auto packed = Slidekit("pack " + ShellQuote((tmp / "game").string()) + " " + ShellQuote((tmp / "out").string()));
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    // Packing must succeed first, since the run starts from the packed folder; its saved data also
    // stays inside the temporary directory.
    auto run = Slidekit("run " + ShellQuote((tmp / "out").string()) + " --frames 30 --data-dir " +
                        ShellQuote((tmp / "data").string()));
    EXPECT_EQ(run.exitCode, 0) << "the definitions are not packed as a script\n" << run.err;
}

TEST(ApiCommand, OneFormatAtATime) {
    auto r = Slidekit("api --json --lua-ls");
    // Conflicting options give 2, unlike the 1 that the demo's pack test expects for a broken SQL
    // file.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("choose one of"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace slidekit::testing
