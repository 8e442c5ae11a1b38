/*
 * Checks WebRequest against two kinds of source: local paths, which finish inside SendWebRequest,
 * and a local HttpTestServer, where a request moves forward only as EngineHost::RunFrame polls it.
 * Tests follow one order: build with Get or Head, set headers and limits, send, run frames if the
 * source is a server, then read result, status, headers and body. Failures come back as a
 * RequestResult plus an error text, while reading or configuring at the wrong moment throws. The
 * count of running requests is shared by the whole process, so a request left running in one place
 * shows up in another's RunningCount check.
 */
#include "platform/WebRequest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/EngineHost.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

using slidekit::testing::HttpTestServer;
using Clock = std::chrono::steady_clock;

// Runs frames of `host` (which poll the requests) until `request` is done; false after 10 s.
bool RunUntilDone(EngineHost& host, const WebRequest& request) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Done is tested before the clock and before any frame, so a local request that finished while
    // being sent returns true without running a frame.
    while (!request.IsDone()) {
        if (Clock::now() > deadline) return false;
        host.RunFrame();
        // The short sleep gives the server time to answer; without it the loop would spin at full
        // speed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Makes text in which lost, repeated or shifted bytes show up in a comparison. The k * 7 term
// alone would repeat every 26 bytes; adding k / 13 stretches that to 169. For example k = 1 gives
// 'h', and k = 13 gives (91 + 1) % 26 = 14, 'o'. A missing block of 4096 bytes shifts the rest by
// 40 places in the pattern, so it cannot go unnoticed.
std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t k = 0; k < size; ++k) text[k] = static_cast<char>('a' + (k * 7 + k / 13) % 26);
    return text;
}

// There is no EngineHost here: a local path, and a scheme that is not supported, must be settled
// by SendWebRequest itself, with no frame to help.
TEST(WebRequest, ReadsLocalFilesAndReportsWhatItCannotServe) {
    slidekit::testing::TempDir dir;
    // The explicit length 4 keeps the zero byte and the 'c' after it; built from the literal
    // alone, the string would end at "ab".
    dir.Write("seed.db", std::string("ab\0c", 4));
    dir.Write("empty.db", "");
    const std::string seed = (dir / "seed.db").string();
    struct Case {
        std::string uri;
        RequestResult result;
        std::string data;
    } cases[] = {
        {seed, RequestResult::Success, std::string("ab\0c", 4)},
        {"file://" + seed, RequestResult::Success, std::string("ab\0c", 4)},
        {(dir / "empty.db").string(), RequestResult::Success, ""},
        {(dir / "missing.db").string(), RequestResult::ConnectionError, ""},
        {dir.Path().string(), RequestResult::ConnectionError, ""},  // a folder is not a file
        {"ftp://127.0.0.1/seed.db", RequestResult::ConnectionError, ""},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Get(c.uri);
        // Creating a request does no work, so even a path that is bound to fail is not done until
        // it is sent.
        EXPECT_FALSE(request.IsDone()) << c.uri;
        request.SendWebRequest();
        EXPECT_TRUE(request.IsDone()) << c.uri;
        EXPECT_EQ(request.Result(), c.result) << c.uri;
        EXPECT_EQ(request.downloadHandler().Text(), c.data) << c.uri;
        // The error text is empty exactly when the request succeeded, so callers may test either
        // one.
        EXPECT_EQ(request.Error().empty(), c.result == RequestResult::Success) << c.uri << ": " << request.Error();
    }
}

