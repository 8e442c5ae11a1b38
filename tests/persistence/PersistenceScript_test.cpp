// The persistence classes as scripts use them: real Lua, real database files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "DataFoldersFixture.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleManager.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SqliteDataReader.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptLimits.h"
#include "script/wrap_Script.h"
#include "support/LogCapture.h"
#include "support/ScriptFixture.h"

namespace slidekit::persistence {
namespace {

using script::ScriptValue;
using script::ScriptValues;

// A script value as text, for comparisons: nil, true/false, 12, 2.5, "text".
std::string Show(const ScriptValue& v) {
    // Nil, integers and floats are separate alternatives of the variant, so a test can tell a
    // missing value from a zero and an integer from a float.
    if (std::holds_alternative<std::monostate>(v)) return "nil";
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    // std::to_string writes six decimals, so 2.0 shows as 2.000000 and cannot pass for the integer
    // 2.
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    // The added quotes tell the string "1" from the number 1. Quotes inside the text stay as they
    // are, without escapes.
    if (auto* s = std::get_if<std::string>(&v)) return '"' + *s + '"';
    return "(other)";
}
std::vector<std::string> Show(const ScriptValues& values) {
    std::vector<std::string> out;
    for (const auto& v : values) out.push_back(Show(v));
    return out;
}
using Shown = std::vector<std::string>;

// Runs Lua chunks against a loaded DatabaseManager whose databases are not yet connected, so each
// chunk that runs SQL has to call Connect itself, on the manager or on one database.
class PersistenceScriptTest : public testing::DataFoldersTest {
protected:
    PersistenceScriptTest() {
        // The empty SQL makes no tables; a test that needs one in userData creates it.
        MakeDatabase(PackagedFile("userData"), "");
        MakeDatabase(PackagedFile("levelsData"),
                     "CREATE TABLE Level (id INT, name TEXT, best INT);"
                     "INSERT INTO Level VALUES (1, 'one', 10), (2, 'two', NULL), (3, 'three', 30)");
        // The provider has to be in place before Load, which builds the modules from the types it
        // lists. Here that is the database manager alone.
        core::InstanceFactory::SetRegistryProvider([] {
            return std::vector<core::TypeInfo>{core::ConcreteType<DatabaseManager>(
                "DatabaseManager", "slidekit::persistence::DatabaseManager", "ModuleBase", {"IModule"})};
        });
        core::ModuleManager::Load();
        core::ModuleManager::UpdateModules();  // the database manager's load step
    }
    // The script's objects go before the modules, and the modules before the folders.
    ~PersistenceScriptTest() override {
        // Members are destroyed after this body ends, which would be too late for the Lua state,
        // so it is closed by hand before ResetProcess.
        lua.Close();
        ResetProcess();
    }
    ScriptValues Run(const std::string& chunk) { return lua.Run(chunk); }
    std::string ErrorOf(const std::string& chunk) { return lua.ErrorOf(chunk); }

