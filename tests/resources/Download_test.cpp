/*
 * Runs Download frame by frame against an in-process HTTP server and checks its callbacks, its
 * state, the bytes on disk and the Range headers it sent. A typical test serves bytes at /pack,
 * may leave a partial file with a recorded version, sets faults per HTTP method, then lets Fetch
 * drive the download to its end. The data path and the version record are process-wide, so the
 * fixture points them into a temporary folder and puts the path back afterwards. Versions keeps
 * entries in memory: call Versions::Reset whenever a test needs the record file read again.
 */
#include "resources/bundles/Download.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "resources/bundles/Versions.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::resources {
namespace {

using slidekit::testing::HttpTestServer;
using Faults = HttpTestServer::Faults;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random content
// also exposes a chunk written at the wrong offset, which a repeating pattern could hide.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Returns the raw 32 digest bytes, not hex. Comparing digests with EXPECT_EQ keeps a mismatch from
// printing hundreds of kilobytes of file content.
std::string Sha256(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Whether this process holds `path` open.
bool IsOpen(const std::string& path) {
    // The links in /proc/self/fd name resolved absolute paths, so `path` is resolved too before
    // comparing. The weak form also accepts a path that does not exist.
    std::error_code ec;
    const auto wanted = std::filesystem::weakly_canonical(path, ec);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor can be closed between the listing and this read; the error code lets such
        // an entry be skipped instead of throwing.
        auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (!ec && target == wanted) return true;
    }
    return false;
}

class DownloadTest : public ::testing::Test {
protected:
    // The copy in `saved` is taken before the body overwrites the global path. Reset comes after
    // the path change, so entries held from an earlier test cannot answer for this folder.
    DownloadTest() : saved(platform::ApplicationInfo::Current()) {
        platform::ApplicationInfo::Current().persistentDataPath = (dir / "data").string();
        Versions::Reset();
        savePath = (dir / "data" / "AssetBundles" / "Headless" / "levels.pack").string();
    }
    // Entries read from the temporary folder are dropped before the old path returns, so they do
    // not leak into the next test.
    ~DownloadTest() override {
        Versions::Reset();
        platform::ApplicationInfo::Current() = saved;
    }