// A pipe would block the frame inside the request; a file of /proc reports a
// size of 0 yet holds bytes.
TEST(WebRequest, OnlyRegularFilesAreReadAndTheirSizeIsWhatTheyHold) {
    slidekit::testing::TempDir dir;
    const std::string pipe = (dir / "pipe").string();
    // The pipe has no writer, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& uri : {pipe, "file://" + pipe, std::string("/dev/null")}) {
        auto request = WebRequest::Get(uri);
        request.SendWebRequest();
        ASSERT_TRUE(request.IsDone()) << uri;
        EXPECT_EQ(request.Result(), RequestResult::ConnectionError) << uri;
        EXPECT_NE(request.Error().find("not a regular file"), std::string::npos) << request.Error();
        EXPECT_NE(request.Error().find(uri.substr(uri.find('/') == 0 ? 0 : 7)), std::string::npos) << request.Error();
    }

    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // Reads up to end of file rather than trusting the reported size, which gives the true bytes
    // to compare with.
    const std::string held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(held.empty());
    auto whole = WebRequest::Get("file:///proc/self/cmdline");
    whole.SendWebRequest();
    EXPECT_EQ(whole.Result(), RequestResult::Success) << whole.Error();
    EXPECT_EQ(whole.downloadHandler().Text(), held);
    // The length has to come from the bytes actually read; taken from the file's reported size it
    // would be 0.
    EXPECT_EQ(whole.GetResponseHeader("Content-Length"), std::to_string(held.size()));
    auto head = WebRequest::Head("/proc/self/cmdline");
    head.SendWebRequest();
    // Head has no body to show, yet must report the same length as Get.
    EXPECT_EQ(head.GetResponseHeader("Content-Length"), std::to_string(held.size()));
    auto tail = WebRequest::Get("/proc/self/cmdline");
    tail.SetRequestHeader("Range", "bytes=1-");
    tail.SendWebRequest();
    EXPECT_EQ(tail.ResponseCode(), 206);
    // A range is cut from the bytes held too. The check above that held is not empty is what keeps
    // substr(1) from throwing.
    EXPECT_EQ(tail.downloadHandler().Text(), held.substr(1));
}

// A bounded request takes no more than its bound, from a server or a file.
TEST(WebRequest, ABodyPastItsBoundEndsTheRequestKeepingTheBound) {
    slidekit::testing::TempDir dir;
    const std::string path = dir.Write("big.bin", Pattern(5000)).string();
    HttpTestServer server;
    server.Serve("/big", Pattern(5000));
    server.SetFaults("GET", {.endless = true});
    EngineHost host;
    // The file is already done after sending, so RunUntilDone returns at once for it; the server's
    // answer needs the frames.
    for (const std::string& uri : {path, server.Url("/big")}) {
        auto request = WebRequest::Get(uri);
        request.SetMaxBodyBytes(4096);
        request.SendWebRequest();
        ASSERT_TRUE(RunUntilDone(host, request)) << uri;
        EXPECT_EQ(request.Result(), RequestResult::ConnectionError) << uri;
        EXPECT_NE(request.Error().find("the body is longer than 4096 bytes"), std::string::npos) << request.Error();
        // The bytes that fit stay readable after the failure, but never more than 4096 of them.
        EXPECT_LE(request.downloadHandler().Received(), 4096u) << uri;
    }
    auto fits = WebRequest::Get(path);
    // The bound is inclusive: 5000 bytes under a bound of 5000 still succeed.
    fits.SetMaxBodyBytes(5000);
    fits.SendWebRequest();
    EXPECT_EQ(fits.Result(), RequestResult::Success) << fits.Error();
}

TEST(WebRequest, LocalFilesAnswerHeadAndRangeLikeAServer) {
    slidekit::testing::TempDir dir;
    const std::string path = dir.Write("pack.bin", "0123456789").string();
    // One row per request. Range ends are inclusive and clamped to the file: "bytes=4-10" on ten
    // bytes stops at index 9, giving 9 - 4 + 1 = 6 bytes and "bytes 4-9/10". A start at 10 is
    // already past the last byte, so that row expects 416 and only the total size in
    // Content-Range.
    struct Case {
        const char* method;
        // Null means that no Range header is set.
        const char* range;
        long code;
        std::string body;
        std::string contentLength;
        std::string contentRange;
    } cases[] = {
        {"HEAD", nullptr, 200, "", "10", ""},
        {"GET", "bytes=4-10", 206, "456789", "6", "bytes 4-9/10"},
        {"GET", "bytes=0-0", 206, "0", "1", "bytes 0-0/10"},
        {"GET", "bytes=7-", 206, "789", "3", "bytes 7-9/10"},
        {"GET", "bytes=10-20", 416, "", "", "bytes */10"},
        {"GET", "pages=1-2", 200, "0123456789", "10", ""},  // a form it does not take: the whole file
    };
    for (const auto& c : cases) {
        auto request = std::string(c.method) == "HEAD" ? WebRequest::Head("file://" + path) : WebRequest::Get(path);
        if (c.range) request.SetRequestHeader("Range", c.range);
        request.SendWebRequest();
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.ResponseCode(), c.code) << c.method << " " << (c.range ? c.range : "");
        EXPECT_EQ(request.downloadHandler().Text(), c.body);
        // The lower-case name must find the header as well, and value_or lets an absent header
        // compare equal to an empty expectation.
        EXPECT_EQ(request.GetResponseHeader("content-length").value_or(""), c.contentLength);
        EXPECT_EQ(request.GetResponseHeader("Content-Range").value_or(""), c.contentRange);
        EXPECT_EQ(request.Result() == RequestResult::Success, c.code < 400);
    }
}

