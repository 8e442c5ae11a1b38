#pragma once
// Pooled receive buffers, so that steady receiving reuses arrays instead of
// allocating one per read. Main thread only.
#include <cstdint>

#include "core/pools/ObjectPool.h"
#include "network/Message.h"

namespace slidekit::network {

// Keeps at most SIZE idle arrays; New makes a zeroed array of the length given at creation.
class BytesPool : public core::ObjectPool<ByteArray> {
public:
    static constexpr std::int32_t SIZE = 10;

    explicit BytesPool(std::int32_t length = 2097152) : MAX_READ(length) {}

    std::int32_t Size() const override { return SIZE; }
    ByteArray New() override { return ByteArray(static_cast<std::size_t>(MAX_READ), 0); }

    const std::int32_t MAX_READ;
};

}  // namespace slidekit::network
