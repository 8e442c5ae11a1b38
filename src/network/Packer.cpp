/*
 * Turns each outgoing message into a length-prefixed frame and cuts the incoming byte stream,
 * whatever pieces it arrives in, back into messages. Received bytes gather in one buffer, and an
 * offset marks where the next unread frame begins, so several messages can be taken from one read
 * without moving the rest each time. A length out of range sets a flag that stops all further
 * reading until the stream is reset, which NetworkManager does before each connect.
 */
#include "network/Packer.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/LogConsole.h"

namespace slidekit::network {

ByteArray Packer::Pack(const MessageRef& message) {
    if (!message) throw std::invalid_argument("Pack: the message is none");
    const ByteArray& body = message->Bytes();
    // The header carries Length while the body's own size decides how many bytes follow, so a
    // mismatch would make the receiver look for the next frame in the wrong place.
    if (message->Length() < 0 || static_cast<std::size_t>(message->Length()) != body.size())
        throw std::invalid_argument("Pack: message " + std::to_string(message->Id()) + " has Length " +
                                    std::to_string(message->Length()) + " but a body of " +
                                    std::to_string(body.size()) + " bytes");
    // The receiving side refuses a frame above the maximum: it would break the stream there.
    if (message->Length() > maxLength)
        throw std::invalid_argument("Pack: message " + std::to_string(message->Id()) + " has a body of " +
                                    std::to_string(message->Length()) + " bytes, above the maximum of " +
                                    std::to_string(maxLength));
    const auto length = static_cast<std::uint32_t>(message->Length());
    const auto id = static_cast<std::uint32_t>(message->Id());
    ByteArray frame(HEADER_SIZE + body.size());
    frame[0] = static_cast<std::uint8_t>(length);
    frame[1] = static_cast<std::uint8_t>(length >> 8);
    frame[2] = static_cast<std::uint8_t>(length >> 16);
    frame[3] = static_cast<std::uint8_t>(length >> 24);
    // The id goes high byte first, unlike the length: an id of 258 is written as 1, 2, a length of
    // 258 as 2, 1, 0, 0. Unpack reads them the same way.
    frame[4] = static_cast<std::uint8_t>(id >> 8);
    frame[5] = static_cast<std::uint8_t>(id);
    frame[6] = 0;
    frame[7] = 0;
    if (!body.empty()) std::memcpy(frame.data() + HEADER_SIZE, body.data(), body.size());
    // The message and its body array are recycled: the sender does not use them again.
    message->Clear();
    if (messagePool) messagePool->Push(message);
    return frame;
}

MessageRef Packer::Unpack(std::span<const std::uint8_t> bytes) {
    if (broken) return nullptr;
    if (!bytes.empty()) {
        // Drop what was consumed before growing, so the stream holds at most one
        // partial frame plus the newest read.
        if (readOffset > 0) {
            memoryStream.erase(memoryStream.begin(), memoryStream.begin() + static_cast<std::ptrdiff_t>(readOffset));
            readOffset = 0;
        }
        memoryStream.insert(memoryStream.end(), bytes.begin(), bytes.end());
    }
    // The offset never passes the end of the buffer, so this unsigned subtraction cannot wrap.
    const std::size_t available = memoryStream.size() - readOffset;
    if (available < static_cast<std::size_t>(HEADER_SIZE)) return nullptr;
    const std::uint8_t* header = memoryStream.data() + readOffset;
    const std::int32_t length = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
        static_cast<std::uint32_t>(header[2]) << 16 | static_cast<std::uint32_t>(header[3]) << 24);
    const std::int32_t id = header[4] * 256 + header[5];
    // Must come before the size test below: a negative length cast to size_t would become huge,
    // and the stream would wait forever for the rest of the frame.
    if (length < 0 || length > maxLength) {
        broken = true;
        std::string reason = length < 0 ? "frame of message " + std::to_string(id) + " has a negative length (" +
                                              std::to_string(length) + ")"
                                        : "frame of message " + std::to_string(id) + " announces " +
                                              std::to_string(length) + " bytes, above the maximum of " +
                                              std::to_string(maxLength);
        platform::Log::ErrorFormat("UnpackMessage Error:{0}", {reason});
        return nullptr;
    }
    // Nothing is consumed for a partial frame; its header is read again on the next call.
    if (available < static_cast<std::size_t>(HEADER_SIZE) + static_cast<std::size_t>(length)) return nullptr;

    MessageRef message = messagePool ? messagePool->Pop() : std::make_shared<Message>();
    const std::uint8_t* body = header + HEADER_SIZE;
    // A recycled message still has its old body size; assign replaces both size and contents. The
    // source points into the stream buffer, so the copy must precede any change to it.
    message->Bytes().assign(body, body + length);
    message->SetId(id);
    message->SetLength(length);
    readOffset += static_cast<std::size_t>(HEADER_SIZE) + static_cast<std::size_t>(length);
    if (readOffset == memoryStream.size()) {
        memoryStream.clear();
        readOffset = 0;
    }
    return message;
}

void Packer::Close() {
    memoryStream.clear();
    memoryStream.shrink_to_fit();
    readOffset = 0;
    broken = false;
}

}  // namespace slidekit::network
