#pragma once
// Pooled text builders for composing SQL, so that building a statement every
// frame makes no new builder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace slidekit::persistence {

using StringBuilder = std::string;
using StringBuilderRef = std::shared_ptr<StringBuilder>;

// Keeps at most SIZE idle builders (last pushed, first popped); a push beyond
// that is dropped. Main thread only.
class StringBuilderPool {
public:
    static constexpr std::int32_t SIZE = 10;

    std::int32_t Size() const { return SIZE; }
    std::int32_t Count() const { return static_cast<std::int32_t>(pool.size()); }
    // Real seconds since start-up of the last Push or Pop.
    float LastUseTime() const { return lastUseTime; }
    // The cap is fixed at SIZE; the stored value is kept for the pool contract only.
    void SetSize(std::int32_t value) { size = value; }
    void Push(StringBuilderRef builder);
    StringBuilderRef Pop();
    StringBuilderRef New() { return std::make_shared<StringBuilder>(); }
    void Dispose() { pool.clear(); }

private:
    std::vector<StringBuilderRef> pool;
    std::int32_t size = 2147483647;
    float lastUseTime = 0.0f;
};

// The one builder pool, made when first used.
struct StringBuilders {
    static StringBuilderRef Pop();
    static void Push(StringBuilderRef builder);
    static void Dispose();
    static StringBuilderPool& Pool();
};

}  // namespace slidekit::persistence