    // Updates `download` once per frame until it is done (false after 120 s), and
    // checks that its progress never goes down nor past 1 (which stops it: the
    // file is growing past its length).
    bool Run(Download& download) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The starting value is the baseline, because a resumed download need not begin at 0.
        float last = download.progress();
        while (!download.isDone()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host.RunFrame();
            download.Update();
            EXPECT_GE(download.progress(), last);
            last = download.progress();
            // Exactly 1 is the normal end. Past it the download is stopped at once, since an
            // endless body would otherwise grow the file until the deadline.
            if (last > 1.0f) {
                ADD_FAILURE() << "progress " << last << " passed 1";
                download.Stop();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    // Starts and runs a download of /pack to savePath; counts its callbacks.
    struct Outcome {
        // Counters rather than flags, so that a callback fired twice is noticed.
        int completed = 0;
        int failed = 0;
    };
    // Expects a download that has not been started. The callbacks refer to the local `outcome`, so
    // the extra updates that look for late callbacks run in here, while it is alive.
    Outcome Fetch(Download& download) {
        Outcome outcome;
        download.completed = [&outcome] { ++outcome.completed; };
        download.failed = [&outcome](const std::string&) { ++outcome.failed; };
        download.Start();
        // EXPECT and not ASSERT: gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(Run(download));
        for (int k = 0; k < 3; ++k) download.Update();  // nothing more happens once done
        return outcome;
    }

    // A missing file reads as an empty string, so a prefix check on the result also passes when
    // nothing was saved.
    std::string SavedFile() const {
        std::ifstream in(savePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces any earlier content. The temporary stream is destroyed at the end of its statement,
    // so the bytes are flushed and the file is closed before a download opens it.
    void WriteSavedFile(const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(savePath).parent_path());
        std::ofstream(savePath, std::ios::binary) << bytes;
    }
    // The Range headers of the GET requests the server received.
    std::vector<std::string> BodyRanges() const {
        std::vector<std::string> ranges;
        // HEAD requests are left out. A GET without a Range header is listed as "(none)", which
        // keeps it distinct from no GET at all, an empty result.
        for (const auto& r : server.Requests())
            if (r.method == "GET") ranges.push_back(r.headers.count("range") ? r.headers.at("range") : "(none)");
        return ranges;
    }

    // Declared first and so destroyed last: the folder outlives the server and the host.
    slidekit::testing::TempDir dir;
    HttpTestServer server;
    platform::EngineHost host;
    std::string savePath;

private:
    platform::ApplicationInfo saved;
};

TEST_F(DownloadTest, FetchesAWholeFileAndRecordsItsVersion) {
    const std::string source = RandomBytes(300000, 1);
    server.Serve("/pack", source);
    Download download(server.Url("/pack"), savePath, "v1");
    EXPECT_EQ(download.state(), DownloadState::HeadRequest);
    auto outcome = Fetch(download);

    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(download.error()) << *download.error();
    EXPECT_EQ(download.state(), DownloadState::Completed);
    EXPECT_EQ(download.maxlen(), 300000);
    EXPECT_EQ(download.len(), 300000);
    EXPECT_EQ(download.index(), 300000);
    EXPECT_EQ(download.progress(), 1.0f);
    EXPECT_EQ(Sha256(SavedFile()), Sha256(source));
    EXPECT_FALSE(IsOpen(savePath));  // the file is closed
    auto requests = server.Requests();
    // ASSERT, because requests[0] is read next.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    // The range ends at the length itself, one past the last byte 299999. HTTP lets a server clip
    // an end beyond the file, so the answer is still 300000 bytes.
    EXPECT_EQ(BodyRanges(), std::vector<std::string>{"bytes=0-300000"});

    // Read straight from disk, so this proves the version was written out and not merely held in
    // memory.
    std::ifstream record(Versions::FilePath());
    std::string line;
    std::getline(record, line);
    EXPECT_EQ(line, savePath + "=v1");
}

// A local file of 400 bytes against a server file of 1000: what is kept, and the range asked.
TEST_F(DownloadTest, ContinuesOnlyAPrefixOfTheSameVersion) {
    const std::string source = RandomBytes(1000, 2);
    const std::string kept(400, 'K');
    // The filler letters differ from the source on purpose, so the result shows which bytes were
    // kept. With the same version, 400 K's stay and source bytes 400 to 999 follow. An empty
    // version never matches, even when an empty one is recorded. A local file of 1200 bytes is
    // longer than the 1000 served and is replaced, while one of exactly 1000 counts as complete
    // and sends no GET.
    struct Case {
        const char* name;
        std::string local;
        const char* recorded;  // null: nothing recorded
        const char* version;
        std::vector<std::string> ranges;
        std::string result;
    } cases[] = {
        {"same version", kept, "v1", "v1", {"bytes=400-1000"}, kept + source.substr(400)},
        {"other version", kept, "v0", "v1", {"bytes=0-1000"}, source},
        {"nothing recorded", kept, nullptr, "v1", {"bytes=0-1000"}, source},
        {"empty version", kept, "", "", {"bytes=0-1000"}, source},
        {"longer local file", std::string(1200, 'L'), "v1", "v1", {"bytes=0-1000"}, source},
        {"already complete", std::string(1000, 'C'), "v1", "v1", {}, std::string(1000, 'C')},
        {"no local file", "", "v1", "v1", {"bytes=0-1000"}, source},
    };
    server.Serve("/pack", source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(savePath);
        if (!c.local.empty()) WriteSavedFile(c.local);
        // Both steps are needed: Reset alone would let the previous case's entry be read back from
        // the file.
        std::filesystem::remove(Versions::FilePath());
        Versions::Reset();
        if (c.recorded) Versions::Set(savePath, c.recorded);
        server.ClearRequests();
        Download download(server.Url("/pack"), savePath, c.version);
        auto outcome = Fetch(download);
        EXPECT_EQ(outcome.completed, 1);
        EXPECT_FALSE(download.error()) << *download.error();
        EXPECT_EQ(BodyRanges(), c.ranges);
        EXPECT_TRUE(SavedFile() == c.result);
        // Whichever way the file was completed, the new version is recorded. For the empty version
        // this expects a present but empty entry, not a missing one.
        EXPECT_EQ(Versions::Get(savePath), c.version);
    }
}

// The second file has 1200 bytes against 5000 before. Overwriting without truncating would leave
// 3800 old bytes at the end.
TEST_F(DownloadTest, ANewVersionThatIsShorterLeavesNoOldTail) {
    server.Serve("/pack", RandomBytes(5000, 3));
    Download first(server.Url("/pack"), savePath, "v1");
    Fetch(first);
    const std::string shorter = RandomBytes(1200, 4);
    server.Serve("/pack", shorter);
    Download second(server.Url("/pack"), savePath, "v2");
    Fetch(second);
    EXPECT_FALSE(second.error());
    EXPECT_TRUE(SavedFile() == shorter);
}

// Every fault ends the download with an error, never as complete, with the file
// closed and the bytes already held kept for the next run.
TEST_F(DownloadTest, FaultsEndWithAnErrorAndKeepThePartialFile) {
    const std::string source = RandomBytes(200000, 5);
    const std::string held = source.substr(0, 50000);
    int refusedPort = 0;
    {
        // Taking a port from a server that is then destroyed gives one where nothing listens, so a
        // connection to it is refused.
        HttpTestServer gone;
        refusedPort = gone.Port();
    }
    struct Case {
        const char* name;
        Faults head;
        Faults body;
        bool refused;
        // A fragment of the message; "onnect" matches whether the word begins with a capital or
        // not.
        const char* errorPart;
        // In the last case 50000 held bytes plus the 70000 sent before the cut give 120000, all of
        // which must stay. The case with a plain cut only asks that the 50000 survive.
        std::size_t minKept;  // the file keeps at least this prefix of the source
        // False where the HEAD answer already fails: then no GET may follow.
        bool sendsBody;
    } cases[] = {
        {"HEAD answers 500", {.status = 500}, {}, false, "HTTP status 500", 50000, false},
        {"HEAD refused", {}, {}, true, "onnect", 50000, false},
        {"HEAD without a length", {.omitContentLength = true}, {}, false, "no Content-Length", 50000, false},
        {"HEAD with a length that is not a number", {.contentLength = "12abc"}, {}, false, "is not a length", 50000,
         false},
        {"HEAD with a negative length", {.contentLength = "-5"}, {}, false, "Content-Length", 50000, false},
        {"body answers 500", {}, {.status = 500}, false, "HTTP status 500", 50000, true},
        {"body cut", {}, {.cutAfter = 70000}, false, "GET http://127.0.0.1", 50000, true},
        {"body from the wrong offset", {}, {.shiftRange = true}, false, "does not begin at 50000", 50000, true},
        {"body ends short", {}, {.cutAfter = 70000, .omitContentLength = true}, false, "the body ended at 120000 of 200000",
         120000, true},
    };
    server.Serve("/pack", source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten for each case, because the second run of the case before left the whole file
        // here.
        WriteSavedFile(held);
        std::filesystem::remove(Versions::FilePath());
        Versions::Reset();
        Versions::Set(savePath, "v1");
        server.ClearFaults();
        server.ClearRequests();
        server.SetFaults("HEAD", c.head);
        server.SetFaults("GET", c.body);
        const std::string url =
            c.refused ? "http://127.0.0.1:" + std::to_string(refusedPort) + "/pack" : server.Url("/pack");
        Download download(url, savePath, "v1");
            auto outcome = Fetch(download);
        EXPECT_EQ(outcome.completed, 0);
        EXPECT_EQ(outcome.failed, 1);
        ASSERT_TRUE(download.error());
        EXPECT_NE(download.error()->find(c.errorPart), std::string::npos) << *download.error();
        EXPECT_NE(download.state(), DownloadState::Completed);
        EXPECT_TRUE(download.isDone());
        EXPECT_FALSE(IsOpen(savePath));
        const std::string file = SavedFile();
        EXPECT_GE(file.size(), c.minKept);
        // The size alone would not reveal wrong bytes, such as those of a body that starts at
        // another offset.
        EXPECT_TRUE(file == source.substr(0, file.size())) << "the file is no prefix of the source";
        EXPECT_EQ(BodyRanges().size(), c.sendsBody ? 1u : 0u);

        // The next run with the same version continues from what was kept and completes.
        server.ClearFaults();
        server.ClearRequests();
        Download again(server.Url("/pack"), savePath, "v1");
        auto next = Fetch(again);
        EXPECT_EQ(next.completed, 1);
        // The version recorded before the failure must still be valid for this to resume. With
        // 120000 bytes kept, the range is bytes=120000-200000.
        EXPECT_EQ(BodyRanges(), std::vector<std::string>{"bytes=" + std::to_string(file.size()) + "-200000"});
        EXPECT_TRUE(SavedFile() == source);
    }
}

// A server whose body runs past the length its HEAD answer gave: the download
// fails as soon as the excess arrives and the file never holds more than that length.
TEST_F(DownloadTest, ABodyLongerThanTheHeadAnswerSaidFailsWithoutGrowingTheFile) {
    const std::string source = RandomBytes(1000, 13);
    // HEAD claims 100 bytes while the source has 1000. The second case needs no fault: the request
    // is bytes=0-100, whose end is inclusive, so a correct answer carries 101 bytes.
    struct Case {
        const char* name;
        Faults body;
    } cases[] = {
        {"the whole file instead of the range", {.ignoreRange = true}},
        {"a range answer one byte past the length", {}},
        {"an endless body without a length", {.omitContentLength = true, .endless = true}},
        {"an endless body after its stated length", {.ignoreRange = true, .endless = true}},
    };
    server.Serve("/pack", source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no local file each case starts at offset 0, whatever version is recorded.
        std::filesystem::remove(savePath);
        server.ClearFaults();
        server.SetFaults("HEAD", {.contentLength = "100"});
        server.SetFaults("GET", c.body);
        Download download(server.Url("/pack"), savePath, "v1");
        auto outcome = Fetch(download);
        EXPECT_EQ(outcome.completed, 0);
        EXPECT_EQ(outcome.failed, 1);
        ASSERT_TRUE(download.error());
        EXPECT_NE(download.error()->find("longer than 100 bytes"), std::string::npos) << *download.error();
        EXPECT_LE(download.progress(), 1.0f);
        EXPECT_LE(download.len(), 100);
        const std::string file = SavedFile();
        EXPECT_LE(file.size(), 100u);
        EXPECT_TRUE(file == source.substr(0, file.size())) << "the file is no prefix of the source";
        EXPECT_FALSE(IsOpen(savePath));
    }
}

TEST_F(DownloadTest, AWholeFileAnswerToARangeRewritesFromTheStart) {
    const std::string source = RandomBytes(100000, 6);
    server.Serve("/pack", source);
    WriteSavedFile(source.substr(0, 30000));
    Versions::Set(savePath, "v1");
    // The server answers the request for bytes from 30000 on with all 100000. Appending them to
    // the 30000 held would give a file of 130000 bytes, so writing must go back to the start.
    server.SetFaults("GET", {.ignoreRange = true});
    Download download(server.Url("/pack"), savePath, "v1");
    auto outcome = Fetch(download);
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(BodyRanges(), std::vector<std::string>{"bytes=30000-100000"});
    EXPECT_EQ(download.len(), 100000);
    EXPECT_TRUE(SavedFile() == source);
}

TEST_F(DownloadTest, FollowsARedirectToThePack) {
    const std::string source = RandomBytes(100000, 7);
    server.Serve("/pack", source);
    server.Redirect("/latest", "/pack");
    // The redirect's body is slow, so frames pass while its answer is the latest one.
    server.SetFaults("GET", {.delayBodyMs = 300});
    // The redirect answer has a body of its own; none of it may end up in the saved file.
    Download download(server.Url("/latest"), savePath, "v1");
    auto outcome = Fetch(download);
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(download.error()) << *download.error();
    EXPECT_TRUE(SavedFile() == source);
}

TEST_F(DownloadTest, ANetworkThatGoesSilentEndsTheDownloadAfterTheStallTimeout) {
    const std::string source = RandomBytes(100000, 12);
    server.Serve("/pack", source);
    WriteSavedFile(source.substr(0, 30000));
    Versions::Set(savePath, "v1");
    server.SetFaults("GET", {.delayBodyMs = 10000});
    Download download(server.Url("/pack"), savePath, "v1");
    // Must stay well below the delay of the body, or the body arrives and the download completes.
    download.stallTimeout = 1;
    auto outcome = Fetch(download);  // the body would come after 10 s and complete it
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_TRUE(download.error());
    EXPECT_NE(download.error()->find("too slow"), std::string::npos) << *download.error();
    // len() includes the bytes kept from before, so it is 30000 although this run received
    // nothing.
    EXPECT_EQ(download.len(), 30000);
    EXPECT_TRUE(SavedFile() == source.substr(0, 30000));
}

// No request reaches the test server here, so BodyRanges cannot show the resume. index() does: it
// counts what this run read, 70000 - 25000 = 45000, whereas len() covers the whole file.
TEST_F(DownloadTest, ALocalSourceFileResumesLikeAServer) {
    const std::string source = RandomBytes(70000, 10);
    const std::string from = dir.Write("source/pack", source).string();
    WriteSavedFile(source.substr(0, 25000));
    Versions::Set(savePath, "v1");
    Download download("file://" + from, savePath, "v1");
    auto outcome = Fetch(download);
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_FALSE(download.error()) << *download.error();
    EXPECT_EQ(download.index(), 45000);  // only the missing bytes were read
    EXPECT_TRUE(SavedFile() == source);
}

TEST_F(DownloadTest, StopFreezesTheDownloadAndClosesTheFile) {
    const std::string source = RandomBytes(200000, 7);
    server.Serve("/pack", source);
    // 200000 bytes in chunks of 2000 are 100 chunks, 2 ms apart, so the body is still arriving
    // when the loop below sees its first bytes.
    server.SetFaults("GET", {.chunkBytes = 2000, .chunkDelayMs = 2});
    Download download(server.Url("/pack"), savePath, "v1");
    int completed = 0;
    download.completed = [&] { ++completed; };
    download.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Fetch would run to the end, so the frames are driven by hand until the first bytes are in
    // the file.
    while (download.len() == 0 && std::chrono::steady_clock::now() < deadline) {
        host.RunFrame();
        download.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Were the body finished or not yet begun, the checks on stopping midway would mean nothing.
    ASSERT_EQ(download.state(), DownloadState::BodyRequest);
    EXPECT_TRUE(IsOpen(savePath));
    download.Stop();
    const auto held = download.len();
    EXPECT_FALSE(IsOpen(savePath));
    EXPECT_EQ(platform::WebRequest::RunningCount(), 0u);
    // These frames give bytes still on their way, or a late callback, the chance to show up.
    for (int k = 0; k < 50; ++k) {
        host.RunFrame();
        download.Update();
    }
    EXPECT_EQ(completed, 0);
    // A stopped download keeps the state it was in; it moves neither to completed nor to another
    // step.
    EXPECT_EQ(download.state(), DownloadState::BodyRequest);
    EXPECT_EQ(download.len(), held);
    EXPECT_TRUE(SavedFile() == source.substr(0, static_cast<std::size_t>(held)));
}

// The network drops 100 times at random offsets; each new run continues, some of
// them as a new process would (the version record read back from its file).
TEST_F(DownloadTest, AHundredInterruptionsEndByteIdentical) {
    const std::size_t size = 2 * 1024 * 1024;
    const std::string source = RandomBytes(size, 8);
    server.Serve("/pack", source);
    std::mt19937 random(9);
    std::int64_t previous = 0;
    for (int round = 0; round < 100; ++round) {
        // At most 16 KiB per round: 100 rounds cannot reach the end of 2 MiB.
        const auto cut = std::uniform_int_distribution<std::uint64_t>(1, 16384)(random);
        // The cut counts the bytes of this answer, not the offset in the file, so each round can
        // add to what the earlier ones kept.
        server.SetFaults("GET", {.cutAfter = cut});
        // Happens in rounds 9, 19 and so on up to 99, ten times in all.
        if (round % 10 == 9) Versions::Reset();
        Download download(server.Url("/pack"), savePath, "build-42");
        auto outcome = Fetch(download);
        ASSERT_EQ(outcome.failed, 1) << "round " << round;
        ASSERT_EQ(outcome.completed, 0);
        // Equality is allowed, as a round may be cut before any new byte is kept. Going down would
        // mean the partial file was thrown away.
        EXPECT_GE(download.len(), previous);
        previous = download.len();
    }
    // Ensures that the last run still has bytes to fetch, so its success is not trivial.
    EXPECT_LT(previous, static_cast<std::int64_t>(size));
    server.ClearFaults();
    Versions::Reset();
    Download last(server.Url("/pack"), savePath, "build-42");
    auto outcome = Fetch(last);
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(Sha256(SavedFile()), Sha256(source));
}

TEST_F(DownloadTest, OffsetsAndLengthsBeyondThirtyTwoBits) {
    // A HEAD answer for a 5 GiB file: the length and the range stay exact.
    server.Serve("/pack", "x");
    // 5 * 2^30 is above 2^32. Held in 32 bits it would shrink to 1073741824, and both checks below
    // would see that.
    server.SetFaults("HEAD", {.contentLength = "5368709120"});
    // Failing the GET ends the run after its range was logged, without sending a body of that
    // size. The outcome of Fetch is therefore not checked.
    server.SetFaults("GET", {.status = 500});
    Download download(server.Url("/pack"), savePath, "v1");
    Fetch(download);
    EXPECT_EQ(download.maxlen(), 5368709120LL);
    EXPECT_EQ(BodyRanges(), std::vector<std::string>{"bytes=0-5368709120"});
}

// Uses no fixture, so it saves and restores the global application info itself.
TEST(Versions, ReadsTheRecordFileAndSkipsWhatIsNoEntry) {
    slidekit::testing::TempDir dir;
    const auto saved = platform::ApplicationInfo::Current();
    platform::ApplicationInfo::Current().persistentDataPath = (dir / "data").string();
    Versions::Reset();
    // Each line splits at its first '=', so b gets "x=y", with the trailing carriage return
    // dropped. The blank line and "junk" have no '=' and are skipped, the later a=2 replaces a=1,
    // and "=orphan" is an entry with an empty key.
    dir.Write("data/AssetBundles/Linux/download.txt", "a=1\n\njunk\r\nb=x=y\r\na=2\n=orphan\n");
    EXPECT_EQ(Versions::Get("a"), "2");
    EXPECT_EQ(Versions::Get("b"), "x=y");
    EXPECT_EQ(Versions::Get("junk"), std::nullopt);
    EXPECT_EQ(Versions::Get(""), "orphan");

    {
        slidekit::testing::LogCapture log;
        Versions::Set("c", "3");
        Versions::Set("odd=path", "4");   // cannot be a line: this run only
        Versions::Set("d", "line\nbreak");
        // Three calls but two log records: "c" fits on a line, while a '=' in the path or a line
        // break in the version does not.
        EXPECT_EQ(log->Records().size(), 2u);
    }
    EXPECT_EQ(Versions::Get("odd=path"), "4");
    // Drops what is in memory, so the checks below see just what reached the file: "c" was added,
    // the older entries survived, and the two odd ones are gone.
    Versions::Reset();
    EXPECT_EQ(Versions::Get("a"), "2");
    EXPECT_EQ(Versions::Get("c"), "3");
    EXPECT_EQ(Versions::Get("odd=path"), std::nullopt);
    EXPECT_EQ(Versions::Get("d"), std::nullopt);
    EXPECT_EQ(Versions::Get("b"), "x=y");

    // Another data folder is another game's record.
    slidekit::testing::TempDir other;
    platform::ApplicationInfo::Current().persistentDataPath = other.Path().string();
    // No Reset comes before this call, so Get itself has to notice that the data path changed.
    EXPECT_EQ(Versions::Get("a"), std::nullopt);
    // The checks above are EXPECTs, which do not leave the test, so a failed one does not skip
    // this cleanup.
    Versions::Reset();
    platform::ApplicationInfo::Current() = saved;
}

}  // namespace
}  // namespace slidekit::resources
