// Download as scripts use it: real Lua, the engine's frames driving it, a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "resources/bundles/Versions.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/ScriptEnv.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace slidekit::resources {
namespace {

using slidekit::testing::HttpTestServer;

// Holds what a script download needs: a loopback server with one pack, the host whose frames drive
// the download, and a Lua environment with the Download glue and a global `url`. Scripts leave
// their results in Lua globals, which the tests read back with Global and Text.
class DownloadScriptTest : public ::testing::Test {
protected:
    // The data folder is moved into the temporary directory before any script runs, because the
    // save paths and the version record are found through it. The glue is registered before the
    // environment is made, so that scripts find Download in it.
    DownloadScriptTest() : saved(platform::ApplicationInfo::Current()) {
        platform::ApplicationInfo::Current().persistentDataPath = (dir / "data").string();
        Versions::Reset();
        script::ClearScriptGlue();
        script::AddScriptGlue(OpenDownload);
        env = std::make_unique<script::ScriptEnv>();
        server.Serve("/levels.pack", source);
        env->DoString("url = '" + server.Url("/levels.pack") + "'", "setup");
    }
    // The environment goes first, while the server, the host and the glue it used are still there.
    // The process-wide state is then put back for the next test.
    ~DownloadScriptTest() override {
        env.reset();
        script::ClearScriptGlue();
        Versions::Reset();
        platform::ApplicationInfo::Current() = saved;
    }

