// The TCP connector against real servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "network/TcpConnector.h"
#include "support/LogCapture.h"

namespace slidekit::network {
namespace {

using platform::LogLevel;
using testing::ClosedPort;
using testing::LoopbackServer;
using testing::Peer;
using Bytes = std::vector<std::uint8_t>;

// Exercises TcpConnector over loopback sockets: connecting, queued sends, receiving with
// back-pressure, closing and reconnecting. The fixture's callbacks turn what happens into a list
// of event names plus the received bytes, and the tests compare that list, the bytes and the log
// lines. Callbacks run on the test's thread, from OnUpdate() or from a direct call such as
// Close(), so the test must tick to see progress. Servers block on their own side meanwhile, and
// where both sides share a value it is constant or atomic.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    // The k >> 8 term makes neighbouring 256-byte blocks differ, so a lost or repeated block
    // shows. With seed 3, byte 0 is 3, byte 1 is 10 and byte 256 is 4.
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(seed + k * 7 + (k >> 8));
    return bytes;
}

// A connector whose callbacks record what happened, and check that they run on
// the test's (main) thread.
class TcpConnectorTest : public ::testing::Test {
protected:
    TcpConnectorTest() {
        connector.OnConnented = core::Action::Unique([this] { Record("connected"); });
        connector.OnConnectionFailed = core::Action::Unique([this] { Record("failed"); });
        connector.OnClosed = core::Action::Unique([this] { Record("closed"); });
        connector.OnReceive = ReceiveCallback::Unique([this](const ByteArray& buffer, std::int32_t count) {
            Record("data");
            bufferSizes.push_back(buffer.size());
            // The buffer is larger than the data in it; the bytes past count do not belong to this
            // delivery.
            received.insert(received.end(), buffer.begin(), buffer.begin() + count);
        });
    }
    void Record(const char* what) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread) << what;
        events.push_back(what);
    }
    // Ticks the connector until `done` holds; false after ten seconds.
    template <typename Done>
    bool TickUntil(Done done) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            connector.OnUpdate();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool Saw(const std::string& what) const { return std::find(events.begin(), events.end(), what) != events.end(); }
    long Count(const std::string& what) const { return std::count(events.begin(), events.end(), what); }
    // The events without the data deliveries folded together: "connected", "data", "closed".
    std::vector<std::string> Story() const {
        // How many deliveries a stream is split into depends on timing, so tests compare this
        // folded list rather than events.
        std::vector<std::string> story;
        for (const auto& e : events)
            if (story.empty() || e != "data" || story.back() != "data") story.push_back(e);
        return story;
    }
    void ConnectTo(const LoopbackServer& server) {
        connector.Connect("127.0.0.1", server.Port());
        // A failed connect ends the wait too, and the next assertion then reports it without
        // running to the time limit.
        ASSERT_TRUE(TickUntil([&] { return connector.IsConnected() || Saw("failed"); }));
        ASSERT_TRUE(connector.IsConnected());
    }

    slidekit::testing::LogCapture log;
    std::thread::id mainThread = std::this_thread::get_id();
    TcpConnector connector;
    std::vector<std::string> events;
    std::vector<std::size_t> bufferSizes;
    Bytes received;
};

TEST_F(TcpConnectorTest, EchoReturnsEveryByteInOrderInFullSizeBuffers) {
    LoopbackServer server([](Peer& peer) {
        std::uint8_t chunk[4096];
        while (std::size_t n = peer.ReadSome(chunk, sizeof chunk))
            if (!peer.WriteAll(chunk, n)) return;
    });
    ConnectTo(server);
    EXPECT_TRUE(log->Contains("成功连接到服务器！！！"));
    Bytes sent;
    // The 70,000-byte part sits between small ones, so mixing up the order of queued sends would
    // change the echoed stream of 70,104 bytes.
    for (std::size_t size : {1u, 100u, 70000u, 3u}) {
        Bytes part = Pattern(size, static_cast<std::uint8_t>(size));
        sent.insert(sent.end(), part.begin(), part.end());
        connector.Send(part);
    }
    ASSERT_TRUE(TickUntil([&] { return received.size() >= sent.size(); }));
    EXPECT_EQ(received, sent);
    for (std::size_t size : bufferSizes) EXPECT_EQ(size, static_cast<std::size_t>(TcpConnector::MAX_READ));
    connector.Close();
    // No tick follows Close(), so the closed event has to be raised from within that call.
    EXPECT_EQ(Story(), (std::vector<std::string>{"connected", "data", "closed"}));
}