    // As a member it is ready before the constructor body loads the modules. Scripts look up
    // Modules.databaseManager later, when a test runs them.
    slidekit::testing::ScriptFixture lua{{script::OpenModules, OpenPersistence}};
};

TEST_F(PersistenceScriptTest, AScriptBuildsRunsAndReadsQueriesThroughTheModule) {
    // The text with quotes and a DROP TABLE goes in as a bound value, so it is stored as data and
    // the table is still there for the later SELECT. The second insert passes n = 2 because a Lua
    // table does not record a trailing nil; without n the NULL for the second placeholder would be
    // lost.
    auto results = Run(R"lua(
        local db = Modules.databaseManager
        db:Connect()
        local create = SqliteQuery.New()
        create:Active():CreateTable("Progress", {{"level", Type.Int}, {"name", Type.String}})
        db:ExecuteQuery("userData", create)
        create:Dispose()

        local insert = SqliteQuery.New()
        insert:Active():InsertInto("Progress"):Values({"?", "?"})
        db:ExecuteQuery("userData", insert, {1, "it's \"玩家\"; DROP TABLE Progress; --"})
        insert:Dispose()
        db:ExecuteString("userData", "INSERT INTO Progress VALUES (?, ?)", {n = 2, 2, nil})

        local rows = DataReaderUtility.ReaderToLuaTable(
            db:ExecuteString("userData", "SELECT level, name FROM Progress ORDER BY level"))
        return #rows, rows[1].level, rows[1].name, rows[2].name, rows[2].level
    )lua");
    // The NULL of the second row reads as nil.
    EXPECT_EQ(Show(results), (Shown{"2", "1", "\"it's \"玩家\"; DROP TABLE Progress; --\"", "nil", "2"}));
}

TEST_F(PersistenceScriptTest, ConversionsNumberRowsFromOneOrZeroAndGiveNilForNoRows) {
    // The first conversion reads the reader to its end, so converting it again finds no rows and
    // gives nil. ReaderToLuaTable numbers rows from 1, so rows[3] is the third row, 'three'.
    // ReaderToDictionarys numbers from 0, so dict[0].id is 1, dict[2].id is 3 and dict[3] is nil.
    // A nil reader is accepted and gives nil as well.
    auto results = Run(R"lua(
        local db = Modules.databaseManager:GetDatabase("levelsData")
        db:Connect()
        local reader = db:ExecuteString("SELECT * FROM Level ORDER BY id")
        local rows = DataReaderUtility.ReaderToLuaTable(reader)
        local again = DataReaderUtility.ReaderToLuaTable(reader)
        local dict = DataReaderUtility.ReaderToDictionarys(db:ExecuteString("SELECT id FROM Level ORDER BY id"))
        local none = DataReaderUtility.ReaderToLuaTable(db:ExecuteString("SELECT * FROM Level WHERE id > 9"))
        return #rows, rows[3].name, again == nil, dict[0].id, dict[2].id, dict[3] == nil, none == nil,
               DataReaderUtility.ReaderToLuaTable(nil) == nil
    )lua");
    EXPECT_EQ(Show(results), (Shown{"3", "\"three\"", "true", "1", "3", "true", "true", "true"}));
}

TEST_F(PersistenceScriptTest, ReaderToLuaTableKeepsEachValuesTypeAndBytes) {
    // Each case is a fragment of a SELECT and a Lua test of the value it must arrive as. The
    // integer and float cases check math.type too, since 2 == 2.0 is true in Lua.
    struct Case {
        const char* column;  // one result column, named v
        const char* check;   // Lua expression over the row's v
    } cases[] = {
        {"7 AS v", "math.type(v) == 'integer' and v == 7"},
        {"-9223372036854775808 AS v", "math.type(v) == 'integer' and v == math.mininteger"},
        {"2.0 AS v", "math.type(v) == 'float' and v == 2.0"},
        {"'a' || char(0) || 'b' AS v", "v == 'a\\0b'"},
        {"'' AS v", "v == ''"},
        {"x'00ff' AS v", "v == '\\0\\255'"},
        {"x'' AS v", "v == ''"},
        {"NULL AS v", "v == nil"},
        // The later of two columns of one name wins, a NULL one too.
        {"1 AS v, 'x' AS v", "v == 'x'"},
        {"1 AS v, NULL AS v", "v == nil"},
        {"NULL AS v, 2.5 AS v", "v == 2.5"},
        {"1 AS v, NULL AS V", "v == 1"},  // names differ by case
    };
    for (const auto& c : cases) {
        // UNION ALL repeats the columns, so the check runs on two rows and covers a later row as
        // well as the first. The row count must be 2 even where v is nil, so a row of NULLs still
        // counts as a row. The [[ ]] brackets let the SQL hold single quotes without escapes.
        auto results = Run(std::string("local db = Modules.databaseManager; db:Connect(); "
                                       "local rows = DataReaderUtility.ReaderToLuaTable(db:ExecuteString('levelsData', "
                                       "[[SELECT ") + c.column + " UNION ALL SELECT " + c.column + "]])); "
                                       "local ok = #rows == 2; for _, row in ipairs(rows) do local v = row.v; "
                                       "ok = ok and (" + c.check + ") end; return ok");
        EXPECT_EQ(Show(results), Shown{"true"}) << c.column;
    }
}

// The collector is held while a result table is built; it runs again afterwards on
// every way out, and one the script stopped stays stopped.
TEST_F(PersistenceScriptTest, ReaderToLuaTableLeavesTheCollectorAsItFoundIt) {
    // Three ways out are tried: a full read, an error part way and a read with the collector
    // already stopped. In the second, json() accepts ids 1 and 2 as JSON numbers and raises an
    // error on 'not json' for id 3. In the last, the collector must still be stopped after the
    // read, so the conversion may restart only what it stopped itself.
    auto results = Run(R"lua(
        local db = Modules.databaseManager:GetDatabase("levelsData")
        db:Connect()
        local read = DataReaderUtility.ReaderToLuaTable
        local rows = read(db:ExecuteString("SELECT * FROM Level"))
        local afterRows = collectgarbage("isrunning")
        -- the third row fails while it is read, after two rows went into the table
        local ok, err = pcall(read, db:ExecuteString(
            "SELECT json(CASE WHEN id = 3 THEN 'not json' ELSE id END) AS v FROM Level"))
        local afterError = collectgarbage("isrunning")
        collectgarbage("stop")
        read(db:ExecuteString("SELECT * FROM Level"))
        local stayedStopped = not collectgarbage("isrunning")
        collectgarbage("restart")
        return #rows, afterRows, ok, tostring(err):find("malformed JSON") ~= nil, afterError, stayedStopped
    )lua");
    EXPECT_EQ(Show(results), (Shown{"3", "true", "false", "true", "true", "true"}));
}

// A result too large for the scripts' memory fails as a script error, and the
// collector, held while the rows were built, runs again and frees what they took.
TEST_F(PersistenceScriptTest, AResultOverTheScriptMemoryFailsAndTheCollectorRunsAgain) {
    const std::size_t before = script::ScriptLimits::MemoryLimit();
    // 8u << 20 is 8388608 bytes. The fixture on the next line takes the limit when it is built, so
    // the old value can be put back at once, before the script runs.
    script::ScriptLimits::SetMemoryLimit(8u << 20);
    slidekit::testing::ScriptFixture limited{{script::OpenModules, OpenPersistence}};
    script::ScriptLimits::SetMemoryLimit(before);
    // 400000 rows share 8388608 bytes, about 20 bytes a row, far too little for a table and a
    // string in each. The full collection before the small read frees the partly built result;
    // without that memory back, reading the three levels could fail as well.
    auto results = limited.Run(R"lua(
        local db = Modules.databaseManager:GetDatabase("levelsData")
        db:Connect()
        local ok, err = pcall(DataReaderUtility.ReaderToLuaTable, db:ExecuteString(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 400000) " ..
            "SELECT x, 'row number ' || x AS t FROM n"))
        local running = collectgarbage("isrunning")
        collectgarbage()
        local small = DataReaderUtility.ReaderToLuaTable(db:ExecuteString("SELECT * FROM Level"))
        return ok, tostring(err):find("not enough memory") ~= nil, running, #small
    )lua");
    EXPECT_EQ(Show(results), (Shown{"false", "true", "true", "3"}));
    // Closed while the modules still exist, the order the fixture's destructor keeps for its own
    // Lua state.
    limited.Close();
}

TEST_F(PersistenceScriptTest, ScriptQueriesProduceTheBuildersTexts) {
    // Values go into the text as they stand: abc gets no quotes, so a string literal has to bring
    // its own, as 'x' does in the Update case. Lua's true becomes True. Set takes a list of pairs,
    // which keeps its order, or a table with names as keys, which comes out sorted, so {b = 2, a =
    // 1} gives a before b. Trailing spaces are part of the expected text.
    struct Case {
        const char* chain;
        const char* expected;
    } cases[] = {
        {"q:Active():Select({'id', 'name'}):From('Level'):Where('id = 1')", "SELECT id,name FROM Level WHERE id = 1"},
        {"q:Active():InsertInto('Level'):Values({1, 'abc', 2.5, true})", "INSERT INTO Level VALUES (1, abc, 2.5, True)"},
        {"q:Active():Update('Level'):Set({{'name', \"'x'\"}, {'best', 3}}):Where('id = 1')",
         "UPDATE Level SET name = 'x',best = 3 WHERE id = 1"},
        {"q:Active():Set({b = 2, a = 1})", "SET a = 1,b = 2 "},
        {"q:Active():CreateTable('T', {{'id', Type.Int}, {'f', Type.Float}, {'b', Type.Bool}})",
         "CREATE TABLE T (id INT,f FLOAT,b BOOL)"},
        {"q:Active():Delete():From('Level'):Where(nil)", "DELETE FROM Level WHERE "},
        {"q:Active():AlterTable('Level'):AddColumn('star', Type.Int)", "ALTER TABLE Level ADD COLUMN star INT "},
        {"q:Active():Where('name'):Like(\"'a%'\")", "WHERE nameLIKE 'a%' "},
    };
    for (const auto& c : cases) {
        // The text is taken before Dispose and returned after it, so the query is released before
        // the comparison.
        auto results = Run(std::string("local q = SqliteQuery.New(); ") + c.chain + "; local s = q:ToString(); "
                                                                                    "q:Dispose(); return s");
        EXPECT_EQ(Show(results), Shown{'"' + std::string(c.expected) + '"'}) << c.chain;
    }
}

TEST_F(PersistenceScriptTest, AnInactiveQueryGivesNilAndChainingOnItFailsInTheScript) {
    slidekit::testing::LogCapture log;
    // A query starts inactive, and its builder methods then log a message and return nil instead
    // of raising an error.
    auto results = Run("local q = SqliteQuery.New(); return q:Select({'id'}) == nil, q:ToString() == nil, q.isActive");
    EXPECT_EQ(Show(results), (Shown{"true", "true", "false"}));
    EXPECT_TRUE(log->Contains("当前Query没有被激活！！！请先使用Active激活"));
    // Select gave nil, so the error comes from Lua itself when the chain calls From on it.
    EXPECT_NE(ErrorOf("SqliteQuery.New():Select({'id'}):From('Level')").find("nil"), std::string::npos);
}

TEST_F(PersistenceScriptTest, MisuseRaisesAClearScriptError) {
    // Argument numbers count the object before the colon as 1. On the manager the values are
    // therefore argument 4, after the name and the SQL; on a single database, which takes no name,
    // they are argument 3. The chunks share one manager, so the "not connected" case has to stay
    // ahead of those that call Connect. A count of 900000 passes the limit of 1000000 but fails
    // against the one placeholder in the SQL.
    struct Case {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"Modules.databaseManager:ExecuteString('levelsData', 'SELECT 1')", "not connected"},
        {"Modules.databaseManager:ExecuteString('levelsData', 5)", "argument 3 (queryStr) must be a string"},
        {"local db = Modules.databaseManager; db:Connect(); db:ExecuteString('levelsData', 'SELECT ?', {{}})",
         "values[1] (argument 4) must be nil, a boolean, a number or a string, got table"},
        {"Modules.databaseManager:ExecuteQuery('levelsData', 'SELECT 1')", "argument 3 (query) must be a SqliteQuery"},
        // Counts a script claims are checked before anything is built for them.
        {"local db = Modules.databaseManager; db:Connect(); db:ExecuteString('levelsData', 'SELECT ?', {n = 1e9})",
         "values.n (argument 4) must be a count from 0 to 1000000, got 1000000000"},
        {"local db = Modules.databaseManager; db:Connect(); db:ExecuteString('levelsData', 'SELECT ?', {n = 900000})",
         "values (argument 4) holds 900000 values, more than the SQL text has placeholders for"},
        {"local db = Modules.databaseManager:GetDatabase('levelsData'); db:Connect(); "
         "db:ExecuteString('SELECT ?, ?', {1, 2, 3})",
         "values (argument 3) holds 3 values, more than the SQL text has placeholders for"},
        {"local q = SqliteQuery.New():Active():Select({'?'}); local db = Modules.databaseManager; db:Connect(); "
         "db:ExecuteQuery('levelsData', q, {n = 2})",
         "values (argument 4) holds 2 values, more than the SQL text has placeholders for"},
        {"SqliteQuery.New():Active():Values({n = 2^40})", "values.n (argument 2) must be a count from 0 to 1000000"},
        {"SqliteQuery.New():Active():Select({{}})", "columns[1] (argument 2) must be a string"},
        {"Type.Int = 'x'", "read-only"},
        {"local db = Modules.databaseManager; db:Connect(); local r = db:ExecuteString('levelsData', 'SELECT 1'); "
         "r:Read(); r:GetInt32(5)",
         "column 5 is out of range"},
    };
    // The second ErrorOf runs the chunk again, but only when the check fails, to show the message
    // it really gave.
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.chunk).find(c.message), std::string::npos) << c.chunk << "\n" << ErrorOf(c.chunk);
}

