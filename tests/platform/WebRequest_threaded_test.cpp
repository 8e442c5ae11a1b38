// Many requests on one multi handle at once, against a server that answers each
// connection on its own thread: every body arrives whole and in order.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/EngineHost.h"
#include "platform/WebRequest.h"
#include "support/HttpTestServer.h"

namespace slidekit::platform {
namespace {

TEST(WebRequestThreaded, ConcurrentRequestsEachGetTheirOwnBody) {
    slidekit::testing::HttpTestServer server;
    std::vector<std::string> files;
    for (int k = 0; k < 12; ++k) {
        std::string body(20000 + 1000 * k, static_cast<char>('a' + k));
        body[body.size() / 2] = '#';
        server.Serve("/f" + std::to_string(k), body);
        files.push_back(std::move(body));
    }
    server.SetFaults("GET", {.chunkBytes = 3000, .chunkDelayMs = 1});
    EngineHost host;
    std::vector<WebRequest> requests;
    for (int k = 0; k < 12; ++k) {
        requests.push_back(WebRequest::Get(server.Url("/f" + std::to_string(k))));
        if (k % 3 == 0) requests.back().SetRequestHeader("Range", "bytes=100-");
        requests.back().SendWebRequest();
    }
    requests[5].Abort();  // one cancelled among running ones leaves the others alone
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto allDone = [&] {
        for (const auto& r : requests)
            if (!r.IsDone()) return false;
        return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
        host.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(allDone());
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        if (k == 5) {
            EXPECT_EQ(requests[k].Result(), RequestResult::ConnectionError);
            continue;
        }
        EXPECT_EQ(requests[k].Result(), RequestResult::Success) << requests[k].Error();
        const std::string expected = k % 3 == 0 ? files[k].substr(100) : files[k];
        EXPECT_EQ(requests[k].ResponseCode(), k % 3 == 0 ? 206 : 200);
        EXPECT_TRUE(requests[k].downloadHandler().Text() == expected);
    }
    int answered = 0;  // the cancelled one may not have reached the server
    for (const auto& r : server.Requests()) answered += r.path != "/f5";
    EXPECT_EQ(answered, 11);
}

}  // namespace
}  // namespace slidekit::platform