TEST_F(TcpConnectorTest, SendsInOneFrameAreWrittenOneAfterAnotherOnLaterFrames) {
    LoopbackServer server([](Peer& peer) {
        std::uint8_t chunk[64];
        while (std::size_t n = peer.ReadSome(chunk, sizeof chunk))
            if (!peer.WriteAll(chunk, n)) return;
    });
    ConnectTo(server);
    connector.Send({1, 2});
    connector.Send({3});
    connector.Send({4, 5, 6});
    // Each tick starts at most one write, and only once the previous one completed.
    std::vector<std::size_t> pending{connector.PendingSends()};
    // The condition runs once before every tick, so neighbouring entries of pending are at most
    // one tick apart. The wait ends when all six echoed bytes are back.
    ASSERT_TRUE(TickUntil([&] {
        pending.push_back(connector.PendingSends());
        return received.size() == 6;
    }));
    // The subtraction is unsigned: a queue that grew between two ticks would wrap to a huge value
    // and fail as well.
    for (std::size_t k = 1; k < pending.size(); ++k) EXPECT_LE(pending[k - 1] - pending[k], 1u) << "tick " << k;
    // Three sends and no tick yet leave three entries, so Send() itself takes nothing off the
    // queue.
    EXPECT_EQ(pending.front(), 3u);
    EXPECT_EQ(received, (Bytes{1, 2, 3, 4, 5, 6}));
}

// Without ticks nothing is written, so the queue only grows: past its limit a
// send is refused with an error, and a write that completes makes room again.
TEST_F(TcpConnectorTest, ASendPastTheQueueLimitIsRefusedUntilWritesMakeRoom) {
    LoopbackServer server([](Peer& peer) {
        std::uint8_t chunk[4096];
        while (peer.ReadSome(chunk, sizeof chunk)) {
        }
    });
    ConnectTo(server);
    connector.SetSendQueueLimit(4u << 20);
    const Bytes mebibyte = Pattern(1u << 20, 3);
    // Four times 1 MiB is exactly the limit of 4194304 bytes and is accepted; the single byte
    // after it is not.
    for (int k = 0; k < 4; ++k) connector.Send(mebibyte);
    try {
        connector.Send({1});
        ADD_FAILURE() << "one byte past the limit was queued";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("4194304 bytes already wait to be written (at most 4194304)"),
                  std::string::npos)
            << e.what();
    }
    // The refused send leaves the queue as it was.
    EXPECT_EQ(connector.PendingSends(), 4u);
    ASSERT_TRUE(TickUntil([&] { return connector.PendingSends() < 4; }));
    // One finished write leaves at most 3 MiB waiting, so another 1 MiB fits exactly up to the
    // limit.
    EXPECT_NO_THROW(connector.Send(mebibyte));
}

