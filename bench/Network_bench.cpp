// The network module over loopback against the machine's plain sockets measured
// the same way: round trips of 64-byte messages, and one-way streams of 64-byte
// (messages per second) and 64 KiB (bytes per second) messages. The plain figures
// are the limit: a blocking socket reading or writing the same frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "LoopbackServer.h"
#include "network/NetworkManager.h"
#include "platform/LogConsole.h"

namespace {

using namespace slidekit::network;
using slidekit::network::testing::ConnectPlain;
using slidekit::network::testing::Frame;
using slidekit::network::testing::LoopbackServer;
using slidekit::network::testing::Peer;
using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Echoes every byte back as it comes.
void Echo(Peer& peer) {
    std::uint8_t chunk[65536];
    while (std::size_t n = peer.ReadSome(chunk, sizeof chunk))
        if (!peer.WriteAll(chunk, n)) return;
}

// Sends frames of `size`-byte random bodies until the client goes.
LoopbackServer::Session Stream(std::size_t size) {
    return [size](Peer& peer) {
        Bytes block;
        for (int k = 0; block.size() < (1u << 20); ++k) {
            Bytes f = Frame(k & 0xFFFF, RandomBytes(size, static_cast<std::uint32_t>(k)));
            block.insert(block.end(), f.begin(), f.end());
        }
        while (peer.WriteAll(block)) {
        }
    };
}

// A connected module, ticked as a game would but without waiting for frames.
struct Client {
    explicit Client(int port) {
        slidekit::platform::LogConsole::Instance().SetEnabled(false);
        manager.UseDefaultTransport();
        manager.AddReceiveListener(ReceiveListener::Unique([this](const IMessage& m) {
            ++received;
            bytes += static_cast<std::size_t>(m.Length());
        }));
        manager.Connect("127.0.0.1", port);
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!manager.IsConnected() && std::chrono::steady_clock::now() < giveUp) manager.OnUpdate();
    }
    ~Client() {
        manager.OnTearDown();
        slidekit::platform::LogConsole::Instance().SetEnabled(true);
    }
    NetworkManager manager;
    std::size_t received = 0;
    std::size_t bytes = 0;
};

void BM_RoundTrip64(benchmark::State& state) {
    LoopbackServer server(Echo);
    Client client(server.Port());
    if (!client.manager.IsConnected()) return state.SkipWithError("no connection");
    const Bytes body = RandomBytes(64, 1);
    for (auto _ : state) {
        MessageRef m = client.manager.GetMessagePool().Pop();
        m->SetId(1);
        m->SetBytes(body);
        m->SetLength(64);
        std::size_t before = client.received;
        client.manager.Send(m);
        while (client.received == before && client.manager.IsConnected()) client.manager.OnUpdate();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RoundTrip64)->UseRealTime();

void BM_PlainSocketRoundTrip64(benchmark::State& state) {
    LoopbackServer server(Echo);
    auto client = ConnectPlain(server.Port());
    if (!client) return state.SkipWithError("no connection");
    Bytes frame = Frame(1, RandomBytes(64, 1));
    Bytes reply(frame.size());
    for (auto _ : state) {
        if (!client->WriteAll(frame) || !client->ReadExactly(reply.data(), reply.size()))
            return state.SkipWithError("echo failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PlainSocketRoundTrip64)->UseRealTime();

// One iteration: at least one more whole message received.
void BM_OneWay(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    LoopbackServer server(Stream(size));
    Client client(server.Port());
    if (!client.manager.IsConnected()) return state.SkipWithError("no connection");
    std::size_t start = 0, startBytes = 0;
    bool first = true;
    for (auto _ : state) {
        std::size_t before = client.received;
        while (client.received == before && client.manager.IsConnected()) client.manager.OnUpdate();
        if (first) {
            start = before;
            startBytes = client.bytes;
            first = false;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(client.received - start));
    state.SetBytesProcessed(static_cast<std::int64_t>(client.bytes - startBytes));
}
BENCHMARK(BM_OneWay)->Arg(64)->Arg(64 * 1024)->UseRealTime();

// The same stream read by a blocking socket in 2 MiB reads, frames counted by size.
void BM_PlainSocketOneWay(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    LoopbackServer server(Stream(size));
    auto client = ConnectPlain(server.Port());
    if (!client) return state.SkipWithError("no connection");
    const std::size_t frameSize = size + 8;
    Bytes buffer(2u << 20);
    std::size_t total = 0, delivered = 0;
    for (auto _ : state) {
        while (total / frameSize == delivered) {
            std::size_t got = client->ReadSome(buffer.data(), buffer.size());
            if (got == 0) return state.SkipWithError("stream ended");
            total += got;
        }
        ++delivered;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(delivered));
    state.SetBytesProcessed(static_cast<std::int64_t>(delivered * size));
}
BENCHMARK(BM_PlainSocketOneWay)->Arg(64)->Arg(64 * 1024)->UseRealTime();

}  // namespace
