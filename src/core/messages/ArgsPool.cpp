/*
 * Keeps used argument bags on one shared stack so that Pop can hand them out again before
 * allocating new ones.
 */
#include "core/messages/ArgsPool.h"

#include <algorithm>

#include "platform/LogConsole.h"

namespace slidekit::core {
namespace {

std::vector<std::shared_ptr<Args>>& Stack() {
    static std::vector<std::shared_ptr<Args>> pool;
    return pool;
}

}  // namespace

std::shared_ptr<Args> ArgsPool::Pop() {
    auto& pool = Stack();
    if (pool.empty()) return std::make_shared<Args>();
    // Moving out leaves a null pointer in the last slot, which pop_back then removes.
    auto args = std::move(pool.back());
    pool.pop_back();
    return args;
}

void ArgsPool::Push(const std::shared_ptr<IArgs>& args) {
    if (!args) return;
    auto bag = std::dynamic_pointer_cast<Args>(args);
    // Pooling one bag twice would let two Pop calls return the same bag.
    if (!bag || Contains(bag.get())) return;
    auto& pool = Stack();
    // Compared as signed numbers, so a MaxCount of zero or below keeps nothing.
    if (static_cast<std::int64_t>(pool.size()) < MaxCount) pool.push_back(std::move(bag));
}

std::size_t ArgsPool::Count() { return Stack().size(); }

bool ArgsPool::Contains(const IArgs* args) {
    const auto& pool = Stack();
    return std::any_of(pool.begin(), pool.end(), [args](const auto& p) { return p.get() == args; });
}

void ArgsPool::Clear() { Stack().clear(); }

void ArgsPool::LogField(const std::string& name) { platform::Log::InfoFormat("fieldName=>{0}", {name}); }

}  // namespace slidekit::core
