#include "persistence/StringBuilderPool.h"

#include "platform/GameClock.h"

namespace slidekit::persistence {

void StringBuilderPool::Push(StringBuilderRef builder) {
    lastUseTime = static_cast<float>(platform::Clock().realtimeSinceStartup);
    if (Count() < Size()) pool.push_back(std::move(builder));
}

StringBuilderRef StringBuilderPool::Pop() {
    lastUseTime = static_cast<float>(platform::Clock().realtimeSinceStartup);
    if (pool.empty()) return New();
    StringBuilderRef builder = std::move(pool.back());
    pool.pop_back();
    return builder;
}

StringBuilderPool& StringBuilders::Pool() {
    static StringBuilderPool pool;
    return pool;
}

StringBuilderRef StringBuilders::Pop() { return Pool().Pop(); }
void StringBuilders::Push(StringBuilderRef builder) { Pool().Push(std::move(builder)); }
void StringBuilders::Dispose() { Pool().Dispose(); }

}  // namespace slidekit::persistence
