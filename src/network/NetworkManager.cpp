#include "network/NetworkManager.h"

#include <algorithm>
#include <span>

#include "network/Packer.h"
#include "network/TcpConnector.h"
#include "platform/LogConsole.h"

namespace slidekit::network {

void NetworkManager::SetPacker(std::shared_ptr<IPacker> value) {
    packer = std::move(value);
    if (packer) packer->SetMessagePool(&messagePool);
}

void NetworkManager::SetConnector(std::shared_ptr<IConnector> value) {
    connector = std::move(value);
    if (!connector) return;
    if (!packer) {
        platform::Log::Error("Converter为空！！！需要先调用SetConverter");
        return;
    }
    connector->OnReceive = ReceiveCallback::Bind(this, &NetworkManager::OnReceive);
}

void NetworkManager::UseDefaultTransport() {
    if (!packer) SetPacker(std::make_shared<Packer>());
    if (!connector) SetConnector(std::make_shared<TcpConnector>());
}

void NetworkManager::Connect(const std::string& ip, std::int32_t port) {
    if (!connector) {
        platform::Log::Error("Connector为空！！！");
        return;
    }
    // A partial frame of an earlier connection must not prefix this one's stream.
    if (packer) packer->Close();
    connector->Connect(ip, port);
}

void NetworkManager::Send(const MessageRef& message) {
    // Tested before Pack, which clears and recycles the message: on a refused send the message
    // stays intact with the caller.
    if (!connector || !connector->IsConnected()) {
        platform::Log::Error("Connector为空 或者没有连接到服务器！！！");
        return;
    }
    if (!packer) {
        platform::Log::Error("Converter为空！！！需要先调用SetConverter");
        return;
    }
    ByteArray frame = packer->Pack(message);
    if (frame.empty()) {
        platform::Log::Warning("要发送的消息为空!!!");
        return;
    }
    connector->Send(std::move(frame));
}

void NetworkManager::Close() {
    if (!connector) {
        platform::Log::Info("Connector为空!!!");
        return;
    }
    connector->Close();
}

bool NetworkManager::IsConnected() const { return connector && connector->IsConnected(); }

void NetworkManager::AddReceiveListener(ReceiveListener listener) { receiveListeners.Add(std::move(listener)); }

void NetworkManager::RemoveReceiveListener(const ReceiveListener& listener) { receiveListeners.Remove(listener); }

void NetworkManager::OnReceive(const ByteArray& buffer, std::int32_t count) {
    Deliver(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(count)));
}

void NetworkManager::SetFrameBudget(int messages, std::int64_t bodyBytes) {
    maxMessages = std::max(messages, 1);
    maxBodyBytes = std::max<std::int64_t>(bodyBytes, 1);
    messagesLeft = std::min(messagesLeft, maxMessages);
    bodyBytesLeft = std::min(bodyBytesLeft, maxBodyBytes);
}

void NetworkManager::Deliver(std::span<const std::uint8_t> bytes) {
    auto keep = packer;  // a listener may replace the packer
    // New bytes always go into the packer; messages come out of it while the
    // frame's share lasts (a connector that honours the pause hands no bytes
    // once it is spent).
    while (!bytes.empty() || BudgetLeft()) {
        MessageRef message = keep->Unpack(bytes);
        bytes = {};
        if (!message) break;
        --messagesLeft;
        bodyBytesLeft -= message->Length();
        struct Recycle {
            MessagePool& pool;
            MessageRef& message;
            ~Recycle() {
                message->Clear();
                pool.Push(message);
            }
        } recycle{messagePool, message};
        receiveListeners.Run(static_cast<const IMessage&>(*message));
        if (!connector || !connector->IsConnected() || packer != keep) return;
    }
    if (keep->Broken() && connector)
        connector->Close();
    else if (!BudgetLeft() && connector)
        connector->SetReceivePaused(true);  // the packer may hold more: the next frame starts with it
}

void NetworkManager::OnUpdate() {
    messagesLeft = maxMessages;
    bodyBytesLeft = maxBodyBytes;
    // Messages left in the packer (past the last frame's share, or by a
    // listener's error) come first, before newer bytes.
    if (packer && IsConnected()) Deliver({});
    if (connector) {
        // Reading on only once the packer has handed out all it held.
        connector->SetReceivePaused(!BudgetLeft());
        connector->OnUpdate();
    }
}

void NetworkManager::OnTearDown() {
    if (connector) {
        connector->Close();
        // Another holder may keep the connector alive, and it must not call into this module
        // afterwards.
        connector->OnReceive = nullptr;
    }
    // The last reference to a TcpConnector joins its network thread here.
    connector.reset();
    receiveListeners.Clear();
}

}  // namespace slidekit::network
