#pragma once
// One network message as the framing sees it: a 16-bit identifier on the wire,
// a body and the body's length, and the pool messages are recycled through.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/pools/ObjectPool.h"

namespace slidekit::network {

using ByteArray = std::vector<std::uint8_t>;

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual std::int32_t Id() const = 0;
    virtual void SetId(std::int32_t id) = 0;
    virtual ByteArray& Bytes() = 0;
    virtual const ByteArray& Bytes() const = 0;
    virtual void SetBytes(ByteArray bytes) = 0;
    // The body length the frame header carries; a sender keeps it equal to Bytes().size().
    virtual std::int32_t Length() const = 0;
    virtual void SetLength(std::int32_t length) = 0;
    // Zeroes every byte of the body (the array keeps its size), then Length and Id.
    virtual void Clear() = 0;
};

using MessageRef = std::shared_ptr<IMessage>;

class Message : public IMessage {
public:
    std::int32_t Id() const override { return id; }
    void SetId(std::int32_t value) override { id = value; }
    ByteArray& Bytes() override { return bytes; }
    const ByteArray& Bytes() const override { return bytes; }
    void SetBytes(ByteArray value) override { bytes = std::move(value); }
    std::int32_t Length() const override { return length; }
    void SetLength(std::int32_t value) override { length = value; }
    void Clear() override;

private:
    std::int32_t id = 0;
    ByteArray bytes;
    std::int32_t length = 0;
};

// Keeps at most SIZE idle messages; a push beyond that is dropped.
class MessagePool : public core::ObjectPool<MessageRef> {
public:
    static constexpr std::int32_t SIZE = 10;

    std::int32_t Size() const override { return SIZE; }
    MessageRef New() override { return std::make_shared<Message>(); }
};

}  // namespace slidekit::network
