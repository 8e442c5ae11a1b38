#pragma once
// The transport under the network manager. Every callback runs on the main
// thread, from OnUpdate (or from Close for OnClosed), in the order the events
// happened on the connection.
#include <cstdint>
#include <string>

#include "core/Callback.h"
#include "network/Message.h"

namespace slidekit::network {

// Received bytes: the first `count` bytes of `buffer` are new; the buffer goes
// back to its pool after the call, so keep a copy of what you need.
using ReceiveCallback = core::Callback<void(const ByteArray& buffer, std::int32_t count)>;

class IConnector {
public:
    virtual ~IConnector() = default;

    virtual bool IsConnected() const = 0;

    core::Action OnConnented;
    core::Action OnConnectionFailed;
    core::Action OnClosed;
    ReceiveCallback OnReceive;

    virtual void OnUpdate() = 0;
    // Returns at once; the outcome arrives through OnConnented or OnConnectionFailed.
    virtual void Connect(const std::string& ip, std::int32_t port) = 0;
    // Queues one framed message; empty arrays are ignored.
    virtual void Send(ByteArray bytes) = 0;
    // Idempotent: OnClosed fires once for a connection that was made or pending.
    virtual void Close() = 0;
    // While paused, OnUpdate hands over nothing (a callback that pauses ends the
    // hand-over after itself), so a close is never reported before the bytes
    // that came first; what arrives meanwhile waits in the connector up to its
    // bound, then in the kernel, which slows the peer down. Writes go on. It
    // stays as set, across connections, until set again.
    virtual void SetReceivePaused(bool paused) = 0;
};

}  // namespace slidekit::network
