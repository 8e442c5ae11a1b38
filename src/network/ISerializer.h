#pragma once
// A message body converter. The only one, ProtobufSerializer, converts nothing
// yet: both calls raise a not-implemented error, and nothing in the system calls it.
#include <stdexcept>

#include "network/Message.h"

namespace slidekit::network {

class ISerializer {
public:
    virtual ~ISerializer() = default;
    virtual MessageRef Serialize(const ByteArray& bytes) = 0;
    virtual ByteArray Deserialize(const IMessage& packet) = 0;
};

class ProtobufSerializer : public ISerializer {
public:
    MessageRef Serialize(const ByteArray&) override {
        throw std::logic_error("ProtobufSerializer.Serialize: not implemented");
    }
    ByteArray Deserialize(const IMessage&) override {
        throw std::logic_error("ProtobufSerializer.Deserialize: not implemented");
    }
};

}  // namespace slidekit::network