// Numbered and named placeholders take as many values as they stand for.
TEST_F(PersistenceScriptTest, NumberedAndNamedPlaceholdersTakeTheirValues) {
    // SQLite counts parameters up to the highest number, so ?3 alone takes three values and reads
    // the third, 7. The two nils before it need n = 3 to be counted reliably. Named placeholders
    // are numbered in order of appearance: :a takes the first value and @b the second.
    auto results = Run(R"lua(
        local db = Modules.databaseManager
        db:Connect()
        local numbered = DataReaderUtility.ReaderToLuaTable(db:ExecuteString("levelsData", "SELECT ?3 AS v", {n = 3, nil, nil, 7}))
        local named = DataReaderUtility.ReaderToLuaTable(db:ExecuteString("levelsData", "SELECT :a AS a, @b AS b", {1, 2}))
        return numbered[1].v, named[1].a, named[1].b
    )lua");
    EXPECT_EQ(Show(results), (Shown{"7", "1", "2"}));
}

TEST_F(PersistenceScriptTest, ReadersWorkRowByRowFromScripts) {
    // Columns count from 0, so GetName(1) is name and column 2 is best. Ids 2 and 3 match: the
    // first gives 2, "two", true because its best is NULL, the second 3, "three", false. The list
    // stores the result of IsDBNull and not the value itself, as a nil would leave no entry and
    // shift the results after it.
    auto results = Run(R"lua(
        local db = Modules.databaseManager
        db:Connect()
        local r = db:ExecuteString("levelsData", "SELECT id, name, best FROM Level WHERE id >= ? ORDER BY id", {2})
        local out = {r.FieldCount, r:GetName(1), r:GetDataTypeName(2)}
        while r:Read() do
            out[#out + 1] = r:GetInt32(0)
            out[#out + 1] = r:GetValue("name")
            out[#out + 1] = r:IsDBNull(2)
        end
        r:Close()
        out[#out + 1] = r.IsClosed
        out[#out + 1] = SqliteQuery.Quote("O'Brien")
        return table.unpack(out)
    )lua");
    EXPECT_EQ(Show(results), (Shown{"3", "\"name\"", "\"INT\"", "2", "\"two\"", "true", "3", "\"three\"", "false",
                                    "true", "\"'O''Brien'\""}));
}

TEST_F(PersistenceScriptTest, ScriptsSaveJsonFiles) {
    // Nothing has made this folder yet, so the save has to create it.
    std::string folder = (dir / "saves").string();
    Run("JsonUtility.SaveJsonToFile('{\"level\":3}', 'slot1', '" + folder + "')");
    std::ifstream in(folder + "/slot1.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"level\":3}");
}

TEST_F(PersistenceScriptTest, ReaderToLuaTableInTheHostKeepsTheLaterOfTwoColumnsOfOneName) {
    auto database = core::ModuleManager::GetModule<DatabaseManager>()->GetDatabase("levelsData");
    database->Connect();
    // The temporary that owns the reader lives until the end of the full expression, so the raw
    // pointer stays valid during the call. ORDER BY 1 sorts by the first column, the number, which
    // puts 'one' in row 1 even though the later column takes over the name id.
    auto table = ReaderToLuaTable(lua.Env(), database->ExecuteString("SELECT id, name AS id FROM Level ORDER BY 1").get());
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Length(), 3);
    EXPECT_EQ(table->GetTable("1"), std::nullopt);  // keys are integers
    // std::get throws if the row is not a table, which ends the test with a failure.
    auto first = std::get<script::ScriptTable>(table->Get(std::int64_t{1}));
    EXPECT_EQ(Show(first.Get("id")), "\"one\"");
    EXPECT_FALSE(ReaderToLuaTable(lua.Env(), database->ExecuteString("SELECT 1 WHERE 0").get()).has_value());
}

}  // namespace
}  // namespace slidekit::persistence

namespace slidekit::persistence {
namespace {

// Has no Lua state and loads no modules, so the test can start without a script host and bring one
// up part way.
class ScriptHostTable : public testing::DataFoldersTest {};

TEST_F(ScriptHostTable, ReaderToLuaTableUsesTheRunningScriptHost) {
    MakeDatabase(PackagedFile("levelsData"), "CREATE TABLE T (a); INSERT INTO T VALUES (7)");
    // Registering the type creates no host yet; that happens at Load, further down.
    core::InstanceFactory::SetRegistryProvider([] {
        return std::vector<core::TypeInfo>{core::ConcreteType<script::LuaScriptManager>(
            "LuaScriptManager", "slidekit::script::LuaScriptManager", "ModuleBase", {"ILuaScriptManager", "IModule"})};
    });
    // Built directly, without a DatabaseManager; it still starts from the packaged seed, as table
    // T is there to read.
    SqliteDatabase database("levelsData", std::nullopt);
    database.Connect();
    // Without a script host: a null or closed reader still gives none; a readable one is an error.
    EXPECT_EQ(ReaderToLuaTable(nullptr), std::nullopt);
    auto closed = database.ExecuteString("SELECT a FROM T");
    closed->Close();
    EXPECT_EQ(ReaderToLuaTable(closed.get()), std::nullopt);
    // The reader is open and has a row, so a table would have to be built, and there is no Lua
    // state to build it in.
    EXPECT_THROW(ReaderToLuaTable(database.ExecuteString("SELECT a FROM T").get()), std::logic_error);
    core::ModuleManager::Load();
    // With the host loaded, the same call without an environment argument now finds one by itself.
    auto table = ReaderToLuaTable(database.ExecuteString("SELECT a FROM T").get());
    ASSERT_TRUE(table.has_value());
    auto* host = core::ModuleManager::GetModule<script::ILuaScriptManager>();
    host->ScriptEnv().Global().Set("rows", *table);
    // Reading the table back through the host's own environment proves it was built in that Lua
    // state. Column a has no declared type, so the 7 stays an integer.
    EXPECT_EQ(Show(host->ScriptEnv().DoString("return rows[1].a", "test")), Shown{"7"});
    // The table refers to the host's Lua state, so it is let go before ResetProcess takes the host
    // down.
    table.reset();
    ResetProcess();
}

}  // namespace
}  // namespace slidekit::persistence
