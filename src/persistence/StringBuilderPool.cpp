/*
 * Hands out builders from one shared pool: Pop and Push on the static front go to the same lazily
 * made instance, and Push refuses null or already idle builders before the base pool sees them.
 */
#include "persistence/StringBuilderPool.h"

#include <algorithm>

namespace slidekit::persistence {

bool StringBuilderPool::Push(StringBuilderRef builder) {
    if (!builder || std::find(pool.begin(), pool.end(), builder) != pool.end()) return false;
    return ObjectPool::Push(std::move(builder));
}

StringBuilderPool& StringBuilders::Pool() {
    static StringBuilderPool pool;
    return pool;
}

StringBuilderRef StringBuilders::Pop() { return Pool().Pop(); }
void StringBuilders::Push(StringBuilderRef builder) { Pool().Push(std::move(builder)); }
void StringBuilders::Dispose() { Pool().Dispose(); }

}  // namespace slidekit::persistence
