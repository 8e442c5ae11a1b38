#pragma once
// The network module: joins a transport (IConnector) and a framer (IPacker).
// Outgoing messages are framed and queued on the connector; received bytes go
// to the packer, and every whole message reaches the receive listeners on the
// main thread, in order, then goes back to the pool (listeners copy what they
// keep). The connector is ticked every frame; tear-down closes it and joins its
// network thread. Idle until it is given a packer and a connector.
//
// One frame hands out at most MAX_MESSAGES_PER_FRAME messages and, once
// MAX_BODY_BYTES_PER_FRAME bytes of bodies have gone, no further one: the rest
// wait in the packer while the connector is paused, then in the connector and
// the kernel, so a flooding peer costs bounded frame time and memory and is
// slowed down by TCP. Later frames go on where the last one stopped, in order.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/Callback.h"
#include "core/modules/ModuleBase.h"
#include "network/IConnector.h"
#include "network/IPacker.h"
#include "network/Message.h"

namespace slidekit::network {

using ReceiveListener = core::Callback<void(const IMessage& message)>;

class INetworkManager {
public:
    virtual ~INetworkManager() = default;
    virtual void SetPacker(std::shared_ptr<IPacker> packer) = 0;
    virtual void SetConnector(std::shared_ptr<IConnector> connector) = 0;
    virtual void Connect(const std::string& ip, std::int32_t port) = 0;
    virtual void Send(const MessageRef& message) = 0;
    virtual void Close() = 0;
    virtual void AddReceiveListener(ReceiveListener listener) = 0;
    virtual void RemoveReceiveListener(const ReceiveListener& listener) = 0;
};

class NetworkManager : public core::ModuleBase, public INetworkManager {
public:
    // Keeps the packer and gives it the module's message pool.
    void SetPacker(std::shared_ptr<IPacker> packer) override;
    // The name the missing-packer log line asks for; the same as SetPacker.
    void SetConverter(std::shared_ptr<IPacker> packer) { SetPacker(std::move(packer)); }
    // Keeps the connector and, when a packer is set, subscribes to its received bytes.
    void SetConnector(std::shared_ptr<IConnector> connector) override;
    // A Packer and a TcpConnector where none is set (what scripts connect through).
    void UseDefaultTransport();

    void Connect(const std::string& ip, std::int32_t port) override;
    // Frames the message (it goes back to the pool) and queues it; throws when it cannot be framed.
    void Send(const MessageRef& message) override;
    void Close() override;
    bool IsConnected() const;

    static constexpr int MAX_MESSAGES_PER_FRAME = 1024;
    static constexpr std::int64_t MAX_BODY_BYTES_PER_FRAME = 4 * 1024 * 1024;
    // Another share per frame (at least one message and one byte).
    void SetFrameBudget(int messages, std::int64_t bodyBytes);

    // Listeners run in the order added; one equal to a listener already held is ignored.
    void AddReceiveListener(ReceiveListener listener) override;
    void RemoveReceiveListener(const ReceiveListener& listener) override;

    // Where outgoing messages come from: Pop one, fill Id, Bytes and Length, Send it.
    MessagePool& GetMessagePool() { return messagePool; }
    const std::shared_ptr<IConnector>& GetConnector() const { return connector; }
    const std::shared_ptr<IPacker>& GetPacker() const { return packer; }

    void OnUpdate() override;
    void OnTearDown() override;

private:
    void OnReceive(const ByteArray& buffer, std::int32_t count);
    // Feeds the bytes to the packer and hands every whole message to the listeners.
    // The packer keeps what it has not handed out, so an error leaving a listener
    // delays the remaining messages to the next frame, losing none.
    void Deliver(std::span<const std::uint8_t> bytes);

    bool BudgetLeft() const { return messagesLeft > 0 && bodyBytesLeft > 0; }

    std::shared_ptr<IConnector> connector;
    std::shared_ptr<IPacker> packer;
    MessagePool messagePool;
    int maxMessages = MAX_MESSAGES_PER_FRAME;
    std::int64_t maxBodyBytes = MAX_BODY_BYTES_PER_FRAME;
    int messagesLeft = MAX_MESSAGES_PER_FRAME;           // this frame's share still to hand out
    std::int64_t bodyBytesLeft = MAX_BODY_BYTES_PER_FRAME;
    core::CallbackList<void(const IMessage&)> receiveListeners;
};

}  // namespace slidekit::network