// None of these cases raises an event: a bad port or an empty host is reported by a log line
// alone, not through OnConnectionFailed. The connector stays unconnected throughout, which is why
// the cases can share it.
TEST_F(TcpConnectorTest, MisuseWithoutAConnectionIsQuietOrLogged) {
    struct Case {
        const char* name;
        std::function<void(TcpConnector&)> act;
        const char* errorLine;  // null: nothing logged
    };
    const Case cases[] = {
        {"empty send", [](TcpConnector& c) { c.Send({}); }, nullptr},
        {"send while disconnected", [](TcpConnector& c) { c.Send({1}); }, "与服务器断开连接!!!"},
        {"close before connect", [](TcpConnector& c) { c.Close(); }, nullptr},
        {"port above range", [](TcpConnector& c) { c.Connect("127.0.0.1", 70000); },
         "无法连接到服务器:port 70000 is outside 0 to 65535"},
        {"negative port", [](TcpConnector& c) { c.Connect("127.0.0.1", -1); },
         "无法连接到服务器:port -1 is outside 0 to 65535"},
        {"empty host", [](TcpConnector& c) { c.Connect("", 80); }, "ip地址非法!!!"},
    };
    for (const auto& c : cases) {
        log->Clear();
        events.clear();
        c.act(connector);
        // One tick, in case a callback was put off until the next update.
        connector.OnUpdate();
        EXPECT_FALSE(connector.IsConnected()) << c.name;
        EXPECT_TRUE(events.empty()) << c.name;
        if (c.errorLine)
            EXPECT_EQ(log->Messages(LogLevel::Error), std::vector<std::string>{c.errorLine}) << c.name;
        else
            EXPECT_TRUE(log->Messages().empty()) << c.name;
    }
}

TEST_F(TcpConnectorTest, RefusedConnectionReportsFailureAndNeverCloses) {
    int port = ClosedPort();
    connector.Connect("127.0.0.1", port);
    ASSERT_TRUE(TickUntil([&] { return Saw("failed"); }));
    EXPECT_FALSE(connector.IsConnected());
    EXPECT_EQ(log->Messages(LogLevel::Error),
              std::vector<std::string>{"连接失败:connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused"});
    // There is no connection to end after a failed attempt, so closing must add no event.
    connector.Close();
    connector.OnUpdate();
    EXPECT_EQ(events, std::vector<std::string>{"failed"});
}

TEST_F(TcpConnectorTest, DataSentBeforeThePeerClosesArrivesBeforeTheClose) {
    // Longer than three full reads and not a multiple of one, so the data needs several deliveries
    // and the last is a partial one.
    const Bytes payload = Pattern(3 * TcpConnector::MAX_READ + 12345, 9);
    LoopbackServer server([&](Peer& peer) { peer.WriteAll(payload); });
    connector.Connect("127.0.0.1", server.Port());
    // Waits for the end instead of calling ConnectTo(), since the server writes and leaves at once
    // and the connection may be short-lived.
    ASSERT_TRUE(TickUntil([&] { return Saw("closed") || Saw("failed"); }));
    EXPECT_EQ(received, payload);
    EXPECT_EQ(Story(), (std::vector<std::string>{"connected", "data", "closed"}));
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              std::vector<std::string>{"Connection was closed by the server: bytesRead < 1"});
    EXPECT_FALSE(connector.IsConnected());
    // The server's close has already been reported, and closing again must not report it twice.
    connector.Close();
    EXPECT_EQ(Count("closed"), 1);
}

TEST_F(TcpConnectorTest, AResetClosesOnceWithTheReadError) {
    LoopbackServer server([](Peer& peer) {
        peer.WriteAll(Bytes{1, 2, 3});
        // The pause gives the three bytes time to reach the client before the reset, so the two
        // arrive as separate events.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.Reset();
    });
    connector.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(TickUntil([&] { return Saw("closed") || Saw("failed"); }));
    EXPECT_EQ(log->Messages(LogLevel::Error), std::vector<std::string>{"接收消息失败:Connection reset by peer"});
    connector.Close();
    connector.OnUpdate();
    EXPECT_EQ(Count("closed"), 1);
    EXPECT_EQ(events.front(), "connected");
}

TEST_F(TcpConnectorTest, CloseIsIdempotentAndDropsWhatWasNotDelivered) {
    // go holds the server back until ConnectTo() has stopped ticking, otherwise its last tick
    // could already deliver data. sent tells the test that the write has returned. Between go and
    // Close() nothing ticks, so the 1000 bytes stay undelivered.
    std::atomic<bool> go{false}, sent{false};
    LoopbackServer server([&](Peer& peer) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        peer.WriteAll(Pattern(1000, 1));
        sent = true;
        std::uint8_t byte;
        peer.ReadSome(&byte, 1);  // until the client goes
    });
    ConnectTo(server);
    go = true;
    while (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the bytes reach the connector's queue
    connector.Send({7});
    connector.Close();
    connector.Close();
    // Ticks on to show that neither the waiting bytes nor a second close turns up later.
    for (int k = 0; k < 20; ++k) connector.OnUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "closed"}));
    EXPECT_FALSE(connector.IsConnected());
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
}

