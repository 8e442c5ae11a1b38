#pragma once
// Pooled text builders for composing SQL, so that building a statement every
// frame makes no new builder.
#include <cstdint>
#include <memory>
#include <string>

#include "core/pools/ObjectPool.h"

namespace slidekit::persistence {

using StringBuilder = std::string;
using StringBuilderRef = std::shared_ptr<StringBuilder>;

// Keeps at most SIZE idle builders (last pushed, first popped); a push beyond
// that is dropped. Main thread only.
class StringBuilderPool : public core::ObjectPool<StringBuilderRef> {
public:
    static constexpr std::int32_t SIZE = 10;

    std::int32_t Size() const override { return SIZE; }
    StringBuilderRef New() override { return std::make_shared<StringBuilder>(); }
    // A builder that is idle already is not taken twice: disposing a query
    // again, or a second copy of it, must not hand one builder to two queries.
    bool Push(StringBuilderRef builder) override;
};

// The one builder pool, made when first used.
struct StringBuilders {
    static StringBuilderRef Pop();
    static void Push(StringBuilderRef builder);
    static void Dispose();
    static StringBuilderPool& Pool();
};

}  // namespace slidekit::persistence
