#pragma once
// The pool base whose creation is immediate. Derived pools supply New and may
// override Size with a constant, which makes SetSize have no effect on them.
// Main thread only.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/pools/IObjectPool.h"
#include "platform/GameClock.h"

namespace slidekit::core {

namespace detail {
// The stack, the stored cap and the use time both bases share.
template <typename T, typename Interface>
class PoolStack : public Interface {
public:
    std::int32_t Size() const override { return size; }
    std::int32_t Count() const override { return static_cast<std::int32_t>(pool.size()); }
    float LastUseTime() const override { return lastUseTime; }
    void SetSize(std::int32_t s) override { size = s; }

    bool Push(T obj) override {
        Touch();
        if (Count() >= this->Size()) return false;
        pool.push_back(std::move(obj));
        return true;
    }
    void Dispose() override { pool.clear(); }

protected:
    explicit PoolStack(std::int32_t initialSize) : size(initialSize) {}

    void Touch() { lastUseTime = static_cast<float>(platform::Clock().realtimeSinceStartup); }
    T TakeTop() {
        T top = std::move(pool.back());
        pool.pop_back();
        return top;
    }
    void SetLastUseTime(float time) { lastUseTime = time; }

    std::vector<T> pool;  // the stack: its back is the top

private:
    std::int32_t size;
    float lastUseTime = 0.0f;
};
}  // namespace detail

// A pool that creates at once. Its stored cap starts at the largest int32.
template <typename TObject>
class ObjectPool : public detail::PoolStack<TObject, IObjectPool<TObject>> {
public:
    TObject Pop() override {
        this->Touch();
        if (!this->pool.empty()) return this->TakeTop();
        return this->New();
    }

protected:
    ObjectPool() : detail::PoolStack<TObject, IObjectPool<TObject>>(std::numeric_limits<std::int32_t>::max()) {}
};

}  // namespace slidekit::core
