#pragma once
// The TCP client: resolves a host, connects without blocking, keeps one read
// outstanding and writes queued arrays one at a time, all on one network thread
// the connector owns. What the network thread sees (connection made or failed,
// bytes read, peer closed, read or write failed) is queued in order and handed
// to the callbacks by OnUpdate on the main thread, so data read before the peer
// closed is delivered before the close is reported.
//
// Reading pauses while more than RECV_HIGH_WATER bytes wait for OnUpdate (or
// wait because receiving is paused), so a peer sending faster than the game
// drains cannot grow memory without bound; the kernel's window then slows the
// peer down.
//
// Connect, Send, OnUpdate and Close: main thread. Destroying the connector
// closes the socket without callbacks and joins the network thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "network/BytesPool.h"
#include "network/IConnector.h"

namespace slidekit::network {

class TcpConnector : public IConnector {
public:
    static constexpr std::int32_t MAX_READ = 2097152;
    static constexpr std::int64_t RECV_HIGH_WATER = 4 * static_cast<std::int64_t>(MAX_READ);
    // Applied to the socket's blocking calls; the asynchronous ones wait as long as the peer is silent.
    static constexpr int SEND_TIMEOUT_MS = 1000;
    static constexpr int RECEIVE_TIMEOUT_MS = 1000;

    TcpConnector();
    ~TcpConnector() override;
    TcpConnector(const TcpConnector&) = delete;
    TcpConnector& operator=(const TcpConnector&) = delete;

    bool IsConnected() const override;
    void Connect(const std::string& ip, std::int32_t port) override;
    void Send(ByteArray bytes) override;
    // Starts the next write when none is in flight, then, unless receiving is
    // paused, hands the queued events to their callbacks.
    void OnUpdate() override;
    void Close() override;
    void SetReceivePaused(bool paused) override { receivePaused = paused; }

    // Received bytes waiting to be handed over (diagnostics and tests).
    std::int64_t PendingReceiveBytes() const;

    // Arrays waiting to be written (diagnostics and tests).
    std::size_t PendingSends() const { return sendQueue.size(); }
    // The most bytes waiting to be written; a Send past it throws std::runtime_error
    // (a server that stops reading would otherwise grow the queue without bound).
    static constexpr std::size_t DEFAULT_SEND_QUEUE_BYTES = 8 * 1024 * 1024;
    void SetSendQueueLimit(std::size_t bytes) { sendQueueLimit = bytes; }

private:
    struct Impl;
    struct Connection;
    struct Event;

    void StartNetworkThread();
    void ReleaseConnection();
    void ReturnBuffer(ByteArray buffer, std::int32_t count);
    void HandleEvent(Event& event);
    // Puts what OnUpdate did not hand over back in front of what came since,
    // takes the bytes handed over off the count, and resumes reading once few
    // enough bytes wait.
    void GiveBack(const std::shared_ptr<Connection>& connection, std::deque<Event>& rest, std::int64_t handedOver);

    std::unique_ptr<Impl> impl;  // the asio side
    enum class State { Disconnected, Connecting, Connected };
    State state = State::Disconnected;
    std::shared_ptr<Connection> client;  // the current connection, null when disconnected
    std::deque<ByteArray> sendQueue;     // main thread only
    std::size_t sendQueueBytes = 0;      // main thread only: the bytes in sendQueue
    std::size_t sendQueueLimit = DEFAULT_SEND_QUEUE_BYTES;
    bool receivePaused = false;          // main thread only
    BytesPool bytesPool{MAX_READ};       // main thread only: its clock is the main thread's
    std::thread networkThread;
};

}  // namespace slidekit::network
