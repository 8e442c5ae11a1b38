#pragma once
// The pool base whose creation is asynchronous; shares ObjectPool's stack rules.
// Derived pools supply NewAsync and may override Size. Main thread only.
#include <stdexcept>

#include "core/pools/ObjectPool.h"

namespace slidekit::core {

// Raised by the synchronous Pop and New of an asynchronous pool.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A pool whose creation is asynchronous. Its stored cap starts at 0: without a
// Size override or SetSize it keeps nothing.
template <typename TObject>
class AsyncObjectPool : public detail::PoolStack<TObject, IAsyncObjectPool<TObject>> {
public:
    // Completes at once with the top of the stack, else with what NewAsync makes
    // (or fails with its error).
    Task<TObject> PopAsync() override {
        this->Touch();
        if (!this->pool.empty()) return Task<TObject>::FromResult(this->TakeTop());
        try {
            return this->NewAsync();
        } catch (...) {
            return Task<TObject>::FromError(std::current_exception());
        }
    }

    TObject Pop() override { throw NotImplementedError("AsyncObjectPool: Pop is asynchronous, use PopAsync"); }
    TObject New() override { throw NotImplementedError("AsyncObjectPool: New is asynchronous, use NewAsync"); }

protected:
    AsyncObjectPool() : detail::PoolStack<TObject, IAsyncObjectPool<TObject>>(0) {}
};

}  // namespace slidekit::core
