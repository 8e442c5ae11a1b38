#include "persistence/StringBuilderPool.h"

namespace slidekit::persistence {

StringBuilderPool& StringBuilders::Pool() {
    static StringBuilderPool pool;
    return pool;
}

StringBuilderRef StringBuilders::Pop() { return Pool().Pop(); }
void StringBuilders::Push(StringBuilderRef builder) { Pool().Push(std::move(builder)); }
void StringBuilders::Dispose() { Pool().Dispose(); }

}  // namespace slidekit::persistence
