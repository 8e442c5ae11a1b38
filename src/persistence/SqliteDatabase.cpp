#include "persistence/SqliteDatabase.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "persistence/DataReaderUtility.h"
#include "persistence/SqliteDataReader.h"
#include "platform/ApplicationInfo.h"
#include "platform/DataFolders.h"
#include "platform/LogConsole.h"
#include "platform/WebRequest.h"

namespace slidekit::persistence {

namespace fs = std::filesystem;
namespace Log = platform::Log;

namespace {

// The name becomes a file name in the data folders; it must not lead elsewhere.
void CheckDatabaseName(const std::string& name) {
    bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
                 name.find('\0') == std::string::npos;
    if (!plain) throw std::invalid_argument("database name '" + name + "' is not a plain file name");
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// The working copy of a packaged database, already in write-ahead-log mode: an
// SQLite file says so by its format versions (header bytes 18 and 19: 1 for the
// rollback journal, 2 for the log). Connect would otherwise switch it there on
// the first run with a journalled, synced commit; a file that is not SQLite's
// is copied as it is.
std::vector<std::uint8_t> InWriteAheadLogMode(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view MAGIC{"SQLite format 3\0", 16};
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    const bool sqlite = copy.size() >= 100 && std::equal(MAGIC.begin(), MAGIC.end(), copy.begin());
    if (sqlite && copy[18] == 1 && copy[19] == 1) copy[18] = copy[19] = 2;
    return copy;
}

// SQLite's files beside a database: the write-ahead log, its index, the rollback journal.
void RemoveLeftoverJournals(const std::string& database) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ec;
        fs::remove(database + suffix, ec);
        if (ec) throw fs::filesystem_error("cannot remove the leftover '" + database + suffix + "'", ec);
    }
}

// A table name as DROP TABLE needs it: as it stands when it is a plain identifier,
// else in double quotes, so that every table can be dropped.
std::string TableNameForSql(const std::string& name) {
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (plain) return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}


// What the working file was seeded from, kept beside it so that a later run can
// tell when the game ships another seed: the SHA-256 of the seed's bytes, or
// NO_SEED for a database that started empty.
constexpr const char* NO_SEED = "none";

std::string SeedRecordPath(const std::string& working) { return working + ".seed"; }

std::string SeedIdentity(const std::vector<std::uint8_t>& bytes) {
    return "sha256:" + platform::Sha256Hex(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

void RecordSeed(const std::string& working, const std::string& identity) {
    platform::ReplaceFileAtomically(SeedRecordPath(working), identity + "\n");
}

std::optional<std::string> RecordedSeed(const std::string& working) {
    std::ifstream in(SeedRecordPath(working));
    std::string identity;
    if (!in || !std::getline(in, identity)) return std::nullopt;
    return identity;
}

// The packaged file read through the platform's request layer, waited for here.
platform::WebRequest FetchPackaged(const std::string& packaged) {
    auto request = platform::WebRequest::Get(packaged);
    request.SendWebRequest();
    while (!request.IsDone()) {
        platform::WebRequest::PollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request;
}

// The seed as the developer has it: in a game source, the SQL the seed is built from.
std::string SeedAsWritten(const std::string& name, const std::string& packaged) {
    const auto& source = platform::ApplicationInfo::Current().sourceFolder;
    return source.empty() ? packaged : (fs::path(source) / "databases" / (name + ".sql")).string();
}

std::string DatabaseForPlayers(const std::string& name) {
    if (name == "levelsData") return "the level database";
    if (name == "userData") return "the user database";
    return "the database '" + name + "'";
}

// The player's data stays; the game only says that its seed has changed since.
void NoticeChangedSeed(const std::string& name, const std::string& working,
                       const std::optional<std::string>& packaged) {
    std::string current = NO_SEED;
    if (packaged) {
        auto request = FetchPackaged(*packaged);
        if (request.Result() != platform::RequestResult::Success) return;
        current = SeedIdentity(request.downloadHandler().Data());
    }
    auto recorded = RecordedSeed(working);
    // A working file from before seeds were recorded: taken as seeded from this one.
    if (!recorded) return RecordSeed(working, current);
    if (*recorded != current)
        Log::Warning(DatabaseForPlayers(name) +
                     " was seeded from an older version of the game; --fresh-data starts over");
}
}  // namespace

SqliteDatabase::SqliteDatabase(std::string dbName, std::optional<std::string> /*path*/) : name(std::move(dbName)) {
    CheckDatabaseName(name);
    const std::string working = platform::WritableDataFolder() + "/" + name + ".db";
    const std::string packaged = platform::PackagedDataFolder() + "/" + name + ".db";
    workingPath = working;

    const bool seeded = FileExists(packaged);
    Log::InfoFormat("包含persistent=>{0}    {1}", {FileExists(working), working});
    Log::InfoFormat("包含文件=>{0}   {1}", {seeded, packaged});

    if (!FileExists(working)) {
        // A log or journal left by an earlier working file (deleted after a crash)
        // would be replayed over the new file and mix the two databases.
        RemoveLeftoverJournals(working);
        if (seeded) {
            auto request = FetchPackaged(packaged);
            Log::Info("<color=black> request.completePath:" + working + " streamingPath:" + packaged + "</color>");
            Log::InfoFormat("<color=black> request.downloadHandler:{0} </color>", {request.downloadHandler().ToString()});
            if (request.Result() != platform::RequestResult::Success)
                throw std::runtime_error("database '" + name + "': the packaged file delivered no data: " +
                                         request.Error());
            const auto& bytes = request.downloadHandler().Data();
            Log::InfoFormat("<color=black> request.downloadHandler 2 :{0} </color>", {bytes.size()});
            // Written beside the working file and renamed into place: a crash mid-copy
            // leaves no half database that later runs would take for the real one.
            const std::vector<std::uint8_t> copy = InWriteAheadLogMode(bytes);
            platform::ReplaceFileAtomically(working, std::span<const std::uint8_t>(copy.data(), copy.size()));
            Log::InfoFormat("writeAllBytes=>{0}", {bytes.size()});
            RecordSeed(working, SeedIdentity(bytes));
        } else {
            // A game without this database still runs: the open below makes it empty.
            Log::Warning("database '" + name + "' has no seed: '" + SeedAsWritten(name, packaged) +
                         "' is missing; it starts as an empty database");
        }
    } else {
        NoticeChangedSeed(name, working, seeded ? std::optional<std::string>(packaged) : std::nullopt);
    }

    connectionPath = "URI = file:" + working;
    if (!FileExists(working)) {
        connection = std::make_shared<SqliteConnection>(working);
        connection->Open();
        connection->Close();
        RecordSeed(working, NO_SEED);
    }
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::Connect() {
    try {
        auto created = std::make_shared<SqliteConnection>(workingPath);
        connection = created;
        created->Open();
        // The write-ahead log with full syncs: every commit reaches the disk, and a
        // crash at any moment leaves the file as of the last commit. Another
        // process on the same folder (a second instance) is waited for, not failed.
        for (const char* pragma : {"PRAGMA busy_timeout=5000", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
            auto reader = created->CreateCommand(pragma)->ExecuteReader();
            while (reader->Read()) {
            }
        }
        Log::Info("Connected " + connectionPath);
    } catch (const std::exception& e) {
        Log::Info(e.what());
    }
}

void SqliteDatabase::Disconnect() {
    if (command) command->Cancel();
    command.reset();
    if (reader) reader->Close();
    reader.reset();
    if (connection) connection->Close();
    connection.reset();
    Log::Info("Disconnection  " + connectionPath);
}

std::shared_ptr<IDataReader> SqliteDatabase::Run(const std::string& text, const std::vector<DbValue>& parameters,
                                                 const std::string& errorPrefix) {
    if (!connection) throw std::logic_error("database '" + name + "' is not connected: call Connect first");
    command = connection->CreateCommand(text, parameters);
    try {
        auto result = std::make_shared<SqliteDataReader>(command->ExecuteReader());
        reader = result;
        return result;
    } catch (const std::exception& e) {
        Log::Error(errorPrefix + e.what());
        return nullptr;
    }
}

std::shared_ptr<IDataReader> SqliteDatabase::ExecuteQuery(IQuery& query, const std::vector<DbValue>& parameters) {
    if (!connection) throw std::logic_error("database '" + name + "' is not connected: call Connect first");
    std::optional<std::string> text = query.ToString();
    if (!text) {
        Log::ErrorFormat("ExecuteQueryError:{0}", {"the query is not active and has no SQL text"});
        return nullptr;
    }
    return Run(*text, parameters, "ExecuteQueryError:");
}

std::shared_ptr<IDataReader> SqliteDatabase::ExecuteString(const std::string& queryString,
                                                           const std::vector<DbValue>& parameters) {
    return Run(queryString, parameters, "ExecuteQueryError:" + queryString + ":");
}

void SqliteDatabase::ClearTables() {
    auto tables = DataReaderUtility::ReaderToDictionarys(ExecuteString("SELECT * FROM sqlite_master WHERE type = 'table'"));
    if (!tables) return;
    for (const auto& [rowNumber, row] : *tables)
        for (const auto& [column, value] : row)
            if (column == "name")
                ExecuteString(platform::FormatText("DROP TABLE {0}", {TableNameForSql(value.ToDisplayText())}));
}

}  // namespace slidekit::persistence
