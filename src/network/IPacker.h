#pragma once
// The framer under the network manager: one frame per message out, and a byte
// stream cut back into messages in. Main thread only.
#include <memory>
#include <span>

#include "network/Message.h"

namespace slidekit::network {

class IPacker {
public:
    virtual ~IPacker() = default;
    virtual void SetMessagePool(MessagePool* messagePool) = 0;
    // The frame of `message`, which then goes back to the pool; throws for a
    // message that cannot be framed as it stands.
    virtual ByteArray Pack(const MessageRef& message) = 0;
    // Appends received bytes to the stream and returns the first whole message
    // in it, or null. Call again with no bytes for the next one.
    virtual MessageRef Unpack(std::span<const std::uint8_t> bytes) = 0;
    // True once the stream held a frame that can never be read; Close starts over.
    virtual bool Broken() const = 0;
    // Forgets the stream (a new connection starts a new one).
    virtual void Close() = 0;
};

}  // namespace slidekit::network
