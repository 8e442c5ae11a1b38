// Composing a statement every frame, and running small queries on a real file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "persistence/Sqlite.h"
#include "persistence/SqliteQuery.h"
#include "platform/LogConsole.h"

namespace {

using namespace slidekit::persistence;

// A builder chain as a level screen makes it; the pooled builder is reused.
void BM_QueryChainWithPooledBuilder(benchmark::State& state) {
    slidekit::platform::LogConsole::Instance().SetEnabled(false);  // ToString logs its text
    for (auto _ : state) {
        SqliteQuery q;
        q.Active()->Select({"id", "name", "best"})->From("Level")->Where("id = 3");
        benchmark::DoNotOptimize(q.ToString());
        q.Dispose();
    }
    slidekit::platform::LogConsole::Instance().SetEnabled(true);
}
BENCHMARK(BM_QueryChainWithPooledBuilder);

// A bound-value look-up of one row among 1000.
void BM_SelectOneRowByBoundKey(benchmark::State& state) {
    char folder[] = "/tmp/slidekit-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        SqliteConnection connection(std::string(folder) + "/bench.db");
        connection.Open();
        connection.CreateCommand("CREATE TABLE Level (id INTEGER PRIMARY KEY, name TEXT)")->ExecuteReader();
        connection.CreateCommand("BEGIN")->ExecuteReader();
        for (int i = 0; i < 1000; ++i)
            connection.CreateCommand("INSERT INTO Level VALUES (?, ?)", {i, "level " + std::to_string(i)})
                ->ExecuteReader();
        connection.CreateCommand("COMMIT")->ExecuteReader();
        std::int64_t key = 0;
        for (auto _ : state) {
            auto reader = connection.CreateCommand("SELECT name FROM Level WHERE id = ?", {key++ % 1000})->ExecuteReader();
            reader->Read();
            benchmark::DoNotOptimize(reader->GetValue(0));
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SelectOneRowByBoundKey);

}  // namespace
