// The network module over real connections to servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "network/NetworkManager.h"
#include "network/Packer.h"
#include "network/TcpConnector.h"
#include "support/LogCapture.h"

namespace slidekit::network {
namespace {

using platform::LogLevel;
using testing::Frame;
using testing::Header;
using testing::LoopbackServer;
using testing::Peer;
using Bytes = std::vector<std::uint8_t>;

// Runs a NetworkManager with its default transport against loopback servers and checks which
// messages come out, in which order, over how many updates and with which errors. Server lambdas
// make blocking Peer calls while the test's thread ticks manager.OnUpdate(); messages are handed
// out on that thread, so received is a plain vector without a lock. Both ends derive a body from
// its index with BodyOf, so bodies need not pass between the threads. A test adds its listeners
// before it connects, and where the server must hold back, the test sends an empty frame that
// WaitForGo consumes.
struct Received {
    std::int32_t id;
    Bytes body;
    bool operator==(const Received&) const = default;
};

// A body that depends only on (seed, index), so sender and receiver agree without sharing it.
Bytes BodyOf(std::uint64_t seed, std::size_t size) {
    Bytes body(size);
    // Seed 0 starts from 1, since a state of 0 would stay 0 through the shifts and xors. Its first
    // round gives 0x2001, 0x2041 and 0x40822041, so the first byte is 0x41.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t k = 0; k < size; ++k) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        body[k] = static_cast<std::uint8_t>(x);
    }
    return body;
}

class NetworkManagerConnectionTest : public ::testing::Test {
protected:
    NetworkManagerConnectionTest() {
        manager.UseDefaultTransport();
        connector = manager.GetConnector();
        connector->OnClosed = core::Action::Unique([this] { ++closes; });
        manager.AddReceiveListener(ReceiveListener::Unique([this](const IMessage& m) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            received.push_back({m.Id(), m.Bytes()});
        }));
    }
    // This body runs before the members are destroyed, so a callback raised by the teardown still
    // finds closes and received alive.
    ~NetworkManagerConnectionTest() override { manager.OnTearDown(); }

    template <typename Done>
    bool TickUntil(Done done) {
        // The limit turns a hang into a failed test; done() is tested before the first update, so
        // a condition already met costs no tick.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            manager.OnUpdate();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    void ConnectTo(const LoopbackServer& server) {
        manager.Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(TickUntil([&] { return manager.IsConnected() || !log->Messages(LogLevel::Error).empty(); }));
        ASSERT_TRUE(manager.IsConnected());
    }
    void Send(std::int32_t id, Bytes body) {
        // A pooled message may have been used before, so id, length and body are each set. The
        // length is taken before the body is moved away.
        MessageRef message = manager.GetMessagePool().Pop();
        message->SetId(id);
        message->SetLength(static_cast<std::int32_t>(body.size()));
        message->SetBytes(std::move(body));
        manager.Send(message);
    }

    slidekit::testing::LogCapture log;
    std::thread::id mainThread = std::this_thread::get_id();
    NetworkManager manager;
    std::shared_ptr<IConnector> connector;
    std::vector<Received> received;
    int closes = 0;
};

// Waits for the client's empty "go" frame, so that what follows reaches a connected client.
bool WaitForGo(Peer& peer) {
    // Eight bytes are one whole frame with an empty body, which is what Send(0, {}) produces.
    Bytes header(8);
    return peer.ReadExactly(header.data(), header.size());
}

// Echoes whole frames back, id and body unchanged.
void EchoFrames(Peer& peer) {
    Bytes header, body;
    while (testing::ReadFrame(peer, header, body))
        if (!peer.WriteAll(header) || !peer.WriteAll(body)) return;
}

TEST_F(NetworkManagerConnectionTest, EchoedMessagesComeBackWholeAndInOrder) {
    LoopbackServer server(EchoFrames);
    ConnectTo(server);
    std::vector<Received> sent = {{1, {}}, {0x0102, {1, 2, 3}}, {0xFFFF, BodyOf(7, 100000)}, {42, {9}}};
    for (const auto& m : sent) Send(m.id, m.body);
    ASSERT_TRUE(TickUntil([&] { return received.size() >= sent.size(); }));
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
}

// The server sends 10,000 frames with bodies of 0 to 256 KiB (log-uniform, so
// small and large ones both come often) in writes cut at random points: tiny
// writes that split headers, and large ones that carry several frames.
constexpr int COUNT = 10000;
constexpr std::size_t MAX_BODY = 256 * 1024;

