// Composing a statement every frame, and running small queries on a real file.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "persistence/Sqlite.h"
#include "persistence/SqliteDataReader.h"
#include "persistence/SqliteQuery.h"
#include "persistence/wrap_Persistence.h"
#include "platform/LogConsole.h"

namespace {

using namespace slidekit::persistence;

// An open database file in a fresh temporary folder, removed afterwards.
class ScratchDatabase {
public:
    ScratchDatabase() {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/slidekit-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        folder = pattern;
        connection = std::make_unique<SqliteConnection>(folder + "/bench.db");
        connection->Open();
    }
    ~ScratchDatabase() {
        // The connection goes first so that the database file is no longer in use when its folder
        // is deleted.
        connection.reset();
        std::filesystem::remove_all(folder);
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    // For statements run only for their effect; the reader that comes back is dropped at once.
    void Execute(std::string sql, std::vector<DbValue> values = {}) {
        connection->CreateCommand(std::move(sql), std::move(values))->ExecuteReader();
    }
    SqliteConnection& Connection() { return *connection; }

private:
    std::string folder;
    std::unique_ptr<SqliteConnection> connection;
};

// A builder chain as a level screen makes it; the pooled builder is reused.
void BM_QueryChainWithPooledBuilder(benchmark::State& state) {
    slidekit::platform::LogConsole::Instance().SetEnabled(false);  // ToString logs its text
    for (auto _ : state) {
        SqliteQuery q;
        q.Active()->Select({"id", "name", "best"})->From("Level")->Where("id = 3");
        benchmark::DoNotOptimize(q.ToString());
        // Disposing inside the loop lets the next iteration reuse the builder, and its cost is
        // part of the figure.
        q.Dispose();
    }
    slidekit::platform::LogConsole::Instance().SetEnabled(true);
}
BENCHMARK(BM_QueryChainWithPooledBuilder);

// A bound-value look-up of one row among 1000.
void BM_SelectOneRowByBoundKey(benchmark::State& state) {
    ScratchDatabase database;
    database.Execute("CREATE TABLE Level (id INTEGER PRIMARY KEY, name TEXT)");
    // One transaction around all the inserts; without it SQLite would commit each row to the file
    // separately and the set-up would take far longer.
    database.Execute("BEGIN");
    for (int i = 0; i < 1000; ++i) database.Execute("INSERT INTO Level VALUES (?, ?)", {i, "level " + std::to_string(i)});
    database.Execute("COMMIT");
    std::int64_t key = 0;
    for (auto _ : state) {
        // The key cycles through 0 to 999, exactly the ids inserted above, so every look-up finds
        // a row: the 1001st iteration asks for id 0 again. Creating the command is timed as well.
        auto reader =
            database.Connection().CreateCommand("SELECT name FROM Level WHERE id = ?", {key++ % 1000})->ExecuteReader();
        reader->Read();
        benchmark::DoNotOptimize(reader->GetValue(0));
    }
}
BENCHMARK(BM_SelectOneRowByBoundKey);

// A whole query result into one Lua table: 100k rows of 5 columns holding random
// integers, reals, texts, blobs and NULLs. The figure is cells/s.
void BM_ReaderToLuaTable(benchmark::State& state) {
    constexpr int ROWS = 100000;
    constexpr int COLUMNS = 5;
    ScratchDatabase database;
    database.Execute("CREATE TABLE Score (id INTEGER, level INT, best REAL, player TEXT, extra)");
    database.Execute("BEGIN");
    // The fixed seed gives the same rows on every run, which keeps results comparable.
    std::mt19937_64 random(20);
    auto text = [&](std::size_t length) {
        std::string s(length, ' ');
        for (char& c : s) c = static_cast<char>('a' + random() % 26);
        return s;
    };
    for (int i = 0; i < ROWS; ++i) {
        // The last column mixes every storage class, as an untyped column can.
        DbValue extra;
        // Four equally likely cases; the fourth, 3, leaves the value as constructed, which stores
        // NULL. Texts get 4 to 31 letters and blobs 0 to 15 bytes, so empty blobs occur too.
        switch (random() % 4) {
            case 0: extra = DbValue(static_cast<std::int64_t>(random())); break;
            case 1: extra = DbValue(text(4 + random() % 28)); break;
            case 2: {
                Blob bytes(random() % 16);
                for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
                extra = DbValue(bytes);
                break;
            }
            default: break;
        }
        // About one level in ten is NULL; the others lie between 0 and 499.
        DbValue level = random() % 10 == 0 ? DbValue() : DbValue(static_cast<std::int64_t>(random() % 500));
        database.Execute("INSERT INTO Score VALUES (?, ?, ?, ?, ?)",
                         {i, level, static_cast<double>(random() % 1000000) / 7.0, text(4 + random() % 20), extra});
    }
    database.Execute("COMMIT");

    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        // Running the query is timed together with filling the table, as a fresh reader is needed
        // for each pass over the rows.
        SqliteDataReader reader(database.Connection().CreateCommand("SELECT * FROM Score")->ExecuteReader());
        glue::PushReaderTable(L, &reader);
        benchmark::DoNotOptimize(lua_rawlen(L, -1));
        state.PauseTiming();
        // The table must leave the stack before the collection, or it would still be reachable and
        // survive. Collecting while the clock is paused keeps one iteration's garbage from slowing
        // the next.
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    lua_close(L);
    // One iteration yields 100000 * 5 = 500000 cells; kIsRate makes the library divide the total
    // by the measured time.
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(ROWS) * COLUMNS * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReaderToLuaTable)->Unit(benchmark::kMillisecond);

}  // namespace