    // Runs frames until the Lua expression `condition` is true; false after two minutes (a wait, not a time limit: only a hang reaches it).
    bool RunUntilEnded(const std::string& condition = "ended == true") {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. Simulated frames are much faster than the server, hence the short sleep.
        while (!Global(condition)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Anything but a boolean true counts as false, so a global that no script has set yet, such as
    // `ended`, simply means "not yet".
    bool Global(const std::string& name) {
        auto values = env->DoString("return " + name, "read");
        return !values.empty() && std::holds_alternative<bool>(values[0]) && std::get<bool>(values[0]);
    }
    // Goes through Lua's tostring, which explains the expected texts: an unset global is "nil", an
    // integer "0", a float "1.0".
    std::string Text(const std::string& expression) {
        auto values = env->DoString("return tostring(" + expression + ")", "read");
        return std::get<std::string>(values.at(0));
    }
    std::string SavedFile() const {
        std::ifstream in(Versions::UpdateFolder() + "levels.pack", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    slidekit::testing::TempDir dir;
    HttpTestServer server;
    platform::EngineHost host;
    // 150000 bytes and the three of "end" make the 150003 that the tests expect. The different
    // tail makes a file that was cut short easy to tell.
    std::string source = std::string(150000, 'p') + "end";
    std::unique_ptr<script::ScriptEnv> env;

private:
    platform::ApplicationInfo saved;
};

TEST_F(DownloadScriptTest, TheEngineDrivesAStartedDownloadToItsCompletedFunction) {
    env->DoString(R"(
        local d = Download.New(url, Download.updatePath .. "levels.pack", "7")
        calls = 0
        d:Start(function()
            calls = calls + 1
            seen = {state = d.state, len = d.len, maxlen = d.maxlen, progress = d.progress, err = d.error}
            ended = true
        end, function(err) failure = err; ended = true end)
        startedState = d.state
        -- a running download needs no script reference
        Download.New(url, Download.updatePath .. "other.pack", "7"):Start(function() otherDone = true end)
        collectgarbage()
    )",
                  "main");
    // Start returns before any answer has come, so the script still sees the first state; the
    // server is reached in later frames.
    EXPECT_EQ(Text("startedState"), "0");
    ASSERT_TRUE(RunUntilEnded("ended == true and otherDone == true"));
    // A few more frames, in which a second call of the completed function would show up in
    // `calls`.
    for (int k = 0; k < 5; ++k) host.RunFrame();
    EXPECT_EQ(Text("calls"), "1");
    EXPECT_EQ(Text("otherDone"), "true");
    EXPECT_EQ(Text("failure"), "nil");
    EXPECT_EQ(Text("seen.state"), "3");
    EXPECT_EQ(Text("seen.state == DownloadState.Completed"), "true");
    EXPECT_EQ(Text("seen.len"), "150003");
    EXPECT_EQ(Text("seen.maxlen"), "150003");
    EXPECT_EQ(Text("seen.progress"), "1.0");
    EXPECT_EQ(Text("seen.err"), "nil");
    EXPECT_TRUE(SavedFile() == source);
}

// The same Download object is started twice. The first run loses the connection after 60000 of
// 150003 bytes, and the second has to fetch what is missing and clear the old error.
TEST_F(DownloadScriptTest, AFailureReachesTheFailedFunctionAndAResumeFinishes) {
    server.SetFaults("GET", {.cutAfter = 60000});
    env->DoString(R"(
        d = Download.New(url, Download.updatePath .. "levels.pack", "7")
        d:Start(function() done = true; ended = true end, function(err) failure = err; ended = true end)
    )",
                  "main");
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(Text("done"), "nil");
    EXPECT_NE(Text("failure").find("GET " + server.Url("/levels.pack")), std::string::npos) << Text("failure");
    EXPECT_EQ(Text("d.error"), Text("failure"));
    EXPECT_EQ(Text("d.isDone"), "true");
    EXPECT_EQ(Text("d.len > 0 and d.len < d.maxlen"), "true");

    server.ClearFaults();
    server.ClearRequests();
    // This Start passes no failed function, which shows that the argument is optional. `done` is
    // not reset, since the first run left it nil.
    env->DoString("ended = false; failure = nil; d:Start(function() done = true; ended = true end)", "retry");
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(Text("done"), "true");
    EXPECT_EQ(Text("d.error"), "nil");
    auto requests = server.Requests();
    // One HEAD and one GET. The log was cleared after the failure, so index 1 is the GET of the
    // second run.
    ASSERT_EQ(requests.size(), 2u);
    // Searching backwards from position 0 tests for a prefix: the range must not begin at byte 0
    // again.
    EXPECT_EQ(requests[1].headers["range"].rfind("bytes=0-", 0), std::string::npos) << "the retry continues";
    EXPECT_TRUE(SavedFile() == source);
}

// At 1000 bytes every 5 ms the body takes about 0.75 seconds, long enough to stop the download in
// the middle.
TEST_F(DownloadScriptTest, StopEndsItWithoutTheCompletedFunction) {
    server.SetFaults("GET", {.chunkBytes = 1000, .chunkDelayMs = 5});
    env->DoString(R"(
        d = Download.New(url, Download.updatePath .. "levels.pack", "7")
        d:Start(function() done = true end)
    )",
                  "main");
    // Leaves as soon as some bytes have arrived, so that Stop meets a transfer that is really
    // under way.
    for (int k = 0; k < 2000 && Text("d.len") == "0"; ++k) {
        host.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    env->DoString("d:Stop(); heldAtStop = d.len", "stop");
    // Frames in which a transfer that was still alive would raise the length or reach the
    // completed function.
    for (int k = 0; k < 30; ++k) host.RunFrame();
    EXPECT_EQ(Text("done"), "nil");
    EXPECT_EQ(Text("d.isDone"), "true");
    // A stopped download is done but not completed: the state stays where it was, so a script has
    // to look at more than isDone.
    EXPECT_EQ(Text("d.state == DownloadState.BodyRequest"), "true");
    EXPECT_EQ(Text("d.len == heldAtStop"), "true");
}

TEST_F(DownloadScriptTest, AnErrorInTheCompletedFunctionLeavesTheFrameWithItsTraceback) {
    env->DoString(R"(
        d = Download.New(url, Download.updatePath .. "levels.pack", "7")
        d:Start(function() error("pack rejected") end)
    )",
                  "main");
    std::string message;
    for (int k = 0; k < 20000 && message.empty(); ++k) {
        try {
            // The error raised in Lua passes through the frame as a C++ exception, so the loop
            // catches it here and ends once the message is filled.
            host.RunFrame();
        } catch (const script::ScriptError& e) {
            message = std::string(e.what()) + "\n" + e.Traceback();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_NE(message.find("pack rejected"), std::string::npos) << message;
    EXPECT_NE(message.find("main\"]:3"), std::string::npos) << message;
    for (int k = 0; k < 5; ++k) EXPECT_NO_THROW(host.RunFrame());  // called once only
}

// With the colon syntax the object is argument 1, which is why the 5 passed to Start is reported
// as argument 2. The last case calls with a dot, so the empty table takes the object's place.
TEST_F(DownloadScriptTest, ArgumentsAreChecked) {
    struct Case {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"Download.New(1, 'a', 'v')", "Download.New: argument 1 (url) must be a string, got number"},
        {"Download.New('u', nil, 'v')", "argument 2 (savePath) must be a string, got nil"},
        {"Download.New('u', 'a', 'v'):Start(5)", "argument 2 (completed) must be a function"},
        {"local d = Download.New('u', 'a', 'v'); d.Start({})", "must be a Download"},
    };
    for (const auto& c : cases) {
        try {
            env->DoString(c.chunk, "bad");
            // Reached when the chunk raised nothing; without this line such a case would pass
            // unnoticed.
            ADD_FAILURE() << c.chunk << ": no error";
        } catch (const script::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace slidekit::resources