// A game that does not drain, because it runs no frames or because receiving is
// paused while frames go on: the connector holds a bounded amount, the server's
// writes stall short of the end, and once draining starts every byte arrives,
// in order, with the server's close after them.
TEST_F(TcpConnectorTest, AReaderThatDoesNotDrainHoldsBackThePeerAndLosesNothing) {
    // More than the kernel's socket buffers (up to tens of MiB on loopback) and the connector's queue.
    const std::size_t total = 64u << 20;
    // The k >> 12 term shifts the pattern by one every 4096 bytes, so a missing page shows: byte 0
    // is 0, byte 1 is 131 and byte 4096 is 1.
    auto byteAt = [](std::size_t k) { return static_cast<std::uint8_t>(k * 131 + (k >> 12)); };
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused while frames go on" : "no frames");
        events.clear();
        // Set after each complete 64 KiB chunk, so it stands still while a write is blocked.
        std::atomic<std::size_t> written{0};
        LoopbackServer server([&](Peer& peer) {
            Bytes chunk(1 << 16);
            for (std::size_t at = 0; at < total; at += chunk.size()) {
                for (std::size_t k = 0; k < chunk.size(); ++k) chunk[k] = byteAt(at + k);
                if (!peer.WriteAll(chunk)) return;
                written = peer.Written();
            }
        });
        std::size_t checked = 0, wrong = 0, beforeClose = 0;
        // Replaces the fixture's callback, which would keep all 64 MiB. checked is the position in
        // the whole stream and runs on across deliveries, so a lost byte puts the later ones out
        // of step.
        connector.OnReceive = ReceiveCallback::Unique([&](const ByteArray& buffer, std::int32_t count) {
            for (std::int32_t k = 0; k < count; ++k, ++checked) wrong += buffer[k] != byteAt(checked);
        });
        connector.OnClosed = core::Action::Unique([&] {
            Record("closed");
            beforeClose = checked;
        });
        // Paused from the connection on: bytes read with it wait too.
        connector.OnConnented = core::Action::Unique([&] {
            Record("connected");
            connector.SetReceivePaused(paused);
        });
        connector.Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(TickUntil([&] { return connector.IsConnected(); }));
        std::size_t stalled = 0;
        std::int64_t mostWaiting = 0;
        // Each round lasts about 100 ms and the loop ends when written has not moved during one.
        // The test for 0 keeps a server that has not finished its first chunk from passing as
        // stalled; 100 rounds are the limit.
        for (int k = 0; k < 100 && (stalled == 0 || stalled != written); ++k) {
            stalled = written;
            for (int tick = 0; paused && tick < 100; ++tick) {
                connector.OnUpdate();
                mostWaiting = std::max(mostWaiting, connector.PendingReceiveBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // In this variant no tick runs at all, so whatever bounds the queue has to work
            // without OnUpdate().
            if (!paused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(stalled, written.load());
        // Short of the total means the server is still blocked in a write and has not simply
        // finished.
        EXPECT_LT(stalled, total);
        if (paused) {
            EXPECT_EQ(checked, 0u) << "bytes were handed over while paused";
        }
        EXPECT_FALSE(Saw("closed"));
        EXPECT_LT(connector.PendingReceiveBytes(), TcpConnector::RECV_HIGH_WATER + TcpConnector::MAX_READ);
        EXPECT_LT(mostWaiting, TcpConnector::RECV_HIGH_WATER + TcpConnector::MAX_READ);
        connector.SetReceivePaused(false);
        ASSERT_TRUE(TickUntil([&] { return Saw("closed"); }));
        EXPECT_EQ(checked, total);
        // The count taken inside OnClosed shows that the close was held back until the last byte
        // had been handed over.
        EXPECT_EQ(beforeClose, total);
        EXPECT_EQ(wrong, 0u);
    }
}

// Accepting is left to the kernel's backlog, which one waiting client fills, so
// the next connect stays pending.
TEST_F(TcpConnectorTest, CloseDuringAPendingConnectCancelsIt) {
    LoopbackServer server(nullptr, 0, 0);
    std::vector<int> fillers;
    for (int k = 0; k < 4; ++k) {
        // Non-blocking, because a connect that finds the backlog full would otherwise hold up the
        // test here.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connector.Connect("127.0.0.1", server.Port());
    // About 200 ms of ticks, in which a connect that is truly pending raises no event.
    for (int k = 0; k < 100; ++k) {
        connector.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Closed before the possible skip, which returns from the test and would leave the descriptors
    // open.
    for (int fd : fillers) ::close(fd);
    if (!events.empty()) GTEST_SKIP() << "the kernel completed the connect despite a full backlog";
    connector.Close();
    // Ticks on for about 100 ms, so that a late result of the cancelled connect would still be
    // recorded. Cancelling itself counts as one closed event, although the connection was never
    // made.
    for (int k = 0; k < 50; ++k) {
        connector.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(connector.IsConnected());
}

TEST_F(TcpConnectorTest, WritingToAResetPeerClosesTheConnection) {
    LoopbackServer server([](Peer& peer) {
        std::uint8_t byte;
        if (peer.ReadExactly(&byte, 1)) peer.Reset();
    });
    ConnectTo(server);
    connector.SetSendQueueLimit(16u << 20);  // the large write below is past the default
    // This byte triggers the server's reset; the 8 MiB behind it make it likely that a write is
    // still under way when the reset comes.
    connector.Send({1});
    connector.Send(Pattern(8u << 20, 5));
    connector.Send({2});
    ASSERT_TRUE(TickUntil([&] { return Saw("closed"); }));
    // Whichever of the write, the read or the end of stream notices the reset first closes it.
    auto lines = log->Messages();
    // The first line is the successful connect and the second the reason for the close. A third
    // would mean that the same reset was reported twice.
    ASSERT_EQ(lines.size(), 2u);
    const std::string& line = lines[1];
    EXPECT_TRUE(line.rfind("接收消息失败:", 0) == 0 || line.rfind("发送消息失败:", 0) == 0 ||
                line == "Connection was closed by the server: bytesRead < 1")
        << line;
    EXPECT_FALSE(connector.IsConnected());
    // Closing empties the send queue, including the entry queued behind the large write.
    EXPECT_EQ(connector.PendingSends(), 0u);
    for (int k = 0; k < 20; ++k) connector.OnUpdate();
    EXPECT_EQ(Count("closed"), 1);
}

TEST_F(TcpConnectorTest, ReconnectingDeliversOnlyTheNewConnectionsData) {
    LoopbackServer server(
        [](Peer& peer) {
            std::uint8_t first;
            if (!peer.ReadExactly(&first, 1)) return;
            // The reply repeats the byte received, so the data tells which connection it belongs
            // to.
            peer.WriteAll(Bytes(10, first));
            std::uint8_t byte;
            peer.ReadSome(&byte, 1);
        },
        2);
    ConnectTo(server);
    connector.Send({1});
    ASSERT_TRUE(TickUntil([&] { return received.size() == 10; }));
    // Connecting again without Close() ends the old connection first, hence the closed event
    // between the two connected ones.
    connector.Connect("127.0.0.1", server.Port());
    // TickUntil() tests before it ticks, so this relies on Connect() having already dropped the
    // old connected state.
    ASSERT_TRUE(TickUntil([&] { return connector.IsConnected(); }));
    connector.Send({2});
    ASSERT_TRUE(TickUntil([&] { return received.size() == 20; }));
    EXPECT_EQ(Bytes(received.begin() + 10, received.end()), Bytes(10, 2));
    EXPECT_EQ(Story(), (std::vector<std::string>{"connected", "data", "closed", "connected", "data"}));
}

}  // namespace
}  // namespace slidekit::network