TEST(WebRequest, HttpAnswersAndFaultsReachTheRequest) {
    HttpTestServer server;
    const std::string file = Pattern(100000);
    server.Serve("/pack.bin", file);
    // Borrows a port from a server that is destroyed at the end of the block, so the "refused" row
    // connects where nobody is listening any more.
    int refusedPort = 0;
    {
        HttpTestServer gone;
        refusedPort = gone.Port();
    }
    EngineHost host;
    // Status errors and transport errors differ: a 404 or 500 is a ProtocolError that keeps its
    // code and body, while a refused connection is a ConnectionError with code 0. A cut answer is
    // also a ConnectionError, but keeps the 200 it had received. In the "range ignored" row the
    // result is Success with the whole file, so a caller that asked for a range must look for 206
    // before treating the body as a part.
    struct Case {
        const char* name;
        const char* method;
        std::string url;
        const char* range;
        HttpTestServer::Faults faults;
        RequestResult result;
        long code;
        std::string body;  // exact, or a prefix for a cut
        bool bodyIsPrefix;
        const char* errorPart;
    } cases[] = {
        {"whole file", "GET", server.Url("/pack.bin"), nullptr, {}, RequestResult::Success, 200, file, false, ""},
        {"head", "HEAD", server.Url("/pack.bin"), nullptr, {}, RequestResult::Success, 200, "", false, ""},
        {"range", "GET", server.Url("/pack.bin"), "bytes=99990-100000", {}, RequestResult::Success, 206,
         file.substr(99990), false, ""},
        {"range past the end", "GET", server.Url("/pack.bin"), "bytes=100000-100000", {}, RequestResult::ProtocolError,
         416, "", false, "HTTP status 416"},
        {"server error", "GET", server.Url("/pack.bin"), nullptr, {.status = 500}, RequestResult::ProtocolError, 500,
         "server error\n", false, "HTTP status 500"},
        {"missing", "GET", server.Url("/nothing"), nullptr, {}, RequestResult::ProtocolError, 404, "not found\n", false,
         "HTTP status 404"},
        {"cut mid-body", "GET", server.Url("/pack.bin"), nullptr, {.cutAfter = 30000}, RequestResult::ConnectionError,
         200, file.substr(0, 30000), true, "GET http://127.0.0.1"},
        {"no content length", "GET", server.Url("/pack.bin"), nullptr, {.omitContentLength = true},
         RequestResult::Success, 200, file, false, ""},
        {"range ignored", "GET", server.Url("/pack.bin"), "bytes=5-", {.ignoreRange = true}, RequestResult::Success, 200,
         file, false, ""},
        {"refused", "GET", "http://127.0.0.1:" + std::to_string(refusedPort) + "/x", nullptr, {},
         RequestResult::ConnectionError, 0, "", false, "connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server outlives the rows, so faults of the previous one are dropped before this
        // row's are set.
        server.ClearFaults();
        server.SetFaults("", c.faults);
        auto request = std::string(c.method) == "HEAD" ? WebRequest::Head(c.url) : WebRequest::Get(c.url);
        if (c.range) request.SetRequestHeader("Range", c.range);
        request.SendWebRequest();
        ASSERT_TRUE(RunUntilDone(host, request));
        EXPECT_EQ(request.Result(), c.result) << request.Error();
        EXPECT_EQ(request.ResponseCode(), c.code);
        const std::string got = request.downloadHandler().Text();
        if (c.bodyIsPrefix) {
            // How much arrives before a cut depends on timing, so any length up to the expected
            // one passes, as long as the bytes match from the start.
            EXPECT_LE(got.size(), c.body.size());
            EXPECT_EQ(got, c.body.substr(0, got.size()));
        } else {
            EXPECT_EQ(got.size(), c.body.size());
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing 100000 characters; the
            // size check before it gives the useful number.
            EXPECT_TRUE(got == c.body);
        }
        // An empty errorPart is found at position 0 of any text, so the rows that expect success
        // pass here and are held to an empty error by the next check.
        EXPECT_NE(request.Error().find(c.errorPart), std::string::npos) << request.Error();
        EXPECT_EQ(request.Error().empty(), c.result == RequestResult::Success) << request.Error();
    }
    auto head = WebRequest::Head(server.Url("/pack.bin"));
    server.ClearFaults();
    head.SendWebRequest();
    ASSERT_TRUE(RunUntilDone(host, head));
    EXPECT_EQ(head.GetResponseHeader("CONTENT-LENGTH").value_or(""), "100000");
    // Finished requests leave the running count even while their object, like head here, is still
    // alive.
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
}

TEST(WebRequest, SendsItsHeadersAndMethod) {
    HttpTestServer server;
    server.Serve("/a", "abc");
    EngineHost host;
    auto request = WebRequest::Get(server.Url("/a"));
    request.SetRequestHeader("Range", "bytes=0-1");
    request.SetRequestHeader("X-Game", "one");
    // Header names match without regard to case, so this replaces the "X-Game" value instead of
    // adding a second header.
    request.SetRequestHeader("x-game", "two");  // the last value wins
    request.SendWebRequest();
    ASSERT_TRUE(RunUntilDone(host, request));
    // Headers are fixed once the request is sent; a late change throws rather than being silently
    // ignored.
    EXPECT_THROW(request.SetRequestHeader("Range", "bytes=1-"), std::logic_error);
    auto received = server.Requests();
    // Stops the test here if the count is wrong, since the lines below index the first entry.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].path, "/a");
    EXPECT_EQ(received[0].headers["range"], "bytes=0-1");
    EXPECT_EQ(received[0].headers["x-game"], "two");
    // Both ends of "bytes=0-1" count, so two of the three bytes come back.
    EXPECT_EQ(request.downloadHandler().Text(), "ab");
}

// While a redirect is followed, the redirect's own answer (its status, its
// Location, its length) is not the request's: nothing of it shows between polls.
TEST(WebRequest, AFollowedRedirectNeverShowsAsTheAnswer) {
    HttpTestServer server;
    const std::string file = Pattern(5000);
    server.Serve("/pack", file);
    server.Redirect("/moved", "/pack");
    // Each answer's body waits, so polls land between its headers and its body.
    server.SetFaults("", {.delayBodyMs = 300});
    for (const std::string method : {"GET", "HEAD"}) {
        EngineHost host;
        auto request = method == "GET" ? WebRequest::Get(server.Url("/moved")) : WebRequest::Head(server.Url("/moved"));
        request.SendWebRequest();
        std::vector<long> codes;
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        // Loops by hand instead of using RunUntilDone because the visible state has to be
        // inspected after each frame.
        while (!request.IsDone() && Clock::now() < deadline) {
            host.RunFrame();
            // Records a status only when it changes, so polls that see 0, 0, 200, 200 leave {0,
            // 200}.
            if (codes.empty() || codes.back() != request.ResponseCode()) codes.push_back(request.ResponseCode());
            EXPECT_FALSE(request.GetResponseHeader("Location")) << method;
            // The length may be absent while no final answer is in; once present it must be that
            // of the target file, 5000, not that of the redirect.
            if (auto length = request.GetResponseHeader("Content-Length")) {
                EXPECT_EQ(*length, std::to_string(file.size())) << method;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(request.IsDone()) << method;
        EXPECT_EQ(request.Result(), RequestResult::Success) << method << ": " << request.Error();
        EXPECT_EQ(request.ResponseCode(), 200) << method;
        // A redirect status such as 302 seen in even one frame would be in the list and fail here.
        for (long code : codes) EXPECT_TRUE(code == 0 || code == 200) << method << " showed status " << code;
        EXPECT_EQ(request.downloadHandler().Text(), method == "GET" ? file : "") << method;
    }
}

TEST(WebRequest, RunsOnlyWhenPolledAndStreamsWhileInFlight) {
    HttpTestServer server;
    const std::string file = Pattern(64 * 1024);
    server.Serve("/slow", file);
    // 65536 bytes in pieces of 4096 make 16 pieces, enough for several frames to see the body half
    // done.
    server.SetFaults("GET", {.chunkBytes = 4096, .chunkDelayMs = 5});
    EngineHost host;
    auto request = WebRequest::Get(server.Url("/slow"));
    request.SendWebRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(request.downloadHandler().Received(), 0u);  // nothing happens between polls
    EXPECT_FALSE(request.IsDone());

    // Read as a stream: take the new bytes, release them, and watch progress.
    std::string streamed;
    // Position in the whole body of the next byte to take; it keeps counting from the start even
    // after earlier bytes are released.
    std::uint64_t offset = 0;
    float lastProgress = 0;
    bool sawPartial = false;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!request.IsDone() && Clock::now() < deadline) {
        host.RunFrame();
        // Many frames bring nothing new, so From must accept an offset equal to the bytes received
        // and give an empty range.
        auto bytes = request.downloadHandler().From(offset);
        streamed.append(bytes.begin(), bytes.end());
        offset += bytes.size();
        // Comes after the append: released bytes can no longer be read, so releasing first would
        // lose them.
        request.downloadHandler().Release(offset);
        EXPECT_TRUE(request.downloadHandler().Data().empty());
        float progress = request.DownloadProgress();
        // Progress must count what was received, not what is still held, or each release would
        // make it fall.
        EXPECT_GE(progress, lastProgress);
        lastProgress = progress;
        if (!request.IsDone() && progress > 0 && progress < 1) sawPartial = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request.IsDone());
    auto rest = request.downloadHandler().From(offset);
    streamed.append(rest.begin(), rest.end());
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(request.Result(), RequestResult::Success) << request.Error();
    EXPECT_TRUE(streamed == file);
    EXPECT_EQ(request.DownloadProgress(), 1.0f);
    // Byte 0 was released in the loop, and asking for it throws instead of returning other bytes.
    EXPECT_THROW(request.downloadHandler().From(0), std::out_of_range);
}

TEST(WebRequest, TimeoutAbortAndDroppingEndARunningRequest) {
    HttpTestServer server;
    server.Serve("/slow", Pattern(10000));
    // 10000 bytes in pieces of 100 with 20 ms between them take about two seconds, so each request
    // below is still running when it is ended.
    server.SetFaults("GET", {.chunkBytes = 100, .chunkDelayMs = 20});
    EngineHost host;

    auto timed = WebRequest::Get(server.Url("/slow"));
    timed.SetTimeout(0.3);
    timed.SendWebRequest();
    ASSERT_TRUE(RunUntilDone(host, timed));
    EXPECT_EQ(timed.Result(), RequestResult::ConnectionError);
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_NE(timed.Error().find("imed out"), std::string::npos) << timed.Error();

    auto aborted = WebRequest::Get(server.Url("/slow"));
    aborted.SendWebRequest();
    // A few frames without sleeping get the transfer going, yet are over long before the slow body
    // is.
    for (int k = 0; k < 20; ++k) host.RunFrame();
    aborted.Abort();
    // Abort takes effect at once, with no further frame. The result is the same as for a failed
    // connection, so only the error text tells them apart.
    EXPECT_TRUE(aborted.IsDone());
    EXPECT_EQ(aborted.Result(), RequestResult::ConnectionError);
    EXPECT_NE(aborted.Error().find("aborted"), std::string::npos);
    EXPECT_EQ(WebRequest::RunningCount(), 0u);

    {
        auto dropped = WebRequest::Get(server.Url("/slow"));
        dropped.SendWebRequest();
        host.RunFrame();
        EXPECT_EQ(WebRequest::RunningCount(), 1u);
    }
    // Leaving the block destroyed the request while it was in flight; its destructor has to take
    // it out of the running set, or later frames would poll an object that is gone.
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
}

}  // namespace
}  // namespace slidekit::platform