// This server writes as soon as it has a peer, without waiting for a go frame, so the checking
// listener must be in place before ConnectTo() ticks the manager.
TEST_F(NetworkManagerConnectionTest, TenThousandRandomFramesInRandomWritesArriveIntact) {
    auto sizeOf = [](std::mt19937_64& random) {
        // An exponent below 1 gives 1 - 1 = 0, so about one draw in 18 is empty; 10.5 gives 1448 -
        // 1 = 1447. The draws end at 262143, which is why sizesFrom sets MAX_BODY by hand.
        double exponent = std::uniform_real_distribution<double>(0.0, 18.0)(random);
        return std::min<std::size_t>(MAX_BODY, static_cast<std::size_t>(std::exp2(exponent)) - 1);
    };
    auto sizesFrom = [&](std::uint64_t seed) {
        std::mt19937_64 random(seed);
        std::vector<std::size_t> sizes;
        for (int k = 0; k < COUNT; ++k) sizes.push_back(k == 0 ? MAX_BODY : k == 1 ? 0 : sizeOf(random));
        return sizes;
    };
    // Both threads read this list without a lock, which works because it is const and complete
    // before the server starts. Being declared first, it also outlives the server.
    const std::vector<std::size_t> sizes = sizesFrom(2026);
    LoopbackServer server([&](Peer& peer) {
        std::mt19937_64 random(99);
        Bytes pending;
        std::size_t next = 0;
        while (next < sizes.size() || !pending.empty()) {
            // The three ranges are equally likely: 1 to 16 bytes, 17 to 4112 bytes, and 4097 to
            // 528384 bytes, the last enough for two frames of the largest size.
            std::size_t cut;
            switch (random() % 3) {
                case 0: cut = 1 + random() % 16; break;
                case 1: cut = 17 + random() % 4096; break;
                default: cut = 4097 + random() % (512 * 1024); break;
            }
            while (pending.size() < cut && next < sizes.size()) {
                Bytes f = Frame(static_cast<int>(next & 0xFFFF), BodyOf(next, sizes[next]));
                pending.insert(pending.end(), f.begin(), f.end());
                ++next;
            }
            // Trims the cut once the frames run out. pending is not empty here, since it either
            // held bytes or just gained a frame of at least 8, so each round writes at least one
            // byte.
            cut = std::min(cut, pending.size());
            if (!peer.WriteAll(pending.data(), cut)) return;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(cut));
        }
        std::uint8_t byte;
        peer.ReadSome(&byte, 1);  // keep the connection until the client goes
    });
    // Checked as they arrive instead of kept.
    std::size_t count = 0, mismatches = 0;
    manager.AddReceiveListener(ReceiveListener::Unique([&](const IMessage& m) {
        // count is the index the next frame must have, so a lost or repeated frame also puts the
        // ones after it out of step. The bound keeps sizes[count] in range if too many arrive.
        if (count < sizes.size() &&
            (m.Id() != static_cast<std::int32_t>(count & 0xFFFF) || m.Bytes() != BodyOf(count, sizes[count])))
            ++mismatches;
        ++count;
    }));
    ConnectTo(server);
    ASSERT_TRUE(TickUntil([&] { return count >= sizes.size() || closes > 0; }));
    EXPECT_EQ(count, sizes.size());
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
}

