#pragma once
// The frame: an 8-byte header, then the body.
//   0..3  body length, 32-bit signed, little-endian
//   4     bits 8 to 15 of the id
//   5     bits 0 to 7 of the id
//   6..7  reserved, 0
// So the id is a 16-bit big-endian number inside an otherwise little-endian header.
//
// Unpack reassembles the stream: a frame split across any number of reads, and
// several frames in one read, come out whole, in order, each once. A length
// field that is negative or above the maximum breaks the stream ("UnpackMessage
// Error:{0}" is logged once); nothing is allocated from a length before its
// bytes have arrived.
#include <cstddef>
#include <cstdint>

#include "network/IPacker.h"

namespace slidekit::network {

class Packer : public IPacker {
public:
    static constexpr std::int32_t HEADER_SIZE = 8;
    // The largest body a frame may carry, sent or received, unless SetMaxLength says otherwise.
    static constexpr std::int32_t DEFAULT_MAX_LENGTH = 2097152;

    void SetMessagePool(MessagePool* pool) override { messagePool = pool; }
    ByteArray Pack(const MessageRef& message) override;
    MessageRef Unpack(std::span<const std::uint8_t> bytes) override;
    bool Broken() const override { return broken; }
    void Close() override;

    void SetMaxLength(std::int32_t maxLength) { this->maxLength = maxLength; }
    std::int32_t MaxLength() const { return maxLength; }
    // Bytes received but not yet part of a delivered message.
    std::size_t Buffered() const { return memoryStream.size() - readOffset; }

private:
    MessagePool* messagePool = nullptr;
    ByteArray memoryStream;     // received bytes; those before readOffset are consumed
    std::size_t readOffset = 0;
    std::int32_t maxLength = DEFAULT_MAX_LENGTH;
    bool broken = false;
};

}  // namespace slidekit::network