// A server flooding the game: each frame hands out at most its share (by count
// for small messages, by body bytes for large ones), in order, the frames go on
// meanwhile, what waits on the client stays bounded (the rest waits in the
// kernel, slowing the server down), and the server's close comes after the last
// message.
TEST_F(NetworkManagerConnectionTest, AFloodIsHandedOutAShareAFrameWithBoundedMemory) {
    // share is the largest number of messages one update may hand out: the message limit for empty
    // bodies, the byte limit divided by 65536 for 64 KiB bodies.
    struct Case {
        const char* name;
        int count;
        std::size_t body;
        std::size_t share;
    };
    constexpr std::size_t BIG = 64 * 1024;
    const Case cases[] = {
        {"empty messages", 300000, 0, NetworkManager::MAX_MESSAGES_PER_FRAME},
        {"64 KiB bodies", 300, BIG, NetworkManager::MAX_BODY_BYTES_PER_FRAME / BIG},
    };
    // The buffer gauges are read through the concrete classes. A cast yields null if the default
    // transport is built of other types, which the assertion catches.
    auto packer = std::dynamic_pointer_cast<Packer>(manager.GetPacker());
    auto tcp = std::dynamic_pointer_cast<TcpConnector>(connector);
    ASSERT_TRUE(packer && tcp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        closes = 0;
        LoopbackServer server([&](Peer& peer) {
            if (!WaitForGo(peer)) return;
            Bytes stream;
            for (int k = 0; k < c.count; ++k) {
                Bytes f = Frame(k & 0xFFFF, BodyOf(static_cast<std::uint64_t>(k), c.body));
                stream.insert(stream.end(), f.begin(), f.end());
            }
            peer.WriteAll(stream);
        });
        std::size_t atClose = 0;
        // Replaces the fixture's counter, because atClose must hold how many messages had been
        // handed out at the moment of the close.
        connector->OnClosed = core::Action::Unique([&] {
            ++closes;
            atClose = received.size();
        });
        ConnectTo(server);
        Send(0, {});
        std::size_t most = 0, frames = 0;
        std::int64_t mostWaiting = 0;
        std::size_t mostBuffered = 0;
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Written out instead of calling TickUntil(), since the change across each single update
        // is what is measured.
        while (closes == 0 && std::chrono::steady_clock::now() < giveUp) {
            const std::size_t before = received.size();
            manager.OnUpdate();
            most = std::max(most, received.size() - before);
            frames += received.size() > before;
            mostWaiting = std::max(mostWaiting, tcp->PendingReceiveBytes());
            mostBuffered = std::max(mostBuffered, packer->Buffered());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_EQ(closes, 1);
        EXPECT_EQ(atClose, static_cast<std::size_t>(c.count)) << "the close came before the last message";
        // This has to stop the test on a mismatch, as the loop below indexes received up to
        // c.count.
        ASSERT_EQ(received.size(), static_cast<std::size_t>(c.count));
        std::size_t wrong = 0;
        for (int k = 0; k < c.count; ++k) {
            const auto& r = received[static_cast<std::size_t>(k)];
            wrong += r.id != (k & 0xFFFF) || r.body != BodyOf(static_cast<std::uint64_t>(k), c.body);
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_LE(most, c.share);
        EXPECT_GE(frames, static_cast<std::size_t>(c.count) / c.share);
        EXPECT_LT(mostWaiting, TcpConnector::RECV_HIGH_WATER + TcpConnector::MAX_READ);
        // Room for one unfinished frame of the largest size, header included, plus one fresh read.
        EXPECT_LE(mostBuffered, static_cast<std::size_t>(TcpConnector::MAX_READ + Packer::HEADER_SIZE +
                                                         Packer::DEFAULT_MAX_LENGTH));
        EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    }
}

TEST_F(NetworkManagerConnectionTest, BadFramesCloseTheConnectionAfterTheGoodOnes) {
    struct Case {
        const char* name;
        Bytes tail;
        const char* error;
    };
    std::mt19937 random(5);
    Bytes garbage(64);
    for (auto& b : garbage) b = static_cast<std::uint8_t>(random());
    garbage[3] = 0x80;  // a negative first length, whatever the rest
    // The garbage case has no exact text, because its error line depends on the random bytes;
    // there the prefix alone is compared.
    const Case cases[] = {
        {"negative length", Header(9, -8), "UnpackMessage Error:frame of message 9 has a negative length (-8)"},
        {"length above the maximum", Header(9, Packer::DEFAULT_MAX_LENGTH + 1),
         "UnpackMessage Error:frame of message 9 announces 2097153 bytes, above the maximum of 2097152"},
        {"garbage", garbage, nullptr},
    };
    for (const auto& c : cases) {
        log->Clear();
        received.clear();
        closes = 0;
        Bytes stream = Frame(1, {1});
        Bytes second = Frame(2, {2, 2});
        stream.insert(stream.end(), second.begin(), second.end());
        stream.insert(stream.end(), c.tail.begin(), c.tail.end());
        LoopbackServer server([&](Peer& peer) {
            if (!WaitForGo(peer)) return;
            peer.WriteAll(stream);
            std::uint8_t byte;
            // Blocks until the client leaves, so the close has to come from the client's reaction
            // to the bad frame and not from the server ending the connection.
            peer.ReadSome(&byte, 1);
        });
        ConnectTo(server);
        Send(0, {});
        ASSERT_TRUE(TickUntil([&] { return closes > 0; })) << c.name;
        EXPECT_EQ(received, (std::vector<Received>{{1, {1}}, {2, {2, 2}}})) << c.name;
        auto errors = log->Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        if (c.error)
            EXPECT_EQ(errors[0], c.error) << c.name;
        else
            EXPECT_EQ(errors[0].rfind("UnpackMessage Error:", 0), 0u) << errors[0];
        EXPECT_FALSE(manager.IsConnected());
    }
}

TEST_F(NetworkManagerConnectionTest, AListenerErrorLeavesTheFrameAndTheRestArriveNextFrame) {
    LoopbackServer server([](Peer& peer) {
        if (!WaitForGo(peer)) return;
        Bytes stream;
        for (int id = 1; id <= 4; ++id) {
            Bytes f = Frame(id, {static_cast<std::uint8_t>(id)});
            stream.insert(stream.end(), f.begin(), f.end());
        }
        peer.WriteAll(stream);  // one write: the four frames usually arrive in one read
        std::uint8_t byte;
        peer.ReadSome(&byte, 1);
    });
    bool thrown = false;
    manager.AddReceiveListener(ReceiveListener::Unique([&](const IMessage& m) {
        // The flag limits this to one exception. The expected ids count on the fixture's listener
        // recording message 2 although this one fails on it, and on message 2 not being handed out
        // twice.
        if (m.Id() == 2 && !thrown) {
            thrown = true;
            throw std::runtime_error("listener failed");
        }
    }));
    ConnectTo(server);
    Send(0, {});
    int errors = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The exception leaves OnUpdate(), so each tick is wrapped here, which TickUntil() does not
    // do. Ticking on afterwards collects the messages still waiting.
    while (received.size() < 4 && std::chrono::steady_clock::now() < giveUp) {
        try {
            manager.OnUpdate();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "listener failed");
            ++errors;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(errors, 1);
    std::vector<std::int32_t> ids;
    for (const auto& r : received) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(manager.GetMessagePool().Count(), 1) << "every delivered message went back to the pool";
}

}  // namespace
}  // namespace slidekit::network
